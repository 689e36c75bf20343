// The job machined end to end against the controller simulator, through the
// view's own Machine menu commands. The simulator runs on a clock of ours:
// the program's sleeps and waits move it, and a wait for an answer ends as
// soon as the simulator has heard everything and has nothing more to say, so
// a whole board takes seconds of real time while the simulator still counts
// how long each move would take on the machine.
#include "machine_record.h"

#include "controller_simulator.h"
#include "document/velm_doc.h"
#include "editing/route_edit.h"
#include "link/link_state.h"
#include "link/serial_port.h"
#include "machining/machining_report.h"
#include "machining/plunge_speed_dlg.h"
#include "machining/probe_test_dlg.h"
#include "machining/tool_change.h"
#include "platform/host.h"
#include "platform/resources.h"
#include "records/board_records.h"
#include "resource_ids.h"
#include "settings/layer_dlg.h"
#include "settings/machine_param_dlg.h"
#include "settings/machine_settings.h"
#include "settings/system_settings_dlg.h"
#include "settings/work_order_dlg.h"
#include "ui/command_router.h"
#include "ui/dialog.h"
#include "view/velm_view.h"
#include "view/view_runner.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iomanip>
#include <memory>
#include <optional>
#include <ostream>

namespace {

// Where the board's surface lies under the tool (Z pulses, growing
// downward): 5 mm below the height the tool-height detection starts from,
// well within its reach.
std::int32_t SurfaceZ()
{
    return static_cast<std::int32_t>((g_ZTop + 5.0f) * g_ZPulsesPerMM);
}

// How long in real time the simulator may take to pass bytes on before the
// run gives up on it: far above anything a loaded machine needs.
constexpr auto kRealLimit = std::chrono::seconds(60);

// The host of the run: a clock that only the program's sleeps and waits
// move, the windows the jobs open shown nowhere, each dialog answered as the
// operator answers it, and every box's text kept.
class CMachineHost : public CConsoleHost {
public:
    std::uint32_t clock = 0;
    std::function<void()> settle;
    std::function<void(const std::string&)> toolPrompt;
    std::vector<std::string> boxes;
    std::vector<unsigned> boxTypes;

    bool HasWindows() const override { return true; }
    std::uint32_t GetTickCount() override { return clock; }
    void Sleep(unsigned milliseconds) override
    {
        clock += milliseconds;
        if (settle)
            settle();
    }
    void PumpMessages() override
    {
        if (settle)
            settle();
    }
    void Advance(unsigned milliseconds) { clock += milliseconds; }
    int MessageBox(const std::string& text, const std::string&, unsigned type) override
    {
        boxes.push_back(text);
        boxTypes.push_back(type);
        // Asked to restart the motors after a fault: no, the run stops there.
        if (text == LoadResString(IDS_RESTART_MOTORS))
            return IDNO;
        return DefaultMessageBoxAnswer(type);
    }
    bool CreateModelessDialog(CDialog& dialog) override
    {
        dialog.OnInitDialog();
        return true;
    }
    void RunModalDialog(CDialog& dialog) override
    {
        dialog.OnInitDialog();
        if (!dialog.IsWindow())
            return;
        if (dialog.TemplateId() == IDD_PROBE_TEST)
            g_ProbeTestDlg.m_Success = 1;
        if (auto* prompt = dynamic_cast<CPlungeSpeedDlg*>(&dialog); prompt && toolPrompt)
            toolPrompt(prompt->m_Prompt);
        dialog.PressButton(IDOK);
        if (dialog.IsWindow())
            dialog.PressButton(IDCANCEL);
    }
};

// The line to the simulator on the run's clock (as the link tests drive it).
class CVirtualLine : public CLineWaits {
public:
    CVirtualLine(CMachineHost& host, CControllerSimulator& sim) : m_Host(host), m_Sim(sim) {}

    void Wrote(const CSerialPort&, std::size_t n) override { m_Wrote += n; }
    void Took(const CSerialPort&, std::size_t n) override { m_Took += n; }
    void BeforePurge(CSerialPort&) override
    {
        const CSimLineEnd::Account account = SettleLine();
        if (!account.gone)
            m_Took += account.waiting;
    }
    bool WaitForInput(CSerialPort& port, unsigned timeoutMs) override
    {
        const std::uint32_t start = m_Host.clock;
        for (;;) {
            switch (port.PollInput(0)) {
            case ELineEvent::Input: return true;
            case ELineEvent::Gone: return false;
            case ELineEvent::Nothing: break;
            }
            const CSimLineEnd::Account account = SettleLine();
            if (account.gone)
                return port.PollInput(1) == ELineEvent::Input;
            if (account.waiting > 0)
                continue;
            const std::uint32_t spent = m_Host.clock - start;
            const double due = account.nextDueMs - static_cast<double>(m_Host.clock);
            if (due <= static_cast<double>(timeoutMs - spent)) {
                m_Host.Advance(static_cast<unsigned>(std::max(0.0, std::ceil(due))));
                continue;
            }
            if (spent < timeoutMs)
                m_Host.Advance(timeoutMs - spent);
            return false;
        }
    }
    CSimLineEnd::Account SettleLine()
    {
        const auto giveUp = std::chrono::steady_clock::now() + kRealLimit;
        for (int waitMs = 0;; waitMs = 1) {
            CSimLineEnd::Account account = m_Sim.Serve(waitMs);
            if (account.gone)
                return account;
            if (account.heard >= m_Wrote && account.said == m_Took + account.waiting)
                return account;
            if (std::chrono::steady_clock::now() > giveUp) {
                account.gone = true;
                return account;
            }
        }
    }

private:
    CMachineHost& m_Host;
    CControllerSimulator& m_Sim;
    std::size_t m_Wrote = 0, m_Took = 0;
};

// The tool a prompt names, in mil: a drill's "...%gmil...", a cutter's
// "... %g mm"; nullopt for a prompt that names no size.
std::optional<double> PromptedTool(const std::string& prompt)
{
    auto numberBefore = [&prompt](std::size_t at) -> std::optional<double> {
        std::size_t begin = at;
        while (begin > 0 && (std::isdigit(static_cast<unsigned char>(prompt[begin - 1])) ||
                             prompt[begin - 1] == '.' || prompt[begin - 1] == 'e' ||
                             prompt[begin - 1] == '+' || prompt[begin - 1] == '-'))
            --begin;
        if (begin == at)
            return std::nullopt;
        return std::strtod(prompt.substr(begin, at - begin).c_str(), nullptr);
    };
    if (std::size_t mil = prompt.find("mil"); mil != std::string::npos)
        return numberBefore(mil);
    if (std::size_t mm = prompt.find(" mm"); mm != std::string::npos)
        if (auto v = numberBefore(mm))
            return *v * 100.0 / 2.54;
    return std::nullopt;
}

// What the simulator recorded since `mark`, with the tool each part was
// cut with.
struct CRecordMark {
    std::size_t cuts = 0, holes = 0;
};

struct CToolChange {
    CRecordMark at;
    double tool;
};

class CMachineRun {
public:
    CMachineRun(CVelmDoc& doc, EMachineController controller, CMachineRecord& record,
                std::string& error)
        : m_Doc(doc), m_Controller(controller), m_Record(record), m_Error(error)
    {
    }

    ~CMachineRun()
    {
        SetToolChangeObserver(nullptr);
        m_View.reset();
        g_MachineLink.ClosePort();
        m_Sim.Stop();
        SetLineWaits(nullptr);
        if (m_KeptPort)
            ::setenv("ORDUNE_COM1", m_KeptPort->c_str(), 1);
        else
            ::unsetenv("ORDUNE_COM1");
    }

    bool Run();

private:
    bool Connect();
    CRecordMark Mark();
    // Runs the job command `id` and checks it ended with `doneText` (0: with
    // no box of its own) and without a stop.
    bool Job(unsigned id, unsigned doneText, const char* step);
    double ToolAt(std::size_t cut, bool hole) const;
    void Collect(const CRecordMark& from, const CRecordMark& to, CMachineFrame& table,
                 CMachineFrame& board);
    void AddMilledHoles(CMachineFrame& drillTable, CMachineFrame& drillBoard, CMachineFrame& table,
                        CMachineFrame& board);
    bool MachineSide(int side, bool drill);
    bool EnsureOutline();
    bool DrillRegistrationHoles();
    void EstimateJob();
    double StepEstimate(const std::string& step) const;
    void Fail(const std::string& text)
    {
        if (m_Error.empty())
            m_Error = text;
    }

    CVelmDoc& m_Doc;
    EMachineController m_Controller;
    CMachineRecord& m_Record;
    std::string& m_Error;
    CMachineHost m_Host;
    CControllerSimulator m_Sim;
    std::unique_ptr<CVirtualLine> m_Line;
    std::unique_ptr<CVelmView> m_View;
    std::vector<CToolChange> m_Tools;
    std::int32_t m_SurfaceZ = 0;
    std::optional<std::string> m_KeptPort;  // COM1's device before the run
    // The machine's time of the tool changes, kept apart from the steps
    // they interrupt: the one under way began at m_ChangeStart.
    double m_ChangeSeconds = 0;
    double m_ChangeStart = 0;
    CJobEstimate m_Estimate;
};

CRecordMark CMachineRun::Mark()
{
    m_Line->SettleLine();
    return {m_Sim.ToolPath().size(), m_Sim.DrilledPositions().size()};
}

double CMachineRun::ToolAt(std::size_t index, bool hole) const
{
    double tool = 0.0;
    for (const CToolChange& change : m_Tools)
        if ((hole ? change.at.holes : change.at.cuts) <= index)
            tool = change.tool;
    return tool;
}

bool CMachineRun::Connect()
{
    const auto kind = m_Controller == EMachineController::Binary ? CControllerSimulator::Kind::Binary
                                                                 : CControllerSimulator::Kind::Ascii;
    if (!m_Sim.Start(kind)) {
        Fail("cannot open a pseudo-terminal for the simulator");
        return false;
    }
    m_Sim.SetClock([this] { return static_cast<double>(m_Host.clock); });
    m_Sim.SetTimeScale(0.0);
    m_SurfaceZ = SurfaceZ();
    m_Sim.SetSurface(m_SurfaceZ);
    m_Sim.SetCutLevel(m_SurfaceZ + 1);
    m_Sim.SetDrillLevel(m_SurfaceZ + 1);
    if (const char* kept = std::getenv("ORDUNE_COM1"))
        m_KeptPort = kept;
    ::setenv("ORDUNE_COM1", m_Sim.PortPath().c_str(), 1);
    g_ComPortIndex = 0;
    if (g_MachineLink.OpenPort() != 1) {
        Fail("the simulated controller was not found on " + m_Sim.PortPath());
        return false;
    }
    g_PortState = 0;
    return true;
}

bool CMachineRun::Job(unsigned id, unsigned doneText, const char* step)
{
    const std::size_t boxes = m_Host.boxes.size();
    const double before = m_Sim.MachineSeconds();
    const double changesBefore = m_ChangeSeconds;
    const bool ran = CommandRouter().Dispatch(id);
    m_Line->SettleLine();
    CMachineStep done;
    done.name = step;
    done.simulatedSeconds = m_Sim.MachineSeconds() - before - (m_ChangeSeconds - changesBefore);
    m_Record.steps.push_back(done);
    std::string said;
    bool finished = doneText == 0;
    for (std::size_t i = boxes; i < m_Host.boxes.size(); ++i) {
        if (doneText != 0 && m_Host.boxes[i] == LoadResString(doneText))
            finished = true;
        else
            said += (said.empty() ? "" : "; ") + m_Host.boxes[i];
    }
    if (!ran || !finished || g_AbortFlag != 0 || g_JobCode != 0) {
        Fail(std::string("the ") + step + " did not finish" + (said.empty() ? "" : ": " + said));
        return false;
    }
    return true;
}

void CMachineRun::Collect(const CRecordMark& from, const CRecordMark& to, CMachineFrame& table,
                          CMachineFrame& board)
{
    const double perMil = g_PulsesPerMil > 0.0f ? g_PulsesPerMil : 1.0;
    const double zPerMil = g_ZPulsesPerMM > 0.0f ? g_ZPulsesPerMM * 0.0254 : 1.0;
    const COwnedList<CLayoutBlock>& blocks = m_View->m_BlockList;
    const std::vector<CControllerSimulator::ToolPathMove> path = m_Sim.ToolPath();
    for (std::size_t i = from.cuts; i < to.cuts && i < path.size(); ++i) {
        const auto& move = path[i];
        CMachineCut t;
        t.x1 = move.from[0] / perMil, t.y1 = move.from[1] / perMil;
        t.x2 = move.to[0] / perMil, t.y2 = move.to[1] / perMil;
        t.arc = move.arc;
        if (move.arc) {
            t.cx = move.centre[0] / perMil, t.cy = move.centre[1] / perMil;
            t.sweep = move.sweep;
        }
        t.tool = ToolAt(i, false);
        t.depth = (move.z - m_SurfaceZ) / zPerMil;
        t.copy = CopyAt(blocks, CDPoint((t.x1 + t.x2) / 2, (t.y1 + t.y2) / 2));
        table.cuts.push_back(t);
        board.cuts.push_back(CutOnBoard(*blocks[static_cast<std::size_t>(t.copy)], t));
    }
    const auto holes = m_Sim.DrilledPositions();
    for (std::size_t i = from.holes; i < to.holes && i < holes.size(); ++i) {
        CMachineHole t;
        t.x = holes[i][0] / perMil, t.y = holes[i][1] / perMil;
        t.drill = ToolAt(i, true);
        t.copy = CopyAt(blocks, CDPoint(t.x, t.y));
        table.holes.push_back(t);
        board.holes.push_back(HoleOnBoard(*blocks[static_cast<std::size_t>(t.copy)], t));
    }
}

void CMachineRun::EstimateJob()
{
    // The machining report's estimate of the whole job, as Window/Time
    // estimate shows it before the first job runs.
    CommandRouter().Dispatch(ID_WINDOW_TIME_ESTIMATE);
    CEstimateInput input;
    input.pathLayers = &m_Doc.m_PathLayerList;
    input.blocks = &m_View->m_BlockList;
    input.drillTools = &g_HoleList;
    for (const CRegistrationHole& hole : ReadRegistrationHoles())
        input.registrationHoles.push_back(hole.at);
    input.layerVisible = [](const std::string& name) { return IsLayerVisible(name) != 0; };
    m_Estimate = ::EstimateJob(input);
    m_Record.estimateSeconds = m_Estimate.TotalSeconds();
}

// The estimate of a step of the record; < 0 where the estimate leaves it.
double CMachineRun::StepEstimate(const std::string& step) const
{
    const std::pair<const char*, EJobStep> steps[] = {
        {"registration holes", EJobStep::RegistrationHoles}, {"drilling", EJobStep::Drilling},
        {"component side", EJobStep::ComponentSide},         {"solder side", EJobStep::SolderSide},
        {"outline", EJobStep::Outline},                      {"tool changes", EJobStep::ToolChanges}};
    for (const auto& [name, id] : steps) {
        if (step != name)
            continue;
        bool covered = false;
        for (const CEstimatePart& part : m_Estimate.parts)
            covered = covered || (part.step == id && part.estimated);
        return covered ? m_Estimate.StepSeconds(id) : -1.0;
    }
    return -1.0;
}

bool CMachineRun::MachineSide(int side, bool drill)
{
    CMachineSide record;
    record.side = side;
    for (const auto& block : m_View->m_BlockList) {
        CMachineCopy copy;
        copy.centreX = block->m_Centre.x, copy.centreY = block->m_Centre.y;
        copy.left = std::min(block->m_Extent.left, block->m_Extent.right);
        copy.right = std::max(block->m_Extent.left, block->m_Extent.right);
        copy.top = std::min(block->m_Extent.top, block->m_Extent.bottom);
        copy.bottom = std::max(block->m_Extent.top, block->m_Extent.bottom);
        record.copies.push_back(copy);
    }
    const CRecordMark start = Mark();
    if (drill && !Job(ID_MACHINE_DRILL, IDS_DRILLING_DONE, "drilling"))
        return false;
    // The simulator counts a hole at every plunge after a travel: only the
    // drilling's are holes.
    CRecordMark drilled = Mark();
    CMachineFrame drillTable, drillBoard;
    Collect(start, drilled, drillTable, drillBoard);
    AddMilledHoles(drillTable, drillBoard, record.table, record.board);
    if (!Job(ID_MACHINE_ENGRAVE, IDS_ENGRAVING_DONE, side == 0 ? "component side" : "solder side"))
        return false;
    CRecordMark engraved = Mark();
    engraved.holes = drilled.holes;
    Collect(drilled, engraved, record.table, record.board);
    m_Record.sides.push_back(std::move(record));
    return true;
}

// The drilling's record into the side's: a hole larger than the largest
// drill is milled, the router plunged on its edge and taken once round
// it, so the hole the simulator counted at the plunge lies at the circle's
// centre and is as wide as the circle and the router together. Any other
// cut of the drilling stays a cut, for the comparison with the plan to see.
void CMachineRun::AddMilledHoles(CMachineFrame& drillTable, CMachineFrame& drillBoard,
                                 CMachineFrame& table, CMachineFrame& board)
{
    const double pulse = g_PulsesPerMil > 0.0f ? 1.0 / g_PulsesPerMil : 1.0;  // mil
    const double router = g_SimToolSize * 1000.0 / 25.4;
    for (std::size_t i = 0; i < drillTable.cuts.size(); ++i) {
        const CMachineCut& c = drillTable.cuts[i];
        const bool circle = c.arc && std::hypot(c.x2 - c.x1, c.y2 - c.y1) <= pulse;
        const auto plunge = std::find_if(drillTable.holes.begin(), drillTable.holes.end(),
                                         [&](const CMachineHole& h) {
                                             return circle && std::hypot(h.x - c.x1, h.y - c.y1) <= pulse;
                                         });
        if (plunge == drillTable.holes.end()) {
            table.cuts.push_back(c);
            board.cuts.push_back(drillBoard.cuts[i]);
            continue;
        }
        const double size = 2.0 * std::hypot(c.x1 - c.cx, c.y1 - c.cy) + router;
        CMachineHole& t = *plunge;
        CMachineHole& b = drillBoard.holes[static_cast<std::size_t>(plunge - drillTable.holes.begin())];
        t.x = c.cx, t.y = c.cy, t.drill = size;
        b.x = drillBoard.cuts[i].cx, b.y = drillBoard.cuts[i].cy, b.drill = size;
    }
    table.holes.insert(table.holes.end(), drillTable.holes.begin(), drillTable.holes.end());
    board.holes.insert(board.holes.end(), drillBoard.holes.begin(), drillBoard.holes.end());
}

bool CMachineRun::DrillRegistrationHoles()
{
    const CRecordMark start = Mark();
    if (!Job(ID_MACHINE_DRILL_LOCATING_HOLES, IDS_REG_HOLES_DONE, "registration holes"))
        return false;
    const CRecordMark drilled = Mark();
    const double perMil = g_PulsesPerMil > 0.0f ? g_PulsesPerMil : 1.0;
    const auto holes = m_Sim.DrilledPositions();
    for (std::size_t i = start.holes; i < drilled.holes && i < holes.size(); ++i) {
        CMachineHole hole;
        hole.x = holes[i][0] / perMil, hole.y = holes[i][1] / perMil;
        hole.drill = ToolAt(i, true);
        m_Record.registrationHoles.push_back(hole);
    }
    if (m_Record.registrationHoles.size() < 2) {
        Fail("the registration holes were not drilled");
        return false;
    }
    return true;
}

// The outline is cut from route layers; a job whose route came as a drawing
// only gets its centre lines on a route layer, as the copper-to-route
// command makes them, for a router of the machine parameters' size.
bool CMachineRun::EnsureOutline()
{
    for (const auto& layer : m_Doc.m_PathLayerList)
        if (layer->side == 5 && !layer->items.empty())
            return true;
    const CNamedLayer* route = m_Doc.FindNamedLayer("route");
    if (!route || route->tracks.empty()) {
        Fail("the job has no outline to cut");
        return false;
    }
    CPathRecord* layer = RouteDrawingLayer(m_Doc, g_SimToolSize);
    for (const auto& t : route->tracks)
        AddPathLine(*layer, CDPoint(t->x1, t->y1), CDPoint(t->x2, t->y2));
    return true;
}

bool CMachineRun::Run()
{
    m_Record.controller = m_Controller == EMachineController::Binary ? "binary" : "ascii";
    m_Line = std::make_unique<CVirtualLine>(m_Host, m_Sim);
    SetHost(&m_Host);
    SetLineWaits(m_Line.get());
    m_View = std::make_unique<CVelmView>(m_Doc);
    if (!Connect())
        return false;
    m_Host.settle = [this] { m_Line->SettleLine(); };
    m_Host.toolPrompt = [this](const std::string& prompt) {
        const std::optional<double> tool = PromptedTool(prompt);
        if (!tool) {
            Fail("a tool prompt names no size: " + prompt);
            g_AbortFlag = 1;
            return;
        }
        m_Tools.push_back({Mark(), *tool});
    };
    SetToolChangeObserver([this](bool begins) {
        m_Line->SettleLine();
        const double now = m_Sim.MachineSeconds();
        if (begins)
            m_ChangeStart = now;
        else
            m_ChangeSeconds += now - m_ChangeStart;
    });
    // The operator shows the layers the jobs cut.
    for (int* flag : {&g_ShowLayerT1Iso, &g_ShowLayerT1Mil, &g_ShowLayerT2Iso, &g_ShowLayerT2Mil,
                      &g_ShowLayerT3Mil, &g_ShowLayerRoute})
        *flag = 1;
    g_SkipProbeTest = 0;
    g_FixedPlungeMode = 0;
    m_Record.tableWidth = g_TableWidth;
    m_Record.tableHeight = g_TableHeight;
    m_View->PlaceFirstCopyIfNone();
    if (m_View->m_BlockList.empty()) {
        Fail("the job has no board to place on the table");
        return false;
    }

    const bool two = g_HasComponentSide && g_HasSolderSide;
    // Every step the board needs must have its work before the first runs:
    // a record that lacks a step is no record of the board.
    for (int side : {0, 1}) {
        if (!(side == 0 ? g_HasComponentSide : g_HasSolderSide))
            continue;
        bool paths = false;
        for (const auto& layer : m_Doc.m_PathLayerList)
            paths = paths || (layer->side == side && IsLayerVisible(layer->name) && !layer->items.empty());
        if (!paths) {
            Fail(std::string("the ") + (side == 0 ? "component" : "solder") +
                 " side has no calculated paths (ordune-tool calc makes them)");
            return false;
        }
    }
    if (!g_HasComponentSide && !g_HasSolderSide) {
        Fail("the job has no copper side to machine");
        return false;
    }
    if (!EnsureOutline())
        return false;
    // The holes go through from the first side; the board is turned over
    // the registration pins for the other.
    const int first = two || g_HasComponentSide ? 0 : 1;
    if (first == 0)
        m_Doc.OnComponentSide();
    else
        m_Doc.OnSolderSide();
    // The pins that the board is turned over stand in holes drilled
    // through it into the table before the first side, a pair placed
    // about the table's middle as the operator places them.
    if (two)
        CommandRouter().Dispatch(ID_LOCATING_PAIR_ONE);
    EstimateJob();
    if (two && !DrillRegistrationHoles())
        return false;
    if (!MachineSide(first, !g_HoleList.empty()))
        return false;
    if (two) {
        m_Doc.OnBoardFlip();
        if (!MachineSide(1, false))
            return false;
    }
    const CRecordMark start = Mark();
    if (!Job(ID_MACHINE_ROUTE, IDS_ROUTING_DONE, "outline"))
        return false;
    CRecordMark routed = Mark();
    routed.holes = start.holes;
    Collect(start, routed, m_Record.outlineTable, m_Record.outlineBoard);
    if (m_Record.outlineTable.cuts.empty()) {
        Fail("the outline job cut nothing");
        return false;
    }
    CMachineStep changes;
    changes.name = "tool changes";
    changes.simulatedSeconds = m_ChangeSeconds;
    m_Record.steps.push_back(changes);
    for (CMachineStep& step : m_Record.steps)
        step.estimateSeconds = StepEstimate(step.name);
    m_Record.simulatedSeconds = m_Sim.MachineSeconds();
    return true;
}

}  // namespace

// A point of the table (mil) back in the board frame of the copy `block`:
// the orientation undone about the copy's centres.
CDPoint TableToBoard(const CLayoutBlock& block, const CDPoint& table)
{
    double x = (table.x - block.m_Centre.x - g_CameraOffsetX) / block.m_Sign.x;
    double y = (table.y - block.m_Centre.y - g_CameraOffsetY) / block.m_Sign.y;
    if (block.m_Swap)
        std::swap(x, y);
    return CDPoint(block.m_RefCentre.x + x, block.m_RefCentre.y + y);
}

CMachineCut CutOnBoard(const CLayoutBlock& block, CMachineCut cut)
{
    const CDPoint a = TableToBoard(block, CDPoint(cut.x1, cut.y1));
    const CDPoint e = TableToBoard(block, CDPoint(cut.x2, cut.y2));
    cut.x1 = a.x, cut.y1 = a.y, cut.x2 = e.x, cut.y2 = e.y;
    if (cut.arc) {
        const CDPoint c = TableToBoard(block, CDPoint(cut.cx, cut.cy));
        cut.cx = c.x, cut.cy = c.y;
        // A copy whose orientation mirrors the board turns its arcs the
        // other way on the table.
        if ((block.m_Swap != 0) != (block.m_Sign.x * block.m_Sign.y < 0))
            cut.sweep = -cut.sweep;
    }
    return cut;
}

CMachineHole HoleOnBoard(const CLayoutBlock& block, CMachineHole hole)
{
    const CDPoint p = TableToBoard(block, CDPoint(hole.x, hole.y));
    hole.x = p.x, hole.y = p.y;
    return hole;
}

// The copy a table point (mil) lies in: the first whose area holds it, else
// the one with the nearest centre.
int CopyAt(const COwnedList<CLayoutBlock>& blocks, const CDPoint& p)
{
    int best = 0;
    double bestDistance = 1e300;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const CLayoutBlock& b = *blocks[i];
        const double left = std::min(b.m_Extent.left, b.m_Extent.right);
        const double right = std::max(b.m_Extent.left, b.m_Extent.right);
        const double top = std::min(b.m_Extent.top, b.m_Extent.bottom);
        const double bottom = std::max(b.m_Extent.top, b.m_Extent.bottom);
        if (p.x >= left && p.x <= right && p.y >= top && p.y <= bottom)
            return static_cast<int>(i);
        const double d = std::hypot(p.x - b.m_Centre.x, p.y - b.m_Centre.y);
        if (d < bestDistance) {
            bestDistance = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

bool MachineDocument(CVelmDoc& doc, EMachineController controller, CMachineRecord& record,
                     std::string& error)
{
    CHost* previousHost = &Host();
    const std::string model = g_MachineModel;
    bool done = false;
    {
        CMachineRun run(doc, controller, record, error);
        done = run.Run();
    }
    g_MachineModel = model;
    SetHost(previousHost);
    return done && error.empty();
}

namespace {

void WriteCuts(const std::vector<CMachineCut>& cuts, std::ostream& out)
{
    out << '[';
    for (std::size_t i = 0; i < cuts.size(); ++i) {
        const CMachineCut& c = cuts[i];
        out << (i ? "," : "") << "{\"x1\":" << c.x1 << ",\"y1\":" << c.y1 << ",\"x2\":" << c.x2
            << ",\"y2\":" << c.y2;
        if (c.arc)
            out << ",\"cx\":" << c.cx << ",\"cy\":" << c.cy << ",\"sweep\":" << c.sweep;
        out << ",\"tool\":" << c.tool << ",\"depth\":" << c.depth << ",\"copy\":" << c.copy << '}';
    }
    out << ']';
}

void WriteFrame(const CMachineFrame& frame, std::ostream& out, bool holes)
{
    out << "{\"cuts\":";
    WriteCuts(frame.cuts, out);
    if (holes) {
        out << ",\"holes\":[";
        for (std::size_t i = 0; i < frame.holes.size(); ++i) {
            const CMachineHole& h = frame.holes[i];
            out << (i ? "," : "") << "{\"x\":" << h.x << ",\"y\":" << h.y << ",\"drill\":" << h.drill
                << ",\"copy\":" << h.copy << '}';
        }
        out << ']';
    }
    out << '}';
}

}  // namespace

void WriteMachineRecordJson(const CMachineRecord& record, std::ostream& out)
{
    const auto flags = out.flags();
    const auto precision = out.precision();
    out << std::setprecision(10);
    out << "{\"controller\":\"" << record.controller << "\",\"simulatedSeconds\":"
        << record.simulatedSeconds << ",\"estimateSeconds\":" << record.estimateSeconds
        << ",\"table\":{\"width\":" << record.tableWidth << ",\"height\":" << record.tableHeight
        << "},\"steps\":[";
    for (std::size_t i = 0; i < record.steps.size(); ++i) {
        const CMachineStep& step = record.steps[i];
        out << (i ? "," : "") << "{\"name\":\"" << step.name
            << "\",\"simulatedSeconds\":" << step.simulatedSeconds;
        if (step.estimateSeconds >= 0)
            out << ",\"estimateSeconds\":" << step.estimateSeconds;
        out << '}';
    }
    out << "],\"registrationHoles\":[";
    for (std::size_t i = 0; i < record.registrationHoles.size(); ++i) {
        const CMachineHole& h = record.registrationHoles[i];
        out << (i ? "," : "") << "{\"x\":" << h.x << ",\"y\":" << h.y << ",\"drill\":" << h.drill << '}';
    }
    out << "],\"sides\":[";
    for (std::size_t i = 0; i < record.sides.size(); ++i) {
        const CMachineSide& side = record.sides[i];
        out << (i ? "," : "") << "{\"side\":\"" << (side.side == 0 ? "component" : "solder")
            << "\",\"copies\":[";
        for (std::size_t c = 0; c < side.copies.size(); ++c) {
            const CMachineCopy& copy = side.copies[c];
            out << (c ? "," : "") << "{\"centre\":[" << copy.centreX << ',' << copy.centreY
                << "],\"extent\":[" << copy.left << ',' << copy.top << ',' << copy.right << ','
                << copy.bottom << "]}";
        }
        out << "],\"table\":";
        WriteFrame(side.table, out, true);
        out << ",\"board\":";
        WriteFrame(side.board, out, true);
        out << '}';
    }
    out << "],\"outline\":{\"table\":";
    WriteFrame(record.outlineTable, out, false);
    out << ",\"board\":";
    WriteFrame(record.outlineBoard, out, false);
    out << "}}\n";
    out.flags(flags);
    out.precision(precision);
}
