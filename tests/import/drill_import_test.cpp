// Drill import: drill files into the hole list, the unit check, the order by
// diameter and the tool sizes of CAD drill reports.
#include "document/velm_doc.h"
#include "geometry/value_stacks.h"
#include "import/drill_import.h"
#include "import/drill_fixture.h"
#include "records/board_records.h"
#include "resource_ids.h"
#include "settings/drill_format_dlg.h"
#include "settings/work_order_dlg.h"
#include "support/scripted_host.h"
#include "support/test_paths.h"
#include "ui/line_store.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

class DrillImport : public testing::Test {
protected:
    void SetUp() override { doc = std::make_unique<CVelmDoc>(); }

    static std::string WriteFile(const std::string& name, const std::string& text)
    {
        std::string path = TestDir() + "/" + name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // The program `text` as a file of its own, ended by M30 unless it has
    // one (a file without its end is told of as maybe cut short).
    std::string Load(const std::string& text, const std::string& name = "board.drl")
    {
        const bool ends = text.find("M30") != std::string::npos || text.find("%FS") != std::string::npos;
        return LoadAsWritten(ends ? text : text + "M30\n", name);
    }
    std::string LoadAsWritten(const std::string& text, const std::string& name = "board.drl")
    {
        std::string path = WriteFile(name, text);
        doc->LoadDrillFile(path);
        return path;
    }
    // Tool number, diameter and hole count of every tool, in list order.
    struct Tool {
        int number;
        float diameter;
        std::size_t holes;
    };
    static std::vector<Tool> Tools()
    {
        std::vector<Tool> tools;
        for (const auto& tool : g_HoleList)
            tools.push_back({tool->toolNumber, tool->diameter, tool->holes.size()});
        return tools;
    }
    static void ExpectTools(const std::vector<Tool>& expected)
    {
        const auto tools = Tools();
        ASSERT_EQ(tools.size(), expected.size());
        for (std::size_t i = 0; i < tools.size(); ++i) {
            EXPECT_EQ(tools[i].number, expected[i].number) << "tool " << i;
            EXPECT_NEAR(tools[i].diameter, expected[i].diameter, 0.01) << "tool " << i;
            EXPECT_EQ(tools[i].holes, expected[i].holes) << "tool " << i;
        }
    }

    std::unique_ptr<CVelmDoc> doc;
};

}  // namespace

TEST_F(DrillImport, ToolsAndHolesSortedByDiameter)
{
    int zoomed = 0;
    doc->m_ViewHooks.zoomToFit = [&] { ++zoomed; };
    Load("M48\r\nINCH,LZ\r\nT1C0.040\r\nT2C0.020\r\n%\r\nT1\r\nX01Y01\r\nX02Y01\r\nT2\r\n"
         "X03Y03\r\nT1\r\nX04Y04\r\nM30");
    ExpectTools({{2, 20.0f, 1}, {1, 40.0f, 3}});
    EXPECT_EQ(*g_HoleList[1]->holes[2], CDPoint(4000, 4000));
    EXPECT_EQ(*g_HoleList[0]->holes[0], CDPoint(3000, 3000));
    EXPECT_EQ(g_HoleList[0]->mode, 1);
    EXPECT_EQ(g_ToolSizes[1], 40.0f);
    EXPECT_EQ(g_ToolSizes[2], 20.0f);
    EXPECT_EQ(g_DrillDataSet, 1);
    EXPECT_EQ(zoomed, 1);
}

// Words in lower case are read as in upper case: a file written so gives
// the same tools and holes, with the same message, as its twin.
TEST_F(DrillImport, LowerCaseWordsAreReadAsUpperCase)
{
    const std::string upper =
        "M48\r\nINCH,TZ\r\nT1C0.0300\r\nT2C0.0400\r\n%\r\nT1\r\nX0100Y0200\r\nX0300Y0200\r\nT2\r\n"
        "X0500Y0500\r\nM30\r\n";
    std::string lower = upper;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::vector<std::vector<CDPoint>> holes[2];
    std::vector<std::string> said[2];
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass ? "lower case" : "upper case");
        SetFreshDrillFormat(1);
        const std::size_t boxes = TestHost().BoxTexts().size();
        Load(pass ? lower : upper);
        ExpectTools({{1, 30.0f, 2}, {2, 40.0f, 1}});
        for (const auto& tool : g_HoleList) {
            holes[pass].emplace_back();
            for (const auto& hole : tool->holes)
                holes[pass].back().push_back(*hole);
        }
        const std::vector<std::string> texts = TestHost().BoxTexts();
        said[pass].assign(texts.begin() + static_cast<std::ptrdiff_t>(boxes), texts.end());
    }
    EXPECT_EQ(holes[0], holes[1]);
    EXPECT_EQ(said[0], said[1]);
}

TEST_F(DrillImport, SortHolesKeepsEqualSizesInOrder)
{
    for (auto [number, diameter] : {std::pair{1, 40.0f}, {2, 20.0f}, {3, 40.0f}, {4, 20.0f}}) {
        auto tool = std::make_unique<CDrillTool>();
        tool->toolNumber = number;
        tool->diameter = diameter;
        tool->holes.push_back(std::make_unique<CDPoint>(number, 0));
        g_HoleList.push_back(std::move(tool));
    }
    CDrillTool* firstNode = g_HoleList[0].get();
    doc->SortHoles();
    ExpectTools({{2, 20.0f, 1}, {4, 20.0f, 1}, {1, 40.0f, 1}, {3, 40.0f, 1}});
    EXPECT_EQ(g_HoleList[0].get(), firstNode);  // contents move, nodes stay
    EXPECT_EQ(g_HoleList[0]->holes[0]->x, 2.0);
}

TEST_F(DrillImport, TheUnitCheckScalesBareMillimetresAndInches)
{
    struct Case {
        const char* sizes;  // tool lines
        float first, second;
    };
    const Case cases[] = {
        // 0.8 and 1.0 "mil" on average: millimetres.
        {"T1C.0008\nT2C.001\n", 31.496f, 39.37f},
        // 0.035 and 0.040 on average: inches.
        {"T1C.000035\nT2C.00004\n", 35.0f, 40.0f},
        // Plausible mil stay.
        {"T1C0.035\nT2C0.040\n", 35.0f, 40.0f},
    };
    for (const Case& c : cases) {
        g_ToolSizes.fill(0.0f);
        Load(std::string(c.sizes) + "T1\nX01Y01\nT2\nX02Y02\n");
        ExpectTools({{1, c.first, 1}, {2, c.second, 1}});
        EXPECT_NEAR(g_ToolSizes[2], c.second, 0.01) << c.sizes;
    }
}

TEST_F(DrillImport, HolesBeforeAToolAndToolsWithoutHoles)
{
    // Holes before any tool go to a tool 1 of size 1.0, which the unit check
    // then reads as millimetres.
    Load("X01Y01\nX02Y02\n");
    ExpectTools({{1, 39.37f, 2}});

    // A file of tool lines only has no mean hole size: its sizes stay.
    g_ToolSizes.fill(0.0f);
    Load("T1C0.035\nT2C0.040\n");
    ExpectTools({{1, 35.0f, 0}, {2, 40.0f, 0}});

    // A tool without holes does not move the mean of those with holes.
    g_ToolSizes.fill(0.0f);
    Load("T1C0.035\nT2C.000008\nT2\nX01Y01\n");
    ExpectTools({{2, 8.0f, 1}, {1, 35000.0f, 0}});
}

TEST_F(DrillImport, RepeatLinesAddHolesStepByStep)
{
    Load("T1C0.030\nX01Y01\nR3X005Y0\nX0Y01\nR0X01\n");
    ASSERT_EQ(g_HoleList.size(), 1u);
    std::vector<CDPoint> holes;
    for (const auto& hole : g_HoleList[0]->holes)
        holes.push_back(*hole);
    EXPECT_EQ(holes, (std::vector<CDPoint>{{1000, 1000}, {1500, 1000}, {2000, 1000},
                                           {2500, 1000}, {0, 1000}}));
}

TEST_F(DrillImport, TheOriginOfG93IsAdded)
{
    Load("T1C0.030\nG93X01Y02\nX01Y01\n");
    ASSERT_EQ(g_HoleList.size(), 1u);
    EXPECT_EQ(*g_HoleList[0]->holes[0], CDPoint(2000, 3000));
}

// Tools beyond the size table keep the size their definition gives, without
// a word; only a tool the file gives no size is told of, with what it got.
TEST_F(DrillImport, ToolsBeyondTheSizeTableAreToldOfOnlyWithoutASize)
{
    Load("T120C0.050\nT7C0.030\n%\nT120\nX01Y01\nT7\nX02Y02\n");
    ExpectTools({{7, 30.0f, 1}, {120, 50.0f, 1}});
    EXPECT_TRUE(TestHost().Boxes().empty());

    Load("M48\nINCH,TZ\nT7C0.030\n%\nT7\nX01Y01\nT130\nX02Y02\n");
    ExpectTools({{130, 0.0f, 1}, {7, 30.0f, 1}});
    ASSERT_EQ(TestHost().Boxes().size(), 1u);
    const std::string& text = TestHost().Boxes()[0].text;
    EXPECT_NE(text.find("T130"), std::string::npos) << text;
    EXPECT_NE(text.find(" 7 "), std::string::npos) << text;   // its line
    EXPECT_NE(text.find(" 0 "), std::string::npos) << text;   // the size it keeps
}

// A Gerber drill drawing (parameters, apertures, flashes) is no Excellon
// program: refused by name, the holes loaded before stay.
TEST_F(DrillImport, AGerberFileGivenAsDrillFileIsRefusedByName)
{
    Load("T1C0.030\nX01Y01\n");
    const std::string gerber = Load("G04 drill drawing*\n%FSLAX24Y24*%\n%MOIN*%\n"
                                    "%ADD10C,0.0280*%\nD10*\nX10000Y5000D03*\nX12000Y5000D03*\nM02*\n",
                                    "drill.gbr");
    ASSERT_EQ(TestHost().BoxTexts().size(), 1u);
    EXPECT_EQ(TestHost().BoxTexts()[0],
              gerber + ": 這是 Gerber 檔, 不是 Excellon 鑽孔檔 ! 未讀取。");
    ExpectTools({{1, 30.0f, 1}});
}

// M30 ends the program: a hole after it is no part of the board.
// Canned text (M97, M98) is drilled in the machine's own letters and a
// routed arc (G02, G03) cuts along a circle: the file is refused at the
// line of either, naming it, and the holes loaded before stay.
TEST_F(DrillImport, ProgramEndCannedTextAndRoutedArcs)
{
    // What follows M30 is not drilled, but never dropped in silence: a lone
    // hole after it, or a second program joined to the first, is told of
    // with both lines. A comment or a blank after it is nothing to tell.
    struct After {
        const char* text;
        long line;  // where what was not read begins; 0: nothing told
    } afters[] = {
        {"X02Y02\n", 8},
        {"\n; the end\nM48\nINCH,TZ\nT1C0.040\n%\nT1\nX03Y03\nM30\n", 10},
        {"\n; the end\n\n", 0},
    };
    for (const After& a : afters) {
        SCOPED_TRACE(a.text);
        const std::size_t before = TestHost().BoxTexts().size();
        const std::string path = Load(std::string("M48\nINCH,TZ\nT1C0.030\n%\nT1\nX01Y01\nM30\n") + a.text);
        ExpectTools({{1, 30.0f, 1}});
        const std::vector<std::string> texts = TestHost().BoxTexts();
        ASSERT_EQ(texts.size(), before + (a.line ? 1 : 0));
        if (a.line) {
            EXPECT_EQ(texts.back(), FormatResText(IDS_DRILL_AFTER_PROGRAM_END, path.c_str(), 7L, a.line));
        }
    }
    struct Case {
        const char* body;
        const char* named;
        long line;
    };
    const Case cases[] = {
        {"T1\nX01Y01\nM97,AB12\n", "M97", 7},
        {"T1\nX01Y01\nM98,AB12\n", "M98", 7},
        {"T1\nG00X01Y01\nM15\nG02X03Y03I01J01\nM16\n", "G02", 8},
        {"T1\nG00X01Y01\nG03X03Y03A02\n", "G03", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const std::size_t before = TestHost().BoxTexts().size();
        const std::string path = Load(std::string("M48\nINCH,TZ\nT1C0.030\n%\n") + c.body);
        ASSERT_EQ(TestHost().BoxTexts().size(), before + 1);
        const std::string text = TestHost().BoxTexts().back();
        EXPECT_NE(text.find(path + " 檔第 " + std::to_string(c.line) + " 行"), std::string::npos) << text;
        EXPECT_NE(text.find(c.named), std::string::npos) << text;
        ExpectTools({{1, 30.0f, 1}});
    }
}

// A program that stops without its end (M30, or M00 where that is no tool
// select) may have been cut short, its last line too: the holes read are
// loaded and the file is told of with that line, "X0." here being a hole
// on the Y axis that the whole line would have put elsewhere. An ended
// program is not.
TEST_F(DrillImport, AProgramThatStopsWithoutItsEndIsToldOfAsMaybeCutShort)
{
    const std::string header = "M48\nINCH,TZ\nT1C0.030\nT2C0.040\n%\n";
    struct Case {
        const char* what;
        std::string text;
        const char* dialect;
        std::size_t holes;
        long line;          // the line named; 0: nothing told
        const char* shown;  // that line as shown
    } const cases[] = {
        {"cut between two holes", header + "T1\nX01Y01\nX02Y01\n", "", 2, 8, "X02Y01"},
        {"cut inside a hole's line", header + "T1\nX01Y01\nT2\nX0.", "", 2, 9, "X0."},
        {"cut in the header", "M48\nINCH,TZ\nT1C0.0", "", 0, 3, "T1C0.0"},
        {"blank lines after the cut", header + "T1\nX01Y01\n\n  \n", "", 1, 7, "X01Y01"},
        {"ended by M30", header + "T1\nX01Y01\nM30\n", "", 1, 0, ""},
        {"ended by M00", header + "T1\nX01Y01\nM00\n", "", 1, 0, ""},
        // The variant's M00 selects the next tool.
        {"an M00 that selects a tool", "T1C0.030\nT2C0.040\nG90\nX01Y01\nM00\nX02Y02\n", "ALLEGRO", 2, 6,
         "X02Y02"},
    };
    const std::string dialect = g_CadDialect;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_CadDialect = c.dialect;
        const std::size_t before = TestHost().BoxTexts().size();
        const std::string path = LoadAsWritten(c.text);
        std::size_t holes = 0;
        for (const auto& tool : g_HoleList)
            holes += tool->holes.size();
        EXPECT_EQ(holes, c.holes);
        const std::vector<std::string> texts = TestHost().BoxTexts();
        ASSERT_EQ(texts.size(), before + (c.line ? 1 : 0));
        if (c.line) {
            EXPECT_EQ(texts.back(), FormatResText(IDS_DRILL_NO_PROGRAM_END, path.c_str(), c.line, c.shown,
                                                  static_cast<long>(c.holes)));
        }
    }
    g_CadDialect = dialect;
}

// The digits a FILE_FORMAT comment states (the last well-formed one) go with
// the unit and zeros of the unit line, before or after it; digits beyond a
// format are further decimals, never dropped.
TEST_F(DrillImport, FileFormatCommentsAndLongFields)
{
    struct Case {
        const char* name;
        const char* text;
        CDPoint hole;
    };
    const Case cases[] = {
        {"comment before INCH,TZ", "M48\n;FILE_FORMAT=2:3\nINCH,TZ\nT1C0.028\n%\nT1\nX1875Y350\n",
         {1875.0, 350.0}},
        {"comment after INCH,TZ", "M48\nINCH,TZ\n;FILE_FORMAT=2:3\nT1C0.028\n%\nT1\nX1875Y350\n",
         {1875.0, 350.0}},
        {"malformed comments pass, the last good one counts",
         "M48\n;FILE_FORMAT=4:3\n;FILE_FORMAT  4:4\n;FILE_FORMAT = 4 : garbage\n"
         ";FILE_FORMAT = 4 : f\n;FILE_FORMAT=4:4\nMETRIC,LZ\nT1C0.2\n%\nT1\nX00242Y00158255\n",
         {24.2 / 0.0254, 15.8255 / 0.0254}},
        {"a field longer than 2.4, trailing zeros left out",
         "M48\nINCH,LZ\nT1C0.028\n%\nT1\nX0012345Y01\n", {123.45, 1000.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load(c.text);
        ASSERT_EQ(g_HoleList.size(), 1u);
        ASSERT_EQ(g_HoleList[0]->holes.size(), 1u);
        EXPECT_NEAR(g_HoleList[0]->holes[0]->x, c.hole.x, 0.01);
        EXPECT_NEAR(g_HoleList[0]->holes[0]->y, c.hole.y, 0.01);
    }
    EXPECT_TRUE(TestHost().Boxes().empty());
}

TEST_F(DrillImport, AMissingOrBrokenFileLeavesTheHoleListAsItWas)
{
    Load("T1C0.030\nX01Y01\n");
    const float sizeBefore = g_ToolSizes[1];
    g_DrillDataSet = 0;

    // One message each, naming the file (and the line where there is one).
    const std::string missing = TestDir() + "/nothing.drl";
    EXPECT_EQ(doc->LoadDrillFile(missing), 0);
    ASSERT_EQ(TestHost().BoxTexts().size(), 1u);
    EXPECT_EQ(TestHost().BoxTexts()[0], "開啟檔案 DRILL 錯誤 ! " + missing);

    Load(std::string("T2C0.040\nX01Y01\nX02\0\x01\x02Y02\n", 25), "binary.drl");
    Load("T3C0.040\nX01Y01\nX0.1234567890123456789012Y01\n", "long.drl");
    // A repeat count beyond any board would fill the memory.
    Load("T4C0.040\nX01Y01\nR2000000000X01Y0\n", "repeat.drl");
    LoadAsWritten("", "empty.drl");
    std::filesystem::create_directories(TestDir() + "/folder.drl");
    EXPECT_EQ(doc->LoadDrillFile(TestDir() + "/folder.drl"), 0);
    const auto texts = TestHost().BoxTexts();
    ASSERT_EQ(texts.size(), 6u);
    EXPECT_NE(texts[1].find("binary.drl"), std::string::npos);
    EXPECT_NE(texts[1].find(" 3 "), std::string::npos);
    EXPECT_NE(texts[2].find(" 3 "), std::string::npos);
    EXPECT_NE(texts[3].find("repeat.drl"), std::string::npos);
    EXPECT_NE(texts[3].find(" 3 "), std::string::npos);
    EXPECT_NE(texts[3].find("2000000000"), std::string::npos);
    EXPECT_NE(texts[4].find("empty.drl"), std::string::npos);
    EXPECT_NE(texts[5].find("folder.drl"), std::string::npos);

    ExpectTools({{1, 30.0f, 1}});
    EXPECT_EQ(g_ToolSizes[1], sizeBefore);
    EXPECT_EQ(g_ToolSizes[2], 0.0f);
    EXPECT_EQ(g_ToolSizes[3], 0.0f);
    EXPECT_EQ(g_ToolSizes[4], 0.0f);
    EXPECT_EQ(g_DrillDataSet, 0);
}

// A number word with a stray character ("X:0100", "Y01:00", a sign alone)
// would read as 0 or as a number cut short: the file is refused at the line
// with the word, and the holes loaded before stay. A header word that only
// begins with a word's letter (TCST) is no number word.
TEST_F(DrillImport, WordsWhoseNumberCannotBeReadRefuseTheFile)
{
    Load("M48\nTCST,ON\nT1C0.030\n%\nT1\nX01Y01\n");
    ExpectTools({{1, 30.0f, 1}});
    ASSERT_TRUE(TestHost().BoxTexts().empty());
    const struct {
        const char* text;
        const char* word;
    } cases[] = {
        {"T2C0.040\nX01Y01\nX:0100Y0100\n", "X:0100"},
        {"T2C0.040\nX01Y01\nX0100Y01:00\n", "Y01:00"},
        {"T2C0.040\nX01Y01\nX0100Y-\n", "Y-"},
        {"T2C0.040\nX01Y01\nT:3\n", "T:3"},
        {"T2C0.040\nX01Y01\nT3C0,8\n", "C0,8"},
        {"T2C0.040\nX01Y01\nR2X:01\n", "X:01"},
        {"T2C0.040\nX01Y01\nG93X#1Y0\n", "X#1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::size_t before = TestHost().BoxTexts().size();
        const std::string path = Load(c.text, "junk.drl");
        ASSERT_EQ(TestHost().BoxTexts().size(), before + 1);
        EXPECT_EQ(TestHost().BoxTexts().back(),
                  "鑽孔檔 " + path + " 無法讀取: 第 3 行的字 \"" + c.word + "\" 其數字無法讀取 !");
        ExpectTools({{1, 30.0f, 1}});
        EXPECT_EQ(g_ToolSizes[2], 0.0f);
    }
}

// A tool given a new size in the body drills its later holes at that size:
// they are a tool of their own with the same number, sorted by size like
// any tool; the table keeps the number's first size. A size given before
// the tool drilled anything simply replaces the first.
TEST_F(DrillImport, AToolRedefinedInTheBodyDrillsAtTheSizeInForce)
{
    const struct {
        const char* name;
        const char* text;
        std::vector<Tool> tools;
        float table;
    } cases[] = {
        {"redefined after holes",
         "M48\nMETRIC,LZ\nT1C0.800\n%\nT1\nX1.0Y1.0\nX2.0Y1.0\nT1C1.200\nX3.0Y1.0\nM30\n",
         {{1, 31.496f, 2}, {1, 47.244f, 1}}, 31.496f},
        {"and back again",
         "M48\nMETRIC,LZ\nT1C1.200\nT2C0.500\n%\nT1\nX1.0Y1.0\nT1C0.800\nX2.0Y1.0\nT2\n"
         "X4.0Y1.0\nT1C1.200\nX3.0Y1.0\nM30\n",
         {{2, 19.685f, 1}, {1, 31.496f, 1}, {1, 47.244f, 2}}, 47.244f},
        {"redefined before any hole",
         "M48\nMETRIC,LZ\nT1C0.800\n%\nT1C1.200\nX1.0Y1.0\nX2.0Y1.0\nM30\n",
         {{1, 47.244f, 2}}, 47.244f},
        {"no header", "T1C0.030\nX01Y01\nT1C0.040\nX02Y01\nX03Y01\n",
         {{1, 30.0f, 1}, {1, 40.0f, 2}}, 30.0f},
        {"holes before any tool keep the tool 1 of size 1.0",
         "X01Y01\nT1C0.030\nX02Y01\nX03Y01\n", {{1, 1.0f, 1}, {1, 30.0f, 2}}, 30.0f},
        {"the same size again is the same tool",
         "M48\nMETRIC,LZ\nT1C0.800\n%\nT1C0.8\nX1.0Y1.0\nT1C0.800\nX2.0Y1.0\nM30\n",
         {{1, 31.496f, 2}}, 31.496f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_ToolSizes.fill(0.0f);
        Load(c.text);
        ExpectTools(c.tools);
        EXPECT_NEAR(g_ToolSizes[1], c.table, 0.01);
    }
    EXPECT_TRUE(TestHost().BoxTexts().empty());
    // The variant's tool selects (G90 the first tool, M00 the next) state
    // no size: the size of the header's last tool line is not the first
    // tool's, so nothing is redefined.
    const std::string dialect = g_CadDialect;
    g_CadDialect = "ALLEGRO";
    g_ToolSizes.fill(0.0f);
    Load("M48\nMETRIC,TZ\nT1C0.800\nT2C1.001\n%\nG90\nG05\nT1\nX1.0Y1.0\nT2\nX2.0Y1.0\n"
         "M00\nX3.0Y1.0\nM30\n");
    g_CadDialect = dialect;
    ExpectTools({{3, 0.0f, 1}, {1, 31.496f, 1}, {2, 39.409f, 1}});
    // The hole after the redefinition is the larger tool's.
    g_ToolSizes.fill(0.0f);
    Load("M48\nMETRIC,LZ\nT1C0.800\n%\nT1\nX1.0Y1.0\nT1C1.200\nX3.0Y1.0\nM30\n");
    ASSERT_EQ(g_HoleList.size(), 2u);
    EXPECT_EQ(*g_HoleList[1]->holes[0], CDPoint(3.0 / 0.0254, 1.0 / 0.0254));
}

// Holes drilled before the file gives their tool a size take the size the
// file gives it later, and the operator is told where; a tool only selected
// before its size (no hole yet) is no news.
TEST_F(DrillImport, HolesDrilledBeforeTheirSizeTakeTheLaterSizeAndAreToldOf)
{
    const struct {
        const char* name;
        const char* text;
        std::vector<Tool> tools;
        const char* message;   // after the path; null: none
    } cases[] = {
        {"sized in the body",
         "M48\nMETRIC,LZ\n%\nT1\nX1.0Y1.0\nX2.0Y1.0\nT1C0.800\nX3.0Y1.0\nM30\n",
         {{1, 31.496f, 3}},
         " 第 4 行: 刀具 T1 在檔案給出尺寸 (第 7 行) 之前已鑽孔; 這些鑽孔採用該尺寸 31.4961 mil, 請確認 !"},
        {"past the size table",
         "M48\nINCH,LZ\nT7C0.030\n%\nT105\nX1.0Y1.0\nT105C0.040\nX2.0Y1.0\nT7\nX3.0Y1.0\n",
         {{7, 30.0f, 1}, {105, 40.0f, 2}},
         " 第 5 行: 刀具 T105 在檔案給出尺寸 (第 7 行) 之前已鑽孔; 這些鑽孔採用該尺寸 40 mil, 請確認 !"},
        {"selected before its size, no hole", "M48\nINCH,LZ\nT1\nT1C0.030\n%\nT1\nX1.0Y1.0\n",
         {{1, 30.0f, 1}}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_ToolSizes.fill(0.0f);
        const std::size_t before = TestHost().BoxTexts().size();
        const std::string path = Load(c.text);
        ExpectTools(c.tools);
        ASSERT_EQ(TestHost().BoxTexts().size(), before + (c.message ? 1 : 0));
        if (c.message) {
            EXPECT_EQ(TestHost().BoxTexts().back(), path + c.message);
        }
    }
}

TEST_F(DrillImport, DeclaredFormatsLandWithOrWithoutTheAutomaticFormat)
{
    // Holes on a 50 mil grid (as many boards), so the spacing of the holes
    // alone would not tell the decimals.
    struct Case {
        const char* name;
        std::string text;
        CDPoint first;
        float size;
    };
    const Case cases[] = {
        {"metric, decimal point", "M48\nMETRIC\nT1C0.800\n%\nT1\nX12.7Y-2.54\nX13.97Y-2.54\n",
         {500, -100}, 31.496f},
        {"metric, leading zeros, 3.3", "M48\nMETRIC,LZ,000.000\nT1C0.8\n%\nT1\nX0127Y00254\n"
         "X01397Y00254\n", {500, 100}, 31.496f},
        {"metric, trailing zeros", "M48\nMETRIC,TZ\nT1C0.8\n%\nT1\nX12700Y-2540\nX13970Y-2540\n",
         {500, -100}, 31.496f},
        {"inch, trailing zeros", "M48\nINCH,TZ\nT1C0.035\n%\nT1\nX5000Y1000\nX5500Y1000\n",
         {500, 100}, 35.0f},
        // An old file naming its unit only, its fields shorter than 2.4
        // digits: the leading zeros were left out.
        {"inch by M72", "M72\nT1C0.035\nT1\nX69724Y10689\nX70224Y10689\nX70724Y11189\n",
         {6972.4, 1068.9}, 35.0f},
    };
    for (int autoFormat : {0, 1})
        for (const Case& c : cases) {
            if (!autoFormat && std::string(c.name) == "inch by M72")
                continue;   // its zero format is the settings' without detection
            SCOPED_TRACE(std::string(c.name) + (autoFormat ? ", automatic format" : ""));
            // The drill format of a fresh settings file.
            SetFreshDrillFormat(autoFormat);
            g_ToolSizes.fill(0.0f);
            const std::string path = WriteFile("declared.drl", c.text + std::string("M30\n"));
            doc->DetectDrillFormat(path);
            doc->LoadDrillFile(path);
            ASSERT_EQ(g_HoleList.size(), 1u);
            ASSERT_FALSE(g_HoleList[0]->holes.empty());
            EXPECT_NEAR(g_HoleList[0]->holes[0]->x, c.first.x, 0.1);
            EXPECT_NEAR(g_HoleList[0]->holes[0]->y, c.first.y, 0.1);
            EXPECT_NEAR(g_HoleList[0]->diameter, c.size, 0.01);
        }
    EXPECT_TRUE(TestHost().Boxes().empty());
}

TEST_F(DrillImport, AMetricFileThatDoesNotSaySoTakesItsSizesInTheDetectedUnit)
{
    // Holes on a 2.54 mm grid, drills of 0.8 and 1.0 mm; no line of the
    // file names its unit. The automatic format finds millimetres from the
    // steps, and the sizes must come in that unit as the positions do.
    struct Case {
        const char* name;
        const char* text;
    };
    const Case cases[] = {
        {"decimal points", "M48\nT1C0.8\nT2C1.0\n%\nT1\nX2.54Y2.54\nX5.08Y2.54\nX7.62Y2.54\n"
                           "X10.16Y2.54\nT2\nX2.54Y7.62\nX5.08Y7.62\nX7.62Y7.62\nM30\n"},
        {"3.3 digits, every zero kept", "M48\nT1C0.8\nT2C1.0\n%\nT1\nX002540Y002540\n"
                                        "X005080Y002540\nX007620Y002540\nX010160Y002540\nT2\n"
                                        "X002540Y007620\nX005080Y007620\nX007620Y007620\nM30\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetFreshDrillFormat(1);
        g_ToolSizes.fill(0.0f);
        const std::string path = WriteFile("unnamed-unit.drl", c.text);
        doc->DetectDrillFormat(path);
        doc->LoadDrillFile(path);
        ExpectTools({{1, 31.496f, 4}, {2, 39.37f, 3}});
        EXPECT_NEAR(g_ToolSizes[1], 31.496f, 0.01);
        EXPECT_NEAR(g_ToolSizes[2], 39.37f, 0.01);
        std::vector<CDPoint> row;
        for (const auto& hole : g_HoleList[0]->holes)
            row.push_back(*hole);
        ASSERT_EQ(row.size(), 4u);
        for (std::size_t i = 0; i < row.size(); ++i) {
            EXPECT_NEAR(row[i].x, 100.0 * double(i + 1), 0.01) << "hole " << i;
            EXPECT_NEAR(row[i].y, 100.0, 0.01) << "hole " << i;
        }
    }
    EXPECT_TRUE(TestHost().Boxes().empty());
}

TEST_F(DrillImport, ReportsGiveTheToolSizes)
{
    const std::string drill = "T1C0.001\nT2C0.001\n%\nT1\nX01Y01\nX02Y01\nT2\nX03Y01\n";
    struct Case {
        const char* dialect;
        const char* reportName;
        const char* report;
        float first, second;
    };
    const Case cases[] = {
        {"PROTEL", "job.v2/board.DRR",
         "Drill report\nTool  Hole Size  Count\n---\n\nT1 0.8 2\nT2 1.0 1\n--------\nT3 9 1\n",
         31.496f, 39.37f},
        // The report as the CAD tool writes it: the rule right under the
        // heading, the first tool right under the rule.
        {"PROTEL", "job.v2/board.drr",
         kProtelDrillReport, 31.496f, 39.37f},
        // An older report of the same dialect, in mil.
        {"PROTEL", "job.v2/board.drr",
         "NCDrill File Report For: board.PCB 11-Dec-2026 09:41:07\n\n"
         "Layer Pair : TopLayer to BottomLayer\nASCII File : board.TXT\nEIA File : board.DRL\n\n"
         "Tool  Hole Size    Hole Count   Plated   Tool Travel\n"
         "------------------------------------------------------------\n"
         "T1    31mil (0.7874mm)   2                0.10 Inch (2.54 mm)\n"
         "T2    40mil (1.016mm)    1                0.00 Inch (0.00 mm)\n"
         "------------------------------------------------------------\n"
         "Totals                   3\n",
         31.0f, 40.0f},
        // Rows that name their unit are taken in it: vias of 6 and 8 mil,
        // whose mean (below 10) would read them as millimetres.
        {"PROTEL", "job.v2/board.drr",
         "Tool  Hole Size    Hole Count   Plated   Tool Travel\n"
         "------------------------------------------------------------\n"
         "T1    6mil (0.1524mm)    2                0.10 Inch (2.54 mm)\n"
         "T2    8mil (0.2032mm)    1                0.00 Inch (0.00 mm)\n"
         "------------------------------------------------------------\n",
         6.0f, 8.0f},
        // Written with decimal commas: read up to the comma, 0.8 mm was 0
        // and 1.2 mm 1 mm.
        {"PROTEL", "job.v2/board.drr",
         "Tool       Hole Size             Hole Count\n"
         "------------------------------------------------------------\n"
         "T1         0,8mm (31,496mil)     2\n"
         "T2         1,2mm (47,244mil)     1\n"
         "------------------------------------------------------------\n",
         31.496f, 47.244f},
        {"PADS", "job.v2/board.rep", "Tool list\n\n\n1 0,6 2\n2 0,9 1\n", 23.622f, 35.433f},
        {"ORCAD", "job.v2/board.dts", "x\nTOOL SPEED FEED\n\n\nT1 30 2\nT2 40.5 1\n", 30.0f,
         40.5f},
        {"PADS", "job.v2/board.rep", "Tool list\n\n\n1 0.6 2\n2 0.9 1\n", 23.622f, 35.433f},
        // A row shorter than 11 characters ends the table: tool 2 keeps its size.
        {"WORKBENCH", "job.v2/board.rep", "Tool Size Count\n\n1     35.0    2\n2  0.9\n", 35.0f,
         39.37f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dialect) + ": " + c.report);
        std::filesystem::remove_all(TestDir() + "/job.v2");
        g_ToolSizes.fill(0.0f);
        g_CadDialect = c.dialect;
        const std::string path = Load(drill, "job.v2/board.drl");
        WriteFile(c.reportName, c.report);
        doc->ReadDrillReport(path);
        ExpectTools({{1, c.first, 2}, {2, c.second, 1}});
    }
    // A row whose size is no number sizes nothing: the tool keeps its own,
    // not a size of 0.
    g_CadDialect = "PADS";
    std::filesystem::remove_all(TestDir() + "/job.v2");
    g_ToolSizes.fill(0.0f);
    const std::string path = Load(drill, "job.v2/board.drl");
    const float own = g_HoleList[0]->diameter;
    WriteFile("job.v2/board.rep", "Tool list\n\n\n1 n/a 2\n2 0.9 1\n");
    doc->ReadDrillReport(path);
    ExpectTools({{2, 35.433f, 1}, {1, own, 2}});
    // PROTEL clears the table first: 1.25 mm for tools 0 and 30.
    g_CadDialect = "PROTEL";
    WriteFile("job.v2/board.drr", "Hole Size\n\n\nT1 0.8\n");
    doc->ReadDrillReport(TestDir() + "/job.v2/board.drl");
    EXPECT_NEAR(g_ToolSizes[30], 49.2126, 0.0001);
    EXPECT_NEAR(g_ToolSizes[0], 49.2126, 0.0001);
}

TEST_F(DrillImport, ReportsOfOtherDialectsOrMissingOnesChangeNothing)
{
    const std::string path = Load("T1C0.030\nX01Y01\n");
    for (const char* dialect : {"CSI", "PROTEL"}) {
        g_CadDialect = dialect;
        doc->ReadDrillReport(path);
        ExpectTools({{1, 30.0f, 1}});
        EXPECT_EQ(g_ToolSizes[1], 30.0f);
    }
    EXPECT_TRUE(TestHost().BoxTexts().empty());
}

TEST_F(DrillImport, ReportRowsBeyondTheTableAreReportedAndLeftOut)
{
    const std::string path = Load("T1C0.030\nT2C0.040\n%\nT1\nX01Y01\nT2\nX01Y01\n");
    g_CadDialect = "PADS";
    WriteFile("board.rep", "Tool\n\n\n1 32\n250 99\n");
    doc->ReadDrillReport(path);
    // Tool 2 is not in the report and keeps its size.
    ExpectTools({{1, 32.0f, 1}, {2, 40.0f, 1}});
    ASSERT_EQ(TestHost().BoxTexts().size(), 1u);
    EXPECT_NE(TestHost().BoxTexts()[0].find("T250"), std::string::npos);
}

// Excellon pattern repeats: M25 starts a pattern, M01 ends it, each M02
// places it again at an offset that adds to the last placement's (M26 at an
// offset from the pattern's own place), with M70 exchanging the axes and
// M80, M90 mirroring X, Y for that placement; M08 ends the repeats. gerbv
// reads none of this (it warns of each code as unsupported and drills the
// M02 offsets as holes); the holes here are those the Excellon definition
// places.
TEST_F(DrillImport, PatternRepeatsPlaceThePatternAgain)
{
    using Points = std::vector<CDPoint>;
    struct Case {
        const char* name;
        const char* body;   // after "M48/INCH,LZ/T1C0.035/%/T1"
        Points holes;
    };
    const Case cases[] = {
        {"M02 offsets add up", "M25\nX1.0Y1.0\nX2.0Y1.0\nM01\nM02X0.5Y0\nM02X0Y0.5\nM08\nM30\n",
         {{1000, 1000}, {2000, 1000}, {1500, 1000}, {2500, 1000}, {1500, 1500}, {2500, 1500}}},
        {"M26 offsets do not", "M25\nX1.0Y1.0\nX2.0Y1.0\nM01\nM26X0.5Y0\nM26X0Y0.5\nM08\nM30\n",
         {{1000, 1000}, {2000, 1000}, {1500, 1000}, {2500, 1000}, {1000, 1500}, {2000, 1500}}},
        // Mirrors and the exchange hold for their placement only; the hole
        // after M08 stands where it says.
        {"mirrors and exchange",
         "M25\nX1.0Y2.0\nM01\nM02X10.0Y0M80\nM02X0Y10.0M70\nM02X0Y10.0M90\nM08\nX3.0Y3.0\nM30\n",
         {{1000, 2000}, {9000, 2000}, {12000, 11000}, {11000, 18000}, {3000, 3000}}},
        // A pattern in incremental steps starts from the placement each time;
        // a hole on the placement itself is a hole too.
        {"incremental pattern", "G91\nM25\nX0Y0\nX0.1Y0\nM01\nM02X1.0Y0\nM08\nM30\n",
         {{0, 0}, {100, 0}, {1000, 0}, {1100, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_ToolSizes.fill(0.0f);
        Load(std::string("M48\nINCH,LZ\nT1C0.035\n%\nT1\n") + c.body);
        ASSERT_EQ(g_HoleList.size(), 1u);
        EXPECT_NEAR(g_HoleList[0]->diameter, 35.0f, 0.01);
        Points holes;
        for (const auto& hole : g_HoleList[0]->holes)
            holes.push_back(*hole);
        ASSERT_EQ(holes.size(), c.holes.size());
        for (std::size_t i = 0; i < holes.size(); ++i) {
            EXPECT_NEAR(holes[i].x, c.holes[i].x, 1.0) << "hole " << i;
            EXPECT_NEAR(holes[i].y, c.holes[i].y, 1.0) << "hole " << i;
        }
    }
    EXPECT_TRUE(TestHost().Boxes().empty());
}

// A repeat that has no pattern to place, or would place it beyond any
// board, refuses the file at its line; the holes loaded before stay.
TEST_F(DrillImport, PatternRepeatsThatCannotBeMadeRefuseTheFile)
{
    Load("T1C0.030\nX01Y01\n");
    std::string many = "M48\nINCH,LZ\nT1C0.035\n%\nT1\nM25\nX1.0Y1.0\nM01\n";
    for (int i = 0; i < 4200; ++i)
        many += "M02X0.01Y0\n";
    std::string large = "M48\nINCH,LZ\nT1C0.035\n%\nT1\nM25\n";
    for (int i = 0; i < 100; ++i)
        large += "X0." + std::to_string(10 + i) + "Y0\n";
    large += "M01\n";
    for (int i = 0; i < 1200; ++i)
        large += "M02X0Y0.001\n";
    std::string busy = "M48\nINCH,LZ\nT1C0.035\n%\nT1\nM25\nX1.0Y1.0\n";
    for (int i = 0; i < 298; ++i)
        busy += "; no hole\n";
    busy += "M01\n";
    for (int i = 0; i < 4000; ++i)
        busy += "M02X0.01Y0\n";
    struct Case {
        const char* name;
        std::string text;
        const char* message;   // after the path
    };
    const Case cases[] = {
        {"no pattern before the repeat", "T1C0.035\nM25\nX1.0Y1.0\nM02X0.5Y0\nM01\n",
         " 無法讀取: 第 4 行重複圖樣 (M02 或 M26), 但沒有偏移量 (X, Y) 或其前沒有完整的圖樣 "
         "(M25 到 M01) !"},
        {"a repeat without an offset", "T1C0.035\nM25\nX1.0Y1.0\nM01\nM02M80\n",
         " 無法讀取: 第 5 行重複圖樣 (M02 或 M26), 但沒有偏移量 (X, Y) 或其前沒有完整的圖樣 "
         "(M25 到 M01) !"},
        {"a repeat after M08", "T1C0.035\nM25\nX1.0Y1.0\nM01\nM02X1.0Y0\nM08\nM02X1.0Y0\n",
         " 無法讀取: 第 7 行重複圖樣 (M02 或 M26), 但沒有偏移量 (X, Y) 或其前沒有完整的圖樣 "
         "(M25 到 M01) !"},
        // The 4097th repeat, on line 8 + 4097.
        {"more repeats than the bound", many,
         " 無法讀取: 第 4105 行的圖樣重複 (M02 或 M26) 超過 4096 次重複、100000 個重複鑽孔或 "
         "1000000 個重複行, 或無止盡地重複自己 !"},
        // 100 holes a placement: the 1001st placement, on line 107 + 1001.
        {"more repeated holes than the bound", large,
         " 無法讀取: 第 1108 行的圖樣重複 (M02 或 M26) 超過 4096 次重複、100000 個重複鑽孔或 "
         "1000000 個重複行, 或無止盡地重複自己 !"},
        // 300 lines a placement, one hole: the 3334th placement, on line
        // 306 + 3334, reads the millionth line again.
        {"more repeated lines than the bound", busy,
         " 無法讀取: 第 3640 行的圖樣重複 (M02 或 M26) 超過 4096 次重複、100000 個重複鑽孔或 "
         "1000000 個重複行, 或無止盡地重複自己 !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = TestHost().BoxTexts().size();
        const std::string path = Load(c.text, "pattern.drl");
        ASSERT_EQ(TestHost().BoxTexts().size(), before + 1);
        EXPECT_EQ(TestHost().BoxTexts().back(), "鑽孔檔 " + path + c.message);
        ExpectTools({{1, 30.0f, 1}});
        // A refusal inside a repetition leaves the interpreter's stacks as
        // it found them.
        EXPECT_EQ(FloatStack1Count(), 0);
        EXPECT_EQ(FloatStack2Count(), 0);
        EXPECT_EQ(PointStackCount(), 0);
    }
}

// A tool the file gives no size takes the size a comment states for it in
// a named unit; the operator is told once a tool what its holes got, also
// where no comment gave one.
TEST_F(DrillImport, ToolsWithoutASizeTakeTheSizeTheirCommentStates)
{
    struct Case {
        const char* name;
        const char* text;
        float size;            // mil
        const char* message;   // after the path
    };
    const Case cases[] = {
        {"millimetres", "M48\n; T1 0.800mm\nINCH,LZ\nT1\n%\nT1\nX1.0Y1.0\nX2.0Y1.0\nM30\n", 31.496f,
         " 第 4 行: 鑽孔檔未給刀具 T1 尺寸; 採用註解為它寫出的尺寸 0.800mm (第 2 行): 31.5 mil。"},
        {"inches, tool with a leading zero", ";T01 0.0315in\nT1\nX01Y01\nX02Y01\n", 31.5f,
         " 第 2 行: 鑽孔檔未給刀具 T1 尺寸; 採用註解為它寫出的尺寸 0.0315in (第 1 行): 31.5 mil。"},
        {"no comment", "M48\nINCH,LZ\nT1\n%\nT1\nX1.0Y1.0\n", 0.0f,
         " 第 3 行: 鑽孔檔未給刀具 T1 尺寸, 也沒有註解為它寫出單一尺寸; 其鑽孔尺寸保持為 0 !"},
        {"comments that disagree", ";T1 0.8mm\n;T1 1.0mm\nT1\nX01Y01\n", 0.0f,
         " 第 3 行: 鑽孔檔未給刀具 T1 尺寸, 也沒有註解為它寫出單一尺寸; 其鑽孔尺寸保持為 0 !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_ToolSizes.fill(0.0f);
        const std::size_t before = TestHost().BoxTexts().size();
        const std::string path = Load(c.text);
        ASSERT_EQ(g_HoleList.size(), 1u);
        EXPECT_EQ(g_HoleList[0]->toolNumber, 1);
        EXPECT_NEAR(g_HoleList[0]->diameter, c.size, 0.01);
        EXPECT_NEAR(g_ToolSizes[1], c.size, 0.01);
        ASSERT_EQ(TestHost().BoxTexts().size(), before + 1);
        EXPECT_EQ(TestHost().BoxTexts().back(), path + c.message);
    }

    // A tool with a size of its own keeps it, without a word.
    g_ToolSizes.fill(0.0f);
    const std::size_t before = TestHost().BoxTexts().size();
    Load("; T1 0.800mm\nT1C0.035\nX01Y01\n");
    ExpectTools({{1, 35.0f, 1}});
    EXPECT_EQ(TestHost().BoxTexts().size(), before);

    // Where the load's words wait for the drill report (as a new job's
    // load does), a tool the report sizes is not told of.
    g_ToolSizes.fill(0.0f);
    const std::string dialect = g_CadDialect;
    g_CadDialect = "PADS";
    const std::string path =
        WriteFile("sized.drl", "M48\nINCH,LZ\nT1\nT2\n%\nT1\nX1.0Y1.0\nT2\nX2.0Y1.0\nM30\n");
    WriteFile("sized.rep", "Tool list\n\n\n1 0.6 1\n");
    CDrillLoadNotes notes;
    ASSERT_TRUE(LoadDrillFile(path, g_HoleList, nullptr, nullptr, &notes));
    doc->ReadDrillReport(path);
    g_CadDialect = dialect;
    TellDrillLoad(notes);
    ExpectTools({{2, 0.0f, 1}, {1, 23.622f, 1}});
    ASSERT_EQ(TestHost().BoxTexts().size(), before + 1);
    EXPECT_EQ(TestHost().BoxTexts().back(),
              path + " 第 4 行: 鑽孔檔未給刀具 T2 尺寸, 也沒有註解為它寫出單一尺寸; 其鑽孔尺寸保持為 0 !");
}

// A tool-table line states the unit of its size: MILS, MM or INCH.
TEST_F(DrillImport, ToolTableLinesTakeTheUnitTheyState)
{
    struct Case {
        const char* line;
        float size;   // mil
    };
    const Case cases[] = {
        {"T1 Holesize 1. = 0.800000 Tolerance = +0.000000/-0.000000 PLATED MM Quantity = 2",
         31.496f},
        {";Holesize 1. = 0.800000 Tolerance = +0.000000/-0.000000 PLATED MM Quantity = 2", 31.496f},
        {"T1 Holesize 1. = 35.000000 Tolerance = +0.000000/-0.000000 PLATED MILS Quantity = 2",
         35.0f},
        {"T1 Holesize 1. = 0.040000 Tolerance = +0.000000/-0.000000 PLATED INCH Quantity = 2",
         40.0f},
        // A small drill in mil is no size the unit check may take for inches.
        {"T1 Holesize 1. = 5.000000 Tolerance = +0.000000/-0.000000 PLATED MILS Quantity = 2",
         5.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        g_ToolSizes.fill(0.0f);
        Load(std::string(c.line) + "\n%\nT1\nX01Y01\nX02Y01\n");
        ExpectTools({{1, c.size, 2}});
        EXPECT_NEAR(g_ToolSizes[1], c.size, 0.01);
    }
    EXPECT_TRUE(TestHost().Boxes().empty());
}
