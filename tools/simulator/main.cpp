// ordune-simulator: a controller on a pseudo-terminal. Prints the device to
// point the program at and how to do it (ORDUNE_COM1=<device>), then logs
// every command it decodes until interrupted or until its standard input
// closes; lines typed on it give the machine's own faults or touch the
// height detector. A flat board lies under the tool unless --surface lays
// another.
#include "controller_simulator.h"
#include "sim_upload.h"

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <poll.h>
#include <unistd.h>

namespace {

// The board under the tool when no --surface is given.
constexpr std::int32_t kBoardSurfaceZ = CControllerSimulator::kProgramBoardSurfaceZ;

volatile std::sig_atomic_t g_Interrupted = 0;

void OnSignal(int) { g_Interrupted = 1; }

void Usage()
{
    std::fprintf(stderr,
                 "usage: ordune-simulator [--binary | --ascii] [--baud N] [--time-scale X]\n"
                 "  --binary       answer as the binary controller (default, 115200 baud)\n"
                 "  --ascii        answer as the ASCII controller (9600 baud)\n"
                 "  --upload       take program uploads as the TQ615 controller does\n"
                 "  --baud N       the rate the controller listens at\n"
                 "  --time-scale X move time factor: 1 real time, 0 moves complete at once\n"
                 "  --surface Z0,SX,SY[,WARP,SPANX,SPANY]  a board under the probe: Z at 0,0,\n"
                 "                 Z per pulse along X and Y, a dome WARP pulses high over SPANX x SPANY\n"
                 "                 (without it a flat board lies at Z %d)\n",
                 static_cast<int>(kBoardSurfaceZ));
}

// Waits until interrupted or until standard input closes. Each line read
// meanwhile goes to `onLine` (without its line end), when there is one.
void WaitForTheEnd(const std::function<void(const std::string&)>& onLine = {})
{
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    // A terminal is read only for the lines typed into it; other input
    // closing ends the run.
    const bool terminal = isatty(STDIN_FILENO);
    bool watchStdin = !terminal || onLine;
    std::string pending;
    while (!g_Interrupted) {
        pollfd p{STDIN_FILENO, POLLIN, 0};
        if (watchStdin && ::poll(&p, 1, 200) > 0) {
            char buf[256];
            const ssize_t got = ::read(STDIN_FILENO, buf, sizeof buf);
            if (got <= 0) {
                if (!terminal)
                    break;
                watchStdin = false;  // end of a terminal's input: Ctrl-C ends
                continue;
            }
            pending.append(buf, static_cast<std::size_t>(got));
            for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
                std::string line = pending.substr(0, end);
                pending.erase(0, end + 1);
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                if (onLine)
                    onLine(line);
            }
        } else if (!watchStdin) {
            ::usleep(200000);
        }
    }
}

// What a line typed on standard input does: the operator touches the height
// detector, or the machine has a fault of its own.
void MachineEvent(CControllerSimulator& simulator, const std::string& line)
{
    if (line == "touch")
        simulator.TouchDetector();
    else if (line == "reset")
        simulator.PowerDip();
    else if (line == "limit")
        simulator.TripLimitSwitch();
    else if (line == "estop")
        simulator.SetEmergencyStop(true);
    else if (line == "release")
        simulator.SetEmergencyStop(false);
    else if (!line.empty())
        std::fprintf(stderr, "ordune-simulator: type touch, reset, limit, estop or release\n");
}

int RunUploadController()
{
    CUploadControllerSim controller;
    controller.SetPacketSink([](const CUploadControllerSim::Packet& packet) {
        const bool run = packet.command == 0xEC;
        std::printf("%s\n", run ? "run" : CUploadControllerSim::Describe(packet).c_str());
        std::fflush(stdout);
    });
    if (!controller.Start()) {
        std::fprintf(stderr, "ordune-simulator: cannot open a pseudo-terminal\n");
        return 1;
    }
    const char* device = controller.PortPath().c_str();
    std::printf("%s\n", device);
    std::printf("# Point the program at it: start it with ORDUNE_COM1=%s, choose the\n"
                "# machine model TQ615 and send a program with Machining centre > Upload.\n"
                "# Every packet taken is listed below.\n",
                device);
    std::fflush(stdout);
    WaitForTheEnd();
    controller.Stop();
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    CControllerSimulator::Kind kind = CControllerSimulator::Kind::Binary;
    unsigned baud = 0;
    double scale = 1.0;
    CSimSurface surface;
    bool hasSurface = false;
    bool upload = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--upload")) {
            upload = true;
        } else if (!std::strcmp(argv[i], "--binary")) {
            kind = CControllerSimulator::Kind::Binary;
        } else if (!std::strcmp(argv[i], "--ascii")) {
            kind = CControllerSimulator::Kind::Ascii;
        } else if (!std::strcmp(argv[i], "--baud") && i + 1 < argc) {
            baud = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        } else if (!std::strcmp(argv[i], "--time-scale") && i + 1 < argc) {
            scale = std::strtod(argv[++i], nullptr);
        } else if (!std::strcmp(argv[i], "--surface") && i + 1 < argc &&
                   ParseSurface(argv[i + 1], surface)) {
            hasSurface = true;
            ++i;
        } else {
            Usage();
            return 2;
        }
    }
    if (upload)
        return RunUploadController();
    CControllerSimulator simulator;
    simulator.SetTimeScale(scale);
    if (hasSurface)
        simulator.SetSurfaceShape(surface);
    else
        simulator.SetSurface(kBoardSurfaceZ);
    simulator.SetLogSink([](const std::string& line) {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    });
    if (!simulator.Start(kind, baud)) {
        std::fprintf(stderr, "ordune-simulator: cannot open a pseudo-terminal\n");
        return 1;
    }
    const std::string boardText =
        hasSurface ? std::string("The board of --surface lies under the tool")
                   : "A flat board lies under the tool at Z " + std::to_string(kBoardSurfaceZ) +
                         " pulses (15 mm below the homed\n# top at 200 pulses/mm)";
    // The device comes first and alone on its line, for scripts that read it.
    const char* device = simulator.PortPath().c_str();
    std::printf("%s\n", device);
    std::printf("# Point the program at it: start it with ORDUNE_COM1=%s (for example\n"
                "#   ORDUNE_COM1=%s scripts/run) and keep COM1 in File > System settings.\n"
                "# The machining tool bar's Home button connects and homes; Machine >\n"
                "# Move control then jogs. Every command heard is listed below.\n"
                "# Every job first opens the Detector Test window: type touch (and Enter)\n"
                "# to touch the height detector to the tool; the window then says\n"
                "# Succeeded and its OK starts the job.\n"
                "# %s; the touch-offs of the jobs find it.\n"
                "# Type reset, limit, estop or release (and Enter) for a controller that\n"
                "# resets, a limit switch, the emergency stop pressed or let go.\n",
                device, device, boardText.c_str());
    std::fflush(stdout);
    WaitForTheEnd([&simulator](const std::string& line) { MachineEvent(simulator, line); });
    simulator.Stop();
    return 0;
}
