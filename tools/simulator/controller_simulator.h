// A machine controller on a pseudo-terminal, for trying the machine link
// without a machine. It answers as the binary controller (frames of 0xFF,
// checksum, command byte and big-endian payload, accepted with 0xF0) or as
// the ASCII controller (EOT "00" code STX body ETX/ENQ with an XOR checksum,
// acknowledged with ACK or NAK), keeps the axis counters, outputs, drives and
// spindle, moves the axes in pulses at the set speeds, reports its home
// switches, the surface probe and its pause button, and logs every command
// it decodes. Faults can be asked for: refused, dropped, garbled, delayed or
// split replies, a line of noise, or a controller that goes away. It runs in
// a thread of its own.
#pragma once

#include "sim_pty.h"
#include "sim_surface.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

class CControllerSimulator : public CSimLineEnd {
public:
    enum class Kind { Binary, Ascii };

    struct Axis {
        std::int64_t from = 0;
        std::int64_t to = 0;
        double startMs = 0.0;
        double durationMs = 0.0;
    };

    struct State {
        std::array<std::int32_t, 4> position{};  // X, Y, Z, 4th in pulses
        std::array<bool, 4> moving{};
        std::array<bool, 4> homed{};             // reached its home switch
        std::array<int, 4> homings{};            // homings ended since the start
        int limitSwitches = 0;                   // limit switches met since the start
        std::uint16_t outputs = 0;               // binary output word
        std::array<int, 10> asciiOutputs{};      // ASCII outputs by number
        bool drivesEnabled = false;
        bool spindleOn = false;
        std::array<double, 4> speed{};           // pulses per second
        std::array<bool, 3> homeSwitch{};        // X, Y, Z switch pressed
        bool probeTouched = false;
        bool contactStop = false;                // Z stops where the probe touches
    };

    CControllerSimulator() = default;
    ~CControllerSimulator() override;
    CControllerSimulator(const CControllerSimulator&) = delete;
    CControllerSimulator& operator=(const CControllerSimulator&) = delete;

    // Opens a pseudo-terminal and starts answering as `kind` at `baud` (0:
    // 115200 for the binary controller, 9600 for the ASCII one). Bytes sent
    // while the line runs at another rate are noise to the controller.
    bool Start(Kind kind, unsigned baud = 0);
    void Stop();
    const std::string& PortPath() const override { return m_Pty.path; }
    Kind GetKind() const { return m_Kind; }
    Account Serve(int waitMs) override;

    // The clock that moves and delayed answers run by, in milliseconds: the
    // wall clock unless a test drives its own.
    void SetClock(std::function<double()> clock);
    // How long moves take: 1.0 the clock's time at the set speeds, 0 at once.
    void SetTimeScale(double scale);
    // While held, started moves stay in progress.
    void HoldMotion(bool hold);
    void SetInputs(std::uint8_t in4, std::uint8_t in5, std::uint8_t in6);
    // The probe input held touched by hand ("er3", input '6' bit 1 low).
    void SetProbe(bool touched);
    // The board surface under the probe: the probe touches while Z (which
    // grows downward) is at `z` or below it, and with the contact stop on
    // (ASCII "EL", binary 0x02 with a non-zero value) a Z move down stops
    // there. ClearSurface takes the board away.
    void SetSurface(std::int32_t z);
    void ClearSurface();
    // A shaped surface instead of a flat one (sim_surface.cpp), and every
    // Z move that ended below it since the start (X, Y, Z and the depth).
    void SetSurfaceShape(const CSimSurface& shape);
    std::vector<CSimCut> Cuts();
    // Every move made with the tool below the surface while the spindle
    // stands still: a tool pushed into the board or dragged through it.
    // Where it began and ended (X, Y, Z pulses) and the deepest it stood
    // below the surface at either end.
    struct StillToolMove {
        std::array<std::int32_t, 3> from{};
        std::array<std::int32_t, 3> to{};
        double depth = 0.0;
        std::size_t logLine = 0;  // the log's length when it was made
    };
    std::vector<StillToolMove> StillToolMoves();
    // The machine's pause button: reported as busy (binary status bit 6)
    // and in the eleventh number of the ASCII position reply.
    void SetPauseButton(bool held);
    // The air supply failed: bit 0 of the status word, the seventh number
    // of the ASCII position reply.
    void SetAirPressureFault(bool failed);
    void SetPosition(int axis, std::int32_t value);

    // Faults of the machine itself (sim_machine_faults.cpp).
    // The controller resets, as after a dip in its supply: the axes stop and
    // its counters read 0 where they stand, its outputs, drives, speeds and
    // contact stop are back to their power-up state, the replies it owed and
    // the bytes it had half read are lost; it answers again at once.
    void PowerDip();
    // A limit switch: the axes stop where they stand, the counters keep
    // counting true, and the controller takes the next commands as ever.
    void TripLimitSwitch();
    // The same met by the next move the controller is told to make: it
    // stops half way (for a test whose moves take no time).
    void TripLimitSwitchOnNextMove();
    // The same met by the next plunge: a move down into the board.
    void TripLimitSwitchOnNextPlunge();
    // The emergency stop pressed (held) or released: while held the axes
    // stand, the spindle, every output and the drives are off and stay off,
    // moves are taken but not made, and the controller reports itself
    // paused (binary status bit 6, the ASCII position reply's pause field).
    void SetEmergencyStop(bool held);

    // The operator at the machine (sim_operator.cpp): the height detector
    // touched to the tool by hand and let go again. The press lasts until
    // the controller has once answered a question about the probe (binary
    // input '6', ASCII "ER" or Z's "LM") with it pressed, as a hand holds
    // it until the window says it was seen.
    void TouchDetector();
    // Where the program ordune-simulator lays its flat board when it is not
    // given one (Z pulses below the homed top: 15 mm at 200 pulses/mm). The
    // touch-off of every job starts at the model's top height (6 mm on the
    // shipped model, 12 to 16 mm on most others) and goes 25 mm further
    // down, so it reaches the board from each, and the depths the jobs cut
    // stay inside the shipped model's 18 mm of Z travel. The library itself
    // lays no board until asked.
    static constexpr std::int32_t kProgramBoardSurfaceZ = 3000;

    // Faults for the next frames (each counts down per frame heard).
    void RefuseNext(int frames);   // binary: a refusing byte; ASCII: NAK
    void DropNext(int frames);     // not heard at all: no answer, no effect
    // The next position answer (binary: a wrong checksum) or reply frame
    // (ASCII: its text overwritten) is corrupt.
    void GarbleNextAnswer();
    void DelayNextReply(unsigned milliseconds);
    void SplitNextReply(unsigned gapMilliseconds);  // two parts, a gap between
    // From now on every burst of bytes heard is answered with 1 to 16 random
    // bytes (a generator seeded with `seed`) and nothing is decoded: a line
    // that only carries noise.
    void AnswerWithNoise(std::uint32_t seed);
    // The same for `milliseconds` of the clock from now: a burst of noise on
    // the line, after which the controller answers again.
    void AnswerWithNoiseFor(std::uint32_t seed, unsigned milliseconds);
    // The next reply goes out twice.
    void DuplicateNextReply();
    // The next reply of more than one byte (an answer with data, an ASCII
    // reply frame) loses its last byte.
    void TruncateNextAnswer();
    // The controller goes away when it next hears anything: its side of the
    // pseudo-terminal is closed, unanswered, as when its power is cut or its
    // USB adapter is pulled. Stop() does the same at once.
    void HangUpOnNextFrame();

    State GetState();
    std::vector<std::string> Log();
    // ClearLog also forgets the commanded moves below.
    void ClearLog();
    // Every move the controller was told to make, as absolute targets
    // (pulses) of the axes it drives, whether its frame named the target
    // or a distance from where the axes stood: the two protocols' jobs can
    // be compared move by move. A Z move that the contact stop ends at the
    // surface keeps the target it was given; homing is not a commanded move.
    struct CommandedMove {
        std::array<std::int64_t, 4> target{};
        std::array<bool, 4> axes{};
    };
    std::vector<CommandedMove> CommandedMoves();
    // Times the contact stop was switched on.
    int ContactStopArmings();
    // Every byte heard, in order, also those ignored.
    std::vector<unsigned char> Received();
    // Called with every log line as it is written (from the simulator thread).
    void SetLogSink(std::function<void(const std::string&)> sink);

    // Drilled holes (sim_drill.cpp): where X and Y stood each time Z went
    // down past `level` (pulses, growing downward) after the table had moved,
    // so the pecks of one hole count once. Nothing is recorded until a
    // level is set.
    void SetDrillLevel(std::int32_t level);
    std::vector<std::array<std::int32_t, 2>> DrilledPositions();
    void ClearDrilledPositions();

    // What was cut (sim_cut.cpp): the XY moves made while the spindle runs
    // and Z stands at or below `level` (pulses, growing downward), each with
    // the number of plunges past that level so far, so the moves of one
    // chain share a number. Nothing is recorded until a level is set.
    struct ToolPathMove {
        std::array<std::int32_t, 2> from{};
        std::array<std::int32_t, 2> to{};
        std::int32_t z = 0;              // where Z stood while the table moved
        bool arc = false;                // an arc command ("CA") made it
        std::array<double, 2> centre{};  // the arc's centre and sweep (degrees)
        double sweep = 0.0;
        int plunge = 0;
    };
    void SetCutLevel(std::int32_t level);
    // The machine's clock (seconds since the start), whatever the time
    // scale (sim_motion.cpp): every move ramped from rest to rest with the
    // acceleration and speed it was given (a line or an arc along its
    // length at the X speed, Z at its own speed, homing at the homing
    // speed), every character on the line at the controller's baud rate
    // while the axes stand, and the time the machine stands idle on the
    // simulator's clock between them (the program's pauses and dwells).
    double MachineSeconds();
    std::vector<ToolPathMove> ToolPath();
    int Plunges();
    void ClearToolPath();

private:
    struct Outgoing {
        double dueMs;
        std::vector<unsigned char> bytes;
    };

    void Run();
    double NowMs() const;
    void Advance(double now);
    bool LineAtOurRate();
    void HandleBytes(const unsigned char* data, std::size_t n);
    void HandleBinary();
    void HandleAscii();
    void ExecuteBinary(unsigned char command, const std::vector<unsigned char>& payload);
    void ExecuteAscii(const std::string& code, const std::string& body, bool query);
    void ReplyBinary(std::vector<unsigned char> bytes, bool isAnswerData = false);
    void ReplyAscii(std::vector<unsigned char> bytes, bool isFrame);
    void Queue(std::vector<unsigned char> bytes);
    void StartMove(int axis, std::int64_t target, double durationMs);
    void MoveAxes(const std::array<std::int64_t, 4>& target, std::array<bool, 4> axes,
                  bool commanded = true);
    void StopAxes();
    std::int32_t PositionOf(int axis, double now) const;
    bool AnyMoving() const;
    std::uint8_t StatusByte() const;
    std::uint8_t MovingBits() const;
    // A home switch is pressed while its axis stands beyond home (below 0):
    // homing drives up to the switch, backs off and counts 0 there.
    bool SwitchPressed(int axis, double now) const;
    bool ProbeTouched(double now) const;
    std::uint8_t InputByte(int index, double now) const;
    std::string PositionReport(double now) const;
    // A Z move down with the contact stop on ends at the surface.
    std::int64_t StopAtSurface(std::int64_t from, std::int64_t to) const;
    void AddLog(const std::string& line);
    double SurfaceAt(double x, double y) const;
    std::int32_t SurfaceZHere(double now) const;
    void RecordCut(double now, const std::array<std::int64_t, 4>& target,
                   const std::array<bool, 4>& axes, bool touched);
    void RecordStillTool(double now, const std::array<std::int64_t, 4>& target,
                         const std::array<bool, 4>& axes);
    bool SpindleRunning() const;
    // Whether the contact stop senses the tool on the surface. A spinning
    // tool is not sensed (drilling goes into the board while the contact
    // stop stays on), except through the binary drive's spindle-speed
    // sense, which answers at the drive's slowest speed: the one the
    // touch-off of a spindle that turns for it runs at.
    bool ContactSensesTool() const;
    // The probe's state was just told to the program: a hand's touch ends.
    void ProbeReported();
    bool m_TouchHeld = false;
    // A move is starting: a plunge past the drill level records a hole.
    void NoteDrilling(const std::array<std::int64_t, 4>& target, std::array<bool, 4> axes,
                      double now);

    Kind m_Kind = Kind::Binary;
    unsigned m_Baud = 115200;
    CSimPty m_Pty;
    std::thread m_Thread;
    bool m_Stop = false;

    std::mutex m_Mutex;
    std::vector<unsigned char> m_Input;
    std::vector<unsigned char> m_Received;
    std::deque<Outgoing> m_Outgoing;
    std::vector<std::string> m_Log;
    std::function<void(const std::string&)> m_Sink;
    std::function<double()> m_Clock;
    std::size_t m_Heard = 0;  // bytes read from the line since the start
    std::size_t m_Said = 0;   // bytes written to it

    double m_TimeScale = 1.0;
    bool m_Hold = false;
    std::array<Axis, 4> m_Axes{};
    std::array<int, 4> m_Homing{};  // 1 while the axis homes
    std::array<int, 4> m_Homings{};
    int m_LimitSwitches = 0;
    // What each counter reads where its axis's home switch is: a counter
    // loaded with a value ('$', '%', '&', 'O') moves no axis, and homing
    // runs the axis to the switch.
    std::array<std::int64_t, 4> m_CounterOffset{};
    std::array<bool, 4> m_Homed{};
    std::array<double, 4> m_Speed{{4000.0, 4000.0, 2000.0, 4000.0}};
    double m_HomeSpeed = 4000.0;
    std::uint16_t m_Outputs = 0;
    std::array<int, 10> m_AsciiOutputs{};
    bool m_DrivesEnabled = false;
    std::uint8_t m_Inputs[3] = {0, 0, 0};
    bool m_Probe = false;
    bool m_HasSurface = false;
    std::int32_t m_SurfaceZ = 0;
    bool m_ContactStop = false;
    int m_ContactStopArmings = 0;
    std::vector<CommandedMove> m_Commanded;
    bool m_PauseButton = false;
    bool m_EmergencyStop = false;
    bool m_LimitOnNextMove = false;
    bool m_LimitOnNextPlunge = false;
    bool m_AirPressureFault = false;
    std::int32_t m_LastLoad = 0;

    int m_Refuse = 0;
    int m_Drop = 0;
    bool m_Garble = false;
    unsigned m_Delay = 0;
    int m_SplitGap = -1;
    bool m_Noise = false;
    double m_NoiseUntil = -1.0;  // noise ends at this time; < 0: never
    bool m_Duplicate = false;
    bool m_Truncate = false;
    std::mt19937 m_NoiseSource;
    bool m_HangUpOnNext = false;
    bool m_HasShape = false;
    CSimSurface m_Shape;
    std::vector<CSimCut> m_Cuts;
    std::vector<StillToolMove> m_StillToolMoves;
    std::int32_t m_DrillLevel = 0;
    bool m_RecordDrilling = false;
    bool m_TableMovedSinceHole = true;
    std::vector<std::array<std::int32_t, 2>> m_Drilled;
    // The binary arc (sim_arc.cpp): `target` (holding the start) becomes
    // where the arc ends; the centre and end are relative to the start.
    void BinaryArc(bool counterClockwise, std::array<std::int64_t, 4>& target, std::int32_t centreX,
                   std::int32_t centreY, std::int32_t endX, std::int32_t endY);
    // The cut record.
    void NoteArc(double centreX, double centreY, double sweep);
    void NoteCutting(const std::array<std::int64_t, 4>& target, std::array<bool, 4> axes,
                     double now);
    // The machine's clock (sim_motion.cpp). MoveSeconds is how long a move
    // to `target` takes on the machine (at `speedOverride` pulses/s when
    // that is above 0, else at the axes' speeds). The clock runs on by the
    // time the simulator's clock passes (AccountIdle), by characters on the
    // line (CountLine), and, when the program asks the controller anything,
    // to the end of the moves under way (AwaitMotion: what it asks about is
    // a machine that has done what it was told, as the program that waits
    // for a move sees it). A move starts when its axes are free (CountMove),
    // so moves of other axes run side by side; StopMotion ends them now.
    double MoveSeconds(const std::array<std::int64_t, 4>& target, std::array<bool, 4> axes,
                       double now, double speedOverride = 0.0) const;
    void CountMove(std::array<bool, 4> axes, double seconds, double now);
    void CountLine(std::size_t characters, double now);
    void AccountIdle(double now);
    void AwaitMotion(double now);
    void StopMotion(double now);
    void RestartClockMarks();
    double m_MachineSeconds = 0.0;
    std::array<double, 4> m_AxisFreeAt{};  // machine seconds at which each axis ends its move
    bool m_ClockStarted = false;
    double m_ClockMarkMs = 0.0;   // the simulator's clock up to which the machine's is counted
    // Pulses/s^2 of X, Y, Z and the 4th axis, as the controller powers up.
    static constexpr std::array<double, 4> kPowerUpAcceleration{{125000.0, 125000.0, 40000.0, 125000.0}};
    std::array<double, 4> m_Acceleration = kPowerUpAcceleration;
    std::int32_t m_CutLevel = 0;
    bool m_RecordCuts = false;
    bool m_PendingArc = false;
    std::array<double, 2> m_ArcCentre{};
    double m_ArcSweep = 0.0;
    int m_Plunges = 0;
    std::vector<ToolPathMove> m_ToolPath;
};
