// The element pool of the offset-path engine and the two arc measures.
#include "records/offset_records.h"

#include <cassert>
#include <cstddef>
#include <new>
#include <type_traits>

namespace {

constexpr std::size_t kPoolBlock = 4096;
// A freed element's room is taken again as it is: nothing to destroy.
static_assert(std::is_trivially_destructible_v<CIsoElement>);

}  // namespace

CIsoElement* CIsoElementPool::Add(const CIsoElement& element)
{
    void* room = nullptr;
    // Room of a deleted element is taken back first, the most recently deleted first; only when
    // none is free is fresh room cut from a block.
    if (!m_Free.empty()) {
        room = m_Free.back();
        m_Free.pop_back();
    } else {
        // A new block of 4096 elements is made when there is none yet or the last one is full, so
        // earlier blocks and the elements in them never move.
        if (m_Blocks.empty() || m_BlockUsed == kPoolBlock) {
            m_Blocks.push_back(
                std::make_unique_for_overwrite<std::byte[]>(kPoolBlock * sizeof(CIsoElement)));
            m_BlockUsed = 0;
        }
        room = m_Blocks.back().get() + m_BlockUsed++ * sizeof(CIsoElement);
    }
    CIsoElement* own = new (room) CIsoElement(element);
    // The copy carried the source's PoolIndex; it gets the slot it is pushed into, which Holds and
    // Delete look up directly.
    own->PoolIndex = m_Slots.size();
    m_Slots.push_back(own);
    ++m_Live;
    return own;
}

bool CIsoElementPool::Holds(const CIsoElement* element) const
{
    // A deleted element's slot is null, so a second Delete of the same element fails here; room
    // given to a new element gets a new slot.
    return element && element->PoolIndex < m_Slots.size() &&
           m_Slots[element->PoolIndex] == element;
}

void CIsoElementPool::Delete(CIsoElement* element)
{
    assert(Holds(element));
    if (!Holds(element))
        return;
    m_Slots[element->PoolIndex] = nullptr;
    m_Free.push_back(element);
    --m_Live;
}

void CIsoElementPool::Clear()
{
    m_Slots.clear();
    // Dropping the blocks frees every element at once, so any pointer to one is dead after this.
    m_Blocks.clear();
    m_BlockUsed = 0;
    m_Free.clear();
    m_Live = 0;
}

std::vector<CIsoElement*> CIsoElementPool::Elements() const
{
    std::vector<CIsoElement*> live;
    live.reserve(m_Live);
    for (CIsoElement* slot : m_Slots)
        if (slot)
            live.push_back(slot);
    return live;
}

void COffsetEngineLists::ClearOffsetEngine()
{
    // The lists that only refer to elements are emptied before the pool frees them.
    m_IsoSources.clear();
    m_IsoSplitPieces.clear();
    m_IsoGroups.clear();
    m_IsoElements.Clear();
}

CIsoGroup* COffsetEngineLists::AddGroup(int groupNo)
{
    auto group = std::make_unique<CIsoGroup>();
    group->GroupNo = groupNo;
    return AddTail(m_IsoGroups, std::move(group));
}

double ElementArcLength(const CIsoElement& element)
{
    float start = float(element.StartAngle);
    float end = float(element.EndAngle);
    // Example: start 350 and end 10 give 10 + 360 - 350 = 20 degrees; equal angles give 0, which
    // then counts as 360.
    float sweep = end >= start ? end - start : end + 360.0f - start;
    if (sweep < 1e-5f)
        sweep = 360.0f;
    return double(sweep) * 3.1415926 / 180.0 * element.Radius;
}

float ElementArcSweep(const CIsoElement& element)
{
    return ArcSweepDegrees(float(element.StartAngle), float(element.EndAngle));
}

float ArcSweepDegrees(float start, float end)
{
    return end > start ? end - start : end + 360.0f - start;
}
