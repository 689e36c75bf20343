// Gerber files as another reader takes them (see gerber_text.h).
#include "support/gerber_text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

// Builds RS-274X text in three parts: the format and unit parameters, one aperture definition per
// usable row of the table, then the plot's own bytes. If the table cannot be opened, the first
// getline fails and no apertures are written; if the plot cannot be opened, its part is empty.
std::string Rs274xWithApertureTable(const std::string& plot, const std::string& gap, const CPlotFormat& format)
{
    std::ostringstream x;
    // The integer and decimal digit counts are joined into one coordinate width. For example, 2
    // and 3 give "23", so the header reads %FSLAX23Y23*% with leading zeros omitted.
    const std::string digits = std::to_string(format.integers) + std::to_string(format.decimals);
    x << "%FS" << (format.trailingZerosOmitted ? "T" : "L") << "AX" << digits << "Y" << digits << "*%\n"
      << (format.metric ? "%MOMM*%\n" : "%MOIN*%\n");
    std::ifstream table(gap);
    std::string line;
    while (std::getline(table, line)) {
        std::istringstream row(line);
        std::string code, shape;
        double size = 0;
        // A row is skipped unless it reads as a code, a shape and a size, and the code is a D
        // followed by at least one character. The size check keeps substr(1) from being empty.
        if (!(row >> code >> shape >> size) || code.size() < 2 || code[0] != 'D')
            continue;
        // The table's mil in the plot's unit.
        const double side = size * (format.metric ? 0.0254 : 0.001);
        // Only the word SQUARE gives a rectangle, written as side X side; every other shape
        // becomes a circle. For example, "D10 ROUND 12" in inches gives %ADD10C,0.012*%.
        x << "%ADD" << code.substr(1) << (shape == "SQUARE" ? "R," : "C,") << side;
        if (shape == "SQUARE")
            x << "X" << side;
        x << "*%\n";
    }
    // The plot is read in binary. NUL bytes are removed before the text is appended, so they
    // cannot end up inside the RS-274X output.
    std::ifstream body(plot, std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(body)), std::istreambuf_iterator<char>());
    data.erase(std::remove(data.begin(), data.end(), '\0'), data.end());
    x << data;
    return x.str();
}

namespace {

// A word's number in units of the format's last digit.
struct CNumberFormat {
    // These defaults apply until an FS block gives both digit counts. Arcs are split only after
    // such a block, so the defaults affect only the pen positions read before it.
    int decimals = 4;
    int digits = 6;                    // integer and decimal digits
    bool trailingZerosOmitted = false;
};

// Accepts an optional sign, then digits and dots only. A number with a dot is scaled by ten to the
// power of the decimal count and rounded. A number without one is taken as written, after
// right-padding to the full digit count when trailing zeros are omitted. For example, at 2.4 with
// trailing zeros omitted, "15" becomes 150000; with leading zeros omitted it stays 15; "1.5" gives
// 15000 in both cases.
bool ReadNumber(const std::string& word, const CNumberFormat& format, long long& value)
{
    if (word.empty())
        return false;
    std::size_t k = 0;
    const bool negative = word[0] == '-';
    if (word[0] == '-' || word[0] == '+')
        ++k;
    std::string digits = word.substr(k);
    // A lone sign, or any character other than a digit or a dot, makes the word unreadable, and
    // the caller then passes its block through unchanged.
    if (digits.empty() || digits.find_first_not_of("0123456789.") != std::string::npos)
        return false;
    if (const std::size_t dot = digits.find('.'); dot != std::string::npos) {
        value = std::llround(std::stod(digits) * std::pow(10.0, format.decimals));
    } else {
        if (format.trailingZerosOmitted && int(digits.size()) < format.digits)
            digits.append(std::size_t(format.digits) - digits.size(), '0');
        value = std::stoll(digits);
    }
    if (negative)
        value = -value;
    return true;
}

// Every digit written, so the number reads the same whichever zeros the
// format omits.
std::string WriteNumber(long long value, const CNumberFormat& format)
{
    // The magnitude is left-padded with zeros to the full digit count, and the sign is put in
    // front. For example, -1500 at six digits gives "-001500", which reads the same whether the
    // format omits leading or trailing zeros.
    std::string digits = std::to_string(value < 0 ? -value : value);
    if (int(digits.size()) < format.digits)
        digits.insert(0, std::size_t(format.digits) - digits.size(), '0');
    return (value < 0 ? "-" : "") + digits;
}

}  // namespace

// Walks the text once and copies it unchanged except for qualifying arc blocks. Along the way it
// tracks the modal state that decides whether a block is such an arc: the number format from FS,
// the quadrant mode, the notation, the G01 to G03 interpolation, the last D01 to D03 operation,
// and the pen position.
std::string ArcsSplitAtQuarterTurns(const std::string& text)
{
    constexpr double kQuarter = 1.57079632679489661923;
    std::string out;
    // About an eighth more room is reserved for the extra pieces that split arcs add.
    out.reserve(text.size() + text.size() / 8);
    CNumberFormat format;
    // The notation is taken as absolute until an FS block or G91 says otherwise. No arc is split
    // until an FS block has given the X digits.
    bool formatKnown = false, multiQuadrant = false, absolute = true;
    int interpolation = 1, operation = 2;
    long long penX = 0, penY = 0;
    std::size_t k = 0;
    while (k < text.size()) {
        if (std::isspace(static_cast<unsigned char>(text[k]))) {
            out += text[k++];
            continue;
        }
        if (text[k] == '%') {
            // A parameter block with no closing % runs to the end of the text and is copied whole.
            const std::size_t end = text.find('%', k + 1);
            const std::string block = text.substr(k, end == std::string::npos ? std::string::npos : end + 1 - k);
            out += block;
            k += block.size();
            // %FSLAX24Y24*%: zeros omitted, notation, the digits of X.
            const std::size_t fs = block.find("FS");
            if (fs != std::string::npos) {
                std::size_t p = fs + 2;
                // A T right after FS means trailing zeros are omitted; any other letter means
                // leading zeros.
                format.trailingZerosOmitted = p < block.size() && block[p] == 'T';
                const std::size_t notation = block.find_first_of("AI", p);
                absolute = notation == std::string::npos || block[notation] == 'A';
                const std::size_t x = block.find('X', p);
                // Only the two digits after X are read. For example, X24 gives 4 decimals and 6
                // digits in all; Y is assumed to match.
                if (x != std::string::npos && x + 2 < block.size() && std::isdigit(static_cast<unsigned char>(block[x + 1])) &&
                    std::isdigit(static_cast<unsigned char>(block[x + 2]))) {
                    format.decimals = block[x + 2] - '0';
                    format.digits = block[x + 1] - '0' + format.decimals;
                    formatKnown = true;
                }
            }
            continue;
        }
        // A data block runs up to and including its '*', or to the end of the text if there is
        // none.
        const std::size_t end = text.find('*', k);
        const std::string block = text.substr(k, end == std::string::npos ? std::string::npos : end + 1 - k);
        k += block.size();
        // The block's words: a letter and its number; a comment is passed by.
        std::string kept;
        std::map<char, std::string> words;
        bool comment = false;
        // Each letter is collected with the sign, digit and dot characters that follow it. X, Y,
        // I, J and the operation codes D00 to D09 are taken apart to be rewritten; every other
        // word, and any non-letter except '*', is kept verbatim. A D with no digits counts as D0.
        for (std::size_t p = 0; p < block.size() && !comment;) {
            const char c = block[p];
            if (!std::isalpha(static_cast<unsigned char>(c))) {
                kept += c == '*' ? "" : std::string(1, c);
                ++p;
                continue;
            }
            std::size_t q = p + 1;
            while (q < block.size() && (std::isdigit(static_cast<unsigned char>(block[q])) || block[q] == '-' ||
                                        block[q] == '+' || block[q] == '.'))
                ++q;
            const std::string number = block.substr(p + 1, q - p - 1);
            // G codes update the modal state even when the block turns out to be no arc. G04 marks
            // a comment, and the whole block is copied without further reading.
            if (c == 'G') {
                const int g = number.empty() ? -1 : std::atoi(number.c_str());
                if (g == 4)
                    comment = true;
                else if (g >= 1 && g <= 3)
                    interpolation = g;
                else if (g == 74 || g == 75)
                    multiQuadrant = g == 75;
                else if (g == 90 || g == 91)
                    absolute = g == 90;
            }
            // D codes of 10 and above select an aperture. They stay in the kept text, so the
            // selection is written out ahead of the pieces.
            if (c == 'X' || c == 'Y' || c == 'I' || c == 'J' || (c == 'D' && std::atoi(number.c_str()) < 10))
                words[c] = number;
            else
                kept += block.substr(p, q - p);
            p = q;
        }
        if (comment) {
            out += block;
            continue;
        }
        // The operation is modal: a block with only coordinates repeats the last D code.
        if (words.count('D'))
            operation = std::atoi(words['D'].c_str());
        long long x = penX, y = penY, i = 0, j = 0;
        bool read = true;
        if (words.count('X'))
            read = ReadNumber(words['X'], format, x) && read;
        if (words.count('Y'))
            read = ReadNumber(words['Y'], format, y) && read;
        if (words.count('I'))
            read = ReadNumber(words['I'], format, i) && read;
        if (words.count('J'))
            read = ReadNumber(words['J'], format, j) && read;
        const bool moves = words.count('X') || words.count('Y') || words.count('D');
        // A block is split only if it draws (D01) in G02 or G03, in G75 with absolute coordinates
        // and a known format, with every number read and a nonzero centre offset. Anything else is
        // copied unchanged.
        const bool arc = moves && operation == 1 && (interpolation == 2 || interpolation == 3) && multiQuadrant &&
                         absolute && formatKnown && read && (i != 0 || j != 0);
        if (!arc) {
            out += block;
            // The pen moves only for absolute blocks whose numbers were read.
            if (moves && read && absolute) {
                penX = x;
                penY = y;
            }
            continue;
        }
        // The arc from the pen to (x, y) round the pen plus (i, j), turned
        // through as the direction goes; the same place is a full circle.
        const double cx = double(penX + i), cy = double(penY + j);
        const double r = std::hypot(double(i), double(j));
        const bool ccw = interpolation == 3;
        const double a0 = std::atan2(double(penY) - cy, double(penX) - cx);
        const double a1 = std::atan2(double(y) - cy, double(x) - cx);
        // The sweep is lifted into (0, 2π] in the direction of travel, so equal ends make a full
        // circle. For example, counter-clockwise from 0 to -π/2 gives -π/2, which the loop lifts
        // to 3π/2.
        double sweep = ccw ? a1 - a0 : a0 - a1;
        while (sweep <= 1e-9)
            sweep += 4 * kQuarter;
        // The kept words, such as G03 or an aperture select, go out first as a block of their own.
        // If there are no letters in them, only their spacing is copied.
        const bool keptWords = std::any_of(kept.begin(), kept.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
        out += keptWords ? kept + "*" : kept;
        long long fromX = penX, fromY = penY;
        // Each piece is written in full with D01 and an offset taken from that piece's own start,
        // so every piece keeps the arc's centre.
        auto piece = [&](long long toX, long long toY) {
            out += "X" + WriteNumber(toX, format) + "Y" + WriteNumber(toY, format) + "I" +
                   WriteNumber(penX + i - fromX, format) + "J" + WriteNumber(penY + j - fromY, format) + "D01*";
            fromX = toX;
            fromY = toY;
        };
        // The quarter turns strictly inside the arc, a unit clear of its ends.
        double turn = ccw ? std::ceil(a0 / kQuarter + 1e-9) * kQuarter : std::floor(a0 / kQuarter - 1e-9) * kQuarter;
        // Quarters are taken while they lie short of the end by more than 1e-9 rad, so a quarter
        // at the end point is left to the final piece.
        for (; (ccw ? turn - a0 : a0 - turn) < sweep - 1e-9; turn += ccw ? kQuarter : -kQuarter) {
            // The quarter point is rounded to format units. It is skipped when it rounds onto the
            // piece's start or the arc's end, so no piece has zero length.
            const long long qx = std::llround(cx + r * std::cos(turn)), qy = std::llround(cy + r * std::sin(turn));
            if ((qx != fromX || qy != fromY) && (qx != x || qy != y))
                piece(qx, qy);
        }
        // The last piece ends exactly at the block's own X and Y, so the pen agrees with what a
        // reader of the original text would have.
        piece(x, y);
        penX = x;
        penY = y;
    }
    return out;
}
