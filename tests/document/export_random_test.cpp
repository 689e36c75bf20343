// Random jobs through the working-file and laser exports, read back field by
// field as the two formats define them: the head, the placed copies, the
// board extent, every drill tool with its holes and every shown path layer
// with its items, nothing more; the laser file the shown layers alone.
// Names short and long, layers shown and hidden, types and numbers of every
// kind (negative, large, tool numbers past 16 bits).
//
// ORDUNE_EXPORT_RANDOM=n writes n jobs instead of the few of the normal
// run; ORDUNE_EXPORT_RANDOM_FIRST=s starts at seed s.
#include "doc_fixture.h"

#include "geometry/board_orientation.h"
#include "platform/paths.h"
#include "records/board_extent.h"
#include "settings/layer_dlg.h"
#include "settings/machine_settings.h"
#include "settings/work_order_dlg.h"
#include "support/env_number.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>

namespace {

// Each random seed builds a fresh document, writes both files and walks the working file with a
// CBinaryReader in the order the writer lays it out, so one misread width shifts every later
// field.
class ExportRandom : public DocumentTest {
protected:
    // Reads one compact path layer and compares it with `layer`.
    static int ReadLayer(CBinaryReader& in, const CPathRecord& layer)
    {
        int wrong = 0;
        std::int32_t count = -1;
        char name[10];
        float size = 0;
        std::uint16_t side = 0;
        // A layer head is 20 bytes (4 + 10 + 4 + 2) and each item 30 (seven floats and a 16-bit
        // type); one shown arc layer thus makes a 50-byte laser file.
        if (!in.I32(count) || !in.Bytes(name, 10) || !in.F32(size) || !in.U16(side))
            return 1;
        // The name field is the first ten bytes, zero-padded: "ROUTE12.3456" is stored as
        // "ROUTE12.34" and "PEN" as P, E, N and seven zero bytes.
        char want[10] = {};
        std::memcpy(want, layer.name.data(), std::min<std::size_t>(layer.name.size(), 10));
        // Each comparison adds one at most, so a layer head counts as one fault however many of
        // its fields differ; side keeps its low 16 bits, 70000 reading back as 4464.
        wrong += count != std::int32_t(layer.items.size()) || std::memcmp(name, want, 10) != 0 ||
                 size != layer.size || side != std::uint16_t(layer.side & 0xFFFF);
        // With a wrong count the item records cannot be matched to the layer's items, so the fault
        // already counted stands and the items are not read.
        if (count != std::int32_t(layer.items.size()))
            return wrong;
        for (const auto& s : layer.items) {
            float v[7];
            std::uint16_t type = 0;
            for (float& f : v)
                in.F32(f);
            if (!in.U16(type))
                return wrong + 1;
            const double want7[] = {s->x1, s->y1, s->x2, s->y2, s->cx, s->cy, s->radius};
            for (int k = 0; k < 7; ++k)
                wrong += v[k] != float(want7[k]);
            wrong += type != std::uint16_t(s->type & 0xFFFF);
        }
        return wrong;
    }
};

}  // namespace

// Every mismatch is summed into `wrong` across all seeds, while counts that would shift the rest
// of the reading stop the test at once.
TEST_F(ExportRandom, EveryFieldReadsBackAsTheFormatsDefineIt)
{
    // Without the environment settings the run covers seeds 1 to 8.
    const unsigned first = EnvNumber("ORDUNE_EXPORT_RANDOM_FIRST", 1);
    const unsigned count = EnvNumber("ORDUNE_EXPORT_RANDOM", 8);
    // The first eight names pair by index with the first eight flags below; every name holding
    // "ROUTE" follows the route flag; "PEN" and the empty name match no flag.
    const char* const names[] = {"T1ISO", "T2ISO", "T1MIL", "T2MIL", "T3MIL", "T4ISO", "COPPER", "DRILL",
                                 "ROUTE1.5", "ROUTE12.3456", "XROUTEXXXXXXXX", "PEN", ""};
    int* const flags[] = {&g_ShowLayerT1Iso, &g_ShowLayerT2Iso, &g_ShowLayerT1Mil, &g_ShowLayerT2Mil,
                          &g_ShowLayerT3Mil, &g_ShowLayerT4Iso, &g_ShowLayerCopper, &g_ShowLayerDrill,
                          &g_ShowLayerRoute};
    int wrong = 0;
    for (unsigned seed = first; seed < first + count; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        auto pick = [&random](int n) { return int(random() % unsigned(n)); };
        auto number = [&]() {
            // One value in five is exactly zero, and values up to about ±1e9 go beyond what a
            // float holds exactly, so the float fields are compared after the same narrowing.
            const double scale[] = {0, 1, 1000, 1e6, 1e9};
            return std::uniform_real_distribution<double>(-1, 1)(random) * scale[pick(5)];
        };
        doc = std::make_unique<CVelmDoc>();
        g_HoleList.clear();
        // Each layer kind is shown two times in three.
        for (int* flag : flags)
            *flag = pick(3) != 0;
        g_CurrentSide = pick(2);
        g_BoardMinX = -pick(1000), g_BoardMinY = -pick(1000), g_BoardMaxX = pick(100000), g_BoardMaxY = pick(100000);
        for (int b = pick(3); b > 0; --b)
            doc->m_PanelLayout.m_BlockList.push_back(
                std::make_unique<CLayoutBlock>(pick(100), pick(100), 1000 + pick(9000), 1000 + pick(9000)));
        for (int t = pick(5); t > 0; --t) {
            auto tool = std::make_unique<CDrillTool>();
            // One tool in four gets a number past 16 bits; 65536 + 7 must read back as 7.
            tool->toolNumber = pick(4) == 0 ? 65536 + pick(100) : pick(100);
            tool->diameter = float(std::fabs(number()));
            for (int h = pick(6); h > 0; --h)
                tool->holes.push_back(std::make_unique<CDPoint>(number(), number()));
            g_HoleList.push_back(std::move(tool));
        }
        for (int l = 1 + pick(8); l > 0; --l) {
            CPathRecord* layer = AddLayer(names[pick(int(std::size(names)))], 0);
            layer->size = float(std::fabs(number()));
            layer->side = std::array<int, 4>{0, 1, 5, 70000}[std::size_t(pick(4))];
            for (int i = pick(12); i > 0; --i) {
                // Type 65538 has the low 16 bits of 2, so it reads back as 2.
                CPathSegment* s = AddSegment(*layer, std::array<int, 5>{0, 1, 2, 10, 65538}[std::size_t(pick(5))],
                                             number(), number(), number(), number(), number(), number());
                s->radius = number();
            }
        }

        const std::string kxq = JoinPath(TestDir(), "random.kxq"), las = JoinPath(TestDir(), "random.las");
        ASSERT_EQ(doc->WriteKxqFile(kxq), 1);
        ASSERT_EQ(doc->WriteLaserFile(las), 1);
        const std::vector<std::uint8_t> bytes = FileBytes(kxq);
        CBinaryReader in(bytes);
        std::uint16_t mark = 0, side = 0;
        std::int32_t zero1 = -1, zero2 = -1, blocks = -1;
        // The head is 32 bytes: a 16-bit mark, two 32-bit zeros, the side, 16 skipped bytes and
        // the block count. With no blocks, tools or layers, 16 extent bytes and two counts follow,
        // giving the 56 bytes of an empty job.
        ASSERT_TRUE(in.U16(mark) && in.I32(zero1) && in.I32(zero2) && in.U16(side) && in.Skip(16) && in.I32(blocks));
        wrong += mark != 4096 || zero1 != 0 || zero2 != 0 || side != g_CurrentSide;
        wrong += blocks != std::int32_t(doc->m_PanelLayout.m_BlockList.size());
        for (const auto& block : doc->m_PanelLayout.m_BlockList) {
            std::uint16_t swap = 0, sx = 0, sy = 0;
            float v[4];
            ASSERT_TRUE(in.U16(swap) && in.U16(sx) && in.U16(sy) && in.F32(v[0]) && in.F32(v[1]) && in.F32(v[2]) &&
                        in.F32(v[3]));
            // The sign fields are stored as 16 bits and read back as signed, so -1 is written as
            // 0xFFFF.
            wrong += swap != (block->m_Swap & 0xFFFF) || std::int16_t(sx) != block->m_Sign.x ||
                     std::int16_t(sy) != block->m_Sign.y || v[0] != float(block->m_RefCentre.x) ||
                     v[1] != float(block->m_RefCentre.y) || v[2] != float(block->m_Centre.x) ||
                     v[3] != float(block->m_Centre.y);
        }
        std::int32_t extent[4], tools = -1;
        ASSERT_TRUE(in.I32(extent[0]) && in.I32(extent[1]) && in.I32(extent[2]) && in.I32(extent[3]) && in.I32(tools));
        wrong += extent[0] != g_BoardMinX || extent[1] != g_BoardMinY || extent[2] != g_BoardMaxX ||
                 extent[3] != g_BoardMaxY;
        // Tool and hole counts are asserted, not counted, because a wrong count would misplace
        // every later field.
        ASSERT_EQ(tools, std::int32_t(g_HoleList.size()));
        for (const auto& tool : g_HoleList) {
            std::int32_t holes = -1;
            std::uint16_t number = 0;
            float diameter = 0;
            ASSERT_TRUE(in.I32(holes) && in.U16(number) && in.F32(diameter));
            ASSERT_EQ(holes, std::int32_t(tool->holes.size()));
            wrong += number != std::uint16_t(tool->toolNumber & 0xFFFF) || diameter != tool->diameter;
            for (const auto& hole : tool->holes) {
                float x = 0, y = 0;
                ASSERT_TRUE(in.F32(x) && in.F32(y));
                wrong += x != float(hole->x) || y != float(hole->y);
            }
        }
        std::int32_t shown = -1;
        ASSERT_TRUE(in.I32(shown));
        // The layer records begin here; the laser file must equal the working file from this
        // offset to its end.
        const std::size_t layersAt = bytes.size() - in.Remaining();
        int expectedShown = 0;
        for (const auto& layer : doc->m_PathLayerList) {
            // Shown as the working-layer settings say, by the name alone.
            bool visible = false;
            // k stops at 8 because the ninth flag, for routes, is chosen by a substring of the
            // name, not by its exact value.
            for (std::size_t k = 0; k < 8; ++k)
                visible = visible || (layer->name == names[k] && *flags[k]);
            visible = visible || (layer->name.find("ROUTE") != std::string::npos && g_ShowLayerRoute);
            if (!visible)
                continue;
            ++expectedShown;
            wrong += ReadLayer(in, *layer);
        }
        wrong += shown != expectedShown;
        // Every byte of the file must have been consumed by the expected fields, with nothing left
        // over.
        EXPECT_TRUE(in.Ok() && in.AtEnd());
        // The laser file: the same layers, nothing before or after.
        EXPECT_EQ(FileBytes(las), std::vector<std::uint8_t>(bytes.begin() + std::ptrdiff_t(layersAt), bytes.end()));
    }
    // A non-zero total fails the run; the seed traces show only for failures raised inside the
    // loop.
    EXPECT_EQ(wrong, 0);
}
