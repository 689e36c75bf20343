// The drill format of a fresh settings file: inch, 2.4 digits, trailing
// zeros left out, with or without the automatic format; and a drill report.
#pragma once

#include "settings/drill_format_dlg.h"

inline void SetFreshDrillFormat(int autoFormat)
{
    CDrillFormatDlg& f = g_DrillFormatDlg;
    f.dUnitInt = 2;
    f.dUnitDec = 4;
    f.dInchMM = f.dInchMMSize = 0;
    f.dZeroSup = 1;
    f.dAutoFormat = autoFormat;
}

// A drill report as the CAD tool of the PROTEL dialect writes it: the rule
// right under the heading, the first tool right under the rule, each size in
// millimetres with mil beside; T1 0.8 mm with two holes, T2 1 mm with one.
inline constexpr const char* kProtelDrillReport =
    "------------------------------------------------------------\n"
    "NCDrill File Report For: board.PcbDoc 12/11/2026 9:41:07 AM\n"
    "------------------------------------------------------------\n"
    "Layer Pair : Top Layer to Bottom Layer\n"
    "ASCII RoundHoles File : board-RoundHoles.TXT\n"
    "EIA File   : board.DRL\n\n"
    "Tool       Hole Size             Hole Count Plated       Hole Type  Tool Travel\n"
    "------------------------------------------------------------\n"
    "T1         0.8mm (31.496mil)     2          PTH          Round      2.54mm (0.10inch)\n"
    "T2         1mm (39.37mil)        1          PTH          Round      0.00mm (0.00inch)\n"
    "------------------------------------------------------------\n"
    "Totals                           3\n\n"
    "Total Processing Time (hh:mm:ss) : 00:00:00\n";
