// The Gerber layer reader: a copper side's photoplot into the model's
// tracks and pads. One reader, a sink of the Gerber interpreter, serves both
// forms: the plain one draws regions as outlines, the area-fill one (the
// default) fills them with strokes. Here are the reading of a side's files
// and the interpreter's events (apertures, moves, draws, arcs, flashes,
// regions) turned into records; at a polarity change and at each file's end
// it calls the clear shapes' work (gerber_polarity.cpp), and once the side
// is read the plain reader's grouping (gerber_track_groups.cpp).
#include "import/gerber_reader.h"

#include "import/gerber_blocks.h"
#include "import/gerber_reader_internal.h"
#include "platform/file_messages.h"
#include "platform/host.h"
#include "platform/memory_use.h"
#include "resource_ids.h"
#include "settings/gerber_format_dlg.h"
#include "settings/model_defaults.h"
#include "settings/work_order_dlg.h"
#include "ui/line_store.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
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

}  // namespace

namespace gerber_reader_internal {

int CLayerReader::Run(const std::string& paths, const std::function<void()>& loaded)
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

// The records' three makers are inline, for this file alone calls them:
// every stroke and pad of a side passes through them.
// A stroke at the end of the side's track list, whose room is mapped a
// piece ahead as it fills.
inline CTrackRecord* CLayerReader::KeepTrack(std::unique_ptr<CTrackRecord> track)
{
    CTrackRecord* raw = AddTail(m_Model.m_TrackList, std::move(track));
    MapRoomAhead(m_Model.m_TrackList);
    return raw;
}

inline CTrackRecord* CLayerReader::AddTrack(double x1, double y1, double x2, double y2, float width,
                                            int type, bool padTrack, bool keepZeroWidth)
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

inline CFlashRecord* CLayerReader::MakePad(double x, double y, float radius, int type, bool head)
{
    if (radius <= 0.0f)
        return nullptr;
    if (m_ClearNow) {
        AddClearRing(CircleRing({x, y}, radius));
        return nullptr;
    }
    return m_Pads.Add(NewGerberPad(x, y, radius, type, m_Model.m_ReaderState), head);
}

CTrackRecord* CLayerReader::Track(const CDPoint& a, const CDPoint& b, float width, int type, bool padTrack,
                                  bool keepAnyWidth)
{
    return AddTrack(a.x, a.y, b.x, b.y, width, type, padTrack, keepAnyWidth);
}

// The layers keep no pad without a radius.
CFlashRecord* CLayerReader::Pad(const CDPoint& at, float radius, int type, bool head, bool)
{
    return MakePad(at.x, at.y, radius, type, head);
}

void CLayerReader::ArcRecord(std::unique_ptr<CTrackRecord> arc)
{
    arc->recordNo = m_Model.m_ReaderState;
    arc->groupNo = m_Group;
    m_Model.m_TrackList.push_back(std::move(arc));
}

void CLayerReader::BeginFile(const std::string& path)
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

void CLayerReader::RegionBegin()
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

void CLayerReader::RegionEnd()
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

CDPoint CLayerReader::Arc(const CDPoint& from, const CGerberArc& arc)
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
void CLayerReader::NoteMacroStroke(const char* code)
{
    if (m_MacroStrokeLine || !m_Source)
        return;
    m_MacroStrokeLine = std::max(m_Source->Line(), 1L);
    m_MacroStrokeCode = code;
    m_MacroStrokeAperture = m_Aperture;
}

// An aperture file without units of its own is measured at the plain
// reader's first operation, unless the file defines its apertures.
void CLayerReader::CheckApertureUnits()
{
    if (g_GerberFormatDlg.AutoFormat && !m_Fill && !m_UnitsChecked) {
        m_UnitsChecked = true;
        DetectApertureUnits();
    }
}

void CLayerReader::SelectAperture(const std::string& code)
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

void CLayerReader::Move(const CDPoint& to)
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

void CLayerReader::DetectApertureUnits()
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
    } else if (g_GerberFormatDlg.InchMM2 == 1) {
        // Read as millimetres already, as the settings say: fine lines of
        // 0.2 mm and less, not millimetres to be scaled once more.
    } else if (m > 0.1) {
        // Fine lines of mil or sizes of millimetres: the size alone cannot
        // tell, so the operator is told which was taken.
        factor = 39.37f;
        g_GerberFormatDlg.InchMM2 = 1;
        char average[32];
        std::snprintf(average, sizeof average, "%.3g", m);
        AfxMessageBox(FormatResText(IDS_APERTURE_UNITS_GUESSED, g_CurrentApertureFile.c_str(), average), MB_OK);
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

void CLayerReader::Draw(const CDPoint& from, const CDPoint& to)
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

void CLayerReader::Flash(const CDPoint& at)
{
    CheckApertureUnits();
    m_Stroke.Flash(LookUpAperture(), at);
    // The pen stands on the flash: a draw from there is a track.
    m_PenValid = true;
    m_StartPadPending = false;
}

CStrokeAperture CLayerReader::LookUpAperture()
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
void CLayerReader::UnsupportedPrimitive(int code)
{
    if (m_ReportedPrimitives.insert(code).second)
        ReportUnsupportedPrimitive(m_Path, code);
}

void CLayerReader::MacroCutShort()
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
void CLayerReader::FillContour(CContour& contour, const CAreaSet* piece)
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

void CLayerReader::Outline(const std::vector<CDPoint>& points)
{
    CContour contour;
    for (const CDPoint& p : points)
        contour.AddPoint(p);
    Fill(contour, false);
}

// Fills a contour (or an area's piece) with strokes of one new group,
// each with a pad at both ends: a region's pads are marked as the area
// fill's, a macro outline's carry the aperture.
void CLayerReader::Fill(CContour& contour, bool region, const CAreaSet* piece)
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

// A region becomes an area of the file, filled once the file is read
// with every area it overlaps; one too large to be an area is filled
// as the contour it is, which tells the operator.
void CLayerReader::CloseRegion()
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

}  // namespace gerber_reader_internal

int ReadGerberLayer(CBoardModel& model, const std::string& paths, bool fill,
                    const std::function<void()>& loaded)
{
    return gerber_reader_internal::CLayerReader(model, fill).Run(paths, loaded);
}
