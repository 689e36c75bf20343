// The job gate: how every machine job command starts. A command checks that
// no job runs, the controller answers ready and STOP is not pending; only
// then it records the job for a later Continue, claims the job code, waits
// for the controller, runs the probe-device test and calls the job's runner,
// and releases the code afterwards. Also Continue (resume the last job a
// number of records back) and the enable rules of the job commands' menu
// items. The view supplies what is its own through CJobContext.
#pragma once

#include "geometry/point.h"
#include "link/machine_wait.h"
#include "settings/machine_param_dlg.h"

#include <cstdint>
#include <string>

class CCmdUI;

// g_JobRunning is 1 while a job that runs the spindle is in progress: STOP
// clears it, the tool change switches the spindle on again after a change
// while it is set.
inline int& g_JobSpindle = g_JobRunning;

// When a command stores its "WORK" name: never, as soon as the gate has
// passed, or after the wait for the controller.
enum class EWorkStore { None, AtGate, AfterWait };

// One job command: its command id, job code, the name Continue knows it by,
// the runner's start argument and how the probe-device test is handled.
struct CJobCommand {
    unsigned id;
    int code;
    const char* work;
    EWorkStore store;
    unsigned runnerArg;
    bool probeTest;
    // The command clears g_SkipProbeTest first, so the test always runs.
    bool clearSkipProbe;
    // The combined isolation-and-milling command also starts after STOP
    // (and clears the flag before its runner).
    bool startsAfterAbort;
    // The view's resume count is set to 0 before the runner as well.
    bool resetResumeBefore;
};

// The job commands of the machine menu and tool bars; null for other ids.
const CJobCommand* FindJobCommand(unsigned id);

// What a job command needs of the view that runs it.
class CJobContext {
public:
    virtual ~CJobContext() = default;
    // One readiness poll of the controller.
    virtual bool IsReady();
    // Waits until the controller is ready, with a deadline and STOP.
    virtual EWaitEnd WaitReady();
    // Runs the runner of job `code` with its start argument (the whole job).
    virtual void RunRunner(int code, unsigned start) = 0;
    // The probe-device test dialog, run modally; IDOK lets the job run.
    virtual int RunProbeTest();
    // 0 when the last drawing of the surface map found a bad probed point.
    virtual int SurfaceDataOk() { return 1; }
    virtual int& ResumeCount() = 0;
    // The fingerprint of the job data the runners would machine now
    // (job_fingerprint.h); 0 when the context cannot tell, and then
    // Continue takes up any stored progress.
    virtual std::uint64_t JobFingerprint() { return 0; }
    virtual void Repaint() {}
    // Machine/Home, once the runner it interrupted has unwound.
    virtual void Home() {}
    // Whether the outline job has route paths to cut (shown ones).
    virtual bool HasOutline() { return true; }
    // Whether the registration-hole jobs have a shown text that reads
    // whole; false after telling the operator the line and the word whose
    // number cannot be read (or without a word for a text not shown, which
    // those jobs never machine).
    virtual bool RegistrationHolesReadable() { return true; }
    // The tool-height detection point the operator chose (mil); both 0
    // when none is set.
    virtual CDPoint DetectPoint() { return CDPoint(0.0, 0.0); }
};

// Whether a job command's runner is running (further down the stack, while
// it pumps messages).
bool JobRunnerActive();
// Machine/Home while a job command's runner runs: the job is stopped as STOP
// stops it, so it ends without its completion and with its progress kept
// for Continue; the homing waits until the runner has unwound (a homing
// under a runner that still holds its loop would hand it a machine it no
// longer knows), then the gate homes and says once that Home interrupted
// the job.
void InterruptJobForHome();
// A runner finished its work and tells the operator so (`messageId`, 0:
// nothing to say). A Home pressed after that, while the table went home,
// homes the machine but says nothing more: the job is done. A controller
// lost on the way home was the one word of the run: nothing more is said.
void TellJobDone(unsigned messageId);

// Whether a machine job is under way: a job command's runner, or a job that
// holds the job code between the view timer's steps (the surface probing).
// Runners clear the job code while they touch a tool off (so that the
// readout leaves Z alone) and serve the window meanwhile: a command that
// frees or replaces what a job reads asks this, not the code alone.
bool MachineJobRunning();
// Quitting while a machine job runs (the window closed, the desktop logging
// out): the operator is asked first; on yes the machine is stopped at once
// and the job unwinds through its end (EndMachineJob). True when the
// program may close: no job runs, or the operator said yes.
bool StopJobForQuit();
// The program ends with nobody to ask (the system ends it, or its display
// is gone): whatever the machine does is stopped where it stands, as the
// operator's yes to closing stops a job, a spindle switched on by hand
// included. Only sends: it pumps nothing, for the window system may be
// gone. Nothing when no controller is connected.
void StopMachineForUnattendedEnd();

// Runs the job command `id` through the gate. Returns 1 when its runner ran;
// 0 when the gate refused, the controller never became ready, or the probe
// test or the operator declined (then nothing is stored and the job code is
// 0 again). `resuming`: Continue takes the job up (the combined job's runner
// then keeps the touched-off height a fresh start drops).
int RunJobCommand(unsigned id, CJobContext& context, bool resuming = false);

// Machine/Process/Continue: asks how many records to go back from the stored
// progress and runs the job named by "WORK" from there. Cancel and a text
// that is not a whole number start nothing; the count is kept between 0 and
// the stored progress. Returns 1 when a job command was started.
int Continue(CJobContext& context);

// What the menu rules of the job commands look at besides the link state.
struct CJobMenuState {
    int drillTools = 0;         // drill tools in g_HoleList
    int isoSegments = 0;        // isolation path segments of the document
    int clearAreas = 0;         // clearing areas of the document
    bool holeWindowReady = false;  // hole window shown with more than 2 lines
};

// The enable and check rules of the job commands and of Continue. Returns
// false for an id that has no rule here (ui untouched).
bool UpdateJobCommandUI(CCmdUI& ui, const CJobMenuState& state);

// The model whose controller takes uploaded programs: the job commands, the
// tool change and the fixed plunge mode are not offered for it.
bool IsUploadModel();

// The idle condition of the commands that drive the machine: a port is
// open, no job runs (not even one whose runner has cleared the job code
// for a touch-off) and STOP is not pending.
bool MachineIdleAndConnected();
