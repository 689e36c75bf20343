// Private to the project file's writer (project_writing.cpp), reader
// (project_reading.cpp) and checks (project_checks.cpp). A project's blocks,
// in file order, are each written from the open job, read into a
// CProjectContent (false when it is short or corrupt), checked for values
// no job has, and taken from there into the job once the whole file has
// been read. The field lists here are the layout the writer and the reader
// share.
#pragma once

#include "document/plausible_values.h"
#include "document/project_file.h"
#include "document/velm_doc.h"
#include "platform/binary_io.h"
#include "platform/program_state.h"
#include "records/board_model.h"
#include "records/board_records.h"
#include "records/panel_layout.h"
#include "settings/drill_format_dlg.h"
#include "settings/gerber_format_dlg.h"
#include "settings/layer_dlg.h"
#include "settings/machine_param_dlg.h"
#include "settings/work_order_dlg.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace project_file_internal {

constexpr std::size_t TEXT_FIELD = 100;
constexpr std::size_t LAYER_NAMES_FIELD = 200;
constexpr int WORK_ORDER_VALUES = 19;

// The view ignores the mouse while a project is written or read.
class CalculatingScope {
public:
    CalculatingScope() { g_Calculating = 1; }
    ~CalculatingScope() { g_Calculating = 0; }
    CalculatingScope(const CalculatingScope&) = delete;
    CalculatingScope& operator=(const CalculatingScope&) = delete;
};

// The work-order values of the fixed head, in file order; null marks the
// one float among them.
inline std::array<int*, WORK_ORDER_VALUES> WorkOrderInts()
{
    return {&g_HasComponentSide, &g_HasSolderSide,     &g_MeasureWndShown,  &g_RouteWndShown,
            &g_WorkOrderSpare1,  &g_WorkOrderSpare2,   &g_ComponentSideActive,
            &g_SolderSideActive, &g_DrillDataSet,      &g_WorkOrderSpare3,  &g_ProjectLoadedFlag,
            &g_ApertureLoaded,   &g_ApertureFormat,    &g_WorkOrderP7,      nullptr,
            &g_CurrentSide,      &g_RouteFormat,       &g_DataOriginX,      &g_DataOriginY};
}

// The seven stored paths and the dialect after the project's own path.
inline std::array<std::string*, 7> WorkOrderTexts()
{
    return {&g_SolderGerberFile,  &g_ComponentGerberFile, &g_ComponentApertureFile,
            &g_SolderApertureFile, &g_DrillFile,          &g_RouteFile,
            &g_CadDialect};
}

inline std::array<int*, 10> NumberFormats()
{
    return {&g_DrillFormatDlg.dAbsRel,  &g_DrillFormatDlg.dUnitInt, &g_DrillFormatDlg.dZeroSup,
            &g_DrillFormatDlg.dUnitDec, &g_DrillFormatDlg.dInchMM,  &g_GerberFormatDlg.AbsRel,
            &g_GerberFormatDlg.UnitInt, &g_GerberFormatDlg.ZeroSup, &g_GerberFormatDlg.UnitDec,
            &g_GerberFormatDlg.InchMM};
}

// The cutters' widths and values, of a document to write or to fill.
template <class Lists>
auto Cutters(Lists& doc)
{
    return std::array{&doc.m_ToolWidth1, &doc.m_ToolWidth2, &doc.m_ToolWidth3,
                      &doc.m_ToolValue1, &doc.m_ToolValue2, &doc.m_ToolValue3};
}

// Everything a project holds, read before any of it is used.
struct CProjectContent {
    std::int32_t version = 0;
    CExtent dataExtent;
    std::array<std::int32_t, 4> board{};
    std::array<std::string, 7> texts;
    std::array<std::uint32_t, WORK_ORDER_VALUES> workOrder{};  // raw, the float as its bits
    COwnedList<CApertureRecord> apertures;
    COwnedList<POINT> outline;
    COwnedList<CLayoutBlock> blocks;
    // The embedded files, as they stand in the project's bytes.
    std::span<const std::uint8_t> drillText, routeText, topSide, bottomSide, holeText, planeData;
    std::array<float, DRILL_TOOL_SIZES> toolSizes{};
    std::int32_t workDataLoaded = 0;
    std::uint8_t workStage = 1;
    std::uint8_t layoutDone = 0;
    std::int32_t gridStep = 4;
    COwnedList<CPathRecord> pathLayers;
    std::array<float, 6> cutters{};
    std::array<std::int32_t, 10> formats{};
    std::string layerNames;
    std::array<std::int32_t, 5> visibility{};
    COwnedList<CDrillTool> tools;
    std::unique_ptr<CNamedLayer> route;
    std::array<float, 8> machine{};
    // Where the job's board data can lie, from the extents of the head.
    CBoardArea area;
};

// A count of records of `minImage` bytes at least (ReadCount), then the
// records, each read by `readOne`; false at the first that fails.
template <class Record, class ReadOne>
bool ReadList(CBinaryReader& in, std::size_t minImage, COwnedList<Record>& list, ReadOne readOne)
{
    std::int32_t count = 0;
    if (!ReadCount(in, minImage, count))
        return false;
    for (std::int32_t i = 0; i < count; ++i) {
        auto record = std::make_unique<Record>();
        if (!readOne(*record))
            return false;
        list.push_back(std::move(record));
    }
    return true;
}

// The checks of each block as read (project_checks.cpp).
bool PlausibleHead(const CProjectContent& c);
bool PlausibleApertures(const CProjectContent& c);
bool PlausiblePanel(const CProjectContent& c);
bool PlausibleDrills(const CProjectContent& c);
bool PlausibleRouteText(const CProjectContent& c);
// The grid step is the calculation's pitch, which its settings keep
// between 1 and 1000 mil.
bool PlausibleStage(const CProjectContent& c);
// The cutters: three widths (mil), then their depths (Z pulses).
bool PlausiblePaths(const CProjectContent& c);
// Absolute or relative, whole and fraction digits, zero suppression and
// unit of the drill and the Gerber format; the hole text and the layer
// names as the program writes them.
bool PlausibleSetup(const CProjectContent& c);
bool PlausibleVisibility(const CProjectContent& c);
bool PlausibleTools(const CProjectContent& c);
bool PlausibleRoute(const CProjectContent& c);
// The speeds within what the machine settings accept, the depths within
// what a cutter reaches.
bool PlausibleMachineValues(const CProjectContent& c);
// Each side is read whole, to its own end, when the block is read. The
// head says which sides the job has and which one it works on, and the work
// stage block holds the working side's layout flag: the program embeds every
// side the job has (it saves no project without one), and the working side
// just as the document held it, its layout flag the document's. A side file
// of some other job or the two sides' files swapped seldom agree with both.
bool SidesAgreeWithTheHead(const CProjectContent& c);

}  // namespace project_file_internal
