// The program under user locales that change how the C library reads and
// writes: one whose numbers take a decimal comma, and Turkish, whose "i" has
// no capital in ASCII. The toolkit takes the whole locale from the
// environment when it starts; the program reads its board files, writes the
// controller's lines and compares names without regard to case with the C
// library. Under the first a board loaded with its apertures and holes read
// short ("0.060" as 0) and the controller was sent "1,5"; under the second a
// drill file in lower case ("inch") lost its unit. Each locale's case skips
// when no such locale is installed.
#include "app/qt_test_app.h"
#include "document/velm_doc.h"
#include "link/ascii_link.h"
#include "platform/program_locale.h"
#include "records/board_records.h"
#include "settings/default_files.h"
#include "settings/system_settings_dlg.h"
#include "support/corpus_job.h"
#include "support/project_reopen.h"
#include "support/scripted_host.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

const char* const kBoard = "boards/D1MiniGSR/D1MiniGSR-";

// The first of `names` that is installed and does what `changes` looks for;
// empty when none is. The C locale is in force again on return.
std::string InstalledLocale(const std::vector<const char*>& names, const std::function<bool()>& changes)
{
    std::string found;
    for (const char* name : names)
        if (std::setlocale(LC_ALL, name) && changes()) {
            found = name;
            break;
        }
    std::setlocale(LC_ALL, "C");
    return found;
}

// The board through File/New, saved as a project: its bytes.
std::vector<std::uint8_t> LoadedAndSaved()
{
    const std::string project = TestDir() + "/board.prj";
    auto doc = std::make_unique<CVelmDoc>();
    EXPECT_TRUE(NameCorpusBoard(kBoard));
    EXPECT_TRUE(doc->LoadWorkOrder());
    EXPECT_EQ(doc->SaveProject(project), 1);
    return ReadBytes(project);
}

// The tool sizes (mil) and hole counts of a drill file in inches, written
// in upper or in lower case.
std::vector<std::pair<float, std::size_t>> DrillTools(bool lowerCase)
{
    std::string text = "M48\nINCH,TZ\nT1C0.0300\nT2C0.0400\n%\nT1\nX0100Y0200\nX0300Y0200\nT2\nX0500Y0500\nM30\n";
    if (lowerCase)
        for (char& c : text)
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    const std::string path = TestDir() + "/case.drl";
    std::ofstream(path, std::ios::binary) << text;
    CVelmDoc doc;
    doc.LoadDrillFile(path);
    std::vector<std::pair<float, std::size_t>> tools;
    for (const auto& tool : g_HoleList)
        tools.emplace_back(tool->diameter, tool->holes.size());
    return tools;
}

}  // namespace

TEST(ProgramLocale, UnderAUsersLocaleBoardsDrillFilesAndTheControllersLinesAreAsUnderC)
{
    if (CorpusBoardFile(kBoard, "F_Cu.gbr").empty())
        GTEST_SKIP() << "no corpus";
    TestQtApp();
    ASSERT_TRUE(SeedSystemDir(TestDir()));
    g_SystemDir = TestDir();
    const std::vector<std::uint8_t> board = LoadedAndSaved();
    ASSERT_TRUE(TestHost().BoxTexts().empty()) << TestHost().BoxTexts()[0];
    const auto drillTools = DrillTools(false);
    ASSERT_EQ(drillTools.size(), 2u);

    struct Case {
        const char* what;
        std::vector<const char*> names;
        std::function<bool()> changes;
    } const cases[] = {
        {"a decimal comma",
         {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8", "it_IT.UTF-8", "es_ES.UTF-8",
          "ru_RU.UTF-8"},
         [] { return std::localeconv()->decimal_point[0] == ','; }},
        {"Turkish capitals", {"tr_TR.UTF-8", "tr_TR.utf8", "az_AZ.UTF-8"}, [] { return std::toupper('i') != 'I'; }},
    };
    int tried = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = InstalledLocale(c.names, c.changes);
        if (name.empty())
            continue;
        ++tried;
        // As the program starts under that locale: the toolkit takes it from
        // the environment, then the program sets its own.
        std::setlocale(LC_ALL, name.c_str());
        UseProgramLocale();
        const std::vector<std::uint8_t> underLocale = LoadedAndSaved();
        const auto lowerCaseTools = DrillTools(true);
        CAsciiLink link;
        const std::string frame = link.CmdVA3(100.5f, 20.0f, 3.0f);
        std::setlocale(LC_ALL, "C");

        EXPECT_TRUE(TestHost().BoxTexts().empty()) << TestHost().BoxTexts()[0];
        ASSERT_EQ(underLocale.size(), board.size());
        const auto unlike = std::mismatch(board.begin(), board.end(), underLocale.begin());
        EXPECT_TRUE(unlike.first == board.end()) << "the projects differ from byte " << (unlike.first - board.begin());
        EXPECT_EQ(lowerCaseTools, drillTools);
        EXPECT_NE(frame.find("VA100.5,20.0,3.0\x03"), std::string::npos) << frame;
    }
    if (tried == 0)
        GTEST_SKIP() << "none of the locales is installed";
}
