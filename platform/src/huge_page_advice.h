// Transparent huge pages for large pixel blocks. A glyph atlas or offscreen
// image of several megabytes is otherwise faulted in one small page at a
// time as it is first written, which is most of the cost of a new atlas;
// inside whole huge pages the same 8 MiB takes a handful of faults. The
// blocks still come from the heap, so storage another bitmap gave back is
// reused as before rather than taken afresh from the system.
#pragma once

#include <cstddef>

namespace Wexo_ostrel {
namespace Platform {

// Asks for huge pages over the whole huge pages inside the block, where
// the system gives them only on request; false when it asks for nothing
// (no such pages, the system already backs every block with them, or the
// block holds no whole huge page).
bool advise_huge_pages(void* block, std::size_t bytes);
// Takes the request back before the block returns to the heap, whose small
// allocations could otherwise take the same range in huge pages.
void withdraw_huge_page_advice(void* block, std::size_t bytes);

} // namespace Platform
} // namespace Wexo_ostrel
