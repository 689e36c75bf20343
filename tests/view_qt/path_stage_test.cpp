// A real two-sided job to the path stage as an operator takes it: the
// D1MiniGSR board of the corpus through File/New, then the path calculation
// with every box ticked, and the view drawn at zoom to fit. Every tool's
// layer of the working side shows in its own colour. Skips without the
// corpus.
//
// ORDUNE_PATH_STAGE_IMAGE=/some/file.png keeps the picture.
#include "document/velm_doc.h"
#include "platform/program_state.h"
#include "resource_ids.h"
#include "settings/default_files.h"
#include "settings/drill_format_dlg.h"
#include "settings/system_settings_dlg.h"
#include "settings/work_order_dlg.h"
#include "support/corpus_job.h"
#include "support/full_disk.h"
#include "support/scripted_host.h"
#include "support/test_paths.h"
#include "view/qt/image_surface.h"
#include "view/velm_view.h"
#include "view/view_window.h"

#include "../app/qt_test_app.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

class CPictureWindow : public CViewWindow {
public:
    CPictureWindow() : surface(QSize(1200, 900), CQtImageSurface::BatchDrawing::InRuns) {}
    CDrawSurface& Surface() override { return surface; }
    RECT ClientRect() const override { return RECT{0, 0, surface.Width(), surface.Height()}; }
    void RequestRedraw() override {}
    void SurfaceChanged() override {}
    CQtImageSurface surface;
};

const char* const kBoard = "boards/D1MiniGSR/D1MiniGSR-";

// The board through File/New as the operator loads it.
std::unique_ptr<CVelmDoc> LoadBoard()
{
    TestQtApp();
    EXPECT_TRUE(SeedSystemDir(TestDir()));
    g_SystemDir = TestDir();
    auto doc = std::make_unique<CVelmDoc>();
    EXPECT_TRUE(NameCorpusBoard(kBoard));
    EXPECT_TRUE(doc->LoadWorkOrder());
    return doc;
}

// How many pixels of the picture show each colour (0x00BBGGRR as the
// layers keep it).
long PixelsOf(const QImage& picture, COLORREF c)
{
    const QRgb rgb = qRgb(GetRValue(c), GetGValue(c), GetBValue(c)) & 0xFFFFFF;
    long count = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            count += (picture.pixel(x, y) & 0xFFFFFF) == rgb;
    return count;
}

}  // namespace

TEST(PathStage, FileNewThenThePathCalculationDrawsEveryToolsLayerInItsColour)
{
    if (CorpusBoardFile(kBoard, "F_Cu.gbr").empty())
        GTEST_SKIP() << "no corpus";
    const std::unique_ptr<CVelmDoc> doc = LoadBoard();
    ASSERT_FALSE(HasFailure());

    TestHost().QueueDialog([](CDialog& d) { d.PressButton(IDOK); }, IDD_PATH_CALC);
    ASSERT_TRUE(doc->OnCmdMsg(ID_PATH_CALCULATION));
    EXPECT_EQ(TestHost().UnansweredDialogs(), 0);
    // Both sides were computed; the solder side is the working one.
    ASSERT_EQ(g_CurrentSide, 1);

    CPictureWindow window;
    CVelmView view(*doc);
    view.SetWindow(&window);
    view.OnWindowAll();
    view.Redraw();
    const QImage& picture = window.surface.Image();
    if (const char* path = std::getenv("ORDUNE_PATH_STAGE_IMAGE"))
        picture.save(QString::fromUtf8(path));

    for (const char* name : {"T1ISO", "T2ISO", "T1MIL", "T2MIL", "T3MIL"}) {
        const CPathRecord* layer = doc->FindPathLayerOnSide(name, 1);
        ASSERT_NE(layer, nullptr) << name;
        EXPECT_GT(PixelsOf(picture, layer->colour), 100) << name << " is not drawn in its colour";
    }
}

namespace {

// A window as the event loop serves it: a redraw asked for is made at the
// next pump, or once the command has returned; until then the surface shows
// what was last drawn on it.
class CServedWindow : public CPictureWindow {
public:
    void RequestRedraw() override { pending = true; }
    bool pending = false;
};

}  // namespace

// A calculation that ends without its paths (here the disk cannot take the
// side file it parks) leaves the window showing the job as it stands: no
// path it drew and then took back stays on the screen. The window used to
// keep the dropped paths until something else repainted it.
TEST(PathStage, ACalculationThatEndsWithoutItsPathsLeavesNoneOnTheScreen)
{
    if (CorpusBoardFile(kBoard, "F_Cu.gbr").empty())
        GTEST_SKIP() << "no corpus";
    const std::unique_ptr<CVelmDoc> doc = LoadBoard();
    ASSERT_FALSE(HasFailure());

    CServedWindow window;
    CVelmView view(*doc);
    view.SetWindow(&window);
    view.OnWindowAll();
    view.Redraw();
    auto serve = [&] {
        if (window.pending) {
            window.pending = false;
            view.Redraw();
        }
    };
    TestHost().OnPump([&](int) { serve(); });
    TestHost().QueueDialog([](CDialog& d) { d.PressButton(IDOK); }, IDD_PATH_CALC);
    {
        CFullDisk full;
        ASSERT_TRUE(doc->OnCmdMsg(ID_PATH_CALCULATION));
    }
    serve();
    TestHost().OnPump(nullptr);
    ASSERT_TRUE(doc->m_PathLayerList.empty() ||
                (doc->m_PathLayerList.size() == 1 && doc->m_PathLayerList[0]->side == 5));

    // The tools' layer colours (T1ISO, T1MIL, T2ISO, T2MIL, T3MIL).
    for (COLORREF c : {0xAAAADCu, 0xAADC14u, 0xAADCDCu, 0xAA14DCu, 0x7878DCu})
        EXPECT_EQ(PixelsOf(window.surface.Image(), c), 0) << std::hex << c << " still drawn";
}
