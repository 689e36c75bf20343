// The tool dialogs: the unit conversions they share, the path-calculation
// dialog's widths, T1 list, defaults and preview, the drill tool-size
// dialog's two edits kept in step, the tool-change table and the
// path-method dialog's exchange, each driven as the operator would.
#include "planning/path_calc_dlg.h"
#include "planning/tool_dialogs.h"

#include "document/velm_doc.h"
#include "platform/resources.h"
#include "records/board_records.h"
#include "resource_ids.h"
#include "settings/machine_settings.h"
#include "support/record_makers.h"
#include "support/scripted_host.h"
#include "view/velm_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// What the operator does to an edit: new text, then the change is told.
void Type(CDialog& d, unsigned id, const std::string& text)
{
    // The text goes in before the notification, so the dialog's handler reads the new value, as a
    // real keystroke would leave it.
    d.SetDlgItemText(id, text);
    d.TextEdited(id);
}

// The order is the same for a list pick: the selection is set first, then the change is reported.
void Pick(CDialog& d, unsigned id, int index)
{
    d.SetCurSel(id, index);
    d.SelectionChanged(id);
}

// Collects the list texts in display order, so a test can compare the whole list, order included,
// in one assertion.
std::vector<std::string> Entries(const CDialog& d, unsigned id)
{
    std::vector<std::string> items;
    for (int i = 0; i < d.GetCount(id); ++i)
        items.push_back(d.GetLBText(id, i));
    return items;
}

// The script is queued under the dialog's template id before DoModal, because DoModal does not
// return until the dialog closes. The host runs the script against the open dialog. The returned
// code is the button that ended the run, such as IDOK or IDCANCEL.
int RunDialog(CDialog& dialog, std::function<void(CDialog&)> script)
{
    TestHost().QueueDialog(std::move(script), dialog.TemplateId());
    return dialog.DoModal();
}

}  // namespace

// ---- Units ----

TEST(ToolDialogUnits, MilAndMillimetreAndZPulses)
{
    // Each pair is one size in both units at 100/2.54 mil per mm, e.g. 0.2 mm × 39.370079 =
    // 7.874016 mil; zero and negative sizes convert the same way. The mil check uses the looser
    // 1e-5 because mil values are about 39 times larger.
    struct Case {
        double mil, mm;
    } sizes[] = {{7.874016, 0.2}, {19.685040, 0.5}, {59.055119, 1.5}, {100.0, 2.54},
                 {40.0, 1.016},   {0.0, 0.0},       {-10.0, -0.254}};
    for (const Case& c : sizes) {
        SCOPED_TRACE(c.mil);
        EXPECT_NEAR(MilToMm(c.mil), c.mm, 1e-6);
        EXPECT_NEAR(MmToMil(c.mm), c.mil, 1e-5);
    }
    // Pins the factor to 100/2.54 within a few ULPs, so a rounded constant such as 39.37 would
    // fail.
    EXPECT_DOUBLE_EQ(MmToMil(1.0), 100.0 / 2.54);

    // Depth in mm is pulses divided by pulses per mm: 20 / 200 = 0.1 and 24 / 400 = 0.06. The
    // reverse multiplies back.
    struct Depth {
        float pulses, perMM, mm;
    } depths[] = {{20.0f, 200.0f, 0.1f}, {16.0f, 200.0f, 0.08f}, {24.0f, 400.0f, 0.06f}};
    for (const Depth& d : depths) {
        SCOPED_TRACE(d.pulses);
        EXPECT_FLOAT_EQ(PulsesToMm(d.pulses, d.perMM), d.mm);
        EXPECT_FLOAT_EQ(MmToPulses(d.mm, d.perMM), d.pulses);
    }
    // A broken Z scale shows depths as 0, never as an infinity.
    for (float broken : {0.0f, -200.0f, NAN, INFINITY}) {
        // Zero, negative, NaN and infinite scales all give exactly 0 in both directions. By plain
        // multiplication, 0.1 mm × −200 would be −20 pulses.
        EXPECT_EQ(PulsesToMm(20.0f, broken), 0.0f);
        EXPECT_EQ(MmToPulses(0.1f, broken), 0.0f);
    }
}

// The number is read from the start of the text after leading spaces and stops at the first
// character that cannot continue it: "0.5/BLUE" gives 0.5 and "-0.1mm" gives -0.1. Text with no
// leading number ("RED", "", "/0.5") gives 0. So do non-finite results: "nan", "inf", and "1e999",
// which overflows a double.
TEST(ToolDialogUnits, LeadingNumberOfATextIsItsWidth)
{
    struct Case {
        const char* text;
        double value;
    } cases[] = {{"0.5/BLUE", 0.5}, {"1.5/RED", 1.5}, {"0.6", 0.6},  {"0.15/60'", 0.15},
                 {"  0.2/90'", 0.2}, {"RED", 0.0},    {"", 0.0},     {"/0.5", 0.0},
                 {"nan", 0.0},      {"inf", 0.0},    {"1e999", 0.0}, {"-0.1mm", -0.1}};
    for (const Case& c : cases)
        EXPECT_EQ(LeadingNumber(c.text), c.value) << c.text;
}

// ---- The path-calculation dialog ----

class PathCalcDlgTest : public testing::Test {
protected:
    // The values the command fills in before the run.
    void SetUp() override
    {
        // These match the first T1 tip's width 0.2 and the named widths 0.5/BLUE and 1.5/RED, so
        // the dialog opens on the named texts unless a test changes the sizes.
        dlg.m_T1Size = 0.2f;
        dlg.m_T2Size = 0.5f;
        dlg.m_T3Size = 1.5f;
        dlg.m_T1Depth = 0.1f;
        dlg.m_T2Depth = 0.12f;
        dlg.m_T3Depth = 0.12f;
        dlg.m_Overlap = 0.2f;
    }
    // gtest builds a fresh fixture for each TEST_F, but within one test this dialog is reused
    // across loop iterations and keeps what each run wrote back.
    CPathCalcDlg dlg;
};

TEST_F(PathCalcDlgTest, OpensWithTheNamedWidthsTheDepthsAndTheChosenTip)
{
    // A size equal to a named width shows the name, while 0.6 has no name and shows plain.
    // 0.49999991 formats as "0.5" but does not take the BLUE name.
    struct Case {
        float size;
        const char* text;
    } cases[] = {{0.5f, "0.5/BLUE"}, {1.5f, "1.5/RED"}, {0.6f, "0.6"}, {0.49999991f, "0.5"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        dlg.m_T2Size = dlg.m_T3Size = c.size;
        // Index 2 is the third tip, "0.15/60'".
        dlg.T1Select = 2;
        RunDialog(dlg, [&](CDialog& d) {
            EXPECT_EQ(d.GetDlgItemText(IDC_PC_T2_WIDTH), c.text);
            EXPECT_EQ(d.GetDlgItemText(IDC_PC_T3_WIDTH), c.text);
            // The four tip entries are fixed and in this order; the chosen one is both selected
            // and shown as the combo's text.
            EXPECT_EQ(Entries(d, IDC_PC_T1_TOOL),
                      (std::vector<std::string>{"0.2/90'", "0.15/90'", "0.15/60'", "0.1/60'"}));
            EXPECT_EQ(d.GetCurSel(IDC_PC_T1_TOOL), 2);
            EXPECT_EQ(d.GetDlgItemText(IDC_PC_T1_TOOL), "0.15/60'");
            EXPECT_EQ(d.GetDlgItemText(IDC_PC_T1_DEPTH), "0.1");
            EXPECT_EQ(d.GetDlgItemText(IDC_PC_T2_DEPTH), "0.12");
            EXPECT_EQ(d.GetDlgItemText(IDC_PC_OVERLAP), "0.2");
            // A fresh dialog opens with each of these five pass boxes checked.
            for (unsigned box : {IDC_PC_T1_ISO, IDC_PC_T1_CLEAR, IDC_PC_T2_ISO, IDC_PC_T2_CLEAR,
                                 IDC_PC_T3_CLEAR})
                EXPECT_EQ(d.IsDlgButtonChecked(box), 1) << box;
            d.PressButton(IDOK);
        });
        // An unchanged dialog gives T1 the chosen tip's width, not the
        // width it was filled with.
        EXPECT_FLOAT_EQ(dlg.m_T1Size, 0.15f);
        // T2, left untouched, comes back with the size it was filled with.
        EXPECT_FLOAT_EQ(dlg.m_T2Size, c.size);
    }
}

// Each text typed into a width edit, or into the T1 combo's own edit, reaches its size as its
// leading number, e.g. "1.5/RED" gives 1.5. T1 takes a typed 0.6 although no tip has that width.
// m_T2WidthText keeps the full typed text.
TEST_F(PathCalcDlgTest, TypedWidthsAreTheNumbersTheTextsBeginWith)
{
    struct Case {
        const char* text;
        float width;
    } cases[] = {{"1.5/RED", 1.5f}, {"0.5/BLUE", 0.5f}, {"0.6", 0.6f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(RunDialog(dlg,
                      [&](CDialog& d) {
                          Type(d, IDC_PC_T2_WIDTH, c.text);
                          Type(d, IDC_PC_T3_WIDTH, c.text);
                          Type(d, IDC_PC_T1_TOOL, c.text);
                          d.PressButton(IDOK);
                      }),
                  IDOK);
        EXPECT_FLOAT_EQ(dlg.m_T1Size, c.width);
        EXPECT_FLOAT_EQ(dlg.m_T2Size, c.width);
        EXPECT_FLOAT_EQ(dlg.m_T3Size, c.width);
        EXPECT_EQ(dlg.m_T2WidthText, c.text);
    }
}

// Cancel ends this run, yet the typed values are already in the members: each edit is written
// through as it changes, not only on OK.
TEST_F(PathCalcDlgTest, TypedDepthsAndOverlapReachTheMembersAsTyped)
{
    RunDialog(dlg, [](CDialog& d) {
        Type(d, IDC_PC_T1_DEPTH, "0.07");
        Type(d, IDC_PC_T2_DEPTH, "0.09");
        Type(d, IDC_PC_T3_DEPTH, "0.2");
        Type(d, IDC_PC_OVERLAP, "0.3");
        d.PressButton(IDCANCEL);
    });
    EXPECT_FLOAT_EQ(dlg.m_T1Depth, 0.07f);
    EXPECT_FLOAT_EQ(dlg.m_T2Depth, 0.09f);
    EXPECT_FLOAT_EQ(dlg.m_T3Depth, 0.2f);
    EXPECT_FLOAT_EQ(dlg.m_Overlap, 0.3f);
}

TEST_F(PathCalcDlgTest, TextThatIsNoNumberIsRefusedOnlyByOk)
{
    // Set inside the script and read after DoModal returns, so the outcome of the first OK
    // outlives the dialog.
    bool stayedOpen = false;
    EXPECT_EQ(RunDialog(dlg,
                  [&](CDialog& d) {
                      // While typing, nothing nags and the member keeps its value.
                      Type(d, IDC_PC_T1_DEPTH, "");
                      // An empty text and then "x" leave T1 depth with no number; the valid T2
                      // width typed next lands normally.
                      Type(d, IDC_PC_T1_DEPTH, "x");
                      Type(d, IDC_PC_T2_WIDTH, "0.7");
                      EXPECT_TRUE(TestHost().Boxes().empty());
                      d.PressButton(IDOK);
                      // Still being a window after OK means the refusal kept the dialog open; the
                      // one message box counted below is this refusal's.
                      stayedOpen = d.IsWindow();
                      Type(d, IDC_PC_T1_DEPTH, "0.05");
                      d.PressButton(IDOK);
                  }),
              IDOK);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(TestHost().Boxes().size(), 1u);
    // Zero unanswered dialogs means this dialog took the queued script and it ran to the end.
    EXPECT_EQ(TestHost().UnansweredDialogs(), 0);
    EXPECT_FLOAT_EQ(dlg.m_T1Depth, 0.05f);
    EXPECT_FLOAT_EQ(dlg.m_T2Size, 0.7f);
}

TEST_F(PathCalcDlgTest, EachTipSetsItsWidthAndDepthAndKeepsTheOtherFields)
{
    struct Case {
        int entry;
        // Each tip's width and the depth it writes into the T1 depth edit, e.g. entry 1,
        // "0.15/90'", gives width 0.15 and depth 0.055.
        float width, depth;
        const char* depthText;
    } cases[] = {{0, 0.2f, 0.08f, "0.08"},
                 {1, 0.15f, 0.055f, "0.055"},
                 {2, 0.15f, 0.08f, "0.08"},
                 {3, 0.1f, 0.055f, "0.055"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        // The dialog starts on a different entry than the one picked, so every pick is a real
        // change.
        dlg.T1Select = c.entry == 0 ? 3 : 0;
        RunDialog(dlg, [&](CDialog& d) {
            // What the operator set before picking stays as set.
            Type(d, IDC_PC_T2_WIDTH, "0.8");
            // The T2 clear box and T2 width are changed before the pick, so any refill of them by
            // the pick would show in the checks below; T2 depth keeps SetUp's 0.12.
            d.CheckDlgButton(IDC_PC_T2_CLEAR, 0);
            Pick(d, IDC_PC_T1_TOOL, c.entry);
            EXPECT_EQ(d.GetDlgItemText(IDC_PC_T1_DEPTH), c.depthText);
            EXPECT_EQ(d.IsDlgButtonChecked(IDC_PC_T2_CLEAR), 0);
            EXPECT_EQ(d.GetDlgItemText(IDC_PC_T2_WIDTH), "0.8");
            EXPECT_EQ(d.GetDlgItemText(IDC_PC_T2_DEPTH), "0.12");
            d.PressButton(IDOK);
        });
        EXPECT_EQ(dlg.T1Select, c.entry);
        EXPECT_EQ(dlg.m_T1Text, CPathCalcDlg::T1_TOOL_TEXTS[c.entry]);
        EXPECT_FLOAT_EQ(dlg.m_T1Size, c.width);
        EXPECT_FLOAT_EQ(dlg.m_T1Depth, c.depth);
        // Both depth members take the tip's depth, and m_T1Text takes the entry's text from the
        // class's table.
        EXPECT_FLOAT_EQ(dlg.m_T1DepthField, c.depth);
        EXPECT_EQ(dlg.m_T2Clear, 0);
        // The next iteration reuses this dialog, so its T2 clear flag is restored; otherwise the
        // next run would open with the box already unchecked.
        dlg.m_T2Clear = 1;
    }
}

TEST_F(PathCalcDlgTest, DefaultsSetEveryToolAndTheOverlap)
{
    // Each value here differs from what Defaults sets, so every reset is visible.
    dlg.T1Select = 3;
    dlg.m_T2Size = 0.7f;
    dlg.m_T3Size = 2.0f;
    RunDialog(dlg, [](CDialog& d) {
        d.CheckDlgButton(IDC_PC_T3_CLEAR, 0);
        Type(d, IDC_PC_OVERLAP, "0.9");
        // Defaults rewrites the T1 entry, the T2 and T3 widths, the three depths and the overlap,
        // but not the pass boxes, so T3 clear stays unchecked.
        d.PressButton(IDC_PC_DEFAULTS);
        EXPECT_EQ(d.GetCurSel(IDC_PC_T1_TOOL), 0);
        EXPECT_EQ(d.GetDlgItemText(IDC_PC_T1_TOOL), "0.2/90'");
        EXPECT_EQ(d.GetDlgItemText(IDC_PC_T2_WIDTH), "0.5/BLUE");
        EXPECT_EQ(d.GetDlgItemText(IDC_PC_T3_WIDTH), "1.5/RED");
        for (unsigned depth : {IDC_PC_T1_DEPTH, IDC_PC_T2_DEPTH, IDC_PC_T3_DEPTH})
            EXPECT_EQ(d.GetDlgItemText(depth), "0.08") << depth;
        EXPECT_EQ(d.GetDlgItemText(IDC_PC_OVERLAP), "0.508");
        EXPECT_EQ(d.IsDlgButtonChecked(IDC_PC_T3_CLEAR), 0);
        d.PressButton(IDOK);
    });
    // OK stores what Defaults put in the controls, e.g. the T2 text "0.5/BLUE" becomes 0.5.
    EXPECT_EQ(dlg.T1Select, 0);
    EXPECT_FLOAT_EQ(dlg.m_T1Size, 0.2f);
    EXPECT_FLOAT_EQ(dlg.m_T2Size, 0.5f);
    EXPECT_FLOAT_EQ(dlg.m_T3Size, 1.5f);
    for (float depth : {dlg.m_T1Depth, dlg.m_T2Depth, dlg.m_T3Depth})
        EXPECT_FLOAT_EQ(depth, 0.08f);
    EXPECT_FLOAT_EQ(dlg.m_Overlap, 0.508f);
    EXPECT_EQ(dlg.m_T3Clear, 0);
}

TEST_F(PathCalcDlgTest, PreviewIsOkWithT1IsolationAlone)
{
    EXPECT_EQ(RunDialog(dlg,
                  [](CDialog& d) {
                      // A typed T1 width that matches no tip; Preview takes it as 0.12.
                      Type(d, IDC_PC_T1_TOOL, "0.12");
                      // Preview ends the modal run itself with IDOK, so the window is gone right
                      // after the press.
                      d.PressButton(IDC_PC_PREVIEW);
                      EXPECT_FALSE(d.IsWindow());
                  }),
              IDOK);
    EXPECT_EQ(dlg.m_T1Iso, 1);
    // With T1 isolation at 1 and the other four flags summing to 0, Preview leaves T1 isolation as
    // the only pass set.
    EXPECT_EQ(dlg.m_T1Clear + dlg.m_T2Iso + dlg.m_T2Clear + dlg.m_T3Clear, 0);
    EXPECT_FLOAT_EQ(dlg.m_T1Size, 0.12f);
}

TEST_F(PathCalcDlgTest, AStoredTipBeyondTheListStandsForTheFirst)
{
    // -1 lies below the list, 4 is one past its four entries, and 1000 is far past; each opens on
    // entry 0.
    for (int stored : {-1, 4, 1000}) {
        SCOPED_TRACE(stored);
        dlg.T1Select = stored;
        RunDialog(dlg, [](CDialog& d) {
            EXPECT_EQ(d.GetCurSel(IDC_PC_T1_TOOL), 0);
            EXPECT_EQ(d.GetDlgItemText(IDC_PC_T1_TOOL), "0.2/90'");
            // Nothing picked in the box: the selection change has no entry.
            d.SetCurSel(IDC_PC_T1_TOOL, -1);
            d.SelectionChanged(IDC_PC_T1_TOOL);
            d.PressButton(IDOK);
        });
        // The no-entry change is ignored, so OK stores index 0 and its 0.2 width.
        EXPECT_EQ(dlg.T1Select, 0);
        EXPECT_FLOAT_EQ(dlg.m_T1Size, 0.2f);
    }
}

TEST(PathCalcDlgTools, FillAndWriteBackConvertTheModelsToolSettings)
{
    CBoardModel model;
    // Model depths are Z pulses; at 200 per mm, 20 pulses is 0.1 mm and 24 pulses is 0.12 mm.
    g_ZPulsesPerMM = 200.0f;
    struct Case {
        float stored, shown;
    } overlaps[] = {{1.5f, 0.2f}, {1.0f, 1.0f}, {0.3f, 0.3f}};
    for (const Case& c : overlaps) {
        SCOPED_TRACE(c.stored);
        model.m_ClearOverlap = c.stored;
        CPathCalcDlg dlg;
        dlg.FillFromTools(model);
        EXPECT_FLOAT_EQ(dlg.m_Overlap, c.shown);
        EXPECT_FLOAT_EQ(model.m_ClearOverlap, c.shown);
        RunDialog(dlg, [&](CDialog& d) {
            // FormatG gives the text the dialog shows for a float, so the overlap is checked in
            // its displayed form.
            EXPECT_EQ(d.GetDlgItemText(IDC_PC_OVERLAP), FormatG(c.shown));
            d.PressButton(IDOK);
        });
    }

    CPathCalcDlg dlg;
    dlg.FillFromTools(model);
    // The model's widths are in mil, e.g. 7.874016 mil becomes 0.2 mm; the tolerance allows for
    // float rounding in that conversion.
    EXPECT_NEAR(dlg.m_T1Size, 0.2f, 1e-6);
    EXPECT_NEAR(dlg.m_T2Size, 0.5f, 1e-6);
    EXPECT_NEAR(dlg.m_T3Size, 1.5f, 1e-6);
    EXPECT_FLOAT_EQ(dlg.m_T1Depth, 0.1f);
    EXPECT_FLOAT_EQ(dlg.m_T2Depth, 0.12f);
    // The widths and depths come back as they went; the overlap is left.
    model.m_ToolWidth1 = model.m_ToolValue1 = 0.0f;
    dlg.m_Overlap = 0.9f;
    dlg.WriteBackTools(model);
    // 0.2 mm goes back to 7.874016 mil and 1.5 mm to 59.055119 mil. 0.1 mm × 200 gives 20 pulses
    // and 0.12 mm × 200 gives 24. The dialog's 0.9 overlap does not reach the model, which keeps
    // 0.3.
    EXPECT_NEAR(model.m_ToolWidth1, 7.874016f, 1e-5);
    EXPECT_NEAR(model.m_ToolWidth3, 59.055119f, 1e-4);
    EXPECT_FLOAT_EQ(model.m_ToolValue1, 20.0f);
    EXPECT_FLOAT_EQ(model.m_ToolValue3, 24.0f);
    EXPECT_FLOAT_EQ(model.m_ClearOverlap, 0.3f);
}

// ---- The drill tool-size dialog ----

namespace {

// Records each tool number the dialog asks the view to highlight, in call order, and counts
// repaint requests.
class CMarkerLog : public CDrillToolView {
public:
    std::vector<int> marked;
    int invalidated = 0;
    void SetHighlightedDrillTool(int tool) override { marked.push_back(tool); }
    void Invalidate() override { ++invalidated; }
};

}  // namespace

class ToolSizeDlgTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Tools 3, 12 and 150 at 50, 40 and 20 mil, each with a single hole point. The dialog
        // lists them in this order.
        t3 = AddDrillTool(g_HoleList, 3, 50.0f, 1, {CDPoint(10, 10)});
        t12 = AddDrillTool(g_HoleList, 12, 40.0f, 1, {CDPoint(20, 20)});
        // Numbered past the size table, as a drill file may number it.
        t150 = AddDrillTool(g_HoleList, 150, 20.0f, 1, {CDPoint(30, 30)});
    }
    int RunSize(std::function<void(CDialog&)> script)
    {
        // Each run gets a new dialog wired to the same log, so the log gathers marks from every
        // run in a test.
        CToolSizeDlg dlg;
        dlg.m_pView = &log;
        return RunDialog(dlg, std::move(script));
    }
    CDrillTool *t3 = nullptr, *t12 = nullptr, *t150 = nullptr;
    CMarkerLog log;
};

TEST_F(ToolSizeDlgTest, OpensOnTheFirstToolItShowsAndMarks)
{
    RunSize([this](CDialog& d) {
        // 50 mil × 0.0254 = 1.27 mm. The first tool is made current and marked as the dialog
        // opens.
        EXPECT_EQ(Entries(d, IDC_TS_TOOL), (std::vector<std::string>{"T3", "T12", "T150"}));
        EXPECT_EQ(d.GetCurSel(IDC_TS_TOOL), 0);
        EXPECT_EQ(d.GetDlgItemText(IDC_TS_MIL), "50");
        EXPECT_EQ(d.GetDlgItemText(IDC_TS_MM), "1.27");
        EXPECT_EQ(static_cast<CToolSizeDlg&>(d).m_Tool, 3);
        EXPECT_EQ(log.marked, (std::vector<int>{3}));
        // Typing in the mm edit changes the tool that is shown.
        d.SetFocus(IDC_TS_MM);
        Type(d, IDC_TS_MM, "1.0");
        EXPECT_FLOAT_EQ(t3->diameter, static_cast<float>(100.0 / 2.54));
        EXPECT_FLOAT_EQ(t150->diameter, 20.0f);
    });
    // g_ToolSizes, indexed by tool number, follows tool 3's new diameter and keeps 40 for tool 12.
    EXPECT_EQ(g_ToolSizes[3], static_cast<float>(100.0 / 2.54));
    EXPECT_EQ(g_ToolSizes[12], 40.0f);
    // Closing unmarks the tool.
    EXPECT_EQ(log.marked.back(), -1);
    EXPECT_GE(log.invalidated, 3);
}

TEST_F(ToolSizeDlgTest, EachEditWritesTheOtherOnlyWhenTheyDisagree)
{
    // Agreement means within 0.01 mm. A typed 1.275 mm is 0.005 from the shown 50 mil (1.27 mm),
    // and 50.3 mil is 1.2776 mm, within 0.0076 of the shown 1.27, so neither case rewrites the
    // other edit. "wide" has no leading number and gives diameter 0.
    struct Case {
        unsigned focus, typed;
        const char* text;
        float diameter;
        const char* mil;
        const char* mm;
    } cases[] = {
        // mm typed: a new diameter and its whole mil in the mil edit.
        {IDC_TS_MM, IDC_TS_MM, "1.0", static_cast<float>(100.0 / 2.54), "39", "1.0"},
        {IDC_TS_MM, IDC_TS_MM, "2.54", 100.0f, "100", "2.54"},
        // Within 0.01 mm of the mil edit: nothing changes.
        {IDC_TS_MM, IDC_TS_MM, "1.275", 50.0f, "50", "1.275"},
        // mil typed: the diameter always, the mm edit when it disagrees.
        {IDC_TS_MIL, IDC_TS_MIL, "40", 40.0f, "40", "1.016"},
        {IDC_TS_MIL, IDC_TS_MIL, "50.3", 50.3f, "50.3", "1.27"},
        {IDC_TS_MIL, IDC_TS_MIL, "wide", 0.0f, "wide", "0"},
        // A change in the edit without the focus is the dialog's own echo.
        {IDC_TS_MIL, IDC_TS_MM, "3.0", 50.0f, "50", "3.0"},
        {0, IDC_TS_MIL, "70", 50.0f, "70", "1.27"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // t3 is reset each run so every case starts from 50 mil, matching the 1.27 the mm edit
        // opens with.
        t3->diameter = 50.0f;
        RunSize([&](CDialog& d) {
            // A focus of 0 leaves neither edit focused, so even a typed mil value counts as an
            // echo and is ignored.
            if (c.focus)
                d.SetFocus(c.focus);
            Type(d, c.typed, c.text);
            EXPECT_EQ(d.GetDlgItemText(IDC_TS_MIL), c.mil);
            EXPECT_EQ(d.GetDlgItemText(IDC_TS_MM), c.mm);
        });
        EXPECT_FLOAT_EQ(t3->diameter, c.diameter);
        EXPECT_FLOAT_EQ(g_ToolSizes[3], c.diameter);
    }
}

TEST_F(ToolSizeDlgTest, PickingAnEntryMakesThatToolCurrentAndMarked)
{
    RunSize([this](CDialog& d) {
        // Entry 1 is T12. The pick makes 12 current, marks it and refills both edits, since 40 mil
        // is 1.016 mm.
        Pick(d, IDC_TS_TOOL, 1);
        EXPECT_EQ(static_cast<CToolSizeDlg&>(d).m_Tool, 12);
        EXPECT_EQ(log.marked.back(), 12);
        EXPECT_EQ(d.GetDlgItemText(IDC_TS_MIL), "40");
        EXPECT_EQ(d.GetDlgItemText(IDC_TS_MM), "1.016");

        // A tool past the table shows and takes its own diameter; the table
        // is not written past its end.
        const auto before = g_ToolSizes;
        // T150 is the third entry; 30 mil typed for it is 0.762 mm, and comparing with the earlier
        // copy shows no table slot changed.
        Pick(d, IDC_TS_TOOL, 2);
        EXPECT_EQ(log.marked.back(), 150);
        EXPECT_EQ(d.GetDlgItemText(IDC_TS_MIL), "20");
        d.SetFocus(IDC_TS_MIL);
        Type(d, IDC_TS_MIL, "30");
        EXPECT_FLOAT_EQ(t150->diameter, 30.0f);
        EXPECT_EQ(d.GetDlgItemText(IDC_TS_MM), "0.762");
        EXPECT_EQ(g_ToolSizes, before);

        // No entry picked: nothing moves.
        d.SetCurSel(IDC_TS_TOOL, -1);
        d.SelectionChanged(IDC_TS_TOOL);
        // A change with no entry keeps tool 150 current.
        EXPECT_EQ(static_cast<CToolSizeDlg&>(d).m_Tool, 150);
    });
    // T12 was only shown, so its diameter is as set up.
    EXPECT_FLOAT_EQ(t12->diameter, 40.0f);
}

TEST(ToolSizeDlgEmpty, WithoutDrillToolsTheEditsChangeNothing)
{
    CMarkerLog log;
    CToolSizeDlg dlg;
    dlg.m_pView = &log;
    const auto before = g_ToolSizes;
    RunDialog(dlg, [](CDialog& d) {
        // With no tools, the list is empty and the mil edit opens blank. The edits then neither
        // change a diameter nor copy into each other, so the mm edit keeps "1.0".
        EXPECT_EQ(d.GetCount(IDC_TS_TOOL), 0);
        EXPECT_EQ(d.GetDlgItemText(IDC_TS_MIL), "");
        d.SetFocus(IDC_TS_MM);
        Type(d, IDC_TS_MM, "1.0");
        d.SetFocus(IDC_TS_MIL);
        Type(d, IDC_TS_MIL, "40");
        EXPECT_EQ(d.GetDlgItemText(IDC_TS_MM), "1.0");
    });
    // -1 is the current tool when there is none, and the view is never asked to mark anything.
    EXPECT_EQ(dlg.m_Tool, -1);
    EXPECT_EQ(g_ToolSizes, before);
    EXPECT_TRUE(log.marked.empty());
}

TEST(ToolSizeCommand, TheViewMarksTheEditedToolThenTheHolesAreSorted)
{
    // Runs the dialog through the command, so the view's marking and the hole order after close
    // are tested together.
    CVelmDoc doc;
    CVelmView view(doc);
    AddDrillTool(g_HoleList, 1, 60.0f, 1, {CDPoint(0, 0)});
    AddDrillTool(g_HoleList, 2, 30.0f, 1, {CDPoint(5, 5)});
    // -2 matches neither a tool nor the unmarked -1, so a script that never ran leaves a value the
    // check rejects.
    int markedWhileOpen = -2;
    TestHost().QueueDialog(
        [&](CDialog& d) {
            markedWhileOpen = view.m_CurrentDrillTool;
            d.SetFocus(IDC_TS_MM);
            Type(d, IDC_TS_MM, "2.54");
            // Cancel does not undo the typed size: 2.54 mm has already made tool 1's diameter 100
            // mil.
            d.PressButton(IDCANCEL);
        },
        IDD_TOOL_SIZE);
    EXPECT_TRUE(CommandRouter().Dispatch(ID_DRILL_TOOL_SIZES));
    EXPECT_EQ(markedWhileOpen, 1);
    EXPECT_EQ(view.m_CurrentDrillTool, -1);
    // Tool 1 grew to 100 mil and now sorts after tool 2.
    ASSERT_EQ(g_HoleList.size(), 2u);
    // The holes are ordered by diameter, smallest first: 30 mil for tool 2, then 100 mil for tool
    // 1.
    EXPECT_EQ(g_HoleList[0]->toolNumber, 2);
    EXPECT_EQ(g_HoleList[1]->toolNumber, 1);
    EXPECT_FLOAT_EQ(g_HoleList[1]->diameter, 100.0f);
}

// ---- The tool-change table and the path-method dialog ----

TEST(ToolChangeDlg, RowsShowInTheirColumnsAndClearingKeepsSpeedsAndDepths)
{
    // g_ToolChangeDlg is a global. Each slot's number text is its index followed by a space, and
    // each name starts as three spaces.
    CToolChangeDlg& dlg = g_ToolChangeDlg;
    EXPECT_EQ(dlg.m_Number[0], "0 ");
    EXPECT_EQ(dlg.m_Number[8], "8 ");
    EXPECT_EQ(dlg.m_Name[5], "   ");
    dlg.m_Name[1] = "0.8";
    dlg.m_Speed[1] = 2.5f;
    dlg.m_Depth[8] = 1.25f;
    // Speeds and depths show in general format, e.g. 2.5 and 1.25, beside the mm/s and mm unit
    // labels.
    RunDialog(dlg, [](CDialog& d) {
        EXPECT_EQ(d.GetDlgItemText(IDC_TC_NUMBER_1), "1 ");
        EXPECT_EQ(d.GetDlgItemText(IDC_TC_NAME_1), "0.8");
        EXPECT_EQ(d.GetDlgItemText(IDC_TC_SPEED_1), "2.5");
        EXPECT_EQ(d.GetDlgItemText(IDC_TC_DEPTH_8), "1.25");
        EXPECT_EQ(d.GetDlgItemText(IDC_TC_NUMBER_8), "8 ");
        EXPECT_EQ(d.GetDlgItemText(IDC_TC_SPEED_UNIT), "mm/s");
        EXPECT_EQ(d.GetDlgItemText(IDC_TC_DEPTH_UNIT), "mm");
        // These edits are set with no edit notification, yet OK still reads them into the members,
        // so this table takes its values at OK.
        d.SetDlgItemText(IDC_TC_SPEED_4, "3.5");
        d.SetDlgItemText(IDC_TC_DEPTH_2, "0.4");
        d.PressButton(IDOK);
    });
    EXPECT_FLOAT_EQ(dlg.m_Speed[4], 3.5f);
    EXPECT_FLOAT_EQ(dlg.m_Depth[2], 0.4f);

    // ClearRows resets every slot's number and name to three spaces but leaves speeds and depths,
    // as the checks on slots 1 and 8 show.
    dlg.ClearRows();
    for (int i = 0; i < CToolChangeDlg::SLOTS; ++i) {
        EXPECT_EQ(dlg.m_Number[static_cast<std::size_t>(i)], "   ");
        EXPECT_EQ(dlg.m_Name[static_cast<std::size_t>(i)], "   ");
    }
    EXPECT_FLOAT_EQ(dlg.m_Speed[1], 2.5f);
    EXPECT_FLOAT_EQ(dlg.m_Depth[8], 1.25f);
}

TEST(PathMethodDlg, EachMemberHasItsControl)
{
    CPathMethodDlg dlg;
    struct Field {
        unsigned id;
        float* member;
    } fields[] = {{IDC_PM_T1_DEPTH, &dlg.m_EngraveDepth1}, {IDC_PM_T2_DEPTH, &dlg.m_EngraveDepth2},
                  {IDC_PM_T3_DEPTH, &dlg.m_EngraveDepth3}, {IDC_PM_T1_WIDTH, &dlg.m_EngraveWidth1},
                  {IDC_PM_T2_WIDTH, &dlg.m_EngraveWidth2}, {IDC_PM_T3_WIDTH, &dlg.m_EngraveWidth3},
                  {IDC_PM_T4_DEPTH, &dlg.m_EngraveDepth4}, {IDC_PM_T4_WIDTH, &dlg.m_EngraveWidth4}};
    // Each of the eight members starts at 0 and is then set from its position, 0.1 to 0.8, so a
    // control wired to the wrong member shows the wrong value.
    for (std::size_t i = 0; i < std::size(fields); ++i) {
        EXPECT_EQ(*fields[i].member, 0.0f);
        *fields[i].member = static_cast<float>(i + 1) / 10.0f;
    }
    EXPECT_EQ(RunDialog(dlg,
                  [&](CDialog& d) {
                      for (std::size_t i = 0; i < std::size(fields); ++i) {
                          EXPECT_EQ(d.GetDlgItemText(fields[i].id), FormatG(*fields[i].member));
                          // The controls get whole numbers from 10 to 17. These lie inside OK's
                          // width range of 0.01 to 25.4 and depth range of -20 to 20, so OK closes
                          // the dialog.
                          d.SetDlgItemText(fields[i].id, FormatD(static_cast<int>(i) + 10));
                      }
                      EXPECT_EQ(d.IsDlgButtonChecked(IDC_PM_USE_T4), 0);
                      d.CheckDlgButton(IDC_PM_USE_T4, 1);
                      d.PressButton(IDOK);
                  }),
              IDOK);
    for (std::size_t i = 0; i < std::size(fields); ++i)
        EXPECT_EQ(*fields[i].member, static_cast<float>(i + 10)) << fields[i].id;
    // The T4 box opens unchecked, and checking it sets m_UseEngraver4.
    EXPECT_EQ(dlg.m_UseEngraver4, 1);
}

// A cutter of no width or wider than an inch, or a depth past 20 mm either
// way, is refused by OK in both tool dialogs: the dialog stays open and
// says the range. A job that took it would save as a project that does not
// open again.
TEST(CutterRanges, BothToolDialogsRefuseCuttersNoJobCanName)
{
    CPathCalcDlg calc;
    calc.m_T1Size = 0.2f;
    calc.m_T2Size = 0.5f;
    calc.m_T3Size = 1.5f;
    CPathMethodDlg method;
    // A fresh path-method dialog's widths are 0, below the 0.01 minimum, so they are set to 0.5
    // and OK refuses only the typed field.
    for (float* width : {&method.m_EngraveWidth1, &method.m_EngraveWidth2, &method.m_EngraveWidth3,
                         &method.m_EngraveWidth4})
        *width = 0.5f;
    struct Case {
        CDialog* dialog;
        unsigned id;
        const char* text;
        bool width;
    } cases[] = {
        {&calc, IDC_PC_T1_TOOL, "-0.2", true},      {&calc, IDC_PC_T2_WIDTH, "RED", true},
        {&calc, IDC_PC_T3_WIDTH, "30", true},       {&calc, IDC_PC_T1_DEPTH, "-21", false},
        {&calc, IDC_PC_T3_DEPTH, "25", false},      {&method, IDC_PM_T3_WIDTH, "-2.5", true},
        {&method, IDC_PM_T4_WIDTH, "0", true},      {&method, IDC_PM_T1_DEPTH, "40", false},
    };
    // Builds the expected message from the resource string by replacing %1 and %2, so the check
    // follows the message's own wording.
    auto range = [](const std::string& from, const std::string& to) {
        std::string text = LoadResString(IDS_PARSE_RANGE);
        text.replace(text.find("%1"), 2, from);
        text.replace(text.find("%2"), 2, to);
        return text;
    };
    const std::string widths = range("0.01", "25.4"), depths = range("-20", "20");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        bool stayedOpen = false;
        // Messages from earlier cases stay in the host's list, so each case counts from here.
        const std::size_t boxes = TestHost().Boxes().size();
        EXPECT_EQ(RunDialog(*c.dialog,
                      [&](CDialog& d) {
                          Type(d, c.id, c.text);
                          d.PressButton(IDOK);
                          stayedOpen = d.IsWindow();
                          // Cancel closes the refused dialog, making IDCANCEL the expected result.
                          d.PressButton(IDCANCEL);
                      }),
                  IDCANCEL);
        EXPECT_TRUE(stayedOpen);
        ASSERT_EQ(TestHost().Boxes().size(), boxes + 1);
        EXPECT_EQ(TestHost().Boxes().back().text, c.width ? widths : depths);
    }
    // Within the ranges, OK takes them.
    EXPECT_EQ(RunDialog(method,
                  [](CDialog& d) {
                      // The bounds are inclusive: a width of 25.4 and a depth of -20 are accepted.
                      Type(d, IDC_PM_T3_WIDTH, "25.4");
                      Type(d, IDC_PM_T1_DEPTH, "-20");
                      d.PressButton(IDOK);
                  }),
              IDOK);
    EXPECT_FLOAT_EQ(method.m_EngraveWidth3, 25.4f);
    EXPECT_FLOAT_EQ(method.m_EngraveDepth1, -20.0f);
}
