// The machining area over the board copies: turned copies count with their
// turned outline, and a panel off the positive quarter keeps its own corners.
// The check that the copies lie on the table.
#include "geometry/board_orientation.h"
#include "geometry/registration.h"
#include "machining/manual_moves.h"
#include "machining/probe_test_dlg.h"
#include "records/board_extent.h"
#include "records/panel_layout.h"
#include "resource_ids.h"
#include "settings/machine_settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

struct Copy {
    double x, y;   // current centre, mil
    int swap;
};

RECT ExtentOf(std::initializer_list<Copy> copies)
{
    g_BoardMinX = 0;
    g_BoardMinY = 0;
    g_BoardMaxX = 400;
    g_BoardMaxY = 300;
    g_PulsesPerMil = 5.0f;
    CPanelLayout layout;
    for (const Copy& c : copies) {
        auto block = std::make_unique<CLayoutBlock>(0, 0, 400, 300);
        block->m_Centre = CDPoint(c.x, c.y);
        block->m_Swap = c.swap;
        layout.m_BlockList.push_back(std::move(block));
    }
    g_ProbeTestDlg.m_Layout = &layout;
    g_ProbeTestDlg.CalcLayoutExtent();
    g_ProbeTestDlg.m_Layout = nullptr;
    return g_LayoutExtent;
}

void ExpectRect(const RECT& r, int left, int top, int right, int bottom)
{
    EXPECT_EQ(r.left, left);
    EXPECT_EQ(r.top, top);
    EXPECT_EQ(r.right, right);
    EXPECT_EQ(r.bottom, bottom);
}

TEST(LayoutExtent, CoversEveryCopyAsItLiesOnTheTable)
{
    // One copy where it was made: its board corners, 5 pulses a mil.
    ExpectRect(ExtentOf({{200, 150, 0}}), 0, 0, 2000, 1500);
    // A second copy turned a quarter at (1000, 1000): 300 wide, 400 high.
    ExpectRect(ExtentOf({{200, 150, 0}, {1000, 1000, 1}}), 0, 0, 5750, 6000);
    // A panel lying at negative coordinates keeps its own corners rather
    // than a maximum of 0.
    ExpectRect(ExtentOf({{-1000, -1000, 0}}), -6000, -5750, -4000, -4250);
}

}  // namespace

namespace {

// A board whose extent is the whole table (a drill file alone on a machine
// that plunges to a fixed depth), its one copy filling the table.
struct WholeTable {
    CPanelLayout layout;
    double width = g_TableWidth, height = g_TableHeight;
    WholeTable()
    {
        g_TableWidth = 8000;
        g_TableHeight = 6000;
        g_BoardMinX = g_BoardMinY = 0;
        g_BoardMaxX = 8000;
        g_BoardMaxY = 6000;
        g_PulsesPerMil = 5.0f;
        layout.m_BlockList.push_back(std::make_unique<CLayoutBlock>(0, 0, 8000, 6000));
        g_ProbeTestDlg.m_Layout = &layout;
    }
    ~WholeTable()
    {
        g_TableWidth = width;
        g_TableHeight = height;
        g_ProbeTestDlg.m_Layout = nullptr;
        g_TargetCount = 0;
    }
};

}  // namespace

// The travel check takes the copies as they are placed: a copy that fills
// the table passes also when taught targets turn the jobs by a degree, and
// one moved a mil past an edge, or much farther, does not.
TEST(LayoutExtent, TheTravelCheckTakesTheCopiesAsPlaced)
{
    WholeTable job;
    // Targets that turn the frame by a degree about the first one.
    g_TargetCount = 2;
    const double turn = 1.0 * 3.14159265358979 / 180.0;
    g_TargetPoints[0] = CDPoint(1000, 1000);
    g_TargetPoints[1] = CDPoint(1000, 1000);
    g_TargetPoints[2] = CDPoint(5000, 1000);
    g_TargetPoints[3] = CDPoint(1000 + 4000 * std::cos(turn), 1000 + 4000 * std::sin(turn));
    g_ProbeTestDlg.CalcLayoutExtent();
    EXPECT_LT(g_LayoutExtent.left, 0);  // the aligned area reaches past the edge
    EXPECT_TRUE(LayoutWithinTravel(job.layout.m_BlockList, IDS_LAYOUT_BEYOND_TRAVEL));
    // A mil past each edge, and far past what a pulse count in an int holds.
    for (CDPoint shift : {CDPoint(1, 0), CDPoint(-1, 0), CDPoint(0, 1), CDPoint(0, -1), CDPoint(1e9, 0),
                          CDPoint(0, -1e9)}) {
        CLayoutBlock& copy = *job.layout.m_BlockList.front();
        copy.m_Centre = CDPoint(4000 + shift.x, 3000 + shift.y);
        EXPECT_FALSE(LayoutWithinTravel(job.layout.m_BlockList, IDS_LAYOUT_BEYOND_TRAVEL))
            << shift.x << "," << shift.y;
    }
}
