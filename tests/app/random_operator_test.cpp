// An operator who acts at random on a loaded job, through the window: every
// command of the menus and tool bars that is enabled, clicks, drags, wheel
// turns and keys on the board window, the right-button menus, and every
// dialog, box and file chooser answered at random (numbers changed, lists
// picked, OK or Cancel), with the simulated controller on the line. Every
// so often, and at the end, the open job is saved as a project, opened and
// saved again: it must open, and give the same bytes. After every step the
// simulator judges the machine: no standing tool was pushed or dragged
// below the board's surface, and the spindle does not run while the
// program, with no job running, holds it off. The machine's own faults (a
// reset, the emergency stop, a limit switch, a line that garbles, drops or
// carries noise, a controller that goes away) come at random while the
// jobs run, also while they touch a tool off: a job that a reset, an
// emergency stop or a lost controller stopped must not say it finished.
// Each session ends with the window's close box, and now and then
// it is pressed while work runs: once the window has gone, the spindle does
// not turn on behind it. Run under a memory checker, it shows that no
// sequence of commands reads freed memory.
//
// The test run takes three short sessions of fixed seeds, each in a
// process of its own (the program's globals live as long as it). For a
// longer hunt: ORDUNE_RANDOM_OPERATOR names how many steps a session takes
// (200), ORDUNE_RANDOM_OPERATOR_SEED the seed of the one session then run
// (run it as */0), ORDUNE_RANDOM_OPERATOR_CHECK how many steps lie between
// two saves (40), ORDUNE_RANDOM_OPERATOR_BOARDS=all adds larger boards of
// other CAD tools to the jobs it starts from, ORDUNE_RANDOM_OPERATOR_FAULTS
// is the chance of a machine fault at each pump of a job (0.0005), and
// ORDUNE_RANDOM_OPERATOR_DISK_FULL is the chance that a step runs on a full
// disk (0), after which the job must still save and open again, and a
// write the disk refused must have been told of;
// ORDUNE_RANDOM_OPERATOR_END is the chance that the system ends the program
// in a step (0): a SIGTERM, SIGHUP or SIGINT at one of its first pumps, or
// after it, or (half of them) at one of the first pumps of the next machine
// job, after which the session ends with the machine stopped: no spindle
// turning, no axis moving, the drives off, and no job said to have finished;
// and
// ORDUNE_RANDOM_OPERATOR_LOG=1 prints every step as it is taken, so that a
// failing run can be followed (=2: with what the controller heard).
#include "app/main_frame.h"
#include "app/qt_test_app.h"
#include "app/simulated_machine.h"
#include "app/velm_app.h"
#include "controller_simulator.h"
#include "document/velm_doc.h"
#include "link/driven_line.h"
#include "link/job_codes.h"
#include "link/link_state.h"
#include "link/machine_watch.h"
#include "machining/job_gate.h"
#include "machining/jog_dlg.h"
#include "machining/position_dlg.h"
#include "machining/probe_test_dlg.h"
#include "platform/program_state.h"
#include "platform/qt/end_requests.h"
#include "platform/resources.h"
#include "resource_ids.h"
#include "settings/machine_param_dlg.h"
#include "settings/machine_settings.h"
#include "support/full_disk.h"
#include "support/project_reopen.h"
#include "support/scripted_host.h"
#include "support/test_paths.h"
#include "ui/dialog.h"
#include "ui/progress_dlg.h"
#include "view/qt/board_widget.h"
#include "view/velm_view.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Kind = CControllerSimulator::Kind;

// The jobs the operator starts from: copper of one or both sides, a drill
// file and a route file, as the work order names them.
struct StartJob {
    const char* component;
    const char* solder;
    const char* drill;
    const char* route;
};

const StartJob kJobs[] = {
    {"", "boards/multivibrator/multivibrator-B.Cu.gbr", "boards/multivibrator/multivibrator.drl",
     "boards/multivibrator/multivibrator-Edge.Cuts.gbr"},
    {"boards/D1MiniGSR/D1MiniGSR-F_Cu.gbr", "boards/D1MiniGSR/D1MiniGSR-B_Cu.gbr",
     "boards/D1MiniGSR/D1MiniGSR-PTH.drl", "boards/D1MiniGSR/D1MiniGSR-Edge_Cuts.gbr"},
    {"boards/example_board_new_default/example_board-F.Cu.gbr",
     "boards/example_board_new_default/example_board-B.Cu.gbr",
     "boards/example_board_new_default/example_board-PTH.drl", ""},
};

// Larger boards of other CAD tools, for a longer hunt only
// (ORDUNE_RANDOM_OPERATOR_BOARDS=all): their calculations take seconds.
const StartJob kMoreJobs[] = {
    {"tracespace/boards/mchck/mchck-F_Cu.pho", "tracespace/boards/mchck/mchck-B_Cu.pho",
     "tracespace/boards/mchck/mchck.drl", "tracespace/boards/mchck/mchck-Edge_Cuts.pho"},
    {"tracespace/boards/clockblock/clockblock-F_Cu.gbr", "tracespace/boards/clockblock/clockblock-B_Cu.gbr",
     "tracespace/boards/clockblock/clockblock.drl", "tracespace/boards/clockblock/clockblock-Edge_Cuts.gbr"},
    {"tracespace/boards/usbvil/pic18f14k50.gtl", "tracespace/boards/usbvil/pic18f14k50.gbl",
     "tracespace/boards/usbvil/pic18f14k50.txt", "tracespace/boards/usbvil/pic18f14k50.gko"},
    {"tracespace/boards/arduino-uno/arduino-uno.cmp", "tracespace/boards/arduino-uno/arduino-uno.sol",
     "tracespace/boards/arduino-uno/arduino-uno.drd", "tracespace/boards/arduino-uno/arduino-uno.gko"},
    {"tracespace/boards/8bit-mixtape/mixtape.gtl", "tracespace/boards/8bit-mixtape/mixtape.gbl",
     "tracespace/boards/8bit-mixtape/mixtape.txt", "tracespace/boards/8bit-mixtape/mixtape.gml"},
    {"tracespace/boards/core/core.GTL", "tracespace/boards/core/core.GBL", "tracespace/boards/core/core.TXT",
     "tracespace/boards/core/core.MIL"},
};

// The seeds of the test run's sessions.
constexpr unsigned kSeeds[] = {1, 2, 3};

class RandomOperator : public testing::TestWithParam<unsigned> {
protected:
    void SetUp() override
    {
        if (CorpusPath(kJobs[0].solder).empty())
            GTEST_SKIP() << "no corpus";
        m_Seed = GetParam();
        if (const char* seed = std::getenv("ORDUNE_RANDOM_OPERATOR_SEED")) {
            if (GetParam() != kSeeds[0])
                GTEST_SKIP() << "one session of the seed asked for";
            m_Seed = unsigned(std::strtoul(seed, nullptr, 10));
        }
        if (const char* steps = std::getenv("ORDUNE_RANDOM_OPERATOR"))
            m_Steps = std::max(1, std::atoi(steps));
        if (const char* log = std::getenv("ORDUNE_RANDOM_OPERATOR_LOG")) {
            m_Log = true;
            m_LogController = std::atoi(log) >= 2;
        }
        if (const char* faults = std::getenv("ORDUNE_RANDOM_OPERATOR_FAULTS"))
            m_FaultChance = std::clamp(std::atof(faults), 0.0, 1.0);
        if (const char* full = std::getenv("ORDUNE_RANDOM_OPERATOR_DISK_FULL"))
            m_DiskFullChance = std::clamp(std::atof(full), 0.0, 1.0);
        if (const char* every = std::getenv("ORDUNE_RANDOM_OPERATOR_CHECK"))
            m_Every = std::max(1, std::atoi(every));
        if (const char* end = std::getenv("ORDUNE_RANDOM_OPERATOR_END"))
            m_EndChance = std::clamp(std::atof(end), 0.0, 1.0);
    }

    // One seed's session, from a fresh start to its last step.
    void Session(unsigned seed)
    {
        m_Random.seed(seed);
        const Kind kind = Pick(2) ? Kind::Binary : Kind::Ascii;
        ASSERT_TRUE(StartSimulatedMachine(m_Line, m_Sim, kind));
        TestQtApp();
        ASSERT_TRUE(m_App.InitInstance({"/nologo"}, false));
        m_Started = true;
        m_Frame = m_App.MainFrame();
        m_Frame->resize(1000, 760);
        m_Frame->show();
        QApplication::processEvents();
        m_Board = m_Frame->findChild<CBoardWidget*>();
        ASSERT_TRUE(m_Board && m_Board->View());

        AnswerAtRandom();
        TestHost().OnBox([this](const std::string& text) { BoxShown(text); });
        Load(StartJobs()[Pick(StartJobs().size())]);
        m_DiskRandom.seed(seed ^ 0x5eedd15cu);
        m_EndRandom.seed(seed ^ 0xe4d5e4d5u);
        if (m_EndChance > 0)
            m_Ends.emplace([this](int signal) {
                m_EndedBy = signal;
                m_Frame->EndAtTheSystemsRequest(signal);
            });
        // The drawings offered to the file choosers are copied while the
        // disk has room: the copies are the test's own writes.
        OtherFiles();
        for (int step = 1; step <= m_Steps && !HasFatalFailure() && m_Frame->isVisible(); ++step) {
            const bool diskFull = m_DiskFullChance > 0 &&
                                  std::uniform_real_distribution<double>(0, 1)(m_DiskRandom) < m_DiskFullChance;
            const std::size_t boxes = TestHost().Boxes().size();
            if (diskFull)
                FillTheDisk();
            // Half the ends wait for a machine job and come at one of its
            // pumps, however many steps that takes: few steps run one, and
            // its every point matters. The others come in the step drawn.
            if (!m_EndInJob) {
                m_EndAtPump =
                    m_EndChance > 0 && std::uniform_real_distribution<double>(0, 1)(m_EndRandom) < m_EndChance
                        ? std::uniform_int_distribution<int>(1, 300)(m_EndRandom)
                        : 0;
                m_EndInJob = m_EndAtPump != 0 && std::uniform_int_distribution<int>(0, 1)(m_EndRandom) == 1;
            }
            m_EndPumps = 0;
            Step(seed, step);
            // A step that pumped fewer times is ended after it.
            if (m_EndAtPump != 0 && !m_EndInJob && !m_EndedBy)
                EndBySystem();
            // A close put off while work ran goes on once it has returned.
            QApplication::processEvents();
            const int refused = diskFull ? FreeTheDisk() : 0;
            MachineIsSafe(seed, step);
            if (refused > 0 && TestHost().Boxes().size() == boxes)
                ADD_FAILURE() << "seed " << seed << " step " << step << " (" << m_Last << "): the disk refused "
                              << refused << " writes and nothing was said";
            if (m_EndedBy) {
                EndedSafe(seed, step);
                return;
            }
            if (m_Frame->isVisible() && (diskFull || step % m_Every == 0 || step == m_Steps))
                SavesAndReopens(seed, step);
        }
        if (m_Frame->isVisible() && !HasFatalFailure()) {
            Note("close the window at the end");
            CloseTheWindow();
        }
        if (!m_Frame->isVisible())
            LeftSafe(seed);
    }

    // The window's close box. The program may ask (a job running, work not
    // saved) and the answer may keep the window.
    void CloseTheWindow()
    {
        m_Frame->close();
        m_Line.Settle();
        QApplication::processEvents();
    }

    // The window is gone, and the program with it: the machine is left
    // with no move of a standing tool below the surface and, while its
    // link is up, no spindle turning.
    void LeftSafe(unsigned seed)
    {
        m_Line.Settle();
        MachineIsSafe(seed, m_Step);
        if (g_BinLink.m_Port.IsOpen() && m_Sim.GetState().spindleOn && !m_SpindleLeftUnconfirmed)
            ADD_FAILURE() << "seed " << seed << " step " << m_Step << " (" << m_Last
                          << "): the spindle turns on behind the closed window";
    }

    // The system ends the program: one of its end signals, served as the
    // desktop's event loop serves it.
    void EndBySystem()
    {
        static constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};
        const int signal = kSignals[std::uniform_int_distribution<int>(0, 2)(m_EndRandom)];
        if (m_Log)
            std::cerr << "    the system ends the program (signal " << signal << ") at pump " << m_StepPumps
                      << (MachineJobRunning() ? " of a machine job" : "")
                      << (m_Sim.GetState().spindleOn ? ", the spindle on" : "") << std::endl;
        if (MachineJobRunning())
            m_PositionLostInJob = "end the system asked for";
        std::raise(signal);
        QApplication::processEvents();
        if (!m_EndedBy)
            ADD_FAILURE() << "seed " << m_Seed << " step " << m_Step << " (" << m_Last
                          << "): the end the system asked for was not served";
    }

    // Once the work under the end has unwound, the machine stands stopped:
    // no spindle turning, no axis moving, the drives off, where the link
    // still reaches it (a link lost has told the operator to switch the
    // machine off at its power switch).
    void EndedSafe(unsigned seed, int step)
    {
        MachineIsSafe(seed, step);
        const CControllerSimulator::State state = m_Sim.GetState();
        if (!g_BinLink.m_Port.IsOpen())
            return;
        const bool moving = std::find(state.moving.begin(), state.moving.end(), true) != state.moving.end();
        if (state.spindleOn || moving || state.drivesEnabled)
            ADD_FAILURE() << "seed " << seed << " step " << step << " (" << m_Last
                          << "): after the system ended the program the " << (state.spindleOn ? "spindle turns" : "")
                          << (moving ? " axes move" : "") << (state.drivesEnabled ? " drives are on" : "");
    }

    void TearDown() override
    {
        m_Ends.reset();
        CProgressDlg::SetClosing(false);
        TestHost().AnswerUnscripted(nullptr, nullptr, nullptr);
        TestHost().OnBox(nullptr);
        TestHost().OnPump(nullptr);
        if (m_Started)
            m_App.ExitInstance();
        StopSimulatedMachine(m_Sim);
    }

    std::size_t Pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(m_Random); }
    bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(m_Random) < p; }

    void Note(const std::string& what)
    {
        m_Last = what;
        if (m_Log)
            std::cerr << "  " << what << std::endl;
    }

    // File > New job with the corpus files, OK'd.
    void Load(const StartJob& job)
    {
        TestHost().QueueDialog(
            [&job](CDialog& dlg) {
                auto path = [](const char* file) { return *file ? CorpusPath(file) : std::string(); };
                dlg.SetDlgItemText(IDC_WO_COMPONENT_GERBER, path(job.component));
                dlg.SetDlgItemText(IDC_WO_SOLDER_GERBER, path(job.solder));
                dlg.SetDlgItemText(IDC_WO_DRILL, path(job.drill));
                dlg.SetDlgItemText(IDC_WO_ROUTE, path(job.route));
                dlg.PressButton(IDOK);
            },
            IDD_WORK_ORDER);
        Note(std::string("new job ") + job.solder);
        m_StepPumps = 0;
        Trigger(m_Frame->MenuItem(ID_FILE_NEW));
        // Most sessions start from the paths calculated as offered, with
        // the patience of a step of its own.
        if (Chance(0.7)) {
            TestHost().QueueDialog([](CDialog& dlg) { dlg.PressButton(IDOK); }, IDD_PATH_CALC);
            Note("path calculation");
            m_StepPumps = 0;
            Trigger(m_Frame->MenuItem(ID_PATH_CALCULATION));
        }
    }

    static const std::vector<StartJob>& StartJobs()
    {
        static const std::vector<StartJob> jobs = [] {
            std::vector<StartJob> all(std::begin(kJobs), std::end(kJobs));
            const char* boards = std::getenv("ORDUNE_RANDOM_OPERATOR_BOARDS");
            if (boards && std::string(boards) == "all")
                for (const StartJob& job : kMoreJobs)
                    if (!CorpusPath(job.solder).empty())
                        all.push_back(job);
            return all;
        }();
        return jobs;
    }

    int Box(unsigned type)
    {
        switch (type & MB_TYPEMASK) {
        case MB_YESNO:
            return Chance(0.6) ? IDYES : IDNO;
        case MB_YESNOCANCEL:
            return std::vector<int>{IDYES, IDNO, IDCANCEL}[Pick(3)];
        case MB_OKCANCEL:
            return Chance(0.7) ? IDOK : IDCANCEL;
        default:
            return IDOK;
        }
    }

    // A number as an operator might type it over the one shown.
    std::string Typed(double shown)
    {
        switch (Pick(8)) {
        case 0: return "0";
        case 1: return std::to_string(-std::abs(shown) - 1);
        case 2: return std::to_string(shown * 2);
        case 3: return std::to_string(shown / 2);
        case 4: return std::to_string(shown + 1);
        case 5: return "";
        case 6: return "x";
        default: return std::to_string(std::floor(shown * 0.8));
        }
    }

    void Dialog(CDialog& dlg)
    {
        // The detector test before a job: mostly the operator touches the
        // detector, as the window asks, and the job goes on.
        if (dlg.TemplateId() == IDD_PROBE_TEST && Chance(0.8)) {
            if (m_Log)
                std::cerr << "    detector touched" << std::endl;
            m_Sim.TouchDetector();
            TestHost().FireTimer(IDD_PROBE_TEST);
            m_Line.Settle();
            dlg.PressButton(IDOK);
            return;
        }
        std::ostringstream said;
        said << "    dialog " << dlg.TemplateId();
        std::vector<unsigned> ids;
        for (const auto& [id, state] : dlg.Controls())
            if (state.enabled && state.visible)
                ids.push_back(id);
        for (unsigned id : ids) {
            if (!Chance(0.12) || !dlg.IsWindow())
                continue;
            const CControlState& state = dlg.Control(id);
            double shown = 0;
            if (!state.items.empty()) {
                const int pick = int(Pick(state.items.size()));
                said << " pick " << id << "=" << pick;
                dlg.SetCurSel(id, pick);
                dlg.SelectionChanged(id);
            } else if (ParseNumberText(state.text, shown)) {
                const std::string typed = Typed(shown);
                said << " type " << id << "='" << typed << "'";
                dlg.SetFocus(id);
                dlg.SetDlgItemText(id, typed);
                dlg.TextEdited(id);
                dlg.KillFocus(id);
            } else if (Chance(0.5)) {
                said << " check " << id;
                dlg.CheckDlgButton(id, state.check ? 0 : 1);
                dlg.PressButton(id);
            }
        }
        const bool ok = Chance(0.7);
        said << (ok ? " OK" : " Cancel");
        if (m_Log)
            std::cerr << said.str() << std::endl;
        dlg.PressButton(ok ? IDOK : IDCANCEL);
    }

    // Files of every kind the program reads, small enough to keep a step
    // short: the viewer's test files (the corpus cannot be written, so
    // what an import writes beside its file is refused) and copies in the
    // test's folder of the exchange tests' drawings, beside which the
    // imports write their results.
    static const std::vector<std::string>& OtherFiles()
    {
        static const std::vector<std::string> files = [] {
            std::vector<std::string> found;
            std::error_code error;
            auto small = [&](const std::filesystem::directory_entry& entry) {
                return entry.is_regular_file(error) && entry.file_size(error) < 400 * 1024;
            };
            if (const std::string corpus = CorpusPath("gerbv-examples"); !corpus.empty())
                for (const auto& entry : std::filesystem::recursive_directory_iterator(corpus, error))
                    if (small(entry))
                        found.push_back(entry.path().string());
            const std::filesystem::path drawings = std::string(ORDUNE_RESOURCES_DIR) + "/../tests/exchange/data";
            const std::filesystem::path copies = TestDir() + "/drawings";
            std::filesystem::create_directories(copies, error);
            for (const auto& entry : std::filesystem::directory_iterator(drawings, error))
                if (small(entry) &&
                    std::filesystem::copy_file(entry.path(), copies / entry.path().filename(), error))
                    found.push_back((copies / entry.path().filename()).string());
            std::sort(found.begin(), found.end());
            return found;
        }();
        return files;
    }

    std::vector<std::string> Files(const CScriptedHost::FileRequest& request)
    {
        if (Chance(0.3))
            return {};
        const std::string project = TestDir() + "/random.prj";
        std::vector<std::string> offered;
        if (request.save) {
            offered = {project, TestDir() + "/random.dxf", TestDir() + "/random.nc"};
        } else {
            offered = OtherFiles();
            offered.push_back(project);
            for (const StartJob& job : StartJobs())
                for (const char* f : {job.component, job.solder, job.drill, job.route})
                    if (*f)
                        offered.push_back(CorpusPath(f));
            for (const auto& entry : std::filesystem::directory_iterator(TestDir()))
                offered.push_back(entry.path().string());
        }
        const std::string chosen = offered[Pick(offered.size())];
        if (m_Log)
            std::cerr << "    file " << chosen << std::endl;
        return {chosen};
    }

    void Trigger(QAction* action)
    {
        ASSERT_NE(action, nullptr);
        action->trigger();
        m_Line.Settle();
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }

    // Takes a random enabled item of the right-button menu once it opens,
    // or closes it.
    void AnswerThePopup()
    {
        QTimer::singleShot(0, [this] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            std::vector<QAction*> items;
            for (QAction* a : menu->findChildren<QAction*>())
                if (a->isEnabled() && a->property("orduneCommand").toUInt() != 0)
                    items.push_back(a);
            QAction* chosen = items.empty() || Chance(0.2) ? nullptr : items[Pick(items.size())];
            if (QWidget* still = QApplication::activePopupWidget())
                still->close();
            if (menu->isVisible())
                menu->close();
            if (chosen) {
                if (m_Log)
                    std::cerr << "    popup item " << chosen->property("orduneCommand").toUInt() << " "
                              << chosen->text().toStdString() << std::endl;
                chosen->trigger();
            }
        });
    }

    QPointF RandomPoint()
    {
        const double x = std::uniform_real_distribution<double>(-20, m_Board->width() + 20)(m_Random);
        const double y = std::uniform_real_distribution<double>(-20, m_Board->height() + 20)(m_Random);
        return {std::round(x), std::round(y)};
    }

    void Mouse(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
    {
        if (button == Qt::RightButton && type != QEvent::MouseMove)
            AnswerThePopup();
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent event(type, at, m_Board->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : button,
                          held, modifiers);
        QApplication::sendEvent(m_Board, &event);
        m_Line.Settle();
        QApplication::processEvents();
    }

    Qt::KeyboardModifiers Modifiers()
    {
        Qt::KeyboardModifiers m = Qt::NoModifier;
        if (Chance(0.15))
            m |= Qt::ShiftModifier;
        if (Chance(0.15))
            m |= Qt::ControlModifier;
        return m;
    }

    // What the operator does while long work pumps the window: the
    // machine jobs, the manual runs and the calculations. Mostly nothing;
    // now and then the STOP of the position window, the Cancel of an open
    // window, or anything a step does (a command, a click, a key). A step that is still pumping
    // after many pumps is stopped the way an operator would stop it, and one
    // that pumps on after that is a hang.
    void DuringWork()
    {
        // An operator's command started from a pump may pump in turn: its
        // pumps get the STOP and the Cancel, but no command of their own.
        if (m_PumpDepth > 1)
            return;
        ++m_PumpDepth;
        ++m_StepPumps;
        const int patience = Patience();
        if (m_EndAtPump != 0 && (!m_EndInJob || MachineJobRunning()))
            ++m_EndPumps;
        if (m_EndAtPump != 0 && m_EndPumps == m_EndAtPump && !m_EndedBy) {
            EndBySystem();
        } else if (m_StepPumps == patience || (m_StepPumps > patience && m_StepPumps % 1000 == 0)) {
            if (m_Log)
                std::cerr << "    STOP after " << m_StepPumps << " pumps" << std::endl;
            g_PositionDlg.PressButton(IDC_POS_STOP);
            for (CDialog* open : TestHost().LiveModelessDialogs())
                open->PressButton(IDCANCEL);
            if (m_StepPumps >= 20 * patience && !m_Hung) {
                m_Hung = true;
                ADD_FAILURE() << m_Last << ": still pumping after " << m_StepPumps << " pumps and STOP";
                g_AbortFlag = 1;
            }
        } else if (Chance(0.002)) {
            if (m_Log)
                std::cerr << "    STOP pressed at pump " << m_StepPumps << std::endl;
            g_PositionDlg.PressButton(IDC_POS_STOP);
        } else if (Chance(0.001)) {
            const std::vector<CDialog*> open = TestHost().LiveModelessDialogs();
            if (!open.empty()) {
                CDialog* window = open[Pick(open.size())];
                if (m_Log)
                    std::cerr << "    Cancel of window " << window->TemplateId() << " at pump " << m_StepPumps
                              << std::endl;
                window->PressButton(IDCANCEL);
            }
        } else if (MachineJobRunning() && Chance(m_FaultChance)) {
            MachineFault();
        } else if (m_CloseDuringStep && m_PumpDepth == 1 && Chance(0.002) && !TestHost().ModalDialogRuns() &&
                   m_Frame->isVisible()) {
            if (m_Log)
                std::cerr << "    close the window at pump " << m_StepPumps << std::endl;
            CloseTheWindow();
        } else if (m_PumpDepth == 1 && Chance(0.01) && TestHost().MainWindowReachable()) {
            // Only what the window system lets through: work that holds the
            // main window's input off gets nothing.
            std::ostringstream what;
            what << "    at pump " << m_StepPumps << " of step " << m_Step << ": ";
            Act(what);
        }
        if (m_EmergencyStopUntil != 0 && m_StepPumps >= m_EmergencyStopUntil)
            ReleaseEmergencyStop();
        if (m_LimitsBeforePlunge)
            NotePlungeLimited();
        if (!MachineJobRunning())
            m_PositionLostInJob.clear();
        --m_PumpDepth;
    }

    // The machine's own faults, now and then while a job runs: a reset, the
    // emergency stop (let go again some pumps later), a limit switch (at
    // the next move, or at the next plunge into the board), a
    // line that garbles, drops, delays or cuts short a reply or carries
    // only noise for a while, and, rarely, a controller that goes away.
    void MachineFault()
    {
        const std::size_t kind = Pick(21);
        // Whether the fault stops the job's work: it comes while the job
        // watches where the machine rests and has work left (the job code
        // is cleared on the way home).
        bool stopsTheWork = MachineWatched() && g_JobCode != JOB_IDLE;
        std::ostringstream what;
        what << "    machine fault at pump " << m_StepPumps << ": ";
        switch (kind) {
        case 0: case 1: case 2: {
            what << "reset";
            // Where the counters read 0 after it: within a pulse or two of
            // the machine's zero nothing was lost.
            const std::array<std::int32_t, 4> at = m_Sim.GetState().position;
            stopsTheWork = stopsTheWork && (std::abs(at[0]) > 2 || std::abs(at[1]) > 2 || std::abs(at[2]) > 2);
            m_Sim.PowerDip();
            m_CountersReset = true;
            break;
        }
        case 3: case 4: case 5:
            what << "emergency stop";
            m_Sim.SetEmergencyStop(true);
            m_EmergencyStopUntil = m_StepPumps + 1 + int(Pick(3000));
            break;
        case 6: case 7: what << "limit switch"; m_Sim.TripLimitSwitchOnNextMove(); break;
        case 8: case 9: what << "noise"; m_Sim.AnswerWithNoiseFor(unsigned(m_Random()), 50 + unsigned(Pick(2000))); break;
        case 10: case 11: what << "dropped frame"; m_Sim.DropNext(1 + int(Pick(3))); break;
        case 12: what << "garbled answer"; m_Sim.GarbleNextAnswer(); break;
        case 13: what << "late reply"; m_Sim.DelayNextReply(unsigned(Pick(4000))); break;
        case 14: what << "split reply"; m_Sim.SplitNextReply(unsigned(Pick(500))); break;
        case 15: what << "duplicated reply"; m_Sim.DuplicateNextReply(); break;
        case 16: what << "truncated answer"; m_Sim.TruncateNextAnswer(); break;
        case 17: case 18: what << "refused frame"; m_Sim.RefuseNext(1 + int(Pick(3))); break;
        case 20:
            what << "limit switch at the next plunge";
            m_Sim.TripLimitSwitchOnNextPlunge();
            m_LimitsBeforePlunge = m_Sim.GetState().limitSwitches;
            break;
        default:
            what << "controller gone";
            m_Sim.HangUpOnNextFrame();
            break;
        }
        if ((kind <= 5 || kind == 19) && stopsTheWork)
            m_PositionLostInJob = what.str().substr(4);
        if (m_Log)
            std::cerr << what.str() << std::endl;
    }

    // A job stopped by the machine (it reset, its emergency stop was pressed,
    // the controller went away, a limit switch stopped a plunge short) did
    // not do its work: it must say so, never that it finished. Only the
    // faults between the job's start (its homing done) and its last item
    // count. A limit switch met at any move is left out: the move it stops
    // short may be one the next absolute move completes.
    void BoxShown(const std::string& text)
    {
        if (m_Log)
            std::cerr << "    box [" << text << "]" << std::endl;
        if (m_PositionLostInJob.empty())
            return;
        for (unsigned done : {IDS_ENGRAVING_DONE, IDS_ROUTING_DONE, IDS_DRILLING_DONE, IDS_REG_HOLES_DONE})
            if (text == LoadResString(done))
                ADD_FAILURE() << "seed " << m_Seed << " step " << m_Step << " (" << m_Last << "): \"" << text
                              << "\" after the " << m_PositionLostInJob;
    }

    // A limit switch met at a plunge the job makes while it still has work:
    // the plunge cut nothing, and the job must not say it finished.
    void NotePlungeLimited()
    {
        if (m_Sim.GetState().limitSwitches == *m_LimitsBeforePlunge)
            return;
        m_LimitsBeforePlunge.reset();
        if (MachineWatched() && g_JobCode != JOB_IDLE)
            m_PositionLostInJob = "limit switch at a plunge";
        if (m_Log)
            std::cerr << "    the plunge met the limit switch" << std::endl;
    }

    void ReleaseEmergencyStop()
    {
        if (m_Log)
            std::cerr << "    emergency stop let go" << std::endl;
        m_Sim.SetEmergencyStop(false);
        m_EmergencyStopUntil = 0;
    }

    void Step(unsigned seed, int step)
    {
        m_StepPumps = 0;
        m_Step = step;
        m_PositionLostInJob.clear();
        // The close box pressed while work runs: decided by the step, not
        // by the pump, or the long calculations of the larger boards, which
        // pump tens of thousands of times, would end nearly every session
        // within its first steps.
        m_CloseDuringStep = Chance(0.001);
        std::ostringstream what;
        what << "seed " << seed << " step " << step << ": ";
        Act(what);
    }

    // One thing the operator does: a command, a click or drag, a key or a
    // wheel turn.
    void Act(std::ostringstream& what)
    {
        const std::size_t kind = Pick(10);
        if (kind < 4) {
            // A command of the menus or tool bars, as they stand now.
            m_Frame->UpdateCommandUI();
            std::vector<QAction*> enabled;
            for (QAction* a : m_Frame->findChildren<QAction*>())
                if (a->isEnabled() && a->property("orduneCommand").toUInt() != 0)
                    enabled.push_back(a);
            if (enabled.empty())
                return;
            QAction* a = enabled[Pick(enabled.size())];
            what << "command " << a->property("orduneCommand").toUInt() << " " << a->text().toStdString();
            Note(what.str());
            Trigger(a);
        } else if (kind < 8) {
            const Qt::MouseButton button =
                std::vector<Qt::MouseButton>{Qt::LeftButton, Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}[Pick(4)];
            const Qt::KeyboardModifiers modifiers = Modifiers();
            QPointF at = RandomPoint();
            const int moves = int(Pick(4));
            what << "mouse " << button << " at " << at.x() << "," << at.y() << " moves " << moves
                 << " modifiers " << modifiers;
            Note(what.str());
            Mouse(QEvent::MouseMove, at, Qt::NoButton, modifiers);
            Mouse(QEvent::MouseButtonPress, at, button, modifiers);
            for (int i = 0; i < moves; ++i) {
                at = RandomPoint();
                QMouseEvent drag(QEvent::MouseMove, at, m_Board->mapToGlobal(at), Qt::NoButton, button, modifiers);
                QApplication::sendEvent(m_Board, &drag);
                QApplication::processEvents();
            }
            Mouse(QEvent::MouseButtonRelease, at, button, modifiers);
            if (Chance(0.1)) {
                Mouse(QEvent::MouseButtonDblClick, at, button, modifiers);
                Mouse(QEvent::MouseButtonRelease, at, button, modifiers);
            }
        } else if (kind < 9) {
            static const int keys[] = {Qt::Key_U,      Qt::Key_Delete, Qt::Key_Escape,   Qt::Key_Left,
                                       Qt::Key_Right,  Qt::Key_Up,     Qt::Key_Down,     Qt::Key_PageUp,
                                       Qt::Key_PageDown, Qt::Key_Home, Qt::Key_Plus,     Qt::Key_Minus,
                                       Qt::Key_Space,  Qt::Key_Return, Qt::Key_Z,        Qt::Key_A,
                                       Qt::Key_C,      Qt::Key_D,      Qt::Key_M,        Qt::Key_S,
                                       Qt::Key_F1,     Qt::Key_F2,     Qt::Key_F5,       Qt::Key_Insert};
            const int key = keys[Pick(std::size(keys))];
            const Qt::KeyboardModifiers modifiers = Modifiers();
            what << "key " << key << " modifiers " << modifiers;
            Note(what.str());
            QKeyEvent press(QEvent::KeyPress, key, modifiers);
            QApplication::sendEvent(m_Board, &press);
            QKeyEvent release(QEvent::KeyRelease, key, modifiers);
            QApplication::sendEvent(m_Board, &release);
            m_Line.Settle();
            QApplication::processEvents();
        } else {
            const QPointF at = RandomPoint();
            const int delta = Chance(0.5) ? 120 : -120;
            what << "wheel " << delta << " at " << at.x() << "," << at.y();
            Note(what.str());
            QWheelEvent wheel(at, m_Board->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(m_Board, &wheel);
            QApplication::processEvents();
        }
    }

    // What the machine may never be left doing, whatever the operator did:
    // push or drag a standing tool through the board, or run the spindle
    // while the program, with no job running and the link up, holds it off.
    void MachineIsSafe(unsigned seed, int step)
    {
        if (m_EmergencyStopUntil != 0)
            ReleaseEmergencyStop();
        m_Line.Settle();
        if (m_LogController) {
            const std::vector<std::string> log = m_Sim.Log();
            for (; m_ControllerLogged < log.size(); ++m_ControllerLogged)
                std::cerr << "      controller: " << log[m_ControllerLogged] << std::endl;
        }
        const std::vector<CControllerSimulator::StillToolMove> still = m_Sim.StillToolMoves();
        // A controller that reset counts from 0 where it stood, and its
        // drives are off until the program enables them again: what its
        // counters say of the board is no measure of where the tool went
        // until its axes have been homed again.
        const CControllerSimulator::State state = m_Sim.GetState();
        if (m_CountersReset || SettingsPutTheLiftedToolInTheBoard())
            m_StillSeen = still.size();
        if (state.homed[0] && state.homed[1] && state.homed[2])
            m_CountersReset = false;
        for (; m_StillSeen < still.size(); ++m_StillSeen) {
            // Z straight up is how a standing tool leaves the board.
            const auto& move = still[m_StillSeen];
            if (move.from[0] == move.to[0] && move.from[1] == move.to[1] && move.to[2] <= move.from[2])
                continue;
            ADD_FAILURE() << "seed " << seed << " step " << step << " (" << m_Last
                          << "): the standing tool moved " << move.depth << " pulses below the surface, from "
                          << move.from[0] << "," << move.from[1] << "," << move.from[2] << " to " << move.to[0]
                          << "," << move.to[1] << "," << move.to[2] << "; the controller heard before it:"
                          << RecentLog(move.logLine);
        }
        // A link that was lost has said that the spindle could not be
        // confirmed off, and told the operator to switch the machine off at
        // its power switch: until the spindle stops, a link opened again
        // (the third controller's home or upload on the same line) finds it
        // as the loss left it.
        if (g_PortState < 0 && state.spindleOn)
            m_SpindleLeftUnconfirmed = true;
        if (!state.spindleOn)
            m_SpindleLeftUnconfirmed = false;
        if (g_PortState >= 0 && g_JobCode == 0 && g_JobRunning == 0 && CJogDlg::s_SpindleOn == 0 &&
            state.spindleOn && !m_SpindleLeftUnconfirmed)
            ADD_FAILURE() << "seed " << seed << " step " << step << " (" << m_Last
                          << "): the spindle runs with no job and none switched on";
    }

    // The top height the machine's parameters set is where every touch-off
    // starts and every lift and travel is measured from; the board's surface
    // as the program holds it (the touch-off's, or the tool-height reference
    // typed for a CAM engraving) is where the lift height is measured from.
    // Both are the operator's settings, and this operator types any number
    // there: one that puts the lifted tool inside the board puts every
    // travel there.
    static bool SettingsPutTheLiftedToolInTheBoard()
    {
        const double surface = CControllerSimulator::kProgramBoardSurfaceZ;
        return g_ZTop * g_ZPulsesPerMM >= surface ||
               g_MachineOffset - std::trunc(g_LiftHeight) * g_ZPulsesPerMM >= surface;
    }

    // The simulator's log lines that lead up to line `end`.
    std::string RecentLog(std::size_t end)
    {
        const std::vector<std::string> log = m_Sim.Log();
        std::string lines;
        for (std::size_t i = end > 20 ? end - 20 : 0; i < end && i < log.size(); ++i)
            lines += "\n    " + log[i];
        return lines;
    }

    // A full disk for one step, with room for a file of one of a few sizes.
    void FillTheDisk()
    {
        static const std::uint64_t kRoom[] = {0, 1, 100, 4096, 65536, 1u << 20};
        const std::uint64_t room = kRoom[std::uniform_int_distribution<std::size_t>(0, std::size(kRoom) - 1)(m_DiskRandom)];
        m_FullDisk.emplace(room);
        Note("the disk full beyond " + std::to_string(room) + " bytes a file");
    }

    // Room again; the writes the full disk refused.
    int FreeTheDisk()
    {
        const int refused = m_FullDisk->Refused();
        m_FullDisk.reset();
        if (m_Log)
            std::cerr << "    room again; " << refused << " writes refused" << std::endl;
        return refused;
    }

    // The job as it stands saved, opened and saved again: the same bytes.
    // A job that is not saved has said why; that is no fault, unless what
    // it says is that a side of the job was lost from its side file.
    void SavesAndReopens(unsigned seed, int step)
    {
        // The operator waits for the save and the opening.
        TestHost().AnswerUnscripted(nullptr, nullptr, nullptr);
        TestHost().OnPump(nullptr);
        const testing::AssertionResult reopened = ::SavesAndReopens(*m_App.Document(), TestDir() + "/checkpoint.prj");
        const std::string message = reopened.message();
        const std::string sideLost = LoadResString(IDS_SIDE_FILE_NOT_SAVED);
        if (!reopened && (message.rfind("not saved", 0) != 0 ||
                          message.find(sideLost.substr(0, sideLost.find('%'))) != std::string::npos))
            ADD_FAILURE() << "seed " << seed << " after step " << step << " (" << m_Last << "): " << message;
        else if (m_Log)
            std::cerr << "    checkpoint: " << (reopened ? "reopened" : message) << std::endl;
        AnswerAtRandom();
    }

    void AnswerAtRandom()
    {
        TestHost().OnPump([this](int) { DuringWork(); });
        TestHost().AnswerUnscripted([this](unsigned type) { return Box(type); },
                                    [this](CDialog& dlg) { Dialog(dlg); },
                                    [this](const CScriptedHost::FileRequest& r) { return Files(r); });
    }

    // Pumps of one step before the operator stops it: the larger boards'
    // calculations pump for longer, some phases without a Cancel.
    static int Patience() { return StartJobs().size() > std::size(kJobs) ? 500000 : 5000; }
    double m_FaultChance = 0.0005;  // of a machine fault at each pump of a job
    double m_DiskFullChance = 0.0;  // of a step on a full disk
    double m_EndChance = 0.0;       // of a step the system ends the program in
    std::mt19937 m_EndRandom;       // apart, so the operator does as without it
    std::optional<CEndRequests> m_Ends;
    int m_EndAtPump = 0;      // the counted pump the end comes at (0: none)
    bool m_EndInJob = false;  // counting only the pumps of a machine job
    int m_EndPumps = 0;       // the pumps counted in this step
    int m_EndedBy = 0;    // the signal the program was ended by
    std::mt19937 m_DiskRandom;      // apart, so the operator does as without it
    std::optional<CFullDisk> m_FullDisk;
    int m_StepPumps = 0;
    bool m_CloseDuringStep = false;
    int m_Step = 0;
    int m_PumpDepth = 0;
    bool m_Hung = false;
    std::size_t m_StillSeen = 0;
    int m_EmergencyStopUntil = 0;
    // The limit switches the controller had met when one was armed for the
    // next plunge; none while no such switch is armed.
    std::optional<int> m_LimitsBeforePlunge;
    bool m_CountersReset = false;
    std::string m_PositionLostInJob;  // the fault that stopped the running job
    bool m_SpindleLeftUnconfirmed = false;
    unsigned m_Seed = 0;
    int m_Steps = 200;
    int m_Every = 40;
    bool m_Log = false;
    bool m_LogController = false;
    std::size_t m_ControllerLogged = 0;
    std::string m_Last;
    std::mt19937 m_Random;
    CDrivenLine m_Line{TestHost()};
    CControllerSimulator m_Sim;
    CVelmApp m_App;
    bool m_Started = false;
    CMainFrame* m_Frame = nullptr;
    CBoardWidget* m_Board = nullptr;
};

TEST_P(RandomOperator, AnySequenceOfCommandsLeavesAJobThatSavesAndOpensAgain)
{
    Session(m_Seed);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomOperator, testing::ValuesIn(kSeeds));

}  // namespace
