// RS-274D photoplots read with the aperture file their CAD tool wrote, in
// each dialect the shipped settings text has a FILETYPE block for: random
// tables as each tool writes them (its columns, its shape words in any of
// their spellings, mil or millimetres, decimal commas and rotations where
// it has them, the header lines it writes, spaces, tabs and CRLF) with a
// random plot that flashes and strokes their apertures. Each plot is read
// with its table by both layer readers, as a job's copper side is, and
// judged against gerbv's picture of the same copper written as an RS-274X
// file that defines the apertures the tool meant. A table the reader
// cannot read as meant must be told, naming the file.
#include "import_qt/gerber_cases.h"
#include "settings/gerber_format_dlg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace gerber_cases;

enum class Kind { Round, Rect, Oval };

// An aperture as the tool means it on the board: sizes along board X and Y.
struct CMeant {
    int code = 10;
    Kind kind = Kind::Round;
    double w = 10, h = 10;   // mil
    double turn = 0;         // degrees, where the row is written turned
    bool told = false;       // the row asks for what no aperture of the table can be
};

// One dialect as its tool writes it: the FILETYPE block's position in the
// shipped settings and the words the tool uses for each shape.
struct CDialect {
    int block;
    const char* name;
    std::vector<const char*> round, rect, oval;
    // A round word with unequal sizes is how the tool writes an oval.
    bool roundWordForOval;
    bool comma;      // may write a decimal comma
    bool rotation;   // writes a rotation column
    bool metric;     // may write millimetres
};

const std::vector<CDialect>& Dialects()
{
    static const std::vector<CDialect> dialects = {
        {0, "ALLEGRO", {"CIRCLE", "ROUND"}, {"SQUARE", "RECTANGLE"}, {"OBLONG", "OVAL", "OBLONG_X", "OBLONG_Y"},
         false, false, true, true},
        {1, "POWERPCB", {"Round"}, {"Square", "Rectangle", "Rect"}, {"Oval", "Oblong"}, true, false, false, true},
        {2, "PROTEL", {"ROUNDED", "ROUND"}, {"RECTANGULAR", "SQUARE"}, {"OVAL"}, true, true, true, true},
        {3, "CSI", {"ROUND", "CIRCLE"}, {"SQUARE", "RECTANGLE"}, {"OBLONG", "OVAL"}, true, false, false, true},
        {4, "ORCAD", {"ROUND", "CIRCLE"}, {"SQUARE", "RECTANGLE"}, {"OBLONG", "OVAL"}, false, false, false, true},
        {5, "PADS", {"Round"}, {"Square", "Rect"}, {"Oval", "Oblong"}, true, false, false, true},
        {6, "WORKBENCH", {"ROUND", "CIRCLE"}, {"SQUARE", "RECTANGLE"}, {"OBLONG", "OVAL"}, false, false, false, false},
        {7, "P-CAD", {"Round", "Ellipse"}, {"Rectangle", "Square"}, {"Oblong", "Oval"}, true, false, false, true},
    };
    return dialects;
}

class CTableMaker {
public:
    CTableMaker(const CDialect& d, unsigned seed) : m_D(d), m_Random(seed) {}

    int Pick(int n) { return int(m_Random() % unsigned(n)); }
    double Uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(m_Random); }

    std::vector<CMeant> apertures;
    bool metric = false;
    std::string table, plot, reference;

    void Make()
    {
        metric = m_D.metric && Pick(4) == 0;
        m_Comma = m_D.comma && Pick(2) == 0;
        m_Crlf = Pick(3) == 0;
        m_Tabs = Pick(3) == 0;
        MakeApertures();
        WriteTable();
        WritePlot();
    }

    bool Told() const
    {
        return std::any_of(apertures.begin(), apertures.end(), [](const CMeant& a) { return a.told; });
    }

    // The table rows that ask for what the table cannot give.
    std::vector<std::string> ToldRows() const { return m_ToldRows; }

private:
    const CDialect& m_D;
    std::mt19937 m_Random;
    bool m_Comma = false, m_Crlf = false, m_Tabs = false;
    std::vector<std::string> m_ToldRows;

    void MakeApertures()
    {
        std::set<int> codes;
        const int count = 1 + Pick(10);
        while (int(codes.size()) < count)
            codes.insert(Pick(4) == 0 ? 10 + Pick(990) : 10 + Pick(40));
        std::vector<int> order(codes.begin(), codes.end());
        if (Pick(3) == 0)
            std::shuffle(order.begin(), order.end(), m_Random);
        for (int code : order) {
            CMeant a;
            a.code = code;
            a.kind = Kind(Pick(3));
            // Sizes of even mil, or of whole micrometres in millimetres: the
            // edges of a pad at a whole mil fall between the pixels of the
            // pictures, not on their centres.
            auto size = [&](double lo, double hi) {
                const double mil = Uniform(lo, hi);
                return metric ? std::round(mil * 25.4) / 25.4 : 2 * std::round(mil / 2);
            };
            a.w = a.kind == Kind::Round ? size(4, 80) : size(10, 120);
            a.h = a.kind == Kind::Round ? a.w : Pick(3) == 0 ? a.w : size(10, 120);
            if (a.kind == Kind::Oval)
                while (std::fabs(a.h - a.w) < 2)
                    a.h = size(10, 120);
            if (m_D.rotation) {
                const int r = Pick(12);
                a.turn = r < 6 ? 0 : r < 8 ? 90 : r < 9 ? 180 : r < 10 ? 270 : r < 11 ? -90 : 45;
                if (a.turn == 45 && a.kind != Kind::Round && a.w != a.h)
                    a.told = true;
                else if (a.turn == 45)
                    a.turn = 0;
            }
            apertures.push_back(a);
        }
    }

    const char* Word(const std::vector<const char*>& words) { return words[std::size_t(Pick(int(words.size())))]; }

    std::string Spelled(std::string word)
    {
        const int c = Pick(6);
        for (char& ch : word)
            ch = c == 0 ? char(std::tolower(static_cast<unsigned char>(ch)))
                 : c == 1 ? char(std::toupper(static_cast<unsigned char>(ch)))
                          : ch;
        return word;
    }

    // A size as the tool writes it, in its unit, with `decimals` decimals.
    std::string Size(double mil, int decimals)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%.*f", metric ? std::max(decimals, 3) : decimals,
                      metric ? mil * 0.0254 : mil);
        std::string s = text;
        if (m_Comma)
            std::replace(s.begin(), s.end(), '.', ',');
        return s;
    }

    std::string Number(double v, int decimals)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%.*f", decimals, v);
        std::string s = text;
        if (m_Comma)
            std::replace(s.begin(), s.end(), '.', ',');
        return s;
    }

    std::string Join(const std::vector<std::string>& fields)
    {
        std::string line(std::size_t(Pick(3) == 0 ? Pick(5) : 0), ' ');
        for (std::size_t k = 0; k < fields.size(); ++k) {
            line += fields[k];
            if (k + 1 == fields.size())
                break;
            if (m_Tabs && Pick(2))
                line += std::string(std::size_t(1 + Pick(2)), '\t');
            else
                line += std::string(std::size_t(std::max(1, 14 - int(fields[k].size()) - Pick(2))), ' ');
        }
        if (Pick(5) == 0)
            line += std::string(std::size_t(1 + Pick(3)), Pick(2) ? ' ' : '\t');
        return line;
    }

    void Line(const std::string& text) { table += text + (m_Crlf ? "\r\n" : "\n"); }

    std::string Code(int code, bool bare)
    {
        const std::string digits = (Pick(8) == 0 ? "0" : "") + std::to_string(code);
        return bare ? digits : "D" + digits;
    }

    // The word and the sizes written for `a`: the written sizes are the
    // board's exchanged where the row is turned a quarter.
    void Shape(const CMeant& a, std::string& word, double& x, double& y)
    {
        const bool quarter = std::fabs(std::fmod(std::fabs(a.turn), 180.0) - 90.0) < 0.01;
        x = quarter ? a.h : a.w;
        y = quarter ? a.w : a.h;
        switch (a.kind) {
        case Kind::Round: word = Word(m_D.round); break;
        case Kind::Rect: {
            // The square word only for equal sides.
            std::vector<const char*> words;
            for (const char* w : m_D.rect)
                if (x == y || Lower(w) != "square")
                    words.push_back(w);
            word = Word(words);
            break;
        }
        case Kind::Oval:
            if (m_D.roundWordForOval && Pick(3) == 0 && x != y) {
                word = Word(m_D.round);
            } else {
                word = Word(m_D.oval);
                if (word == "OBLONG_X" || word == "OBLONG_Y")
                    word = x > y ? "OBLONG_X" : "OBLONG_Y";
            }
            break;
        }
        word = Spelled(word);
    }

    void WriteTable()
    {
        const std::string name = m_D.name;
        auto titles = [&](std::initializer_list<const char*> lines) {
            for (const char* l : lines)
                if (Pick(3))
                    Line(l);
        };
        if (name == "ALLEGRO") {
            titles({"# Artwork aperture table", "# Generated 03/11/1999 14:22:05"});
            Line(std::string(Pick(2) ? "FILM " : "FILM  ") + (Pick(2) ? "TOP" : "ETCH_BOTTOM"));
        } else if (name == "POWERPCB" || name == "PADS") {
            titles({name == "PADS" ? "PADS Photo Plot Report" : "PowerPCB Photo Plot Report", "Date: 12/01/1999 10:22",
                    "Layer 1 of 4"});
            Line(Join({"Aperture", "Shape", "X", "Y"}));
        } else if (name == "CSI") {
            Line(Pick(2) ? "CSI aperture list" : "Job 4711   23/05/98");
            Line(Join({"Code", "Shape", "SizeX", "SizeY"}));
        } else if (name == "ORCAD") {
            Line(Join({"Aperture", "Type", "Width", "Height"}));
        } else if (name == "WORKBENCH") {
            Line("! GAPFile Version 1.0");
            Line(Pick(2) ? "! Created by hand" : "! Created 1998-04-02 by release 3.1");
            Line("GAPFile   Version 1.0    (c) 1995 the tool's maker");
        } else if (name == "P-CAD") {
            titles({"P-CAD Photoplot Report", "Date 02/03/2000"});
            Line("Apertures");
            Line(Join({"Code", "Shape", "Width", "Height"}));
        }
        for (const CMeant& a : apertures) {
            std::string word;
            double x = 0, y = 0;
            Shape(a, word, x, y);
            const bool same = x == y && a.kind != Kind::Oval;
            std::vector<std::string> fields;
            if (name == "ALLEGRO") {
                fields = {Code(a.code, Pick(2) != 0), word, Size(x, 3), same && Pick(2) ? Size(0, 3) : Size(y, 3),
                          Number(a.turn, 3)};
            } else if (name == "PROTEL") {
                fields = {Code(a.code, false), word, Size(x, 3), Size(y, 3), Number(a.turn, 3),
                          a.kind == Kind::Round ? "LINE" : "FLASH"};
                if (Pick(2))
                    fields.push_back(Number(0, 2));
            } else if (name == "CSI") {
                fields = {Code(a.code, true), word, Size(x, Pick(3)), Size(y, Pick(3))};
            } else if (name == "WORKBENCH") {
                char mm[32], ymm[32];
                std::snprintf(mm, sizeof mm, "%.3f", x * 0.0254);
                std::snprintf(ymm, sizeof ymm, "%.3f", same ? 0.0 : y * 0.0254);
                const std::string code = Code(a.code, false);
                fields = {code, word, Size(x, 2), mm, Size(same ? 0 : y, 2), ymm, "0", "0.00", "0.00", code, "0",
                          "0.00", "0.00", "D0"};
            } else if (name == "P-CAD") {
                fields = {Code(a.code, false), word, Size(x, 1), Size(y, 1)};
            } else {
                const int decimals = Pick(3);
                fields = {Code(a.code, false), word, Size(x, decimals), Size(y, decimals)};
            }
            const std::string row = Join(fields);
            if (a.told)
                m_ToldRows.push_back(row);
            Line(row);
            if (Pick(12) == 0)
                Line("");
        }
    }

    static std::string Inches(double mil)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%.6f", mil / 1000);
        return text;
    }

    std::string XY(double x, double y)
    {
        return "X" + std::to_string(std::lround(x)) + "Y" + std::to_string(std::lround(y));
    }

    double At() { return std::round(Uniform(kLow, kHigh)); }

    // The plot in format 2.3, inches, leading zeros left out, as the
    // shipped format settings read a plot that states none; the reference
    // is the same plot with its format and apertures stated.
    void WritePlot()
    {
        std::ostringstream body;
        for (const CMeant& a : apertures) {
            if (Pick(6) == 0)
                continue;
            body << (Pick(3) == 0 ? "G54" : "") << "D" << a.code << "*\n";
            for (int k = 1 + Pick(3); k > 0; --k)
                body << XY(At(), At()) << "D03*\n";
            // Strokes of round and rectangular apertures.
            if (a.kind != Kind::Oval && Pick(2)) {
                body << XY(At(), At()) << "D02*\n";
                for (int k = 1 + Pick(3); k > 0; --k)
                    body << XY(At(), At()) << "D01*\n";
            }
        }
        plot = body.str() + "M02*\n";
        std::ostringstream ref;
        ref << "%FSLAX23Y23*%\n%MOIN*%\n";
        // A row turned by 45 degrees is told, not pictured.
        for (const CMeant& a : apertures) {
            ref << "%ADD" << a.code;
            switch (a.kind) {
            case Kind::Round: ref << "C," << Inches(a.w); break;
            case Kind::Rect: ref << "R," << Inches(a.w) << "X" << Inches(a.h); break;
            case Kind::Oval: ref << "O," << Inches(a.w) << "X" << Inches(a.h); break;
            }
            ref << "*%\n";
        }
        reference = ref.str() + plot;
    }
};

// ORDUNE_APERTURE_DIALECT_FILES=n reads n tables of each dialect instead
// of the two of the test run and prints a table of the verdicts;
// ORDUNE_APERTURE_DIALECT_FIRST=s starts at seed s.
class ApertureDialect : public GeneratedGerberTest {
protected:
    static int FilesPerDialect(bool& large)
    {
        const char* count = std::getenv("ORDUNE_APERTURE_DIALECT_FILES");
        large = count != nullptr;
        return large ? std::max(1, std::atoi(count)) : 2;
    }

    // One table and plot of `d`, read by both readers; `said` tells why a
    // read is not as meant.
    Verdict Judge(const CDialect& d, unsigned seed, std::string& said)
    {
        CTableMaker maker(d, seed * 2654435761u + unsigned(d.block));
        maker.Make();
        std::string stem = std::string(d.name) + "_" + std::to_string(seed);
        const std::string table = JoinPath(TestDir(), stem + ".apt");
        const std::string plot = JoinPath(TestDir(), stem + ".pho");
        const std::string reference = JoinPath(TestDir(), stem + "_reference.gbr");
        std::ofstream(table, std::ios::binary) << maker.table;
        std::ofstream(plot, std::ios::binary) << maker.plot;
        std::ofstream(reference, std::ios::binary) << maker.reference;
        if (const char* dir = std::getenv("ORDUNE_GERBV_DIFF_DIR")) {
            std::ofstream(JoinPath(dir, stem + ".apt"), std::ios::binary) << maker.table;
            std::ofstream(JoinPath(dir, stem + ".pho"), std::ios::binary) << maker.plot;
            std::ofstream(JoinPath(dir, stem + "_reference.gbr"), std::ios::binary) << maker.reference;
        }
        const std::string png = JoinPath(TestDir(), stem + ".png");
        bool pictured = false;
        Verdict worst = Verdict::AsReference;
        said.clear();
        for (bool fill : {false, true}) {
            CGerberFormatDlg& format = g_GerberFormatDlg;
            format.UnitInt = 2;
            format.UnitDec = 3;
            format.InchMM = 0;
            format.ZeroSup = 0;
            format.InchMM2 = maker.metric ? 1 : 0;
            format.AutoFormat = 1;
            format.AreaFill = fill ? 1 : 0;
            g_ApertureFormat = d.block;
            g_ComponentApertureFile = table;
            g_CurrentApertureFile = g_ComponentApertureFile;
            const std::size_t boxes = TestHost().Boxes().size();
            const std::size_t dialogs = TestHost().DialogsShown().size();
            const int loaded = doc->LoadGerber(plot);
            std::string told;
            for (std::size_t i = boxes; i < TestHost().Boxes().size(); ++i)
                told += TestHost().Boxes()[i].text + "\n";
            const bool asked = TestHost().DialogsShown().size() > dialogs;
            const std::string reader = fill ? "area fill: " : "plain: ";
            Verdict v = Verdict::AsReference;
            if (!told.empty() || asked) {
                const bool named = told.find(table) != std::string::npos;
                v = named ? Verdict::RefusedByName : Verdict::Wrong;
                said += reader + (asked ? "asked for a D code; " : "") + told;
                if (named && !maker.Told())
                    said += "(told of a table meant to be read)\n";
            } else if (!loaded) {
                v = Verdict::RefusedUnnamed;
                said += reader + "refused without a word\n";
            } else if (maker.Told()) {
                v = Verdict::Wrong;
                said += reader + "read without a word a row it cannot read as meant: " + maker.ToldRows().front() +
                        "\n";
            } else {
                Raster raster = CaseRaster();
                Paint(*doc, raster);
                // One picture of the reference serves both readers.
                if (!pictured && std::system(GerbvCommand(raster, {reference}, png).c_str()) != 0)
                    said += reader + "gerbv failed\n";
                pictured = true;
                const CComparison c = ComparePicture(raster, png, stem, true);
                if (!c.pictured || c.share >= kMismatchBudget || c.loneArea > kLoneInkBudget) {
                    v = Verdict::Wrong;
                    char text[200];
                    std::snprintf(text, sizeof text, "%.3f %% differs, lone ink %.0f mil² (%s) near (%.0f, %.0f)%s\n",
                                  c.share * 100, c.loneArea, c.loneOurs ? "ours" : "gerbv's", c.loneX, c.loneY,
                                  c.pictured ? "" : " (gerbv drew nothing)");
                    said += reader + text;
                }
            }
            worst = std::max(worst, v);
        }
        if (worst != Verdict::AsReference)
            said = stem + ": " + said;
        return worst;
    }
};

TEST_F(ApertureDialect, EveryDialectsTablesReadAsTheToolMeantThemOrAreToldByName)
{
    bool large = false;
    const int files = FilesPerDialect(large);
    const char* from = std::getenv("ORDUNE_APERTURE_DIALECT_FIRST");
    const int first = from ? std::max(1, std::atoi(from)) : 1;
    std::map<std::string, Tally> tallies;
    for (const CDialect& d : Dialects())
        for (int seed = first; seed < first + files; ++seed) {
            std::string said;
            const Verdict v = Judge(d, unsigned(seed), said);
            Count(tallies[d.name], v, said.substr(0, 400));
            if (!large) {
                EXPECT_TRUE(v == Verdict::AsReference || v == Verdict::RefusedByName) << said;
            }
        }
    if (large)
        PrintTable("Aperture file dialects", tallies);
}

}  // namespace
