// Finding the controller: the binary controller at the configured rate first,
// then the ASCII controller at 9600 baud, on one port or on every port.
#include "link/link_state.h"
#include "link/machine_wait.h"
#include "platform/file_messages.h"
#include "platform/host.h"
#include "platform/program_state.h"
#include "platform/resources.h"
#include "resource_ids.h"
#include "settings/machine_param_dlg.h"
#include "settings/system_settings_dlg.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int kPortCount = 10;

// The set-up message names 9600 baud; the binary attempt uses another rate.
std::string SetupFailedText(const std::string& name, unsigned baud)
{
    std::string text = WithName(IDS_PORT_SETUP_FAILED, name);
    std::size_t at = text.find("9600");
    if (at != std::string::npos && baud != kAsciiBaud)
        text.replace(at, 4, std::to_string(baud));
    return text;
}

}  // namespace

const char* ComPortName(int index)
{
    static const char* const names[kPortCount] = {"COM1", "COM2", "COM3", "COM4", "COM5",
                                                  "COM6", "COM7", "COM8", "COM9", "COM10"};
    return index >= 0 && index < kPortCount ? names[index] : nullptr;
}

void CAsciiLink::ClosePort()
{
    g_BinLink.m_Port.Close();
    m_PortOpen = 0;
    m_PortState = -1;
    // The status pane said so when the machine was connected.
    if (g_StatusText == LoadResString(IDS_MACHINE_CONNECTED))
        g_StatusText.clear();
}

void CAsciiLink::ControllerLost()
{
    if (m_Detecting)
        return;
    if (m_Uploading) {
        // That controller runs nothing while it takes a program, and the
        // stop's frames would be bytes of its own protocol to it (one of
        // them may start the program): none is sent. The upload fails and
        // says so, once.
        ClosePort();
        return;
    }
    // Until the operator's next Home or job command: a job's own homing or
    // claim of the run must not take it up again on a closed line.
    HoldHalt();
    if (!g_BinLink.m_Port.IsOpen())
        return;  // told already, or never connected
    if (m_SafeStopping) {
        // A frame of the stop did not get through: noted, and the stop goes
        // on with the next one.
        ++m_SafeStopFailures;
        return;
    }
    const bool confirmed = SafeStop();
    ClosePort();
    AfxMessageBox(LoadResString(confirmed ? IDS_MACHINE_LOST_STOPPED
                                          : IDS_MACHINE_LOST_SPINDLE_UNCONFIRMED),
                  MB_OK | MB_ICONSTOP);
}

bool CAsciiLink::SafeStop()
{
    m_SafeStopping = 1;
    m_SafeStopFailures = 0;
    {
        // The abort flag is set: the spindle's run-down pause ends at once,
        // and no move is built.
        CAnswerRuleScope rule(kSafeStopAnswerRule, kSafeStopBudgetMs);
        g_JobRunning = 0;
        SendMachineStop();
    }
    m_SafeStopping = 0;
    return m_SafeStopFailures == 0 && g_BinLink.m_Port.IsOpen() && !g_BinLink.m_Port.HungUp();
}

bool CAsciiLink::SetUpLine(const char* name, int index, unsigned baud)
{
    CSerialPort& port = g_BinLink.m_Port;
    if (!port.Configure(baud)) {
        ClosePort();
        AfxMessageBox(SetupFailedText(name, baud));
        return false;
    }
    m_PortState = index;
    port.Purge();
    port.PulseRts(200, 300);
    return true;
}

int CAsciiLink::OpenPort()
{
    struct CDetecting {
        int& flag;
        explicit CDetecting(int& f) : flag(f) { flag = 1; }
        ~CDetecting() { flag = 0; }
    } detecting(m_Detecting);
    CAnswerRuleScope probing(kDetectionAnswerRule);
    int index = g_ComPortIndex;
    const char* name = ComPortName(index);
    CSerialPort& port = g_BinLink.m_Port;
    if (m_PortOpen)
        ClosePort();
    if (!name) {
        AfxMessageBox(WithName(IDS_PORT_OPEN_FAILED, "COM" + std::to_string(index + 1)));
        return 0;
    }
    if (!port.Open(name)) {
        g_BinLink.m_LastError = static_cast<std::uint32_t>(port.LastError());
        // The device and the system's cause: most often it is not another
        // program but a port that is not there (an adapter on another
        // device) or one the user may not open.
        AfxMessageBox(WithName(IDS_PORT_OPEN_FAILED, name) + "\n" + port.DevicePath() + ": " +
                      std::strerror(port.LastError()));
        return 0;
    }
    m_PortOpen = 1;
    if (!port.ReadSettings()) {
        ClosePort();
        AfxMessageBox("Error in get DCB settings");
        return 0;
    }
    int kindOnEntry = g_ControllerKind;
    if (g_ControllerKind == -1 || g_ControllerKind == 1) {
        if (!SetUpLine(name, index, g_BaudRate))
            return 0;
        g_ControllerKind = 1;
        bool answered = false;
        g_BinLink.QueryDone(&answered);
        if (answered) {
            g_BinLink.Cmd1F(292);
            g_BinLink.Cmd20(59);
            ReleaseMachineHalt();  // found anew: the last loss is over
            return 1;
        }
    }
    if (!SetUpLine(name, index, kAsciiBaud)) {
        g_ControllerKind = kindOnEntry;
        return 0;
    }
    g_ControllerKind = 0;
    CmdID();
    SendQuery();
    if (AwaitReplyText(15).find("id") != std::string::npos) {
        ReleaseMachineHalt();
        return 1;
    }
    g_ControllerKind = -1;
    ClosePort();
    return 0;
}

int CAsciiLink::OpenAnyPort()
{
    int configured = g_ComPortIndex;
    if (OpenPort())
        return 1;
    for (int index = 0; index < kPortCount; ++index) {
        if (index == configured)
            continue;
        g_ComPortIndex = index;
        if (OpenPort())
            return 1;
    }
    g_ComPortIndex = configured;
    m_PortState = -1;
    return 0;
}
