// Dialogs driven by control id, as the user would through a window.
#include "ui/dialog.h"

#include "platform/host.h"
#include "resource_ids.h"
#include "support/language.h"
#include "support/scripted_host.h"

#include <gtest/gtest.h>

namespace {

constexpr unsigned IDD_SAMPLE = 500;
constexpr unsigned IDC_NAME = 1001, IDC_COUNT = 1002, IDC_DEPTH = 1003, IDC_AUTO = 1004,
                   IDC_PORT = 1005, IDC_RADIO_A = 1006, IDC_RADIO_B = 1007, IDC_CLEAR = 1008;

class CSampleDlg : public CDialog {
public:
    std::string m_Name = "board";
    int m_Count = 3;
    float m_Depth = 0.5f;
    int m_Auto = 1;
    int m_Port = 2;
    int m_Side = 1;
    // Counts OnInitDialog calls. Two DoModal runs give 2, even when no script answers the dialog.
    int m_Inits = 0;

    // IDC_CLEAR gets a handler: it empties the member and then uses UpdateData(false) to push the
    // members out to the controls. Because the member is changed directly, the emptied name
    // outlives the cancel that ends ButtonHandlersAndUnansweredDialogs.
    CSampleDlg() : CDialog(IDD_SAMPLE)
    {
        OnCommand(IDC_CLEAR, [this] {
            m_Name.clear();
            UpdateData(false);
        });
    }

    // The combo gets its three items before the base call, so the stored index 2 has an item to
    // select. InitFillsTheControlsAndOkStoresThem expects selection 2 as soon as the dialog opens.
    bool OnInitDialog() override
    {
        ++m_Inits;
        for (const char* port : {"COM1", "COM2", "COM3"})
            AddString(IDC_PORT, port);
        return CDialog::OnInitDialog();
    }

    // The exchange runs in this order, and OK stops at the first refused field. Members exchanged
    // before that field keep their new values, and later ones keep their old ones.
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Text(pDX, IDC_NAME, m_Name);
        DDX_Text(pDX, IDC_COUNT, m_Count);
        DDX_Text(pDX, IDC_DEPTH, m_Depth);
        // Checked right after the depth is read, so 3.5 is refused at IDC_DEPTH with the 0 to 3
        // message. The bounds themselves pass.
        DDV_MinMaxFloat(pDX, IDC_DEPTH, m_Depth, 0.0f, 3.0f);
        DDX_Check(pDX, IDC_AUTO, m_Auto);
        DDX_CBIndex(pDX, IDC_PORT, m_Port);
        // Index 1 checks IDC_RADIO_B. That is what the first test sees on opening, and checking A
        // alone brings the index back to 0.
        DDX_Radio(pDX, {IDC_RADIO_A, IDC_RADIO_B}, m_Side);
    }
};

}  // namespace

TEST(Dialog, InitFillsTheControlsAndOkStoresThem)
{
    CSampleDlg dlg;
    TestHost().QueueDialog(
        [](CDialog& d) {
            EXPECT_EQ(d.GetDlgItemText(IDC_NAME), "board");
            EXPECT_EQ(d.GetDlgItemText(IDC_COUNT), "3");
            EXPECT_EQ(d.GetDlgItemText(IDC_DEPTH), "0.5");
            EXPECT_EQ(d.GetCurSel(IDC_PORT), 2);
            EXPECT_EQ(d.IsDlgButtonChecked(IDC_RADIO_B), 1);
            d.SetDlgItemText(IDC_NAME, "panel");
            // The blanks around the number are accepted, and the count is read as 12.
            d.SetDlgItemText(IDC_COUNT, " 12 ");
            d.SetDlgItemText(IDC_DEPTH, "2.25");
            d.CheckDlgButton(IDC_AUTO, 0);
            d.SetCurSel(IDC_PORT, 0);
            d.CheckDlgButton(IDC_RADIO_A, 1);
            d.CheckDlgButton(IDC_RADIO_B, 0);
            d.PressButton(IDOK);
        },
        IDD_SAMPLE);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_Name, "panel");
    EXPECT_EQ(dlg.m_Count, 12);
    EXPECT_EQ(dlg.m_Depth, 2.25f);
    EXPECT_EQ(dlg.m_Auto, 0);
    EXPECT_EQ(dlg.m_Port, 0);
    EXPECT_EQ(dlg.m_Side, 0);
    // OK closed the window once the exchange succeeded.
    EXPECT_FALSE(dlg.IsWindow());
}

TEST(Dialog, CancelChangesNoMember)
{
    CSampleDlg dlg;
    TestHost().QueueDialog([](CDialog& d) {
        d.SetDlgItemText(IDC_NAME, "other");
        d.PressButton(IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // The control held "other", but cancel skipped the exchange, so the member keeps its value.
    EXPECT_EQ(dlg.m_Name, "board");
    // The one queued script was used, so nothing is counted as unanswered.
    EXPECT_EQ(TestHost().UnansweredDialogs(), 0);
}

TEST(Dialog, RefusedInputKeepsTheDialogOpenAndStopsAtTheField)
{
    struct Case {
        const char* count;
        const char* depth;
        const char* message;
        // The control id that FailedControl must report after the refused OK.
        unsigned failed;
    } cases[] = {
        {"12x", "1", "Please enter a whole number.", IDC_COUNT},
        {"99999999999", "1", "Please enter a whole number.", IDC_COUNT},
        {"7", "deep", "Please enter a number.", IDC_DEPTH},
        // Past a float: it would be kept as infinity.
        {"7", "1e39", "Please enter a number.", IDC_DEPTH},
        {"7", "-1e39", "Please enter a number.", IDC_DEPTH},
        {"7", "3.5", "Please enter a number from 0 to 3.", IDC_DEPTH},
    };
    // Loaded so the refusal messages compared below can be looked up.
    ASSERT_TRUE(LoadLanguageLibraryForTest());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count + std::string(" / ") + c.depth);
        CSampleDlg dlg;
        bool stayedOpen = false;
        TestHost().QueueDialog([&](CDialog& d) {
            d.SetDlgItemText(IDC_NAME, "changed");
            d.SetDlgItemText(IDC_COUNT, c.count);
            d.SetDlgItemText(IDC_DEPTH, c.depth);
            d.PressButton(IDOK);
            // Checked before the cancel: a refused OK leaves the window open, so the script must
            // end it itself.
            stayedOpen = d.IsWindow();
            EXPECT_EQ(d.FailedControl(), c.failed);
            d.PressButton(IDCANCEL);
        });
        // The result comes from the cancel pressed after the refusal.
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(TestHost().Boxes().back().text, c.message);
        // Fields before the refused one took their new values; later ones did not.
        EXPECT_EQ(dlg.m_Name, "changed");
        EXPECT_EQ(dlg.m_Auto, 1);
    }
}

TEST(Dialog, ButtonHandlersAndUnansweredDialogs)
{
    CSampleDlg dlg;
    TestHost().QueueDialog([](CDialog& d) { d.PressButton(IDC_CLEAR); });
    // The script pressed only IDC_CLEAR, so the dialog was still open when the script ended. That
    // run returns IDCANCEL and counts as unanswered.
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);  // the script left it open: cancelled
    EXPECT_EQ(dlg.m_Name, "");
    EXPECT_EQ(TestHost().UnansweredDialogs(), 1);
    // With no queued script, the run is cancelled and counted as unanswered too.
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);  // no script at all
    EXPECT_EQ(TestHost().UnansweredDialogs(), 2);
    EXPECT_EQ(dlg.m_Inits, 2);
}

TEST(Dialog, ModelessLifecycle)
{
    CSampleDlg dlg;
    EXPECT_TRUE(dlg.CreateModeless());
    // Refused while the first window exists.
    EXPECT_FALSE(dlg.CreateModeless());  // only once while it exists
    EXPECT_TRUE(dlg.IsWindow());
    // A modeless dialog is created hidden and appears only on ShowWindow.
    EXPECT_FALSE(dlg.IsVisible());
    dlg.ShowWindow(true);
    EXPECT_TRUE(dlg.IsVisible());
    dlg.PressButton(IDOK);  // OK ends a modeless dialog too
    EXPECT_FALSE(dlg.IsWindow());
    // The template id is recorded once, for the single creation.
    EXPECT_EQ(TestHost().DialogsShown(), (std::vector<unsigned>{IDD_SAMPLE}));
}

TEST(Dialog, EachRunStartsWithTheControlsOfANewWindow)
{
    // A dialog with a real template: its labels come from the template, and
    // what a run left in the controls is gone at the next run.
    class CWorkOrderLike : public CDialog {
    public:
        CWorkOrderLike() : CDialog(IDD_WORK_ORDER) {}
        bool OnInitDialog() override
        {
            // One item is added per run. A count of 1 on the second run shows the first run's item
            // is not carried over.
            AddString(IDC_WO_APERTURE_SOURCE, "PROTEL");
            return CDialog::OnInitDialog();
        }
    } dlg;
    TestHost().QueueDialog([](CDialog& d) {
        EXPECT_EQ(d.Caption(), "工單設定");
        EXPECT_EQ(d.GetDlgItemText(IDC_WO_BROWSE_COMPONENT_GERBER), "瀏覽");
        EXPECT_EQ(d.GetCount(IDC_WO_APERTURE_SOURCE), 1);
        d.SetDlgItemText(IDC_WO_COMPONENT_GERBER, "typed");
        d.PressButton(IDCANCEL);
    });
    TestHost().QueueDialog([](CDialog& d) {
        EXPECT_EQ(d.GetCount(IDC_WO_APERTURE_SOURCE), 1);
        // The text typed in the first run is gone.
        EXPECT_EQ(d.GetDlgItemText(IDC_WO_COMPONENT_GERBER), "");
        d.PressButton(IDCANCEL);
    });
    // The two runs take the two queued scripts in the order they were queued.
    dlg.DoModal();
    dlg.DoModal();
    EXPECT_EQ(TestHost().UnansweredDialogs(), 0);
}
