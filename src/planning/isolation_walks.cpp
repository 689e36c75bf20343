// The walks and the plunge of a scan-line isolation run: the walks that
// trace the nets' outlines over the cut raster, the plunge value written
// into what the run made, the end of a run, and the two tests the sorting of
// the isolation's paths asks (a corner off the cut raster's copper, a move
// that keeps off the copper). It calls the walks, the copper clearance and
// the view's hooks.
#include "planning/scan_isolation_internal.h"

#include "planning/copper_clearance.h"
#include "planning/path_generation.h"
#include "platform/program_objects.h"
#include "records/board_extent.h"
#include "records/board_model.h"
#include "records/board_records.h"
#include "resource_ids.h"
#include "settings/machine_settings.h"
#include "settings/registry.h"
#include "ui/message_dlg.h"

#include <cmath>
#include <cstdint>
#include <memory>

int g_PlungeOffsetPulses = 0;

namespace {

CProgramObjectReset s_Reset([] { g_PlungeOffsetPulses = 0; });

// How far from a free interval a moved corner may lie, besides half a
// pitch, mil: none. A free end may itself lie up to half a mil inside the
// copper, where a round end's pad is read that much smaller than the
// stroke; a corner no farther from a free interval than half a pitch lies
// no deeper in the copper than the raster's own lines may stray.
constexpr float kCornerSlack = 0.0f;
// How far inside the isolation's distance from the copper a moved corner
// may lie, mil: the rounding of the float lines it is the meeting of.
constexpr double kReachSlack = 0.02;

}  // namespace

namespace scan_isolation_internal {

CRunCopper::CRunCopper(const CBoardModel& model) : m_Model(model) {}

CRunCopper::~CRunCopper() = default;

CCopperClearance& CRunCopper::Get()
{
    if (!m_Copper)
        m_Copper = std::make_unique<CCopperClearance>(m_Model);
    return *m_Copper;
}

CReachTest ReachTest(CRunCopper& copper, float offset)
{
    const double clearance = offset / 2.0 - kReachSlack;
    return [&copper, clearance](float x1, float y1, float x2, float y2) {
        return copper.Get().KeepsOff(x1, y1, x2, y2, clearance);
    };
}

void PlungeIntervals(CBoardModel& model)
{
    for (auto* lines : {&model.m_RowList, &model.m_ColumnList})
        for (auto& line : *lines)
            for (auto& in : line->intervals)
                in->startNet = static_cast<std::uint32_t>(g_PlungeOffsetPulses);
}

void WalkAndPlunge(CBoardModel& model, const CRunSettings& run, const CPlanningHooks& hooks,
                   CMessageDlg& notice, bool cancelled)
{
    notice.ShowId(IDS_CALC_STEP_TEMPLATE_PATHS);
    auto& segments = model.m_GridPathList;
    const std::size_t before = segments.size();
    if (!cancelled && run.generatePaths) {
        GenerateWalkPaths(model, hooks.drawStep);
    }
    notice.ShowId(IDS_CALC_STEP_PLUNGE_DEPTHS);
    if (run.generatePaths) {
        std::size_t keep = before;
        for (std::size_t i = before; i < segments.size(); ++i) {
            CGridPathSegment& s = *segments[i];
            if (run.dropPointLines && s.type == 0 && s.x1 == s.x2 && s.y1 == s.y2)
                continue;
            s.value = static_cast<std::uint32_t>(g_PlungeOffsetPulses);
            segments[keep++] = std::move(segments[i]);
        }
        segments.resize(keep);
    }
    PlungeIntervals(model);
}

void FinishRun(CBoardModel& model, const CPlanningHooks& hooks)
{
    for (const char* name : {"MILL_TO", "MILL_FROM", "OUTLINE_TO", "OUTLINE_FROM"})
        RegSetLongValue(name, 0);
    model.m_IsolationDone = 1;
    model.m_WorkStage = static_cast<std::uint8_t>(WorkStage::Paths);
    if (hooks.pathsShown)
        hooks.pathsShown();
}

}  // namespace scan_isolation_internal

std::function<bool(float x, float y)> RasterCornerTest(const CBoardModel& model)
{
    return [&model](float x, float y) {
        const int pitch = model.m_GridStep;
        if (pitch <= 0)
            return true;
        const float slack = float(pitch) / 2.0f + kCornerSlack;
        auto nearest = [pitch](float v, int origin) {
            return std::lround((double(v) - origin) / pitch);
        };
        const long row = nearest(y, g_BoardMinY), column = nearest(x, g_BoardMinX);
        const auto& rows = model.m_RowList;
        const auto& columns = model.m_ColumnList;
        // Off the raster there is no copper to keep from.
        if (row < 0 || column < 0 || row >= long(rows.size()) || column >= long(columns.size()))
            return true;
        const float rowY = float(g_BoardMinY + row * pitch), columnX = float(g_BoardMinX + column * pitch);
        return FreeOnLine(*rows[std::size_t(row)], true, x, y - rowY, slack) ||
               FreeOnLine(*columns[std::size_t(column)], false, y, x - columnX, slack);
    };
}
