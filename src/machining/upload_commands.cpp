// The upload commands: settings, program body, sending.
#include "machining/upload_commands.h"

#include "link/link_state.h"
#include "link/program_upload.h"
#include "machining/hole_text.h"
#include "machining/job_gate.h"
#include "machining/machining_cond_dlg.h"
#include "machining/manual_moves.h"
#include "platform/host.h"
#include "platform/resources.h"
#include "records/board_records.h"
#include "resource_ids.h"
#include "settings/machine_settings.h"
#include "settings/registry.h"
#include "settings/system_settings_dlg.h"

#include <cstdlib>

namespace {

// Upload settings as registry values: read before the dialog, written
// back after OK.
struct CUploadSettings {
    std::vector<std::pair<std::string, float*>> floats;
    std::vector<std::pair<std::string, std::string*>> texts;
    std::vector<std::pair<std::string, int*>> ints;

    void Load() const
    {
        CRegistryBatch batch;
        for (const auto& [name, value] : floats)
            RegGetFloat(name, *value);
        for (const auto& [name, value] : texts)
            RegGetString(name, *value);
        for (const auto& [name, value] : ints)
            RegGetInt(name, *value);
    }
    void Store() const
    {
        CRegistryBatch batch;
        for (const auto& [name, value] : floats)
            RegSetFloat(name, *value);
        for (const auto& [name, value] : texts)
            RegSetString(name, *value);
        for (const auto& [name, value] : ints)
            RegSetInt(name, *value);
    }
};

// The settings of one upload kind under its registry prefix.
bool AskConditions(const std::string& prefix, CMachiningCondDlg& dialog)
{
    const CUploadSettings settings{{{prefix + "FeedSpeed", &dialog.m_FeedSpeed},
                                    {prefix + "UpHeight", &dialog.m_LiftHeight},
                                    {prefix + "DownHeight", &dialog.m_PlungeHeight},
                                    {prefix + "RefHeight", &dialog.m_ReferenceHeight}},
                                   {{prefix + "Memo", &dialog.m_Memo}},
                                   {{prefix + "Run", &dialog.m_RunAfterUpload}}};
    settings.Load();
    if (dialog.DoModal() != IDOK)
        return false;
    settings.Store();
    return true;
}

// Every coordinate of a drill, path or CAM program is placed on a board copy
// of the layout: without one the program would be empty, and the controller
// would take it as a good upload; with a copy off the table it would run
// the machine past its travel.
bool LayoutPresent(const COwnedList<CLayoutBlock>& blocks)
{
    if (blocks.empty()) {
        AfxMessageBox(LoadResString(IDS_UPLOAD_NEEDS_LAYOUT), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    return LayoutWithinTravel(blocks, IDS_LAYOUT_BEYOND_TRAVEL_UPLOAD);
}

// The feed and height records every program starts with.
void StartProgram(CUplProgram& program, const CMachiningCondDlg& dialog)
{
    program.Feed(dialog.m_FeedSpeed);
    program.Height(dialog.m_PlungeHeight, dialog.m_LiftHeight);
}

int UploadPaths(const std::string& prefix, const std::vector<const CPathRecord*>& layers,
                const COwnedList<CLayoutBlock>& blocks)
{
    if (!LayoutPresent(blocks))
        return 0;
    CMachiningCondDlg dialog;
    if (!AskConditions(prefix, dialog))
        return 0;
    CUplProgram program;
    StartProgram(program, dialog);
    BuildPathBody(program, layers, blocks);
    return UplSendProgram(program, dialog.m_RunAfterUpload == 1) ? 1 : 0;
}

// A drill tool's feed where none was kept: the feed table's entry for the
// first size that takes the tool's diameter.
float TableFeed(const std::vector<std::pair<float, float>>& table, float diameterMM)
{
    for (const auto& [size, feed] : table)
        if (size >= diameterMM)
            return feed;
    return table.empty() ? 0.0f : table.back().second;
}

}  // namespace

bool UploadLineFree()
{
    if (g_PortState < 0 || g_ControllerKind < 0)
        return true;
    AfxMessageBox(LoadResString(IDS_UPLOAD_OTHER_CONTROLLER), MB_OK | MB_ICONEXCLAMATION);
    return false;
}

std::vector<float>& UploadDrillFeeds()
{
    static std::vector<float> feeds(DRILL_TOOL_SIZES, 0.0f);
    return feeds;
}

int UploadDrillCoordinates(const COwnedList<CLayoutBlock>& blocks)
{
    if (!LayoutPresent(blocks))
        return 0;
    std::vector<float>& feeds = UploadDrillFeeds();
    const auto table = ReadDrillFeedTable(g_SystemDir + "DRILL.INI");
    for (const auto& tool : g_HoleList) {
        const auto n = static_cast<std::size_t>(tool->toolNumber);
        if (n < feeds.size() && feeds[n] <= 0.0f)
            feeds[n] = TableFeed(table, tool->diameter * 0.0254f);
    }
    CMachiningCondDlg dialog;
    const std::string toolText = DrillToolText(g_HoleList, feeds);
    // The tool lines are what the operator edits the feeds in.
    RegSetString("TQ615DrillMemo", toolText);
    if (!AskConditions("TQ615Drill", dialog))
        return 0;
    for (const auto& tool : g_HoleList) {
        const auto n = static_cast<std::size_t>(tool->toolNumber);
        if (n < feeds.size() && tool->diameter > 0.0f)
            feeds[n] = UplGetToolFeed(dialog.m_Memo, tool->toolNumber);
    }
    CUplProgram program;
    StartProgram(program, dialog);
    BuildDrillBody(program, g_HoleList, blocks, feeds);
    return UplSendProgram(program, dialog.m_RunAfterUpload == 1) ? 1 : 0;
}

namespace {

// The locating holes come from the hole text of the loaded job: without a
// hole in it the program would be empty, and the controller would take it
// as a good upload.
bool LocatingHolesPresent(CHoleTextWalk& holes)
{
    bool found = false;
    if (holes.Available()) {
        holes.Restart();
        for (EHoleBlock block = holes.Next(); block != EHoleBlock::End && !found;
             block = holes.Next())
            found = block == EHoleBlock::Position;
    }
    if (!found)
        AfxMessageBox(LoadResString(IDS_UPLOAD_NEEDS_LOCATING_HOLES), MB_OK | MB_ICONEXCLAMATION);
    return found;
}

}  // namespace

int UploadLocatingHoles(CHoleTextWalk& holes)
{
    if (!LocatingHolesPresent(holes))
        return 0;
    CMachiningCondDlg dialog;
    if (!AskConditions("TQ615Drill", dialog))
        return 0;
    CUplProgram program;
    StartProgram(program, dialog);
    if (holes.Available()) {
        holes.Restart();
        int previous = -1;
        for (EHoleBlock block = holes.Next(); block != EHoleBlock::End; block = holes.Next()) {
            if (block == EHoleBlock::Tool && holes.ToolNumber() != previous) {
                previous = holes.ToolNumber();
                program.Tool(static_cast<float>(previous), holes.ToolSize() * 0.0254f);
            } else if (block == EHoleBlock::Position) {
                const CDPoint p = holes.Point();
                program.Point(UPL_DRILL, p.x, p.y);
            }
        }
    }
    return UplSendProgram(program, dialog.m_RunAfterUpload == 1) ? 1 : 0;
}

int UploadEngravePaths(const std::vector<const CPathRecord*>& layers,
                       const COwnedList<CLayoutBlock>& blocks)
{
    return UploadPaths("TQ615ToolPath", layers, blocks);
}

int UploadRoutePaths(const std::vector<const CPathRecord*>& layers,
                     const COwnedList<CLayoutBlock>& blocks)
{
    return UploadPaths("TQ615Route", layers, blocks);
}

int UploadCamPaths(COwnedList<CPathRecord>& pathLayers, const COwnedList<CLayoutBlock>& blocks,
                   const CCamUploadSettings& settings)
{
    if (!LayoutPresent(blocks))
        return 0;
    const char* feedText = settings.feedText.c_str();
    const float feed = static_cast<float>(std::atof(feedText));
    const std::size_t comma = settings.feedText.find(',');
    const int address =
        comma == std::string::npos ? settings.startAddress : std::atoi(feedText + comma + 1);
    CUplProgram program;
    if (feed > 0.0f) {
        program.Feed(feed);
        if (address > 0)
            program.Address(static_cast<float>(address));
    }
    program.Height(settings.downHeight, settings.upHeight);
    // Only the chosen drawing-data layer goes; it takes this upload's tool
    // and working height.
    std::vector<const CPathRecord*> chosen;
    for (auto& layer : pathLayers) {
        if (layer->side != 5 && layer->side != 6)
            continue;
        if (layer->name == settings.layer) {
            layer->side = 5;
            layer->size = settings.diameter * 100.0f / 2.54f;
            layer->depth = settings.downHeight;
            chosen.push_back(layer.get());
        } else {
            layer->side = 6;
        }
    }
    BuildPathBody(program, chosen, blocks);
    const bool sent = UplSendProgram(program, settings.run == 1);
    for (auto& layer : pathLayers)
        if (layer->side == 6)
            layer->side = 5;
    return sent ? 1 : 0;
}
