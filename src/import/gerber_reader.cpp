// The Gerber layer readers: a copper side's photoplot into the model's
// tracks and pads. One reader, a sink of the Gerber interpreter, serves both
// forms: the plain one draws regions as outlines, the area-fill one (the
// default) fills them with strokes.
#include "import/gerber_reader.h"

#include "geometry/area_set.h"
#include "geometry/box_groups.h"
#include "geometry/contour.h"
#include "import/aperture_stroke.h"
#include "import/aperture_table.h"
#include "import/gerber_blocks.h"
#include "import/gerber_interpreter.h"
#include "import/gerber_reader_state.h"
#include "platform/file_messages.h"
#include "platform/host.h"
#include "platform/memory_use.h"
#include "records/board_model.h"
#include "records/track_geometry.h"
#include "settings/gerber_format_dlg.h"
#include "settings/model_defaults.h"
#include "settings/work_order_dlg.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

// A stroke of a filled contour as a copper track, already grouped.
std::unique_ptr<CTrackRecord> TrackOf(const CContourStroke& stroke)
{
    auto t = std::make_unique<CTrackRecord>();
    t->groupNo = stroke.groupNo;
    t->x1 = stroke.x1;
    t->y1 = stroke.y1;
    t->x2 = stroke.x2;
    t->y2 = stroke.y2;
    t->width = stroke.width;
    t->type = 0;
    t->joined = 1;
    return t;
}

// The end pads of the strokes filling a macro's outline.
constexpr float kPadShrink = 0.03f;

// The layer reader's aperture shape code survives from one read to the next.
int& ShapeCode() { return g_GerberShapeCodes.layer; }

// A pad of type 3 round an end of a track: the pads the grouping gives the
// track's group.
bool PadAtAnEnd(const CFlashRecord& pad, const CTrackRecord& t)
{
    if (pad.type != 3)
        return false;
    const double reach = double(pad.radius) - 1.5;
    return std::hypot(pad.x - t.x1, pad.y - t.y1) < reach || std::hypot(pad.x - t.x2, pad.y - t.y2) < reach;
}

// Items by the square cells their boxes cover. An item covering more
// than CSquareSpan::kMostSquares cells, or lying beyond any board, is checked
// on every search instead.
class CCellGrid {
public:
    explicit CCellGrid(double cell) : m_Cell(cell) {}

    void Add(double x1, double y1, double x2, double y2, std::size_t item)
    {
        CSquareSpan span;
        if (!span.Of(x1, y1, x2, y2, m_Cell) || span.Wide()) {
            m_Everywhere.push_back(item);
            return;
        }
        for (std::int64_t cx = span.x1; cx <= span.x2; ++cx)
            for (std::int64_t cy = span.y1; cy <= span.y2; ++cy)
                m_Cells[CSquareSpan::Key(cx, cy)].push_back(item);
    }

    // Appends the items whose cells meet the box (some twice, some
    // that only come near).
    void Find(double x1, double y1, double x2, double y2, std::vector<std::size_t>& out) const
    {
        out.insert(out.end(), m_Everywhere.begin(), m_Everywhere.end());
        CSquareSpan span;
        if (!span.Of(x1, y1, x2, y2, m_Cell))
            return;
        if (span.Wide()) {
            for (const auto& cell : m_Cells)
                out.insert(out.end(), cell.second.begin(), cell.second.end());
            return;
        }
        for (std::int64_t cx = span.x1; cx <= span.x2; ++cx)
            for (std::int64_t cy = span.y1; cy <= span.y2; ++cy)
                if (auto it = m_Cells.find(CSquareSpan::Key(cx, cy)); it != m_Cells.end())
                    out.insert(out.end(), it->second.begin(), it->second.end());
    }

private:
    double m_Cell;
    std::unordered_map<std::uint64_t, std::vector<std::size_t>> m_Cells;
    std::vector<std::size_t> m_Everywhere;
};

// Which tracks touch, for the grouping: two round tracks where an end of one
// meets an end of the other, a round and a rectangular track where an end of
// the round one lies in the other. The ends, the rectangles and the pads are
// indexed once in grids, so grouping a large layer takes about as long as
// reading it, and the walk through what touches keeps its own stack, so a
// long chain cannot exhaust the program's.
class CTrackJoiner {
public:
    CTrackJoiner(const COwnedList<CTrackRecord>& tracks, const COwnedList<CFlashRecord>& pads)
    {
        m_Tracks.reserve(tracks.size());
        for (const auto& t : tracks)
            m_Tracks.push_back(t.get());
        m_Taken.assign(tracks.size(), false);
        for (std::size_t i = 0; i < m_Tracks.size(); ++i) {
            const CTrackRecord& t = *m_Tracks[i];
            if (t.type == 0) {
                for (const CDPoint& p : {CDPoint(t.x1, t.y1), CDPoint(t.x2, t.y2)}) {
                    m_Ends.Add(p.x, p.y, p.x, p.y, i);
                    m_EndsCoarse.Add(p.x, p.y, p.x, p.y, i);
                }
            } else if (t.type == 1) {
                const Box box = BoxOf(t);
                m_Rects.Add(box.x1, box.y1, box.x2, box.y2, i);
            }
        }
        for (std::size_t i = 0; i < pads.size(); ++i)
            if (pads[i]->type == 3) {
                const double x = pads[i]->x, y = pads[i]->y, r = pads[i]->radius;
                m_Pads.Add(x - r, y - r, x + r, y + r, i);
                m_PadList.push_back(pads[i].get());
            } else {
                m_PadList.push_back(nullptr);
            }
    }

    // Takes track `i` out of what later joins may take; false when it was
    // taken already.
    bool Take(std::size_t i)
    {
        if (m_Taken[i])
            return false;
        m_Taken[i] = true;
        return true;
    }

    // Appends to `joined` (and takes) every track not yet taken that is
    // connected to `seed`, depth first: each track's neighbours in list
    // order, a neighbour's own before the next.
    void Join(const CTrackRecord& seed, std::vector<std::size_t>& joined)
    {
        struct Frame {
            std::vector<std::size_t> next;
            std::size_t at = 0;
        };
        std::vector<Frame> stack(1);
        Touching(seed, stack.back().next);
        while (!stack.empty()) {
            Frame& top = stack.back();
            if (top.at == top.next.size()) {
                stack.pop_back();
                continue;
            }
            const std::size_t u = top.next[top.at++];
            if (!Take(u))
                continue;
            joined.push_back(u);
            Frame frame;
            Touching(*m_Tracks[u], frame.next);
            stack.push_back(std::move(frame));
        }
    }

    // The pads round the ends of a round track, once each, in the flash
    // list's order.
    template <class List>
    void EndPads(const CTrackRecord& t, List& out) const
    {
        if (t.type != 0)
            return;
        std::vector<std::size_t> found;
        for (const CDPoint& p : {CDPoint(t.x1, t.y1), CDPoint(t.x2, t.y2)})
            m_Pads.Find(p.x, p.y, p.x, p.y, found);
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
        for (std::size_t i : found)
            if (PadAtAnEnd(*m_PadList[i], t))
                out.push_back(m_PadList[i]);
    }

private:
    struct Box {
        double x1, y1, x2, y2;
    };

    // What PointInTrack can find inside a rectangular track.
    static Box BoxOf(const CTrackRecord& t)
    {
        const double half = double(t.width) / 2.0;
        return {std::min<double>(t.x1, t.x2) - half, std::min<double>(t.y1, t.y2) - half,
                std::max<double>(t.x1, t.x2) + half, std::max<double>(t.y1, t.y2) + half};
    }

    // The tracks not yet taken that touch `t`, in list order.
    void Touching(const CTrackRecord& t, std::vector<std::size_t>& out) const
    {
        out.clear();
        std::vector<std::size_t> near;
        if (t.type == 0) {
            for (const CDPoint& p : {CDPoint(t.x1, t.y1), CDPoint(t.x2, t.y2)}) {
                near.clear();
                m_Ends.Find(p.x, p.y, p.x, p.y, near);
                for (std::size_t i : near) {
                    const CTrackRecord& u = *m_Tracks[i];
                    if (CDPoint(u.x1, u.y1) == p || CDPoint(u.x2, u.y2) == p)
                        out.push_back(i);
                }
                near.clear();
                m_Rects.Find(p.x, p.y, p.x, p.y, near);
                for (std::size_t i : near)
                    if (PointInTrack(*m_Tracks[i], p.x, p.y))
                        out.push_back(i);
            }
        } else if (t.type == 1) {
            const Box box = BoxOf(t);
            m_EndsCoarse.Find(box.x1, box.y1, box.x2, box.y2, near);
            for (std::size_t i : near) {
                const CTrackRecord& u = *m_Tracks[i];
                if (PointInTrack(t, u.x1, u.y1) || PointInTrack(t, u.x2, u.y2))
                    out.push_back(i);
            }
        }
        std::erase_if(out, [&](std::size_t i) { return m_Taken[i] || m_Tracks[i] == &t; });
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
    }

    std::vector<CTrackRecord*> m_Tracks;
    std::vector<bool> m_Taken;
    CCellGrid m_Ends{1.0};         // both ends of every round track
    CCellGrid m_EndsCoarse{64.0};  // the same, for the rectangles' searches
    CCellGrid m_Rects{64.0};       // rectangular tracks
    CCellGrid m_Pads{64.0};        // the flash list's pads of type 3
    std::vector<CFlashRecord*> m_PadList;
};

class CLayerReader : public CGerberSink, private CCopperOut {
public:
    CLayerReader(CBoardModel& model, bool fill)
        : m_Model(model),
          m_Apertures(model),
          m_Fill(fill),
          m_Stroke(*this, fill ? CStrokeStyle::FillLayer() : CStrokeStyle::PlainLayer())
    {
    }

    int Run(const std::string& paths, const std::function<void()>& loaded)
    {
        CGerberReadBackup backup(m_Model, true);
        m_Apertures.Load();
        m_Model.m_TrackList.clear();
        m_Model.m_FlashList.clear();
        m_Model.m_TrackRefList.clear();
        try {
            const std::size_t expected = ExpectedGerberTracks(paths);
            ReserveInLargePages(m_Model.m_TrackList, expected);
            m_Pads.Reserve(2 * expected);
        } catch (const std::bad_alloc&) {
            // Room that cannot be set aside now is taken as the lists grow.
        }

        CGerberInterpreter interpreter(m_Apertures, *this, kCopperLayerReading);
        std::string rest = paths;
        std::string name;
        while (NextGerberPath(rest, name)) {
            CGerberSource in;
            if (!OpenGerberFile(in, name)) {
                CommitPads();
                backup.Keep();
                return 0;
            }
            m_Source = &in;
            interpreter.Read(in);
            m_Source = nullptr;
            std::string problem = in.ProblemMessage(true);
            if (!problem.empty()) {
                m_Pads.Clear();
                backup.Restore();
                AfxMessageBox(problem, MB_OK | MB_ICONSTOP);
                return 0;
            }
            if (m_MacroStrokeLine)
                ReportMacroStroke(m_Path, m_MacroStrokeLine, m_MacroStrokeCode, m_MacroStrokeAperture);
            // A region the file never ends keeps its outline: closed here, it
            // is drawn as a G37 before the end would have drawn it, and the
            // next file does not start inside it.
            if (m_RegionOpen) {
                RegionEnd();
                ReportAreaNotClosed(m_Path);
            }
            in.Release();
            FinishFile();
            ForgetRepeatedShapes();
        }
        CommitPads();
        backup.Keep();
        if (m_Model.m_ApertureList.size() > 256)
            ReportWideApertureTable(m_Model.m_ApertureList.size());
        ShiftToDataOrigin(m_Model.m_TrackList, m_Model.m_FlashList);
        ShiftPadsToDataOrigin(m_Model.m_PadList2);
        if (loaded)
            loaded();
        if (!m_Fill && g_GerberFormatDlg.GroupFlag)
            GroupTracks();
        return 1;
    }

private:
    // ---- records ----
    // A stroke at the end of the side's track list, whose room is mapped a
    // piece ahead as it fills.
    CTrackRecord* KeepTrack(std::unique_ptr<CTrackRecord> track)
    {
        CTrackRecord* raw = AddTail(m_Model.m_TrackList, std::move(track));
        MapRoomAhead(m_Model.m_TrackList);
        return raw;
    }

    CTrackRecord* AddTrack(double x1, double y1, double x2, double y2, float width, int type,
                           bool padTrack, bool keepZeroWidth = false)
    {
        if (width <= 0.0f && !keepZeroWidth)
            return nullptr;
        if (m_ClearNow) {
            if (width > 0.0f)
                AddClearRing(type == 1 ? SquareStrokeRing({x1, y1}, {x2, y2}, width / 2.0)
                                       : RoundStrokeRing({x1, y1}, {x2, y2}, width / 2.0));
            return nullptr;
        }
        CTrackRecord* raw = KeepTrack(NewGerberTrack(x1, y1, x2, y2, width, type, m_Group, m_Model.m_ReaderState));
        if (padTrack)
            m_Model.m_TrackRefList.push_back(raw);
        return raw;
    }

    CFlashRecord* MakePad(double x, double y, float radius, int type, bool head)
    {
        if (radius <= 0.0f)
            return nullptr;
        if (m_ClearNow) {
            AddClearRing(CircleRing({x, y}, radius));
            return nullptr;
        }
        return m_Pads.Add(NewGerberPad(x, y, radius, type, m_Model.m_ReaderState), head);
    }

    // ---- the copper of the apertures ----
    CTrackRecord* Track(const CDPoint& a, const CDPoint& b, float width, int type, bool padTrack,
                        bool keepAnyWidth) override
    {
        return AddTrack(a.x, a.y, b.x, b.y, width, type, padTrack, keepAnyWidth);
    }

    // The layers keep no pad without a radius.
    CFlashRecord* Pad(const CDPoint& at, float radius, int type, bool head, bool) override
    {
        return MakePad(at.x, at.y, radius, type, head);
    }

    void NextRecord() override { ++m_Model.m_ReaderState; }
    bool DrawnClear() const override { return m_ClearNow; }

    void ArcRecord(std::unique_ptr<CTrackRecord> arc) override
    {
        arc->recordNo = m_Model.m_ReaderState;
        arc->groupNo = m_Group;
        m_Model.m_TrackList.push_back(std::move(arc));
    }

    void Area(CAreaSet&& area) override { AddArea(std::move(area)); }

    template <class Record>
    void SetAperture(Record* r) { SetApertureIndex(r, m_ApertureIndex); }

    void CommitPads() { m_Pads.MoveInto(m_Model.m_FlashList); }

    // ---- the interpreter's events ----
    void BeginFile(const std::string& path) override
    {
        m_Path = path;
        m_Model.m_ReaderState = 1;
        m_Aperture.clear();
        m_PenValid = m_StartPadPending = false;
        m_ReportedPrimitives.clear();
        m_TooLargeReported = false;
        m_CutShortReported = false;
        m_RegionOpen = false;
        m_Transform = CApertureTransform();
        m_MacroStrokeLine = 0;
        ResetPolarityState();
    }

    void ApertureTransform(const CApertureTransform& transform) override { m_Transform = transform; }

    // No clear shape pending, no area to fill, and the records drawn from
    // here on are the ones the next clear shapes may take.
    void ResetPolarityState()
    {
        m_ClearNow = false;
        m_Areas.clear();
        m_ClearRings.clear();
        m_ClearBoxes.clear();
        m_ClearStretch.clear();
        m_StretchStart = 0;
        m_Stretch = 0;
        m_FileTracks = m_TracksIndexed = m_Model.m_TrackList.size();
        m_HeadsIndexed = m_Pads.Heads();
        m_TailsIndexed = m_Pads.Tails();
        m_DarkRecords.clear();
        m_DarkGrid = CCellGrid(kDarkCell);
        m_Dead.clear();
    }

    void Polarity(bool clear) override
    {
        // What a clear stretch took away is settled before anything dark
        // is drawn over it again.
        if (m_ClearNow && !clear)
            ApplyClearShapes();
        m_ClearNow = clear;
    }

    bool InRegion() const override { return m_Fill ? m_InRegion : m_Model.m_AreaFillFlag != 0; }

    void RegionBegin() override
    {
        m_RegionOpen = true;
        if (m_Fill) {
            m_Contour.Clear();
            m_InRegion = true;
        } else {
            ShapeCode() = 0;
            m_Model.m_AreaFillFlag = 1;
            m_Model.m_GridStep = std::min(m_Model.m_GridStep, 2);
        }
    }

    void RegionEnd() override
    {
        m_RegionOpen = false;
        if (m_Fill) {
            if (m_InRegion)
                CloseRegion();
            m_InRegion = false;
        } else {
            m_Model.m_AreaFillFlag = 0;
        }
    }

    // ---- arcs ----
    CDPoint Arc(const CDPoint& from, const CGerberArc& arc) override
    {
        const CDPoint centre = arc.Centre(from);
        const CStrokeAperture aperture = LookUpAperture();
        // An area's edge follows the arc closely; the arc draws nothing.
        if (m_Fill && m_InRegion) {
            CArcChords chords(from, arc.end, centre, arc.ccw);
            chords.Closely();
            double a = chords.a1;
            while (chords.More(a)) {
                m_Contour.AddPoint(chords.At(a));
                a = chords.Next(a);
            }
            m_Contour.AddPoint(chords.At(a));
            m_Contour.AddPoint(arc.end);
            return arc.end;
        }
        if (aperture.shape == 3)
            NoteMacroStroke(arc.ccw ? "G03" : "G02");
        return m_Stroke.Arc(aperture, from, arc.end, centre, arc.ccw);
    }

    // A macro aperture strokes nothing: the format strokes with circles and
    // rectangles alone. The file's first such stroke is told once it is read.
    void NoteMacroStroke(const char* code)
    {
        if (m_MacroStrokeLine || !m_Source)
            return;
        m_MacroStrokeLine = std::max(m_Source->Line(), 1L);
        m_MacroStrokeCode = code;
        m_MacroStrokeAperture = m_Aperture;
    }

    // ---- operations ----
    // An aperture file without units of its own is measured at the plain
    // reader's first operation, unless the file defines its apertures.
    void CheckApertureUnits()
    {
        if (g_GerberFormatDlg.AutoFormat && !m_Fill && !m_UnitsChecked) {
            m_UnitsChecked = true;
            DetectApertureUnits();
        }
    }

    void SelectAperture(const std::string& code) override
    {
        CheckApertureUnits();
        m_Aperture = code;
        const std::string shape = m_Apertures.Shape(m_Aperture);
        ShapeCode() = Contains(shape, "ROUND")   ? 0
                      : Contains(shape, "RECT")  ? 1
                      : Contains(shape, "MACRO") ? 3
                                                 : 2;
        ++m_Group;
    }

    void Move(const CDPoint& to) override
    {
        CheckApertureUnits();
        // A move inside a region ends one contour and starts the next.
        if (m_Fill && m_InRegion) {
            m_Contour.EndRing();
            m_Contour.AddPoint(to);
        }
        m_StartPadPending = true;
        m_PenValid = true;
        if (m_Fill || !g_GerberFormatDlg.GroupFlag)
            ++m_Group;
    }

    void DetectApertureUnits()
    {
        auto& table = m_Model.m_ApertureList;
        if (table.empty())
            return;
        double sum = 0;
        for (auto& a : table)
            sum += a->width;
        const double m = sum / double(table.size());
        float factor = 1.0f;
        if (m > 500) {
            factor = 1.0f / 39.37f;
            g_GerberFormatDlg.InchMM2 = 0;
        } else if (m > 8) {
            g_GerberFormatDlg.InchMM2 = 0;
        } else if (m > 0.1) {
            factor = 39.37f;
            g_GerberFormatDlg.InchMM2 = 1;
        } else {
            factor = 1000.0f;
            g_GerberFormatDlg.InchMM2 = 0;
        }
        if (factor != 1.0f)
            for (auto& a : table) {
                a->width *= factor;
                a->height *= factor;
                a->userValue *= factor;
            }
    }

    void Draw(const CDPoint& from, const CDPoint& to) override
    {
        CheckApertureUnits();
        if (m_Fill && m_InRegion) {
            m_Contour.AddPoint(to);
            return;
        }
        if (!m_PenValid) {
            m_PenValid = true;
            if (m_Fill)
                ++m_Group;
            return;
        }
        const CStrokeAperture aperture = LookUpAperture();
        if (aperture.shape == 3)
            NoteMacroStroke("G01");
        if (m_Stroke.Line(aperture, from, to, m_StartPadPending))
            m_StartPadPending = false;
    }

    void Flash(const CDPoint& at) override
    {
        CheckApertureUnits();
        m_Stroke.Flash(LookUpAperture(), at);
        // The pen stands on the flash: a draw from there is a track.
        m_PenValid = true;
        m_StartPadPending = false;
    }

    CStrokeAperture LookUpAperture()
    {
        CStrokeAperture a = LookUpStrokeAperture(m_Apertures, m_Aperture, ShapeCode());
        // A region's edge is no aperture's: the transformations leave it.
        if (!InRegion())
            a.transform = m_Transform;
        m_ApertureIndex = a.index;
        return a;
    }

    // Each primitive the reader cannot draw is named once a file, and so
    // is a macro drawn cut short.
    void UnsupportedPrimitive(int code) override
    {
        if (m_ReportedPrimitives.insert(code).second)
            ReportUnsupportedPrimitive(m_Path, code);
    }

    void MacroCutShort() override
    {
        if (!m_CutShortReported) {
            m_CutShortReported = true;
            ReportMacroCutShort(m_Path);
        }
    }

    // Fills a contour; one that is too large is left as its outline, and
    // the operator hears of it once per file.
    // An area's piece, when given, is filled as it stands instead of the
    // contour's rings.
    void FillContour(CContour& contour, const CAreaSet* piece)
    {
        bool shown = false;
        auto progress = [&](int percent) {
            shown = true;
            ShowFillProgress(m_Path, percent);
        };
        // No machine takes a board wider than its table: a larger area is
        // a damaged file or no board for this program, and its fill would
        // cost minutes and the memory of millions of strokes.
        const bool filled = piece ? contour.ComputeFill(*piece, progress, LargestTableSide())
                                  : contour.ComputeFill(progress, LargestTableSide());
        if (shown)
            ShowFillProgress(m_Path, -1);
        if (!filled && !m_TooLargeReported) {
            m_TooLargeReported = true;
            ReportAreaTooLarge(m_Path);
        }
    }

    void Outline(const std::vector<CDPoint>& points) override
    {
        CContour contour;
        for (const CDPoint& p : points)
            contour.AddPoint(p);
        Fill(contour, false);
    }

    // Fills a contour (or an area's piece) with strokes of one new group,
    // each with a pad at both ends: a region's pads are marked as the area
    // fill's, a macro outline's carry the aperture.
    void Fill(CContour& contour, bool region, const CAreaSet* piece = nullptr)
    {
        FillContour(contour, piece);
        ++m_Group;
        for (const CContourStroke& stroke : contour.m_DrawRecords) {
            CTrackRecord* t = KeepTrack(TrackOf(stroke));
            t->groupNo = m_Group;
            t->recordNo = m_Model.m_ReaderState++;
            bool start = true;
            for (auto [px, py] : {std::pair{t->x1, t->y1}, std::pair{t->x2, t->y2}}) {
                if (std::exchange(start, false) && stroke.startCovered)
                    continue;
                CFlashRecord* f = MakePad(px, py, region ? t->width / 2 : t->width / 2 - kPadShrink, 3, true);
                if (f && region) {
                    f->aperture = t->aperture;
                    f->apertureNo = t->apertureNo;
                    f->spare40 = 1;
                    f->groupNo = m_Group;
                } else {
                    SetAperture(f);
                }
            }
        }
        contour.m_DrawRecords.clear();
    }

    // ---- regions of the area-fill reader ----
    // A region becomes an area of the file, filled once the file is read
    // with every area it overlaps; one too large to be an area is filled
    // as the contour it is, which tells the operator.
    void CloseRegion()
    {
        // Each contour of a region is copper of its own, whichever way it
        // runs: a second contour inside the first fills, it cuts no hole.
        const std::vector<CRing> rings = m_Contour.Rings();
        std::vector<CAreaSet> contours(rings.size());
        bool kept = true;
        for (std::size_t k = 0; k < rings.size() && kept; ++k)
            kept = contours[k].AddRing(rings[k]);
        if (!kept) {
            Fill(m_Contour, true);
        } else if (!contours.empty()) {
            std::vector<const CAreaSet*> others;
            for (std::size_t k = 1; k < contours.size(); ++k)
                others.push_back(&contours[k]);
            if (!others.empty())
                contours.front().Unite(others);
            AddArea(std::move(contours.front()));
        }
        m_Contour.Clear();
    }

    // ---- polarity ----
    // Dark shapes a photoplot draws overlap, and a clear shape takes away
    // whatever was drawn before it. The clear shapes come in stretches, each
    // ended by the next dark shape. Records stay what they are until a clear
    // shape meets them; then they become an area. Each area remembers the
    // first stretch drawn after it, and at the end of the file it loses what
    // the clear shapes of that stretch and the later ones cover near it:
    // work that grows with what is near, not with how often the polarity
    // changes. The areas are then united and filled.
    struct CDarkArea {
        CAreaSet area;
        int stretch;  // the clear stretches from this one on cut it
    };

    void AddArea(CAreaSet&& area)
    {
        if (area.Empty())
            return;
        if (!m_ClearNow) {
            m_Areas.push_back({std::move(area), m_Stretch});
            return;
        }
        for (CRing& ring : area.Rings())
            AddClearRing(std::move(ring));
    }

    // A ring of a clear shape: counter-clockwise, or a hole of one that
    // came as an area.
    void AddClearRing(CRing&& ring)
    {
        CAreaBox box;
        for (const CDPoint& p : ring)
            box.Add({p.x, p.y, p.x, p.y});
        if (box.Empty() || !(std::fabs(box.minX) <= CAreaSet::kMaxCoordinate &&
                             std::fabs(box.maxX) <= CAreaSet::kMaxCoordinate &&
                             std::fabs(box.minY) <= CAreaSet::kMaxCoordinate &&
                             std::fabs(box.maxY) <= CAreaSet::kMaxCoordinate))
            return;
        m_ClearRings.push_back(std::move(ring));
        m_ClearBoxes.push_back(box);
        m_ClearStretch.push_back(m_Stretch);
    }

    // The records of the file drawn since the last clear shapes, in the
    // index the clear shapes search.
    void IndexDarkRecords()
    {
        auto& tracks = m_Model.m_TrackList;
        for (; m_TracksIndexed < tracks.size(); ++m_TracksIndexed) {
            CTrackRecord* t = tracks[m_TracksIndexed].get();
            CAreaBox box;
            if (t->type == 8) {
                const double r = double(t->width) + t->arcHalfWidth;
                box = {t->x1 - r, t->y1 - r, t->x1 + r, t->y1 + r};
            } else {
                const double half = std::fabs(double(t->width)) / 2;
                box = {std::min<double>(t->x1, t->x2) - half, std::min<double>(t->y1, t->y2) - half,
                       std::max<double>(t->x1, t->x2) + half, std::max<double>(t->y1, t->y2) + half};
            }
            AddDarkRecord({t, nullptr, box});
        }
        auto indexPad = [&](CFlashRecord* f) {
            const double r = f->radius;
            AddDarkRecord({nullptr, f, {f->x - r, f->y - r, f->x + r, f->y + r}});
        };
        for (; m_HeadsIndexed < m_Pads.Heads(); ++m_HeadsIndexed)
            indexPad(m_Pads.Head(m_HeadsIndexed));
        for (; m_TailsIndexed < m_Pads.Tails(); ++m_TailsIndexed)
            indexPad(m_Pads.Tail(m_TailsIndexed));
    }

    struct CDarkRecord {
        CTrackRecord* track;
        CFlashRecord* pad;
        CAreaBox box;
    };

    void AddDarkRecord(const CDarkRecord& record)
    {
        const CAreaBox& b = record.box;
        if (!(b.minX <= b.maxX && b.minY <= b.maxY))
            return;  // not a number: no clear shape can find it
        m_DarkGrid.Add(b.minX, b.minY, b.maxX, b.maxY, m_DarkRecords.size());
        m_DarkRecords.push_back(record);
    }

    // The copper of a record as a ring; false for one that has none of its
    // own (an arc's record, whose chords follow it; a stroke of no width).
    static bool RingOf(const CDarkRecord& r, CRing& ring)
    {
        if (r.pad) {
            ring = CircleRing({r.pad->x, r.pad->y}, r.pad->radius);
            return r.pad->radius > 0;
        }
        const CTrackRecord& t = *r.track;
        if (t.type == 8 || !(t.width > 0))
            return false;
        ring = t.type == 1 ? SquareStrokeRing({t.x1, t.y1}, {t.x2, t.y2}, t.width / 2.0)
                           : RoundStrokeRing({t.x1, t.y1}, {t.x2, t.y2}, t.width / 2.0);
        return true;
    }

    // Ends a stretch of clear shapes: the records they meet become an area
    // that this stretch and the later ones cut.
    void ApplyClearShapes()
    {
        if (m_StretchStart == m_ClearRings.size())
            return;
        IndexDarkRecords();
        CCellGrid stretchGrid(kDarkCell);
        for (std::size_t i = m_StretchStart; i < m_ClearBoxes.size(); ++i) {
            const CAreaBox& b = m_ClearBoxes[i];
            stretchGrid.Add(b.minX, b.minY, b.maxX, b.maxY, i);
        }
        std::vector<CRing> darkRings;
        std::vector<std::size_t> found, near;
        for (std::size_t i = m_StretchStart; i < m_ClearBoxes.size(); ++i) {
            const CAreaBox& b = m_ClearBoxes[i];
            m_DarkGrid.Find(b.minX, b.minY, b.maxX, b.maxY, found);
        }
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
        for (std::size_t i : found) {
            const CDarkRecord& r = m_DarkRecords[i];
            const void* key = r.pad ? static_cast<const void*>(r.pad) : r.track;
            near.clear();
            stretchGrid.Find(r.box.minX, r.box.minY, r.box.maxX, r.box.maxY, near);
            if (m_Dead.count(key) ||
                std::none_of(near.begin(), near.end(), [&](std::size_t k) { return m_ClearBoxes[k].Meets(r.box); }))
                continue;
            CRing ring;
            if (RingOf(r, ring))
                darkRings.push_back(std::move(ring));
            // A stroke of no width draws nothing a clear shape could cut.
            if (r.pad || r.track->type == 8 || r.track->width > 0)
                m_Dead.insert(key);
        }
        CAreaSet taken;
        taken.AddRings(darkRings);
        if (!taken.Empty())
            m_Areas.push_back({std::move(taken), m_Stretch});
        ++m_Stretch;
        m_StretchStart = m_ClearRings.size();
    }

    // The areas of the file in groups whose boxes overlap, one step
    // leading to the next (boxes that only touch do not): each group in the
    // order its first area was drawn.
    std::vector<std::vector<std::size_t>> OverlappingAreas() const
    {
        std::vector<CAreaBox> boxes;
        boxes.reserve(m_Areas.size());
        for (const CDarkArea& a : m_Areas)
            boxes.push_back(a.area.Box());
        return OverlappingBoxGroups(boxes, kAreaCell);
    }

    // The end of a file: its last clear shapes are applied, its areas cut,
    // united and filled, and the records they took the place of dropped.
    void FinishFile()
    {
        ApplyClearShapes();
        m_ClearNow = false;
        if (!m_Areas.empty()) {
            CCellGrid clearGrid(kDarkCell);
            for (std::size_t i = 0; i < m_ClearBoxes.size(); ++i) {
                const CAreaBox& b = m_ClearBoxes[i];
                clearGrid.Add(b.minX, b.minY, b.maxX, b.maxY, i);
            }
            std::vector<std::size_t> near;
            std::vector<CRing> cut;
            for (CDarkArea& a : m_Areas) {
                const CAreaBox& box = a.area.Box();
                near.clear();
                clearGrid.Find(box.minX, box.minY, box.maxX, box.maxY, near);
                std::sort(near.begin(), near.end());
                near.erase(std::unique(near.begin(), near.end()), near.end());
                cut.clear();
                for (std::size_t i : near)
                    if (m_ClearStretch[i] >= a.stretch && m_ClearBoxes[i].Meets(box))
                        cut.push_back(m_ClearRings[i]);
                if (!cut.empty()) {
                    CAreaSet clear;
                    clear.AddRings(cut);
                    a.area.Subtract(clear);
                }
            }
            // Areas that overlap are united, so that a pour drawn in
            // overlapping pieces is one area with one fill; the rest are
            // filled each on its own, and areas that only abut meet on the
            // edge they share. (A union of every area of a file would cost
            // the clipping library far more than the fills on a board of
            // thousands of abutting regions.)
            // One contour for all the fills keeps its working lists.
            CContour contour;
            for (const std::vector<std::size_t>& group : OverlappingAreas()) {
                const CAreaSet* filled = &m_Areas[group.front()].area;
                CAreaSet united;
                if (group.size() > 1) {
                    std::vector<const CAreaSet*> others;
                    for (std::size_t i : group)
                        others.push_back(&m_Areas[i].area);
                    united.Unite(others);
                    filled = &united;
                }
                filled->ForEachPiece([&](const CAreaSet& piece) { Fill(contour, true, &piece); });
            }
        }
        if (!m_Dead.empty()) {
            auto dead = [&](const void* record) { return m_Dead.count(record) != 0; };
            auto& tracks = m_Model.m_TrackList;
            tracks.erase(std::remove_if(tracks.begin() + std::ptrdiff_t(m_FileTracks), tracks.end(),
                                        [&](const std::unique_ptr<CTrackRecord>& t) { return dead(t.get()); }),
                         tracks.end());
            std::erase_if(m_Model.m_TrackRefList, dead);
            m_Pads.RemoveIf(dead);
        }
        ResetPolarityState();
    }

    // ---- grouping ----
    void GroupTracks()
    {
        auto& tracks = m_Model.m_TrackList;
        if (g_GerberFormatDlg.LargeArea && !tracks.empty()) {
            int bestGroup = 0, bestRun = 0, run = 0, runGroup = tracks.front()->groupNo;
            for (auto& t : tracks) {
                if (t->groupNo == runGroup) {
                    ++run;
                    continue;
                }
                if (run > bestRun) {
                    bestRun = run;
                    bestGroup = runGroup;
                }
                runGroup = t->groupNo;
                run = 1;
            }
            if (bestRun > 0 && tracks.size() < std::size_t(10 * bestRun))
                for (auto& t : tracks)
                    if (t->groupNo == bestGroup)
                        t->joined = 1;
        }
        // Each track not yet grouped starts a group of every track connected
        // to it, in list order; tracks already marked joined keep their group.
        int group = m_Group + 10;
        COwnedList<CTrackRecord> holding;
        CTrackJoiner joiner(tracks, m_Model.m_FlashList);
        std::vector<std::size_t> members;
        std::vector<CFlashRecord*> pads;
        for (std::size_t i = 0; i < tracks.size(); ++i) {
            if (!joiner.Take(i))
                continue;
            if (tracks[i]->joined) {
                holding.push_back(std::move(tracks[i]));
                continue;
            }
            members.assign(1, i);
            joiner.Join(*tracks[i], members);
            pads.clear();
            for (std::size_t k = 1; k < members.size(); ++k)
                joiner.EndPads(*tracks[members[k]], pads);
            // The joined tracks are owned in the order they were joined.
            for (std::size_t k : members) {
                tracks[k]->joined = 1;
                tracks[k]->groupNo = group;
                holding.push_back(std::move(tracks[k]));
            }
            for (CFlashRecord* pad : pads)
                pad->groupNo = group;
            ++group;
        }
        m_Model.m_JoinList.clear();
        m_Model.m_EndPadList.clear();
        tracks = std::move(holding);
    }

    CBoardModel& m_Model;
    CApertureTable m_Apertures;
    const bool m_Fill;
    CApertureStroke m_Stroke;
    int m_Group = 0;
    CContour m_Contour;
    bool m_InRegion = false;
    bool m_UnitsChecked = false;
    // Per file.
    std::string m_Aperture;
    int m_ApertureIndex = 0;
    CApertureTransform m_Transform;
    // A D01 right after a move draws; one after a flash, or first in a file,
    // only sets where the next stroke starts. A move's start pad waits for
    // the stroke.
    bool m_PenValid = false, m_StartPadPending = false;
    std::unordered_set<int> m_ReportedPrimitives;
    bool m_TooLargeReported = false;
    bool m_CutShortReported = false;
    bool m_RegionOpen = false;  // a G36 without its G37 so far
    std::string m_Path;
    const CGerberSource* m_Source = nullptr;  // the file being read
    // The file's first stroke of a macro aperture: its line, G code and D code.
    long m_MacroStrokeLine = 0;
    std::string m_MacroStrokeCode, m_MacroStrokeAperture;
    CPadCollector m_Pads;
    // The squares the areas are grouped in (mil): an area is most often a
    // pour, larger than a record, and fewer squares an area cost less than
    // a few more areas a square.
    static constexpr double kAreaCell = 256.0;
    // Per file: the polarity in force, the dark areas to fill at its end,
    // the clear shapes not yet applied (with their boxes), and the records
    // drawn so far, indexed from m_FileTracks and the pads it added for the clear
    // shapes to find; those a clear shape took are dropped at its end.
    static constexpr double kDarkCell = 64.0;
    bool m_ClearNow = false;
    std::vector<CDarkArea> m_Areas;
    std::vector<CRing> m_ClearRings;
    std::vector<CAreaBox> m_ClearBoxes;
    std::vector<int> m_ClearStretch;  // the stretch of each clear ring
    std::size_t m_StretchStart = 0;   // the first ring of the stretch drawn now
    int m_Stretch = 0;
    std::size_t m_FileTracks = 0, m_TracksIndexed = 0;
    std::size_t m_HeadsIndexed = 0, m_TailsIndexed = 0;
    std::vector<CDarkRecord> m_DarkRecords;
    CCellGrid m_DarkGrid{kDarkCell};
    std::unordered_set<const void*> m_Dead;
};

}  // namespace

int ReadGerberLayer(CBoardModel& model, const std::string& paths, bool fill,
                    const std::function<void()>& loaded)
{
    return CLayerReader(model, fill).Run(paths, loaded);
}

int JoinTracks(CBoardModel& model, CTrackRecord* t)
{
    COwnedList<CTrackRecord>& tracks = model.m_TrackList;
    CTrackJoiner joiner(tracks, model.m_FlashList);
    for (std::size_t i = 0; i < tracks.size(); ++i)
        if (tracks[i].get() == t ||
            std::find(model.m_JoinList.begin(), model.m_JoinList.end(), tracks[i].get()) !=
                model.m_JoinList.end())
            joiner.Take(i);
    std::vector<std::size_t> joined;
    joiner.Join(*t, joined);
    for (std::size_t k : joined) {
        CTrackRecord* u = tracks[k].get();
        model.m_JoinList.push_back(u);
        joiner.EndPads(*u, model.m_EndPadList);
        model.m_JoinedTracks.push_back(std::move(tracks[k]));
    }
    std::erase(tracks, nullptr);
    return 1;
}

int CollectEndPads(CBoardModel& model, CTrackRecord* t)
{
    for (auto& pad : model.m_FlashList)
        if (PadAtAnEnd(*pad, *t))
            model.m_EndPadList.push_back(pad.get());
    return 1;
}
