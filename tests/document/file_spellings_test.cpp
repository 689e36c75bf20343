// One file, many spellings: real files of every kind the program reads,
// written as other tools and editors write the same file (CRLF or CR line
// ends, a byte-order mark, a Windows editor's "Unicode", a DOS end-of-file
// mark, no line end at the end, blanks, lower case, all on one line). A
// spelling that changes only how the text is stored reads to exactly what
// the plain file reads to, without a word; any other spelling reads so too,
// or is refused or told of. Never another board without a word.
#include "exchange/exchange_fixture.h"
#include "import/drill_fixture.h"
#include "import/drill_import.h"
#include "machining/plane_data.h"
#include "planning/process_macro.h"
#include "platform/binary_io.h"
#include "platform/paths.h"
#include "records/board_records.h"
#include "resource_ids.h"
#include "settings/machine_param_dlg.h"
#include "settings/machine_settings.h"
#include "settings/system_settings_dlg.h"
#include "settings/work_order_dlg.h"
#include "ui/edit_wnd.h"
#include "ui/line_store.h"

#include <cstdio>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string ReadText(const std::string& path)
{
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(ReadWholeFile(path, bytes)) << path;
    return std::string(bytes.begin(), bytes.end());
}

// The lines of a text whatever its line ends; a last line end ends the last
// line, it opens none.
std::vector<std::string> LinesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    bool open = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            lines.push_back(line);
            line.clear();
            open = false;
        } else {
            line += c;
            open = true;
        }
    }
    if (open)
        lines.push_back(line);
    return lines;
}

std::string Joined(const std::vector<std::string>& lines, const std::string& end)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + end;
    return text;
}

template <class Change>
std::string EachLine(const std::string& text, Change change)
{
    std::vector<std::string> lines = LinesOf(text);
    for (std::string& line : lines)
        line = change(line);
    return Joined(lines, "\n");
}

// LF, CRLF and CR in turn; never a CR before an empty line that ends in LF,
// which would read as one CRLF.
std::string MixedEnds(const std::string& text)
{
    std::string out;
    bool afterCr = false;
    int turn = 0;
    for (const std::string& line : LinesOf(text)) {
        const char* end = turn % 3 == 0 ? "\n" : turn % 3 == 1 ? "\r\n" : "\r";
        if (afterCr && line.empty() && turn % 3 == 0)
            end = "\r";
        out += line + end;
        afterCr = end[0] == '\r' && end[1] == '\0';
        ++turn;
    }
    return out;
}

// What a Windows editor saves as "Unicode": UTF-16, low byte first, after
// its byte-order mark. The texts here are ASCII or Latin-1.
std::string Utf16Le(const std::string& text)
{
    std::string out = "\xFF\xFE";
    for (char c : text) {
        out += c;
        out += '\0';
    }
    return out;
}

// What a spelling changes beyond how the text is stored; a file kind says
// which of these its format leaves free (its line ends are no content, say),
// and only such spellings are the same file of that kind.
enum Freedom : unsigned {
    kStorage = 0,        // only how the text is stored: it reads as the plain file, nothing said
    kLineBreaks = 1,     // where the lines break: all on one line, or on a few long ones
    kBlankLines = 2,     // blank lines between the lines
    kBlanks = 4,         // blanks before and after the words of a line
    kTabs = 8,           // a tab for a blank between words
    kCase = 16,          // upper or lower case
    kEndByte = 32,       // a stray byte after the end
    kAll = 63,
};

struct Spelling {
    const char* name;
    std::function<std::string(const std::string&)> spell;
    unsigned changes;
};

const std::vector<Spelling>& Spellings()
{
    static const std::vector<Spelling> spellings = {
        {"CRLF line ends", [](const std::string& t) { return Joined(LinesOf(t), "\r\n"); }, kStorage},
        {"CR line ends", [](const std::string& t) { return Joined(LinesOf(t), "\r"); }, kStorage},
        {"mixed line ends", MixedEnds, kStorage},
        {"CR CR LF line ends", [](const std::string& t) { return Joined(LinesOf(t), "\r\r\n"); }, kStorage},
        {"a UTF-8 byte-order mark", [](const std::string& t) { return "\xEF\xBB\xBF" + t; }, kStorage},
        {"no line end after the last line",
         [](const std::string& t) { return t.substr(0, t.find_last_not_of("\r\n") + 1); }, kStorage},
        {"a Ctrl-Z after the end", [](const std::string& t) { return t + '\x1A'; }, kStorage},
        {"CRLF, a byte-order mark and a Ctrl-Z",
         [](const std::string& t) { return "\xEF\xBB\xBF" + Joined(LinesOf(t), "\r\n") + '\x1A'; }, kStorage},
        {"UTF-16LE with its byte-order mark", Utf16Le, kStorage},
        {"UTF-16LE with CRLF line ends",
         [](const std::string& t) { return Utf16Le(Joined(LinesOf(t), "\r\n")); }, kStorage},
        {"a NUL after the end", [](const std::string& t) { return t + '\0'; }, kEndByte},
        {"blanks and a tab after every line",
         [](const std::string& t) { return EachLine(t, [](const std::string& l) { return l + " \t "; }); }, kBlanks},
        {"blanks before every line",
         [](const std::string& t) { return EachLine(t, [](const std::string& l) { return "  " + l; }); }, kBlanks},
        {"a blank line after every line",
         [](const std::string& t) { return EachLine(t, [](const std::string& l) { return l + "\n"; }); },
         kBlankLines},
        {"lower case",
         [](const std::string& t) {
             std::string lower = t;
             for (char& c : lower)
                 c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
             return lower;
         },
         kCase},
        {"tabs for blanks",
         [](const std::string& t) {
             std::string tabbed = t;
             for (char& c : tabbed)
                 if (c == ' ')
                     c = '\t';
             return tabbed;
         },
         kTabs},
        {"all on one line", [](const std::string& t) { return Joined({Joined(LinesOf(t), "")}, "\n"); },
         kLineBreaks},
        {"lines of 100000 characters",
         [](const std::string& t) {
             const std::vector<std::string> lines = LinesOf(t);
             std::vector<std::string> joined(1);
             for (const std::string& line : lines) {
                 if (joined.back().size() >= 100000)
                     joined.emplace_back();
                 joined.back() += line;
             }
             return Joined(joined, "\r\n");
         },
         kLineBreaks},
    };
    return spellings;
}

// What a reading gave: whether the file was read, and all it read, written
// out as text; `told` when what was read tells of a fault itself (a method
// that will not run says so when it is chosen).
struct Reading {
    bool read = false;
    std::string what;
    bool told = false;
    bool operator==(const Reading& other) const { return read == other.read && what == other.what; }
};

// A fixture of another subsystem's tests.
std::string FixturePath(const std::string& relative)
{
    return std::string(ORDUNE_RESOURCES_DIR) + "/../tests/" + relative;
}

// Where two readings part: the first line of each that differs.
std::string Difference(const std::string& plain, const std::string& spelt)
{
    std::istringstream a(plain), b(spelt);
    std::string x, y;
    for (int line = 1;; ++line) {
        const bool moreA = bool(std::getline(a, x)), moreB = bool(std::getline(b, y));
        if (!moreA && !moreB)
            return "";
        if (!moreA || !moreB || x != y)
            return "line " + std::to_string(line) + " of the reading: \"" + (moreA ? x : "(end)") + "\" became \"" +
                   (moreB ? y : "(end)") + "\"";
    }
}

std::string Number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", value);
    return text;
}

class FileSpellings : public ExchangeTest {
protected:
    void SetUp() override
    {
        ExchangeTest::SetUp();
        g_FileAuto = 1;
        SetFreshDrillFormat(0);
    }

    // Reads every spelling of each file that the kind's format leaves
    // `free` with `read` (given the path of the spelt file) and judges it
    // against the plain file's reading.
    void Judge(const std::vector<std::string>& files, const std::string& name, unsigned free,
               const std::function<Reading(const std::string& path)>& read)
    {
        int spellings = 0;
        for (const std::string& file : files) {
            SCOPED_TRACE(file);
            const std::string text = ReadText(file);
            const std::string path = WriteFile(name, text);
            const std::size_t boxesBefore = TestHost().BoxTexts().size();
            const Reading plain = read(path);
            ASSERT_TRUE(plain.read) << "the plain file reads";
            ASSERT_FALSE(plain.what.empty());
            std::vector<std::string> plainBoxes = TestHost().BoxTexts();
            plainBoxes.erase(plainBoxes.begin(), plainBoxes.begin() + long(boxesBefore));
            for (const Spelling& spelling : Spellings()) {
                if ((spelling.changes & ~free) != 0)
                    continue;
                SCOPED_TRACE(spelling.name);
                WriteFile(name, spelling.spell(text));
                const std::size_t before = TestHost().BoxTexts().size();
                const Reading got = read(path);
                std::vector<std::string> said = TestHost().BoxTexts();
                said.erase(said.begin(), said.begin() + long(before));
                ++spellings;
                if (spelling.changes == kStorage) {
                    EXPECT_TRUE(got == plain) << "reads otherwise than the plain file"
                                              << (said.empty() ? "" : ": " + said.front()) << "; "
                                              << Difference(plain.what, got.what);
                    EXPECT_EQ(said, plainBoxes);
                } else if (!(got == plain) && !got.told) {
                    EXPECT_NE(said, plainBoxes) << "reads otherwise than the plain file without a word; "
                                                << Difference(plain.what, got.what);
                }
            }
        }
        std::printf("[ spelt    ] %d spellings of %zu files\n", spellings, files.size());
    }

    static std::vector<std::string> Corpus(std::initializer_list<const char*> relative)
    {
        std::vector<std::string> files;
        for (const char* r : relative)
            if (std::string path = CorpusPath(r); !path.empty())
                files.push_back(path);
        return files;
    }

    // The copper the reading left in the working lists.
    std::string Copper() const
    {
        std::ostringstream out;
        for (const auto& t : doc->m_TrackList)
            out << "T" << Number(t->x1) << "," << Number(t->y1) << "," << Number(t->x2) << "," << Number(t->y2)
                << "," << Number(t->width) << "," << int(t->type) << "\n";
        for (const auto& f : doc->m_FlashList)
            out << "F" << Number(f->x) << "," << Number(f->y) << "," << Number(f->radius) << "," << int(f->type)
                << "\n";
        return out.str();
    }

    std::string Apertures() const
    {
        std::ostringstream out;
        for (const auto& a : doc->m_ApertureList)
            out << a->dCode << " " << a->shape << " " << Number(a->width) << " " << Number(a->height) << "\n";
        return out.str();
    }

    std::string PathLayers() const
    {
        std::ostringstream out;
        for (const auto& layer : doc->m_PathLayerList) {
            out << layer->name << ":\n";
            for (const auto& i : layer->items)
                out << i->type << " " << Number(i->x1) << "," << Number(i->y1) << " " << Number(i->x2) << ","
                    << Number(i->y2) << " " << Number(i->radius) << "\n";
        }
        return out.str();
    }
};

TEST_F(FileSpellings, CopperPhotoplots)
{
    const auto files = Corpus({"boards/multivibrator/multivibrator-B.Cu.gbr",
                               "boards/D1MiniGSR/D1MiniGSR-F_Cu.gbr", "gerbv-examples/orcad/rs232_cm.top",
                               "tracespace/boards/core/core.GTL"});
    if (files.empty())
        GTEST_SKIP() << "the corpus of real boards is not here";
    Judge(files, "copper.gbr", kAll, [this](const std::string& path) {
        doc->ClearAll();
        Reading r;
        r.read = doc->ReadGerberLayer(path) != 0;
        r.what = Copper();
        return r;
    });
}

TEST_F(FileSpellings, Outlines)
{
    const auto files = Corpus({"boards/multivibrator/multivibrator-Edge.Cuts.gbr",
                               "tracespace/boards/arduino-uno/arduino-uno.gko",
                               "tracespace/boards/8bit-mixtape/mixtape.gml"});
    if (files.empty())
        GTEST_SKIP() << "the corpus of real boards is not here";
    Judge(files, "outline.gbr", kAll, [this](const std::string& path) {
        doc->m_NamedLayerList.clear();
        Reading r;
        r.read = doc->LoadRouteGerber(path) != 0;
        if (const CNamedLayer* layer = doc->FindNamedLayer("route"))
            for (const auto& t : layer->tracks)
                r.what += Number(t->x1) + "," + Number(t->y1) + " " + Number(t->x2) + "," + Number(t->y2) + " " +
                          Number(t->width) + "\n";
        // A route file that gives no outline is named by the job's load.
        r.told = r.what.empty();
        return r;
    });
}

// An RS-274D photoplot and its aperture table, each spelt while the other
// stays plain; and a table of each shipped dialect.
TEST_F(FileSpellings, PhotoplotsWithApertureTables)
{
    const std::string plot = CorpusPath("gerbv-examples/ekf/l1.off");
    const std::string table = CorpusPath("gerbv-examples/ekf/ekf.gap");
    if (plot.empty() || table.empty())
        GTEST_SKIP() << "the corpus of real boards is not here";
    auto readTable = [this](const std::string& path) {
        doc->m_ApertureList.clear();
        g_CurrentApertureFile = path;
        doc->LoadApertureFile();
        return Reading{!doc->m_ApertureList.empty(), Apertures()};
    };
    g_ApertureFormat = 6;   // the table is of the WORKBENCH dialect
    Judge({table}, "table.gap", kAll & ~kLineBreaks, readTable);
    const std::string plainTable = WriteFile("plain.gap", ReadText(table));
    Judge({plot}, "plot.off", kAll, [&](const std::string& path) {
        doc->ClearAll();
        readTable(plainTable);
        Reading r;
        r.read = doc->ReadGerberLayer(path) != 0;
        r.what = Copper();
        return r;
    });

    const char* const samples[] = {"allegro_art_aper.txt", "powerpcb.rep", "protel.apr", "csi.apt",
                                   "orcad.app",            "pads.rep",     "workbench.gap", "pcad.apr"};
    for (int block = 0; block < 8; ++block) {
        SCOPED_TRACE(samples[block]);
        g_ApertureFormat = block;
        Judge({FixturePath("import/data/apertures/" + std::string(samples[block]))}, "table.txt",
              kAll & ~kLineBreaks, readTable);
    }
}

TEST_F(FileSpellings, DrillPrograms)
{
    const auto files = Corpus({"boards/multivibrator/multivibrator.drl",
                               "tracespace/boards/arduino-uno/arduino-uno.drd",
                               "gerbv-examples/hellboard/hellboard.plated-drill.cnc",
                               "gerbv-examples/nollezappare/ThruHolePlated.ncd", "tracespace/boards/core/core.TXT"});
    if (files.empty())
        GTEST_SKIP() << "the corpus of real boards is not here";
    Judge(files, "holes.drl", kAll & ~kLineBreaks, [](const std::string& path) {
        COwnedList<CDrillTool> tools;
        Reading r;
        r.read = LoadDrillFile(path, tools, nullptr, nullptr, nullptr);
        for (const auto& tool : tools) {
            r.what += "T" + std::to_string(tool->toolNumber) + " " + Number(tool->diameter) + ":";
            for (const auto& hole : tool->holes)
                r.what += " " + Number(hole->x) + "," + Number(hole->y);
            r.what += "\n";
        }
        return r;
    });
}

// The drill reports the loader reads beside a drill program for its tools'
// sizes, as the CAD tools write them.
TEST_F(FileSpellings, DrillReports)
{
    const std::string drill =
        WriteFile("board.drl", "M48\nT1C0.001\nT2C0.001\n%\nT1\nX01Y01\nX02Y01\nT2\nX03Y01\nM30\n");
    struct Report {
        const char* dialect;
        const char* name;
        const char* text;
    };
    const Report reports[] = {
        {"PROTEL", "board.drr", kProtelDrillReport},
        {"PADS", "board.rep", "Tool list\n\n\n1 0.6 2\n2 0.9 1\n"},
        {"WORKBENCH", "board.rep", "Tool Size Count\n\n1     35.0    2\n2     40.0    1\n"},
    };
    for (const Report& report : reports) {
        SCOPED_TRACE(report.dialect);
        g_CadDialect = report.dialect;
        const std::string plain = WriteFile("plain.report", report.text);
        Judge({plain}, report.name, kBlanks | kTabs | kEndByte, [&](const std::string&) {
            // The size table holds no report's sizes of an earlier reading.
            g_ToolSizes.fill(0.0f);
            doc->LoadDrillFile(drill);
            doc->ReadDrillReport(drill);
            Reading r;
            for (const auto& tool : g_HoleList)
                r.what += "T" + std::to_string(tool->toolNumber) + " " + Number(tool->diameter) + "\n";
            r.read = true;
            return r;
        });
    }
}

TEST_F(FileSpellings, Drawings)
{
    Judge({FixturePath("exchange/data/ezdxf_drawing.dxf"), FixturePath("exchange/data/ezdxf_outlines.dxf")},
          "drawing.dxf", kBlanks | kTabs | kEndByte, [this](const std::string& path) {
              doc->ClearAll();
              Reading r;
              r.read = doc->ImportDxfToPathLayers(path) != 0;
              r.what = PathLayers();
              return r;
          });
}

TEST_F(FileSpellings, Plots)
{
    Judge({FixturePath("exchange/data/graph_plot.plt")}, "plot.plt", kAll, [this](const std::string& path) {
        doc->ClearAll();
        Reading r;
        r.read = doc->ImportHpglToCam(path) != 0;
        r.what = PathLayers();
        return r;
    });
}

// The shipped settings file with its examples in force.
TEST_F(FileSpellings, SettingsFile)
{
    std::string text = ReadText(ORDUNE_RESOURCES_DIR "/system/ORDUNE.INI");
    std::vector<std::string> lines = LinesOf(text);
    const std::regex example("; ([A-Z_]{2,})[ \\t]+[^ \\t].*");
    for (std::string& line : lines)
        if (std::regex_match(line, example) && line.find("MACHINE") == std::string::npos)
            line.erase(0, 2);
    const std::string plain = WriteFile("plain.ini", Joined(lines, "\n"));
    ASSERT_NE(ReadText(plain).find("\nXYSTEPSCALE "), std::string::npos) << "the examples are in force";
    const std::string gap = FixturePath("import/data/apertures/workbench.gap");
    Judge({plain}, "ORDUNE.INI", kBlanks | kTabs | kEndByte, [&](const std::string& path) {
        Reading r;
        r.read = doc->LoadSettings(path) == 1;
        std::ostringstream out;
        out << g_XYPulsesPerMM << " " << g_ZPulsesPerMM << " " << g_ZTop << " " << g_XLimit << " " << g_YLimit << " "
            << g_ZLimit << " " << g_XYTwoPhaseStep << " " << g_ZTwoPhaseStep << " " << g_ZInvertDir << " "
            << g_ControllerKind << " " << g_BaudRate << " " << g_HomeSpeed << " " << g_XYAcceleration << " "
            << g_ToolChangePosition << " " << g_ToolDistance << " " << g_CheckTime << " " << g_SimDrillSize << " "
            << g_SimToolSize << " " << g_FixedPlungeMode << " " << g_TableWidth << " " << g_TableHeight << "\n";
        // The names the work order offers for the dialects and the system
        // settings for the languages: a dialect's name chooses how its drill
        // report is read, a language's finds its library.
        CLineEdit& settings = g_SettingsTextWnd.Edit();
        for (int line = settings.FindLine("FILETYPE"); line >= 0; line = settings.FindNextLine())
            out << "[" << BlockEntryName(settings.GetLineText(line)) << "]";
        TestHost().QueueDialog(
            [&out](CDialog& d) {
                for (int i = 0; i < d.GetCount(IDC_SYS_LANGUAGE); ++i)
                    out << "<" << d.GetLBText(IDC_SYS_LANGUAGE, i) << ">";
                d.PressButton(IDCANCEL);
            },
            IDD_SYSTEM_SETTINGS);
        g_SystemSettingsDlg.DoModal();
        // The aperture dialects are read from the settings text.
        g_ApertureFormat = 6;
        g_CurrentApertureFile = gap;
        doc->m_ApertureList.clear();
        doc->LoadApertureFile();
        r.what = out.str() + Apertures();
        return r;
    });
}

// The shipped processing methods.
TEST_F(FileSpellings, ProcessingMethods)
{
    g_SystemDir = TestDir();
    const std::string plain = WriteFile("plain.mac", ReadText(ORDUNE_RESOURCES_DIR "/system/Ordune.mac"));
    Judge({plain}, g_MacroFileName, kBlankLines | kBlanks | kEndByte, [&](const std::string&) {
        g_MacroTextWnd = CEditWnd();
        Reading r;
        const std::vector<std::string> names = MacroMethodNames();
        r.read = !names.empty();
        for (int method = 0; method < int(names.size()); ++method) {
            r.what += names[std::size_t(method)] + ":";
            const CMacroBlock block = ReadMacroBlock(g_MacroTextWnd.Edit(), FindMacroMethod(method));
            if (block.faultId) {
                r.what += " fault " + std::to_string(block.faultId);
                r.told = true;
            }
            for (const auto& steps : block.lines)
                for (const CMacroStep& s : steps)
                    r.what += " " + std::to_string(int(s.keyword)) + "/" + Number(s.offset) + "/" +
                              std::to_string(s.pitch) + "/" + std::to_string(s.hasPlunge ? s.plunge : -1);
            r.what += "\n";
        }
        return r;
    });
}

// The probed surface is kept in a binary file: a spelling of it (a transfer
// in text mode that wrote CRLF for every LF byte, a byte after the end, a
// byte-order mark an editor put first) is no surface of the grid its header
// gives. It is refused with a word and the surface in memory stays.
TEST(FileSpellingsOfPlaneData, ASpeltSurfaceIsRefusedAndTheSurfaceStays)
{
    g_SystemDir = TestDir();
    const float pulsesBefore = g_XYPulsesPerMM;
    g_XYPulsesPerMM = 200.0f;
    // A grid of two columns and two rows at 10 mm; the spacing, a corner
    // and two depths hold LF bytes.
    CPlaneDetectDlg& dlg = g_PlaneDetectDlg;
    dlg.m_GridSpacing = 10;
    g_LayoutExtent = RECT{10, 20, 2010, 1020};
    dlg.m_GridStartX = 10;
    dlg.m_GridStartY = 20;
    dlg.m_Points = {CProbePoint{10, 10, 20}, CProbePoint{266, 2010, 20}, CProbePoint{1002, 10, 1020},
                    CProbePoint{1103, 2010, 1020}};
    const std::string path = JoinPath(TestDir(), "board.pos");
    ASSERT_EQ(dlg.SavePlaneData(path), 1);
    const std::string plain = ReadText(path);
    ASSERT_EQ(dlg.LoadPlaneData(path), 1);
    const std::vector<CProbePoint> surface = dlg.m_Points;

    const std::pair<const char*, std::string> spellings[] = {
        {"CRLF for every LF byte", std::regex_replace(plain, std::regex("\n"), "\r\n")},
        {"a NUL after the end", plain + '\0'},
        {"a Ctrl-Z after the end", plain + '\x1A'},
        {"a UTF-8 byte-order mark first", "\xEF\xBB\xBF" + plain},
    };
    for (const auto& [what, bytes] : spellings) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(WriteFileAtomically(path, bytes.data(), bytes.size()));
        const std::size_t before = TestHost().BoxTexts().size();
        EXPECT_EQ(dlg.LoadPlaneData(path), 0);
        EXPECT_EQ(TestHost().BoxTexts().size(), before + 1);
        ASSERT_EQ(dlg.m_Points.size(), surface.size());
        for (std::size_t k = 0; k < surface.size(); ++k)
            EXPECT_EQ(dlg.m_Points[k].z, surface[k].z);
    }
    g_XYPulsesPerMM = pulsesBefore;
}

}  // namespace
