// Dialogs drawn from their templates: typing into the widgets reaches the
// dialog's members by control id; Cancel changes nothing; the progress and
// notice windows as the operator sees them.
#include "app/qt_dialog_fixture.h"
#include "app/qt_test_app.h"
#include "document/velm_doc.h"
#include "platform/qt/qt_host.h"
#include "platform/binary_io.h"
#include "machining/job_gate.h"
#include "machining/plane_data.h"
#include "machining/position_dlg.h"
#include "machining/probe_test_dlg.h"
#include "platform/program_state.h"
#include "resource_ids.h"
#include "settings/machine_settings.h"
#include "support/language.h"
#include "support/paint_counter.h"
#include "support/scripted_host.h"
#include "support/test_paths.h"
#include "ui/message_dlg.h"
#include "ui/progress_dlg.h"
#include "ui/qt/dialog_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The work order's six paths and its source combo, as the work-order
// dialog exchanges them.
class CPathsDlg : public CDialog {
public:
    std::string m_Component = "a.gtl", m_Drill, m_Route, m_SolderAperture, m_ComponentAperture,
                m_Solder;
    int m_Source = 1;
    int m_Cleared = 0;
    CPathsDlg() : CDialog(IDD_WORK_ORDER)
    {
        OnCommand(3, [this] {
            ++m_Cleared;
            m_Component.clear();
            UpdateData(false);
        });
    }
    bool OnInitDialog() override
    {
        for (const char* entry : {"ALLEGRO", "PROTEL", "PADS"})
            AddString(IDC_WO_APERTURE_SOURCE, entry);
        return CDialog::OnInitDialog();
    }
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_CBIndex(pDX, IDC_WO_APERTURE_SOURCE, m_Source);
        DDX_Text(pDX, IDC_WO_COMPONENT_GERBER, m_Component);
        DDX_Text(pDX, IDC_WO_DRILL, m_Drill);
        DDX_Text(pDX, IDC_WO_ROUTE, m_Route);
        DDX_Text(pDX, IDC_WO_SOLDER_APERTURE, m_SolderAperture);
        DDX_Text(pDX, IDC_WO_COMPONENT_APERTURE, m_ComponentAperture);
        DDX_Text(pDX, IDC_WO_SOLDER_GERBER, m_Solder);
    }
};

class CSettingsLikeDlg : public CDialog {
public:
    int m_FileAuto = 1;
    float m_Lift = 0.0f;
    CSettingsLikeDlg() : CDialog(IDD_SYSTEM_SETTINGS) {}
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Check(pDX, IDC_SYS_FILE_AUTO, m_FileAuto);
        DDX_Text(pDX, IDC_SYS_LIFT_HEIGHT, m_Lift);
    }
};

// Writes down what the window tells of the operator's acts.
class CNotesDlg : public CDialog {
public:
    std::vector<std::string> m_Notes;
    CNotesDlg() : CDialog(IDD_PATH_CALC)
    {
        OnTextEdited(IDC_PC_T2_WIDTH,
                     [this] { m_Notes.push_back("typed " + GetDlgItemText(IDC_PC_T2_WIDTH)); });
        OnFocusGained(IDC_PC_T2_DEPTH, [this] { m_Notes.push_back("focus"); });
        OnSelectionChanged(IDC_PC_T1_TOOL, [this] {
            m_Notes.push_back("picked " + std::to_string(GetCurSel(IDC_PC_T1_TOOL)));
        });
        OnTextEdited(IDC_PC_T1_TOOL,
                     [this] { m_Notes.push_back("tool " + GetDlgItemText(IDC_PC_T1_TOOL)); });
    }
    bool OnInitDialog() override
    {
        for (const char* entry : {"0.2", "0.15"})
            AddString(IDC_PC_T1_TOOL, entry);
        SetDlgItemText(IDC_PC_T2_WIDTH, "0.5");
        return CDialog::OnInitDialog();
    }
};

using DialogWindow = QtDialogTest;

}  // namespace

TEST_F(DialogWindow, TemplateControlsAreLaidOutWithTheirTexts)
{
    CPathsDlg dlg;
    QString caption, browse;
    QStringList groups;
    int comboEntries = -1, comboIndex = -2;
    WhenShown([&](CQtDialogWindow& w) {
        caption = w.windowTitle();
        for (QGroupBox* g : w.findChildren<QGroupBox*>())
            groups << g->title();
        browse = Widget<QPushButton>(w, IDC_WO_BROWSE_COMPONENT_GERBER)->text();
        comboEntries = Widget<QComboBox>(w, IDC_WO_APERTURE_SOURCE)->count();
        comboIndex = Widget<QComboBox>(w, IDC_WO_APERTURE_SOURCE)->currentIndex();
        EXPECT_EQ(Widget<QLineEdit>(w, IDC_WO_COMPONENT_GERBER)->text(), "a.gtl");
        Widget<QPushButton>(w, 2)->click();
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(caption, "工單設定");
    groups.sort();
    EXPECT_EQ(groups, (QStringList{" 成型檔", "焊錫面", "鑽孔檔", "零件面"}));
    EXPECT_EQ(browse, "瀏覽");
    EXPECT_EQ(comboEntries, 3);
    EXPECT_EQ(comboIndex, 1);
    // A second run starts with fresh controls: the entries are not doubled.
    WhenShown([&](CQtDialogWindow& w) {
        comboEntries = Widget<QComboBox>(w, IDC_WO_APERTURE_SOURCE)->count();
        w.reject();  // Escape
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(comboEntries, 3);
}

TEST_F(DialogWindow, TypedValuesReachTheMembersOnOkAndCancelChangesNothing)
{
    ASSERT_TRUE(LoadLanguageLibraryForTest());
    CPathsDlg dlg;
    WhenShown([](CQtDialogWindow& w) {
        EXPECT_EQ(w.windowTitle(), "Work Order");
        QLineEdit* drill = Widget<QLineEdit>(w, IDC_WO_DRILL);
        drill->setFocus();
        drill->insert("board.drl");
        Widget<QLineEdit>(w, IDC_WO_SOLDER_GERBER)->insert("bot.gbl");
        Widget<QComboBox>(w, IDC_WO_APERTURE_SOURCE)->setCurrentIndex(2);
        Widget<QPushButton>(w, 1)->click();
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_Drill, "board.drl");
    EXPECT_EQ(dlg.m_Solder, "bot.gbl");
    EXPECT_EQ(dlg.m_Source, 2);
    EXPECT_EQ(dlg.m_Component, "a.gtl");

    WhenShown([](CQtDialogWindow& w) {
        Widget<QLineEdit>(w, IDC_WO_DRILL)->insert("other.drl");
        Widget<QComboBox>(w, IDC_WO_APERTURE_SOURCE)->setCurrentIndex(0);
        w.close();  // the close box is Cancel
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.m_Drill, "board.drl");
    EXPECT_EQ(dlg.m_Source, 2);

    // A button handler changes members and the window follows at once.
    WhenShown([](CQtDialogWindow& w) {
        Widget<QPushButton>(w, 3)->click();
        EXPECT_EQ(Widget<QLineEdit>(w, IDC_WO_COMPONENT_GERBER)->text(), "");
        Widget<QPushButton>(w, 2)->click();
    });
    dlg.DoModal();
    EXPECT_EQ(dlg.m_Cleared, 1);
    FreeLanguageLibrary();
}

TEST_F(DialogWindow, TheOperatorsTypingPickingAndFocusAreToldButNotTheDialogsOwnWrites)
{
    CNotesDlg dlg;
    WhenShown([&](CQtDialogWindow& w) {
        Widget<QLineEdit>(w, IDC_PC_T2_WIDTH)->insert("1");
        dlg.SetDlgItemText(IDC_PC_T2_WIDTH, "9");
        EXPECT_EQ(Widget<QLineEdit>(w, IDC_PC_T2_WIDTH)->text(), "9");
        QFocusEvent focusIn(QEvent::FocusIn);
        QApplication::sendEvent(Widget<QLineEdit>(w, IDC_PC_T2_DEPTH), &focusIn);
        auto* combo = Widget<QComboBox>(w, IDC_PC_T1_TOOL);
        dlg.SetCurSel(IDC_PC_T1_TOOL, 0);
        combo->setCurrentIndex(1);
        emit combo->activated(1);
        combo->lineEdit()->selectAll();
        combo->lineEdit()->insert("0.3");
        Widget<QPushButton>(w, 2)->click();
    });
    dlg.DoModal();
    EXPECT_EQ(dlg.m_Notes,
              (std::vector<std::string>{"typed 0.51", "focus", "picked 1", "tool 0.3"}));
}

// Keys the focused control leaves reach the dialog as virtual-key codes
// (the jog window moves the axes on them); keys an edit uses stay there.
TEST_F(DialogWindow, KeysTheControlsLeaveReachTheDialog)
{
    struct CKeysDlg : CNotesDlg {
        std::vector<unsigned> keys;
        void OnKeyDown(unsigned key) override { keys.push_back(key); }
    } dlg;
    WhenShown([&](CQtDialogWindow& w) {
        auto press = [](QWidget* to, int key) {
            QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
            QApplication::sendEvent(to, &down);
        };
        press(&w, Qt::Key_PageUp);
        press(&w, Qt::Key_Down);
        press(&w, Qt::Key_A);
        press(Widget<QLineEdit>(w, IDC_PC_T2_WIDTH), Qt::Key_Left);
        press(Widget<QLineEdit>(w, IDC_PC_T2_WIDTH), Qt::Key_PageDown);
        Widget<QPushButton>(w, 2)->click();
    });
    dlg.DoModal();
    EXPECT_EQ(dlg.keys, (std::vector<unsigned>{0x21, 0x28, 0x22}));
}

// Enter in a window without a default button is its OK: the position
// window stops the machine on it and stays open with STOP drawn pushed,
// until it is next hidden or shown; Esc only hides it. A window with a
// default button keeps Enter for that button.
TEST_F(DialogWindow, EnterIsOkWhereNoButtonIsTheDefault)
{
    auto press = [](QWidget* to, int key) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(to, &down);
    };
    g_PositionDlg.CreateOnce();
    g_PositionDlg.ShowWindow(true);
    auto* window = dynamic_cast<CQtDialogWindow*>(g_PositionDlg.View());
    ASSERT_NE(window, nullptr);
    QPushButton* stop = Widget<QPushButton>(*window, IDC_POS_STOP);
    ASSERT_NE(stop, nullptr);
    g_AbortFlag = 0;
    g_JobSpindle = 1;
    press(window, Qt::Key_Return);
    EXPECT_EQ(g_AbortFlag, 1);
    EXPECT_EQ(g_JobSpindle, 0);
    EXPECT_EQ(g_PositionDlg.m_StopPressed, 1);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(stop->isDown());
    press(window, Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(g_PositionDlg.m_StopPressed, 0);
    g_PositionDlg.ShowWindow(true);  // the next job's window: STOP up again
    EXPECT_FALSE(stop->isDown());
    g_PositionDlg.DestroyWindow();

    CPathsDlg dlg;  // OK is its default button
    WhenShown([&](CQtDialogWindow& w) { press(&w, Qt::Key_Return); });
    EXPECT_EQ(dlg.DoModal(), IDOK);
}

namespace {

// The dark pixels of a column of the probing window's profile box (its
// middle one unless told), frame aside.
std::vector<int> ProfileDarkRows(QWidget* box, double across = 0.5)
{
    const QImage image = box->grab().toImage();
    const int x = int(image.width() * across);
    std::vector<int> rows;
    for (int y = 3; y < image.height() - 3; ++y)
        if (qGray(image.pixel(x, y)) < 64)
            rows.push_back(y);
    return rows;
}

}  // namespace

// The probing window's profile box shows the row's polyline: dark pixels
// along the line, in the box, and none once a new run clears it.
TEST_F(DialogWindow, TheProbingWindowDrawsTheRowProfile)
{
    g_PlaneDetectDlg.CreateModeless();
    g_PlaneDetectDlg.ShowWindow(true);
    auto* window = dynamic_cast<CQtDialogWindow*>(g_PlaneDetectDlg.View());
    ASSERT_NE(window, nullptr);
    QWidget* box = window->ControlWidget(IDC_PD_PROFILE);
    ASSERT_NE(box, nullptr);
    auto darkRows = [box] { return ProfileDarkRows(box); };
    g_LayoutExtent = {0, 0, 4000, 4000};
    // A row rising 40 pulses from its first point to its last: the middle
    // of the box is 20 drawn pixels above its half height.
    g_PlaneDetectDlg.m_Points = {CProbePoint{5000, 0, 0}, CProbePoint{4980, 2000, 0},
                                 CProbePoint{4960, 4000, 0}};
    g_PlaneDetectDlg.DrawRowProfile(0);
    QApplication::processEvents();
    const std::vector<int> rows = darkRows();
    ASSERT_FALSE(rows.empty());
    const double pixelsPerDrawn = double(box->height()) / 108.0;
    EXPECT_NEAR(rows.front(), (54 - 20) * pixelsPerDrawn, 2.0 + pixelsPerDrawn);
    g_PlaneDetectDlg.m_Points.clear();
    g_PlaneDetectDlg.DrawRowProfile(0);
    QApplication::processEvents();
    EXPECT_TRUE(darkRows().empty());
    g_PlaneDetectDlg.DestroyWindow();
}

// Load takes a saved plane of three rows, whose heights differ from row to
// row, with the window's Load button: the profile box starts clean, as for
// a new run, instead of drawing every row from one start on top of each
// other, and the next run's rows are drawn as before.
TEST_F(DialogWindow, TheProbingWindowsLoadStartsTheProfileClean)
{
    g_PlaneDetectDlg.CreateModeless();
    g_PlaneDetectDlg.ShowWindow(true);
    auto* window = dynamic_cast<CQtDialogWindow*>(g_PlaneDetectDlg.View());
    ASSERT_NE(window, nullptr);
    QWidget* box = window->ControlWidget(IDC_PD_PROFILE);
    auto* load = Widget<QPushButton>(*window, IDC_PD_LOAD);
    ASSERT_TRUE(box && load);

    // A run's row on show before the Load.
    g_LayoutExtent = {0, 0, 4000, 4000};
    g_PlaneDetectDlg.m_Points = {CProbePoint{5000, 0, 0}, CProbePoint{4980, 2000, 0}};
    g_PlaneDetectDlg.DrawRowProfile(0);
    QApplication::processEvents();
    ASSERT_FALSE(ProfileDarkRows(box, 0.25).empty());

    // A whole grid of three rows of three, 10 mm (2000 pulses) apart.
    const float pulsesBefore = g_XYPulsesPerMM;
    g_XYPulsesPerMM = 200.0f;
    CPlaneData plane;
    plane.spacing = 10;
    plane.extent = {0, 0, 4000, 4000};
    const std::int32_t heights[3][3] = {{5000, 4990, 4980}, {5025, 5025, 5025}, {4970, 4985, 5000}};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            plane.points.push_back(CProbePoint{heights[row][column], 2000 * column, 2000 * row});
    const std::string path = TestDir() + "/board.pos";
    const std::vector<std::uint8_t> bytes = PlaneDataBytes(plane);
    ASSERT_TRUE(WriteFileAtomically(path, bytes.data(), bytes.size()));
    CScriptedHost chooser;
    chooser.QueueFileChoice({path});
    SetHost(&chooser);
    load->click();
    SetHost(&m_Host);
    g_XYPulsesPerMM = pulsesBefore;
    QApplication::processEvents();

    ASSERT_EQ(g_PlaneDetectDlg.m_Points.size(), 9u);  // the Load took the file
    EXPECT_EQ(g_PlaneDetectDlg.m_Valid, 1);
    EXPECT_TRUE(g_PlaneDetectDlg.Control(IDC_PD_PROFILE).polyline.empty());
    for (double across : {0.25, 0.5, 0.75})
        EXPECT_TRUE(ProfileDarkRows(box, across).empty()) << across;

    // A run starting again draws its first row from the left.
    g_PlaneDetectDlg.m_Points.resize(2);
    g_PlaneDetectDlg.DrawRowProfile(0);
    QApplication::processEvents();
    EXPECT_FALSE(ProfileDarkRows(box, 0.25).empty());
    g_PlaneDetectDlg.DestroyWindow();
}

TEST_F(DialogWindow, RefusedNumberKeepsTheDialogOpen)
{
    ASSERT_TRUE(LoadLanguageLibraryForTest());
    CSettingsLikeDlg dlg;
    CScriptedHost boxes;  // the refusal's message box, answered without a window
    bool stayedOpen = false;
    WhenShown([&](CQtDialogWindow& w) {
        Widget<QCheckBox>(w, IDC_SYS_FILE_AUTO)->click();
        Widget<QLineEdit>(w, IDC_SYS_LIFT_HEIGHT)->setText("");
        Widget<QLineEdit>(w, IDC_SYS_LIFT_HEIGHT)->insert("high");
        SetHost(&boxes);
        Widget<QPushButton>(w, 1)->click();
        SetHost(&m_Host);
        stayedOpen = w.isVisible() && dlg.IsWindow();
        Widget<QLineEdit>(w, IDC_SYS_LIFT_HEIGHT)->setText("");
        Widget<QLineEdit>(w, IDC_SYS_LIFT_HEIGHT)->insert("2.5");
        Widget<QPushButton>(w, 1)->click();
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(boxes.BoxTexts(), (std::vector<std::string>{"Please enter a number."}));
    EXPECT_EQ(dlg.m_FileAuto, 0);
    EXPECT_EQ(dlg.m_Lift, 2.5f);
    FreeLanguageLibrary();
}

namespace {

// A main window shown and made the host's for a test's lifetime; `central`
// is what the host holds the input of.
struct CShownMainWindow {
    explicit CShownMainWindow(CQtHost& on) : host(on), central(new QWidget(&main))
    {
        main.setCentralWidget(central);
        main.show();
        host.SetMainWindow(&main);
    }
    ~CShownMainWindow()
    {
        QApplication::processEvents();
        host.SetMainWindow(nullptr);
    }

    CQtHost& host;
    QMainWindow main;
    QWidget* const central;
};

}  // namespace

TEST_F(DialogWindow, ProgressWindowKeepsTheMainWindowOutUntilItCloses)
{
    CShownMainWindow shown(m_Host);
    QWidget* central = shown.central;
    {
        CProgressDlg progress;
        ASSERT_EQ(progress.Create(), 1);
        auto* window = dynamic_cast<CQtDialogWindow*>(progress.View());
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(window->isEnabled());
        EXPECT_FALSE(central->isEnabled());
        progress.SetPos(2, 37);
        EXPECT_EQ(Widget<QProgressBar>(*window, IDC_PROGRESS_Y_BAR)->value(), 37);
        EXPECT_EQ(Widget<QLabel>(*window, IDC_PROGRESS_Y_PERCENT)->text(), "37%");
        Widget<QPushButton>(*window, 2)->click();
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(progress.CheckCancelButton(), 1);
        EXPECT_EQ(progress.CheckCancelButton(), 0);
    }
    EXPECT_TRUE(central->isEnabled());  // the destructor gave the input back
}

// A calculation runs its steps one after another, each with its own
// progress window, and serves the window between them: the main window stays
// out from the first step to the last, so that no command the operator
// starts meanwhile (the other side turned up, copper edited) changes what the
// calculation works on.
TEST_F(DialogWindow, ACalculationKeepsTheMainWindowOutBetweenItsProgressWindows)
{
    CShownMainWindow shown(m_Host);
    QWidget* central = shown.central;
    std::vector<bool> enabled;
    {
        CVelmDoc doc;
        EXPECT_EQ(doc.BoundedCalculation([&] {
            enabled.push_back(central->isEnabled());
            for (int step = 0; step < 2; ++step) {
                {
                    CProgressDlg progress;
                    EXPECT_EQ(progress.Create(), 1);
                    QApplication::processEvents();
                    enabled.push_back(central->isEnabled());
                }
                QApplication::processEvents();
                enabled.push_back(central->isEnabled());
            }
            return 1;
        }), 1);
    }
    EXPECT_EQ(enabled, std::vector<bool>(5, false));
    EXPECT_TRUE(central->isEnabled());
}

// A long calculation sets its bars every few hundred records, most times to
// where they stand: a bar drawn on every setting kept a dense board's
// window busy nine times as long as the calculation itself. Each bar is
// drawn again when it moves (at once, or at the next turn of the event loop
// while the work serves the window), with its new share filled.
TEST_F(DialogWindow, ProgressBarIsDrawnWhenItMovesOnly)
{
    CProgressDlg progress;
    ASSERT_EQ(progress.Create(), 1);
    auto* window = dynamic_cast<CQtDialogWindow*>(progress.View());
    ASSERT_NE(window, nullptr);
    QProgressBar* bar = Widget<QProgressBar>(*window, IDC_PROGRESS_Y_BAR);
    QApplication::processEvents();
    CPaintCounter paints(*bar);
    // The share of the bar's middle row drawn in the highlight's colour.
    auto filled = [&] {
        const QImage image = bar->grab().toImage();
        const QColor mark = bar->palette().color(QPalette::Highlight);
        int count = 0;
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, image.height() / 2);
            count += std::abs(c.hue() - mark.hue()) < 20 && c.saturation() > 80;
        }
        return double(count) / image.width();
    };
    for (const int percent : {37, 80}) {
        const int before = paints.count;
        for (int k = 0; k < 1000; ++k)
            progress.SetPos(2, percent);
        progress.CheckCancelButton();
        QApplication::processEvents();
        EXPECT_GE(paints.count - before, 1) << percent;
        EXPECT_LE(paints.count - before, 3) << percent;
        EXPECT_NEAR(filled(), percent / 100.0, 0.08) << percent;
    }
}

TEST_F(DialogWindow, NoticeShowsLongTextsWhole)
{
    CMessageDlg notice;
    std::string text(120, 'n');
    notice.ShowF("%s", text.c_str());
    auto* window = dynamic_cast<CQtDialogWindow*>(notice.View());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(Widget<QLabel>(*window, IDC_MESSAGE_TEXT)->text().toStdString(), text + "\n");
    notice.DestroyWindow();
    EXPECT_EQ(notice.Shown(), 0);
    QApplication::processEvents();
}
