// A host for tests: message boxes answered from a queue, every shown text
// recorded, a pump that can act (press STOP, answer later), timers fired by
// hand and a clock that only moves when told to or when the code sleeps.
#pragma once

#include "platform/font_choice.h"
#include "platform/host.h"

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CScriptedHost : public CHost {
public:
    CScriptedHost() = default;
    // Dialogs that outlive the host (the program-wide ones) forget it.
    ~CScriptedHost() override;
    struct Box {
        std::string text;
        std::string caption;
        unsigned type;
        int answer;
    };

    // Answers for the next boxes, in order. A box with no queued answer takes
    // its first button and is counted in UnansweredBoxes().
    void QueueAnswer(int answer) { m_Answers.push_back(answer); }
    void DropQueuedAnswers() { m_Answers.clear(); }
    // Called with each box's text as it is shown, before it is answered.
    void OnBox(std::function<void(const std::string&)> action) { m_BoxAction = std::move(action); }
    // What the user does in the next modal dialog: the script sets controls
    // by id and presses buttons. A dialog that is still open after its script,
    // or that has no script, is cancelled and counted in UnansweredDialogs().
    // With a template id the dialog must be that one.
    void QueueDialog(std::function<void(CDialog&)> script, unsigned templateId = 0)
    {
        m_Dialogs.push_back({templateId, std::move(script)});
    }
    // Forgets the dialog scripts no dialog took.
    void DropQueuedDialogs() { m_Dialogs.clear(); }
    // What the user picks in the next file chooser: the paths, or nothing
    // (cancel). A chooser with no queued answer is cancelled.
    void QueueFileChoice(std::vector<std::string> paths) { m_FileChoices.push_back(std::move(paths)); }
    void QueueFileCancel() { m_FileChoices.push_back({}); }
    // What the next font chooser answers: a font, or (nothing queued, or a
    // queued cancel) a cancel.
    void QueueFont(const CFontChoice& font) { m_Fonts.push_back(font); }
    void QueueFontCancel() { m_Fonts.push_back(std::nullopt); }
    struct FileRequest {
        bool save;
        std::string filter;
        std::string initialPath;
        bool multiple;
    };
    const std::vector<FileRequest>& FileRequests() const { return m_FileRequests; }
    // Who answers what nothing was queued for, in place of the first button,
    // the cancel and the cancelled chooser (still counted as unanswered):
    // an operator who acts at random. Empty functions restore the defaults.
    void AnswerUnscripted(std::function<int(unsigned type)> box, std::function<void(CDialog&)> dialog,
                          std::function<std::vector<std::string>(const FileRequest&)> files)
    {
        m_UnscriptedBox = std::move(box);
        m_UnscriptedDialog = std::move(dialog);
        m_UnscriptedFiles = std::move(files);
    }

    // Called on every pump with the pump's number (1, 2, ...).
    void OnPump(std::function<void(int)> action) { m_PumpAction = std::move(action); }
    void FireTimer(unsigned id);
    bool HasTimer(unsigned id) const { return m_Timers.count(id) != 0; }
    // Moves the clock on without sleeping.
    void Advance(unsigned milliseconds) { m_Clock += milliseconds; }
    // With `keep`, the host notes the clock at each pump and tells work in
    // pieces that it last pumped then, so that such work pumps once the test
    // has moved the clock a frame on; without (as it starts), it tells the
    // clock's reading now, and such work never pumps of its own accord.
    void KeepPumpTicks(bool keep) { m_KeepPumpTicks = keep; }
    // Sleeping in a test costs nothing but moves the clock, after which
    // `action` lets whatever the test simulates catch up with it. The clock
    // may be read from any thread.
    void OnSleep(std::function<void()> action) { m_SleepAction = std::move(action); }

    const std::vector<Box>& Boxes() const { return m_Boxes; }
    std::vector<std::string> BoxTexts() const;
    const std::vector<std::string>& StatusTexts() const { return m_StatusTexts; }
    int UnansweredBoxes() const { return m_Unanswered; }
    int UnansweredDialogs() const { return m_UnansweredDialogs; }
    // The modeless dialog of that template created last (null when none):
    // for a pump action to press its buttons while the code runs; the
    // pointer is good only while the dialog lives.
    CDialog* Modeless(unsigned templateId) const
    {
        auto it = m_Modeless.find(templateId);
        return it == m_Modeless.end() ? nullptr : it->second;
    }
    // The modeless dialog of that template while it is open, else null: a
    // pump action may press its buttons at any pump, also between the
    // windows of a long run.
    CDialog* LiveModeless(unsigned templateId) const
    {
        auto it = m_Live.find(templateId);
        return it == m_Live.end() ? nullptr : it->second;
    }
    // Every modeless dialog open now, by template (the pointers are good
    // only while the dialogs live).
    std::vector<CDialog*> LiveModelessDialogs() const
    {
        std::vector<CDialog*> open;
        for (const auto& [id, dialog] : m_Live)
            open.push_back(dialog);
        return open;
    }
    // From the pump-th pump of the queue on, the first pump that finds the
    // window `templateId` open presses its Cancel, once; `pressed` tells
    // whether it has (it must outlive the calculation that pumps).
    void CancelAtPump(int pump, unsigned templateId, bool& pressed);
    // From now on, the number (from 1) of every pump of the queue that
    // finds the window `templateId` open goes to `open`.
    void RecordPumpsWith(unsigned templateId, std::vector<int>& open);
    // Template ids of every dialog shown, modal or modeless, in order.
    const std::vector<unsigned>& DialogsShown() const { return m_DialogsShown; }
    int Pumps() const { return m_Pumps; }
    int Beeps() const { return m_Beeps; }
    int WaitCursorDepth() const { return m_WaitDepth; }

    // Whether the main window takes the operator's input: the input holds
    // and the progress windows turn it off and on as on screen.
    bool IsMainWindowEnabled() override { return m_MainWindowEnabled; }
    void EnableMainWindow(bool enable) override { m_MainWindowEnabled = enable; }
    // Whether a click or key would reach the main window now: it takes
    // input and no modal dialog runs (work that a dialog's button started
    // pumps with the dialog still over the window).
    bool MainWindowReachable() const { return m_MainWindowEnabled && m_ModalDepth == 0; }
    // Whether a modal dialog runs: the window system lets no close of the
    // main window through then, held input or not.
    bool ModalDialogRuns() const { return m_ModalDepth > 0; }

    int MessageBox(const std::string& text, const std::string& caption, unsigned type) override;
    void Beep(unsigned, unsigned) override { ++m_Beeps; }
    void MessageBeep(unsigned) override { ++m_Beeps; }
    void BeginWaitCursor() override { ++m_WaitDepth; }
    void EndWaitCursor() override { --m_WaitDepth; }
    void SetStatusText(const std::string& text) override { m_StatusTexts.push_back(text); }
    void PumpMessages() override;
    // Every time long work asks: the pumps a test counts stay where the
    // calculation's steps put them, however fast the machine runs.
    bool PumpDue() override { return true; }
    void Sleep(unsigned milliseconds) override;
    std::uint32_t GetTickCount() override { return m_Clock; }
    std::uint32_t LastPumpTick() override { return m_KeepPumpTicks ? m_PumpedAt.load() : m_Clock.load(); }
    unsigned SetTimer(unsigned id, unsigned milliseconds, std::function<void()> callback) override;
    void KillTimer(unsigned id) override { m_Timers.erase(id); }
    void RunModalDialog(CDialog& dialog) override;
    bool CreateModelessDialog(CDialog& dialog) override;
    bool GetOpenFileName(const std::string& filter, const std::string& initialPath, bool multiple,
                         std::vector<std::string>& paths) override;
    bool GetSaveFileName(const std::string& filter, const std::string& initialPath,
                         std::string& path) override;
    bool ChooseFont(CFontChoice& font) override
    {
        if (m_Fonts.empty())
            return false;
        const std::optional<CFontChoice> answer = m_Fonts.front();
        m_Fonts.pop_front();
        if (answer)
            font = *answer;
        return answer.has_value();
    }

private:
    std::vector<std::string> NextFileChoice(const FileRequest& request);
    std::function<int(unsigned)> m_UnscriptedBox;
    std::function<void(CDialog&)> m_UnscriptedDialog;
    std::function<std::vector<std::string>(const FileRequest&)> m_UnscriptedFiles;
    std::deque<std::vector<std::string>> m_FileChoices;
    std::deque<std::optional<CFontChoice>> m_Fonts;
    std::vector<FileRequest> m_FileRequests;
    struct DialogScript {
        unsigned templateId;
        std::function<void(CDialog&)> script;
    };
    std::deque<int> m_Answers;
    std::deque<DialogScript> m_Dialogs;
    std::vector<unsigned> m_DialogsShown;
    std::map<unsigned, CDialog*> m_Modeless;
    // The open modeless dialogs by template, each forgotten as it is
    // destroyed (told by the view the host gives it).
    class CLiveView;
    std::map<unsigned, CDialog*> m_Live;
    std::map<const CDialog*, std::shared_ptr<CLiveView>> m_LiveViews;
    int m_UnansweredDialogs = 0;
    std::vector<Box> m_Boxes;
    std::vector<std::string> m_StatusTexts;
    std::function<void(int)> m_PumpAction;
    std::function<void(const std::string&)> m_BoxAction;
    std::map<unsigned, std::function<void()>> m_Timers;
    int m_Unanswered = 0;
    bool m_MainWindowEnabled = true;
    int m_ModalDepth = 0;
    int m_Pumps = 0;
    int m_Beeps = 0;
    int m_WaitDepth = 0;
    std::atomic<std::uint32_t> m_Clock{0};
    std::atomic<std::uint32_t> m_PumpedAt{0};
    std::atomic<bool> m_KeepPumpTicks{false};
    std::function<void()> m_SleepAction;
};

// The scripted host every test starts with (fresh for each test).
CScriptedHost& TestHost();
// What every test starts with (a fresh host, settings and folders), for a
// death test's own process, which the test runner starts without it.
void BeginFreshTestState();
