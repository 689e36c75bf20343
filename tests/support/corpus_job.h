// A work order of one of the corpus boards whose files are named
// "<prefix>F_Cu.gbr", "B_Cu.gbr", "PTH.drl" (millimetres) and "Edge_Cuts.gbr",
// with the automatic file handling an operator's File/New has. Inline: the
// corpus folder is each test program's own.
#pragma once

#include "settings/drill_format_dlg.h"
#include "settings/system_settings_dlg.h"
#include "settings/work_order_dlg.h"
#include "support/test_paths.h"

#include <string>

// The file of the board named `name` after the prefix (empty without the
// corpus).
inline std::string CorpusBoardFile(const std::string& prefix, const char* name) { return CorpusPath(prefix + name); }

// Names the board's files in the work order; false without the corpus.
inline bool NameCorpusBoard(const std::string& prefix)
{
    if (CorpusBoardFile(prefix, "F_Cu.gbr").empty())
        return false;
    g_FileAuto = 1;
    g_ComponentGerberFile = CorpusBoardFile(prefix, "F_Cu.gbr");
    g_SolderGerberFile = CorpusBoardFile(prefix, "B_Cu.gbr");
    g_DrillFile = CorpusBoardFile(prefix, "PTH.drl");
    g_RouteFile = CorpusBoardFile(prefix, "Edge_Cuts.gbr");
    g_DrillFormatDlg.dInchMM = g_DrillFormatDlg.dInchMMSize = 1;
    return true;
}
