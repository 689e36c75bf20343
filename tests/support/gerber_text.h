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

// `text` with every circular arc of multi-quadrant mode (G75, absolute
// coordinates) drawn as pieces that end where it passes a quarter turn of
// its centre (due right, up, left or down), the same copper to a unit of
// the file's number format. gerbv leaves an object out of a window its
// bounding box misses, and it takes a long arc's box too small: a window
// that holds only an arc's bulge shows none of it. A piece that turns no
// further than a quarter lies in the box of its ends.
std::string ArcsSplitAtQuarterTurns(const std::string& text);
