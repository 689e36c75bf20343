// Loading a probed surface into the open probing window: the program's load
// (the window given the whole results text once) beside the reference of a
// window that follows every line written, as the load once did.
#include "machining/plane_data.h"

#include "platform/binary_io.h"
#include "resource_ids.h"
#include "ui/line_control.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// A window that takes the control's text and nothing else.
class CQuietView : public CDialogView {
public:
    void ControlChanged(unsigned) override {}
    void DialogShown(bool) override {}
    void CaptionChanged() override {}
    void DialogEnded() override {}
};

std::string SurfaceFile(int points)
{
    CPlaneData surface;
    surface.extent = RECT{0, 0, 100000, 100000};
    for (int i = 0; i < points; ++i)
        surface.points.push_back(CProbePoint{5000 + i % 7, 1000 * (i % 100), 1000 * (i / 100)});
    const std::string path =
        (std::filesystem::temp_directory_path() / ("bench_" + std::to_string(points) + ".pos")).string();
    WriteFileAtomically(path, PlaneDataBytes(surface));
    return path;
}

void BM_PlaneDataLoad(benchmark::State& state)
{
    const std::string path = SurfaceFile(static_cast<int>(state.range(0)));
    CPlaneDetectDlg dlg;
    CQuietView view;
    dlg.CreateModeless();
    dlg.SetView(&view);
    for (auto _ : state)
        if (!dlg.LoadPlaneData(path))
            state.SkipWithError("not loaded");
    state.SetItemsProcessed(state.iterations() * state.range(0));
    std::filesystem::remove(path);
}
BENCHMARK(BM_PlaneDataLoad)->Arg(1500)->Arg(3000)->Arg(15000)->Unit(benchmark::kMillisecond);

// The reference: the same lines, the window shown the whole text after each.
void BM_PlaneDataLoadLineByLineReference(benchmark::State& state)
{
    CPlaneDetectDlg dlg;
    CQuietView view;
    dlg.CreateModeless();
    dlg.SetView(&view);
    CLineEdit lines;
    lines.SetChangeHandler([&] { ShowLinesInControl(dlg, IDC_PD_RESULTS, lines); });
    for (auto _ : state) {
        lines.ClearAll();
        for (int i = 0; i < state.range(0); ++i)
            lines.WriteLineF("[X%ldY%ldZ%ld]", long(1000 * (i % 100)), long(1000 * (i / 100)),
                             long(5000 + i % 7));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PlaneDataLoadLineByLineReference)->Arg(1500)->Arg(3000)->Unit(benchmark::kMillisecond);

}  // namespace
