// The stored registration targets.
#include "settings/vision_targets.h"

#include "settings/registry.h"

#include <algorithm>
#include <string>

// Sets the count and every point to zero in memory, but writes only the count to the registry; the
// stored TC_ values stay and are not read again while the count is 0.
void ClearVisionData()
{
    g_TargetCount = 0;
    g_TargetPoints.fill(CDPoint(0.0, 0.0));
    RegSetLongValue("TargetCount", 0);
}

void MirrorVisionTargets(double tableWidth)
{
    // Two points per pair, with the count held to the table's size, so a count beyond it never
    // indexes past the points.
    const int points = 2 * std::clamp(g_TargetCount, 0, VISION_TARGET_PAIRS);
    if (points == 0)
        return;
    CRegistryBatch batch;
    for (int i = 0; i < points; ++i) {
        CDPoint& p = g_TargetPoints[static_cast<std::size_t>(i)];
        // Only x turns: with a width of 1000, an x of 200 becomes 800, and y keeps its value.
        p.x = tableWidth - p.x;
        RegSetDouble("TC_x" + std::to_string(i), p.x);
    }
}
