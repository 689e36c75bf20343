// The aperture table: FILETYPE templates of the shipped settings file read
// against a sample of each dialect, the aperture-wheel order, the look-ups
// and the question for a missing D code.
#include "import/aperture_dialogs.h"
#include "import/aperture_table.h"
#include "import_fixture.h"
#include "resource_ids.h"
#include "ui/edit_wnd.h"

#include <fstream>
#include <iterator>

namespace {

// Fixture over ImportTest: each test sets g_ApertureFormat and g_CurrentApertureFile, then calls
// doc->LoadApertureFile or a layer read, and reads the document's aperture list and the message
// boxes that TestHost records.
class ApertureTable : public ImportTest {
protected:
    // Replaces the settings text with one template block.
    void OneTemplate(std::initializer_list<const char*> lines)
    {
        // Clearing first leaves this block as the only FILETYPE block in the settings text, so
        // block 0 is always the one given.
        g_SettingsTextWnd.Edit().ClearAll();
        for (const char* line : lines)
            g_SettingsTextWnd.Edit().WriteLine(line);
        // Selects block 0, the block just written.
        g_ApertureFormat = 0;
    }

    // Sizes pass through unit scaling (for example 39.37 mil per millimetre), so width and height
    // are compared within 1e-3 rather than exactly.
    static void ExpectAperture(const CApertureRecord& a, const std::string& code,
                               const std::string& shape, float width, float height)
    {
        EXPECT_EQ(a.dCode, code);
        EXPECT_EQ(a.shape, shape);
        EXPECT_NEAR(a.width, width, 1e-3);
        EXPECT_NEAR(a.height, height, 1e-3);
    }

    // Returns the D codes in table order, so a test can check both which rows were kept and where
    // each one landed.
    std::vector<std::string> Codes() const
    {
        std::vector<std::string> codes;
        for (auto& a : doc->m_ApertureList)
            codes.push_back(a->dCode);
        return codes;
    }
};

// All eight samples describe the same four apertures in each tool's own layout, so one expected
// list serves every dialect.
TEST_F(ApertureTable, EveryShippedDialectReadsItsSample)
{
    struct Dialect { int block; const char* name; const char* sample; } dialects[] = {
        {0, "ALLEGRO", "allegro_art_aper.txt"}, {1, "POWERPCB", "powerpcb.rep"},
        {2, "PROTEL", "protel.apr"},           {3, "CSI", "csi.apt"},
        {4, "ORCAD", "orcad.app"},             {5, "PADS", "pads.rep"},
        {6, "WORKBENCH", "workbench.gap"},     {7, "P-CAD", "pcad.apr"},
    };
    struct Expect { const char* code; const char* shape; float w, h; };
    const Expect expected[] = {{"D10", "ROUND", 10, 10}, {"D11", "RECT", 60, 60},
                               {"D12", "RECT", 60, 30}, {"D13", "OVAL", 80, 40}};
    for (const Dialect& d : dialects) {
        SCOPED_TRACE(d.name);
        CLineEdit& settings = g_SettingsTextWnd.Edit();
        // FindLine returns the first FILETYPE header and each FindNextLine moves to the next one,
        // so after d.block steps the line is that block's header. A negative line means the
        // settings have fewer blocks than the table lists.
        int line = settings.FindLine("FILETYPE");
        for (int n = 0; n < d.block; ++n)
            line = settings.FindNextLine();
        ASSERT_GE(line, 0);
        // The header names its dialect after a "$". This confirms that block position and dialect
        // name still agree in the shipped settings.
        EXPECT_NE(settings.GetLineText(line).find(std::string("$") + d.name), std::string::npos);

        // g_ApertureFormat picks the block by the same zero-based position used to find the
        // header.
        g_ApertureFormat = d.block;
        g_CurrentApertureFile = TestDataPath(std::string("apertures/") + d.sample);
        doc->LoadApertureFile();
        ASSERT_EQ(doc->m_ApertureList.size(), 4u);
        for (std::size_t k = 0; k < 4; ++k)
            ExpectAperture(*doc->m_ApertureList[k], expected[k].code, expected[k].shape,
                           expected[k].w, expected[k].h);
    }
    // None of the eight reads raised a message box.
    EXPECT_TRUE(TestHost().BoxTexts().empty());
}

TEST_F(ApertureTable, TheCorpusGapFileReadsWithTheWorkbenchBlock)
{
    // CorpusPath returns an empty string when the external corpus is not present, and the test is
    // skipped rather than failed.
    const std::string gap = CorpusPath("gerbv-examples/ekf/ekf.gap");
    if (gap.empty())
        GTEST_SKIP() << "corpus absent";
    g_ApertureFormat = 6;
    g_CurrentApertureFile = gap;
    doc->LoadApertureFile();
    ASSERT_EQ(doc->m_ApertureList.size(), 199u);
    // "D012" finds the same entry as "D12", because look-ups ignore a leading zero in the code
    // number.
    EXPECT_EQ(doc->GetApertureShape("D012"), "ROUND");
    EXPECT_FLOAT_EQ(doc->GetApertureWidth("D12"), 8.0f);
    EXPECT_EQ(doc->GetApertureShape("D71"), "RECT");
    EXPECT_FLOAT_EQ(doc->GetApertureWidth("D500"), 8.0f);
    EXPECT_FLOAT_EQ(doc->GetApertureHeight("D389"), 40.0f);
}

TEST_F(ApertureTable, WheelOrderNumbersRowsByPosition)
{
    // The template uses the wheel order, so a row's D code comes from its position in the file
    // rather than from a code written in the row.
    OneTemplate({"FILETYPE $WHEEL", "MIL", "ROUND", "SQUARE", "OVAL", "$GAP", "$", "$0", "$0",
                 "$1", "$2", "$3"});
    std::string text;
    // The rows have widths 1 to 14. Row 1 starts with "0", and every other row starts with "7".
    for (int row = 0; row < 14; ++row)
        text += (row == 1 ? "0" : "7") + std::string(" ROUND ") + std::to_string(row + 1) + "\n";
    text += "ab\n";  // shorter than 3 characters: takes no position
    text += "7 ROUND 99\n";
    // WriteFile returns the path of the written file, and that path becomes the table to read.
    g_CurrentApertureFile = WriteFile("wheel.gap", text);
    doc->LoadApertureFile();
    // Positions 10..23 with position 11 a "0" row, then the row after "ab"
    // at position 24.
    EXPECT_EQ(Codes(), (std::vector<std::string>{"D10", "D12", "D13", "D14", "D15", "D16",
                                                 "D17", "D18", "D19", "D70", "D71", "D20",
                                                 "D21", "D22"}));
    // Worked trace: position p gives D(p) for 10 to 19, D70 and D71 for 20 and 21, then D(p-2)
    // from 22 on. So row 10 (width 11) is at position 20 and becomes D70, and the "99" row at
    // position 24 becomes D22.
    EXPECT_FLOAT_EQ(doc->m_ApertureList[9]->width, 11.0f);   // 11th row: D70
    EXPECT_FLOAT_EQ(doc->m_ApertureList[11]->width, 13.0f);  // 13th row: D20
    EXPECT_FLOAT_EQ(doc->m_ApertureList.back()->width, 99.0f);
    // A successful load sets g_ApertureLoaded to 1.
    EXPECT_EQ(g_ApertureLoaded, 1);
}

TEST_F(ApertureTable, ReportLinesAsEachToolWritesThem)
{
    struct Aperture { const char* code; const char* shape; float w, h; };
    struct Case { int block; const char* name; const char* text; std::vector<Aperture> expected; };
    // The expected lists show how each dialect is translated. CIRCLE and Round become ROUND, and
    // SQUARE becomes RECT. Oblongs, Ellipse, or Round/ROUNDED with unequal sizes become OVAL. A 90
    // or 270 degree rotation swaps width and height (for example, ALLEGRO 60x30 at 90 becomes
    // 30x60). Bare numbers gain a "D".
    const Case cases[] = {
        // Bare D-code numbers, a rotation column, oblongs named by their axis.
        {0, "ALLEGRO",
         "FILM TOP\n"
         "    10  CIRCLE      10.000   0.000   0.000\n"
         "    11  SQUARE      60.000   0.000   0.000\n"
         "    12  RECTANGLE   60.000  30.000  90.000\n"
         "    13  OBLONG_X    80.000  40.000   0.000\n"
         "    14  OBLONG_Y    40.000  80.000   0.000\n",
         {{"D10", "ROUND", 10, 10}, {"D11", "RECT", 60, 60}, {"D12", "RECT", 30, 60},
          {"D13", "OVAL", 80, 40}, {"D14", "OVAL", 40, 80}}},
        {1, "POWERPCB",
         "Photo Plot Report\r\nAperture  Shape  X  Y\r\n"
         "D10  Round  10  10\r\nD11  Round  20  60\r\nD12  Rect  60  30\r\nD13  Oval  80  40\r\n",
         {{"D10", "ROUND", 10, 10}, {"D11", "OVAL", 20, 60}, {"D12", "RECT", 60, 30},
          {"D13", "OVAL", 80, 40}}},
        // Sizes with a decimal comma (or point), rotation before the use.
        {2, "PROTEL",
         "D10   ROUNDED            13,000      13,000       0,000 LINE\n"
         "D11   RECTANGULAR        24,000      80,000       0,000 FLASH\n"
         "D12   ROUNDED            24,000      80,000       0,000 FLASH\n"
         "D13   RECTANGULAR        39,370      70,866       0,000 FLASH\n"
         "D14   RECTANGULAR        24,000      80,000     270,000 FLASH\n"
         "D15   ROUNDED            10.000      10.000       0.000 LINE    0.00\n",
         {{"D10", "ROUND", 13, 13}, {"D11", "RECT", 24, 80}, {"D12", "OVAL", 24, 80},
          {"D13", "RECT", 39.37f, 70.866f}, {"D14", "RECT", 80, 24}, {"D15", "ROUND", 10, 10}}},
        {3, "CSI",
         "CSI aperture list\nCode Shape SizeX SizeY\n10 ROUND 10 10\n11 ROUND 20 40\n"
         "12 RECTANGLE 60 30\n",
         {{"D10", "ROUND", 10, 10}, {"D11", "OVAL", 20, 40}, {"D12", "RECT", 60, 30}}},
        {4, "ORCAD",
         "Aperture  Type       Width  Height\nD10       ROUND      10     10\n"
         "D11       SQUARE     60     60\nD12       OBLONG     40     80\n",
         {{"D10", "ROUND", 10, 10}, {"D11", "RECT", 60, 60}, {"D12", "OVAL", 40, 80}}},
        {5, "PADS",
         "PADS Photo Plot Report\nAperture  Shape   X    Y\nD10  Round   10   10\n"
         "D11  Rect    30   60\n",
         {{"D10", "ROUND", 10, 10}, {"D11", "RECT", 30, 60}}},
        // Sizes in mil and mm side by side; the Y size is the fifth field.
        {6, "WORKBENCH",
         "! GAPFile Version 1.0\n! Created by hand\nGAPFile   Version 1.0\n"
         "D10 ROUND       4.00 0.102  0.00 0.000   0   0.00  0.00  D10   0   0.00  0.00 D0\n"
         "D71 SQUARE     24.00 0.610  0.00 0.000   0   0.00  0.00  D71   0   0.00  0.00 D0\n"
         "D12 RECTANGLE  60.00 1.524 30.00 0.762   0\n",
         {{"D10", "ROUND", 4, 4}, {"D71", "RECT", 24, 24}, {"D12", "RECT", 60, 30}}},
        {7, "P-CAD",
         "P-CAD Photoplot Report\nApertures\nCode  Shape     Width   Height\n"
         "D10   Ellipse   10.0    10.0\nD11   Ellipse   20.0    50.0\n"
         "D12   Rectangle 60.0    30.0\n",
         {{"D10", "ROUND", 10, 10}, {"D11", "OVAL", 20, 50}, {"D12", "RECT", 60, 30}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_ApertureFormat = c.block;
        // Every case writes to the same file name, so each read sees only that case's text.
        g_CurrentApertureFile = WriteFile("report.txt", c.text);
        doc->LoadApertureFile();
        ASSERT_EQ(doc->m_ApertureList.size(), c.expected.size());
        for (std::size_t k = 0; k < c.expected.size(); ++k)
            ExpectAperture(*doc->m_ApertureList[k], c.expected[k].code, c.expected[k].shape,
                           c.expected[k].w, c.expected[k].h);
    }
    // No dialect's report raised a message box.
    EXPECT_TRUE(TestHost().BoxTexts().empty());
}

// A photoplot read as RS-274D with its tool's report gives the records the
// same photoplot gives as RS-274X with the apertures defined in it.
TEST_F(ApertureTable, AReportReadsLikeTheDefinitionsItStandsFor)
{
    // These RS-274X definitions are in inches (the file declares %MOIN*%). The reader stores them
    // in thousandths, so 0.013 becomes 13, as ADD11R,0.02 becoming 20 in a later test also shows.
    const std::string definitions =
        "%ADD10C,0.013*%%ADD11R,0.024X0.080*%%ADD12O,0.024X0.080*%"
        "%ADD13R,0.03937X0.070866*%%ADD14C,0.060*%%ADD15R,0.060X0.060*%"
        "%ADD16O,0.080X0.024*%%ADD17R,0.080X0.024*%%ADD18C,0.008*%\n";
    // The photoplot is read in binary mode, so both files carry its bytes and line endings
    // unchanged.
    std::ifstream in(TestDataPath("apertures/protel_comma.pho"), std::ios::binary);
    const std::string photoplot((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
    ASSERT_FALSE(photoplot.empty());
    // The extended file prepends a format spec, the inch mode and the definitions. The plain file
    // is the same photoplot alone and must take its apertures from the PROTEL table.
    const std::string extended =
        WriteFile("extended.gbr", "%FSLAX23Y23*%\n%MOIN*%\n" + definitions + photoplot);
    const std::string plain = WriteFile("plain.pho", photoplot);
    // PROTEL block, used only by the plain read, since the extended read passes no table file.
    g_ApertureFormat = 2;
    for (bool fill : {false, true}) {
        SCOPED_TRACE(fill ? "area fill" : "plain");
        // Sets the aperture file before each read. An empty name means the layer's own definitions
        // supply the apertures.
        auto read = [&](const std::string& path, const std::string& apertures) {
            g_CurrentApertureFile = apertures;
            return fill ? doc->ReadGerberLayerFill(path) : doc->ReadGerberLayer(path);
        };
        // The reads return 1 when they succeed.
        ASSERT_EQ(read(extended, ""), 1);
        std::vector<CTrackRecord> tracks;
        std::vector<CFlashRecord> flashes;
        // The records are saved by value, because the second read refills the document's lists.
        // The size assertions below show the lists are replaced, not appended to.
        for (auto& t : doc->m_TrackList)
            tracks.push_back(*t);
        for (auto& f : doc->m_FlashList)
            flashes.push_back(*f);
        std::vector<CApertureRecord> defined;
        for (auto& a : doc->m_ApertureList)
            defined.push_back(*a);

        // Reads the same photoplot as RS-274D, with its tool's report as the aperture table.
        ASSERT_EQ(read(plain, TestDataPath("apertures/protel_comma.apr")), 1);
        ASSERT_EQ(doc->m_ApertureList.size(), defined.size());
        for (std::size_t k = 0; k < defined.size(); ++k)
            ExpectAperture(*doc->m_ApertureList[k], defined[k].dCode, defined[k].shape,
                           defined[k].width, defined[k].height);
        ASSERT_EQ(doc->m_TrackList.size(), tracks.size());
        ASSERT_EQ(doc->m_FlashList.size(), flashes.size());
        // Requires more than eight tracks, so the comparison cannot pass vacuously on a nearly
        // empty photoplot.
        EXPECT_GT(tracks.size(), 8u);
        for (std::size_t k = 0; k < tracks.size(); ++k) {
            const CTrackRecord& t = *doc->m_TrackList[k];
            SCOPED_TRACE(k);
            EXPECT_NEAR(t.x1, tracks[k].x1, 1e-3);
            EXPECT_NEAR(t.y1, tracks[k].y1, 1e-3);
            EXPECT_NEAR(t.x2, tracks[k].x2, 1e-3);
            EXPECT_NEAR(t.y2, tracks[k].y2, 1e-3);
            EXPECT_NEAR(t.width, tracks[k].width, 1e-3);
            EXPECT_EQ(t.type, tracks[k].type);
            EXPECT_EQ(t.aperture, tracks[k].aperture);
        }
        for (std::size_t k = 0; k < flashes.size(); ++k) {
            const CFlashRecord& f = *doc->m_FlashList[k];
            SCOPED_TRACE(k);
            EXPECT_NEAR(f.x, flashes[k].x, 1e-3);
            EXPECT_NEAR(f.y, flashes[k].y, 1e-3);
            EXPECT_NEAR(f.radius, flashes[k].radius, 1e-3);
            EXPECT_EQ(f.type, flashes[k].type);
        }
    }
    EXPECT_TRUE(TestHost().BoxTexts().empty());
}

// A rectangle or an oval turned off the axes cannot be held upright: the
// table is refused at its row, naming the file; circles at any angle and
// quarter turns each way are read.
TEST_F(ApertureTable, RowsTurnedOffTheAxesAreRefusedAtTheirLine)
{
    struct Case { int block; const char* name; const char* text; long line; const char* turn; };
    const Case refused[] = {
        {0, "ALLEGRO", "FILM TOP\n10 CIRCLE 10.000 0.000 45.000\n11 RECTANGLE 60.000 30.000 45.000\n", 3, "45"},
        {0, "ALLEGRO", "FILM TOP\n12 OBLONG_X 80.000 40.000 30.000\n", 2, "30"},
        {2, "PROTEL", "D10 ROUNDED 10,000 10,000 0,000 LINE\nD11 ROUNDED 24,000 80,000 45,000 FLASH\n", 2, "45"},
        {2, "PROTEL", "D12 SQUARE 60.000 60.000 -135.000 FLASH\n", 1, "-135"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.text);
        g_ApertureFormat = c.block;
        g_CurrentApertureFile = WriteFile("turned.txt", c.text);
        const std::size_t told = TestHost().BoxTexts().size();
        doc->LoadApertureFile();
        // A refusal empties the whole table, not just the turned row, even when earlier rows were
        // accepted.
        EXPECT_TRUE(doc->m_ApertureList.empty());
        // Each refusal raises exactly one message.
        ASSERT_EQ(TestHost().BoxTexts().size(), told + 1);
        const std::string said = TestHost().BoxTexts().back();
        EXPECT_NE(said.find(g_CurrentApertureFile), std::string::npos) << said;
        // The line number is checked in the wording the message itself uses.
        EXPECT_NE(said.find("第 " + std::to_string(c.line) + " 行"), std::string::npos) << said;
        EXPECT_NE(said.find("turned by " + std::string(c.turn) + " degrees"), std::string::npos) << said;
    }
    g_ApertureFormat = 0;
    // A circle at 45 degrees is accepted, and -90 and 450 (360 + 90) are quarter turns. So both
    // rectangles are read with width and height swapped, 60x30 becoming 30x60.
    g_CurrentApertureFile = WriteFile("turned.txt", "FILM TOP\n10 CIRCLE 10.000 0.000 45.000\n"
                                                    "11 RECTANGLE 60.000 30.000 -90.000\n"
                                                    "12 RECTANGLE 60.000 30.000 450.000\n");
    const std::size_t told = TestHost().BoxTexts().size();
    doc->LoadApertureFile();
    ASSERT_EQ(doc->m_ApertureList.size(), 3u);
    ExpectAperture(*doc->m_ApertureList[0], "D10", "ROUND", 10, 10);
    ExpectAperture(*doc->m_ApertureList[1], "D11", "RECT", 30, 60);
    ExpectAperture(*doc->m_ApertureList[2], "D12", "RECT", 30, 60);
    // Accepted turns raise no message.
    EXPECT_EQ(TestHost().BoxTexts().size(), told);
}

// The plain reader's automatic format takes a table of small sizes for
// millimetres. Fine lines of a few mil are as likely, so the guess is told
// by name; a table read as millimetres as the settings say is not scaled
// a second time.
TEST_F(ApertureTable, SizesTakenForMillimetresAreTold)
{
    // AutoFormat lets the plain reader choose units for the table. Unit 1 in InchMM2 is the table
    // read as millimetres by setting.
    g_ApertureFormat = 2;  // PROTEL
    g_GerberFormatDlg.AutoFormat = 1;
    // A single D10 stroke, whose track width shows the size the table's row was given.
    const std::string layer = WriteFile("fine.pho", "D10*X0Y0D02*X1000Y0D01*M02*\n");
    struct Case { int unit; const char* table; float width; bool told; };
    const Case cases[] = {
        {0, "D10 ROUNDED 8,000 8,000 0,000 LINE\n", 8.0f * 39.37f, true},
        {1, "D10 ROUNDED 0,150 0,150 0,000 LINE\n", 0.15f * 39.37f, false},
        {1, "D10 ROUNDED 0,500 0,500 0,000 LINE\n", 0.5f * 39.37f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        g_GerberFormatDlg.InchMM2 = c.unit;
        g_CurrentApertureFile = WriteFile("fine.apr", c.table);
        const std::size_t told = TestHost().BoxTexts().size();
        ASSERT_EQ(doc->ReadGerberLayer(layer), 1);
        ASSERT_EQ(doc->m_TrackList.size(), 1u);
        EXPECT_NEAR(doc->m_TrackList[0]->width, c.width, 0.01);
        // Exactly one new message when the unit was guessed, and none when the settings gave it.
        ASSERT_EQ(TestHost().BoxTexts().size(), told + (c.told ? 1 : 0));
        if (c.told) {
            EXPECT_NE(TestHost().BoxTexts().back().find(g_CurrentApertureFile), std::string::npos);
        }
    }
    // Puts InchMM2 back, so later reads do not inherit millimetres.
    g_GerberFormatDlg.InchMM2 = 0;
}

TEST_F(ApertureTable, FailuresAreToldOnceWithTheFileName)
{
    // The template is read in millimetres here, because InchMM2 is set to 1 just below.
    OneTemplate({"FILETYPE $MM", "MIL", "ROUND", "RECT", "OVAL", "$D", "$", "$0", "$0", "$1",
                 "$2", "$3"});
    // A row with one size gives a round aperture of equal width and height: 0.254 mm times 39.37
    // is 10 mil.
    g_CurrentApertureFile = WriteFile("mm.apt", "10 ROUND 0.254\n");
    g_GerberFormatDlg.InchMM2 = 1;
    doc->LoadApertureFile();
    ASSERT_EQ(doc->m_ApertureList.size(), 1u);
    EXPECT_NEAR(doc->m_ApertureList[0]->width, 10.0f, 1e-3);
    EXPECT_NEAR(doc->m_ApertureList[0]->height, 10.0f, 1e-3);
    g_GerberFormatDlg.InchMM2 = 0;

    // A missing block leaves the table.
    g_ApertureFormat = 3;
    // Block 3 does not exist in this one-block settings text. The row already loaded stays, and
    // the only message of the test so far is the settings error.
    doc->LoadApertureFile();
    EXPECT_EQ(doc->m_ApertureList.size(), 1u);
    EXPECT_EQ(TestHost().BoxTexts(), std::vector<std::string>{"Aperture 設定錯誤  !"});
    g_ApertureFormat = 0;

    // A file that cannot be read, or gives no aperture, empties the table
    // and is named; the copper pre-scan reads it too but tells nothing, so a
    // side's reading tells each failure once.
    const std::string absent = JoinPath(TestDir(), "absent.apt");
    // An empty file and a file of text without rows both open successfully but yield no aperture,
    // which is a different message from a failed open.
    const std::string empty = WriteFile("empty.apt", "");
    const std::string notes = WriteFile("notes.apt", "only a heading\nand a note\n");
    // Both the absent path and the test directory itself fail to open as a file, so both get the
    // open-error message with the path.
    const struct { std::string path, message; } failures[] = {
        {absent, "開啟檔案 APERTURE " + absent + " 錯誤  !"},
        {TestDir(), "開啟檔案 APERTURE " + TestDir() + " 錯誤  !"},
        {empty, "APERTURE 檔案 " + empty + " 中讀不到任何 Aperture: 檔案是空的, 或不是所選的格式 !"},
        {notes, "APERTURE 檔案 " + notes + " 中讀不到任何 Aperture: 檔案是空的, 或不是所選的格式 !"},
    };
    // A layer of moves only, so the layer read's outcome depends on the aperture file alone.
    const std::string layer = WriteFile("layer.pho", "X0Y0D02*X100Y0D02*M02*\n");
    g_HasComponentSide = 1;
    for (const auto& f : failures) {
        SCOPED_TRACE(f.path);
        // A table is reloaded before each case, so emptying it is visible.
        g_CurrentApertureFile = WriteFile("mm.apt", "10 ROUND 10\n");
        doc->LoadApertureFile();
        ASSERT_EQ(doc->m_ApertureList.size(), 1u);
        const std::size_t told = TestHost().BoxTexts().size();
        g_CurrentApertureFile = f.path;
        // The pre-scan reads the failing table but raises nothing. Without this, each failure
        // would be told twice per side.
        doc->ScanGerberExtent(layer);
        EXPECT_EQ(TestHost().BoxTexts().size(), told);
        // The layer read empties the table and raises exactly the one expected message.
        doc->ReadGerberLayer(layer);
        EXPECT_TRUE(doc->m_ApertureList.empty());
        ASSERT_EQ(TestHost().BoxTexts().size(), told + 1);
        EXPECT_EQ(TestHost().BoxTexts().back(), f.message);
    }
}

TEST_F(ApertureTable, RowsOfAnyLengthAndRepeatedCodes)
{
    // With no "$" field for a code, the code comes from each row's own "D" text.
    OneTemplate({"FILETYPE $T", "MIL", "ROUND", "RECT", "OVAL", "$", "$", "$0", "$0", "$1",
                 "$2", "$3"});
    // A row far longer than any buffer is one row; a code given twice (as
    // "D010" and "D10") is found as its first row, as a search from the
    // head of the table finds it.
    g_CurrentApertureFile = WriteFile(
        "long.apt", "D010 RECT 20 40 " + std::string(5000, 'X') + "\nD10 ROUND 7\nD11 ROUND 9\n");
    doc->LoadApertureFile();
    ASSERT_EQ(doc->m_ApertureList.size(), 3u);
    // "D10" finds row 0, which was written "D010", because look-ups compare code numbers, not
    // text. "D0010" does the same below.
    EXPECT_EQ(doc->FindAperture("D10"), doc->m_ApertureList[0].get());
    EXPECT_EQ(doc->GetApertureShape("D0010"), "RECT");
    EXPECT_EQ(doc->GetApertureIndex("D11"), 2);
    // A definition matches a code as written: it rewrites the row "D10",
    // not "D010", and the look-ups still find the first row.
    doc->AddApertureFromParam("ADD10C,0.030*");
    // Each definition rewrites the row written exactly "D10" (row 1), so the list stays at three
    // rows and the later 0.050 wins: 50 thousandths.
    doc->AddApertureFromParam("ADD10C,0.050*");
    ASSERT_EQ(doc->m_ApertureList.size(), 3u);
    EXPECT_FLOAT_EQ(doc->m_ApertureList[1]->width, 50.0f);
    EXPECT_EQ(doc->m_ApertureList[0]->shape, "RECT");
    EXPECT_EQ(doc->GetApertureIndex("D10"), 0);
    // A table taken whole (a project's) is keyed anew.
    COwnedList<CApertureRecord> stored;
    stored.push_back(std::make_unique<CApertureRecord>());
    stored.back()->dCode = "D11";
    // Replacing the whole list makes look-ups use the new rows: D11 is now at 0, and D10 is no
    // longer found.
    doc->m_ApertureList = std::move(stored);
    EXPECT_EQ(doc->GetApertureIndex("D11"), 0);
    EXPECT_EQ(doc->FindAperture("D10"), nullptr);
}

TEST_F(ApertureTable, LookUpsAndTheQuestion)
{
    // The definitions give D10 round with width 10, and D11 rectangular at 20 by 10.
    doc->AddApertureFromParam("ADD10C,0.010*");
    doc->AddApertureFromParam("ADD11R,0.02X0.01*");
    EXPECT_EQ(doc->FindAperture("D010"), doc->m_ApertureList[0].get());
    EXPECT_EQ(doc->GetApertureIndex("D11"), 1);
    // A missing code's height and shape come back as 1.0 and "ROUND". Nothing is added, since D33
    // lands at index 2 below.
    EXPECT_FLOAT_EQ(doc->GetApertureHeight("D99"), 1.0f);
    EXPECT_EQ(doc->GetApertureShape("D99"), "ROUND");
    EXPECT_FLOAT_EQ(doc->GetApertureWidthByIndex(1), 20.0f);

    // Inside a region the widths answer 1.0 without the table.
    doc->m_AreaFillFlag = 1;
    // Inside a region, both the by-code and by-index widths answer 1.0.
    EXPECT_FLOAT_EQ(doc->GetApertureWidth("D10"), 1.0f);
    EXPECT_FLOAT_EQ(doc->GetApertureWidthByIndex(1), 1.0f);
    doc->m_AreaFillFlag = 0;

    // Never asked: empty codes, "D02M" and "G01D".
    const std::size_t shown = TestHost().DialogsShown().size();
    // An empty code gives width 0 and shows no dialog. So do "G01D" and "D02M".
    EXPECT_FLOAT_EQ(doc->GetApertureWidth(""), 0.0f);
    EXPECT_EQ(doc->GetApertureIndex("G01D"), 0);
    EXPECT_FLOAT_EQ(doc->GetApertureWidth("D02M"), 0.0f);
    EXPECT_EQ(TestHost().DialogsShown().size(), shown);

    // A missing code is asked once; the answer stays in the table.
    TestHost().QueueDialog(
        [](CDialog& d) {
            // The dialog opens with the missing code filled in. Selection 1 of the type list gives
            // a RECT.
            EXPECT_EQ(d.GetDlgItemText(IDC_APERTURE_NAME), "D33");
            d.SetDlgItemText(IDC_APERTURE_WIDTH, "12.5");
            d.SetDlgItemText(IDC_APERTURE_LENGTH, "30");
            d.SetCurSel(IDC_APERTURE_TYPE, 1);
            d.PressButton(IDOK);
        },
        IDD_APERTURE_DEF);
    // The width look-up adds the answered row at the end, so the index look-up that follows finds
    // it without asking again.
    EXPECT_FLOAT_EQ(doc->GetApertureWidth("D33"), 12.5f);
    EXPECT_EQ(doc->GetApertureIndex("D33"), 2);
    const CApertureRecord& asked = *doc->m_ApertureList[2];
    EXPECT_EQ(asked.shape, "RECT");
    EXPECT_FLOAT_EQ(asked.height, 30.0f);
    // A row added from the dialog carries userValue 1.0 and its own comment text.
    EXPECT_FLOAT_EQ(asked.userValue, 1.0f);
    EXPECT_EQ(asked.comment, ";User Define");
    EXPECT_EQ(TestHost().DialogsShown().size(), shown + 1);

    // Closed without OK: a round aperture of the values as they were.
    EXPECT_EQ(doc->GetApertureIndex("D34"), 3);
    // No dialog was queued, so it closes without OK. D34 is still appended, at index 3, as a round
    // aperture.
    EXPECT_EQ(doc->m_ApertureList[3]->shape, "ROUND");
}

// A stroke's one look-up answers as the four separate ones do in a row: the
// operator is asked once for a missing code, and inside a region, where the
// width asks nothing, the height is that of no record.
TEST_F(ApertureTable, OneLookUpAnswersAsTheFourInARow)
{
    doc->AddApertureFromParam("ADD10C,0.010*");
    doc->AddApertureFromParam("ADD11R,0.02X0.01*");
    CApertureTable table(*doc);
    for (int region : {0, 1}) {
        doc->m_AreaFillFlag = region;
        // The codes cover a defined row, a leading-zero spelling, a code the separate look-ups
        // never ask about, and the empty code. Each is checked in and out of a region.
        for (const char* code : {"D10", "D011", "D02M", ""}) {
            SCOPED_TRACE(testing::Message() << code << " region " << region);
            float width = 0, height = 0;
            int index = -1;
            // LookUp's four outputs must equal the separate Width, Height, Index and Find calls
            // exactly, including the float values.
            const CApertureRecord* record = table.LookUp(code, width, height, index);
            EXPECT_EQ(width, table.Width(code));
            EXPECT_EQ(height, table.Height(code));
            EXPECT_EQ(index, table.Index(code));
            EXPECT_EQ(record, table.Find(code));
        }
    }
    const std::size_t shown = TestHost().DialogsShown().size();
    for (int region : {0, 1}) {
        doc->m_AreaFillFlag = region;
        // One answer is queued per region. The final count shows the dialog is shown in both.
        TestHost().QueueDialog(
            [](CDialog& d) {
                d.SetDlgItemText(IDC_APERTURE_WIDTH, "12.5");
                d.SetDlgItemText(IDC_APERTURE_LENGTH, "30");
                d.PressButton(IDOK);
            },
            IDD_APERTURE_DEF);
        float width = 0, height = 0;
        int index = -1;
        const std::string code = region ? "D41" : "D40";
        const CApertureRecord* record = table.LookUp(code, width, height, index);
        // In both regions the answered row is appended and returned as the last index.
        EXPECT_EQ(index, int(doc->m_ApertureList.size()) - 1);
        EXPECT_EQ(record, doc->m_ApertureList.back().get());
        // Inside a region, width and height are 1.0 even though the row was just made with 12.5 by
        // 30.
        EXPECT_FLOAT_EQ(width, region ? 1.0f : 12.5f);
        EXPECT_FLOAT_EQ(height, region ? 1.0f : 30.0f);
    }
    doc->m_AreaFillFlag = 0;
    // Exactly one dialog per missing code, across both LookUp calls.
    EXPECT_EQ(TestHost().DialogsShown().size(), shown + 2);
}

TEST_F(ApertureTable, IndexesStayApartBeyond256)
{
    // 300 definitions, D10 to D309, each appended in order, so D(n) sits at index n - 10.
    for (int d = 10; d < 10 + 300; ++d)
        doc->AddApertureFromParam("ADD" + std::to_string(d) + "C,0.01*");
    EXPECT_EQ(doc->GetApertureIndex("D309"), 299);
    // D266 is at index 256 and D309 at 299. Indexes past 255 keep their full value and do not fold
    // back onto low rows.
    EXPECT_EQ(doc->GetApertureIndex("D266"), 256);
}

TEST(GerberRecordDlg, ExchangesTheRecordFields)
{
    CGerberRecordDlg dlg;
    // m_Group and m_X1 are set before DoModal, to check they are written into the dialog's fields.
    dlg.m_Group = 3;
    dlg.m_X1 = 1.5f;
    TestHost().QueueDialog(
        [](CDialog& d) {
            // The group appears in its field as the text "3".
            EXPECT_EQ(d.GetDlgItemText(IDC_RECORD_GROUP), "3");
            d.SetDlgItemText(IDC_RECORD_Y2, "7.25");
            d.PressButton(IDOK);
        },
        IDD_GERBER_RECORD);
    // On OK, the edited Y2 text is read back into m_Y2 as 7.25. The untouched X1 field returns its
    // original 1.5.
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_FLOAT_EQ(dlg.m_Y2, 7.25f);
    EXPECT_FLOAT_EQ(dlg.m_X1, 1.5f);
}

}  // namespace
