// Large zeroed pixel blocks taken straight from the system as anonymous
// mappings aligned to the transparent huge page size and marked for huge
// pages. A block of that size is otherwise faulted in one small page at a
// time as it is first written, which is most of the cost of a new glyph
// atlas; with huge pages the same 8 MiB takes four faults. Fresh mappings
// are zero already, so nothing is cleared here.
#pragma once

#include <cstddef>

namespace Wexo_ostrel {
namespace Platform {

// A zeroed block of at least `bytes`, or null when the system has no
// transparent huge pages, the block is smaller than one huge page (it would
// gain nothing) or the mapping fails: the caller then allocates as usual.
void* map_zeroed_pages(std::size_t bytes);
// Gives back a block from map_zeroed_pages with the same `bytes`.
void unmap_zeroed_pages(void* block, std::size_t bytes);

}  // namespace Platform
}  // namespace Wexo_ostrel
