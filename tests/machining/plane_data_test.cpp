// The plane-data file: its bytes as written, a round trip, the average
// worked out again on loading, and files that are no plane data (missing,
// too short, a spacing below 1 mm) or not the whole grid their header gives
// (cut short, probed at other pulses a millimetre) refused without touching
// the surface in memory; the probing window's Save, Load and OK.
#include "machining/plane_data.h"

#include "link/working_depth.h"
#include "platform/binary_io.h"
#include "platform/paths.h"
#include "platform/program_state.h"
#include "platform/resources.h"
#include "resource_ids.h"
#include "settings/machine_settings.h"
#include "settings/system_settings_dlg.h"
#include "ui/line_store.h"
#include "settings/working_files.h"
#include "support/scripted_host.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Words(std::initializer_list<std::int32_t> values)
{
    CBinaryWriter out;
    for (std::int32_t v : values)
        out.I32(v);
    return out.Data();
}

std::string Told(unsigned id, const std::string& path)
{
    char text[1024];
    std::snprintf(text, sizeof text, LoadResString(id).c_str(), path.c_str());
    return text;
}

class PlaneDataTest : public testing::Test {
protected:
    void SetUp() override
    {
        g_SystemDir = TestDir();
        m_Path = JoinPath(TestDir(), "board.pos");
        m_PulsesBefore = g_XYPulsesPerMM;
        g_XYPulsesPerMM = 200.0f;
    }
    void TearDown() override { g_XYPulsesPerMM = m_PulsesBefore; }
    // A surface over a known extent: at 10 mm, 2000 pulses, a grid of two
    // columns and two rows.
    static void Surface()
    {
        CPlaneDetectDlg& dlg = g_PlaneDetectDlg;
        dlg.m_GridSpacing = 10;
        dlg.m_AverageZ = 999;  // stale: loading works it out again
        g_LayoutExtent = RECT{10, 20, 2010, 1020};
        dlg.m_GridStartX = 10;
        dlg.m_GridStartY = 20;
        dlg.m_Points = {CProbePoint{1000, 10, 20}, CProbePoint{1101, 2010, 20}, CProbePoint{1002, 10, 1020},
                        CProbePoint{1103, 2010, 1020}};
    }
    static Bytes FileBytes(const std::string& path)
    {
        Bytes bytes;
        EXPECT_TRUE(ReadWholeFile(path, bytes));
        return bytes;
    }
    std::string m_Path;
    float m_PulsesBefore = 0.0f;
};

TEST_F(PlaneDataTest, TheFileByteForByteAndBackAgain)
{
    Surface();
    ASSERT_EQ(g_PlaneDetectDlg.SavePlaneData(m_Path), 1);
    const Bytes expected = Words({10, 999, 10, 20, 2010, 1020, 10, 20,  // spacing .. start
                                  1000, 10, 20, 1101, 2010, 20,          // Z, X, Y a point
                                  1002, 10, 1020, 1103, 2010, 1020});
    EXPECT_EQ(FileBytes(m_Path), expected);

    // The average is the points' truncated mean, whatever the file says.
    g_PlaneDetectDlg = CPlaneDetectDlg();
    g_LayoutExtent = RECT{0, 0, 0, 0};
    ASSERT_EQ(g_PlaneDetectDlg.LoadPlaneData(m_Path), 1);
    EXPECT_EQ(g_PlaneDetectDlg.m_Valid, 1);
    EXPECT_EQ(g_PlaneDetectDlg.m_AverageZ, 1051);
    EXPECT_EQ(g_LayoutExtent.right, 2010);
    EXPECT_EQ(g_PlaneDetectDlg.m_ResultText.GetLineText(1), "[X2010Y20Z1101]");
    // Loading leaves the probed rectangle to the run and the project.
    EXPECT_EQ(g_PlaneDetectDlg.m_AreaRect.right, RECT().right);

    // Saved again: the same bytes but the average worked out.
    const std::string again = JoinPath(TestDir(), "again.pos");
    ASSERT_EQ(g_PlaneDetectDlg.SavePlaneData(again), 1);
    Bytes expectedAgain = expected;
    expectedAgain[4] = 1051 & 0xFF;
    expectedAgain[5] = 1051 >> 8;
    EXPECT_EQ(FileBytes(again), expectedAgain);

    // A file of no points keeps the average it holds.
    ASSERT_TRUE(WriteFileAtomically(m_Path, Words({5, 777, 0, 0, 100, 100, 0, 0})));
    ASSERT_EQ(g_PlaneDetectDlg.LoadPlaneData(m_Path), 1);
    EXPECT_TRUE(g_PlaneDetectDlg.m_Points.empty());
    EXPECT_EQ(g_PlaneDetectDlg.m_AverageZ, 777);
    EXPECT_TRUE(TestHost().Boxes().empty());
}

TEST_F(PlaneDataTest, WhatIsNoPlaneDataChangesNothing)
{
    struct Case {
        const char* what;
        Bytes bytes;      // empty: no file at all
        unsigned message;
    } cases[] = {
        {"missing", {}, IDS_PLANE_FILE_NOT_READ},
        {"too short", Words({5, 999, 10, 20, 2010, 1020, 10}), IDS_PLANE_FILE_BAD},
        {"spacing 0", Words({0, 999, 10, 20, 2010, 1020, 10, 20, 1, 2, 3}), IDS_PLANE_FILE_BAD},
        {"spacing below 0", Words({-10, 999, 10, 20, 2010, 1020, 10, 20}), IDS_PLANE_FILE_BAD},
    };
    for (const Case& c : cases) {
        Surface();
        g_PlaneDetectDlg.m_Valid = 0;
        std::filesystem::remove(m_Path);
        if (!c.bytes.empty()) {
            ASSERT_TRUE(WriteFileAtomically(m_Path, c.bytes));
        }
        const std::size_t boxes = TestHost().Boxes().size();
        EXPECT_EQ(g_PlaneDetectDlg.LoadPlaneData(m_Path), 0) << c.what;
        ASSERT_EQ(TestHost().Boxes().size(), boxes + 1) << c.what;
        EXPECT_EQ(TestHost().Boxes().back().text, Told(c.message, m_Path)) << c.what;
        EXPECT_EQ(g_PlaneDetectDlg.m_Points.size(), 4u) << c.what;
        EXPECT_EQ(g_PlaneDetectDlg.m_GridSpacing, 10) << c.what;
        EXPECT_EQ(g_LayoutExtent.right, 2010) << c.what;
        EXPECT_EQ(g_PlaneDetectDlg.m_Valid, 0) << c.what;
    }
}

// A probing commits only its whole grid. A file of other points than its
// header's grid has was cut short, or probed at other pulses a millimetre:
// its points would give each cell the depths of other places, and every
// cell past the last point the last depth found. It is refused, and the
// surface in memory stays.
TEST_F(PlaneDataTest, PointsThatAreNotTheWholeGridAreRefused)
{
    Surface();
    ASSERT_EQ(g_PlaneDetectDlg.SavePlaneData(m_Path), 1);
    const Bytes whole = FileBytes(m_Path);
    struct Case {
        const char* what;
        Bytes bytes;
        float pulsesPerMM;
        long points, columns, rows;
    } const cases[] = {
        {"a point cut in two", Bytes(whole.begin(), whole.end() - 5), 200.0f, 3, 2, 2},
        {"a point short", Bytes(whole.begin(), whole.end() - 12), 200.0f, 3, 2, 2},
        {"a point more", [&] {
             Bytes more = whole;
             const Bytes point = Words({1200, 3000, 1020});
             more.insert(more.end(), point.begin(), point.end());
             return more;
         }(), 200.0f, 5, 2, 2},
        // 10 mm is 1600 pulses: three columns and two rows.
        {"probed at 200 pulses a mm, read at 160", whole, 160.0f, 4, 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Surface();
        g_PlaneDetectDlg.m_Points.pop_back();  // the surface in memory, told apart from the file's
        g_XYPulsesPerMM = c.pulsesPerMM;
        ASSERT_TRUE(WriteFileAtomically(m_Path, c.bytes));
        const std::size_t boxes = TestHost().Boxes().size();
        EXPECT_EQ(g_PlaneDetectDlg.LoadPlaneData(m_Path), 0);
        ASSERT_EQ(TestHost().Boxes().size(), boxes + 1);
        EXPECT_EQ(TestHost().Boxes().back().text,
                  FormatResText(IDS_PLANE_FILE_NOT_ITS_GRID, m_Path.c_str(), c.points, c.columns, c.rows,
                                c.columns * c.rows));
        EXPECT_EQ(g_PlaneDetectDlg.m_Points.size(), 3u);
        g_XYPulsesPerMM = 200.0f;
    }
}

TEST_F(PlaneDataTest, LoadAndSaveButtonsAndOk)
{
    Surface();
    g_PlaneDetectDlg.m_Valid = 1;
    ASSERT_EQ(g_PlaneDetectDlg.CreateModeless(), 1);
    g_PlaneDetectDlg.ShowWindow(true);

    // Cancelled choosers say nothing of a failure on loading.
    TestHost().QueueFileCancel();
    g_PlaneDetectDlg.PressButton(IDC_PD_LOAD);
    EXPECT_TRUE(TestHost().BoxTexts().empty());
    EXPECT_TRUE(g_StatusText.empty());
    EXPECT_EQ(g_PlaneDetectDlg.m_Points.size(), 4u);

    TestHost().QueueFileChoice({m_Path});
    g_PlaneDetectDlg.PressButton(IDC_PD_SAVE);
    EXPECT_EQ(FileBytes(m_Path).size(), 32u + 4 * 12);
    EXPECT_EQ(TestHost().FileRequests().back().filter, "Plane Data|*.pos|All File|*.*|");

    // OK commits the surface only when "temp.pos" could be written: a
    // system directory that is a file makes the write fail, and the
    // failure is told with compensation left off.
    const std::string notADir = JoinPath(TestDir(), "plain-file");
    ASSERT_TRUE(WriteFileAtomically(notADir, Bytes{1}));
    g_SystemDir = notADir;
    g_PlaneDetectDlg.PressButton(IDOK);
    EXPECT_EQ(g_SurfaceCompensation, 0);
    EXPECT_EQ(TestHost().BoxTexts(),
              std::vector<std::string>{Told(IDS_PLANE_FILE_NOT_WRITTEN, JoinPath(notADir, "temp.pos"))});
    EXPECT_FALSE(g_PlaneDetectDlg.IsVisible());

    g_SystemDir = TestDir();
    g_PlaneDetectDlg.ShowWindow(true);
    g_PlaneDetectDlg.PressButton(IDOK);
    EXPECT_EQ(g_SurfaceCompensation, 1);
    EXPECT_EQ(g_PlaneDetectDlg.m_AreaRect.right, 2010);
    EXPECT_EQ(FileBytes(WorkingFilePath("temp.pos")), FileBytes(m_Path));
}

// Loading a large surface hands the open window its results text once, not
// once a point: the work done for the window stays a few times the text,
// however many points the file holds.
TEST_F(PlaneDataTest, ALargeSurfaceLoadsInWorkLinearInItsPoints)
{
    class CCountingView : public CDialogView {
    public:
        explicit CCountingView(CDialog& dialog) : m_Dialog(dialog) {}
        void ControlChanged(unsigned id) override
        {
            if (id != IDC_PD_RESULTS)
                return;
            ++changes;
            bytes += m_Dialog.Control(id).text.size();
        }
        void DialogShown(bool) override {}
        void CaptionChanged() override {}
        void DialogEnded() override {}
        CDialog& m_Dialog;
        int changes = 0;
        std::size_t bytes = 0;
    };
    ASSERT_EQ(g_PlaneDetectDlg.CreateModeless(), 1);
    CDialogView* const shown = g_PlaneDetectDlg.View();
    for (int points : {100, 15000}) {
        SCOPED_TRACE(points);
        // Rows of 100 points 5 mm (1000 pulses) apart.
        CPlaneData surface;
        surface.spacing = 5;
        surface.extent = RECT{0, 0, 99000, 1000 * (points / 100 - 1)};
        for (int i = 0; i < points; ++i)
            surface.points.push_back(CProbePoint{5000 + i % 7, 1000 * (i % 100), 1000 * (i / 100)});
        ASSERT_TRUE(WriteFileAtomically(m_Path, PlaneDataBytes(surface)));
        CCountingView counting(g_PlaneDetectDlg);
        g_PlaneDetectDlg.SetView(&counting);
        ASSERT_EQ(g_PlaneDetectDlg.LoadPlaneData(m_Path), 1);
        g_PlaneDetectDlg.SetView(shown);
        ASSERT_EQ(g_PlaneDetectDlg.m_ResultText.GetLineCount(), points);
        const std::size_t text = g_PlaneDetectDlg.Control(IDC_PD_RESULTS).text.size();
        EXPECT_GE(text, std::size_t(points) * 14);
        EXPECT_LE(counting.changes, 2);
        EXPECT_LE(counting.bytes, 2 * text);
    }
    g_PlaneDetectDlg.DestroyWindow();
}

}  // namespace
