// The values a project or side file holds as the program writes them. A
// file's format has no check sum, but a damaged byte often leaves a value
// the program never writes: a coordinate past the board's limit, a size
// below 0 or one that is not a number, a flag that is neither 0 nor 1, a
// kind no list knows. The loader holds a job to the same values, so that
// what it keeps saves as a project that opens again.
#pragma once

#include "import/gerber_number.h"
#include "records/board_extent.h"
#include "records/board_records.h"
#include "records/copper_records.h"
#include "records/document_lists.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

// How far from the origin a board position may lie, and how large a width,
// radius or diameter may be: the one limit of a board (records/board_extent.h),
// which the readers hold a job's files to as well, so that whatever a load
// keeps a project can hold.
constexpr double BoardReach() { return BOARD_TABLE_LIMIT_MIL; }
inline bool PlausiblePosition(double v) { return v >= -BoardReach() && v <= BoardReach(); }
// A width, radius or diameter: none at all, or one within the limit.
// Below a thousandth of a mil is no tool or aperture but a damaged exponent.
constexpr double SMALLEST_SIZE_MIL = 1e-3;
inline bool PlausibleSize(double v)
{
    return v == 0.0 || (v >= SMALLEST_SIZE_MIL && v <= BOARD_TABLE_LIMIT_MIL);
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
// these machines reaches 20 mm below or above the board.
constexpr double DEEPEST_CUT_MM = CUTTER_MAX_DEPTH_MM;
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

// The area round the data extent and the board extent a project's head
// stores (min x, min y, max x, max y; either may be empty).
using CExtentWords = std::array<std::int32_t, 4>;
inline CBoardArea AreaOfExtents(const CExtentWords& data, const CExtentWords& board)
{
    double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
    for (const CExtentWords& e : {data, board})
        if (e[0] <= e[2] && e[1] <= e[3]) {
            minX = std::min(minX, double(e[0]));
            minY = std::min(minY, double(e[1]));
            maxX = std::max(maxX, double(e[2]));
            maxY = std::max(maxY, double(e[3]));
        }
    return AreaAround(minX, minY, maxX, maxY);
}
// Both extents hold a board's data; a job without any keeps one empty (its
// least above its most), as the loaders start it, within what a Gerber file
// can name.
inline bool PlausibleExtents(const CExtentWords& data, const CExtentWords& board)
{
    for (const CExtentWords& e : {data, board}) {
        const bool empty = e[0] > e[2] || e[1] > e[3];
        for (std::int32_t v : e)
            if (empty ? std::fabs(double(v)) > GERBER_MAX_POSITION_MIL : !PlausibleExtent(v))
                return false;
    }
    return true;
}

// A draw or flash record of copper or of the route as the readers make it.
// An arc record (type 8) holds its angles where a track has its end.
// Every coded field holds one of the values some reader or pass writes: a
// track's shape (round, square, oval, the curved tracks of other readers,
// an arc record), a pad's (round, square, oval, a stroke's end pad), the
// used and joined flags, the marks of an arc's chords and their end pads
// (100; 1 for the joints the copper editing adds).
constexpr std::uint8_t ARC_TRACK_TYPE = 8;
constexpr std::uint8_t LAST_CURVED_TRACK_TYPE = 4;
constexpr std::uint8_t LAST_PAD_TYPE = 3;
constexpr std::int32_t ARC_CHORD_MARK = 100;
inline bool PlausibleTrackCodes(const CTrackRecord& t)
{
    return (t.type <= LAST_CURVED_TRACK_TYPE || t.type == ARC_TRACK_TYPE) && t.used <= 1 &&
           PlausibleFlag(t.joined) && (t.chordMark == 0 || t.chordMark == ARC_CHORD_MARK);
}
inline bool PlausibleFlashCodes(const CFlashRecord& f)
{
    return f.type <= LAST_PAD_TYPE && f.used <= 1 && PlausibleFlag(f.spare40) &&
           (PlausibleFlag(f.arcMark) || f.arcMark == ARC_CHORD_MARK);
}
inline bool PlausibleTrack(const CTrackRecord& t, const CBoardArea& area)
{
    return area.Holds(t.x1, t.y1) &&
           (t.type == ARC_TRACK_TYPE ? std::isfinite(t.x2) && std::isfinite(t.y2) : area.Holds(t.x2, t.y2)) &&
           PlausibleSize(t.width) && PlausibleSize(t.arcHalfWidth) && PlausibleTrackCodes(t);
}
inline bool PlausibleFlash(const CFlashRecord& f, const CBoardArea& area)
{
    return area.Holds(f.x, f.y) && PlausibleSize(f.radius) && PlausibleFlashCodes(f);
}

// A record in words, for a message that names what a project cannot hold:
// where it lies and how large it is, in inches, and its coded fields when
// one of them is what no reader writes.
inline std::string InchText(double mil)
{
    char text[48];
    std::snprintf(text, sizeof text, "%.3f", mil / 1000.0);
    return text;
}
inline std::string DescribeTrack(const CTrackRecord& t)
{
    std::string text = "a track at (" + InchText(t.x1) + ", " + InchText(t.y1) + ") in";
    if (t.type != ARC_TRACK_TYPE)
        text += " to (" + InchText(t.x2) + ", " + InchText(t.y2) + ") in";
    text += ", " + InchText(t.width) + " in wide";
    if (!PlausibleTrackCodes(t))
        text += ", of type " + std::to_string(t.type) + " (used " + std::to_string(t.used) + ", joined " +
                std::to_string(t.joined) + ", chord mark " + std::to_string(t.chordMark) + ")";
    return text;
}
inline std::string DescribeFlash(const CFlashRecord& f)
{
    std::string text = "a pad at (" + InchText(f.x) + ", " + InchText(f.y) + ") in, " +
                       InchText(2.0 * double(f.radius)) + " in across";
    if (!PlausibleFlashCodes(f))
        text += ", of type " + std::to_string(f.type) + " (used " + std::to_string(f.used) + ", mark " +
                std::to_string(f.arcMark) + ", last word " + std::to_string(f.spare40) + ")";
    return text;
}
// The least box round the positions a project's reader holds to its area:
// the ends of tracks (an arc record's centre only), the centres of pads,
// holes and the points of path items. Positions that are no numbers are
// left out: no area holds them.
struct CPositionBox {
    double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;

    bool Empty() const { return minX > maxX || minY > maxY; }
    void Take(double x, double y)
    {
        if (!std::isfinite(x) || !std::isfinite(y))
            return;
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    }
    void Take(const CTrackRecord& t)
    {
        Take(t.x1, t.y1);
        if (t.type != ARC_TRACK_TYPE)
            Take(t.x2, t.y2);
    }
    void Take(const CFlashRecord& f) { Take(f.x, f.y); }
};
// Widens `box` by every record of the side file at `path` (none when the
// file is empty or cannot be read).
void TakeSidePositions(const std::string& path, CPositionBox& box);

// The first record of the side file at `path` that a project could not
// hold within `area`, in words; "" when all could or the file is empty (a
// file that does not read whole is named as such).
std::string ImplausibleSideRecord(const std::string& path, const CBoardArea& area);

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
