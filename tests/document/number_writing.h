// Coordinates written as the drill and Gerber files of CAD tools write them,
// for the tests that make such files: digit fields of a number format with
// the zeros it leaves out, or decimal numbers.
#pragma once

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <sstream>
#include <string>

enum class Zeros { Leading, Trailing, None };   // the zeros a field leaves out

// `value` (inch or mm) as a field of `integer`:`decimals` digits.
inline std::string Field(double value, int integer, int decimals, Zeros zeros)
{
    const bool negative = value < 0.0;
    const long long scaled = std::llround(std::fabs(value) * std::pow(10.0, decimals));
    std::ostringstream digits;
    digits << std::setw(integer + decimals) << std::setfill('0') << scaled;
    std::string text = digits.str();
    if (zeros == Zeros::Leading) {
        text.erase(0, std::min(text.find_first_not_of('0'), text.size() - 1));
    } else if (zeros == Zeros::Trailing) {
        const std::size_t last = text.find_last_not_of('0');
        text.erase(last == std::string::npos ? 1 : last + 1);
    }
    return (negative && scaled != 0 ? "-" : "") + text;
}

inline std::string Decimal(double value, int decimals)
{
    std::ostringstream text;
    text << std::fixed << std::setprecision(decimals) << value;
    return text.str();
}

// How a made-up file writes its coordinates.
struct NumberWriting {
    bool metric = false;
    int integer = 2, decimals = 4;
    Zeros zeros = Zeros::Leading;
    bool points = false;   // decimal numbers instead of digit fields

    double Unit(double mil) const { return metric ? mil * 0.0254 : mil / 1000.0; }
    std::string Coordinate(char axis, double mil) const
    {
        return axis + (points ? Decimal(Unit(mil), metric ? 3 : 4) : Field(Unit(mil), integer, decimals, zeros));
    }
    std::string XY(double x, double y) const { return Coordinate('X', x) + Coordinate('Y', y); }
};
