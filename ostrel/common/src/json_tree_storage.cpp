// Chunked storage of a value tree read from text (see the header).
#include "json_tree_storage.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace Wexo_ostrel {
namespace Common {

namespace {

// Chunks grow to this size and then stay there. A large tree takes many
// megabytes, which the system hands out a page at a time on first touch:
// whole chunks of this size are asked to come as single large pages, which
// makes reading a large document markedly faster.
constexpr std::size_t smallest_chunk = 256;
constexpr std::size_t largest_chunk = std::size_t(2) << 20;

char* new_chunk(std::size_t size)
{
  void* chunk = nullptr;
  if (size == largest_chunk) {
    chunk = std::aligned_alloc(largest_chunk, size);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (chunk != nullptr)
      madvise(chunk, size, MADV_HUGEPAGE);
#endif
  } else {
    chunk = std::malloc(size);
  }
  if (chunk == nullptr)
    throw std::bad_alloc();
  return static_cast<char*>(chunk);
}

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
  std::unique_ptr<char, Free_chunk_> chunk(new_chunk(chunk_size));
  next_ = chunk.get();
  chunks_.push_back(std::move(chunk));
  end_ = next_ + chunk_size;
}

}  // namespace Common
}  // namespace Wexo_ostrel
