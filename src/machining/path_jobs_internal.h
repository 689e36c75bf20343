// Private to the path jobs' files: the cutting vocabulary the isolation,
// milling, outline and engraving runners share (a panel copy's mapping to
// the machine, a segment and how a job cuts it, the lifted travel, the
// plunge, the cut, the close and the finish), and the layer walk the
// outline and the engraving share. Defined in path_job_moves.cpp; it calls
// only the link and the runner vocabulary of job_runner.h.
#pragma once

#include "geometry/plane_geometry.h"
#include "geometry/registration.h"
#include "machining/path_jobs.h"
#include "records/board_records.h"
#include "settings/machine_settings.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace path_jobs_internal {

// Every job keeps where the tool last stopped cutting as an optional point:
// a new panel copy (and a resumed job) starts with none, so its first
// segment is always reached by a lifted travel and a plunge, wherever that
// segment starts. Progress and resume count the same items in the same
// order, so Continue starts with the item that was interrupted.
using LastEnd = std::optional<CDPoint>;

inline float F(double v) { return static_cast<float>(v); }

bool ChineseLanguage();

// Whether a tool taken at `start` has worked longer than `checkSeconds` (0:
// no limit) at `now`, both readings of the host's clock: their difference
// stays right when the clock's count runs over between them (after 49.7
// days of the program running).
inline bool WorkingTimeOver(std::uint32_t start, std::uint32_t now, int checkSeconds)
{
    return checkSeconds > 0 && now - start > static_cast<std::uint64_t>(checkSeconds) * 1000u;
}

// The tool continues its cut from `last` when the next segment starts there.
inline bool Continues(const LastEnd& last, const CDPoint& start) { return last && *last == start; }

// The depth of a layer reached in the walk waits for the layer's tool. The
// last layer's tool stays down until the next travel or tool change, and
// meanwhile every pump lets the view timer send Z to the working depth
// again: that depth stays the last layer's until the new layer's tool
// prompt is over or the tool has been lifted.
class CLayerDepth {
public:
    void Reached(float depthValue)
    {
        m_Depth = static_cast<int>(depthValue);
        m_Pending = true;
    }
    void Apply()
    {
        if (m_Pending)
            g_PlungeOffsetPulses = m_Depth;
        m_Pending = false;
    }

private:
    int m_Depth = 0;
    bool m_Pending = false;
};

void ShowCount(long count, double total);

// One panel copy as the cutting moves see it (none for the selection, which
// is cut where it lies on the board).
struct CCopy {
    const CLayoutBlock* block = nullptr;
    EAlign align = EAlign::None;

    CDPoint Machine(const CDPoint& board) const
    {
        if (block)
            return BoardToMachine(*block, board, align);
        CDPoint p(board.x * g_PulsesPerMil, board.y * g_PulsesPerMil);
        if (align == EAlign::Registration)
            AlignTransformPoint(&p);
        return p;
    }
    bool Mirrors() const { return block && CopyMirrors(*block); }
};

// A segment in board mil: a line (type 0 or 10) or an arc about `centre`.
struct CCutSegment {
    CDPoint start, end, centre;
    int type = 0;
    bool IsLine() const { return type == 0 || type == 10; }
    double Length() const { return Distance(start.x, start.y, end.x, end.y); }
};

// How a job cuts its moves.
struct CCutRules {
    float feed = 0.0f;           // XY speed while cutting (mm/s)
    const char* nowName = "OUTLINE_NOW";  // where the progress is kept (nullptr: kept by the job)
    bool arcProgress = false;    // the progress value is also written after arcs
    bool followBothLinks = false;
    double followLimit = 1000.0; // pulses from the end at which a long line counts as done
    float arcLimit = 0.0f;       // arcs slower when the feed is above this (0: never)
    float arcSpeed = 8.0f;
    bool mirrorArcs = true;      // the copy's mirroring turns the arcs round
};

// The tool lifted at the lift speed to the lift height.
bool LiftTool();
// The table to `at` at the rapid speed.
bool TravelTo(const CDPoint& at);
// The tool plunged at the plunge speed to the working depth, then the feed.
bool PlungeTool(float feed);

// The cutting move of one segment from where the tool stands down.
void CutSegment(CRunnerView& view, const CCopy& copy, const CCutSegment& seg, const CCutRules& rules,
                long count);

CCutSegment FromPath(const CPathSegment& s);

// The Z lift that closes every path job, also after STOP.
void CloseLift(bool speed);

// The end of a finished isolation or milling: the spindle off, the machine
// homed, the timer stopped, the position window hidden, the drives off.
void StopAtHome(CRunnerView& view);

// The signal output pulsed for 100 ms at the end of a job (prepared: the
// binary controller has it, the ASCII one is never sent it).
void PulseSignalOutput();

// The end of a finished outline or engraving: the signal pulse and the
// machine home, then the message. "WORK" keeps what it held, with the job
// it belongs to, as the outline stores none.
void FinishPathJob(CRunnerView& view, unsigned messageId, bool keepWork);

// One segment visit of a layer job: which layer, copy and segment, and the
// segment's number among the segments of all the job's layers (from 1; the
// copies of a segment share it).
struct CLayerVisit {
    const CPathRecord* layer;
    const CLayoutBlock* block;  // null: cut where it lies
    const CPathSegment* segment;
    long record;
};

std::vector<CLayerVisit> LayerOrder(const std::vector<const CPathRecord*>& layers,
                                    const COwnedList<CLayoutBlock>* blocks);

// The start the outline and engraving jobs share: the position window, the
// machine homed, the lift speed prepared, the job claimed with the plunge
// speed they cut with, and the view timer polling the position.
void ClaimLayerJob(CRunnerView& view);

// The table to the machining area's corner; false (the position window
// hidden) when STOP came meanwhile.
bool ReachAreaCorner(CRunnerView& view, bool stopTimer);

}  // namespace path_jobs_internal
