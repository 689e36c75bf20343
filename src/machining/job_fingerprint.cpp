// The fingerprint of a job's machining data (FNV-1a over its values).
#include "machining/job_fingerprint.h"

#include "geometry/board_orientation.h"
#include "machining/path_jobs.h"
#include "records/board_records.h"
#include "records/planner_records.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

void CFingerprint::AddBytes(const std::vector<std::uint8_t>& bytes)
{
    // The count's bytes go in ahead of the data, so the lists {1,2} then {3} hash differently from
    // {1} then {2,3}.
    Add(bytes.size());
    for (std::uint8_t b : bytes)
        Byte(b);
}

std::uint64_t JobDataFingerprint(const CPathJobData& data, const COwnedList<CLayoutBlock>& blocks)
{
    CFingerprint f;
    // Every list's size goes in before its items, so a hole that moves from one tool's list to the
    // next still changes the value.
    f.Add(g_HoleList.size());
    for (const auto& tool : g_HoleList) {
        f.Add(tool->toolNumber);
        f.Add(tool->diameter);
        f.Add(tool->holes.size());
        for (const auto& hole : tool->holes) {
            f.Add(hole->x);
            f.Add(hole->y);
        }
    }
    // A list that is absent adds nothing, not even a count, while an empty one adds a count of 0,
    // so the two give different fingerprints.
    if (data.isoSegments) {
        f.Add(data.isoSegments->size());
        for (const auto& s : *data.isoSegments) {
            // The floats are hashed by their bytes, so 0.0f and -0.0f differ.
            for (float v : {s->x1, s->y1, s->x2, s->y2, s->cx, s->cy})
                f.Add(v);
            f.Add(s->type);
        }
    }
    if (data.regions) {
        f.Add(data.regions->size());
        for (const auto& region : *data.regions) {
            f.Add(region->step);
            f.Add(region->strokes.size());
            for (const auto& s : region->strokes) {
                for (float v : {s->x1, s->y1, s->x2, s->y2})
                    f.Add(v);
                f.Add(s->pen);
            }
        }
    }
    if (data.layers) {
        f.Add(data.layers->size());
        for (const auto& layer : *data.layers) {
            f.Add(layer->name);
            f.Add(layer->items.size());
            for (const auto& s : layer->items) {
                for (double v : {s->x1, s->y1, s->x2, s->y2, s->cx, s->cy})
                    f.Add(v);
                f.Add(s->type);
            }
        }
    }
    // The copies' centres, swap and signs go in, so moving a copy in the layout changes the
    // fingerprint.
    f.Add(blocks.size());
    for (const auto& block : blocks) {
        for (double v : {block->m_Centre.x, block->m_Centre.y, block->m_RefCentre.x,
                         block->m_RefCentre.y})
            f.Add(v);
        f.Add(block->m_Swap);
        f.Add(block->m_Sign.x);
        f.Add(block->m_Sign.y);
    }
    return f.Value();
}

std::string FingerprintText(std::uint64_t fingerprint)
{
    // 0 becomes an empty string, which FingerprintFromText reads back as 0.
    if (!fingerprint)
        return {};
    char text[24];
    // Sixteen zero-padded hex digits, for example 0x1f gives "000000000000001f".
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(fingerprint));
    return text;
}

std::uint64_t FingerprintFromText(const std::string& text)
{
    if (text.empty())
        return 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 16);
    // Any character left after the hex digits, as in "1f x", gives 0, which means none kept.
    return end && *end == '\0' ? value : 0;
}
