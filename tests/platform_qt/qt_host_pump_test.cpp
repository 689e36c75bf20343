// The desktop host serves the window once a frame: long work asks at every
// record, and only a frame's time after the last pump do its events run.
#include "platform/message_pump.h"
#include "platform/qt/qt_host.h"
#include "resource_ids.h"
#include "support/paint_counter.h"
#include "support/scripted_host.h"
#include "ui/progress_dlg.h"
#include "ui/qt/dialog_window.h"

#include "../app/qt_test_app.h"

#include <QObject>
#include <QProgressBar>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The desktop host on a clock the test moves.
class CClockedQtHost : public CQtHost {
public:
    std::uint32_t GetTickCount() override { return now; }
    std::uint32_t now = 5000;
};

class QtHostPump : public testing::Test {
protected:
    void SetUp() override
    {
        TestQtApp();
        SetHost(&host);
    }
    void TearDown() override
    {
        QCoreApplication::processEvents();
        SetHost(&TestHost());
    }
    CClockedQtHost host;
};

}  // namespace

TEST_F(QtHostPump, EventsRunOnlyOnceAFrameHasPassedSinceTheLastPump)
{
    QObject receiver;
    int posted = 0, handled = 0;
    // The tick count at each pump: the last ones wrap round as a 32-bit
    // tick count does.
    struct Step {
        const char* what;
        std::uint32_t at;
        bool served;
    } steps[] = {
        {"the first pump", 5000, true},
        {"at once after it", 5000, false},
        {"a millisecond short of a frame", 5000 + CQtHost::kFrameMs - 1, false},
        {"a frame after the last pump", 5000 + CQtHost::kFrameMs, true},
        {"long after", 9000, true},
        {"the tick count near its end", 0xFFFFFFF8u, true},
        {"a frame on, past the wrap", 0xFFFFFFF8u + CQtHost::kFrameMs, true},
        {"just after", 0xFFFFFFF8u + CQtHost::kFrameMs + 2, false},
    };
    for (const Step& s : steps) {
        host.now = s.at;
        ++posted;
        QTimer::singleShot(0, &receiver, [&handled] { ++handled; });
        PumpMessages();
        // An event not served waits for the next pump that is due.
        EXPECT_EQ(handled == posted, s.served) << s.what;
    }
}

// Cancel is found as soon as a pump is due, however often the calculation
// looks before that.
TEST_F(QtHostPump, TheProgressWindowFindsCancelAtTheNextDuePump)
{
    CProgressDlg progress;
    ASSERT_EQ(progress.Create(), 1);
    progress.SetPos(1, 10);
    QTimer::singleShot(0, [&progress] { progress.OnCancel(); });
    int looks = 0;
    for (; looks < 100; ++looks) {
        if (progress.CheckCancelButton())
            break;
        ++host.now;
    }
    EXPECT_EQ(looks, int(CQtHost::kFrameMs));
    progress.DestroyWindow();
}

// While the work serves the window, a bar that moves many times within a
// frame is drawn once, at the next pump, where it stands by then.
TEST_F(QtHostPump, ABarMovingWithinAFrameIsDrawnOnceAtTheNextPump)
{
    CProgressDlg progress;
    ASSERT_EQ(progress.Create(), 1);
    auto* window = dynamic_cast<CQtDialogWindow*>(progress.View());
    ASSERT_NE(window, nullptr);
    auto* bar = qobject_cast<QProgressBar*>(window->ControlWidget(IDC_PROGRESS_X_BAR));
    ASSERT_NE(bar, nullptr);
    progress.SetPos(1, 1);
    CPaintCounter paints(*bar);
    for (int percent = 2; percent <= 60; ++percent)
        progress.SetPos(1, percent);
    EXPECT_EQ(paints.count, 0);
    host.now += CQtHost::kFrameMs;
    progress.CheckCancelButton();
    EXPECT_EQ(paints.count, 1);
    EXPECT_EQ(bar->value(), 60);
    progress.DestroyWindow();
}
