// Memory for records of one kind that a load makes by the hundred thousand
// (a copper side's strokes and pads). Each is its own heap block otherwise,
// with the allocator's bookkeeping beside it and its search for room on
// every one; here they are cut from large slabs and a freed record's room is
// reused by the next. The kinds of record share the slabs, each taking a
// piece of 64 kB at a time, so only one slab is ever part used. A piece's
// pages are all mapped when it is taken, in one call, instead of one fault
// a page as records fill it: on a virtual machine a page fault can cost ten
// microseconds, and a large side takes thousands of pages. The slabs are
// asked for in large pages (see memory_use.h); where the system has none to
// give, the piece is still mapped in one call.
// Slabs stay with the program once taken, so the next load finds them
// ready. Records are made and freed on the program's one thread. Under the
// address sanitizer every record is its own block again, so a use after
// free is still caught.
#pragma once

#include "platform/memory_use.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <vector>

// The slabs every record pool takes its pieces from.
class CRecordSlabs {
public:
    static constexpr std::size_t kSlabBytes = std::size_t(2) << 20;
    static constexpr std::size_t kPieceBytes = std::size_t(64) << 10;

    // The next piece of kPieceBytes, from the current slab's fresh end or a
    // new slab.
    static void* TakePiece()
    {
        State& state = TheState();
        if (state.fresh == state.end) {
            void* slab = MapLargeRoom(kSlabBytes);
            if (!slab)
                throw std::bad_alloc();
            state.slabs.push_back(slab);
            state.fresh = static_cast<unsigned char*>(slab);
            state.end = state.fresh + kSlabBytes;
        }
        void* piece = state.fresh;
        state.fresh += kPieceBytes;
        MapPagesNow(piece, kPieceBytes);
        return piece;
    }

private:
    struct State {
        unsigned char* fresh = nullptr;   // the current slab's part never handed out
        unsigned char* end = nullptr;
        std::vector<void*> slabs;
    };
    // Never destroyed, as the pools' own states.
    static State& TheState()
    {
        static State* state = new State;
        return *state;
    }
};

template <class Record>
class CRecordPool {
public:
    static void* Allocate(std::size_t size)
    {
        if (!kPooled || size != sizeof(Record))
            return ::operator new(size);
        State& state = TheState();
        if (unsigned char* room = state.free) {
            std::memcpy(&state.free, room, sizeof state.free);
            return room;
        }
        if (state.fresh == state.end)
            AddPiece(state);
        unsigned char* room = state.fresh;
        state.fresh += kSlotBytes;
        return room;
    }

    static void Free(void* p, std::size_t size) noexcept
    {
        if (!p)
            return;
        if (!kPooled || size != sizeof(Record)) {
            ::operator delete(p);
            return;
        }
        State& state = TheState();
        std::memcpy(p, &state.free, sizeof state.free);
        state.free = static_cast<unsigned char*>(p);
    }

private:
#if defined(__SANITIZE_ADDRESS__)
    static constexpr bool kPooled = false;
#else
    static constexpr bool kPooled = true;
#endif
    // A room holds a record, or once given back the link to the next room
    // given back, copied in and out byte for byte: a room needs no more
    // than the record's own alignment, so a 52-byte record takes 52 bytes
    // and not the 56 that a pointer's alignment would round it to.
    static constexpr std::size_t kSlotBytes =
        (std::max(sizeof(Record), sizeof(unsigned char*)) + alignof(Record) - 1) / alignof(Record) * alignof(Record);
    struct State {
        unsigned char* free = nullptr;    // rooms given back, newest first
        unsigned char* fresh = nullptr;   // the current piece's rooms never handed out
        unsigned char* end = nullptr;
    };
    // Never destroyed: records freed by static destructors at exit still
    // find their pool.
    static State& TheState()
    {
        static State* state = new State;
        return *state;
    }

    static void AddPiece(State& state)
    {
        state.fresh = static_cast<unsigned char*>(CRecordSlabs::TakePiece());
        state.end = state.fresh + CRecordSlabs::kPieceBytes / kSlotBytes * kSlotBytes;
    }
};
