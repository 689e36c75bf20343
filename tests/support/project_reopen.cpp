/*
 * Checks that a document saved as a project reopens and saves back to the same bytes.
 * SavesAndReopens saves, reads the file, loads it, reloads a temp file when g_CurrentSide is 0 or
 * 1, saves again and compares the two files byte for byte; only the head's loaded word may differ.
 * Each failure names the step that failed and quotes the message boxes the scripted host recorded
 * during this call.
 */
#include "support/project_reopen.h"

#include "document/velm_doc.h"
#include "settings/work_order_dlg.h"
#include "support/scripted_host.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// Where the head keeps whether a project has been read (a little-endian word).
constexpr std::size_t kProjectLoadedAt = 876;

}  // namespace

std::vector<std::uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

testing::AssertionResult SavesAndReopens(CVelmDoc& doc, const std::string& path)
{
    // What the program said from here on, should a step fail.
    const std::size_t boxes = TestHost().Boxes().size();
    // Quotes only boxes shown after entry: with 2 boxes recorded before the call and 3 now, only
    // the third appears, as " [text]".
    auto said = [&] {
        std::string all;
        for (std::size_t i = boxes; i < TestHost().Boxes().size(); ++i)
            all += " [" + TestHost().Boxes()[i].text + "]";
        return all.empty() ? std::string(" no message") : all;
    };
    if (doc.SaveProject(path) != 1)
        return testing::AssertionFailure() << "not saved:" << said();
    const std::vector<std::uint8_t> saved = ReadBytes(path);
    if (doc.LoadProject(path) != 1)
        return testing::AssertionFailure() << "saved, then refused:" << said();
    // Any side other than 0 or 1 skips the temp file; 0 takes top.tmp and 1 takes bot.tmp.
    if (g_CurrentSide == 0 || g_CurrentSide == 1)
        doc.LoadTempFile(g_CurrentSide == 0 ? "top.tmp" : "bot.tmp");
    if (doc.SaveProject(path) != 1)
        return testing::AssertionFailure() << "reopened, then not saved:" << said();
    const std::vector<std::uint8_t> again = ReadBytes(path);
    // An opened project says so in its head: the one word allowed to change.
    std::vector<std::uint8_t> expected = saved;
    // Only byte 876 is set to 1, so bytes 877 to 879 must still match the first save; a file
    // shorter than 880 bytes is expected to come back unchanged.
    if (expected.size() >= kProjectLoadedAt + 4)
        expected[kProjectLoadedAt] = 1;
    if (again != expected) {
        // The four-iterator form copes with unequal sizes: when one file is a prefix of the other,
        // the offset reported is the shorter length.
        const auto at = std::mismatch(expected.begin(), expected.end(), again.begin(), again.end());
        return testing::AssertionFailure() << "saved again " << again.size() << " bytes for " << saved.size()
                                           << ", first unlike at " << (at.first - expected.begin());
    }
    return testing::AssertionSuccess();
}
