// The scan-line raster of the working side: the free intervals of its rows
// and columns, one line a grid pitch from the board extent's lower-left
// corner, and the cutters that take widened copper out of them. Every end a
// cutter makes remembers its tag, the cutting shape's record id (later its
// net) and the shape itself, so the linking stage can name the copper beside
// it and the walks can follow the copper's outline.
//
// The cutters work on the model's m_RowList / m_ColumnList at m_GridStep,
// measured from g_BoardMinX / g_BoardMinY. The order of the intervals of a
// line is part of the result (a split appends its upper piece at the tail),
// so it is kept exactly.
//
// Made by scan_lines.cpp (the intervals and their marks), scan_line_index.cpp
// (the cutters' copies of the lines), rectangle_cuts.cpp and round_cuts.cpp
// (the shapes) and banded_cuts.cpp (the threads); what they share lies in
// the scan_raster_*.h headers beside this one, which no other file includes.
#pragma once

#include "platform/object_lists.h"
#include "records/planner_records.h"

#include <cstddef>
#include <cstdint>
#include <functional>

class CBoardModel;
struct CFlashRecord;
struct CTrackRecord;

// End tags of a CScanInterval.
namespace ScanTag {
constexpr std::uint8_t kSlopedSide = 0x01;     // side of a sloped straight track
constexpr std::uint8_t kHorizontalSide = 0x02; // side of a horizontal track
constexpr std::uint8_t kVerticalSide = 0x04;   // side of a vertical track
constexpr std::uint8_t kFlash = 0x08;          // round flash or a piece of an arc
constexpr std::uint8_t kCap = 0x09;            // round end of a track or an arc
constexpr std::uint8_t kUsed = 0x10;           // end taken by a walk
constexpr std::uint8_t kOnRow = 0x20;          // reported by the finders: end lies on a row
constexpr std::uint8_t kBoardEdge = CScanInterval::kBoardEdge;
} // namespace ScanTag

// Which lines a cutter works on: rows measure a shape's Y extent and hold
// intervals along X; columns the other way round.
enum class ScanAxis { Rows, Columns };

// The line at index n of a list, or null when the list is shorter.
CSubList* ListPositionAt(COwnedList<CSubList>& list, std::size_t n);

// The scan line just below `coordinate` (row list: a Y, column list: an X):
// n = trunc((coordinate - origin) / pitch); returns line n - 1 and sets *next
// to n, the index of the line at the coordinate. Null when n <= 0, when there
// are fewer than n + 1 lines, or when `list` is neither of the model's lists.
CSubList* ScanLineAt(CBoardModel& model, COwnedList<CSubList>& list, float coordinate,
                     std::size_t* next);

// The net of the copper that cut an end with this tag and source: a pad's
// for flash ends and arc pieces, a track's for sides and caps. False when
// the end has no source.
bool EndNet(std::uint8_t tag, const void* source, std::uint32_t& net);

// The first pad of the model's second pad list whose record number is id.
CFlashRecord* FindNetShape(CBoardModel& model, std::int32_t id);

// The cutters. `source` is stored in the ends a cut makes: a CTrackRecord for
// track sides and caps of straight tracks and of arcs, a CFlashRecord for
// flash ends and arc pieces (tag 8). Widths and radii are used as given: the
// driver widens the record before the call and restores it after.
void CutTrack(CBoardModel& model, ScanAxis axis, const CTrackRecord& track, void* source);
void CutArcPiece(CBoardModel& model, ScanAxis axis, const CTrackRecord& piece, void* source);
void CutFlash(CBoardModel& model, ScanAxis axis, const CFlashRecord& circle, void* source);
void CutEndCap(CBoardModel& model, ScanAxis axis, const CFlashRecord& circle, void* source);
// An arc track (type 3 or 4) cut as ~3 mil pieces with round caps at both
// ends; `half` is half the isolation offset, by which the pieces widen.
void CutArcTrack(CBoardModel& model, ScanAxis axis, CTrackRecord& arc, float half);
// The same with the caps' ends marked with `source` (the arc's own record)
// instead of `arc`: a copy of the record widened for the cut, which leaves
// the record itself untouched for the other threads of a banded pass.
void CutArcTrack(CBoardModel& model, ScanAxis axis, const CTrackRecord& arc, float half,
                 void* source);

// Between calls the cutters keep a copy of each line they cut (its
// intervals in order, with their ends), so that a cut looks only at the
// intervals and the lines within its reach. They take each line to lie where
// the raster lays it (row n at g_BoardMinY + n * pitch, column n at
// g_BoardMinX + n * pitch) and read afresh a line whose intervals other code
// has added, removed, replaced or reordered; code that moves an interval's
// ends in place between two cuts calls ForgetScanLineCopies.
// With `plain` set every cut walks each line of its range whole, keeping no
// copy: the reference the tests and benchmarks hold the copies to.
void SetPlainScanWalk(bool plain);
// Drops the calling thread's copies (the pruning of short intervals calls
// it, and every cutting pass of a run at its start).
void ForgetScanLineCopies();

// A pass of cuts during which nothing but the cutters changes the lines: a
// run's cutting of one axis. Made at the pass's start and gone at its end,
// each dropping the copies; in between a copy, once read, is taken to hold
// its line without comparing the two, which on a large board cost a look at
// every interval of every line a cut reaches.
class CScanCutPass {
public:
    CScanCutPass();
    ~CScanCutPass();
    CScanCutPass(const CScanCutPass&) = delete;
    CScanCutPass& operator=(const CScanCutPass&) = delete;
};

// The lines of a banded cutting pass that one thread cuts: stripes of
// `width` lines dealt out in turn to `count` threads, this thread taking
// stripes `index`, `index + count`, ... Every thread makes every cut of the
// pass, in the same order, on its own lines only: a line's intervals depend
// only on the cuts that reach it and their order, so the lines come out as
// one thread cutting them all would leave them.
struct CScanBand {
    std::size_t width = 1;
    std::size_t count = 1;
    std::size_t index = 0;
};

// Holds this thread's cuts to the band's lines for the object's lifetime.
// Each thread keeps its own copies of its lines (make a CScanCutPass on it
// too), and a cut on a band's thread that runs out of memory leaves its
// message to ShowBandMessages instead of showing it.
class CScanBandScope {
public:
    explicit CScanBandScope(const CScanBand& band);
    ~CScanBandScope();
    CScanBandScope(const CScanBandScope&) = delete;
    CScanBandScope& operator=(const CScanBandScope&) = delete;

private:
    const CScanBand* m_Before;
};

// A run of lines of one list, [first, last), by position.
struct CLineSpan {
    long long first = 0;
    long long last = 0;
};

// A cutting pass of `steps` steps over the lines of `axis`, `cut(step)`
// making step `step` (its cuts, on the calling thread's lines), and
// `stepDone(step)` called on this thread for each step in order once it is
// made on every line; when that returns true the pass stops, every line cut
// by the same steps, and false is returned. With more lines than a thread
// needs and more than one thread to use, the lines are shared out among the
// worker threads in bands: `cut` is first called for every step, on any
// thread, with the cutters only measuring which lines its cuts can change
// (and keeping the rectangles they work out on the way for the bands);
// each band then makes, in order, the steps that can change its lines.
// `cut` must therefore make its cuts through the cutters above, the same
// cuts in the same order each time, and touch nothing else.
bool RunBandedCuts(CBoardModel& model, ScanAxis axis, std::size_t steps,
                   const std::function<void(std::size_t step)>& cut,
                   const std::function<bool(std::size_t step)>& stepDone);

// Reads every line of this thread's band into its copies (in a banded
// pass, after the CScanCutPass and the band's scope are made), so that
// BandLinesFlat knows them from the start.
void ReadBandLines(CBoardModel& model, ScanAxis axis);
// Whether this thread's band must make a cut that reaches the lines
// `across` across and may change those of `looked` beyond (its range with
// the cutters' margin): it holds a line the cut reaches across, or one
// within the cut's margin that, as the band's copy knows it, no longer lies
// flat where the raster lays it. Outside a band's trusted pass: whenever it
// holds a line of either.
bool BandTakesCut(const CLineSpan& across, const CLineSpan& looked);

// Shows, on the thread that follows a banded pass, the message its bands'
// cuts left (running out of memory), once, and forgets it.
void ShowBandMessages();

// The document's names for the cutters.
inline void CutTrackRows(CBoardModel& m, const CTrackRecord& t, void* s) { CutTrack(m, ScanAxis::Rows, t, s); }
inline void CutTrackColumns(CBoardModel& m, const CTrackRecord& t, void* s) { CutTrack(m, ScanAxis::Columns, t, s); }
inline void CutFlashRows(CBoardModel& m, const CFlashRecord& c, void* s) { CutFlash(m, ScanAxis::Rows, c, s); }
inline void CutFlashColumns(CBoardModel& m, const CFlashRecord& c, void* s) { CutFlash(m, ScanAxis::Columns, c, s); }
inline void CutEndCapRows(CBoardModel& m, const CFlashRecord& c, void* s) { CutEndCap(m, ScanAxis::Rows, c, s); }
inline void CutEndCapColumns(CBoardModel& m, const CFlashRecord& c, void* s) { CutEndCap(m, ScanAxis::Columns, c, s); }
inline void CutArcTrackRows(CBoardModel& m, CTrackRecord& a, float h) { CutArcTrack(m, ScanAxis::Rows, a, h); }
inline void CutArcTrackColumns(CBoardModel& m, CTrackRecord& a, float h) { CutArcTrack(m, ScanAxis::Columns, a, h); }
