// The ASCII command link, through which every machine command of the program
// goes. For the ASCII controller each builder makes a text frame (EOT, "00",
// a two-digit code, STX, two letters, parameters, ETX or ENQ, XOR checksum)
// that Send or SendQuery then writes; for the binary controller the builder
// carries out the matching binary commands on g_BinLink itself.
#pragma once

#include <array>
#include <cstdint>
#include <string>

enum class EAnswer;

constexpr char ASCII_EOT = 0x04;
constexpr char ASCII_STX = 0x02;
constexpr char ASCII_ETX = 0x03;
constexpr char ASCII_ENQ = 0x05;
constexpr char ASCII_ACK = 0x06;
constexpr char ASCII_NAK = 0x15;

// The longest frame with its checksum that the controller takes.
constexpr std::size_t ASCII_MAX_FRAME = 63;
// The rate the ASCII controller listens at.
constexpr unsigned kAsciiBaud = 9600;
// The pauses of a question: after it goes out, then before its reply is
// read (the readiness "ID", the connection check "MP"), in milliseconds.
constexpr unsigned kQueryPauseMs = 12;
constexpr unsigned kReadyReplyPauseMs = 15;
constexpr unsigned kConnectedReplyPauseMs = 20;
constexpr int REPLY_FIELD_COUNT = 30;
// Where the position reply keeps what: X, Y, Z, the X, Y and Z idle flags
// (fields 3 to 5), the controller's status word (bit 0: the air pressure
// failed) and the busy flag, which carries the machine's pause button.
constexpr std::size_t REPLY_STATUS_WORD = 6;
constexpr std::size_t REPLY_BUSY_FLAG = 10;
constexpr std::size_t REPLY_BUFFER_SIZE = 256;

// The XOR of the bytes of `body`.
unsigned char AsciiChecksum(const std::string& body);

// Sets the spindle speed (rpm) through the machine parameters: the machine-
// parameter dialog installs it; without one the speed code stays as it is.
extern void (*g_SpindleSpeedSetter)(float rpm);

class CAsciiLink {
public:
    std::array<int, 3> m_HomingStarted{};  // X, Y, Z binary homing sent
    std::string m_Frame;
    std::string m_Body;
    unsigned char m_Checksum = 0;
    int m_PortOpen = 0;
    int m_DefaultSpeed = 0;
    int m_JobCode = 0;
    // g_MachineX, Y, Z, then the idle flags, the status word and the busy
    // flag (REPLY_STATUS_WORD above); a "zz" reply fills them in order.
    std::array<std::int32_t, REPLY_FIELD_COUNT> m_ReplyFields{};
    int m_PortState = -1;
    std::array<std::string, 2> m_SavedFrames;
    std::array<unsigned char, 2> m_SavedChecksums{};
    int m_CurrentSlot = 0;
    int m_ToolDown = 0;
    int m_PositionPollOff = 0;
    int m_ZZReceived = 0;
    std::array<int, 3> m_PSReceived{};
    int m_AwaitedPSAxis = 0;
    int m_MPReceived = 0;
    int m_IDReceived = 0;
    int m_AckFlag = 0;
    std::string m_ReplyCode = "  ";
    std::string m_ZZText;  // at most 20 characters kept
    std::array<float, 3> m_PSValues{};
    std::string m_MPText;  // at most 9 characters kept
    std::string m_IDText;  // at most 9 characters kept
    // An unfinished reply frame kept between reads, and the reads spent on it.
    std::string m_ReplyBuffer;
    int m_ReplyAttempts = 0;
    // Binary homing in progress (a second request meanwhile does nothing).
    int m_ZHomingRunning = 0;
    int m_XYHomingRunning = 0;
    // How long a query reply may take to complete after the fixed pause.
    unsigned m_ReplyTimeoutMs = 100;

    // ---- Port level (ASCII road only; 0 on the binary road) ----
    int WriteBytes(const void* buf, unsigned n);
    unsigned ReadBytes(void* buf, unsigned n);
    // Reads the queued bytes, at most size - 1, and ends them with a 0.
    unsigned ReadAvailable(char* buf, unsigned size);
    void Drain();

    // ---- Sending ----
    // A command frame goes out and its acknowledgement is read: a refusal,
    // noise or silence sends it again; when that never gets it through, or
    // the line is gone, the controller is given up (ControllerLost) and 0
    // returned, so a job never goes on past a step the machine did not take.
    int Send();
    int SendQuery();
    int SendText(int digit, const char* text);
    static unsigned char Checksum(const char* body);

    // ---- Builders ----
    // Any command of the language: `code` is the two-digit frame code,
    // `letters` and `params` the body before its terminator.
    const char* BuildCommand(const char* code, const char* letters, const std::string& params,
                             bool query);
    const char* CmdHS1(float z);
    const char* CmdHS2(float x, float y);
    const char* CmdHS3(float x, float y, float z);
    const char* CmdSP1(float z);
    const char* CmdSP2(float x, float y);
    const char* CmdSP3(float x, float y, float z);
    const char* CmdOutput(int output, int state);
    const char* CmdVA2(float x, float y);
    const char* CmdVA3(float x, float y, float z);
    const char* CmdMA1(float z);
    const char* CmdMA2(float x, float y);
    const char* CmdMA3(float x, float y, float z);
    const char* CmdMR2(float x, float y);
    const char* CmdMR3(float x, float y, float z);
    const char* CmdST3();
    const char* CmdHM1();
    const char* CmdHM2();
    const char* CmdDL3();
    const char* CmdEL3();
    const char* CmdCO();
    const char* CmdCT();
    const char* CmdCA(float centreX, float centreY, float angle);
    const char* CmdAC1(float value);
    const char* CmdAC2(float value);
    const char* CmdEB(int on);
    const char* CmdLM(int digit);
    const char* CmdER(int digit);
    const char* CmdZZ();
    int CmdMP();
    int CmdPS(int digit);
    int CmdID();
    void SetDefaultSpeed();
    void SetSpeed(float mmPerSecond);

    // ---- Replies and readiness ----
    int ReadReply();
    bool IsReady();
    // 1 ready, 0 busy, -1 when the controller gave no answer at all. A
    // binary controller busy with its axes at rest is judged where it
    // stands while a job is watched (machine_watch.h).
    int ReadyState();
    bool CheckConnected();
    // 1 connected, 0 answered otherwise, -1 when no answer came.
    int ConnectedState();
    // Reads the answer to a command frame already sent: true for an ACK
    // within one attempt of the answer rule.
    bool WaitAck();
    int ParseZZReply(const char* text);
    int SaveFrame();
    int ResendSaved();

    // ---- Detection ----
    // Opens the port of g_ComPortIndex and finds which controller answers.
    int OpenPort();
    // Tries the configured port, then every other one; on success the port
    // that answered becomes g_ComPortIndex, on failure it is kept.
    int OpenAnyPort();
    // Closes the port and forgets the controller's port.
    void ClosePort();
    // The controller is gone: its line hung up, a write could not go out, a
    // wait heard nothing from it, or a frame did not get through by the
    // answer rule. The abort flag stops the running work; as far as the
    // line still carries frames, the axes are stopped and the spindle and
    // the drives switched off (SafeStop); the port is closed so that nothing
    // more is sent until detection finds the controller again, and the
    // operator is told once, and whether the machine confirmed the spindle
    // and the drives off. Does nothing during detection, whose probes fail
    // as a matter of course. During a program upload it only closes the
    // port: the upload says itself that it failed.
    void ControllerLost();
    // The stop sent to a controller about to be given up: a few short tries
    // of each frame, bounded in time (machine_wait.h). True when the
    // controller acknowledged every frame of it.
    bool SafeStop();
    // 1 while SafeStop runs, and the frames of it that failed.
    int m_SafeStopping = 0;
    int m_SafeStopFailures = 0;
    // 1 while OpenPort probes the line.
    int m_Detecting = 0;
    // 1 while a program goes to the controller family that runs programs
    // from its own memory (program_upload.h).
    int m_Uploading = 0;
    // The controller's answer to a command frame within `windowMs`, by the
    // answer rule (machine_wait.h); `asked`: the question whether the frame
    // was heard is out.
    EAnswer ReadFrameAnswer(unsigned windowMs, bool asked);

private:
    bool AsciiRoad() const;
    // The first whole reply frame in `text` whose code starts it, without
    // STX and ETX; false when there is none.
    static bool ReplyFrame(const std::string& text, const char* code, std::string& frame);
    const char* Build(const char* code, const std::string& body, bool query);
    const char* BuildMove(const char* code, const char* letters, const std::string& params);
    // ControllerLost when the port reported that its line hung up.
    void NoticeHangUp();
    // Writes `wire` (a command frame with its checksum) until the controller
    // acknowledges it; see Send.
    int SendAcknowledged(const std::string& wire);

    std::string ReadQueuedText(std::size_t limit);
    std::string AwaitReplyText(unsigned pauseMs);
    int ReadReplyStep();
    int ReadReplyBinary();
    void OutputBinary(int output, int state);
    void SpindleOnBinary();
    void SpindleOffBinary();
    void HomeZBinary();
    void HomeXYBinary();
    bool WaitIdleForMove(unsigned char axisMask);
    // Sets the line up for one detection attempt; on failure the port is
    // closed and the operator told why.
    bool SetUpLine(const char* name, int index, unsigned baud);
};

// The port names the program offers, "COM1" to "COM10".
const char* ComPortName(int index);
