// An editing session driven through the program's window as an operator
// drives it: keys and clicks on the board window, the right-button menus,
// the tool bar and the menu bar. Isolation rings are picked, deleted and
// brought back by the U key and by the menu, copper and a panel copy are
// copied, and the work stages are switched through, the layout stage among
// them. Run under a memory checker, it shows that no pick outlives what it
// points into. The commands that the range tools leave out are reached in
// the right-button menu and the menu bar; ORDUNE_SCREENSHOT_DIR=/some/folder
// keeps a picture of the screen with that menu open.
#include "app/main_frame.h"
#include "app/qt_test_app.h"
#include "app/velm_app.h"
#include "document/velm_doc.h"
#include "editing/copper_edit.h"
#include "records/board_extent.h"
#include "resource_ids.h"
#include "settings/layer_dlg.h"
#include "settings/work_order_dlg.h"
#include "support/record_makers.h"
#include "view/qt/board_widget.h"
#include "view/velm_view.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace {

void Settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// A ring of four straight segments around (x, y), half a side `h` wide.
void AddRing(CPathRecord& layer, double x, double y, double h)
{
    AddSegment(layer, 0, x - h, y - h, x + h, y - h);
    AddSegment(layer, 0, x + h, y - h, x + h, y + h);
    AddSegment(layer, 0, x + h, y + h, x - h, y + h);
    AddSegment(layer, 0, x - h, y + h, x - h, y - h);
}

class Session : public testing::Test {
protected:
    void SetUp() override
    {
        TestQtApp();
        ASSERT_TRUE(app.InitInstance({"/nologo"}, false));
        frame = app.MainFrame();
        frame->resize(1000, 760);
        frame->show();
        board = frame->findChild<CBoardWidget*>();
        ASSERT_TRUE(board && board->View());
        view = board->View();
        doc = app.Document();
        // A calculated job: a track, and two isolation rings on the working
        // side's T1 layer.
        g_BoardMinX = g_BoardMinY = 0;
        g_BoardMaxX = 1000;
        g_BoardMaxY = 800;
        g_ShowLayerT1Iso = g_ShowLayerCopper = 1;
        g_CurrentSide = 0;
        AddTrack(doc->m_TrackList, 1, 500, 650, 800, 650, 20);
        iso = doc->AddPathLayer("T1ISO", 8, 1, 0, RGB(170, 170, 220));
        AddRing(*iso, 300, 300, 50);
        AddRing(*iso, 700, 400, 60);
        // The calculation's scan lines, with one short gap between copper
        // on the row at y = 400.
        doc->m_GridStep = 4;
        for (int i = 0; i <= 1000 / 4; ++i) {
            doc->m_RowList.push_back(std::make_unique<CSubList>());
            doc->m_ColumnList.push_back(std::make_unique<CSubList>());
        }
        auto gap = std::make_unique<CScanInterval>();
        gap->x1 = 500;
        gap->x2 = 510;
        gap->y1 = gap->y2 = 400;
        doc->m_RowList[100]->intervals.push_back(std::move(gap));
        doc->m_IsolationDone = 1;
        doc->m_WorkStage = 1;
        view->OnWindowAll();
        Settle();
    }
    void TearDown() override { app.ExitInstance(); }

    POINT Client(CDPoint mil) const
    {
        view->DocToScreenD(&mil);
        return POINT{int(std::lround(mil.x)), int(std::lround(mil.y))};
    }
    void Mouse(QEvent::Type type, CDPoint mil, Qt::MouseButton button)
    {
        const POINT p = Client(mil);
        const QPointF at(p.x, p.y);
        QMouseEvent event(type, at, board->mapToGlobal(at), button,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button),
                          Qt::NoModifier);
        QApplication::sendEvent(board, &event);
        Settle();
    }
    void Click(CDPoint mil, Qt::MouseButton button = Qt::LeftButton)
    {
        Mouse(QEvent::MouseButtonPress, mil, button);
        Mouse(QEvent::MouseButtonRelease, mil, button);
    }
    void Key(int key)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(board, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(board, &release);
        Settle();
    }
    // The right-button menu opened at `mil`, and `use` run on it while it
    // is open; the menu is closed afterwards if `use` left it open.
    void WithPopup(CDPoint mil, const std::function<void(QMenu&)>& use)
    {
        bool opened = false;
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            opened = true;
            use(*menu);
            if (QWidget* still = QApplication::activePopupWidget())
                still->close();
            if (menu->isVisible())
                menu->close();
        });
        Click(mil, Qt::RightButton);
        EXPECT_TRUE(opened);
    }
    // The item of the menu (or of one of its sub-menus) that sends `id`.
    static QAction* Item(QMenu& menu, unsigned id)
    {
        for (QAction* a : menu.findChildren<QAction*>())
            if (a->property("orduneCommand").toUInt() == id)
                return a;
        for (QMenu* sub : menu.findChildren<QMenu*>())
            for (QAction* a : sub->actions())
                if (a->property("orduneCommand").toUInt() == id)
                    return a;
        return nullptr;
    }
    void Choose(CDPoint at, unsigned id)
    {
        WithPopup(at, [&](QMenu& menu) {
            QAction* item = Item(menu, id);
            ASSERT_NE(item, nullptr) << id;
            ASSERT_TRUE(item->isEnabled()) << id;
            item->trigger();
        });
    }
    // A tool bar button or a menu bar item, pressed.
    void Press(unsigned id)
    {
        QAction* action = frame->ToolBarButton(frame->EditBar(), id);
        if (!action)
            action = frame->MenuItem(id);
        ASSERT_NE(action, nullptr) << id;
        action->trigger();
        Settle();
    }
    // Pixels of the board window's picture that are not black.
    int Lit() const
    {
        const QImage image = board->grab().toImage();
        int lit = 0;
        for (int y = 0; y < image.height(); y += 2)
            for (int x = 0; x < image.width(); x += 2)
                lit += (image.pixel(x, y) & 0xFFFFFF) != 0;
        return lit;
    }

    // The program's own application object: the frame's board view takes
    // its document.
    CVelmApp& app = theApp;
    CMainFrame* frame = nullptr;
    CBoardWidget* board = nullptr;
    CVelmView* view = nullptr;
    CVelmDoc* doc = nullptr;
    CPathRecord* iso = nullptr;
};

}  // namespace

TEST_F(Session, PicksCopiesUndoesAndStageSwitchesLeaveNothingStale)
{
    const CDPoint ringA(300, 250), ringB(700, 340), blank(900, 100);
    // Pick a ring, delete it, pick the other: the U key brings the first back.
    Key(Qt::Key_F3);
    Click(ringA);
    EXPECT_EQ(view->m_PickedSegments.size(), 4u);
    Key(Qt::Key_F1);
    EXPECT_EQ(iso->items.size(), 4u);
    Key(Qt::Key_F3);
    Click(ringB);
    EXPECT_EQ(view->m_PickedSegments.size(), 4u);
    Key(Qt::Key_U);
    iso = doc->FindPathLayerOnSide("T1ISO", 0);
    ASSERT_NE(iso, nullptr);
    EXPECT_EQ(iso->items.size(), 8u);
    EXPECT_TRUE(view->m_PickedSegments.empty());

    // Again, with the menu's undo.
    Key(Qt::Key_F3);
    Click(ringA);
    Key(Qt::Key_F1);
    Key(Qt::Key_F3);
    Click(ringB);
    Key(Qt::Key_Escape);
    Choose(blank, ID_ISO_UNDO_DELETE);
    iso = doc->FindPathLayerOnSide("T1ISO", 0);
    ASSERT_NE(iso, nullptr);
    EXPECT_EQ(iso->items.size(), 8u);
    EXPECT_TRUE(view->m_PickedSegments.empty());

    // Copper picked and copied.
    Choose(blank, ID_COPPER_SELECT);
    Click(CDPoint(650, 650));
    ASSERT_EQ(view->m_SelTracks.size(), 1u);
    // The right button ends the selecting; then it opens the menu.
    Click(blank, Qt::RightButton);
    Choose(blank, ID_COPPER_COPY);
    Click(CDPoint(650, 650));
    Click(CDPoint(650, 720));
    EXPECT_EQ(doc->m_TrackList.size(), 2u);

    // A ring picked in the edit stage, then the layout stage: a copy of the
    // board is placed, and a copy of it made with the right-button menu.
    Key(Qt::Key_F3);
    Click(ringB);
    EXPECT_FALSE(view->m_PickedSegments.empty());
    Press(ID_STAGE_LAYOUT);
    EXPECT_EQ(doc->m_WorkStage, 3);
    EXPECT_TRUE(view->m_PickedSegments.empty());
    ASSERT_EQ(view->m_BlockList.size(), 1u);
    EXPECT_GT(Lit(), 100);
    // The pick armed in the edit stage is ended as the operator ends it.
    Key(Qt::Key_Escape);
    const CDPoint centre = view->m_BlockList.front()->m_Centre;
    Choose(CDPoint(centre.x, centre.y + 900), ID_BLOCK_COPY);
    Click(centre);
    EXPECT_EQ(view->m_EditList.size(), 1u);
    Click(centre, Qt::RightButton);
    Click(CDPoint(centre.x + 1200, centre.y));
    EXPECT_EQ(view->m_BlockList.size(), 2u);
    EXPECT_TRUE(view->m_EditList.empty());
    EXPECT_GT(Lit(), 100);

    // Every stage once more, with a pick made on the way.
    Press(ID_STAGE_EDIT);
    Key(Qt::Key_F3);
    Click(ringA);
    for (unsigned stage : {ID_STAGE_PATHS, ID_STAGE_LAYOUT, ID_STAGE_PARTIAL, ID_STAGE_EDIT}) {
        Press(stage);
        EXPECT_TRUE(view->m_PickedSegments.empty()) << stage;
        EXPECT_TRUE(view->m_EditList.empty()) << stage;
        EXPECT_GT(Lit(), 0) << stage;
    }
}

TEST_F(Session, TheResetAndWholeBoardCommandsAreReachedInTheWindow)
{
    const CDPoint blank(900, 100);
    // The whole-board clearing area and the two resets from the right-button
    // menu of the edit stage; the clearing areas' delete offered with
    // nothing picked, as it then says so.
    const std::size_t regions = doc->m_ClearRegionList.size();
    WithPopup(blank, [&](QMenu& menu) {
        QAction* whole = Item(menu, ID_ADD_FULL_CLEAR_AREA);
        QAction* strokes = Item(menu, ID_RESET_CLEAR_DONE);
        QAction* segments = Item(menu, ID_RESET_ISO_DONE);
        QAction* remove = Item(menu, ID_ROUTE_DELETE);
        ASSERT_TRUE(whole && strokes && segments && remove);
        // The sub-menu that holds them, open as the operator opens it.
        QMenu* clearing = nullptr;
        for (QAction* a : menu.actions())
            if (a->menu() && a->menu()->actions().contains(whole)) {
                clearing = a->menu();
                menu.setActiveAction(a);
                clearing->popup(menu.mapToGlobal(menu.actionGeometry(a).topRight()));
                clearing->setActiveAction(whole);
            }
        ASSERT_NE(clearing, nullptr);
        Settle();
        EXPECT_TRUE(whole->isEnabled());
        EXPECT_TRUE(strokes->isEnabled());
        EXPECT_TRUE(remove->isEnabled());
        if (const char* dir = std::getenv("ORDUNE_SCREENSHOT_DIR"))
            if (QScreen* screen = QApplication::primaryScreen())
                screen->grabWindow(0).save(QString(dir) + "/clearing_areas_menu.png");
        whole->trigger();
        clearing->close();
    });
    EXPECT_EQ(doc->m_ClearRegionList.size(), regions + 1);
    Choose(blank, ID_RESET_CLEAR_DONE);
    EXPECT_EQ(view->m_ResetClearMode, 1);
    Key(Qt::Key_Escape);
    Choose(blank, ID_RESET_ISO_DONE);
    EXPECT_EQ(view->m_TrimMode, 1);
    Key(Qt::Key_Escape);
    // The path stage shows no right-button menu: its command is in the menu
    // bar's Plan menu.
    Press(ID_STAGE_PATHS);
    Press(ID_PATH_STAGE_HIDE_ROUTE);
    EXPECT_EQ(view->m_HideRoute, 1);
}

// A tool path dragged in the move mode while the right-button menu deletes
// the duplicate paths, which makes the layers anew: the drag is let go of
// and its release changes nothing. Under a memory checker nothing reads the
// layers the command freed.
TEST_F(Session, APathDraggedWhileTheMenuDeletesDuplicatePathsIsLetGo)
{
    g_HasComponentSide = 1;
    g_ShowLayerT1Mil = 1;
    CPathRecord* mil = doc->AddPathLayer("T1MIL", 8, 1, 0, RGB(170, 170, 220));
    mil->kind = 1;
    AddSegment(*mil, 0, 200, 550, 400, 550);
    Press(ID_MOVE_COPPER);
    ASSERT_EQ(view->m_MoveMode, 1);
    Mouse(QEvent::MouseButtonPress, CDPoint(300, 550), Qt::LeftButton);
    Mouse(QEvent::MouseMove, CDPoint(300, 600), Qt::LeftButton);
    ASSERT_EQ(g_MoveDragKind, 3);
    Choose(CDPoint(300, 600), ID_PATHS_DELETE_DUPLICATES);
    EXPECT_EQ(g_MoveDragKind, -1);
    Mouse(QEvent::MouseMove, CDPoint(300, 650), Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, CDPoint(300, 650), Qt::LeftButton);
    const CPathRecord* rebuilt = doc->FindPathLayerOnSide("T1MIL", 0);
    ASSERT_NE(rebuilt, nullptr);
    ASSERT_FALSE(rebuilt->items.empty());
    for (const auto& s : rebuilt->items) {
        EXPECT_DOUBLE_EQ(s->y1, 550);
        EXPECT_DOUBLE_EQ(s->y2, 550);
    }
    EXPECT_GT(Lit(), 100);
}
