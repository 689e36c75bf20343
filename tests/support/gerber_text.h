// Gerber files as another reader takes them.
#pragma once

#include <string>

// The number format of a plot that states none.
struct CPlotFormat {
    int integers = 2;
    int decimals = 3;
    bool metric = false;
    bool trailingZerosOmitted = false;  // else leading zeros
};

// An RS-274D photoplot with its aperture table (`gap`, rows such as
// "D10 ROUND 12", sizes in mil) as RS-274X text: the plot's number format
// and the table as aperture definitions (square or round) ahead of its data.
std::string Rs274xWithApertureTable(const std::string& plot, const std::string& gap, const CPlotFormat& format = {});
