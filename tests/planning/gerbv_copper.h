// The copper of a side's own Gerber file as the reference renderer gerbv
// draws it, for the isolation oracle: a fault of the program's reading
// (copper lost or invented) then shows as copper cut or nets joined.
#pragma once

#include "geometry/point.h"
#include "support/isolation_oracle.h"

#include <string>

bool GerbvInstalled();

// gerbv draws strokes and round pads a little fat: pixels whose centres lie
// outside the shape, up to 1.3 pixels at 2000 dpi and half a pixel at 4000
// (measured on a track, a wide round end and a pad); an allowance in pixels.
constexpr double kGerbvOverdraw = 1.5;

// Draws `file` on the oracle's layout. A point of the file lies on the
// board at its coordinates in mil less `fileOrigin`. gerbv samples each
// pixel at its centre from the origin it is given, so it is asked for the
// layout's own pixels, in tiles no larger than its largest window; the
// tiles' pictures are kept in `scratchDir` while they are read.
COracleRenderer GerbvCopper(const std::string& file, const CDPoint& fileOrigin, const std::string& scratchDir);
