// The shared pool of worker threads and the banded run of steps (see
// work_pool.h).
#include "platform/work_pool.h"

#include "platform/host.h"
#include "platform/message_pump.h"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr int kMostThreads = 256;

std::atomic<int> g_ThreadsSet{0};

// Set on the pool's own threads.
thread_local bool t_OnPool = false;

// Waits until `count` (of work not yet ended) comes down to none.
void WaitForNone(const std::atomic<std::size_t>& count)
{
    for (std::size_t left = count.load(); left != 0; left = count.load())
        count.wait(left);
}

int ThreadsFromEnvironment()
{
    if (const char* text = std::getenv("ORDUNE_THREADS")) {
        char* end = nullptr;
        const long count = std::strtol(text, &end, 10);
        if (end != text && *end == '\0' && count >= 1 && count <= kMostThreads)
            return int(count);
    }
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : int(std::min<unsigned>(cores, kMostThreads));
}

// Threads that take tasks from one queue. They are made as the work asks for
// them and live until the program ends; a task never waits for another, so
// fewer threads than tasks only makes the work take longer.
class CWorkPool {
public:
    static CWorkPool& Shared()
    {
        static CWorkPool pool;
        return pool;
    }

    ~CWorkPool()
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Closing = true;
        }
        m_Ready.notify_all();
        for (std::thread& t : m_Threads)
            t.join();
    }

    // Runs the task on a pool thread, the pool grown to `threads` first.
    void Post(std::function<void()> task, std::size_t threads)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        while (m_Threads.size() < threads)
            m_Threads.emplace_back([this] { Serve(); });
        m_Tasks.push_back(std::move(task));
        m_Ready.notify_one();
    }

private:
    void Serve()
    {
        t_OnPool = true;
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock<std::mutex> lock(m_Mutex);
                m_Ready.wait(lock, [this] { return m_Closing || !m_Tasks.empty(); });
                if (m_Tasks.empty())
                    return;
                task = std::move(m_Tasks.front());
                m_Tasks.pop_front();
            }
            task();
        }
    }

    std::mutex m_Mutex;
    std::condition_variable m_Ready;
    std::deque<std::function<void()>> m_Tasks;
    std::vector<std::thread> m_Threads;
    bool m_Closing = false;
};

// Throws the failure a worker left in state it shares with the caller,
// taken out first: the worker may drop its hold on that state after the
// caller has caught the exception, and the exception must end on the thread
// that caught it (the count of holders in the runtime's exceptions is
// invisible to ThreadSanitizer).
void RethrowTaken(std::mutex& mutex, std::exception_ptr& failure)
{
    std::exception_ptr taken;
    {
        std::lock_guard<std::mutex> lock(mutex);
        taken = std::exchange(failure, nullptr);
    }
    if (taken)
        std::rethrow_exception(taken);
}

}  // namespace

bool OnWorkerThread() { return t_OnPool; }

void ServeWindow()
{
    if (!t_OnPool)
        PumpMessages();
}

void ServeWindowWhenDue()
{
    if (!t_OnPool && Host().GetTickCount() - Host().LastPumpTick() >= kPumpFrameMs)
        PumpMessages();
}

int WorkerThreads()
{
    if (t_OnPool)
        return 1;
    const int set = g_ThreadsSet.load();
    if (set > 0)
        return set;
    static const int fromEnvironment = ThreadsFromEnvironment();
    return fromEnvironment;
}

void SetWorkerThreads(int count) { g_ThreadsSet.store(std::clamp(count, 0, kMostThreads)); }

namespace {

// The calling thread of a run in pieces, when it is the one that serves the
// window, looks at the window between the pieces it takes and while it
// waits for the last ones, once a frame has passed on the host's clock; the
// following thread of a banded run does so while a band holds it up. The
// pieces and bands write only what is their own, so whatever the window does
// meanwhile reads the records as they stand. A test's clock stands still
// while the work runs, so the pumps a test counts stay where the
// calculation's own steps put them.
class CPieceWindow {
public:
    CPieceWindow() : m_Serves(!OnWorkerThread()) {}
    // Counted from the host's last pump, whoever made it: a run of short
    // runs in pieces still pumps once a frame.
    void BetweenPieces()
    {
        if (m_Serves)
            ServeWindowWhenDue();
    }

private:
    bool m_Serves;
};

// Looks at `done` a while before a wait goes to sleep: a band's step or the
// last piece of a run often ends within microseconds, and a sleeping
// thread takes far longer to wake. True once `done` holds.
template <class Done>
bool SpinUntil(const Done& done)
{
    constexpr int kLooks = 16, kYields = 12;
    for (int k = 0; k < kLooks + kYields; ++k) {
        if (done())
            return true;
        if (k >= kLooks)
            std::this_thread::yield();
    }
    return done();
}

}  // namespace

// What the following thread of a banded run waits on: a count the bands
// raise to wake it. Its wait is timed, so that the thread can serve the
// window while a slow band (or one not yet started, behind other work on the
// pool) holds it up.
class CBandWake {
public:
    unsigned Tick() const { return m_Tick.load(); }
    void Raise()
    {
        m_Tick.fetch_add(1);
        // Taken and let go: a waiter between its look at the count and its
        // wait holds the mutex, so the wake cannot fall in between.
        { std::lock_guard<std::mutex> lock(m_Mutex); }
        m_Changed.notify_all();
    }
    // Waits until the count has moved past `seen`, or for at most `most`.
    void WaitPast(unsigned seen, std::chrono::milliseconds most)
    {
        if (SpinUntil([&] { return m_Tick.load() != seen; }))
            return;
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Changed.wait_for(lock, most, [&] { return m_Tick.load() != seen; });
    }
    void WaitPast(unsigned seen)
    {
        if (SpinUntil([&] { return m_Tick.load() != seen; }))
            return;
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Changed.wait(lock, [&] { return m_Tick.load() != seen; });
    }

private:
    std::atomic<unsigned> m_Tick{0};
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
};

void CBandCursor::Finished(std::size_t count)
{
    // The following thread is woken only by the last band to pass the
    // step it waits for: a wake costs a system call, a step as little as a
    // microsecond. Every store comes before the loads that follow it
    // (sequentially consistent): either the waiting thread sees the step
    // done, or a band that stored it sees the wait; and of bands reaching
    // the step together, the later one sees the other's count.
    const std::size_t before = m_Reported;
    m_Reported = count;
    m_Done->store(count);
    // Only the band that passes the step looked for checks on the others.
    const std::size_t wakeAt = m_WakeAt->load();
    if (!(before < wakeAt && wakeAt <= count))
        return;
    for (std::size_t b = 0; b < m_Bands; ++b)
        if (m_All[b].count.load() < wakeAt)
            return;
    m_Wake->Raise();
}

// The state the bands and the following thread share for one run. Each band
// holds it as well: a band still wakes the following thread after it has
// counted itself out, and that thread may then end the run at once.
class CBandedRun : public std::enable_shared_from_this<CBandedRun> {
public:
    CBandedRun(std::size_t bands, const CBandWork& work)
        : m_Work(work), m_Done(bands), m_Running(0)
    {
    }

    // Starts each band on [its count of steps done, to).
    void Start(std::size_t to)
    {
        const std::size_t threads = std::size_t(WorkerThreads());
        for (std::size_t band = 0; band < m_Done.size(); ++band) {
            const std::size_t from = m_Done[band].count.load();
            if (from >= to)
                continue;
            m_Running.fetch_add(1);
            try {
                CWorkPool::Shared().Post(
                    [run = shared_from_this(), band, from, to] { run->RunBand(band, from, to); },
                    threads);
            } catch (...) {
                m_Running.fetch_sub(1);
                throw;
            }
        }
    }

    // The fewest steps any band has finished.
    std::size_t Common() const
    {
        std::size_t least = SIZE_MAX;
        for (const auto& d : m_Done)
            least = std::min(least, d.count.load());
        return least;
    }
    std::size_t Furthest() const
    {
        std::size_t most = 0;
        for (const auto& d : m_Done)
            most = std::max(most, d.count.load());
        return most;
    }

    // Waits until every band has finished `step` steps, or one has failed,
    // or for about a frame; false when it is that long.
    bool WaitForStep(std::size_t step)
    {
        const unsigned seen = m_Wake.Tick();
        m_WakeAt.store(step);
        bool reached = Common() >= step || Failed();
        if (!reached) {
            m_Wake.WaitPast(seen, std::chrono::milliseconds(kPumpFrameMs));
            reached = Common() >= step || Failed();
        }
        m_WakeAt.store(SIZE_MAX);
        return reached;
    }
    bool AnyRunning() const { return m_Running.load(std::memory_order_acquire) > 0; }
    bool Failed() const { return m_Failed.load(std::memory_order_acquire); }

    void Stop() { m_Stop.store(true); }
    void Resume() { m_Stop.store(false); }

    void WaitForBands()
    {
        for (unsigned seen = m_Wake.Tick(); AnyRunning(); seen = m_Wake.Tick())
            if (AnyRunning())
                m_Wake.WaitPast(seen);
    }

    // The first exception of a band, thrown once every band has ended.
    void Rethrow()
    {
        WaitForBands();
        RethrowTaken(m_FailureMutex, m_Failure);
    }

private:
    void RunBand(std::size_t band, std::size_t from, std::size_t to)
    {
        CBandCursor cursor(m_Done.data(), m_Done.size(), band, m_Stop, m_Wake, m_WakeAt);
        try {
            m_Work(band, from, to, cursor);
        } catch (...) {
            std::lock_guard<std::mutex> lock(m_FailureMutex);
            if (!m_Failure)
                m_Failure = std::current_exception();
            m_Failed.store(true, std::memory_order_release);
            m_Stop.store(true);
        }
        m_Running.fetch_sub(1, std::memory_order_release);
        m_Wake.Raise();
    }

    using CDone = CBandCursor::CDone;

    const CBandWork& m_Work;
    std::vector<CDone> m_Done;
    std::atomic<std::size_t> m_WakeAt{SIZE_MAX};
    std::atomic<std::size_t> m_Running;
    CBandWake m_Wake;
    std::atomic<bool> m_Stop{false};
    std::mutex m_FailureMutex;
    std::exception_ptr m_Failure;
    std::atomic<bool> m_Failed{false};
};

bool RunBandedSteps(std::size_t bands, std::size_t steps, const CBandWork& work,
                    const std::function<bool(std::size_t step)>& stepDone)
{
    const auto shared = std::make_shared<CBandedRun>(bands, work);
    CBandedRun& run = *shared;
    // However this ends (an exception of `stepDone` among the ways), no band
    // goes on calling `work` after it.
    struct CEndBands {
        CBandedRun& run;
        ~CEndBands()
        {
            run.Stop();
            run.WaitForBands();
        }
    } endBands{run};
    run.Start(steps);
    // The steps are followed a few at a time: the meters that follow them
    // show a change, and look at Cancel, once a percent or every few
    // hundred steps.
    const std::size_t batch = std::clamp<std::size_t>(steps / 1024, 1, 64);
    CPieceWindow window;
    std::size_t followed = 0;
    bool stopped = false;
    while (followed < steps && !stopped) {
        const std::size_t common = run.Common();
        for (; followed < common && !stopped; ++followed)
            stopped = stepDone(followed);
        if (stopped || followed >= steps)
            break;
        // A band that failed ends short of the steps: nothing more comes.
        if (run.Failed() && !run.AnyRunning())
            break;
        if (!run.WaitForStep(std::min(steps, followed + batch)))
            window.BetweenPieces();
    }
    if (!stopped) {
        run.Rethrow();
        return true;
    }
    // Every band is brought to the same step, so that the data they share
    // out hold what one thread stopped at that step would have made.
    run.Stop();
    run.WaitForBands();
    run.Rethrow();
    const std::size_t to = run.Furthest();
    run.Resume();
    run.Start(to);
    run.WaitForBands();
    run.Rethrow();
    return false;
}


void RunInPieces(std::size_t count, std::size_t piece,
                 const std::function<void(std::size_t from, std::size_t to)>& work)
{
    piece = std::max<std::size_t>(piece, 1);
    const std::size_t pieces = (count + piece - 1) / piece;
    const std::size_t threads = std::min<std::size_t>(std::size_t(WorkerThreads()), pieces);
    CPieceWindow window;
    if (threads <= 1) {
        for (std::size_t from = 0; from < count; from += piece) {
            work(from, std::min(count, from + piece));
            window.BetweenPieces();
        }
        return;
    }
    // The pieces are taken in turn from one counter by every thread, the
    // calling one among them, so a slow piece holds up none of the others.
    struct CShared {
        std::atomic<std::size_t> next{0};
        std::atomic<std::size_t> running{0};
        std::atomic<bool> failed{false};
        std::mutex mutex;
        std::condition_variable ended;   // a thread's share, under the mutex
        std::exception_ptr failure;
    };
    auto shared = std::make_shared<CShared>();
    auto serve = [shared, count, piece, &work](CPieceWindow* window) {
        try {
            while (!shared->failed.load(std::memory_order_relaxed)) {
                const std::size_t from = shared->next.fetch_add(1) * piece;
                if (from >= count)
                    break;
                work(from, std::min(count, from + piece));
                if (window)
                    window->BetweenPieces();
            }
        } catch (...) {
            std::lock_guard<std::mutex> lock(shared->mutex);
            if (!shared->failure)
                shared->failure = std::current_exception();
            shared->failed.store(true);
        }
    };
    for (std::size_t t = 1; t < threads; ++t) {
        shared->running.fetch_add(1);
        try {
            CWorkPool::Shared().Post(
                [shared, serve] {
                    serve(nullptr);
                    std::lock_guard<std::mutex> lock(shared->mutex);
                    shared->running.fetch_sub(1);
                    shared->ended.notify_all();
                },
                threads - 1);
        } catch (...) {
            // Fewer threads: this one takes what the missing ones would have.
            shared->running.fetch_sub(1);
            break;
        }
    }
    serve(&window);
    // The last pieces, on other threads, may take a while: the window is
    // served while they end as it was between the pieces.
    if (!SpinUntil([&] { return shared->running.load() == 0; })) {
        std::unique_lock<std::mutex> lock(shared->mutex);
        while (shared->running.load() != 0) {
            shared->ended.wait_for(lock, std::chrono::milliseconds(kPumpFrameMs));
            if (shared->running.load() == 0)
                break;
            lock.unlock();
            window.BetweenPieces();
            lock.lock();
        }
    }
    RethrowTaken(shared->mutex, shared->failure);
}

CTaskGroup::CTaskGroup() : m_Shared(std::make_shared<CShared>()) {}

CTaskGroup::~CTaskGroup()
{
    Stop();
    WaitForNone(m_Shared->unfinished);
}

void CTaskGroup::Serve(const std::shared_ptr<CShared>& shared)
{
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard<std::mutex> lock(shared->mutex);
            if (shared->queued.empty()) {
                --shared->runners;
                return;
            }
            task = std::move(shared->queued.front());
            shared->queued.pop_front();
        }
        try {
            if (!shared->stop.load())
                task();
        } catch (...) {
            std::lock_guard<std::mutex> lock(shared->mutex);
            if (!shared->failure)
                shared->failure = std::current_exception();
            shared->stop.store(true);
        }
        task = nullptr;
        {
            // Under the lock, so that a follower between its look and its
            // wait cannot miss the end.
            std::lock_guard<std::mutex> lock(shared->mutex);
            shared->reports.fetch_add(1);
            shared->unfinished.fetch_sub(1);
        }
        shared->changed.notify_all();
        shared->unfinished.notify_all();
    }
}

void CTaskGroup::Post(std::function<void()> task)
{
    const std::size_t most = std::size_t(std::max(WorkerThreads(), 1));
    bool runner = false;
    {
        std::lock_guard<std::mutex> lock(m_Shared->mutex);
        m_Shared->queued.push_back(std::move(task));
        m_Shared->unfinished.fetch_add(1);
        if (m_Shared->runners < most) {
            ++m_Shared->runners;
            runner = true;
        }
    }
    if (!runner)
        return;
    // The runners are threads of their own beside those that the banded
    // runs and pieces of the calling thread take meanwhile: those find
    // threads free, where they would otherwise queue behind whole tasks.
    try {
        CWorkPool::Shared().Post([shared = m_Shared] { Serve(shared); }, 2 * most);
    } catch (...) {
        // With no runner left, what is queued would never run.
        {
            std::lock_guard<std::mutex> lock(m_Shared->mutex);
            if (--m_Shared->runners == 0) {
                m_Shared->unfinished.fetch_sub(m_Shared->queued.size());
                m_Shared->queued.clear();
            }
        }
        m_Shared->unfinished.notify_all();
        throw;
    }
}

void CTaskGroup::Report()
{
    m_Shared->reports.fetch_add(1);
    m_Shared->changed.notify_all();
}

void CTaskGroup::WaitForReport(unsigned seen, std::chrono::milliseconds most) const
{
    std::unique_lock<std::mutex> lock(m_Shared->mutex);
    m_Shared->changed.wait_for(lock, most, [&] {
        return m_Shared->reports.load() != seen || m_Shared->unfinished.load() == 0;
    });
}

void CTaskGroup::Join()
{
    WaitForNone(m_Shared->unfinished);
    RethrowTaken(m_Shared->mutex, m_Shared->failure);
}
