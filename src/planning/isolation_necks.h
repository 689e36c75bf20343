// Cuts through the necks between nets that an isolation raster's walks
// leave uncut.
#pragma once

class CBoardModel;
class CCopperClearance;

// Adds to the model's grid segment list, which holds the walks of an
// isolation at distance `offset` (mil, the tool's width and what is added to
// it) on a raster or grid of `pitch` mil, a cut through each neck they leave
// between copper of two nets: where the two are a little wider apart than
// `offset`, a cut along the middle of the gap; where a little narrower, a
// cut from the tip of the wedge on each side of the neck, where the tool
// touches both, out to the walks. Every cut keeps half of `offset` from
// every copper record. The nets are the pieces of copper that touch.
void CutIsolationNecks(CBoardModel& model, float offset, int pitch);
// The same, with the model's copper records already indexed, for a tool of
// `toolWidth` (mil) whose isolation keeps farther off the copper than the
// tool is wide: a neck counts as cut where the tool sweeps it about the
// walks, not where they pass at half of `offset`.
void CutIsolationNecks(CBoardModel& model, CCopperClearance& copper, float offset, int pitch, float toolWidth);
