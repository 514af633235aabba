// The process's table of portal member keys, behind a reader-writer lock,
// with a small cache on each thread in front of it.
#include "portal_member_keys.h"

#include <QSet>
#include <QVarLengthArray>

#include <array>
#include <cstdint>
#include <mutex>
#include <shared_mutex>

namespace Gavlin {

namespace {

// Answers come from outside: a key longer than any the portal uses, or a
// key beyond this many, stays the answer's own, so the table stays small.
constexpr int longest_shared_key = 64;
constexpr int most_shared_keys = 4096;

struct Key_table {
  std::shared_mutex mutex;
  QSet<QString> keys;
};

Key_table& key_table()
{
  static Key_table table;
  return table;
}

bool shareable(const QString& key) { return !key.isEmpty() && key.size() <= longest_shared_key; }

// The keys an answer's parser made (one string per text in each answer)
// and the table's strings of the same text, found by the parser's string
// alone. A slot holds both strings, so neither can be freed and its
// address reused for another text while the slot names it.
struct Cached_key {
  QString from;
  QString shared;
};
constexpr std::size_t cache_slots = 256;
using Key_cache = std::array<Cached_key, cache_slots>;

// Fetched once per call: reaching a thread's own storage is not free.
Key_cache& this_thread_cache()
{
  thread_local Key_cache cache;
  return cache;
}

Cached_key& cache_slot(Key_cache& cache, const QString& key)
{
  const auto address = reinterpret_cast<std::uintptr_t>(key.constData());
  return cache[(address >> 4U) % cache_slots];
}

} // namespace

void share_member_keys(QString* const* keys, int count)
{
  // Which keys still need the table: neither empty nor too long, and not
  // known to this thread's cache.
  Key_cache& cache = this_thread_cache();
  QVarLengthArray<bool, 64> open(count);
  int uncached = 0;
  for (int i = 0; i < count; ++i) {
    QString& key = *keys[i];
    open[i] = false;
    if (!shareable(key))
      continue;
    const Cached_key& slot = cache_slot(cache, key);
    if (slot.from.isSharedWith(key)) {
      if (!key.isSharedWith(slot.shared))
        key = slot.shared;
    } else {
      open[i] = true;
      ++uncached;
    }
  }
  if (uncached == 0)
    return;
  const auto share = [keys, &cache, &open, &uncached](int i, const QString& shared) {
    QString& key = *keys[i];
    Cached_key& slot = cache_slot(cache, key);
    slot.from = key;
    slot.shared = shared;
    // The shared string itself is known too: a map made from a record
    // hands it back.
    Cached_key& own = cache_slot(cache, shared);
    own.from = shared;
    own.shared = shared;
    key = shared;
    open[i] = false;
    --uncached;
  };
  Key_table& table = key_table();
  {
    std::shared_lock<std::shared_mutex> lock(table.mutex);
    for (int i = 0; i < count; ++i) {
      if (!open[i])
        continue;
      const auto found = table.keys.constFind(*keys[i]);
      if (found != table.keys.constEnd())
        share(i, *found);
    }
  }
  if (uncached == 0)
    return;
  std::unique_lock<std::shared_mutex> lock(table.mutex);
  for (int i = 0; i < count; ++i) {
    if (!open[i])
      continue;
    const auto found = table.keys.constFind(*keys[i]);
    if (found != table.keys.constEnd())
      share(i, *found);
    else if (table.keys.size() < most_shared_keys)
      share(i, *table.keys.insert(*keys[i]));
  }
}

} // namespace Gavlin
