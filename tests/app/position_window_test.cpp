// The position window moved as the window system moves it (a spontaneous
// move of its platform window, which the program sees as the operator's
// drag): what the board view shows after the move and after the next
// redraw, and where the window comes back when it is shown again.
#include "app/main_frame.h"
#include "app/qt_test_app.h"
#include "app/velm_app.h"
#include "document/velm_doc.h"
#include "machining/position_dlg.h"
#include "platform/qt/qt_host.h"
#include "records/board_extent.h"
#include "support/record_makers.h"
#include "support/scripted_host.h"
#include "ui/qt/dialog_window.h"
#include "view/qt/board_widget.h"
#include "view/velm_view.h"

#include <QApplication>
#include <QImage>
#include <QWindow>

#include <functional>

#include <gtest/gtest.h>

namespace {

// The program's own application object: the frame's board view takes its
// document.
// The program as it runs, with its Qt host: windows of its own for the
// modeless dialogs.
struct Started {
    CVelmApp& app = theApp;
    CQtHost host;
    bool ok;
    Started()
    {
        TestQtApp();
        SetHost(&host);
        ok = app.InitInstance({"/nologo"}, false);
    }
    ~Started()
    {
        g_PositionDlg.DestroyWindow();
        app.ExitInstance();
        SetHost(&TestHost());
    }
};

// Lets the window system's events (moves, exposures, posted paints) arrive.
void Settle()
{
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
}

// Lets the window system's events arrive until `done` holds; on a display
// server a move comes back as an event of its own. False at the deadline.
bool SettleUntil(const std::function<bool()>& done)
{
    for (int i = 0; i < 200 && !done(); ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 25);
    Settle();
    return done();
}

CQtDialogWindow* PositionWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<CQtDialogWindow*>(w))
            if (window->Dialog() == &g_PositionDlg)
                return window;
    return nullptr;
}

// The pixels of the board widget, as a paint of it shows them, that hold
// the copper colour.
int CopperPixels(CBoardWidget& board)
{
    const QImage image = board.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb copper = qRgb(GetRValue(g_CopperColor), GetGValue(g_CopperColor),
                             GetBValue(g_CopperColor));
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += (image.pixel(x, y) & 0xFFFFFF) == (copper & 0xFFFFFF);
    return count;
}

}  // namespace

TEST(PositionWindow, AMoveByTheOperatorLeavesTheBoardShownAndTheWindowWhereItWasPut)
{
    Started started;
    ASSERT_TRUE(started.ok);
    CMainFrame& frame = *started.app.MainFrame();
    frame.resize(900, 700);
    frame.show();
    auto* board = frame.findChild<CBoardWidget*>();
    ASSERT_TRUE(board && board->View());
    CVelmView& view = *board->View();
    CVelmDoc& doc = *started.app.Document();
    g_BoardMinX = g_BoardMinY = 0;
    g_BoardMaxX = 1000;
    g_BoardMaxY = 800;
    AddTrack(doc.m_TrackList, 1, 200, 400, 800, 400, 120);
    doc.m_WorkStage = 1;
    view.OnWindowAll();
    Settle();
    const int board0 = CopperPixels(*board);
    ASSERT_GT(board0, 1000);

    g_PositionDlg.CreateOnce();
    g_PositionDlg.ShowWindow(true);
    Settle();
    CQtDialogWindow* window = PositionWindow();
    ASSERT_TRUE(window && window->isVisible());
    ASSERT_TRUE(window->windowHandle());

    // The operator drags the window aside.
    const QPoint aside = window->pos() + QPoint(-173, 91);
    window->windowHandle()->setFramePosition(aside);
    ASSERT_TRUE(SettleUntil([&] { return window->pos() == aside; }));
    // The paint that follows the move shows the picture as it was.
    EXPECT_EQ(CopperPixels(*board), board0);
    // So does the next redraw, a zoom to fit here.
    view.OnWindowAll();
    Settle();
    EXPECT_EQ(CopperPixels(*board), board0);

    // Hidden and shown again (the next job, Window > Machine coordinates),
    // the window comes back where the operator put it.
    g_PositionDlg.ShowWindow(false);
    Settle();
    g_PositionDlg.ShowWindow(true);
    SettleUntil([&] { return window->isVisible(); });
    EXPECT_EQ(window->pos(), aside);
    g_PositionDlg.ShowWindow(false);
}
