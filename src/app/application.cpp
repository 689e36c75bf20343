// Runs the desktop program: the Qt host, the application object's start,
// the event loop, and the shut-down in reverse.
#include "app/application.h"

#include "app/main_frame.h"
#include "app/velm_app.h"
#include "machining/job_gate.h"
#include "platform/memory_use.h"
#include "platform/program_locale.h"
#include "platform/qt/end_requests.h"
#include "platform/qt/qt_host.h"
#include "platform/settings_store.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

bool s_GuardArmed = false;
bool s_GuardRegistered = false;
std::thread::id s_GuardThread;
std::function<void()> s_AfterStop;

void OnAbruptExit()
{
    if (!s_GuardArmed || std::this_thread::get_id() != s_GuardThread)
        return;
    s_GuardArmed = false;
    StopMachineForUnattendedEnd();
    if (s_AfterStop)
        s_AfterStop();
    std::fflush(nullptr);
    // The toolkit ends with status 1 when its display is gone.
    std::_Exit(1);
}

}  // namespace

CAbruptExitGuard::CAbruptExitGuard(std::function<void()> afterStop)
{
    s_AfterStop = std::move(afterStop);
    // Registered after every static object of the program: run before
    // their destructors.
    if (!s_GuardRegistered)
        s_GuardRegistered = std::atexit(OnAbruptExit) == 0;
    s_GuardThread = std::this_thread::get_id();
    s_GuardArmed = true;
}

CAbruptExitGuard::~CAbruptExitGuard()
{
    s_GuardArmed = false;
    s_AfterStop = nullptr;
}

int RunApplication(int argc, char** argv)
{
    KeepFreedMemoryForReuse();
    QApplication app(argc, argv);
    UseProgramLocale();
    CQtHost host;
    SetHost(&host);

    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (!theApp.InitInstance(args)) {
        theApp.ExitInstance();
        SetHost(nullptr);
        return 0;
    }
    CMainFrame* frame = theApp.MainFrame();
    host.SetMainWindow(frame);
    host.SetStatusSink([frame](const std::string& text) { frame->SetMessageText(QString::fromStdString(text)); });

    std::vector<std::string> problems = TakeSettingsProblems();
    if (!problems.empty()) {
        std::string text = "Some stored settings could not be read and keep their defaults:";
        for (const std::string& p : problems)
            text += "\n" + p;
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    }

    // The system's end and a display that goes stop the machine first.
    CEndRequests ends([frame](int signal) { frame->EndAtTheSystemsRequest(signal); });
    int result = 0;
    {
        CAbruptExitGuard guard;
        result = app.exec();
    }
    host.SetStatusSink(nullptr);
    host.SetMainWindow(nullptr);
    theApp.ExitInstance();
    SetHost(nullptr);
    return result;
}
