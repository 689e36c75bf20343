// The automatic tool changer's moves and table.
#include "machining/tool_changer.h"

#include "link/link_state.h"
#include "link/machine_wait.h"
#include "machining/drill_job.h"
#include "machining/homing.h"
#include "machining/plunge_speed.h"
#include "platform/host.h"
#include "platform/resources.h"
#include "records/board_records.h"
#include "records/planner_records.h"
#include "resource_ids.h"
#include "settings/machine_param_dlg.h"
#include "settings/machine_settings.h"
#include "settings/registry.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// The approach to a slot keeps this far (pulses) in front of it in Y.
constexpr float kApproachY = 6000.0f;
// Above the slot (pulses) where the spindle slows down for the last part.
constexpr float kSlotClearance = 1000.0f;

// ASCII letters folded to lower case; other bytes (UTF-8 text included)
// as they are.
std::string FoldCase(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Whether `name` occurs in `text` after its first character, letter case
// aside: how a prompt names a row the operator named.
bool HoldsAfterFirst(const std::string& text, const std::string& name)
{
    const std::size_t at = FoldCase(text).find(FoldCase(name));
    return at != std::string::npos && at > 0;
}

// `text` without blanks at either end, letters folded.
std::string Folded(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return FoldCase(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// Whether `text` is `format` with its number field (%d or %g, if it has
// one) filled in, letter case and blanks at either end aside; the number
// goes to `*number`.
bool FilledFrom(const std::string& text, const std::string& format, double* number)
{
    const std::string folded = Folded(text), form = Folded(format);
    *number = 0.0;
    const std::size_t field = form.find('%');
    if (field == std::string::npos || field + 2 > form.size())
        return folded == form;
    const std::string head = form.substr(0, field), tail = form.substr(field + 2);
    if (folded.size() <= head.size() + tail.size() || !folded.starts_with(head) || !folded.ends_with(tail))
        return false;
    const std::string digits = folded.substr(head.size(), folded.size() - head.size() - tail.size());
    char* end = nullptr;
    *number = std::strtod(digits.c_str(), &end);
    return end != digits.c_str() && *end == '\0';
}

void SendNow() { g_MachineLink.Send(); }

// Where the machine rests, judged before each move of the change: a
// controller that reset since its last move (in a pause, while the clamp
// switched) counts from 0 where the spindle stands, and the change's
// absolute moves would take it down beside the rack. False when the job
// was stopped for it, or on STOP.
bool StandsWhereSent()
{
    ReadPositionReply(20);
    return !g_AbortFlag;
}

// A move of X and Y, its settling pause and the wait; false on STOP.
bool MoveXY(float x, float y)
{
    if (!StandsWhereSent())
        return false;
    g_MachineLink.CmdMA2(x, y);
    SendNow();
    Host().Sleep(20);
    return AwaitReady() && !g_AbortFlag;
}

bool MoveZ(float z)
{
    if (!StandsWhereSent())
        return false;
    g_MachineLink.CmdMA1(z);
    SendNow();
    return AwaitReady() && !g_AbortFlag;
}

void ZSpeed(float pulsesPerSecond, unsigned pauseMs)
{
    g_MachineLink.CmdSP1(pulsesPerSecond);
    SendNow();
    Host().Sleep(pauseMs);
}

// Waits until the controller reads Z at `z`, reading the position; ends
// on STOP, on silence or on the move deadline.
bool WaitForZ(std::int32_t z)
{
    const EWaitEnd end = WaitMachine(
        [z] {
            if (!ReadPositionReply(20))
                return EPoll::NoAnswer;
            return g_MachineZ == z ? EPoll::Done : EPoll::Waiting;
        },
        CWaitLimits{kMoveDeadlineMs, 2000, 10});
    if (end == EWaitEnd::Silent)
        g_MachineLink.ControllerLost();
    else if (end == EWaitEnd::Deadline)
        g_AbortFlag = 1;
    return end == EWaitEnd::Done;
}

// The clamp of the spindle (output 1: open while on) and the record of the
// spindle's slot, with nothing between them.
void SwitchClamp(bool open, int slotAfter)
{
    g_MachineLink.CmdOutput(1, open ? 1 : 0);
    SendNow();
    RegSetInt("toolnum", slotAfter);
    RegWriteThrough();
}

void Stop(unsigned message, const std::string& argument = {})
{
    std::string text = LoadResString(message);
    if (!argument.empty()) {
        char buffer[300];
        std::snprintf(buffer, sizeof buffer, text.c_str(), argument.c_str());
        text = buffer;
    }
    StopJobWithMessage(text);
}

// The cutter a change prompt asks for, or a table row names, read with the
// texts of the interface's language: the two are worded differently in each
// ("Change to the 8 mil milling cutter" asks for the row "Milling cutter 8").
struct CCutterName {
    enum Kind { None, Engraving, Milling, Routing } kind = None;
    int step = 0;  // mil, milling cutters only
    bool operator==(const CCutterName&) const = default;
};

CCutterName CutterNamed(const std::string& text, bool prompt)
{
    struct Form {
        unsigned nameId, promptId;
        CCutterName::Kind kind;
    };
    static constexpr Form kForms[] = {
        {IDS_ENGRAVING_CUTTER, IDS_CHANGE_TO_ENGRAVING_CUTTER, CCutterName::Engraving},
        {IDS_MILLING_CUTTER, IDS_CHANGE_TO_MILLING_CUTTER, CCutterName::Milling},
        {IDS_ROUTING_CUTTER, IDS_CHANGE_TO_ROUTING_CUTTER, CCutterName::Routing},
    };
    for (const Form& form : kForms) {
        double number = 0.0;
        if (FilledFrom(text, LoadResString(prompt ? form.promptId : form.nameId), &number))
            return {form.kind, form.kind == CCutterName::Milling ? static_cast<int>(number) : 0};
    }
    return {};
}

bool ValidSlot(int slot) { return slot >= 1 && slot <= CAtcToolTable::kRows; }

}  // namespace

bool ReadToolSlot(int* slot)
{
    CRegistryKey key;
    if (key.Open(HKEY_CURRENT_USER, g_ProgramKeyPath) != ERROR_SUCCESS)
        return false;
    std::int32_t value = 0;
    const bool found = key.ReadInt("toolnum", value) == ERROR_SUCCESS;
    key.Close();
    if (found)
        *slot = value;
    return found;
}

int FindToolSlotBySize(CAtcToolTable& table, int number)
{
    for (int row = 1; row <= CAtcToolTable::kRows; ++row) {
        const std::string& text = table.Number(row);
        if (text.find_first_not_of(' ') != std::string::npos && std::atoi(text.c_str()) == number)
            return row;
    }
    return 0;
}

int FindToolSlotByName(CAtcToolTable& table, const std::string& text)
{
    const CCutterName wanted = CutterNamed(text, true);
    if (wanted.kind != CCutterName::None)
        for (int row = 1; row <= CAtcToolTable::kRows; ++row)
            if (CutterNamed(table.Name(row), false) == wanted)
                return row;
    // Rows the operator named.
    for (int row = 1; row <= CAtcToolTable::kRows; ++row) {
        const std::string& name = table.Name(row);
        // A blank row names nothing.
        if (name.find_first_not_of(' ') == std::string::npos)
            continue;
        if (HoldsAfterFirst(text, name))
            return row;
    }
    return 0;
}

int AtcReturnTool()
{
    if (g_AbortFlag)
        return 0;
    int slot = 0;
    if (!ReadToolSlot(&slot)) {
        AfxMessageBox(LoadResString(IDS_TOOL_SLOTS_LOST));
        slot = 1;
    }
    if (slot == 0)
        return 1;
    if (!ValidSlot(slot)) {
        Stop(IDS_SPINDLE_SLOT_UNKNOWN);
        return 0;
    }
    const CToolSlot& at = g_ToolChangerPositions[static_cast<std::size_t>(slot)];
    if (!MoveXY(at.x, at.y - kApproachY) || !MoveXY(at.x, at.y))
        return 0;
    g_MachineLink.CmdDL3();
    SendNow();
    ZSpeed(2000.0f, 30);
    if (!MoveZ(at.z - kSlotClearance))
        return 0;
    ZSpeed(600.0f, 30);
    // The clamp may open only with the tool seated in its slot.
    if (!MoveZ(at.z))
        return 0;
    SwitchClamp(true, 0);
    Host().Sleep(100);
    ZSpeed(2000.0f, 30);
    if (!StandsWhereSent())
        return 0;
    g_MachineLink.CmdMA1(0.0f);
    SendNow();
    Host().Sleep(20);
    if (!WaitForZ(0) || !AwaitReady() || g_AbortFlag)
        return 0;
    return MoveXY(at.x, at.y - kApproachY) ? 1 : 0;
}

int AtcFetchTool(int slot)
{
    if (g_AbortFlag)
        return 0;
    if (!ValidSlot(slot)) {
        Stop(IDS_SPINDLE_SLOT_UNKNOWN);
        return 0;
    }
    int recorded = 0;
    const bool known = ReadToolSlot(&recorded);
    g_MachineLink.CmdOutput(1, 1);
    SendNow();
    if (known && recorded != 0)
        AfxMessageBox(LoadResString(IDS_TOOL_IN_SPINDLE));
    const CToolSlot& at = g_ToolChangerPositions[static_cast<std::size_t>(slot)];
    if (!MoveXY(at.x, at.y - kApproachY) || !MoveXY(at.x, at.y))
        return 0;
    g_MachineLink.CmdDL3();
    SendNow();
    ZSpeed(10.0f * g_ZPulsesPerMM, 30);
    if (!MoveZ(at.z))
        return 0;
    SwitchClamp(false, slot);
    Host().Sleep(100);
    g_MachineLink.CmdSP1(2000.0f);
    SendNow();
    const float above = at.z - kSlotClearance;
    if (!StandsWhereSent())
        return 0;
    g_MachineLink.CmdMA1(above);
    SendNow();
    if (!WaitForZ(static_cast<std::int32_t>(above)) || !AwaitReady() || g_AbortFlag)
        return 0;
    Host().Sleep(30);
    if (!MoveZ(0.0f))
        return 0;
    if (!MoveXY(at.x, at.y - kApproachY))
        return 0;
    RegSetInt("toolnum", slot);
    RegWriteThrough();
    return 1;
}

void ShowToolTable(CAtcToolTable& table, const COwnedList<CClearRegion>& regions)
{
    table.ClearRows();
    table.SetUnits("mil", "mm", "mm/s");
    int row = 1;
    const auto fill = [&](const std::string& name, float speed, float depth) {
        if (row > CAtcToolTable::kRows)
            return;
        table.Number(row) = std::to_string(row);
        table.Name(row) = name;
        table.Speed(row) = speed;
        table.Depth(row) = depth;
        ++row;
    };
    fill(LoadResString(IDS_ENGRAVING_CUTTER), g_EngraveSpeed, g_EngraveDepth);
    // The routing cutter keeps the last row, however many steps there are.
    std::int32_t previous = 0;
    for (const auto& region : regions) {
        if (region->step == previous)
            continue;
        previous = region->step;
        if (row >= CAtcToolTable::kRows)
            break;
        char name[64];
        std::snprintf(name, sizeof name, LoadResString(IDS_MILLING_CUTTER).c_str(),
                      static_cast<int>(region->step));
        fill(name, g_ParamM19, g_EngraveDepth);
    }
    fill(LoadResString(IDS_ROUTING_CUTTER), g_RouteSpeed, g_RouteDepth);
    table.DoModal();
}

int AtcDrillTool(CAtcToolTable& table, const std::string& prompt,
                 const COwnedList<CDrillTool>& tools)
{
    const std::size_t t = prompt.find('T');
    if (t == std::string::npos) {
        Stop(IDS_TOOL_NOT_IN_TABLE, prompt);
        return 0;
    }
    const int number = std::atoi(prompt.c_str() + t + 1);
    const bool found = FindToolSlotBySize(table, number) != 0;
    if (!AtcReturnTool())
        return 0;
    if (!found) {
        // The rack is offered the job's drill tools, the wanted one first,
        // each with its own size (a file may number tools past the size
        // table).
        std::vector<std::pair<int, float>> offered{{number, DrillSizeOf(number)}};
        for (const auto& tool : tools) {
            const bool listed = std::any_of(offered.begin(), offered.end(), [&](const auto& o) {
                return o.first == tool->toolNumber;
            });
            if (!tool->holes.empty() && !listed)
                offered.push_back({tool->toolNumber, tool->diameter});
        }
        table.ClearRows();
        table.SetUnits("mm", "mm", "mm/s");
        for (int row = 1; row <= CAtcToolTable::kRows && row <= static_cast<int>(offered.size());
             ++row) {
            const auto [tool, size] = offered[static_cast<std::size_t>(row - 1)];
            table.Number(row) = std::to_string(tool);
            const float mm = size * 0.0254f;
            if (size != 0.0f) {
                char name[32];
                std::snprintf(name, sizeof name, "%g", mm);
                table.Name(row) = name;
            }
            table.Speed(row) = DrillPlungeSpeed(mm);
            table.Depth(row) = g_DrillDepth;
        }
        table.DoModal();
    }
    if (g_AbortFlag)
        return 0;
    const int slot = FindToolSlotBySize(table, number);
    if (slot == 0) {
        Stop(IDS_TOOL_NOT_IN_TABLE, prompt);
        return 0;
    }
    if (!AtcFetchTool(slot))
        return 0;
    g_PlungeSpeed = table.Speed(slot);
    g_DrillDepth = table.Depth(slot);
    return 1;
}

int AtcExchangeTool(CAtcToolTable& table, const std::string& prompt)
{
    // Nothing is put back when nothing can be fetched.
    const int slot = FindToolSlotByName(table, prompt);
    if (slot == 0) {
        Stop(IDS_TOOL_NOT_IN_TABLE, prompt);
        return 0;
    }
    if (!AtcReturnTool() || !AtcFetchTool(slot))
        return 0;
    if (HoldsAfterFirst(prompt, LoadResString(IDS_ENGRAVING_CUTTER)))
        g_EngraveSpeed = table.Speed(slot);
    else
        g_ParamM19 = table.Speed(slot);
    g_EngraveDepth = table.Depth(slot);
    return 1;
}

int AtcManualExchange(CAtcToolTable& table)
{
    int slot = 0;
    if (!ReadToolSlot(&slot)) {
        Stop(IDS_SPINDLE_SLOT_UNKNOWN);
        return 0;
    }
    if (!AtcReturnTool())
        return 0;
    g_MachineLink.CmdHM2();
    SendNow();
    table.DoModal();
    if (slot == 0)
        return 1;
    return AtcFetchTool(slot);
}
