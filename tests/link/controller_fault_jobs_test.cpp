// Controller faults in the middle of a drilling and an isolation job, on both
// controllers: a refused frame, two, a controller refusing every frame, a
// line of noise, a hang-up, a long silence and one frame unheard, each at
// several points of the job. Either the job recovers and every hole and stroke is cut exactly once
// with the job's own completion, or it stops with one message, the port
// closed and nothing cut after the fault, and Continue (once the controller
// is found again) cuts what is left: nothing is ever skipped. The matrix of
// line faults below takes every job, the surface probing and every program
// upload.
#include "fault_job_fixture.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

TEST_P(ControllerFaultJobTest, EveryItemIsCutOnceOrTheJobStopsAndContinueCutsTheRest)
{
    for (const CJob& job : kJobs) {
        SCOPED_TRACE(job.name);
        // The job without a fault: what it cuts and how many commands the
        // controller hears, over which the faults are spread.
        ArmAt(0, EFault::OneRefusal, job);
        std::size_t boxes = TestHost().BoxTexts().size();
        ASSERT_EQ(RunFresh(job), 1);
        ASSERT_EQ(g_AbortFlag, 0);
        const std::vector<CCutItem> expected = CutSoFar(job);
        ASSERT_EQ(expected.size(), job.command == ID_MACHINE_DRILL ? 10u : 16u);
        const std::size_t heard = m_Sim.Log().size();
        if (job.doneText) {
            EXPECT_EQ(BoxesSince(boxes), std::vector<std::string>{LoadResString(job.doneText)});
        }

        for (const CFault& fault : kFaults) {
            for (int fifth = 1; fifth <= 4; ++fifth) {
                const std::size_t point = heard * static_cast<std::size_t>(fifth) / 5;
                SCOPED_TRACE(std::string(fault.name) + " after " + std::to_string(point) + " of " +
                             std::to_string(heard) + " commands");
                ArmAt(point, fault.fault, job);
                boxes = TestHost().BoxTexts().size();
                EXPECT_EQ(RunFresh(job), 1);
                ASSERT_TRUE(m_Armed);
                EXPECT_EQ(g_JobCode, JOB_IDLE);
                const std::vector<CCutItem> first = CutSoFar(job);
                if (fault.outcome == EOutcome::Recovers) {
                    EXPECT_EQ(g_AbortFlag, 0);
                    EXPECT_TRUE(g_BinLink.m_Port.IsOpen());
                    const std::vector<std::string> told =
                        job.doneText ? std::vector<std::string>{LoadResString(job.doneText)}
                                     : std::vector<std::string>{};
                    EXPECT_EQ(BoxesSince(boxes), told);
                    ExpectEachCutOnce(expected, first, nullptr);
                    continue;
                }
                // Stopped: told once, the port closed, nothing cut after.
                // A fault after the last item leaves a finished job, which
                // may say so.
                EXPECT_EQ(g_AbortFlag, 1);
                EXPECT_FALSE(g_BinLink.m_Port.IsOpen());
                const bool allCut = m_CutWhenArmed == expected.size();
                // A controller that refuses or garbles everything, or is gone,
                // cannot confirm the spindle off.
                std::vector<std::string> told{LoadResString(IDS_MACHINE_LOST_SPINDLE_UNCONFIRMED)};
                std::vector<std::string> shown = BoxesSince(boxes);
                if (allCut && job.doneText && shown.size() == 2)
                    told.push_back(LoadResString(job.doneText));
                EXPECT_EQ(shown, told);
                EXPECT_EQ(first.size(), m_CutWhenArmed);
                const CCutItem underWay = first.empty() ? CCutItem{} : first.back();

                // The controller found again, Continue going back no records.
                ArmAt(0, fault.fault, job);
                Reconnect();
                TestHost().DropQueuedDialogs();
                TestHost().QueueDialog([](CDialog& dlg) {
                    dlg.Control(1046).text = "0";
                    dlg.PressButton(IDOK);
                });
                AnswerPrompts(4);
                boxes = TestHost().BoxTexts().size();
                std::string work;
                RegGetString("WORK", work);
                const int resumed = Continue(m_Command);
                EXPECT_EQ(g_AbortFlag, 0);
                // Nothing to resume only when the job had finished its work.
                EXPECT_TRUE(resumed || (allCut && work.empty())) << "WORK " << work;
                if (resumed && job.doneText) {
                    EXPECT_EQ(BoxesSince(boxes),
                              std::vector<std::string>{LoadResString(job.doneText)});
                }
                ExpectEachCutOnce(expected, CutSoFar(job), first.empty() ? nullptr : &underWay);
            }
        }
    }
}

// A controller can fail again while Continue takes up the job it lost: the
// progress kept then must be the continued run's, measured from the job's
// start, so that the next Continue cuts what is left and nothing twice but
// the items under way at each stop.
TEST_P(ControllerFaultJobTest, AFaultWhileContinuingLeavesTheNextContinueTheRest)
{
    const std::vector<int> firstTenths = FullMatrix() ? std::vector<int>{1, 3, 5, 7, 9} : std::vector<int>{4};
    const std::vector<int> secondTenths = FullMatrix() ? std::vector<int>{1, 2, 4, 6} : std::vector<int>{2};
    for (const CJob& job : kJobs) {
        SCOPED_TRACE(job.name);
        ArmAt(0, EFault::OneRefusal, job);
        ASSERT_EQ(RunFresh(job), 1);
        const std::vector<CCutItem> expected = CutSoFar(job);
        const std::size_t heard = m_Sim.Log().size();
        for (const CFault& first : kFaults) {
            // The whole matrix on request; else a hang-up, then each fault.
            if (first.outcome != EOutcome::Stops || (!FullMatrix() && first.fault != EFault::HangUp))
                continue;
            for (const CFault& second : kFaults) {
                for (int a : firstTenths) {
                    for (int b : secondTenths) {
                        const std::size_t firstPoint = heard * static_cast<std::size_t>(a) / 10;
                        const std::size_t secondPoint = heard * static_cast<std::size_t>(b) / 10;
                        SCOPED_TRACE(std::string(first.name) + " after " + std::to_string(firstPoint) + ", then " +
                                     second.name + " after " + std::to_string(secondPoint) + " of " +
                                     std::to_string(heard) + " commands");
                        ArmAt(firstPoint, first.fault, job);
                        RunFresh(job);
                        ASSERT_TRUE(m_Armed);
                        std::vector<CCutItem> underWay;
                        std::vector<CCutItem> cut = CutSoFar(job);
                        if (!cut.empty())
                            underWay.push_back(cut.back());

                        // Found again, Continue with the second fault on its way.
                        m_JobStarted = false;
                        Reconnect();
                        m_Sim.ClearLog();
                        m_JobStarted = true;
                        ArmAt(secondPoint, second.fault, job);
                        auto continueGoingBackNothing = [this] {
                            TestHost().DropQueuedDialogs();
                            TestHost().QueueDialog([](CDialog& dlg) {
                                dlg.Control(1046).text = "0";
                                dlg.PressButton(IDOK);
                            });
                            AnswerPrompts(4);
                        };
                        continueGoingBackNothing();
                        Continue(m_Command);
                        cut = CutSoFar(job);
                        if (m_Armed && g_AbortFlag != 0) {
                            if (!cut.empty())
                                underWay.push_back(cut.back());
                            // And once more, on a line that holds.
                            ArmAt(0, second.fault, job);
                            Reconnect();
                            continueGoingBackNothing();
                            Continue(m_Command);
                            cut = CutSoFar(job);
                        }
                        EXPECT_EQ(g_AbortFlag, 0);
                        ExpectEachCutOnceBut(expected, cut, underWay);
                    }
                }
            }
        }
    }
}

// What the line does at the fault of the matrix below, and how the job must
// end: the line works on (a late, noisy, repeated or cut reply) and the job
// completes; the replies are stuck past the stop's time and the job stops
// with the stop carried out but not confirmed; or the controller is gone.
enum class EMatrixEnd { Completes, StopsOffUnconfirmed, StopsUnconfirmed };

struct CLineFault {
    std::string name;
    std::function<void(CControllerSimulator&)> inject;
    EMatrixEnd end;
};

const std::vector<CLineFault>& LineFaults()
{
    using S = CControllerSimulator;
    static const std::vector<CLineFault> faults = {
        {"a reply 0.3 s late", [](S& sim) { sim.DelayNextReply(300); }, EMatrixEnd::Completes},
        {"a reply 0.5 s late", [](S& sim) { sim.DelayNextReply(500); }, EMatrixEnd::Completes},
        {"a reply 1 s late", [](S& sim) { sim.DelayNextReply(1000); }, EMatrixEnd::Completes},
        {"a reply 2.5 s late", [](S& sim) { sim.DelayNextReply(2500); }, EMatrixEnd::Completes},
        {"a reply 10 s late", [](S& sim) { sim.DelayNextReply(10000); },
         EMatrixEnd::StopsOffUnconfirmed},
        {"noise for 10 ms", [](S& sim) { sim.AnswerWithNoiseFor(11u, 10); },
         EMatrixEnd::Completes},
        {"noise for 1 s", [](S& sim) { sim.AnswerWithNoiseFor(11u, 1000); },
         EMatrixEnd::Completes},
        {"a reply repeated", [](S& sim) { sim.DuplicateNextReply(); }, EMatrixEnd::Completes},
        {"a frame cut short", [](S& sim) { sim.TruncateNextAnswer(); }, EMatrixEnd::Completes},
        {"the port vanishing", [](S& sim) { sim.HangUpOnNextFrame(); },
         EMatrixEnd::StopsUnconfirmed},
        {"the controller silent for good", [](S& sim) { sim.DropNext(1 << 30); },
         EMatrixEnd::StopsUnconfirmed},
    };
    return faults;
}

// Every fault of the line that is not the line's death already, followed at
// once by the line dead for good: whatever the fault left, the stop cannot
// be confirmed, and the one message says so.
const std::vector<CLineFault>& FaultsThenDead()
{
    static const std::vector<CLineFault> faults = [] {
        std::vector<CLineFault> then;
        for (const CLineFault& fault : LineFaults())
            if (fault.end != EMatrixEnd::StopsUnconfirmed)
                then.push_back({fault.name + ", then the line dead",
                                [inject = fault.inject](CControllerSimulator& sim) {
                                    inject(sim);
                                    sim.DropNext(1 << 30);
                                },
                                EMatrixEnd::StopsUnconfirmed});
        return then;
    }();
    return faults;
}

// The faults of the matrix: each alone, and each followed by a dead line.
std::vector<const CLineFault*> MatrixFaults()
{
    std::vector<const CLineFault*> all;
    for (const CLineFault& fault : LineFaults())
        all.push_back(&fault);
    for (const CLineFault& fault : FaultsThenDead())
        all.push_back(&fault);
    return all;
}

// The points of a job where a fault comes: after 1/5 .. 4/5 of the commands
// the controller hears in a run without one, and, on the binary controller,
// in the pulse of the signal output a finished job gives, just after the
// word that switched it on.
constexpr int kAtSignal = 0;

std::string PointName(int fifth)
{
    return fifth == kAtSignal ? std::string("in the signal pulse")
                              : "at " + std::to_string(fifth) + "/5";
}

// Where in `log` the job last switched the signal output (the output
// word's group 3 bit 3) on: the count of commands up to that word, 0 when it
// never did. The first pump after it finds the output on.
std::size_t SignalOutputOn(const std::vector<std::string>& log)
{
    std::size_t rise = 0;
    bool on = false;
    for (std::size_t i = 0; i < log.size(); ++i) {
        if (log[i].rfind("0x1E ", 0) != 0)
            continue;
        const bool now = (std::stoul(log[i].substr(5)) & 0x0800u) != 0;
        if (now && !on)
            rise = i + 1;
        on = now;
    }
    return rise;
}

// The cases of the matrix run by default, beside every fault at 2/5 of the
// drilling and the isolation: every other job meets faults of either end
// and every point; the faults on the way home after the last item (a
// completion said after the loss was told) among them, and a stop in the
// signal pulse, which once left the signal output on. With
// ORDUNE_FAULT_MATRIX=full every job meets every fault at every point.
struct CMatrixCase {
    unsigned command;
    const char* fault;
    int fifth;  // or kAtSignal
};

const CMatrixCase kDefaultCases[] = {
    {ID_MACHINE_DRILL, "the port vanishing", 1},
    {ID_MACHINE_DRILL, "the controller silent for good", 4},
    {ID_MACHINE_ISOLATE, "the port vanishing", 3},
    {ID_MACHINE_MILL, "a reply 0.3 s late", 1},
    {ID_MACHINE_MILL, "noise for 10 ms", 2},
    {ID_MACHINE_MILL, "a reply 10 s late", 3},
    {ID_MACHINE_MILL, "the port vanishing", 4},
    {ID_MACHINE_ISOLATE_MILL, "the controller silent for good", 1},
    {ID_MACHINE_ISOLATE_MILL, "a reply 0.5 s late", 2},
    {ID_MACHINE_ISOLATE_MILL, "noise for 1 s", 3},
    {ID_MACHINE_ISOLATE_MILL, "a reply 10 s late", 4},
    {ID_MACHINE_ENGRAVE, "a reply repeated", 1},
    {ID_MACHINE_ENGRAVE, "a frame cut short", 2},
    {ID_MACHINE_ENGRAVE, "the controller silent for good", 3},
    {ID_MACHINE_ENGRAVE, "a reply 1 s late", 4},
    {ID_MACHINE_ROUTE, "a reply 2.5 s late", 1},
    {ID_MACHINE_ROUTE, "a reply 10 s late", 2},
    {ID_MACHINE_ROUTE, "the port vanishing", 3},
    {ID_MACHINE_ROUTE, "a frame cut short", 3},
    {ID_MACHINE_ROUTE, "the controller silent for good", 4},
    {ID_MACHINE_ROUTE, "a reply 10 s late", kAtSignal},
    {ID_MACHINE_DRILL, "a reply 10 s late", kAtSignal},
    {ID_MACHINE_SURFACE_PROBE, "a reply 1 s late", 1},
    {ID_MACHINE_SURFACE_PROBE, "the port vanishing", 2},
    {ID_MACHINE_SURFACE_PROBE, "a reply 10 s late", 3},
    {ID_MACHINE_SURFACE_PROBE, "the controller silent for good", 4},
    {ID_MACHINE_SURFACE_PROBE, "noise for 1 s, then the line dead", 2},
    {ID_MACHINE_ISOLATE, "a reply 2.5 s late, then the line dead", 3},
    {ID_MACHINE_ENGRAVE, "a reply repeated, then the line dead", 1},
    {ID_MACHINE_ROUTE, "a frame cut short, then the line dead", 4},
};


// The full matrix prints one line a case, for its table: the job, the
// fault, the point, how the run ended and whether it passed.
void NoteCase(const char* job, const char* fault, int fifth, const char* end, bool passed)
{
    if (FullMatrix())
        std::printf("matrix | %s | %s | %s | %s | %s\n", job, fault, PointName(fifth).c_str(), end,
                    passed ? "pass" : "FAIL");
}

bool InMatrix(const CJob& job, const CLineFault& fault, int fifth)
{
    if (FullMatrix())
        return true;
    const bool alone = fault.name.find(", then the line dead") == std::string::npos;
    if ((job.command == ID_MACHINE_DRILL || job.command == ID_MACHINE_ISOLATE) && fifth == 2 && alone)
        return true;
    for (const CMatrixCase& c : kDefaultCases)
        if (c.command == job.command && c.fault == fault.name && c.fifth == fifth)
            return true;
    return false;
}

// Each fault of the line at 1/5, 2/5, 3/5 or 4/5 of every job the view's
// commands run: the job ends with its completion (the isolation and the
// milling have no message) and nothing left to Continue, or it stops with
// exactly one message, which says whether the spindle and the drives were
// confirmed off, the progress kept and nothing cut after the fault. Never a
// stop without a word, never the spindle left running on a line that still
// carries the stop.
TEST_P(ControllerFaultJobTest, FaultMatrixEndsCompleteOrStoppedSafeWithOneMessage)
{
    for (const CMatrixCase& c : kDefaultCases) {
        bool known = false;
        for (const CLineFault* fault : MatrixFaults())
            known = known || c.fault == fault->name;
        ASSERT_TRUE(known) << c.fault;
    }
    for (const CJob& job : kMatrixJobs) {
        SCOPED_TRACE(job.name);
        ArmAt(0, EFault::OneRefusal, job);
        std::size_t boxes = TestHost().BoxTexts().size();
        // Each run on a machine switched off and on again: a case that gave
        // the controller up may have left its spindle turning, and a tool
        // that turns touches nothing off.
        m_Sim.PowerDip();
        ASSERT_EQ(RunFresh(job), 1);
        ASSERT_EQ(g_AbortFlag, 0);
        const std::vector<CCutItem> expected = CutSoFar(job);
        ASSERT_FALSE(expected.empty());
        if (job.command == ID_MACHINE_SURFACE_PROBE) {
            ASSERT_EQ(expected.size(), 6u);
            ASSERT_EQ(g_PlaneDetectDlg.m_Valid, 1);
        }
        const std::size_t heard = m_Sim.Log().size();
        const std::vector<std::string> done =
            job.doneText ? std::vector<std::string>{LoadResString(job.doneText)}
                         : std::vector<std::string>{};
        ASSERT_EQ(BoxesSince(boxes), done);

        const std::size_t signalOn = SignalOutputOn(m_Sim.Log());
        for (const CLineFault* matrixFault : MatrixFaults()) {
            const CLineFault& fault = *matrixFault;
            for (int fifth = kAtSignal; fifth <= 4; ++fifth) {
                if ((fifth == kAtSignal && !signalOn) || !InMatrix(job, fault, fifth))
                    continue;
                const std::size_t point = fifth == kAtSignal
                                              ? signalOn
                                              : heard * static_cast<std::size_t>(fifth) / 5;
                SCOPED_TRACE(fault.name + " " + PointName(fifth) + ", after " +
                             std::to_string(point) + " of " + std::to_string(heard) +
                             " commands");
                ArmAt(point, [this, &fault] { fault.inject(m_Sim); }, job, true);
                boxes = TestHost().BoxTexts().size();
                const ::testing::TestResult& result =
                    *::testing::UnitTest::GetInstance()->current_test_info()->result();
                const int partsBefore = result.total_part_count();
                struct CNote {
                    std::function<void()> note;
                    ~CNote() { note(); }
                } noted{[&] {
                    const char* end = !g_AbortFlag ? "completed"
                                      : BoxesSince(boxes).size() == 1
                                          ? "stopped, one message"
                                          : "stopped";
                    NoteCase(job.name, fault.name.c_str(), fifth, end,
                             result.total_part_count() == partsBefore);
                }};
                m_Sim.PowerDip();
                EXPECT_EQ(RunFresh(job), 1);
                ASSERT_TRUE(m_Armed);
                EXPECT_EQ(g_JobCode, JOB_IDLE);
                const std::vector<std::string> shown = BoxesSince(boxes);
                const std::vector<CCutItem> cut = CutSoFar(job);
                std::string work;
                RegGetString("WORK", work);
                if (fault.end == EMatrixEnd::Completes) {
                    EXPECT_EQ(g_AbortFlag, 0);
                    EXPECT_TRUE(g_BinLink.m_Port.IsOpen());
                    EXPECT_EQ(shown, done);
                    EXPECT_EQ(work, "");
                    ExpectEachCutOnce(expected, cut, nullptr);
                    if (job.command == ID_MACHINE_SURFACE_PROBE) {
                        EXPECT_EQ(g_PlaneDetectDlg.m_Valid, 1);
                    }
                    continue;
                }
                EXPECT_EQ(g_AbortFlag, 1);
                EXPECT_FALSE(g_BinLink.m_Port.IsOpen());
                EXPECT_EQ(shown, std::vector<std::string>{
                                     LoadResString(IDS_MACHINE_LOST_SPINDLE_UNCONFIRMED)});
                // A fault after the last item, on the way home, leaves
                // nothing to resume.
                const bool allCut = m_CutWhenArmed == expected.size();
                EXPECT_TRUE(allCut || ProgressKept(job))
                    << "WORK " << work << ", " << m_CutWhenArmed << " of " << expected.size()
                    << " items cut at the fault";
                // A command whose answer is late was carried out: the item it
                // began may be in the record, nothing after it.
                EXPECT_LE(cut.size(), m_CutWhenArmed + 1);
                if (fault.end == EMatrixEnd::StopsOffUnconfirmed) {
                    Settle();
                    const CControllerSimulator::State state = m_Sim.GetState();
                    EXPECT_FALSE(state.spindleOn);
                    if (GetParam() == Kind::Ascii) {
                        EXPECT_FALSE(state.drivesEnabled);
                    } else {
                        // Every output off and the drives too (their bits
                        // set), as a finished job leaves them; the words the
                        // controller heard from the fault on, for a stop
                        // that leaves one on.
                        EXPECT_EQ(state.outputs, 0x1111) << [&] {
                            std::string heardSince;
                            const std::vector<std::string> log = m_Sim.Log();
                            for (std::size_t i = point; i < log.size() && i < point + 30; ++i)
                                heardSince += std::to_string(i) + ": " + log[i] + "\n";
                            return heardSince;
                        }();
                    }
                }
            }
        }
    }
}

// The controller given up while the line still carries frames (it refused
// a frame at every attempt of the answer rule, then answers again): before
// the port closes, the axes are stopped and the spindle and the drives
// switched off, and the one message says that the machine confirmed it.
TEST_P(ControllerFaultJobTest, AControllerGivenUpIsStoppedAndTheSpindleConfirmedOff)
{
    const CJob& job = kJobs[0];
    ArmAt(0, EFault::OneRefusal, job);
    ASSERT_EQ(RunFresh(job), 1);
    const std::uint16_t endOutputs = m_Sim.GetState().outputs;
    int spinning = 0;  // the points where the spindle ran at the fault
    // After that many holes of the ten.
    for (std::size_t holes : {2u, 4u, 8u}) {
        SCOPED_TRACE("after " + std::to_string(holes) + " holes");
        m_Armed = false;
        bool spindleWhenArmed = false;
        TestHost().OnPump([&, holes](int) {
            if (m_Armed || g_JobCode == JOB_IDLE)
                return;
            m_CutWhenArmed = CutSoFar(job).size();
            if (m_CutWhenArmed < holes)
                return;
            m_Armed = true;
            spindleWhenArmed = m_Sim.GetState().spindleOn;
            m_Sim.RefuseNext(kFrameAnswerRule.attempts);
        });
        const std::size_t boxes = TestHost().BoxTexts().size();
        EXPECT_EQ(RunFresh(job), 1);
        ASSERT_TRUE(m_Armed);
        spinning += spindleWhenArmed ? 1 : 0;
        EXPECT_EQ(BoxesSince(boxes),
                  std::vector<std::string>{LoadResString(IDS_MACHINE_LOST_STOPPED)});
        EXPECT_EQ(g_AbortFlag, 1);
        EXPECT_FALSE(g_BinLink.m_Port.IsOpen());
        const CControllerSimulator::State state = m_Sim.GetState();
        EXPECT_FALSE(state.spindleOn);
        EXPECT_FALSE(state.moving[0] || state.moving[1] || state.moving[2]);
        if (GetParam() == Kind::Ascii) {
            EXPECT_FALSE(state.drivesEnabled);
        } else {
            EXPECT_EQ(state.outputs, endOutputs);
        }
        EXPECT_EQ(CutSoFar(job).size(), m_CutWhenArmed);
        std::string work;
        RegGetString("WORK", work);
        EXPECT_EQ(work, "DRILL");
    }
    EXPECT_GT(spinning, 0);
}

// ---- The uploads ----
//
// Every upload of the Machine menu goes to the controller family that runs
// programs from its own memory: the drill coordinates, the locating holes,
// the engraving, routing and CAM paths, through the same calls the view's
// commands make, with the board of the jobs above.

using EUploadFault = CUploadControllerSim::EFault;

struct CUploadFault {
    const char* name;
    EUploadFault fault;
    int count;
    bool completes;  // the upload goes through
};

const CUploadFault kUploadFaults[] = {
    {"one answer refused", EUploadFault::Refuse, 1, true},
    {"two answers refused", EUploadFault::Refuse, 2, false},
    {"one packet unanswered", EUploadFault::Ignore, 1, true},
    {"an answer late", EUploadFault::Late, 1, true},
    {"noise for good", EUploadFault::Noise, 1, false},
    {"the port vanishing", EUploadFault::HangUp, 1, false},
    {"the controller silent for good", EUploadFault::Silent, 1, false},
};

struct CUploadJob {
    const char* name;
    unsigned command;
};

const CUploadJob kUploads[] = {
    {"drill upload", ID_UPLOAD_DRILL},
    {"locating-hole upload", ID_UPLOAD_LOCATING_HOLES},
    {"engraving upload", ID_UPLOAD_ENGRAVE_PATHS},
    {"routing upload", ID_UPLOAD_ROUTE_PATHS},
    {"CAM upload", ID_UPLOAD_CAM_PATHS},
};

// Which upload cases run by default (one of each upload, every fault kind
// among them, and a fault followed by a dead line); all with
// ORDUNE_FAULT_MATRIX=full.
struct CUploadCase {
    unsigned command;
    const char* fault;
    int fifth;
    bool thenDead;
};

const CUploadCase kDefaultUploadCases[] = {
    {ID_UPLOAD_DRILL, "the port vanishing", 2, false},
    {ID_UPLOAD_DRILL, "an answer late", 3, false},
    {ID_UPLOAD_LOCATING_HOLES, "two answers refused", 1, false},
    {ID_UPLOAD_ENGRAVE_PATHS, "noise for good", 4, false},
    {ID_UPLOAD_ENGRAVE_PATHS, "one packet unanswered", 2, false},
    {ID_UPLOAD_ROUTE_PATHS, "the port vanishing", 3, false},
    {ID_UPLOAD_ROUTE_PATHS, "an answer late", 1, true},
    {ID_UPLOAD_CAM_PATHS, "the controller silent for good", 4, false},
    {ID_UPLOAD_CAM_PATHS, "one answer refused", 2, true},
};

class UploadFaultTest : public ControllerFaultJobTest {
protected:
    void SetUp() override
    {
        ControllerFaultJobTest::SetUp();
        g_MachineModel = "TQ615";
        // The hole text is in millimetres.
        g_DrillFormatDlg.dInchMM = g_DrillFormatDlg.dInchMMSize = 0;
        g_HoleDataWnd.CreateOnce("holes");
        g_HoleDataWnd.Edit().ClearAll();
        for (const char* line : {"%", "T30C1.25", "X1.000Y2.000", "X3.000Y2.000", "X5.000Y4.000"})
            g_HoleDataWnd.Edit().WriteLine(line);
    }
    void TearDown() override
    {
        g_BinLink.m_Port.Close();
        m_Upload.Stop();
        ControllerFaultJobTest::TearDown();
    }

    // The upload as its command gives it, on a controller started afresh
    // and given `fault` (none when empty); the upload's own answer.
    int Upload(unsigned command, const std::function<void()>& fault = {})
    {
        g_BinLink.m_Port.Close();
        EXPECT_TRUE(m_Upload.Start());
        if (fault)
            fault();
        Attach(m_Upload);
        MapPort(1, m_Upload.PortPath());
        g_ComPortIndex = 0;
        g_AbortFlag = 0;
        TestHost().DropQueuedDialogs();
        TestHost().QueueDialog([](CDialog& d) { d.EndDialog(IDOK); });
        std::vector<const CPathRecord*> engrave, route;
        for (const auto& layer : m_Layers)
            (layer->side == 5 ? route : engrave).push_back(layer.get());
        switch (command) {
        case ID_UPLOAD_DRILL: return UploadDrillCoordinates(m_View.blocks);
        case ID_UPLOAD_LOCATING_HOLES: {
            CDrillTextWalk holes(g_HoleDataWnd, CDrillTextWalk::EUnit::Millimetres);
            return UploadLocatingHoles(holes);
        }
        case ID_UPLOAD_ENGRAVE_PATHS: return UploadEngravePaths(engrave, m_View.blocks);
        case ID_UPLOAD_ROUTE_PATHS: return UploadRoutePaths(route, m_View.blocks);
        case ID_UPLOAD_CAM_PATHS: {
            CCamUploadSettings settings;
            settings.layer = "ROUTE";
            settings.feedText = "6";
            settings.upHeight = 2.0f;
            settings.downHeight = -0.3f;
            settings.diameter = 0.2f;
            return UploadCamPaths(m_Layers, m_View.blocks, settings);
        }
        }
        return 0;
    }

    CUploadControllerSim m_Upload;
};

// Each fault of the upload line at 1/5 .. 4/5 of every upload's packets,
// alone and followed by a dead line: the upload goes through whole and says
// so, or it says once that it failed, stops sending at the fault and never
// starts the program; never a word about a machine it did not run.
TEST_F(UploadFaultTest, EveryUploadEndsWholeOrFailsWithOneMessage)
{
    const std::string ok = "Upload Ok!", fail = "Upload Fail !";
    for (const CUploadJob& upload : kUploads) {
        SCOPED_TRACE(upload.name);
        std::size_t boxes = TestHost().BoxTexts().size();
        ASSERT_EQ(Upload(upload.command), 1);
        ASSERT_EQ(BoxesSince(boxes), std::vector<std::string>{ok});
        const std::vector<CUploadControllerSim::Packet> whole = m_Upload.Packets();
        ASSERT_GE(whole.size(), 5u);
        for (const CUploadFault& fault : kUploadFaults) {
            for (bool thenDead : {false, true}) {
                // A dead line after a fault that ends the upload anyway
                // would try nothing new.
                if (thenDead && !fault.completes)
                    continue;
                for (int fifth = 1; fifth <= 4; ++fifth) {
                    bool wanted = FullMatrix();
                    for (const CUploadCase& c : kDefaultUploadCases)
                        wanted = wanted || (c.command == upload.command && c.fault == std::string(fault.name) &&
                                            c.fifth == fifth && c.thenDead == thenDead);
                    if (!wanted)
                        continue;
                    const std::string name = std::string(fault.name) + (thenDead ? ", then the line dead" : "");
                    const std::size_t point = whole.size() * static_cast<std::size_t>(fifth) / 5;
                    SCOPED_TRACE(name + " after " + std::to_string(point) + " of " +
                                 std::to_string(whole.size()) + " packets");
                    const ::testing::TestResult& result =
                        *::testing::UnitTest::GetInstance()->current_test_info()->result();
                    const int partsBefore = result.total_part_count();
                    boxes = TestHost().BoxTexts().size();
                    const int uploaded = Upload(upload.command, [&] {
                        m_Upload.FaultAfter(point, fault.fault, fault.count, thenDead);
                    });
                    Settle();
                    const std::vector<std::string> shown = BoxesSince(boxes);
                    const std::vector<CUploadControllerSim::Packet> taken = m_Upload.Packets();
                    EXPECT_EQ(m_Upload.RunBytes(), 0);
                    const bool completes = fault.completes && !thenDead;
                    if (completes) {
                        EXPECT_EQ(uploaded, 1);
                        EXPECT_EQ(shown, std::vector<std::string>{ok});
                        // Every record taken, in order; one taken twice
                        // (its late answer) is the same record again.
                        std::vector<std::vector<unsigned char>> records;
                        for (const auto& packet : taken)
                            if (records.empty() || packet.wire != records.back())
                                records.push_back(packet.wire);
                        std::vector<std::vector<unsigned char>> wanted;
                        for (const auto& packet : whole)
                            wanted.push_back(packet.wire);
                        EXPECT_EQ(records, wanted);
                    } else {
                        EXPECT_EQ(uploaded, 0);
                        EXPECT_EQ(shown, std::vector<std::string>{fail});
                        EXPECT_LE(taken.size(), point + 1);
                        for (std::size_t i = 0; i < taken.size() && i < whole.size(); ++i)
                            EXPECT_EQ(taken[i].wire, whole[i].wire) << "packet " << i;
                    }
                    NoteCase(upload.name, name.c_str(), fifth,
                             completes ? "completed" : "failed, one message",
                             result.total_part_count() == partsBefore);
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BothProtocols, ControllerFaultJobTest,
                         ::testing::Values(Kind::Binary, Kind::Ascii), ProtocolName);

}  // namespace
