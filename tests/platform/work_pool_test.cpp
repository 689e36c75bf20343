// The banded run of steps: every band makes every step in order, the
// following thread sees each step once every band has made it, a stop
// leaves every band at the same step, and a band's exception reaches the
// caller once all bands have ended; the pieces of a range are each done once,
// the calling thread serving the window between its own.
#include "platform/host.h"
#include "platform/work_pool.h"
#include "support/scripted_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <atomic>
#include <cstdint>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// What each band made: slot i holds i + 1 once the band has made step i.
// A band writes its own slots only, each before it reports the step, and
// the following thread reads a slot only once the step is reported.
struct CBandLog {
    CBandLog(std::size_t bands, std::size_t count) : steps(bands, std::vector<std::size_t>(count)) {}
    std::vector<std::vector<std::size_t>> steps;

    // Each band reports every `every` steps, and its count when it ends.
    CBandWork Work(std::size_t every = 1)
    {
        return [this, every](std::size_t band, std::size_t from, std::size_t to,
                             CBandCursor& cursor) {
            std::size_t step = from;
            for (; step < to && !cursor.Stopped(); ++step) {
                steps[band][step] = step + 1;
                if ((step + 1) % every == 0)
                    cursor.Finished(step + 1);
            }
            cursor.Finished(step);
        };
    }
    // The steps band b made, when they are the first ones in order.
    std::size_t Made(std::size_t b) const
    {
        std::size_t n = 0;
        while (n < steps[b].size() && steps[b][n] == n + 1)
            ++n;
        for (std::size_t i = n; i < steps[b].size(); ++i)
            if (steps[b][i] != 0)
                return SIZE_MAX;
        return n;
    }
};

class WorkPool : public testing::Test {
protected:
    void TearDown() override { SetWorkerThreads(0); }
};

}  // namespace

TEST_F(WorkPool, EveryBandMakesEveryStepAndTheCallerFollowsInOrder)
{
    struct Case {
        int threads;
        std::size_t bands, steps, stopAt;   // stopAt == steps: never stopped
        std::size_t every = 1;              // the bands report every so many steps
    };
    const Case cases[] = {
        {8, 8, 5000, 5000}, {3, 8, 777, 777}, {1, 4, 300, 300}, {8, 5, 1, 1},
        {8, 8, 5000, 0},    {8, 8, 5000, 2500}, {2, 6, 900, 899}, {8, 3, 4000, 3999},
        {8, 8, 5000, 5000, 7}, {8, 8, 5000, 2500, 64}, {3, 5, 1000, 10, 300}, {8, 8, 90, 90, 1000},
    };
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.bands) + " bands on " + std::to_string(c.threads) +
                                 " threads, " + std::to_string(c.steps) + " steps, stop at " +
                                 std::to_string(c.stopAt) + ", reports every " +
                                 std::to_string(c.every);
        SetWorkerThreads(c.threads);
        CBandLog log(c.bands, c.steps);
        std::vector<std::size_t> followed;
        bool everyBandHadIt = true;
        const bool finished = RunBandedSteps(c.bands, c.steps, log.Work(c.every), [&](std::size_t step) {
            for (const auto& band : log.steps)
                everyBandHadIt = everyBandHadIt && band[step] == step + 1;
            followed.push_back(step);
            return step == c.stopAt;
        });
        EXPECT_EQ(finished, c.stopAt >= c.steps) << name;
        EXPECT_TRUE(everyBandHadIt) << name;
        // Followed up to the stop, each step once, in order.
        const std::size_t last = std::min(c.stopAt + 1, c.steps);
        ASSERT_EQ(followed.size(), last) << name;
        for (std::size_t i = 0; i < followed.size(); ++i)
            ASSERT_EQ(followed[i], i) << name;
        // Every band made the same first steps, at least those followed.
        const std::size_t made = log.Made(0);
        EXPECT_GE(made, last) << name;
        EXPECT_LE(made, c.steps) << name;
        for (std::size_t b = 0; b < c.bands; ++b)
            EXPECT_EQ(log.Made(b), made) << name << ", band " << b;
    }
}

TEST_F(WorkPool, BandExceptionReachesTheCallerAfterEveryBandEnded)
{
    SetWorkerThreads(8);
    std::atomic<int> running{0}, ended{0};
    const CBandWork work = [&](std::size_t band, std::size_t from, std::size_t to,
                               CBandCursor& cursor) {
        ++running;
        for (std::size_t step = from; step < to && !cursor.Stopped(); ++step) {
            if (band == 2 && step == 40)
                throw std::runtime_error("band 2 failed");
            cursor.Finished(step + 1);
        }
        --running;
        ++ended;
    };
    std::size_t followed = 0;
    try {
        RunBandedSteps(6, 100000, work, [&](std::size_t) {
            ++followed;
            return false;
        });
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "band 2 failed");
    }
    EXPECT_EQ(running.load(), 1);   // the band that threw never came back down
    EXPECT_EQ(ended.load(), 5);
    EXPECT_LE(followed, 40u);
}

// The follower's own failure (a meter's, say) stops the bands, and reaches
// the caller only once none of them runs the work any more.
TEST_F(WorkPool, FollowerExceptionStopsTheBandsBeforeItReachesTheCaller)
{
    SetWorkerThreads(8);
    constexpr std::size_t kSteps = 1000;
    std::atomic<int> running{0}, ended{0};
    // Past step 100 a band waits to be stopped: the run can end only so.
    const CBandWork work = [&](std::size_t, std::size_t from, std::size_t to, CBandCursor& cursor) {
        ++running;
        for (std::size_t step = from; step < to && !cursor.Stopped(); ++step) {
            while (step >= 100 && !cursor.Stopped())
                std::this_thread::yield();
            cursor.Finished(step + 1);
        }
        --running;
        ++ended;
    };
    try {
        RunBandedSteps(6, kSteps, work, [&](std::size_t step) -> bool {
            if (step == 40)
                throw std::runtime_error("meter failed");
            return false;
        });
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "meter failed");
    }
    EXPECT_EQ(running.load(), 0);
    EXPECT_EQ(ended.load(), 6);
}

TEST_F(WorkPool, PiecesCoverTheRangeOnceOnAnyCountOfThreads)
{
    struct Case {
        int threads;
        std::size_t count, piece;
    };
    const Case cases[] = {{1, 1000, 7}, {8, 1000, 7}, {3, 10, 100}, {8, 0, 5}, {8, 64, 1}, {5, 99999, 256}};
    for (const Case& c : cases) {
        SetWorkerThreads(c.threads);
        std::vector<std::atomic<int>> made(c.count);
        std::vector<std::size_t> order;   // one thread: the pieces' starts
        RunInPieces(c.count, c.piece, [&](std::size_t from, std::size_t to) {
            ASSERT_LT(from, to);
            ASSERT_LE(to - from, c.piece);
            if (c.threads == 1)
                order.push_back(from);
            for (std::size_t i = from; i < to; ++i)
                made[i].fetch_add(1);
        });
        const std::string name = std::to_string(c.count) + " in pieces of " +
                                 std::to_string(c.piece) + " on " + std::to_string(c.threads);
        for (std::size_t i = 0; i < c.count; ++i)
            ASSERT_EQ(made[i].load(), 1) << name << ", item " << i;
        for (std::size_t k = 0; k < order.size(); ++k)
            EXPECT_EQ(order[k], k * c.piece) << name;
    }
}

TEST_F(WorkPool, PieceExceptionReachesTheCallerOnceThePiecesEnded)
{
    SetWorkerThreads(8);
    std::atomic<int> running{0}, ran{0};
    try {
        RunInPieces(100000, 10, [&](std::size_t from, std::size_t) {
            ++running;
            ++ran;
            if (from == 500) {
                --running;
                throw std::runtime_error("piece 50 failed");
            }
            --running;
        });
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "piece 50 failed");
    }
    EXPECT_EQ(running.load(), 0);
    EXPECT_GE(ran.load(), 51);
}

// While the thread that serves the window waits on work of other threads
// (the last pieces of a run, a band behind the steps it follows), it pumps
// once a frame: here that work goes on only after the pumps it waits for,
// which the waiting thread alone can make.
TEST_F(WorkPool, TheCallingThreadServesTheWindowWhileOtherThreadsHoldItUp)
{
    const std::thread::id caller = std::this_thread::get_id();
    std::mutex mutex;
    std::condition_variable changed;
    int pumps = 0;
    bool elsewhere = false;
    // Waits (a long while at most, so that a fault fails instead of
    // hanging) until `done` holds.
    auto waitFor = [&](const std::function<bool()>& done) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(20), done);
    };
    // Work of another thread that goes on only once the window has been
    // served twice since it started, the clock moved a frame on each time.
    auto holdForPumps = [&] {
        {
            std::lock_guard<std::mutex> lock(mutex);
            elsewhere = true;
        }
        changed.notify_all();
        for (int n = 1; n <= 2; ++n) {
            TestHost().Advance(kPumpFrameMs);
            EXPECT_TRUE(waitFor([&] { return pumps >= n; })) << "no pump " << n;
        }
    };
    struct Case {
        const char* what;
        std::function<void()> run;
    } cases[] = {
        {"the last piece of a run",
         [&] {
             // The calling thread's own piece ends once the other has begun:
             // it then pumps at most once between pieces, and waits.
             RunInPieces(2, 1, [&](std::size_t, std::size_t) {
                 if (std::this_thread::get_id() == caller)
                     EXPECT_TRUE(waitFor([&] { return elsewhere; }));
                 else
                     holdForPumps();
             });
         }},
        {"a band behind the steps followed",
         [&] {
             RunBandedSteps(
                 2, 4,
                 [&](std::size_t band, std::size_t from, std::size_t to, CBandCursor& cursor) {
                     if (band == 1)
                         holdForPumps();
                     cursor.Finished(std::max(from, to));
                 },
                 [](std::size_t) { return false; });
         }},
    };
    SetWorkerThreads(2);
    TestHost().KeepPumpTicks(true);
    for (const Case& c : cases) {
        TestHost().PumpMessages();
        pumps = 0;
        elsewhere = false;
        TestHost().OnPump([&](int) {
            EXPECT_EQ(std::this_thread::get_id(), caller);
            {
                std::lock_guard<std::mutex> lock(mutex);
                ++pumps;
            }
            changed.notify_all();
        });
        c.run();
        TestHost().OnPump({});
        EXPECT_EQ(pumps, 2) << c.what;
    }
}

// The thread that runs the pieces and serves the window pumps between the
// pieces it takes once a frame has passed on the host's clock since the
// host last pumped; a clock that stands still and a pool thread never pump.
TEST_F(WorkPool, TheCallingThreadServesTheWindowBetweenItsPiecesOnceAFrame)
{
    constexpr int kPieces = 64;
    constexpr int kAny = -1;   // as many as the pieces this thread took
    struct Case {
        const char* what;
        int threads;
        std::uint32_t clockPerPiece;
        bool onPoolThread;
        int pumps;
    } cases[] = {
        {"one thread, a frame a piece", 1, kPumpFrameMs, false, kPieces},
        {"one thread, less than a frame a piece", 1, kPumpFrameMs / 2, false, kPieces / 2},
        {"eight threads, a frame a piece", 8, kPumpFrameMs, false, kAny},
        {"the clock standing still", 8, 0, false, 0},
        {"one thread, run from a pool thread", 1, kPumpFrameMs, true, 0},
    };
    const std::thread::id caller = std::this_thread::get_id();
    TestHost().KeepPumpTicks(true);
    for (const Case& c : cases) {
        SetWorkerThreads(c.threads);
        TestHost().PumpMessages();
        std::atomic<int> pumps{0}, elsewhere{0};
        TestHost().OnPump([&](int) {
            ++pumps;
            elsewhere += std::this_thread::get_id() != caller;
        });
        auto run = [&] {
            RunInPieces(kPieces, 1, [&](std::size_t, std::size_t) { TestHost().Advance(c.clockPerPiece); });
        };
        if (c.onPoolThread) {
            CTaskGroup tasks;
            tasks.Post(run);
            tasks.Join();
        } else {
            run();
        }
        TestHost().OnPump({});
        EXPECT_EQ(elsewhere.load(), 0) << c.what;
        if (c.pumps == kAny) {
            EXPECT_LE(pumps.load(), kPieces) << c.what;
        } else {
            EXPECT_EQ(pumps.load(), c.pumps) << c.what;
        }
    }
}
