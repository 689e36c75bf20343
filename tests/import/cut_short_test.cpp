// Real drill and outline files of the shared corpus cut short at many
// places, as a copy that stopped half way or a download that broke off
// leaves them: each cut file is refused, told of as maybe cut short, or read
// as the whole file is. Never fewer holes, a hole off its place or a shorter
// outline without a word.
#include "import/drill_fixture.h"
#include "import/drill_import.h"
#include "import_fixture.h"
#include "platform/binary_io.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

namespace {

using CutShort = ImportTest;

std::string ReadText(const std::string& path)
{
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(ReadWholeFile(path, bytes)) << path;
    return std::string(bytes.begin(), bytes.end());
}

// The corpus files whose beginning `holds` says are of a kind, in a fixed
// order; none without the corpus.
template <class Holds>
std::vector<std::string> CorpusFiles(Holds holds)
{
    std::vector<std::string> files;
    const std::string root = CorpusPath("");
    if (root.empty())
        return files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file() || entry.file_size() > 200000)
            continue;
        const std::string path = entry.path().string();
        if (holds(ReadText(path).substr(0, 4000)))
            files.push_back(path);
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Where a file is cut: after each of up to 60 of its lines, spread over it,
// and at 30 bytes spread over it (mostly inside a line). The whole file is
// not a cut.
std::vector<std::size_t> CutPoints(const std::string& text)
{
    std::vector<std::size_t> lineEnds;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n')
            lineEnds.push_back(i + 1);
    std::vector<std::size_t> cuts;
    const std::size_t lines = std::min<std::size_t>(lineEnds.size(), 60);
    for (std::size_t k = 0; k < lines; ++k)
        cuts.push_back(lineEnds[k * lineEnds.size() / lines]);
    for (std::size_t k = 1; k <= 30; ++k)
        cuts.push_back(k * text.size() / 31);
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    std::erase_if(cuts, [&](std::size_t cut) { return cut == 0 || cut >= text.size(); });
    return cuts;
}

// Each tool's number, size and holes, in list order.
using Holes = std::vector<std::tuple<int, float, std::vector<std::pair<double, double>>>>;

Holes HolesOf(const COwnedList<CDrillTool>& tools)
{
    Holes holes;
    for (const auto& tool : tools) {
        std::vector<std::pair<double, double>> at;
        for (const auto& hole : tool->holes)
            at.emplace_back(hole->x, hole->y);
        holes.emplace_back(tool->toolNumber, tool->diameter, std::move(at));
    }
    return holes;
}

TEST_F(CutShort, EveryCorpusDrillFileCutAnywhereIsRefusedToldOrReadWhole)
{
    const std::vector<std::string> files = CorpusFiles([](const std::string& start) {
        return start.rfind("M48", 0) == 0 || start.find("\nM48") != std::string::npos;
    });
    if (files.empty())
        GTEST_SKIP() << "the corpus of real boards is not here";
    SetFreshDrillFormat(0);
    int cutsTried = 0;
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        const std::string text = ReadText(path);
        COwnedList<CDrillTool> whole;
        CDrillLoadNotes wholeNotes;
        wholeNotes.quiet = true;
        if (!LoadDrillFile(path, whole, nullptr, nullptr, &wholeNotes))
            continue;   // a file refused whole (routed arcs)
        ASSERT_EQ(wholeNotes.unendedLine, 0) << "the whole file ends its program";
        const Holes expected = HolesOf(whole);
        int silent = 0;
        for (std::size_t cut : CutPoints(text)) {
            const std::string cutPath = WriteFile("cut.drl", text.substr(0, cut));
            COwnedList<CDrillTool> read;
            CDrillLoadNotes notes;
            notes.quiet = true;
            ++cutsTried;
            if (!LoadDrillFile(cutPath, read, nullptr, nullptr, &notes) || notes.unendedLine != 0)
                continue;
            if (HolesOf(read) != expected && ++silent <= 3)
                ADD_FAILURE() << "cut after byte " << cut << " of " << text.size() << " ("
                              << text.substr(cut > 20 ? cut - 20 : 0, std::min<std::size_t>(cut, 20))
                              << ") loads other holes without a word";
        }
        EXPECT_EQ(silent, 0);
    }
    std::printf("[ cuts     ] %d cuts of %zu drill files\n", cutsTried, files.size());
}

// Any photoplot can be given as the outline; the reader either refuses the
// cut file or keeps what the whole file gives. A cut that drew nothing and
// stated no format reads as no outline at all, which the job's load names.
TEST_F(CutShort, EveryCorpusPhotoplotCutAnywhereIsRefusedOrReadWholeAsTheOutline)
{
    const std::vector<std::string> files = CorpusFiles([](const std::string& start) {
        return start.find("%FS") != std::string::npos && start.find("%ABD") == std::string::npos;
    });
    if (files.empty())
        GTEST_SKIP() << "the corpus of real boards is not here";
    auto outline = [this]() {
        std::vector<std::tuple<double, double, double, double, float>> tracks;
        if (const CNamedLayer* layer = doc->FindNamedLayer("route"))
            for (const auto& t : layer->tracks)
                tracks.emplace_back(t->x1, t->y1, t->x2, t->y2, t->width);
        return tracks;
    };
    int cutsTried = 0;
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        const std::string text = ReadText(path);
        doc->m_NamedLayerList.clear();
        if (!doc->LoadRouteGerber(path))
            continue;   // a file no outline is read from (a plot of areas, a format refused)
        const auto expected = outline();
        int silent = 0;
        for (std::size_t cut : CutPoints(text)) {
            doc->m_NamedLayerList.clear();
            ++cutsTried;
            if (!doc->LoadRouteGerber(WriteFile("cut.gbr", text.substr(0, cut))))
                continue;
            const auto read = outline();
            const bool noFormatYet = text.substr(0, cut).find("%FS") == std::string::npos;
            if (read != expected && !(read.empty() && noFormatYet) && ++silent <= 3)
                ADD_FAILURE() << "cut after byte " << cut << " of " << text.size()
                              << " reads another outline without a word (" << read.size() << " of "
                              << expected.size() << " strokes)";
        }
        EXPECT_EQ(silent, 0);
    }
    std::printf("[ cuts     ] %d cuts of %zu photoplots\n", cutsTried, files.size());
}

}  // namespace
