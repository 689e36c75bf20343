// How the program's heap takes memory from the system and gives it back.
#pragma once

// Sets the allocator at once to the thresholds it would reach by itself
// only once a block of 32 MB had been freed: blocks under 32 MB come from
// the heap, and up to 64 MB freed at its top stay with the program. A load lets go of lists of megabytes (a side's record lists, the
// side files' bytes) and makes lists as large again for the next side;
// returned to the system each time, their pages are taken anew, and on a
// virtual machine a fresh page costs several microseconds. Call once, at
// the program's start.
void KeepFreedMemoryForReuse();
