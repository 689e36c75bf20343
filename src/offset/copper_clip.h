// The last word on an exact group's pieces: no part of a path may run into
// the group's copper, whatever its shape. The removal passes judge a piece
// against one source at a time by rules made for round ends and straight
// sides; a stroke leaving an oval pad sideways, or a track beside or across
// an arc track, leaves pieces they do not catch, running through the
// other copper. Here each piece is measured against the copper itself and
// the stretches that run inside another element's band are cut away.
#pragma once

#include "records/offset_records.h"

// A stretch of a piece is cut away only when it reaches this far (mil) into
// a band: the pieces of neighbouring copper meet on the bands' edges, and
// trimming leaves their ends a little way past each other.
constexpr double ISO_CLIP_DEPTH = 0.1;
// Where a stretch that is cut away ends: this far (mil) inside the band.
constexpr double ISO_CLIP_EDGE = 0.01;

// Cuts out of the line and arc pieces of `pieces` every stretch that lies
// within the band of a source of `sources` (the copper grown by d / 2) and
// reaches ISO_CLIP_DEPTH into it. A piece that lies wholly so is deleted
// (taken out of the list and the pool); the parts of one that is cut are
// the piece shortened and new pieces appended to the list and the pool,
// each keeping the piece's source. Line parts shorter than the trimming's
// shortest are dropped.
void ClipPiecesToCopper(CIsoElementPool& pool, const CRefList<CIsoElement>& sources,
                        CRefList<CIsoElement>& pieces, float d);
