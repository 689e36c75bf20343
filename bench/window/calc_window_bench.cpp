// The whole path calculation of a project (every layer of both sides, three
// tools) through the program's window, as the operator waits on it: the main
// window shown, the progress and notice windows drawn and served, the board
// view drawing the walks. The project is opened and the calculation run as
// `ordune-tool calc` runs them; nothing is saved. Prints the wall time of
// each round and their median, with the longest the window went unserved
// (the longest gap between two turns of a 10 ms timer) and the processor
// time of the window's thread (the calculation's own share of it and the
// window's; on a busy machine a steadier figure than the wall time).
// Run: QT_QPA_PLATFORM=offscreen build/bin/ordune_window_bench PROJECT [scan|offset] [ROUNDS]
// (ORDUNE_THREADS sets the threads, as for the program). With
// ORDUNE_BENCH_GAPS=MS every gap of at least MS ms is printed with the
// texts the windows showed when it ended, to find the step that kept the
// window waiting.
#include "app/main_frame.h"
#include "app/velm_app.h"
#include "document/velm_doc.h"
#include "platform/host.h"
#include "platform/program_locale.h"
#include "platform/qt/qt_host.h"
#include "settings/work_order_dlg.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A gap of the timer, from..to ms, with the texts of the windows shown then.
void ShowGap(qint64 from, qint64 to)
{
    std::string texts;
    std::vector<QString> seen;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible() || top == QApplication::activeWindow())
            continue;
        for (const QLabel* label : top->findChildren<QLabel*>()) {
            const QString text = label->text().trimmed();
            if (!label->isVisible() || text.isEmpty() || std::count(seen.begin(), seen.end(), text))
                continue;
            seen.push_back(text);
            texts += " | " + text.toStdString();
        }
    }
    std::printf("gap %lld ms at %lld..%lld ms%s\n", (long long)(to - from), (long long)from,
                (long long)to, texts.c_str());
}

// Processor time of the calling thread, ms.
double ThreadMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// One calculation; its wall time in ms, or a negative number when it failed.
double CalculateOnce(CVelmDoc& doc, const std::string& project, bool offset, qint64& longestGap,
                     double& threadMs)
{
    if (!doc.LoadProject(project) ||
        ((g_CurrentSide == 0 || g_CurrentSide == 1) &&
         !doc.LoadTempFile(g_CurrentSide == 0 ? "top.tmp" : "bot.tmp")))
        return -1.0;
    doc.ReadStoredTools();
    QElapsedTimer clock;
    qint64 last = 0;
    longestGap = 0;
    QTimer timer;
    timer.setInterval(10);
    const char* gaps = std::getenv("ORDUNE_BENCH_GAPS");
    const qint64 shownGap = gaps ? std::atoll(gaps) : 0;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longestGap = std::max(longestGap, now - last);
        if (shownGap > 0 && now - last >= shownGap)
            ShowGap(last, now);
        last = now;
    });
    const double threadStart = ThreadMs();
    clock.start();
    timer.start();
    int done = 0;
    if (offset) {
        doc.m_KeepDuplicates = 1;
        done = doc.CalculateOffsetPathLayers();
    } else {
        doc.m_T1Step = 2;
        done = doc.ToolWidthsInOrder() && doc.CalculatePathLayers(CVelmDoc::CPathLayerChoice{});
    }
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    threadMs = ThreadMs() - threadStart;
    longestGap = std::max(longestGap, clock.elapsed() - last);
    return done ? ms : -1.0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: ordune_window_bench PROJECT [scan|offset] [ROUNDS]\n");
        return 2;
    }
    const std::string project = argv[1];
    const bool offset = argc > 2 && std::string(argv[2]) == "offset";
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    UseProgramLocale();
    CQtHost host;
    SetHost(&host);
    if (!theApp.InitInstance({"/nologo"}, false)) {
        SetHost(nullptr);
        return 1;
    }
    CMainFrame* frame = theApp.MainFrame();
    frame->resize(1000, 760);
    frame->show();
    host.SetMainWindow(frame);
    std::vector<double> times;
    int result = 0;
    for (int r = 0; r < rounds; ++r) {
        qint64 gap = 0;
        double threadMs = 0;
        const double ms = CalculateOnce(*theApp.Document(), project, offset, gap, threadMs);
        if (ms < 0) {
            std::fprintf(stderr, "ordune_window_bench: the calculation of %s failed\n", project.c_str());
            result = 1;
            break;
        }
        std::printf("round %d: %.0f ms, the window unserved at most %lld ms, its thread busy %.0f ms\n",
                    r + 1, ms, (long long)gap, threadMs);
        times.push_back(ms);
    }
    if (!times.empty()) {
        std::sort(times.begin(), times.end());
        std::printf("median %.0f ms\n", times[times.size() / 2]);
    }
    host.SetMainWindow(nullptr);
    theApp.ExitInstance();
    SetHost(nullptr);
    return result;
}
