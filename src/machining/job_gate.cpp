// The job gate, the table of job commands, Continue and the menu rules of
// the job commands.
#include "machining/job_gate.h"

#include "link/job_codes.h"
#include "link/link_state.h"
#include "link/machine_wait.h"
#include "machining/job_fingerprint.h"
#include "machining/job_runner.h"
#include "machining/jog_dlg.h"
#include "machining/manual_moves.h"
#include "machining/plane_data.h"
#include "machining/number_input_dlg.h"
#include "machining/path_jobs.h"
#include "machining/probe_test_dlg.h"
#include "platform/host.h"
#include "platform/program_objects.h"
#include "platform/resources.h"
#include "records/panel_layout.h"
#include "resource_ids.h"
#include "settings/machine_param_dlg.h"
#include "settings/machine_settings.h"
#include "settings/registry.h"
#include "settings/system_settings_dlg.h"
#include "ui/cmd_ui.h"
#include "ui/line_store.h"

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace {

// A Home that waits for the runners of job commands now running.
bool s_HomeAfterRunner = false;
// The outermost runner has finished its work (TellJobDone).
bool s_JobDone = false;

const CProgramObjectReset s_Reset([] {
    s_HomeAfterRunner = false;
    s_JobDone = false;
});

// A runner running for as long as this lives.
struct CRunnerActive {
    CRunnerActive() { ++JobRunnersAtWork(); }
    ~CRunnerActive() { --JobRunnersAtWork(); }
};

// The homing that interrupted the job `code`, once the outermost runner is
// back, and the one word that says so: none when the job had finished its
// work and said so (Home then only caught the table on its way home). The
// outline keeps no progress that Continue could take up, and says so.
void HomeAfterInterruptedRunner(CJobContext& context, int code)
{
    if (JobRunnersAtWork() > 0)
        return;
    const bool done = s_JobDone;
    s_JobDone = false;
    if (!s_HomeAfterRunner)
        return;
    s_HomeAfterRunner = false;
    context.Home();
    if (done)
        return;
    AfxMessageBox(LoadResString(code == JOB_ROUTE ? IDS_OUTLINE_INTERRUPTED_BY_HOME
                                                  : IDS_JOB_INTERRUPTED_BY_HOME),
                  MB_OK | MB_ICONEXCLAMATION);
}


using W = EWorkStore;
const std::array<CJobCommand, 14> kJobCommands{{
    // id, code, "WORK", when stored, runner argument, probe test, clears the
    // skip flag, starts after STOP, resume count cleared before the runner
    {ID_MACHINE_DRILL, JOB_DRILL, "DRILL", W::AtGate, 1, true, false, false, false},
    {ID_MACHINE_ISOLATE, JOB_ISOLATE, "ISOLATE", W::AfterWait, 0, true, false, false, false},
    {ID_MACHINE_MILL, JOB_MILL, "MILL", W::AtGate, 0, true, false, false, false},
    {ID_MACHINE_ROUTE, JOB_ROUTE, nullptr, W::None, 1, true, false, false, true},
    {ID_MACHINE_ISOLATE_MILL, JOB_ISOLATE_MILL, nullptr, W::None, 1, true, false, true, false},
    {ID_MACHINE_DRILL_LOCATING_HOLES, JOB_DRILL_REG_HOLES, nullptr, W::None, 1, true, true, false,
     false},
    {ID_MACHINE_ENGRAVE, JOB_ENGRAVE, "TP", W::AtGate, 0, true, false, false, false},
    {ID_MACHINE_ENGRAVE_SELECTION, JOB_ENGRAVE_SELECTION, "TPS", W::AtGate, 0, true, false, false,
     false},
    {ID_MACHINE_ENGRAVE_LOCATING_HOLES, JOB_ENGRAVE_REG_HOLES, nullptr, W::None, 1, true, true,
     false, false},
    {ID_PREVIEW_DRILLS, JOB_DRILL_PREVIEW, "CHECKDRILL", W::AtGate, 1, false, false, false, false},
    {ID_MANUAL_ENGRAVE, JOB_MANUAL_ENGRAVE, nullptr, W::None, 1, false, true, false, false},
    {ID_MANUAL_DRILL, JOB_MANUAL_DRILL, nullptr, W::None, 1, false, false, false, false},
    {ID_MANUAL_FIND_HOLES, JOB_FIND_LOCATING_HOLES, nullptr, W::None, 0, false, false, false,
     false},
    // The drawing's engraving keeps no progress, and Continue cannot choose
    // its layer and tool again: its name is one Continue starts nothing for,
    // as the drill preview's. Under the isolation's name, Continue cut the
    // board's isolation in its place.
    {ID_ENGRAVE_CAM_DATA, JOB_ENGRAVE_CAM, "CAMDATA", W::AfterWait, 0, true, true, false, false},
}};

bool IsManual(int code)
{
    return code == JOB_MANUAL_ENGRAVE || code == JOB_MANUAL_DRILL ||
           code == JOB_FIND_LOCATING_HOLES;
}

bool GatePasses(const CJobCommand& job, CJobContext& context)
{
    // A runner that touches a tool off clears the job code meanwhile: no
    // job starts inside it.
    if (!JobIdle(g_JobCode) || JobRunnersAtWork() > 0)
        return false;
    if (job.startsAfterAbort)
        return g_AbortFlag || context.IsReady();
    return context.IsReady() && !g_AbortFlag;
}

// Unless the settings turn it off, the machining area is worked out and the
// operator confirms the probe device; false when the test was declined.
bool ProbeTestPasses(CJobContext& context)
{
    if (g_SkipProbeTest || g_FixedPlungeMode)
        return true;
    g_ProbeTestDlg.CalcLayoutExtent();
    if (g_ModelSkipsProbeTest)
        return true;
    return context.RunProbeTest() == IDOK;
}

// The jobs that machine the board copies where the layout placed them.
bool WorksTheLayout(int code)
{
    switch (code) {
    case JOB_DRILL:
    case JOB_ISOLATE:
    case JOB_MILL:
    case JOB_ROUTE:
    case JOB_ISOLATE_MILL:
    case JOB_ENGRAVE:
    case JOB_ENGRAVE_SELECTION:
    case JOB_ENGRAVE_CAM:
    case JOB_DRILL_PREVIEW: return true;
    default: return false;
    }
}

// Board copies moved off the table in the layout, or a board larger than
// the table, would drive the machine past its travel into its ends, and
// every move after a stalled one lands off its place; so would a tool
// height detection point chosen off the table, at every touch-off. The
// operator is told where they lie, and false is returned.
bool JobOnTheTable(CJobContext& context)
{
    const CPanelLayout* layout = g_ProbeTestDlg.m_Layout;
    if (layout && !LayoutWithinTravel(layout->m_BlockList, IDS_LAYOUT_BEYOND_TRAVEL))
        return false;
    // The touch-offs go to the chosen point (else beside the copies).
    const CDPoint pick = context.DetectPoint();
    if (g_SkipProbeTest || g_FixedPlungeMode || (pick.x == 0.0 && pick.y == 0.0))
        return true;
    const CDPoint at(pick.x * g_PulsesPerMil, pick.y * g_PulsesPerMil);
    if (WithinTravel(at.x, at.y))
        return true;
    const CTravel travel = TableTravel();
    const double mm = g_XYPulsesPerMM;
    AfxMessageBox(FormatResText(IDS_DETECT_POINT_BEYOND_TRAVEL, at.x / mm, at.y / mm, travel.maxX / mm,
                                travel.maxY / mm),
                  MB_OK | MB_ICONEXCLAMATION);
    return false;
}

// The count typed into Continue's prompt: a whole number, blanks around it
// allowed; false for anything else.
bool ParseRecordCount(const std::string& text, long& value)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    value = std::strtol(begin, &end, 10);
    if (end == begin || errno == ERANGE)
        return false;
    while (*end == ' ' || *end == '\t')
        ++end;
    return *end == '\0';
}

}  // namespace

bool CJobContext::IsReady() { return g_MachineLink.IsReady(); }

int CJobContext::RunProbeTest()
{
    g_ProbeTestDlg.m_Success = 0;
    return g_ProbeTestDlg.DoModal();
}

EWaitEnd CJobContext::WaitReady() { return WaitUntilReady(); }

const CJobCommand* FindJobCommand(unsigned id)
{
    for (const CJobCommand& job : kJobCommands)
        if (job.id == id)
            return &job;
    return nullptr;
}

bool IsUploadModel() { return g_MachineModel == "TQ615"; }

bool MachineIdleAndConnected()
{
    // A runner clears the job code while it touches a tool off, and serves
    // the window meanwhile: the machine is not idle then either.
    return g_PortState >= 0 && g_JobCode == 0 && !g_AbortFlag && JobRunnersAtWork() == 0;
}

int RunJobCommand(unsigned id, CJobContext& context, bool resuming)
{
    const CJobCommand* found = FindJobCommand(id);
    if (!found)
        return 0;
    const CJobCommand& job = *found;
    if (job.clearSkipProbe)
        g_SkipProbeTest = 0;
    if (!GatePasses(job, context))
        return 0;
    // An outline with nothing to cut would test the detector and home the
    // machine for nothing, and end without a word: the operator is told
    // where its paths come from instead.
    if (job.code == JOB_ROUTE && !context.HasOutline()) {
        AfxMessageBox(LoadResString(IDS_NO_OUTLINE_PATHS), MB_OK | MB_ICONINFORMATION);
        return 0;
    }
    // A hole text that cannot be read whole is told of before anything is
    // asked or moved.
    if ((job.code == JOB_DRILL_REG_HOLES || job.code == JOB_ENGRAVE_REG_HOLES) &&
        !context.RegistrationHolesReadable())
        return 0;
    if (WorksTheLayout(job.code) && !JobOnTheTable(context))
        return 0;
    // The command lets the machine run again; a halt from here on (Home,
    // the window closed while the controller is awaited or the probe
    // tested) ends the job at its first step.
    ReleaseMachineHalt();
    SetRunningJobFingerprint(context.JobFingerprint());
    // The combined job may start after STOP; the flag goes now, or the wait
    // below would end at once on it.
    if (job.startsAfterAbort)
        g_AbortFlag = 0;
    // Stored only now: a refused command must not overwrite the resume name
    // of the job that runs. A job started afresh has done nothing yet: the
    // progress an earlier run of the same job left would send Continue on
    // from there, past the items this run never reached.
    const auto storeWork = [&job, &context] {
        // The count first: a death between the two writes then leaves the
        // earlier job's name with no progress, never this job's name with
        // the progress of an earlier run.
        if (context.ResumeCount() == 0)
            StoreProgress(0);
        StoreWorkName(job.work);
    };
    if (job.store == EWorkStore::AtGate)
        storeWork();
    if (job.code == JOB_ENGRAVE && !context.SurfaceDataOk() &&
        AfxMessageBox(LoadResString(IDS_SURFACE_DATA_SUSPECT), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return 0;
    g_JobCode = job.code;
    if (context.WaitReady() != EWaitEnd::Done) {
        g_JobCode = 0;
        return 0;
    }
    if (job.store == EWorkStore::AfterWait)
        storeWork();
    if (job.probeTest) {
        bool passed = ProbeTestPasses(context);
        if (job.code == JOB_ENGRAVE)
            context.Repaint();
        if (!passed) {
            g_JobCode = 0;
            AfxMessageBox(LoadResString(IDS_JOB_NOT_STARTED_PROBE), MB_OK | MB_ICONINFORMATION);
            return 0;
        }
    }
    if (job.resetResumeBefore)
        context.ResumeCount() = 0;
    if (JobRunnersAtWork() == 0)
        s_JobDone = false;
    {
        CRunnerActive active;
        // Continue takes the combined job up where it stopped: the runner's
        // start argument 0.
        context.RunRunner(job.code, resuming && job.code == JOB_ISOLATE_MILL ? 0u : job.runnerArg);
    }
    // However the runner ended, the machine is left stopped unless the job
    // finished its work.
    EndMachineJob();
    // The manual routines give the code back themselves.
    if (IsManual(job.code)) {
        if (job.code != JOB_FIND_LOCATING_HOLES) {
            context.ResumeCount() = 0;
            context.Repaint();
        }
        HomeAfterInterruptedRunner(context, job.code);
        return 1;
    }
    context.ResumeCount() = 0;
    g_JobCode = 0;
    HomeAfterInterruptedRunner(context, job.code);
    return 1;
}

bool JobRunnerActive() { return JobRunnersAtWork() > 0; }

bool MachineJobRunning() { return JobRunnersAtWork() > 0 || g_JobCode != JOB_IDLE; }

bool StopJobForQuit()
{
    if (!MachineJobRunning())
        return true;
    if (AfxMessageBox(LoadResString(IDS_JOB_RUNNING_QUIT), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    // Stopped now, not when the job next looks at the abort flag: the
    // program may be gone by the time a long step returns.
    if (g_BinLink.m_Port.IsOpen())
        HaltMachine();
    else
        HoldHalt();
    // The question was the run's one word: the job says nothing more, not
    // even that it had finished on its way home.
    NoteMachineStopTold();
    return true;
}

void StopMachineForUnattendedEnd()
{
    if (!g_BinLink.m_Port.IsOpen())
        return;
    // Sent whatever the flags say: a homing or a tool change's move runs
    // without a job, and the stop changes nothing on a machine at rest.
    CJogDlg::s_SpindleOn = 0;
    HaltMachine();
    NoteMachineStopTold();
}

void TellJobDone(unsigned messageId)
{
    s_JobDone = true;
    // A controller given up on the way home after the job's last item has
    // already been told of, once, with what became of the spindle: the job
    // cannot also be said to have ended well.
    const bool lost = g_AbortFlag && !g_BinLink.m_Port.IsOpen();
    // Nor after the machine stopped for a fault on the way home: that was
    // the run's one word.
    if (messageId && !lost && !MachineStopTold())
        AfxMessageBox(LoadResString(messageId));
}

void InterruptJobForHome()
{
    s_HomeAfterRunner = true;
    HaltMachine();
}

int Continue(CJobContext& context)
{
    if (!context.IsReady() || g_AbortFlag)
        return 0;
    const CStoredWork storedWork = ReadStoredWork();
    const std::string& work = storedWork.name;
    std::int32_t stored = 0;
    RegGetLong("count", stored);
    // The progress belongs to the job it was counted on: with another job
    // loaded since, it would skip that job's first items.
    const std::uint64_t storedFingerprint = FingerprintFromText(storedWork.job);
    const std::uint64_t now = context.JobFingerprint();
    if (!work.empty() && storedFingerprint && now && storedFingerprint != now) {
        AfxMessageBox(LoadResString(IDS_NOTHING_TO_CONTINUE), MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }

    CNumberInputDlg dlg;
    dlg.m_Prompt = LoadResString(IDS_RECORDS_BACK);
    // Assigned as one character: GCC 12 warns falsely (-Wrestrict) on "1".
    dlg.m_Value.assign(1, '1');
    if (dlg.DoModal() != IDOK)
        return 0;
    long back = 0;
    if (!ParseRecordCount(dlg.m_Value, back)) {
        AfxMessageBox(LoadResString(IDS_NOT_A_WHOLE_NUMBER), MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    // A count outside the stored progress would skip the whole job, or
    // start before its first record, and report completion.
    const long progress = stored < 0 ? 0 : stored;
    const long from = back >= progress ? 0 : back <= 0 ? progress : progress - back;
    context.ResumeCount() = static_cast<int>(from);

    static const std::array<std::pair<const char*, unsigned>, 7> kResumable{{
        {"ISOLATE", ID_MACHINE_ISOLATE},
        {"MILL", ID_MACHINE_MILL},
        {"DRILL", ID_MACHINE_DRILL},
        {"DRILLDIN", ID_MACHINE_DRILL_LOCATING_HOLES},
        {"ROUTE", ID_MACHINE_ROUTE},
        {"TP", ID_MACHINE_ENGRAVE},
        {"TPS", ID_MACHINE_ENGRAVE_SELECTION},
    }};
    int started = 0;
    for (const auto& [name, id] : kResumable)
        if (work == name)
            started |= RunJobCommand(id, context);
    // The combined job stopped in its isolation half: that half from the
    // progress kept, then the milling.
    if (work == kIsolateMillWork) {
        g_IsoMillPhase = 2;
        started |= RunJobCommand(ID_MACHINE_ISOLATE_MILL, context, true);
    }
    // The count belongs to the job it was read for: when that job did not
    // start (nothing to resume, or its gate refused), the next job command
    // must not take it and skip its work.
    context.ResumeCount() = 0;
    return started;
}

bool UpdateJobCommandUI(CCmdUI& ui, const CJobMenuState& state)
{
    const unsigned id = ui.m_nID;
    const bool connected = g_PortState >= 0;
    if (id == ID_MACHINE_SPARE) {
        ui.Enable(connected);
        return true;
    }
    if (id == ID_MACHINE_EMPTY) {
        ui.Enable(connected && !g_AbortFlag);
        return true;
    }
    const CJobCommand* job = FindJobCommand(id);
    // The drill preview of the tool bars has no rule of its own.
    if ((!job && id != ID_MACHINE_CONTINUE) || (job && job->code == JOB_DRILL_PREVIEW))
        return false;
    if (IsUploadModel()) {
        ui.Enable(false);
        return true;
    }
    if (id == ID_MACHINE_CONTINUE) {
        ui.Enable(connected && !g_AbortFlag);
        return true;
    }
    switch (job->code) {
    case JOB_DRILL:
    case JOB_ROUTE:
    case JOB_DRILL_REG_HOLES:
    case JOB_ENGRAVE:
    case JOB_ENGRAVE_SELECTION:
        ui.SetCheck(g_JobCode == job->code ? 1 : 0);
        break;
    default:
        break;
    }
    const bool idle = MachineIdleAndConnected();
    bool enable = idle;
    if (idle) {
        switch (job->code) {
        case JOB_DRILL:
        case JOB_MANUAL_DRILL: enable = state.drillTools > 0; break;
        case JOB_ISOLATE: enable = state.isoSegments > 0; break;
        case JOB_MILL: enable = state.clearAreas > 0; break;
        case JOB_ISOLATE_MILL: enable = state.isoSegments + state.clearAreas >= 1; break;
        case JOB_DRILL_REG_HOLES:
        case JOB_ENGRAVE_REG_HOLES: enable = state.holeWindowReady; break;
        default: break;
        }
    }
    ui.Enable(enable);
    return true;
}
