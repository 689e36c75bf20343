// The board extent that zoom to fit shows and the scan-line raster spans, and
// the colour the working side's copper is drawn in.
#pragma once

#include "platform/win_types.h"

// A board wider or taller than this (mil, 100 inches) is larger than any
// machine table the program knows: it cannot be machined, and its
// calculation would take memory and time out of all measure. It is the one
// limit of a job: no position lies farther from the origin and no aperture,
// track or tool is larger. The readers refuse what goes past it, the loader
// keeps no job with such a value, and a project holding one is damaged.
constexpr double BOARD_TABLE_LIMIT_MIL = 100000.0;

// mil
extern int g_BoardMinX;
extern int g_BoardMinY;
extern int g_BoardMaxX;
extern int g_BoardMaxY;

// Copper colours of the two sides.
constexpr COLORREF COMPONENT_COPPER_COLOR = 0x5BBCF7;
constexpr COLORREF SOLDER_COPPER_COLOR = 0x808000;
extern COLORREF g_CopperColor;
