// The checks of a project as read, block by block, and of a job just
// loaded against what a project can hold.
// A file's format has no check sum, but a damaged byte often leaves a value
// the program never writes: a flag that is neither 0 nor 1, a number format
// out of its range, a coordinate off any table, a length that is not a
// number, a control byte in a path. And a count one off reads the blocks
// after it from the wrong bytes, which then hold such values. Such a project
// is refused, not loaded as some other board.
#include "document/project_file.h"
#include "document/project_file_internal.h"

#include "document/file_messages.h"
#include "geometry/small_utils.h"
#include "import/gerber_number.h"
#include "planning/calc_settings_dlg.h"
#include "planning/tool_dialogs.h"
#include "settings/machine_settings.h"
#include "records/board_extent.h"
#include "settings/working_files.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

using namespace project_file_internal;

namespace {

bool PlainText(const std::string& text)
{
    return std::none_of(text.begin(), text.end(), [](char ch) {
        const unsigned char c = static_cast<unsigned char>(ch);
        return c < 0x20 || c == 0x7F;
    });
}

// An embedded text file as the text windows write it: lines, each ended
// by a line feed.
bool WindowText(std::span<const std::uint8_t> bytes) { return bytes.empty() || bytes.back() == '\n'; }

bool PlausibleAperture(const CApertureRecord& a)
{
    return PlausibleSize(a.width) && PlausibleSize(a.height) && std::isfinite(a.userValue) &&
           PlainText(a.dCode) && PlainText(a.shape) && PlainText(a.comment);
}

// A drill tool's mode: skip (0), drill (1), drill without a tool change (2),
// or repeat n times ((n << 4) | 3).
constexpr std::int32_t MOST_DRILL_REPEATS = 9999;

bool PlausibleDrillMode(std::int32_t mode)
{
    return InRange(mode, 0, 2) || ((mode & 0xF) == 3 && InRange(mode >> 4, 0, MOST_DRILL_REPEATS));
}

// The first hole of `tool` off the area, or null; the tool itself first.
const CDPoint* HoleOffTheArea(const CDrillTool& tool, const CBoardArea& area)
{
    for (const auto& hole : tool.holes)
        if (!area.Holds(hole->x, hole->y))
            return hole.get();
    return nullptr;
}

bool PlausibleTool(const CDrillTool& tool)
{
    return PlausibleSize(tool.diameter) && tool.toolNumber >= 0 && PlausibleDrillMode(tool.mode);
}

// A cutter's width (mil) and depth (Z pulses), as a project holds them.
bool PlausibleCutter(float width, float depth) { return PlausibleSize(width) && PlausibleDepthPulses(depth); }

// Every layer the program makes has a name: the planners name theirs by
// the tool, the imports by their layer.
bool PlausibleNamedPathLayer(const CPathRecord& layer, const CBoardArea& area)
{
    return PlausiblePathLayer(layer, area) && !layer.name.empty() && PlainText(layer.name);
}

// The first point of the panel outline or copy that no project holds (a
// copy of a board laid out off the table), in words; null when all are.
std::optional<std::string> ImplausiblePanelPart(const COwnedList<POINT>& outline,
                                                const COwnedList<CLayoutBlock>& blocks)
{
    for (const auto& p : outline)
        if (!PlausibleExtent(p->x) || !PlausibleExtent(p->y))
            return "the panel outline's point (" + InchText(p->x) + ", " + InchText(p->y) + ") in";
    auto sign = [](std::int32_t v) { return v == 1 || v == -1; };
    for (const auto& b : blocks) {
        const RECT& r = b->m_Extent;
        if (!PlausiblePosition(b->m_Centre.x) || !PlausiblePosition(b->m_Centre.y) ||
            !PlausiblePosition(b->m_RefCentre.x) || !PlausiblePosition(b->m_RefCentre.y) ||
            !PlausibleExtent(r.left) || !PlausibleExtent(r.top) || !PlausibleExtent(r.right) ||
            !PlausibleExtent(r.bottom) || !sign(b->m_Sign.x) || !sign(b->m_Sign.y) || b->m_Swap > 1 ||
            b->m_Selected > 1)
            return "the panel copy of the board at (" + InchText(b->m_RefCentre.x) + ", " +
                   InchText(b->m_RefCentre.y) + ") in, placed at (" + InchText(b->m_Centre.x) + ", " +
                   InchText(b->m_Centre.y) + ") in";
    }
    return std::nullopt;
}

}  // namespace

namespace project_file_internal {

bool PlausibleHead(const CProjectContent& c)
{
    const CExtent& d = c.dataExtent;
    if (!PlausibleExtents({d.minX, d.minY, d.maxX, d.maxY}, c.board))
        return false;
    // The work order's files may hold any character but the NUL that ends
    // a field (a tab, even a line feed, in a file's name): only the CAD
    // dialect's name is the program's own text.
    if (!PlainText(c.texts.back()))
        return false;
    auto value = [&](std::size_t i) { return static_cast<std::int32_t>(c.workOrder[i]); };
    // The sides, the windows shown, the sides active, drill data set,
    // project loaded, apertures loaded: flags.
    for (std::size_t i : {0, 1, 2, 3, 6, 7, 8, 10, 11})
        if (!PlausibleFlag(value(i)))
            return false;
    float unitFactor = 0.0f;
    std::memcpy(&unitFactor, &c.workOrder[14], sizeof unitFactor);
    // The data origin is where the files' own coordinates began, which
    // may be anywhere a Gerber file can name.
    return InRange(unitFactor, 0.0, 1e6) && InRange(value(15), 0, 2) && InRange(value(16), 0, 2) &&
           std::fabs(double(value(17))) <= GERBER_MAX_POSITION_MIL &&
           std::fabs(double(value(18))) <= GERBER_MAX_POSITION_MIL;
}

bool PlausibleApertures(const CProjectContent& c)
{
    return std::all_of(c.apertures.begin(), c.apertures.end(),
                       [](const auto& a) { return PlausibleAperture(*a); });
}

bool PlausiblePanel(const CProjectContent& c) { return !ImplausiblePanelPart(c.outline, c.blocks); }

bool PlausibleDrills(const CProjectContent& c)
{
    return WindowText(c.drillText) &&
           std::all_of(c.toolSizes.begin(), c.toolSizes.end(), [](float v) { return PlausibleSize(v); });
}

bool PlausibleRouteText(const CProjectContent& c) { return WindowText(c.routeText); }

bool PlausibleStage(const CProjectContent& c)
{
    return PlausibleFlag(c.workDataLoaded) && PlausibleFlag(c.layoutDone) &&
           InRange(c.workStage, 0, static_cast<int>(WorkStage::Machining)) &&
           InRange(c.gridStep, CALC_MIN_PITCH, CALC_MAX_PITCH);
}

bool PlausiblePaths(const CProjectContent& c)
{
    for (std::size_t i = 0; i < 3; ++i)
        if (!PlausibleCutter(c.cutters[i], c.cutters[i + 3]))
            return false;
    return std::all_of(c.pathLayers.begin(), c.pathLayers.end(),
                       [&](const auto& layer) { return PlausibleNamedPathLayer(*layer, c.area); });
}

bool PlausibleSetup(const CProjectContent& c)
{
    const auto& f = c.formats;
    for (std::size_t at : {0, 5})
        if (!InRange(f[at], 0, 2) || !InRange(f[at + 1], 0, 9) || !InRange(f[at + 2], 0, 2) ||
            !InRange(f[at + 3], 0, 9) || !InRange(f[at + 4], 0, 2))
            return false;
    return WindowText(c.holeText) && PlainText(c.layerNames);
}

bool PlausibleVisibility(const CProjectContent& c)
{
    return std::all_of(c.visibility.begin(), c.visibility.end(), PlausibleFlag);
}

bool PlausibleTools(const CProjectContent& c)
{
    return std::all_of(c.tools.begin(), c.tools.end(), [&](const auto& tool) {
        return PlausibleTool(*tool) && !HoleOffTheArea(*tool, c.area);
    });
}

bool PlausibleRoute(const CProjectContent& c)
{
    return PlainText(c.route->name) &&
           std::all_of(c.route->tracks.begin(), c.route->tracks.end(),
                       [&](const auto& t) { return PlausibleTrack(*t, c.area); }) &&
           std::all_of(c.route->flashes.begin(), c.route->flashes.end(),
                       [&](const auto& f) { return PlausibleFlash(*f, c.area); });
}

bool PlausibleMachineValues(const CProjectContent& c)
{
    const auto& m = c.machine;  // in MachineValues() order
    return InRange(m[0], kRapidSpeedMin, kRapidSpeedMax) && InRange(m[1], 0.0, 80.0) &&
           InRange(m[2], 0.0, 35.0) && PlausibleDepthMM(m[3]) && PlausibleDepthMM(m[4]) &&
           PlausibleDepthMM(m[5]) && InRange(m[6], 0.5, 42.0) && InRange(m[7], 0.5, 42.0);
}

bool SidesAgreeWithTheHead(const CProjectContent& c)
{
    auto value = [&](std::size_t i) { return static_cast<std::int32_t>(c.workOrder[i]); };
    if ((value(0) && c.topSide.empty()) || (value(1) && c.bottomSide.empty()))
        return false;
    const std::int32_t current = value(15);
    if (current != 0 && current != 1)
        return true;
    const std::span<const std::uint8_t>& working = current == 0 ? c.topSide : c.bottomSide;
    return working.empty() || working.back() == c.layoutDone;
}

}  // namespace project_file_internal

CUnholdableValue ValueNoProjectHolds(CVelmDoc& doc) { return ValueNoProjectHolds(doc, doc.m_DataExtent); }

CUnholdableValue ValueNoProjectHolds(CVelmDoc& doc, const CExtent& d)
{
    const CExtentWords data{d.minX, d.minY, d.maxX, d.maxY};
    const CExtentWords board{g_BoardMinX, g_BoardMinY, g_BoardMaxX, g_BoardMaxY};
    // The board and the apertures are the copper files' ("" names them).
    const std::string copper;
    auto corner = [](const CExtentWords& e) {
        return "(" + InchText(e[0]) + ", " + InchText(e[1]) + ") to (" + InchText(e[2]) + ", " + InchText(e[3]) +
               ") in";
    };
    // The records first: a value past the limit stretches the extents too,
    // and the record names it.
    const CBoardArea area = AreaOfExtents(data, board);

    for (const auto& aperture : doc.m_ApertureList)
        if (!PlausibleAperture(*aperture))
            return {copper, "the aperture " + PrintableText(aperture->dCode) + ", " +
                                InchText(aperture->width) + " by " + InchText(aperture->height) + " in"};
    // Both sides as their files hold them: the working side was just
    // written to its own.
    for (const auto& [name, file] : {std::pair{"top.tmp", &g_ComponentGerberFile},
                                     std::pair{"bot.tmp", &g_SolderGerberFile}}) {
        if (std::string what = ImplausibleSideRecord(WorkingFilePath(name), area); !what.empty())
            return {*file, what};
    }
    for (std::size_t i = 0; i < g_ToolSizes.size(); ++i)
        if (!PlausibleSize(g_ToolSizes[i]))
            return {g_DrillFile, "the drill size " + std::to_string(i) + ", " + InchText(g_ToolSizes[i]) + " in"};
    for (const auto& tool : g_HoleList) {
        const std::string name = "T" + std::to_string(tool->toolNumber);
        if (!PlausibleTool(*tool))
            return {g_DrillFile, "the tool " + name + ", " + InchText(tool->diameter) + " in across"};
        if (const CDPoint* hole = HoleOffTheArea(*tool, area))
            return {g_DrillFile,
                    "a hole of " + name + " at (" + InchText(hole->x) + ", " + InchText(hole->y) + ") in"};
    }
    if (const CNamedLayer* route = doc.FindNamedLayer("route")) {
        for (const auto& t : route->tracks)
            if (!PlausibleTrack(*t, area))
                return {g_RouteFile, DescribeTrack(*t)};
        for (const auto& f : route->flashes)
            if (!PlausibleFlash(*f, area))
                return {g_RouteFile, DescribeFlash(*f)};
    }
    // A loaded job has no panel and no paths yet; a job saved may have any.
    const CPanelLayout& panel = doc.m_PanelLayout;
    if (const auto part = ImplausiblePanelPart(panel.m_OutlinePoints, panel.m_BlockList))
        return {"", *part};
    for (const auto& layer : doc.m_PathLayerList)
        if (!PlausibleNamedPathLayer(*layer, area)) {
            std::string what = "the path layer " + PrintableText(layer->name);
            for (const auto& item : layer->items)
                if (!PlausiblePathItem(*item, area)) {
                    what += "'s path at (" + InchText(item->x1) + ", " + InchText(item->y1) + ") in to (" +
                            InchText(item->x2) + ", " + InchText(item->y2) + ") in";
                    break;
                }
            return {"", what};
        }
    if (!PlausibleExtents(data, board))
        return {copper, "the board from " + corner(board) + ", its data from " + corner(data)};
    return {};
}

CUnholdableValue CutterNoProjectHolds(CVelmDoc& doc)
{
    const auto cutters = Cutters(doc);
    for (std::size_t i = 0; i < 3; ++i)
        if (!PlausibleCutter(*cutters[i], *cutters[i + 3]))
            return {"", "the cutter T" + std::to_string(i + 1) + ", " + InchText(*cutters[i]) + " in wide and " +
                            FormatG(PulsesToMm(*cutters[i + 3], g_ZPulsesPerMM)) + " mm deep"};
    return {};
}

std::string ProjectLimitInches()
{
    char limit[32];
    std::snprintf(limit, sizeof limit, "%.0f", BOARD_TABLE_LIMIT_MIL / 1000.0);
    return limit;
}

CExtent ExtentReachingTheJob(CVelmDoc& doc)
{
    CPositionBox box;
    for (const char* side : {"top.tmp", "bot.tmp"})
        TakeSidePositions(WorkingFilePath(side), box);
    for (const auto& tool : g_HoleList)
        for (const auto& hole : tool->holes)
            box.Take(hole->x, hole->y);
    if (const CNamedLayer* route = doc.FindNamedLayer("route")) {
        for (const auto& t : route->tracks)
            box.Take(*t);
        for (const auto& f : route->flashes)
            box.Take(*f);
    }
    for (const auto& layer : doc.m_PathLayerList)
        for (const auto& item : layer->items) {
            box.Take(item->x1, item->y1);
            box.Take(item->x2, item->y2);
            if (item->type == 1 || item->type == 2)
                box.Take(item->cx, item->cy);
        }
    CExtent reach = doc.m_DataExtent;
    if (box.Empty())
        return reach;
    const CExtent positions{TruncToInt32(std::floor(box.minX)), TruncToInt32(std::floor(box.minY)),
                            TruncToInt32(std::ceil(box.maxX)), TruncToInt32(std::ceil(box.maxY))};
    if (reach.minX > reach.maxX || reach.minY > reach.maxY)
        return positions;
    reach.minX = std::min(reach.minX, positions.minX);
    reach.minY = std::min(reach.minY, positions.minY);
    reach.maxX = std::max(reach.maxX, positions.maxX);
    reach.maxY = std::max(reach.maxY, positions.maxY);
    return reach;
}
