// Chunked storage of a value tree read from text (see the header).
#include "json_tree_storage.h"

#include <algorithm>

namespace Wexo_ostrel {
namespace Common {

namespace {

// Chunks grow to this size and then stay there, so that a large document
// does not ask for one huge block (which the allocator would map and unmap
// for every document) and a small one does not reserve much.
constexpr std::size_t smallest_chunk = 1024;
constexpr std::size_t largest_chunk = std::size_t(64) << 10;

}  // namespace

JSON_tree_storage::JSON_tree_storage(std::size_t text_size)
    : scalars_(text_size), containers_(text_size)
{
}

JSON_tree_storage::~JSON_tree_storage()
{
  for (JSON_string* value : strings_) {
    if (value != nullptr)
      value->~JSON_string();
  }
}

JSON_tree_storage::Region_::Region_(std::size_t first_chunk_size)
    : next_chunk_size_(std::clamp(first_chunk_size, smallest_chunk, largest_chunk))
{
}

void JSON_tree_storage::Region_::add_chunk_(std::size_t size)
{
  const std::size_t chunk_size = std::max(size, next_chunk_size_);
  next_chunk_size_ = std::min(next_chunk_size_ * 2, largest_chunk);
  chunks_.emplace_back(new char[chunk_size]);
  next_ = chunks_.back().get();
  end_ = next_ + chunk_size;
}

}  // namespace Common
}  // namespace Wexo_ostrel
