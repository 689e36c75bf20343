// The threads the long calculations spread their independent work over, and
// the banded run of steps they use: every worker makes the same steps in the
// same order, each on its own part of the data, while the calling thread
// (the one that pumps messages) follows their common progress step by step.
// The workers never touch the window, the host or a message: only the
// calling thread does, so what the operator sees and when Cancel is looked
// at stay what one thread would make of the same steps.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>

// Threads a calculation may use: ORDUNE_THREADS when it holds a count from
// 1 to 256, else the machine's cores. On a thread of the pool it is 1: a
// task spreads no work of its own (it would wait for tasks queued behind
// itself).
int WorkerThreads();
// Whether this is one of the pool's threads: work there never serves the
// window (the calling thread that follows it does).
bool OnWorkerThread();
// PumpMessages, unless this is one of the pool's threads: for work that may
// run on either.
void ServeWindow();
// The same once a frame has passed on the host's clock since its last pump,
// whoever made it: for a stretch of work on one thread that is no step of
// its own (a step pumps where it ends). A test's standing clock never makes
// it pump, so the pumps a test counts stay where the steps put them.
void ServeWindowWhenDue();
// ServeWindowWhenDue at every few thousandth item of a loop on one thread
// whose items are too quick to look at the clock for each.
class CWindowLooks {
public:
    void Next()
    {
        if (++m_Items % kItemsPerLook == 0)
            ServeWindowWhenDue();
    }

private:
    static constexpr std::size_t kItemsPerLook = 4096;
    std::size_t m_Items = 0;
};
// Sets that count for the rest of the run (tests, benchmarks); 0 goes back
// to ORDUNE_THREADS or the cores.
void SetWorkerThreads(int count);

// A band's view of a banded run: its cancel flag, and where it reports each
// step it has finished.
class CBandWake;

class CBandCursor {
public:
    // The run has been stopped: the band makes no further step.
    bool Stopped() const { return m_Stop->load(std::memory_order_relaxed); }
    // The band has finished steps [0, count). A band may leave steps
    // unreported for a while (a report costs more than a step that has
    // nothing to do), but reports its count before it ends or stops.
    void Finished(std::size_t count);

    // Each band's count of finished steps, on a cache line of its own: the
    // bands store theirs at every step.
    struct alignas(64) CDone {
        std::atomic<std::size_t> count{0};
    };

private:
    friend class CBandedRun;
    CBandCursor(CDone* all, std::size_t bands, std::size_t band, const std::atomic<bool>& stop,
                CBandWake& wake, const std::atomic<std::size_t>& wakeAt)
        : m_All(all), m_Bands(bands), m_Reported(all[band].count.load()), m_Done(&all[band].count),
          m_Stop(&stop), m_Wake(&wake), m_WakeAt(&wakeAt)
    {
    }
    const CDone* m_All;
    std::size_t m_Bands;
    std::size_t m_Reported = 0;
    std::atomic<std::size_t>* m_Done;
    const std::atomic<bool>* m_Stop;
    CBandWake* m_Wake;
    const std::atomic<std::size_t>* m_WakeAt;
};

// One band's share of the steps [from, to): it makes them in order, asks
// cursor.Stopped() before each, reports them with cursor.Finished and, when
// it ends or stops, the count it has made.
using CBandWork = std::function<void(std::size_t band, std::size_t from, std::size_t to,
                                     CBandCursor& cursor)>;

// Runs `work` for each of `bands` bands over `steps` steps on the shared
// pool, and calls `stepDone(i)` on this thread for each step in order, once
// every band has finished it. When stepDone returns true the bands stop
// where they are, and those behind are then brought up to the one furthest
// on, so that every band has made the same steps, and false is returned;
// else true once every band has made every step. An exception of a band
// (or of stepDone) stops the run and is thrown here once every band has
// ended.
bool RunBandedSteps(std::size_t bands, std::size_t steps, const CBandWork& work,
                    const std::function<bool(std::size_t step)>& stepDone);

// Calls work(from, to) over [0, count) in pieces [k * piece, (k + 1) *
// piece) (the last one cut at count), on the pool's threads and this one,
// and returns once every piece is done.
// The pieces may run in any order and side by side: each must write only
// what is its own. On one thread the pieces run here, in order. This
// thread, when it serves the window, pumps between the pieces it takes once
// a frame has passed on the host's clock. The first
// exception of a piece stops the pieces not yet started and is thrown here
// once every running piece has ended.
void RunInPieces(std::size_t count, std::size_t piece,
                 const std::function<void(std::size_t from, std::size_t to)>& work);

// Independent tasks run side by side on the pool while the calling thread
// follows them: it waits for their reports and keeps the window served, or
// goes on with work of its own, which may spread over the pool beside them.
// At most WorkerThreads() of them run at once, taken in the order posted.
// Each task looks at Stopped() between its steps. The tasks are stopped and
// waited for when the group ends.
class CTaskGroup {
public:
    CTaskGroup();
    ~CTaskGroup();
    CTaskGroup(const CTaskGroup&) = delete;
    CTaskGroup& operator=(const CTaskGroup&) = delete;

    // Queues `task`. An exception of a task stops the group; Join throws it.
    void Post(std::function<void()> task);
    // From a task: something the follower shows has changed.
    void Report();
    bool Stopped() const { return m_Shared->stop.load(std::memory_order_relaxed); }
    void Stop() { m_Shared->stop.store(true); }
    // On the calling thread: the reports so far, and a wait until a task
    // reports or ends after `seen` of them, or for at most `most`.
    unsigned Reports() const { return m_Shared->reports.load(); }
    void WaitForReport(unsigned seen, std::chrono::milliseconds most) const;
    // Waits for every task to end, then throws the first exception of one
    // (once: the group keeps it no longer).
    void Join();

private:
    struct CShared {
        std::atomic<bool> stop{false};
        std::atomic<unsigned> reports{0};
        std::mutex mutex;
        std::condition_variable changed;
        std::deque<std::function<void()>> queued;
        std::size_t runners = 0;   // under the mutex
        std::atomic<std::size_t> unfinished{0};
        std::exception_ptr failure;
    };
    static void Serve(const std::shared_ptr<CShared>& shared);
    std::shared_ptr<CShared> m_Shared;
};
