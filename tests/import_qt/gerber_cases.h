// What the generated-file tests share: the verdict on one file's load
// (read as the reference reads it, refused naming the command and its
// line, refused without, or WRONG), the tally printed by a long run, and
// the judging of a generated Gerber file against gerbv's picture of its
// reference.
#pragma once

#include "document/velm_doc.h"
#include "import_qt/gerbv_picture.h"
#include "support/language.h"
#include "support/scripted_host.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace gerber_cases {

using namespace gerbv_picture;

// Positions are made in mil within kLow to kHigh.
constexpr double kLow = 100, kHigh = 900;

// What a file's load came to.
enum class Verdict { AsReference, RefusedByName, RefusedUnnamed, Wrong };

struct Tally {
    long files = 0, asReference = 0, refusedByName = 0, refusedUnnamed = 0, wrong = 0;
    std::vector<std::string> wrongFiles;
};

inline void Count(Tally& t, Verdict v, const std::string& what)
{
    ++t.files;
    switch (v) {
    case Verdict::AsReference: ++t.asReference; break;
    case Verdict::RefusedByName: ++t.refusedByName; break;
    case Verdict::RefusedUnnamed: ++t.refusedUnnamed; t.wrongFiles.push_back(what); break;
    case Verdict::Wrong: ++t.wrong; t.wrongFiles.push_back(what); break;
    }
}

inline void PrintTable(const char* title, const std::map<std::string, Tally>& tallies)
{
    std::printf("\n%s\n%-24s %6s %10s %10s %10s %6s\n", title, "command", "files", "as ref", "told", "unnamed",
                "WRONG");
    for (const auto& [command, t] : tallies) {
        std::printf("%-24s %6ld %10ld %10ld %10ld %6ld\n", command.c_str(), t.files, t.asReference,
                    t.refusedByName, t.refusedUnnamed, t.wrong);
        for (std::size_t k = 0; k < t.wrongFiles.size() && k < 3; ++k)
            std::printf("    %s\n", t.wrongFiles[k].c_str());
    }
}

inline std::string Lower(std::string s)
{
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The lines (from 1) of `text` that hold one of `markers`.
inline std::vector<long> LinesOf(const std::string& text, const std::vector<std::string>& markers)
{
    std::vector<long> lines;
    std::istringstream in(text);
    std::string line;
    for (long n = 1; std::getline(in, line); ++n)
        for (const std::string& m : markers)
            if (line.find(m) != std::string::npos) {
                lines.push_back(n);
                break;
            }
    return lines;
}

// A refusal names the command when it gives one of the command's lines and
// one of its names.
inline bool NamesTheCommand(const std::string& message, const std::string& text,
                            const std::vector<std::string>& markers, const std::vector<std::string>& names)
{
    bool line = false;
    for (long n : LinesOf(text, markers))
        line = line || message.find("line " + std::to_string(n) + ":") != std::string::npos ||
               message.find("line " + std::to_string(n) + " ") != std::string::npos;
    bool name = false;
    for (const std::string& n : names)
        name = name || Lower(message).find(Lower(n)) != std::string::npos;
    return line && name;
}

struct CGerberCase {
    std::string text;
    std::string reference;              // what gerbv draws; empty: the file itself
    std::vector<std::string> names;     // one of them names the command in a refusal
    std::vector<std::string> markers;   // text on the command's lines
    // The reference is the file with this text put for that.
    std::string swapFrom, swapTo;
    bool unknowable = false;   // the format gives the file no copper to draw
};

// The window the generated files' copper is pictured in: kLow to kHigh and
// a margin, one mil a pixel.
inline Raster CaseRaster()
{
    const double milPerPixel = 1.0, margin = 250;
    const int side = int((kHigh - kLow + 2 * margin) / milPerPixel);
    return Raster(kLow - margin, kLow - margin, side, side, milPerPixel);
}

// Loads the Gerber file `path` (the text of `c`) into `doc` and judges it:
// refused, by name or not, or read and compared with gerbv's picture of
// `reference` (a file), made now or, where `picture` names it, made before
// (GerbvCommand over CaseRaster's window). `said` gets what the program said
// and, for a file read, how far its copper is from the reference.
inline Verdict JudgeGerberFile(CVelmDoc& doc, const std::string& path, const std::string& reference,
                               const CGerberCase& c, const std::string& stem, std::string& said,
                               const std::string& picture = "")
{
    const std::size_t before = TestHost().Boxes().size();
    const int loaded = doc.LoadGerber(path);
    said.clear();
    for (std::size_t i = before; i < TestHost().Boxes().size(); ++i)
        said += TestHost().Boxes()[i].text + "\n";
    if (!loaded)
        return NamesTheCommand(said, c.text, c.markers, c.names) ? Verdict::RefusedByName : Verdict::RefusedUnnamed;
    Raster raster = CaseRaster();
    Paint(doc, raster);
    const CComparison cmp = picture.empty() ? CompareWithGerbv(raster, {reference}, stem + ".gbr", true)
                                            : ComparePicture(raster, picture, stem + ".gbr", true);
    char text[160];
    std::snprintf(text, sizeof text, "%s: %.3f %% differs, lone ink %.0f mil² (%s) near (%.0f, %.0f)",
                  stem.c_str(), cmp.share * 100, cmp.loneArea, cmp.loneOurs ? "ours" : "gerbv's", cmp.loneX,
                  cmp.loneY);
    said += text;
    if (!cmp.pictured)
        said += " (gerbv drew nothing)";
    const bool likeReference = cmp.share < kMismatchBudget && cmp.loneArea <= kLoneInkBudget;
    // What the format gives nothing to draw may be read only with a
    // warning that names it and its line, the rest drawn as gerbv draws it.
    if (c.unknowable) {
        const bool told = NamesTheCommand(said, c.text, c.markers, c.names);
        if (!told)
            said += " (read without a word, though the format gives it nothing to draw)";
        return told && likeReference ? Verdict::RefusedByName : Verdict::Wrong;
    }
    return cmp.pictured && likeReference ? Verdict::AsReference : Verdict::Wrong;
}

// gerbv's fixture with the program's messages in their language, which the
// refusals are judged by.
class GeneratedGerberTest : public GerbvTest {
protected:
    void SetUp() override
    {
        GerbvTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(LoadLanguageLibraryForTest());
    }
};

}  // namespace gerber_cases
