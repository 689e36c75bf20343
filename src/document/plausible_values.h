// The values a project or side file holds as the program writes them. A
// file's format has no check sum, but a damaged byte often leaves a value
// the program never writes: a coordinate off any machine's table, a size
// below 0 or one that is not a number, a flag that is neither 0 nor 1, a
// kind no list knows.
#pragma once

#include "import/gerber_number.h"
#include "records/board_records.h"
#include "records/copper_records.h"
#include "settings/model_defaults.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

// How far from the origin a board position may lie: the longest side of the
// largest machine table, and twice as much again for data that a CAD file
// placed off its own origin or copies laid out past the table's corner.
inline double BoardReach()
{
    static const double reach = 3.0 * LargestTableSide();
    return reach;
}
inline bool PlausiblePosition(double v) { return v >= -BoardReach() && v <= BoardReach(); }
// A width, radius or diameter: none at all, or one that a table can hold.
// Below a thousandth of a mil is no tool or aperture but a damaged exponent.
constexpr double SMALLEST_SIZE_MIL = 1e-3;
inline bool PlausibleSize(double v)
{
    // Asked of every record of a side: the table's side is looked up once.
    static const double largest = LargestTableSide();
    return v == 0.0 || (v >= SMALLEST_SIZE_MIL && v <= largest);
}
// The room the loader leaves round the data it read (the board reaches up
// to 200 mil past the copper, the default outline 50 mil and its width):
// an extent of copper a reader took reaches that far past any position.
constexpr double EXTENT_MARGIN_MIL = 1000.0;
inline bool PlausibleExtent(double v)
{
    return v >= -(BoardReach() + EXTENT_MARGIN_MIL) && v <= BoardReach() + EXTENT_MARGIN_MIL;
}
inline bool PlausibleFlag(std::int32_t v) { return v == 0 || v == 1; }
inline bool InRange(double v, double low, double high) { return v >= low && v <= high; }

// A cutting depth in mm, as the machine settings hold them: no cutter of
// these machines reaches 20 mm below or above the board (the highest tool
// top of any model is 17 mm).
constexpr double DEEPEST_CUT_MM = 20.0;
inline bool PlausibleDepthMM(double v) { return InRange(v, -DEEPEST_CUT_MM, DEEPEST_CUT_MM); }
// The same depth in Z pulses, at the finest Z scale of any model.
constexpr double FINEST_Z_PULSES_PER_MM = 500.0;
inline bool PlausibleDepthPulses(double v)
{
    return PlausibleDepthMM(v / FINEST_Z_PULSES_PER_MM);
}

// Where a job's board data can lie: round the data and board extents its
// project stores, as far again as the larger of them is long (and at least
// 2000 mil), within the table's reach. A damaged exponent that moves a
// coordinate a few times farther out lands outside. A job whose extents
// are both empty has no board to measure by: its data (the outline the
// loader draws round an empty extent among them) is held only to what a
// Gerber file can name.
struct CBoardArea {
    double minX = -GERBER_MAX_POSITION_MIL, minY = -GERBER_MAX_POSITION_MIL;
    double maxX = GERBER_MAX_POSITION_MIL, maxY = GERBER_MAX_POSITION_MIL;

    bool Holds(double x, double y) const { return x >= minX && x <= maxX && y >= minY && y <= maxY; }
};
constexpr double SMALLEST_AREA_MARGIN_MIL = 2000.0;
inline CBoardArea AreaAround(double minX, double minY, double maxX, double maxY)
{
    CBoardArea area;
    if (!(minX <= maxX && minY <= maxY))
        return area;
    const double margin = std::max({maxX - minX, maxY - minY, SMALLEST_AREA_MARGIN_MIL});
    area.minX = std::max(-BoardReach(), minX - margin);
    area.minY = std::max(-BoardReach(), minY - margin);
    area.maxX = std::min(BoardReach(), maxX + margin);
    area.maxY = std::min(BoardReach(), maxY + margin);
    return area;
}

// A draw or flash record of copper or of the route as the readers make it.
// An arc record (type 8) holds its angles where a track has its end.
constexpr std::uint8_t ARC_TRACK_TYPE = 8;
inline bool PlausibleTrack(const CTrackRecord& t, const CBoardArea& area)
{
    return area.Holds(t.x1, t.y1) &&
           (t.type == ARC_TRACK_TYPE ? std::isfinite(t.x2) && std::isfinite(t.y2) : area.Holds(t.x2, t.y2)) &&
           PlausibleSize(t.width) && PlausibleSize(t.arcHalfWidth);
}
inline bool PlausibleFlash(const CFlashRecord& f, const CBoardArea& area)
{
    return area.Holds(f.x, f.y) && PlausibleSize(f.radius);
}

// Path items are lines (0), arcs of either direction (1, 2), and the
// circles, wide lines and edges of the DXF and Gerber imports (3 to 5).
constexpr std::int32_t LAST_PATH_ITEM_TYPE = 5;
// A path layer belongs to the component side (0), the solder side (1), the
// side a planner worked on (2), neither (5) or the upload's own (6).
inline bool PlausibleLayerSide(std::int32_t side)
{
    return (side >= 0 && side <= 2) || side == 5 || side == 6;
}
// A layer's colour is a red, green and blue byte with nothing above them.
inline bool PlausibleColour(std::uint32_t colour) { return colour <= 0xFFFFFFu; }

// A path layer's tool values and items: the planners' paths run a tool's
// width past the copper, as far as an extent reaches; an item's radius
// field holds a width for some imports.
// An arc's centre is a board position; a line's centre field is unused.
inline bool PlausiblePathItem(const CPathSegment& s, const CBoardArea& area)
{
    const bool arc = s.type == 1 || s.type == 2;
    return InRange(s.type, 0, LAST_PATH_ITEM_TYPE) && area.Holds(s.x1, s.y1) &&
           area.Holds(s.x2, s.y2) &&
           (arc ? area.Holds(s.cx, s.cy) : CBoardArea{}.Holds(s.cx, s.cy)) &&
           PlausibleSize(std::fabs(s.radius));
}
inline bool PlausiblePathLayer(const CPathRecord& layer, const CBoardArea& area)
{
    if (!PlausibleSize(layer.size) || !PlausibleDepthPulses(layer.depth) ||
        !PlausibleLayerSide(layer.side) || !PlausibleFlag(layer.visible) ||
        !PlausibleFlag(layer.kind) || !PlausibleColour(layer.colour))
        return false;
    for (const auto& s : layer.items)
        if (!PlausiblePathItem(*s, area))
            return false;
    return true;
}
