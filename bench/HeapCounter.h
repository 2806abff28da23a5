#pragma once

#include <cstddef>

namespace bench {

// Bytes held through operator new, so that a benchmark can report the most
// memory an operation needed at once. Counted by the program's own
// operator new and delete (HeapCounter.cpp).
std::size_t heapInUse();
std::size_t heapPeak();
// Starts a new peak from what is in use now.
void resetHeapPeak();

} // namespace bench
