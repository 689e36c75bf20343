// The scan lines' intervals and their marks: a cut's own bookkeeping, the
// ends it moves and the splits it makes, and the look-ups of lines and of
// the copper an end was cut by. Calls nothing of the copies of the lines,
// of the shapes or of the banded passes (only TellOutOfMemory).
#include "planning/scan_raster.h"
#include "planning/scan_raster_lines.h"

#include "geometry/plane_geometry.h"
#include "records/board_extent.h"
#include "records/board_model.h"
#include "records/copper_records.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

namespace scan_raster_internal {

CCutRun& OwnRun()
{
    thread_local CCutRun s_Run;
    s_Run.outOfMemoryShown = false;
    return s_Run;
}

void SplitInterval(COwnedList<CScanInterval>& line, std::size_t index, CFloatPoint x1,
                   CFloatPoint x2, const CEndMark& mark, CCutRun& run)
{
    CScanInterval* old = line[index].get();
    bool secondNearer =
        DistanceF(old->x1, old->y1, x2.x, x2.y) <= DistanceF(old->x1, old->y1, x1.x, x1.y);
    CFloatPoint near = secondNearer ? x2 : x1;
    CFloatPoint far = secondNearer ? x1 : x2;
    const std::array<float, 4> upper{far.x, far.y, old->x2, old->y2};
    if (upper == std::array<float, 4>{old->x1, old->y1, old->x2, old->y2} ||
        std::find(run.madeOnLine.begin(), run.madeOnLine.end(), upper) != run.madeOnLine.end())
        return;
    try {
        run.madeOnLine.push_back(upper);
        line.push_back(std::make_unique<CScanInterval>());
    } catch (const std::bad_alloc&) {
        if (!run.outOfMemoryShown) {
            run.outOfMemoryShown = true;
            TellOutOfMemory();
        }
        return;
    }
    CScanInterval& piece = *line.back();
    piece.x2 = old->x2;
    piece.y2 = old->y2;
    piece.endTag = old->endTag;
    piece.endNet = old->endNet;
    piece.endSource = old->endSource;
    MarkStart(piece, far.x, far.y, mark);
    MarkEnd(*old, near.x, near.y, mark);
}

long long TruncIndex(float v)
{
    if (std::isnan(v))
        return -1;
    if (v <= -1e9f)
        return -1000000000;
    if (v >= 1e9f)
        return 1000000000;
    return static_cast<long long>(v);
}

}  // namespace scan_raster_internal

using namespace scan_raster_internal;

CSubList* ListPositionAt(COwnedList<CSubList>& list, std::size_t n)
{
    return n < list.size() ? list[n].get() : nullptr;
}

CSubList* ScanLineAt(CBoardModel& model, COwnedList<CSubList>& list, float coordinate,
                     std::size_t* next)
{
    int origin;
    if (&list == &model.m_RowList)
        origin = g_BoardMinY;
    else if (&list == &model.m_ColumnList)
        origin = g_BoardMinX;
    else
        return nullptr;
    if (model.m_GridStep <= 0)
        return nullptr;
    long long n = TruncIndex((coordinate - float(origin)) / float(model.m_GridStep));
    // With nothing stepped over, the position stays at the head of the list.
    if (n <= 0) {
        if (next)
            *next = 0;
        return nullptr;
    }
    // Fewer than n + 1 lines: the position runs off the end.
    if (static_cast<unsigned long long>(n) >= list.size()) {
        if (next)
            *next = list.size();
        return nullptr;
    }
    if (next)
        *next = std::size_t(n);
    return list[std::size_t(n - 1)].get();
}

bool EndNet(std::uint8_t tag, const void* source, std::uint32_t& net)
{
    if (source == nullptr)
        return false;
    if ((tag & 0x0F) == ScanTag::kFlash)
        net = static_cast<std::uint32_t>(static_cast<const CFlashRecord*>(source)->groupNo);
    else
        net = static_cast<std::uint32_t>(static_cast<const CTrackRecord*>(source)->groupNo);
    return true;
}

CFlashRecord* FindNetShape(CBoardModel& model, std::int32_t id)
{
    for (auto& pad : model.m_PadList2) {
        if (pad->recordNo == id)
            return pad.get();
    }
    return nullptr;
}
