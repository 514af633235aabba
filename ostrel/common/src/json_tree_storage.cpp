// Chunked storage of a value tree read from text (see the header).
#include "json_tree_storage.h"

#include "common/huge_page_block.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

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
constexpr std::size_t largest_chunk = huge_page_bytes;

// Full-size chunks of released trees wait here for the next tree, up to a
// bound: a program reads documents one after another, and taking fresh
// memory from the system each time costs more than reading a document of a
// few megabytes, since every page is cleared on first touch (a sixth of
// reading a 20 MB service answer, whose tree takes about five times its
// text). The first 32 MB wait as they are; beyond that, up to 128 MB, the
// system is told it may take the pages back when it runs short of memory
// (it then hands out cleared pages again), so that holding room for a large
// answer costs nothing that another program needs. Trees are released on
// any thread, so the cache has a lock. Builds with the address checker
// return every chunk at once, so that it sees any use after release.
class Chunk_cache {
public:
  static constexpr std::size_t capacity = 64;
  // Chunks beyond this many are kept only while the system has room.
  static constexpr std::size_t kept = 16;

  char* take()
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (chunks_.empty())
      return nullptr;
    char* chunk = chunks_.back();
    chunks_.pop_back();
    return chunk;
  }
  // False when the cache is full and the caller must free the chunk.
  bool give(char* chunk)
  {
#if defined(__SANITIZE_ADDRESS__)
    static_cast<void>(chunk);
    return false;
#else
    std::lock_guard<std::mutex> lock(mutex_);
    if (chunks_.size() == capacity)
      return false;
#if defined(__linux__) && defined(MADV_FREE)
    if (chunks_.size() >= kept)
      madvise(chunk, largest_chunk, MADV_FREE);
#endif
    chunks_.push_back(chunk);
    return true;
#endif
  }

private:
  std::mutex mutex_;
  std::vector<char*> chunks_;
};

Chunk_cache& chunk_cache()
{
  // Never destroyed, so that a tree released during the program's exit can
  // still give its chunks back.
  static Chunk_cache* const cache = new Chunk_cache;
  return *cache;
}

char* new_chunk(std::size_t size)
{
  if (size == largest_chunk) {
    if (char* cached = chunk_cache().take())
      return cached;
    return static_cast<char*>(allocate_huge_page_block(size));
  }
  void* chunk = std::malloc(size);
  if (chunk == nullptr)
    throw std::bad_alloc();
  return static_cast<char*>(chunk);
}

} // namespace

JSON_tree_storage::JSON_tree_storage(std::size_t text_size)
    : scalars_(text_size), containers_(text_size)
{
}

namespace {

// Releases a storage; being the count's deleter also marks the count as a
// tree's, and says which storage it owns.
struct Storage_release {
  JSON_tree_storage* storage;
  void operator()(JSON_tree_storage* released) const { delete released; }
};

} // namespace

std::shared_ptr<JSON_tree_storage> JSON_tree_storage::make(std::size_t text_size)
{
  auto* const storage = new JSON_tree_storage(text_size);
  return std::shared_ptr<JSON_tree_storage>(storage, Storage_release{storage});
}

JSON_tree_storage* JSON_tree_storage::of(const JSON_value_ptr& value)
{
  const auto* const release = std::get_deleter<Storage_release>(value);
  return release != nullptr ? release->storage : nullptr;
}

std::mutex& JSON_tree_storage::holds_lock()
{
  // Never destroyed, so that trees changed during the program's exit can
  // still be.
  static std::mutex* const lock = new std::mutex;
  return *lock;
}

void JSON_tree_storage::note_held(const std::shared_ptr<JSON_tree_storage>& other)
{
  held_.erase(
      std::remove_if(held_.begin(), held_.end(),
                     [](const std::weak_ptr<JSON_tree_storage>& note) { return note.expired(); }),
      held_.end());
  for (const auto& note : held_) {
    if (!note.owner_before(other) && !other.owner_before(note))
      return;
  }
  held_.emplace_back(other);
}

bool JSON_tree_storage::holds(const JSON_tree_storage& other) const
{
  // The trees on the way are held while they are looked at, and let go of
  // only after the walk.
  std::vector<std::shared_ptr<JSON_tree_storage>> seen;
  std::vector<const JSON_tree_storage*> open{this};
  bool found = false;
  while (!open.empty() && !found) {
    const JSON_tree_storage* const tree = open.back();
    open.pop_back();
    for (const auto& note : tree->held_) {
      std::shared_ptr<JSON_tree_storage> held = note.lock();
      if (held == nullptr)
        continue;
      if (held.get() == &other) {
        found = true;
        break;
      }
      if (std::find(seen.begin(), seen.end(), held) == seen.end()) {
        open.push_back(held.get());
        seen.push_back(std::move(held));
      }
    }
  }
  return found;
}

void JSON_tree_storage::set_owner(const std::shared_ptr<JSON_tree_storage>& owner)
{
  Shared_words words;
  std::memcpy(&words, static_cast<const void*>(&owner), sizeof words);
  // A standard library that kept the words the other way round would be
  // caught here, on the first tree, rather than corrupt every count.
  if (words.pointer != owner.get())
    std::abort();
  count_ = words.count;
  self_ = owner;
}

JSON_tree_storage::~JSON_tree_storage()
{
  // The containers first: a ring's entries may lie in a row block kept
  // here.
  for (JSON_value* container : doomed_)
    container->~JSON_value();
  kept_.clear();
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
  std::unique_ptr<char, Free_chunk_> chunk(new_chunk(chunk_size), Free_chunk_{chunk_size});
  next_ = chunk.get();
  chunks_.push_back(std::move(chunk));
  end_ = next_ + chunk_size;
}

void JSON_tree_storage::Region_::Free_chunk_::operator()(char* chunk) const
{
  if (size != largest_chunk || !chunk_cache().give(chunk))
    std::free(chunk);
}

} // namespace Common
} // namespace Wexo_ostrel
