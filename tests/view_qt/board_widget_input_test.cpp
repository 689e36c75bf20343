// The board window's input: Qt's mouse and key events reach the view's
// handlers as the view's messages (key flags, client points, virtual keys),
// and the view's feedback lands on the window's picture.
#include "platform/program_state.h"
#include "platform/win_types.h"
#include "records/board_extent.h"
#include "resource_ids.h"
#include "support/paint_counter.h"
#include "support/record_makers.h"
#include "view/qt/board_widget.h"
#include "ui/qt/key_codes.h"
#include "view/velm_view.h"

#include "../app/qt_test_app.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class WidgetInputTest : public testing::Test {
protected:
    void SetUp() override
    {
        TestQtApp();
        doc = std::make_unique<CVelmDoc>();
        doc->m_WorkStage = 1;
        g_BoardMinX = g_BoardMinY = 0;
        g_BoardMaxX = 400;
        g_BoardMaxY = 300;
        widget = std::make_unique<CBoardWidget>(doc.get());
        widget->resize(400, 300);
        widget->show();
        QCoreApplication::processEvents();
        view = widget->View();
        view->m_Scale = 1.0f;
        view->m_Origin = CDPoint(0, 0);
    }
    void TearDown() override
    {
        widget.reset();
        doc.reset();
    }
    void Mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held,
               Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), button, held, mods);
        QCoreApplication::sendEvent(widget.get(), &event);
    }
    void Key(QEvent::Type type, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QKeyEvent event(type, key, mods);
        QCoreApplication::sendEvent(widget.get(), &event);
    }

    std::unique_ptr<CVelmDoc> doc;
    std::unique_ptr<CBoardWidget> widget;
    CVelmView* view = nullptr;
};

}  // namespace

TEST(KeyCodes, QtKeysBecomeTheViewsVirtualKeys)
{
    struct Case {
        int qt;
        bool keypad;
        unsigned vk;
    } cases[] = {
        {Qt::Key_Plus, true, VK_ADD},         {Qt::Key_Plus, false, VK_OEM_PLUS},
        {Qt::Key_Equal, false, VK_OEM_PLUS},  {Qt::Key_Minus, true, VK_SUBTRACT},
        {Qt::Key_Minus, false, VK_OEM_MINUS}, {Qt::Key_3, false, '3'},
        {Qt::Key_3, true, 0x63},              {Qt::Key_R, false, 'R'},
        {Qt::Key_F11, false, VK_F1 + 10},     {Qt::Key_Escape, false, VK_ESCAPE},
        {Qt::Key_Insert, true, VK_INSERT},    {Qt::Key_Tab, false, VK_TAB},
        {Qt::Key_Control, false, VK_CONTROL}, {Qt::Key_PageUp, false, VK_PRIOR},
        {Qt::Key_Menu, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VirtualKeyOf(c.qt, c.keypad), c.vk) << c.qt;
}

TEST_F(WidgetInputTest, ADragWithNoModeArmedPansTheBoard)
{
    Mouse(QEvent::MouseButtonPress, QPoint(100, 100), Qt::LeftButton, Qt::LeftButton);
    ASSERT_EQ(view->m_PanMode, 1);
    Mouse(QEvent::MouseMove, QPoint(140, 130), Qt::NoButton, Qt::LeftButton);
    // The drag line is on the picture while the button is held.
    const QImage& image = widget->Image();
    EXPECT_NE(image.pixel(120, 115), image.pixel(300, 50));
    Mouse(QEvent::MouseButtonRelease, QPoint(140, 130), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(view->m_PanMode, 0);
    EXPECT_EQ(view->m_Origin.x, 40.0);
    EXPECT_EQ(view->m_Origin.y, 30.0);
}

TEST_F(WidgetInputTest, HeldKeysAndTheirReleaseReachTheView)
{
    Key(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_EQ(view->m_KeyCtrl, 1);
    Key(QEvent::KeyRelease, Qt::Key_Control);
    EXPECT_EQ(view->m_KeyCtrl, 0);
    // Tab stays in the board window as a held key.
    Key(QEvent::KeyPress, Qt::Key_Tab);
    EXPECT_EQ(view->m_KeyTab, 1);
    // Shift held on the press comes with the click.
    view->m_RulerActive = 1;
    view->m_RulerA = CDPoint(10, 10);
    view->m_RulerB = CDPoint(50, 10);
    Mouse(QEvent::MouseButtonPress, QPoint(50, 12), Qt::LeftButton, Qt::LeftButton,
          Qt::ShiftModifier);
    EXPECT_EQ(view->m_PressState, 2);
    Mouse(QEvent::MouseMove, QPoint(90, 12), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(view->m_RulerB.x, 90.0);
    Mouse(QEvent::MouseButtonRelease, QPoint(90, 12), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(view->m_PressState, 0);
}

// Keys held in a manual drill run when the board loses the keyboard (a box
// shows, the operator turns to another window): their release never reaches
// the board, so they are let go then. The run would otherwise drill the
// next hole the pointer crosses (C, D or Ctrl), its size in its copy (S, R
// or Shift) or in every copy (T or Tab) after the operator had let go.
TEST_F(WidgetInputTest, KeysHeldWhenTheBoardLosesTheKeyboardAreLetGo)
{
    view->m_ManualDrillMode = 1;
    struct Case {
        const char* what;
        std::vector<int> keys;
    } const cases[] = {
        {"Ctrl, Shift and Tab", {Qt::Key_Control, Qt::Key_Shift, Qt::Key_Tab}},
        {"their letters", {Qt::Key_D, Qt::Key_S, Qt::Key_T}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int key : c.keys)
            Key(QEvent::KeyPress, key);
        ASSERT_EQ(view->m_KeyCtrl + view->m_KeyShift + view->m_KeyTab, 3);
        QFocusEvent lost(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QCoreApplication::sendEvent(widget.get(), &lost);
        EXPECT_EQ(view->m_KeyCtrl, 0);
        EXPECT_EQ(view->m_KeyShift, 0);
        EXPECT_EQ(view->m_KeyTab, 0);
    }
    view->m_ManualDrillMode = 0;
}

TEST_F(WidgetInputTest, TheCursorFollowsTheMode)
{
    view->OnZoomWindow();
    Mouse(QEvent::MouseMove, QPoint(20, 20), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(widget->cursor().shape(), Qt::CrossCursor);
    view->m_ZoomWindowMode = 0;
    view->m_TextMode = 1;
    Mouse(QEvent::MouseMove, QPoint(21, 20), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(widget->cursor().shape(), Qt::IBeamCursor);
}

// A walk draws its steps one at a time and serves the window between them:
// the window is painted once a frame, not once a step, and the last step
// is shown all the same.
TEST_F(WidgetInputTest, StepsDrawnOneByOneArePaintedOnceAFrame)
{
    CPaintCounter paints(*widget);
    QElapsedTimer clock;
    clock.start();
    constexpr int kSteps = 2000;
    for (int k = 0; k < kSteps; ++k) {
        view->DrawSegmentNow(float(k % 380 + 10), float(k / 380 * 10 + 10), RGB(255, 0, 0));
        QCoreApplication::processEvents();
    }
    const qint64 took = clock.elapsed();
    const int during = paints.count;
    EXPECT_LE(during, took / 16 + 2) << kSteps << " steps in " << took << " ms";
    // The last step reaches the window within a frame or so.
    QElapsedTimer wait;
    wait.start();
    while (paints.count == during && wait.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_GT(paints.count, during);
}

// The steps' marks wait for the window's frame and are drawn there
// together: the frame shows every step where it was made, and a drawing
// made before the frame goes over the steps made before it, as when each
// was drawn at once (a redraw leaves none of them).
TEST_F(WidgetInputTest, StepsWaitingForTheFrameAreShownUnlessARedrawCameFirst)
{
    const COLORREF red = RGB(255, 0, 0);
    auto marked = [&](float x, float y) {
        const RECT box = StepMark(view->Mapping(), x, y, red).box;
        return widget->Image().pixelColor(box.left, box.top) == QColor(255, 0, 0);
    };
    auto nextFrame = [&] {
        CPaintCounter paints(*widget);
        QElapsedTimer wait;
        wait.start();
        while (paints.count == 0 && wait.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_GT(paints.count, 0);
    };
    view->Redraw();
    view->DrawSegmentNow(50, 50, red);
    view->DrawSegmentNow(120, 80, red);
    nextFrame();
    EXPECT_TRUE(marked(50, 50));
    EXPECT_TRUE(marked(120, 80));

    view->DrawSegmentNow(200, 100, red);
    view->Redraw();
    view->DrawSegmentNow(300, 200, red);
    nextFrame();
    EXPECT_FALSE(marked(50, 50));
    EXPECT_FALSE(marked(200, 100));
    EXPECT_TRUE(marked(300, 200));
}

// The wheel scrolls the board a tenth of the window a notch, Shift across;
// scroll bars show while the board reaches beyond the window, move the
// view as they are dragged, and go when the whole board is in sight.
TEST_F(WidgetInputTest, TheWheelAndTheScrollBarsMoveOverALargeBoard)
{
    doc->m_ViewExtent = CExtent{0, 0, 2000, 1500};
    view->Invalidate();
    QCoreApplication::processEvents();
    auto bars = widget->findChildren<QScrollBar*>();
    ASSERT_EQ(bars.size(), 2);
    QScrollBar* across = bars[0]->orientation() == Qt::Horizontal ? bars[0] : bars[1];
    QScrollBar* down = across == bars[0] ? bars[1] : bars[0];
    EXPECT_TRUE(across->isVisible());
    EXPECT_TRUE(down->isVisible());
    EXPECT_EQ(across->maximum(), 2000 - 400);
    EXPECT_EQ(down->maximum(), 1500 - 300);

    auto wheel = [&](int notches, Qt::KeyboardModifiers mods) {
        QWheelEvent event(QPointF(200, 150), widget->mapToGlobal(QPointF(200, 150)), QPoint(),
                          QPoint(0, 120 * notches), Qt::NoButton, mods, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(widget.get(), &event);
        QCoreApplication::processEvents();
    };
    wheel(-2, Qt::NoModifier);  // towards the user: down the board
    EXPECT_EQ(view->m_Origin.y, -60.0);
    EXPECT_EQ(view->m_Origin.x, 0.0);
    wheel(-1, Qt::ShiftModifier);
    EXPECT_EQ(view->m_Origin.x, -40.0);
    EXPECT_EQ(down->value(), 60);
    EXPECT_EQ(across->value(), 40);

    across->setValue(500);
    QCoreApplication::processEvents();
    EXPECT_EQ(view->m_Origin.x, -500.0);

    // The whole board in the window: no bars.
    view->m_Scale = 5.0f;
    view->m_Origin = CDPoint(0, 0);
    view->Invalidate();
    QCoreApplication::processEvents();
    EXPECT_FALSE(across->isVisible());
    EXPECT_FALSE(down->isVisible());
}
