// Private to the Gerber layer reader's files: the reader of a copper side
// (CLayerReader, a sink of the Gerber interpreter) and the cell index its
// parts share. gerber_reader.cpp runs the reading and turns the
// interpreter's events into tracks, pads and filled regions;
// gerber_polarity.cpp applies the clear shapes to what was drawn before
// them and fills a file's areas at its end, calling the reader's fill;
// gerber_track_groups.cpp groups the tracks that touch. Nothing outside
// import/ includes this.
#pragma once

#include "geometry/area_set.h"
#include "geometry/box_groups.h"
#include "geometry/contour.h"
#include "import/aperture_stroke.h"
#include "import/aperture_table.h"
#include "import/gerber_interpreter.h"
#include "import/gerber_reader_state.h"
#include "records/board_model.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace gerber_reader_internal {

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

class CLayerReader : public CGerberSink, private CCopperOut {
public:
    CLayerReader(CBoardModel& model, bool fill)
        : m_Model(model),
          m_Apertures(model),
          m_Fill(fill),
          m_Stroke(*this, fill ? CStrokeStyle::FillLayer() : CStrokeStyle::PlainLayer())
    {
    }

    int Run(const std::string& paths, const std::function<void()>& loaded);

private:
    // ---- records (inline in gerber_reader.cpp, their only caller) ----
    CTrackRecord* KeepTrack(std::unique_ptr<CTrackRecord> track);
    CTrackRecord* AddTrack(double x1, double y1, double x2, double y2, float width, int type,
                           bool padTrack, bool keepZeroWidth = false);
    CFlashRecord* MakePad(double x, double y, float radius, int type, bool head);

    // ---- the copper of the apertures ----
    CTrackRecord* Track(const CDPoint& a, const CDPoint& b, float width, int type, bool padTrack,
                        bool keepAnyWidth) override;
    CFlashRecord* Pad(const CDPoint& at, float radius, int type, bool head, bool) override;
    void NextRecord() override { ++m_Model.m_ReaderState; }
    bool DrawnClear() const override { return m_ClearNow; }
    void ArcRecord(std::unique_ptr<CTrackRecord> arc) override;
    void Area(CAreaSet&& area) override { AddArea(std::move(area)); }
    template <class Record>
    void SetAperture(Record* r) { SetApertureIndex(r, m_ApertureIndex); }
    void CommitPads() { m_Pads.MoveInto(m_Model.m_FlashList); }

    // ---- the interpreter's events ----
    void BeginFile(const std::string& path) override;
    void ApertureTransform(const CApertureTransform& transform) override { m_Transform = transform; }
    bool InRegion() const override { return m_Fill ? m_InRegion : m_Model.m_AreaFillFlag != 0; }
    void RegionBegin() override;
    void RegionEnd() override;

    // ---- arcs ----
    CDPoint Arc(const CDPoint& from, const CGerberArc& arc) override;
    void NoteMacroStroke(const char* code);

    // ---- operations ----
    void CheckApertureUnits();
    void SelectAperture(const std::string& code) override;
    void Move(const CDPoint& to) override;
    void DetectApertureUnits();
    void Draw(const CDPoint& from, const CDPoint& to) override;
    void Flash(const CDPoint& at) override;
    CStrokeAperture LookUpAperture();
    void UnsupportedPrimitive(int code) override;
    void MacroCutShort() override;
    void FillContour(CContour& contour, const CAreaSet* piece);
    void Outline(const std::vector<CDPoint>& points) override;
    void Fill(CContour& contour, bool region, const CAreaSet* piece = nullptr);

    // ---- regions of the area-fill reader ----
    void CloseRegion();

    // ---- polarity (gerber_polarity.cpp) ----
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

    void ResetPolarityState();
    void Polarity(bool clear) override;
    void AddArea(CAreaSet&& area);
    void AddClearRing(CRing&& ring);
    void IndexDarkRecords();

    struct CDarkRecord {
        CTrackRecord* track;
        CFlashRecord* pad;
        CAreaBox box;
    };

    void AddDarkRecord(const CDarkRecord& record);
    static bool RingOf(const CDarkRecord& r, CRing& ring);
    void ApplyClearShapes();
    std::vector<std::vector<std::size_t>> OverlappingAreas() const;
    void FinishFile();

    // ---- grouping (gerber_track_groups.cpp) ----
    void GroupTracks();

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

}  // namespace gerber_reader_internal
