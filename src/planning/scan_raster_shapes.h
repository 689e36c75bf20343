// The two cuts every shape is made of, a rectangle and a circle, and the
// reach of their tests that both allow for. Internal to the scan raster's
// files (rectangle_cuts, round_cuts).
#pragma once

#include "planning/scan_raster.h"
#include "planning/scan_raster_lines.h"

namespace scan_raster_internal {

// Lines a cutter looks at beyond the shape's extent on each side, as a
// factor of the pitch; the product is a count of lines, so a finer pitch
// looks at fewer mils. Circles look twice as far as straight shapes.
constexpr int kStraightLineMargin = 1;
constexpr int kFlashLineMargin = 2;
constexpr int kCapLineMargin = 1;

// A straight track whose ends differ by at most this much in x is cut as a
// vertical rectangle by the track cutters; the arc pieces need exact
// equality.
constexpr double kVerticalTrackSlack = 0.01;
// The row cutter of straight tracks tests its removal run on the ends of an
// interval pulled this far inward: an interval that sticks out of the track
// by less than this at either end goes whole, unless the end that sticks out
// was made by copper of another net (see CRectangleCut::RemovedInRun).
constexpr double kRowRemovalInset = 1.0;

// Circle cuts: an end counts as outside (inside) when it lies farther than
// the tolerance outside (inside) the circle, and as on the circle when within
// the nearness. Pads are cut finely, the round ends of tracks coarsely.
constexpr double kFlashTolerance = 0.001;
constexpr double kFlashNearness = 0.5;
constexpr double kCapTolerance = 1.0;
constexpr double kCapNearness = 1.0;
// The removal run of a cap takes whole intervals up to this much beyond its
// radius (on whole-mil distances).
constexpr double kCapRemovalSlack = 2.0;
// A circle splits an interval only where both of its crossings lie on the
// interval, give or take this much. Far from the origin a float carries a
// few thousandths of a mil, so an end made by this circle can read as just
// outside it; the line's second crossing then lies off the interval, and a
// split there would join the far crossing to the interval's old end,
// running the piece back across the circle.
constexpr double kSplitOnInterval = 0.5;

// Arc tracks: pieces of this much arc length (mil); the caps are this much
// smaller than half the stroke; the angle is kept within half a turn either
// way; the end is reached when less than a step (plus the slack) is left.
constexpr double kArcPieceLength = 3.0;
constexpr double kArcCapInset = 1.0;
constexpr double kHalfTurn = 3.14159;
constexpr double kTurn = 6.28318;
constexpr double kArcEndSlack = 0.00001;
// An arc whose end angle the stepping can never reach would go round for
// ever; no arc needs more than one turn of pieces (plus the two partial
// steps at its ends), and no board more pieces than this in one arc.
constexpr double kMaxArcPieces = 1 << 22;

// How far beyond a shape's extent along a line an interval may lie and still
// be changed: the crossing tests accept points up to 0.02 outside their
// segments, and the circle tests reach a little beyond the radius (a grazing
// line, the removal on whole mils, the slack of the caps).
constexpr float kStraightReach = 0.1f;
constexpr float kCircleReach = 3.5f;
// How far beyond its corners' box the inside test of a rectangle can find a
// point inside, by rounding: the two pairs of side lines it compares with
// bound the rectangle itself.
constexpr double kQuadRounding = 0.1;
// How far across the lines beyond a shape's extent a line may lie and still
// be changed. A row meets a track's edge only within the edge's own y range
// (a column: x range), and beyond that only the inside test can reach. A
// flash's inside test, on whole mils, holds up to 1 mil beyond its radius; a
// cap's removal up to 3 (its 2 mil slack on whole mils); a grazing line
// crosses a circle 0.1 beyond it. Each with room for rounding.
constexpr double kStraightAcrossReach = kQuadRounding;
constexpr double kFlashAcrossReach = 1.5;
constexpr double kCapAcrossReach = 3.5;
// The crossing tests accept a point this far outside either segment.
constexpr double kCrossingTolerance = 0.02;
// A rectangle's corners count as square when the cosine of each lies
// within this of 0.
constexpr double kSquareCorner = 0.05;
// A shape's reach along one line it crosses allows for the float arithmetic
// of the tests it stands for: a fixed part, and a part that grows with the
// size of the coordinates (a float carries about seven digits, this allows
// for a hundred times its rounding, the reach's own rounding to float
// among it).
constexpr double kLineReachSlack = 0.25;
constexpr double kLineReachRelative = 1e-5;

// `shared` carries the state of a run of cuts (an arc's); without it the
// cut is a run of its own.
void CutRectangle(CBoardModel& model, ScanAxis axis, const CTrackRecord& shape, void* source,
                  bool isArcPiece, CCutRun* shared = nullptr);
void CutCircle(CBoardModel& model, ScanAxis axis, const CFlashRecord& circle, void* source,
               bool isFlash, CCutRun* shared = nullptr);

}  // namespace scan_raster_internal
