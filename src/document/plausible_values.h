// The values a project or side file holds as the program writes them. A
// file's format has no check sum, but a damaged byte often leaves a value
// the program never writes: a coordinate past any board, a size below 0 or
// one that is not a number, a flag that is neither 0 nor 1.
#pragma once

#include "import/gerber_number.h"
#include "records/board_records.h"
#include "records/copper_records.h"

#include <cstdint>

// A number, and no farther from the origin than an absolute Gerber
// coordinate can name.
inline bool PlausiblePosition(double v)
{
    return v >= -GERBER_MAX_POSITION_MIL && v <= GERBER_MAX_POSITION_MIL;
}
inline bool PlausibleSize(double v) { return v >= 0.0 && v <= GERBER_MAX_POSITION_MIL; }
// The room the loader leaves round the data it read (the board reaches up
// to 200 mil past the copper, the default outline 50 mil and its width):
// an extent of copper a reader took reaches that far past any position.
constexpr double EXTENT_MARGIN_MIL = 1000.0;
inline bool PlausibleExtent(double v)
{
    return v >= -(GERBER_MAX_POSITION_MIL + EXTENT_MARGIN_MIL) &&
           v <= GERBER_MAX_POSITION_MIL + EXTENT_MARGIN_MIL;
}
inline bool PlausibleFlag(std::int32_t v) { return v == 0 || v == 1; }

// A draw or flash record of copper or of the route as the readers make it.
inline bool PlausibleTrack(const CTrackRecord& t)
{
    return PlausiblePosition(t.x1) && PlausiblePosition(t.y1) && PlausiblePosition(t.x2) &&
           PlausiblePosition(t.y2) && PlausibleSize(t.width);
}
inline bool PlausibleFlash(const CFlashRecord& f)
{
    return PlausiblePosition(f.x) && PlausiblePosition(f.y) && PlausibleSize(f.radius);
}
// A path layer's tool values and items: the planners' paths run a tool's
// width past the copper, as far as an extent reaches; an item's radius
// field holds a width for some imports, and a depth may be below 0.
inline bool PlausiblePathLayer(const CPathRecord& layer)
{
    if (!PlausiblePosition(layer.size) || !PlausiblePosition(layer.depth))
        return false;
    for (const auto& s : layer.items)
        if (!PlausibleExtent(s->x1) || !PlausibleExtent(s->y1) || !PlausibleExtent(s->x2) ||
            !PlausibleExtent(s->y2) || !PlausibleExtent(s->cx) || !PlausibleExtent(s->cy) ||
            !PlausiblePosition(s->radius))
            return false;
    return true;
}
