// How the program takes memory from the system and gives it back.
#pragma once

#include <cstddef>

// Sets the allocator at once to the thresholds it would reach by itself
// only once a block of 32 MB had been freed: blocks under 32 MB come from
// the heap, and up to 64 MB freed at its top stay with the program. A load
// lets go of lists of megabytes (a side's record lists, the side files'
// bytes) and makes lists as large again for the next side; returned to the
// system each time, their pages are taken anew, and on a virtual machine a
// fresh page costs several microseconds. Call once, at the program's start.
void KeepFreedMemoryForReuse();

// Maps the whole pages of [at, at + bytes) now, in one call, instead of one
// fault a page as they are first written. Advice only: nothing is written,
// and a system without it maps the pages as they are touched.
void MapPagesNow(void* at, std::size_t bytes);

// The pieces in which memory filled element by element is mapped ahead.
constexpr std::size_t kMappedPieceBytes = std::size_t(64) << 10;

// For a list filled element by element into room set aside for it: called
// after each element added, maps the next piece of the room whenever the
// list has filled one, so the room is taken a piece at a time.
template <class List>
void MapRoomAhead(List& list)
{
    constexpr std::size_t kPer = kMappedPieceBytes / sizeof(typename List::value_type);
    const std::size_t size = list.size();
    if (size % kPer == 0 && list.capacity() - size >= kPer)
        MapPagesNow(list.data() + size, kMappedPieceBytes);
}
