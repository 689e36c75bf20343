// Gerber files as another reader takes them (see gerber_text.h).
#include "support/gerber_text.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

std::string Rs274xWithApertureTable(const std::string& plot, const std::string& gap, const CPlotFormat& format)
{
    std::ostringstream x;
    const std::string digits = std::to_string(format.integers) + std::to_string(format.decimals);
    x << "%FS" << (format.trailingZerosOmitted ? "T" : "L") << "AX" << digits << "Y" << digits << "*%\n"
      << (format.metric ? "%MOMM*%\n" : "%MOIN*%\n");
    std::ifstream table(gap);
    std::string line;
    while (std::getline(table, line)) {
        std::istringstream row(line);
        std::string code, shape;
        double size = 0;
        if (!(row >> code >> shape >> size) || code.size() < 2 || code[0] != 'D')
            continue;
        // The table's mil in the plot's unit.
        const double side = size * (format.metric ? 0.0254 : 0.001);
        x << "%ADD" << code.substr(1) << (shape == "SQUARE" ? "R," : "C,") << side;
        if (shape == "SQUARE")
            x << "X" << side;
        x << "*%\n";
    }
    std::ifstream body(plot, std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(body)), std::istreambuf_iterator<char>());
    data.erase(std::remove(data.begin(), data.end(), '\0'), data.end());
    x << data;
    return x.str();
}
