// What a job's resumption belongs to. Continue takes up the stored progress
// ("WORK", "count") of the job that was interrupted; with another job loaded
// since, that count would skip the new job's first items and call it done.
// The stored progress therefore carries a fingerprint of the machining data
// it was counted over (the holes, the paths and the panel copies), and
// Continue refuses a progress whose fingerprint is not the job's now.
#pragma once

#include "platform/object_lists.h"

#include <cstdint>
#include <string>

class CLayoutBlock;
struct CPathJobData;

// A fingerprint of g_HoleList, the paths of `data` (isolation segments,
// clearing strokes, path layers) and the panel copies: their geometry and
// tools, not what the jobs mark on them as they cut, nor which layers are
// shown or set aside. 0 is never returned.
std::uint64_t JobDataFingerprint(const CPathJobData& data, const COwnedList<CLayoutBlock>& blocks);

// The fingerprint as the registry keeps it, and back (0: none kept).
std::string FingerprintText(std::uint64_t fingerprint);
std::uint64_t FingerprintFromText(const std::string& text);
