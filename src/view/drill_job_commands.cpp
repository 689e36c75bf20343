// The view's drilling jobs and tool change: the entries the job gate and the
// runners call (RunDrillJob, RunDrillPreview, ChangeTool and its twins) and
// the drill selection command. The work is the machining floor's
// (drill_job.h, tool_change.h, drill_selection.h); the view lends it its
// timer, homing, position readout and panel copies through CViewRunner.
#include "view/view_runner.h"

#include "document/project_file.h"
#include "import/drill_reader.h"
#include "link/job_codes.h"
#include "machining/drill_job.h"
#include "machining/drill_list_dlg.h"
#include "machining/drill_selection.h"
#include "machining/job_fingerprint.h"
#include "machining/tool_change.h"
#include "platform/host.h"
#include "platform/paths.h"
#include "platform/resources.h"
#include "records/board_records.h"
#include "resource_ids.h"
#include "settings/drill_format_dlg.h"
#include "settings/registry.h"
#include "settings/system_settings_dlg.h"
#include "settings/working_files.h"
#include "ui/cmd_ui.h"
#include "ui/edit_wnd.h"

#include <filesystem>
#include <optional>
#include <system_error>

std::vector<CRegistrationHole> ReadRegistrationHoles(std::string* unreadable)
{
    std::vector<CRegistrationHole> holes;
    CMetricDrillUnits metric(CMetricDrillUnits::EScope::Coordinates);
    CDrillReader reader;
    reader.Attach(&g_HoleDataWnd);
    reader.ReadHeader();
    const std::string textName = LoadResString(IDS_HOLE_WND);
    for (int code = reader.ReadNextBlock(); code != DRILL_END; code = reader.ReadNextBlock()) {
        // A word such as "X10,5" or "X:10" reads as a number cut short or as
        // 0: the hole would be drilled off its place.
        const std::string refusal = UnreadableTextLine(reader, textName);
        if (!refusal.empty()) {
            if (unreadable)
                *unreadable = refusal;
            break;
        }
        if (code == DRILL_POSITION)
            holes.push_back({CDPoint(reader.m_OutX, reader.m_OutY), reader.m_CurrentLine - 1});
    }
    return holes;
}

std::optional<std::vector<CRegistrationHole>> ShownRegistrationHoles()
{
    if (!g_HoleDataWnd.IsVisible())
        return std::nullopt;
    std::string unreadable;
    std::vector<CRegistrationHole> holes = ReadRegistrationHoles(&unreadable);
    if (unreadable.empty())
        return holes;
    AfxMessageBox(unreadable, MB_OK | MB_ICONSTOP);
    return std::nullopt;
}

namespace {

// What the resume project holds of a job and restores when it is opened:
// the machining data, the machine values and the layers shown, as one
// number that is never 0 (0 stands for "not saved").
int ResumeState(CVelmView& view)
{
    CFingerprint state;
    state.Add(view.MachiningDataFingerprint());
    for (const float* value : MachineValues())
        state.Add(*value);
    for (const int* shown : LayerVisibility())
        state.Add(*shown);
    const std::uint64_t value = state.Value();
    const auto folded = static_cast<int>(static_cast<std::uint32_t>(value ^ (value >> 32)));
    return folded ? folded : 1;
}

}  // namespace

void CViewRunner::SaveResumeProject()
{
    // Saved again once what it holds has changed since: a project opened
    // after a crash sets the machine values it holds, and an engraving
    // continued at the depth of an earlier job cuts the rest too shallow.
    CVelmDoc& doc = *m_View.GetDocument();
    const int state = ResumeState(m_View);
    if (doc.m_ResumeProjectSaved == state)
        return;
    const std::string name = ResumeProjectName(g_SystemDir);
    if (doc.SaveProject(name) == 1) {
        doc.m_ResumeProjectSaved = state;
        return;
    }
    // One that cannot be written (the save said why) leaves none: the one
    // of an earlier state would resume another job after a crash. The next
    // job tries again.
    std::error_code ignored;
    std::filesystem::remove(JoinPath(g_SystemDir, name), ignored);
}

CDPoint CViewRunner::DetectPoint() const
{
    const CVelmDoc& doc = *m_View.GetDocument();
    return CDPoint(doc.m_DetectPosX, doc.m_DetectPosY);
}

void CVelmView::RunDrillJob(unsigned /*start*/)
{
    CViewRunner runner(*this);
    ::RunDrillJob(runner);
}

void CVelmView::RunDrillPreview(unsigned /*start*/)
{
    CViewRunner runner(*this);
    ::RunDrillPreview(runner);
}

void CVelmView::ChangeTool(const std::string& prompt, int detect)
{
    CViewRunner runner(*this);
    ::ChangeTool(runner, prompt, detect);
}

void CVelmView::ChangeToolConfirm(const std::string& prompt)
{
    CViewRunner runner(*this);
    ::ChangeToolConfirm(runner, prompt);
}

void CVelmView::ProbeToolHeight()
{
    CViewRunner runner(*this);
    ::ProbeToolHeight(runner);
}

void CVelmView::OnDrillSelect()
{
    CDrillListDlg dlg;
    dlg.m_List = DrillListText(g_HoleList);
    if (dlg.DoModal() != IDOK)
        return;
    ApplyDrillListText(dlg.m_List, g_HoleList);
    Invalidate();
}

void CVelmView::RegisterDrillJobs()
{
    // The large-hole mode belongs to one run; the gate clears the resume
    // count and the job code.
    SetJobRunner(JOB_DRILL, [this](unsigned start) {
        RunDrillJob(start);
        m_LargeHoleMode = 0;
    });
    SetJobRunner(JOB_DRILL_PREVIEW, [this](unsigned start) {
        RunDrillPreview(start);
        m_LargeHoleMode = 0;
    });
    // The registration-hole jobs work only while their text is shown.
    SetJobRunner(JOB_DRILL_REG_HOLES, [this](unsigned) {
        std::string language;
        RegGetString("Language", language);
        const std::optional<std::vector<CRegistrationHole>> holes = ShownRegistrationHoles();
        if (!holes)
            return;
        CViewRunner runner(*this);
        DrillRegistrationHoles(runner, *holes, language);
    });
    SetJobRunner(JOB_ENGRAVE_REG_HOLES, [this](unsigned) {
        const std::optional<std::vector<CRegistrationHole>> holes = ShownRegistrationHoles();
        if (!holes)
            return;
        CViewRunner runner(*this);
        EngraveRegistrationHoles(runner, *holes);
    });
    m_Commands.OnCommand(ID_MACHINE_DRILL_SELECTION, [this] { OnDrillSelect(); });
    m_Commands.OnUpdateCommand(ID_MACHINE_DRILL_SELECTION,
                               [](CCmdUI& ui) { ui.Enable(!g_HoleList.empty()); });
}
