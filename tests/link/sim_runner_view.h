// The view the job runners see in the link tests: the machine homed with the
// test's controller set-up, the timer as a flag, the real tool change, and
// the prompts and detection requests it was given.
#pragma once

#include "link/job_codes.h"
#include "machining/drill_job.h"
#include "machining/homing.h"
#include "machining/job_fingerprint.h"
#include "machining/job_gate.h"
#include "machining/job_runner.h"
#include "machining/path_jobs.h"
#include "machining/registration_holes.h"
#include "machining/tool_change.h"
#include "platform/host.h"

#include <functional>
#include <string>
#include <vector>

class CSimRunnerView : public CRunnerView {
public:
    COwnedList<CLayoutBlock> blocks;
    int resume = 0, request = 0, large = 0;
    bool timer = false;
    std::vector<std::string> prompts;
    std::vector<int> detects;
    CDPoint detectPoint{0.0, 0.0};
    // What the homing does to the controller after its reset; nothing when empty.
    std::function<void()> homeSetUp;
    // The position readout the runners refresh after their moves, as the
    // program's view does (it keeps Z on the surface); nothing when empty.
    std::function<void()> display;

    void MachineHome() override { ::MachineHome(homeSetUp); }
    void StartTimer() override { timer = true; }
    void StopTimer() override { timer = false; }
    void ChangeTool(const std::string& prompt, int detect) override
    {
        prompts.push_back(prompt);
        detects.push_back(detect);
        ::ChangeTool(*this, prompt, detect);
    }
    const COwnedList<CLayoutBlock>& Blocks() const override { return blocks; }
    int& ResumeCount() override { return resume; }
    int& ToolChangeRequest() override { return request; }
    int& LargeHoleMode() override { return large; }
    CDPoint DetectPoint() const override { return detectPoint; }
    void UpdatePositionDisplay() override
    {
        if (display)
            display();
    }
};

// The job commands through the job gate on one view, as the operator gives
// them, and Continue: each code runs its job's runner.
class CSimJobCommands : public CJobContext {
public:
    CSimJobCommands(CSimRunnerView& view, CPathJobData& data) : m_View(view), m_Data(data) {}
    void RunRunner(int code, unsigned start) override
    {
        if (code == JOB_DRILL)
            RunDrillJob(m_View);
        else if (code == JOB_ISOLATE)
            RunIsolationJob(m_View, m_Data);
        else if (code == JOB_ROUTE)
            RunOutlineJob(m_View, m_Data);
        else if (code == JOB_MILL)
            RunMillJob(m_View, m_Data, static_cast<int>(start));
        else if (code == JOB_ISOLATE_MILL)
            RunIsolateAndMill(m_View, m_Data, static_cast<int>(start));
        else if (code == JOB_ENGRAVE)
            RunEngraveJob(m_View, m_Data);
        else if (code == JOB_ENGRAVE_SELECTION)
            RunEngraveSelectionJob(m_View, m_Data);
        else if (code == JOB_ENGRAVE_CAM)
            RunCamEngraveJob(m_View, m_Data, 0, true, false);  // the tool touched off
        else if (code == JOB_DRILL_REG_HOLES)
            DrillRegistrationHoles(m_View, registrationHoles, "ENGLISH");
        else if (code == JOB_ENGRAVE_REG_HOLES)
            EngraveRegistrationHoles(m_View, registrationHoles);
    }
    int RunProbeTest() override { return IDOK; }
    int& ResumeCount() override { return m_View.resume; }
    std::uint64_t JobFingerprint() override { return JobDataFingerprint(m_Data, m_View.blocks); }

    // The registration-hole window's holes, as its jobs read them.
    std::vector<CRegistrationHole> registrationHoles;

private:
    CSimRunnerView& m_View;
    CPathJobData& m_Data;
};
