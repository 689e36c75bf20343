// The program under a user locale that writes numbers with a decimal comma.
// The toolkit takes the whole locale from the environment when it starts;
// the program reads its board files and writes the controller's lines with
// the C library. Under such a locale a board loaded with its apertures and
// holes read short ("0.060" as 0) and the controller was sent "1,5". Skips
// when no locale with a decimal comma is installed.
#include "app/qt_test_app.h"
#include "document/velm_doc.h"
#include "link/ascii_link.h"
#include "platform/program_locale.h"
#include "settings/default_files.h"
#include "settings/system_settings_dlg.h"
#include "support/corpus_job.h"
#include "support/project_reopen.h"
#include "support/scripted_host.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <memory>
#include <string>
#include <vector>

namespace {

// An installed locale whose numbers take a decimal comma; empty when none is.
std::string CommaLocale()
{
    std::string found;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8",
                             "it_IT.UTF-8", "es_ES.UTF-8", "ru_RU.UTF-8", "de_DE", "fr_FR"})
        if (std::setlocale(LC_ALL, name) && std::localeconv()->decimal_point[0] == ',') {
            found = name;
            break;
        }
    std::setlocale(LC_ALL, "C");
    return found;
}

const char* const kBoard = "boards/D1MiniGSR/D1MiniGSR-";

// The board through File/New, saved as a project: its bytes.
std::vector<std::uint8_t> LoadedAndSaved(const std::string& project)
{
    auto doc = std::make_unique<CVelmDoc>();
    EXPECT_TRUE(NameCorpusBoard(kBoard));
    EXPECT_TRUE(doc->LoadWorkOrder());
    EXPECT_EQ(doc->SaveProject(project), 1);
    return ReadBytes(project);
}

}  // namespace

TEST(ProgramLocale, UnderADecimalCommaLocaleTheBoardAndTheControllersLinesAreAsUnderC)
{
    if (CorpusBoardFile(kBoard, "F_Cu.gbr").empty())
        GTEST_SKIP() << "no corpus";
    const std::string comma = CommaLocale();
    if (comma.empty())
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    TestQtApp();
    ASSERT_TRUE(SeedSystemDir(TestDir()));
    g_SystemDir = TestDir();
    const std::vector<std::uint8_t> underC = LoadedAndSaved(TestDir() + "/board.prj");
    ASSERT_TRUE(TestHost().BoxTexts().empty()) << TestHost().BoxTexts()[0];

    // As the program starts under that locale: the toolkit takes it from
    // the environment, then the program sets its own.
    std::setlocale(LC_ALL, comma.c_str());
    UseProgramLocale();
    const std::vector<std::uint8_t> underComma = LoadedAndSaved(TestDir() + "/board.prj");
    CAsciiLink link;
    const std::string frame = link.CmdVA3(100.5f, 20.0f, 3.0f);
    std::setlocale(LC_ALL, "C");

    EXPECT_TRUE(TestHost().BoxTexts().empty()) << TestHost().BoxTexts()[0];
    ASSERT_EQ(underComma.size(), underC.size());
    const auto unlike = std::mismatch(underC.begin(), underC.end(), underComma.begin());
    EXPECT_TRUE(unlike.first == underC.end()) << "the projects differ from byte " << (unlike.first - underC.begin());
    EXPECT_NE(frame.find("VA100.5,20.0,3.0\x03"), std::string::npos) << frame;
}
