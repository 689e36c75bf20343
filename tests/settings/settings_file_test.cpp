// The per-model machine defaults and the settings file over them.
#include "settings/settings_file.h"

#include "link/link_state.h"
#include "platform/file_messages.h"
#include "platform/paths.h"
#include "platform/program_objects.h"
#include "platform/program_state.h"
#include "settings/default_files.h"
#include "settings/machine_param_dlg.h"
#include "settings/machine_settings.h"
#include "settings/model_defaults.h"
#include "settings/program_options.h"
#include "settings/registry.h"
#include "settings/system_settings_dlg.h"
#include "resource_ids.h"
#include "settings/vision_targets.h"
#include "support/scripted_host.h"
#include "support/test_paths.h"
#include "ui/edit_wnd.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

namespace {

// Millimetres to mil: one mil is 0.0254 mm, so MM is about 39.37 and a 200 mm table is 200 * MM,
// about 7874 mil.
constexpr double MM = 1.0 / 0.0254;

// What one LoadSettings call gives back: its result, and the two values it is handed by reference,
// which the file's GROUP and T1_STEP lines set. They start at 0 and 4, so a test can see whether
// the file changed them.
struct Loaded {
    int result = 0;
    int groupOff = 0;
    int t1Step = 4;
};

// Writes `text` as ORDUNE.INI in the test directory, points g_SystemDir there and reads it back.
// Binary mode keeps "\r\n" and a missing last line break exactly as the case spells them.
Loaded LoadText(const std::string& text)
{
    g_SystemDir = TestDir() + "/";
    std::ofstream(JoinPath(g_SystemDir, "ORDUNE.INI"), std::ios::binary) << text;
    Loaded l;
    l.result = LoadSettings({l.groupOff, l.t1Step});
    return l;
}

// The lines of the hidden settings text window that LoadSettings fills. Tests compare them to see
// what the reader kept of each line, for example with the comments cut off.
std::vector<std::string> SettingsLines()
{
    std::vector<std::string> lines;
    CLineEdit& e = g_SettingsTextWnd.Edit();
    for (int n = 0; n < e.GetLineCount(); ++n)
        lines.push_back(e.GetLineText(n));
    return lines;
}

}  // namespace

// Before each row, g_ZTop is set to 99 and g_ModelSkipsProbeTest to 7. A row expecting 99 or 7
// therefore shows that the model left that value alone. Names compare exactly, so "kx1300" and ""
// both end as KX4100 with its row.
TEST(ModelDefaults, EachModelGetsItsRow)
{
    struct Case {
        const char* model;
        int skip;
        double width, height;  // mil
        float xy, z;
        int xyTwoPhase, zTwoPhase;
        float zTop;  // the Z top before is 99
        int zLimit, xLimit, yLimit;
        const char* modelAfter;
    } cases[] = {
        {"KX1100LH", 0, 13780.0, 18110.0, 200, 500, 0, 0, 17.0f, 60, 370, 520, "KX1100LH"},
        {"KX1100LHV", 0, 13780.0, 18110.0, 200, 500, 0, 0, 16.0f, 60, 370, 520, "KX1100LHV"},
        {"KX1100V", 0, 9055.0, 13385.0, 200, 200, 1, 1, 16.0f, 30, 230, 400, "KX1100V"},
        {"KX1300YJ", 0, 200 * MM, 300 * MM, 160, 200, 1, 1, 6.0f, 20, 210, 400, "KX1300YJ"},
        {"KX1300HV", 0, 200 * MM, 300 * MM, 160, 200, 1, 1, 6.0f, 18, 210, 400, "KX1300HV"},
        {"KX1300LHV", 0, 330 * MM, 420 * MM, 160, 200, 1, 1, 6.0f, 18, 335, 460, "KX1300LHV"},
        {"KX1600H", 0, 200 * MM, 300 * MM, 500, 200, 0, 1, 6.0f, 20, 210, 400, "KX1600H"},
        {"KX1600HV", 0, 200 * MM, 300 * MM, 500, 200, 0, 1, 6.0f, 18, 210, 400, "KX1600HV"},
        {"KX1600L", 0, 330 * MM, 420 * MM, 500, 200, 0, 1, 6.0f, 18, 335, 460, "KX1600L"},
        {"KX4200HV", 0, 12204.0, 7874.0, 200, 200, 1, 1, 12.0f, 29, 330, 240, "KX4200HV"},
        {"KX4100H", 0, 12204.0, 7874.0, 200, 200, 1, 1, 12.0f, 29, 330, 240, "KX4100H"},
        {"KX4200E", 0, 12204.0, 7874.0, 200, 200, 1, 1, 17.0f, 29, 330, 240, "KX4200E"},
        {"ZELTA6", 1, 12204.0, 7874.0, 200, 200, 1, 1, 99.0f, 29, 1000, 1000, "ZELTA6"},
        {"TQ615", 1, 300 * MM, 400 * MM, 200, 200, 1, 1, 99.0f, 29, 1000, 1000, "TQ615"},
        {"KXQ1600", 1, 200 * MM, 150 * MM, 200, 200, 1, 1, 99.0f, 29, 1000, 1000, "KXQ1600"},
        // Names compare exactly; anything else is the fallback model.
        {"kx1300", 7, 12204.0, 7874.0, 200, 200, 1, 1, 16.0f, 29, 330, 240, "KX4100"},
        {"", 7, 12204.0, 7874.0, 200, 200, 1, 1, 16.0f, 29, 330, 240, "KX4100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        g_MachineModel = c.model;
        g_ZTop = 99.0f;
        g_ModelSkipsProbeTest = 7;
        SetModelDefaults();
        EXPECT_EQ(g_MachineModel, c.modelAfter);
        EXPECT_EQ(g_ModelSkipsProbeTest, c.skip);
        EXPECT_NEAR(g_TableWidth, c.width, 1e-6);
        EXPECT_NEAR(g_TableHeight, c.height, 1e-6);
        EXPECT_EQ(g_XYPulsesPerMM, c.xy);
        EXPECT_EQ(g_ZPulsesPerMM, c.z);
        EXPECT_EQ(g_XYTwoPhaseStep, c.xyTwoPhase);
        EXPECT_EQ(g_ZTwoPhaseStep, c.zTwoPhase);
        EXPECT_EQ(g_ZTop, c.zTop);
        EXPECT_EQ(g_ZLimit, c.zLimit);
        EXPECT_EQ(g_XLimit, c.xLimit);
        EXPECT_EQ(g_YLimit, c.yLimit);
        // Derived from the XY scale, for example KX1300YJ: 160 / 39.37 is about 4.064 pulses per
        // mil.
        EXPECT_FLOAT_EQ(g_PulsesPerMil, c.xy / 39.37f);
    }
}

// With mil chosen on KX1300H (160 pulses/mm), the factor is 39.37 / 160, about 0.246. With mm
// chosen on KX1600 (500 pulses/mm), it is 1 / 500 = 0.002.
TEST(ModelDefaults, TheDisplayFactorFollowsTheModelsScale)
{
    g_UnitSelector = 1;  // mil
    g_MachineModel = "KX1300H";
    SetModelDefaults();
    EXPECT_FLOAT_EQ(g_UnitFactor, 39.37f / 160.0f);
    EXPECT_EQ(g_UnitName, "mil");
    g_UnitSelector = 0;
    g_MachineModel = "KX1600";
    SetModelDefaults();
    EXPECT_FLOAT_EQ(g_UnitFactor, 1.0f / 500.0f);
}

// Every case starts from KX1300H, whose defaults the checks lean on: XY 160 and Z 200 pulses/mm,
// ZLIMIT 20, XLIMIT 210 and a 200 mm table width.
TEST(SettingsFile, KeywordsOverTheModelDefaults)
{
    struct Case {
        const char* name;
        std::string text;
        std::function<void(const Loaded&)> check;
    } cases[] = {
        {"a model line brings back the model's scale", "XYSTEPSCALE 250\nMACHINE KX1300\n",
         [](const Loaded&) {
             // The MACHINE line comes after XYSTEPSCALE 250 and puts back the model's 160. A later
             // model line overrides the keywords read before it.
             EXPECT_EQ(g_MachineModel, "KX1300");
             EXPECT_EQ(g_XYPulsesPerMM, 160.0f);
         }},
        {"a scale after the model line stays, with what derives from it",
         "MACHINE KX1300\nXYSTEPSCALE 500\n",
         [](const Loaded&) {
             // Here the scale comes after the model line, so it stays, and the derived values are
             // recomputed: 500 / 39.37 is about 12.7 pulses per mil, and the factor is 1 / 500.
             EXPECT_EQ(g_XYPulsesPerMM, 500.0f);
             EXPECT_FLOAT_EQ(g_PulsesPerMil, 500.0f / 39.37f);
             EXPECT_FLOAT_EQ(g_UnitFactor, 1.0f / 500.0f);
         }},
        {"model names are upper-cased", "MACHINE kx1600h\n",
         [](const Loaded&) {
             // The file upper-cases "kx1600h" before looking it up, so KX1600H's scale of 500
             // applies. SetModelDefaults alone compares exactly.
             EXPECT_EQ(g_MachineModel, "KX1600H");
             EXPECT_EQ(g_XYPulsesPerMM, 500.0f);
         }},
        {"names the file does not accept fall back", "MACHINE KX1100L\n",
         [](const Loaded&) { EXPECT_EQ(g_MachineModel, "KX4100"); }},
        {"TQ615 is not accepted either", "MACHINE TQ615\n",
         [](const Loaded&) { EXPECT_EQ(g_MachineModel, "KX4100"); }},
        {"limits are truncated", "ZLIMIT 25.9\nXLIMIT 300.99\nYLIMIT -4.5\n",
         [](const Loaded&) {
             // Truncation is toward zero: -4.5 gives -4, where rounding down would give -5.
             EXPECT_EQ(g_ZLimit, 25);
             EXPECT_EQ(g_XLimit, 300);
             EXPECT_EQ(g_YLimit, -4);
         }},
        {"tool distance in mil", "TOOL_DISTANCE 2\n",
         [](const Loaded&) { EXPECT_EQ(g_ToolDistance, 78); }},
        {"controller and baud rate", "CONTROL 1\nBAUD 9600\n",
         [](const Loaded&) {
             EXPECT_EQ(g_ControllerKind, 1);
             EXPECT_EQ(g_BaudRate, 9600u);
         }},
        {"an unknown controller word changes nothing", "CONTROL 0\nCONTROL X\n",
         [](const Loaded&) { EXPECT_EQ(g_ControllerKind, 0); }},
        {"comments set nothing", "; TABLE_WIDTH 300\nZ_TOP 7.5 ; ZLIMIT 99\n",
         [](const Loaded&) {
             // A line starting with ';' sets nothing, and text after a ';' is cut off. So ZLIMIT
             // 99 is never read and the window keeps an empty line plus "Z_TOP 7.5 " with its
             // trailing space.
             EXPECT_EQ(g_TableWidth, 200 * MM);  // KX1300H, the model in force
             EXPECT_EQ(g_ZTop, 7.5f);
             EXPECT_EQ(g_ZLimit, 20);
             EXPECT_EQ(SettingsLines(), (std::vector<std::string>{"", "Z_TOP 7.5 "}));
         }},
        {"a last line without a line break counts", "ZLIMIT 12\r\nZ_TOP 3",
         [](const Loaded&) {
             // The "\r" of "\r\n" is dropped from the stored line, and the unterminated last line
             // is still read.
             EXPECT_EQ(g_ZLimit, 12);
             EXPECT_EQ(g_ZTop, 3.0f);
             EXPECT_EQ(SettingsLines(), (std::vector<std::string>{"ZLIMIT 12", "Z_TOP 3"}));
         }},
        {"a long line is taken in pieces of 99",
         "XLIMIT 123" + std::string(89, ' ') + "YLIMIT 77\n",
         [](const Loaded&) {
             // "XLIMIT 123" is 10 characters and the 89 spaces make 99. The first piece ends just
             // before "YLIMIT 77", which is then read and kept as a line of its own.
             EXPECT_EQ(g_XLimit, 123);
             EXPECT_EQ(g_YLimit, 77);
             EXPECT_EQ(SettingsLines(),
                       (std::vector<std::string>{"XLIMIT 123" + std::string(89, ' '), "YLIMIT 77"}));
         }},
        {"a line with several keywords sets each from its second word", "XLIMIT 5 YLIMIT\n",
         [](const Loaded&) {
             // Both keywords take the line's second word, "5"; YLIMIT has no value after it.
             EXPECT_EQ(g_XLimit, 5);
             EXPECT_EQ(g_YLimit, 5);
         }},
        {"document values, switches and sizes",
         "GROUP off\nT1_STEP 3\nXYTWOPHASESTEP false\nZINVERTDIR true\nDRIVERMODE 1\n"
         "DRILLMODE 1\nSTEPDRILL 1\nTABLE_WIDTH 250\nTABLE_HEIGHT 100\nSIMDRILLSIZE 2.5\n"
         "ZSTEPSCALE 400\nXY_ACC 7.5\nCHECKTIME 600\nTOOL_CHANGE_POSITION 0\n",
         [](const Loaded& l) {
             // "GROUP off" sets groupOff to 1, and T1_STEP writes through the second reference.
             EXPECT_EQ(l.groupOff, 1);
             EXPECT_EQ(l.t1Step, 3);
             EXPECT_EQ(g_XYTwoPhaseStep, 0);
             EXPECT_EQ(g_ZInvertDir, 1);
             EXPECT_EQ(g_DriverMode, 0);
             // DRILLMODE sets g_FixedPlungeMode.
             EXPECT_EQ(g_FixedPlungeMode, 1);
             EXPECT_EQ(g_StepDrill, 1);
             // Table sizes in the file are millimetres and are stored in mil: 250 mm is 250 /
             // 0.0254, about 9842.5.
             EXPECT_DOUBLE_EQ(g_TableWidth, 250 / 0.0254);
             EXPECT_DOUBLE_EQ(g_TableHeight, 100 / 0.0254);
             EXPECT_EQ(g_SimDrillSize, 2.5f);
             EXPECT_EQ(g_ZPulsesPerMM, 400.0f);
             EXPECT_EQ(g_XYAcceleration, 7.5f);
             EXPECT_EQ(g_CheckTime, 600);
             EXPECT_EQ(g_ToolChangePosition, 0);
         }},
        {"a step scale of 0 would divide by zero and is ignored", "XYSTEPSCALE 0\nZSTEPSCALE x\n",
         [](const Loaded&) {
             // XYSTEPSCALE 0 and the non-number "x" both leave KX1300H's 160 and 200 in place.
             EXPECT_EQ(g_XYPulsesPerMM, 160.0f);
             EXPECT_EQ(g_ZPulsesPerMM, 200.0f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // ResetProgramObjects gives every case the same starting globals, and the model is set
        // after it. The values in the checks that no keyword touches are that model's defaults,
        // which LoadSettings puts in place before it reads the lines.
        ResetProgramObjects();
        g_MachineModel = "KX1300H";
        Loaded l = LoadText(c.text);
        // 1 means the file was found and read, whatever its lines held.
        EXPECT_EQ(l.result, 1);
        c.check(l);
    }
}

// A number keyword whose value is no number whole (a decimal comma, a
// word, nothing) sets nothing: read as the C library reads it, "Z_TOP 25,5"
// was 25 and "XLIMIT abc" 0. One message names each such line; the values
// keep what the model gave them, and the lines after are read.
TEST(SettingsFile, AValueThatIsNoNumberKeepsTheSettingAndIsTold)
{
    // The expected values 6, 210 and 16 are KX1300H's, so the model has to be set before loading.
    ResetProgramObjects();
    g_MachineModel = "KX1300H";
    // Counts the boxes already shown, so only this load's message is compared.
    const std::size_t boxes = TestHost().BoxTexts().size();
    LoadText("Z_TOP 25,5\nXLIMIT abc\nHOMESPEED\nZLIMIT 12\n");
    EXPECT_EQ(g_ZTop, 6.0f);   // the model's
    EXPECT_EQ(g_XLimit, 210);
    // "HOMESPEED" with no value counts as no number, too.
    EXPECT_EQ(g_HomeSpeed, 16.0f);
    EXPECT_EQ(g_ZLimit, 12);
    const std::string file = JoinPath(TestDir() + "/", "ORDUNE.INI");
    std::vector<std::string> said = TestHost().BoxTexts();
    said.erase(said.begin(), said.begin() + std::ptrdiff_t(boxes));
    auto line = [&file](const char* number, const char* keyword, const char* value) {
        return WithValues(IDS_SETTINGS_NOT_A_NUMBER, {file, number, keyword, value});
    };
    // One box, not three: the lines' messages are joined by "\n" in file order. Each message
    // carries the file path, the 1-based line number, the keyword and the value as written, which
    // is "" when the value is missing.
    EXPECT_EQ(said, std::vector<std::string>{line("1", "Z_TOP", "25,5") + "\n" + line("2", "XLIMIT", "abc") + "\n" +
                                             line("3", "HOMESPEED", "")});
}

// TOOLPOS gives two X Y Z points, and slots 1 to 8 are spread evenly between them. Slot 4 lies 3/7
// of the way: X is 70 * 3/7 = 30 and Y is 140 * 3/7 = 60. Slot 1 sits at the first point and slot
// 8 at the second.
TEST(SettingsFile, ToolChangerSlotsSpreadBetweenTwoPoints)
{
    // Fills every slot with a marker, so a slot the line does not reach still shows it.
    for (auto& slot : g_ToolChangerPositions)
        slot = {-1.0f, -2.0f, -3.0f};
    LoadText("TOOLPOS 0 0 0 70 140 -7\n");
    EXPECT_EQ(g_ToolChangerPositions[0].x, -1.0f);  // slot 0 is not the changer's
    EXPECT_EQ(g_ToolChangerPositions[1].y, 0.0f);
    EXPECT_FLOAT_EQ(g_ToolChangerPositions[4].x, 30.0f);
    EXPECT_FLOAT_EQ(g_ToolChangerPositions[4].y, 60.0f);
    EXPECT_FLOAT_EQ(g_ToolChangerPositions[4].z, -3.0f);
    EXPECT_FLOAT_EQ(g_ToolChangerPositions[8].y, 140.0f);

    // Four numbers: X has both ends, Y and Z keep their values.
    LoadText("TOOLPOS 7 8 9 14\n");
    EXPECT_FLOAT_EQ(g_ToolChangerPositions[8].x, 14.0f);
    EXPECT_FLOAT_EQ(g_ToolChangerPositions[8].y, 140.0f);
    EXPECT_FLOAT_EQ(g_ToolChangerPositions[4].z, -3.0f);
}

// A directory that does not exist: LoadSettings returns 0, shows one box with the path and the C
// library's text for ENOENT, and creates no text window. KX1600's scale of 500 shows that the
// model defaults were still applied.
TEST(SettingsFile, MissingFileReportsAndKeepsTheModelDefaults)
{
    g_MachineModel = "KX1600";
    g_SystemDir = TestDir() + "/nowhere/";
    int groupOff = 0, t1Step = 4;
    EXPECT_EQ(LoadSettings({groupOff, t1Step}), 0);
    // Which file, and why.
    EXPECT_EQ(TestHost().BoxTexts(), (std::vector<std::string>{"無法讀取系統設定檔 !\n" + TestDir() + "/nowhere/" +
                                                               g_SettingsFileName + ": " +
                                                               std::strerror(ENOENT)}));
    EXPECT_EQ(g_XYPulsesPerMM, 500.0f);
    EXPECT_FALSE(g_SettingsTextWnd.m_Created);
}

// Written in lower case, the file is still found. It opens a hidden window captioned SYSTEM_INI
// whose text is marked unmodified.
TEST(SettingsFile, FileNameIsFoundWithoutRegardToCaseAndTheTextIsUnmodified)
{
    g_SystemDir = TestDir() + "/";
    std::ofstream(TestDir() + "/ordune.ini") << "ZLIMIT 44\n";
    int groupOff = 0, t1Step = 4;
    ASSERT_EQ(LoadSettings({groupOff, t1Step}), 1);
    EXPECT_EQ(g_ZLimit, 44);
    EXPECT_TRUE(g_SettingsTextWnd.m_Created);
    EXPECT_EQ(g_SettingsTextWnd.Caption(), "SYSTEM_INI");
    EXPECT_FALSE(g_SettingsTextWnd.IsVisible());
    EXPECT_FALSE(g_SettingsTextWnd.Edit().GetModify());
    // A second reading replaces the text.
    LoadText("ZLIMIT 45\n");
    // A second load replaces the window's text instead of appending to it.
    EXPECT_EQ(SettingsLines(), (std::vector<std::string>{"ZLIMIT 45"}));
}

// TargetCount from the registry is held to 0..20: 25 gives 20 and -3 gives 0. Each target takes
// two points, so a count of 2 loads points 0 to 3 from TC_x0..TC_x3, and every later point stays
// 0.
TEST(SettingsFile, VisionTargetsAreReloadedWithinTheTable)
{
    struct Case {
        int stored;
        int count;
    } cases[] = {{2, 2}, {25, 20}, {-3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // The reset clears the points a previous case loaded, so the zero check holds.
        ResetProgramObjects();
        RegSetInt("TargetCount", c.stored);
        for (int i = 0; i < 50; ++i) {
            RegSetDouble("TC_x" + std::to_string(i), i + 0.5);
            RegSetDouble("TC_y" + std::to_string(i), -i);
        }
        LoadText("");
        EXPECT_EQ(g_TargetCount, c.count);
        for (int i = 0; i < VISION_TARGET_POINTS; ++i) {
            const CDPoint& p = g_TargetPoints[static_cast<std::size_t>(i)];
            EXPECT_EQ(p.x, i < 2 * c.count ? i + 0.5 : 0.0) << i;
        }
    }
}

// LoadProgramOptions writes the default ORDUNE.INI into an empty system directory. That file reads
// without any box, keeps the model's 160 and has a "LANGUAGE $CHINESE" line.
TEST(SettingsFile, TheSystemDirectoryIsSeededWithTheDefaultFile)
{
    g_SystemDir = TestDir() + "/system/";
    ASSERT_EQ(LoadProgramOptions(), 1);
    ASSERT_TRUE(std::filesystem::exists(g_SystemDir + "ORDUNE.INI"));

    // The default file reads without a message and offers the languages.
    g_MachineModel = "KX1300H";
    int groupOff = 0, t1Step = 4;
    ASSERT_EQ(LoadSettings({groupOff, t1Step}), 1);
    EXPECT_TRUE(TestHost().Boxes().empty());
    EXPECT_EQ(g_MachineModel, "KX1300H");
    EXPECT_EQ(g_XYPulsesPerMM, 160.0f);
    EXPECT_GE(g_SettingsTextWnd.Edit().FindLine("LANGUAGE $CHINESE"), 0);

    // A file the user has, in any case of its name, is kept.
    std::filesystem::remove(g_SystemDir + "ORDUNE.INI");
    std::ofstream(g_SystemDir + "Ordune.ini") << "ZLIMIT 1\n";
    // SeedSystemDir still returns true, but an existing file whose name differs only in case stops
    // it from writing ORDUNE.INI.
    EXPECT_TRUE(SeedSystemDir(g_SystemDir));
    EXPECT_FALSE(std::filesystem::exists(g_SystemDir + "ORDUNE.INI"));
}
