// What a job's resumption belongs to. Continue takes up the stored progress
// ("WORK", "count") of the job that was interrupted; with another job loaded
// since, that count would skip the new job's first items and call it done.
// The stored progress therefore carries a fingerprint of the machining data
// it was counted over (the holes, the paths and the panel copies), and
// Continue refuses a progress whose fingerprint is not the job's now.
#pragma once

#include "platform/object_lists.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

class CLayoutBlock;
struct CPathJobData;

// FNV-1a over values as they lie in memory, for fingerprints of job data.
class CFingerprint {
public:
    template <class T>
    void Add(const T& value)
    {
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        for (unsigned char b : bytes)
            Byte(b);
    }
    void Add(const std::string& text)
    {
        Add(text.size());
        for (char c : text)
            Byte(static_cast<unsigned char>(c));
    }
    // The bytes with their count, so that runs of bytes stay apart.
    void AddBytes(const std::vector<std::uint8_t>& bytes);
    // Never 0, which stands for "none".
    std::uint64_t Value() const { return m_Hash ? m_Hash : 1; }

private:
    void Byte(unsigned char b)
    {
        m_Hash ^= b;
        m_Hash *= 1099511628211ull;
    }
    std::uint64_t m_Hash = 14695981039346656037ull;
};

// A fingerprint of g_HoleList, the paths of `data` (isolation segments,
// clearing strokes, path layers) and the panel copies: their geometry and
// tools, not what the jobs mark on them as they cut, nor which layers are
// shown or set aside. 0 is never returned.
std::uint64_t JobDataFingerprint(const CPathJobData& data, const COwnedList<CLayoutBlock>& blocks);

// The fingerprint as the registry keeps it, and back (0: none kept).
std::string FingerprintText(std::uint64_t fingerprint);
std::uint64_t FingerprintFromText(const std::string& text);
