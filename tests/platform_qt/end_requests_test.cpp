// The system's requests that the program end: served on the event loop with
// their signal, never while the program is started to ignore one, and a
// second request before the first was served ends the program at once.
#include "app/qt_test_app.h"
#include "platform/qt/end_requests.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <unistd.h>
#include <vector>

TEST(EndRequests, EachSignalIsServedOnTheLoopButOneTheProgramWasStartedToIgnore)
{
    TestQtApp();
    struct Case {
        int signal;
        bool ignoredAtStart;
    } cases[] = {{SIGTERM, false}, {SIGHUP, false}, {SIGINT, false}, {SIGHUP, true}, {SIGINT, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "signal " << c.signal << (c.ignoredAtStart ? " ignored" : ""));
        std::signal(c.signal, c.ignoredAtStart ? SIG_IGN : SIG_DFL);
        std::vector<int> served;
        {
            CEndRequests ends([&served](int signal) { served.push_back(signal); });
            ASSERT_TRUE(ends.Installed());
            std::raise(c.signal);
            // Noted, not served, until the loop turns.
            EXPECT_TRUE(served.empty());
            QApplication::processEvents();
            EXPECT_EQ(served, c.ignoredAtStart ? std::vector<int>{} : std::vector<int>{c.signal});
        }
        // What the signal did before comes back.
        struct sigaction now = {};
        sigaction(c.signal, nullptr, &now);
        EXPECT_EQ(now.sa_handler, c.ignoredAtStart ? SIG_IGN : SIG_DFL);
        std::signal(c.signal, SIG_DFL);
    }
}

// A pipe closed under the program's standard error does not end it.
TEST(EndRequests, AClosedPipeOnStandardErrorDoesNotEndTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            TestQtApp();
            CEndRequests ends([](int) {});
            int pipe[2];
            if (::pipe(pipe) != 0)
                std::_Exit(2);
            ::close(pipe[0]);
            ::dup2(pipe[1], 2);
            const char text[] = "a warning\n";
            const bool refused = ::write(2, text, sizeof text - 1) < 0 && errno == EPIPE;
            std::_Exit(refused ? 0 : 3);
        },
        testing::ExitedWithCode(0), "");
}

TEST(EndRequests, ASecondRequestBeforeTheFirstWasServedEndsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            TestQtApp();
            CEndRequests ends([](int) {});
            std::raise(SIGTERM);
            std::raise(SIGTERM);
            std::_Exit(0);
        },
        testing::KilledBySignal(SIGTERM), "");
}
