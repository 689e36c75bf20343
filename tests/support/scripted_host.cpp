// The scripted host.
#include "support/scripted_host.h"

#include "ui/dialog.h"

#include <gtest/gtest.h>

std::vector<std::string> CScriptedHost::BoxTexts() const
{
    std::vector<std::string> texts;
    for (const Box& b : m_Boxes)
        texts.push_back(b.text);
    return texts;
}

// The box action runs before the queue is read, so an answer it queues is taken by this very box.
// A box answered by the unscripted operator still counts as unanswered.
int CScriptedHost::MessageBox(const std::string& text, const std::string& caption, unsigned type)
{
    if (m_BoxAction)
        m_BoxAction(text);
    int answer;
    if (m_Answers.empty()) {
        answer = m_UnscriptedBox ? m_UnscriptedBox(type) : DefaultMessageBoxAnswer(type);
        ++m_Unanswered;
    } else {
        answer = m_Answers.front();
        m_Answers.pop_front();
    }
    m_Boxes.push_back({text, caption, type, answer});
    return answer;
}

void CScriptedHost::PumpMessages()
{
    // The clock is noted before counting, and the action gets the new count, 1 on the first pump.
    m_PumpedAt = m_Clock.load();
    ++m_Pumps;
    if (m_PumpAction)
        m_PumpAction(m_Pumps);
}

void CScriptedHost::Sleep(unsigned milliseconds)
{
    // The clock moves before the action runs, so the action sees the new time.
    m_Clock += milliseconds;
    if (m_SleepAction)
        m_SleepAction();
}

// The interval is ignored: the callback runs only through FireTimer, and reusing an id replaces
// its callback.
unsigned CScriptedHost::SetTimer(unsigned id, unsigned, std::function<void()> callback)
{
    m_Timers[id] = std::move(callback);
    return id;
}

void CScriptedHost::FireTimer(unsigned id)
{
    auto it = m_Timers.find(id);
    // An unknown or killed id does nothing.
    if (it == m_Timers.end())
        return;
    // A copy: the handler may kill or replace its own timer.
    std::function<void()> callback = it->second;
    callback();
}

void CScriptedHost::RunModalDialog(CDialog& dialog)
{
    // The destructor lowers the depth on every way out, so nested modal dialogs count deeper and a
    // throwing script leaves no depth behind.
    struct CModal {
        int& depth;
        explicit CModal(int& d) : depth(d) { ++depth; }
        ~CModal() { --depth; }
    } modal(m_ModalDepth);
    m_DialogsShown.push_back(dialog.TemplateId());
    dialog.OnInitDialog();
    // A dialog that closed itself in OnInitDialog takes no script, which then stays queued for the
    // next dialog.
    if (!m_Dialogs.empty() && dialog.IsWindow()) {
        DialogScript next = std::move(m_Dialogs.front());
        m_Dialogs.pop_front();
        // Template id 0 accepts any dialog; a mismatch is reported, but the script still runs.
        if (next.templateId != 0 && next.templateId != dialog.TemplateId())
            ADD_FAILURE() << "dialog " << dialog.TemplateId() << " shown where the test expected "
                          << next.templateId;
        next.script(dialog);
    } else if (m_UnscriptedDialog && dialog.IsWindow()) {
        m_UnscriptedDialog(dialog);
    }
    if (dialog.IsWindow()) {
        ++m_UnansweredDialogs;
        CancelDialog(dialog);
    }
}

// The view given to modeless dialogs that have none; its only work is on DialogEnded, where the
// check on the stored pointer leaves a newer dialog of the same template listed.
class CScriptedHost::CLiveView : public CDialogView {
public:
    CLiveView(CScriptedHost& host, CDialog& dialog) : m_Host(host), m_Dialog(dialog) {}
    void ControlChanged(unsigned) override {}
    void DialogShown(bool) override {}
    void CaptionChanged() override {}
    void DialogEnded() override
    {
        auto it = m_Host.m_Live.find(m_Dialog.TemplateId());
        if (it != m_Host.m_Live.end() && it->second == &m_Dialog)
            m_Host.m_Live.erase(it);
        // Last: this ends the view itself.
        m_Host.m_LiveViews.erase(&m_Dialog);
    }
    void Detach()
    {
        // A view someone else set on the dialog since is left in place.
        if (m_Dialog.View() == this)
            m_Dialog.SetView(nullptr);
    }

private:
    CScriptedHost& m_Host;
    CDialog& m_Dialog;
};

CScriptedHost::~CScriptedHost()
{
    // Unsets each live dialog's view, so a dialog that outlives the host never calls back into it.
    for (auto& [dialog, view] : m_LiveViews)
        view->Detach();
}

bool CScriptedHost::CreateModelessDialog(CDialog& dialog)
{
    m_DialogsShown.push_back(dialog.TemplateId());
    // Kept for the latest dialog of each template, even after it closes.
    m_Modeless[dialog.TemplateId()] = &dialog;
    // A dialog that already has a view gets no live tracking, so LiveModeless never finds it.
    if (!dialog.View()) {
        auto& view = m_LiveViews[&dialog];
        view = std::make_shared<CLiveView>(*this, dialog);
        dialog.SetView(view.get());
        m_Live[dialog.TemplateId()] = &dialog;
    }
    dialog.OnInitDialog();
    return true;
}

std::vector<std::string> CScriptedHost::NextFileChoice(const FileRequest& request)
{
    // A queued empty list is a cancel; with nothing queued the unscripted operator answers, else
    // the chooser is cancelled.
    if (m_FileChoices.empty())
        return m_UnscriptedFiles ? m_UnscriptedFiles(request) : std::vector<std::string>{};
    std::vector<std::string> next = std::move(m_FileChoices.front());
    m_FileChoices.pop_front();
    return next;
}

bool CScriptedHost::GetOpenFileName(const std::string& filter, const std::string& initialPath,
                                    bool multiple, std::vector<std::string>& paths)
{
    m_FileRequests.push_back({false, filter, initialPath, multiple});
    paths = NextFileChoice(m_FileRequests.back());
    // Several paths where one is allowed are reported, but still returned.
    if (!multiple && paths.size() > 1)
        ADD_FAILURE() << "several files chosen where one is allowed";
    return !paths.empty();
}

bool CScriptedHost::GetSaveFileName(const std::string& filter, const std::string& initialPath,
                                    std::string& path)
{
    m_FileRequests.push_back({true, filter, initialPath, false});
    std::vector<std::string> chosen = NextFileChoice(m_FileRequests.back());
    if (chosen.empty())
        return false;
    // Any paths after the first are ignored.
    path = chosen.front();
    return true;
}

void CScriptedHost::CancelAtPump(int pump, unsigned templateId, bool& pressed)
{
    pressed = false;
    // The count lives in the action and starts at this call, not at the host's total pumps. OnPump
    // replaces the previous action, so an earlier CancelAtPump or RecordPumpsWith stops. With pump
    // 3, pumps 1 and 2 return at once.
    auto pumps = std::make_shared<int>(0);
    OnPump([this, pump, templateId, &pressed, pumps](int) {
        if (++*pumps < pump || pressed)
            return;
        if (CDialog* window = LiveModeless(templateId)) {
            window->OnCancel();
            pressed = true;
        }
    });
}

void CScriptedHost::RecordPumpsWith(unsigned templateId, std::vector<int>& open)
{
    // Counted from 1 at this call, apart from Pumps(), and this action replaces any earlier pump
    // action.
    auto pumps = std::make_shared<int>(0);
    OnPump([this, templateId, &open, pumps](int) {
        ++*pumps;
        if (LiveModeless(templateId))
            open.push_back(*pumps);
    });
}
