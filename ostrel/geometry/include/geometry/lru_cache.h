// A least-recently-used map from keys to shared values, trimmed by the
// caller: entries are ordered from least to most recently used, lookups and
// insertions move an entry to the most recent end, and eviction takes from
// the other. Each entry's size comes from the size estimator; the lock type
// guards the map (a no-op lock when the owner locks around it).
#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace Wexo_ostrel {
namespace Geometry {

// Counts every entry as one.
struct Count_based_size_estimator {
  template <class Key, class Value>
  std::size_t operator()(const Key&, const Value&) const
  {
    return 1;
  }
};

// The lock of a cache whose owner already serialises all access.
struct Fake_mutex {
  void lock() {}
  void unlock() {}
};

template <class Key, class Value, class Hasher, class Equ,
          class Size_estimator = Count_based_size_estimator, class Lock = Fake_mutex>
class LRU_cache {
public:
  using Value_ptr = std::shared_ptr<Value>;

  struct LRU_value {
    Key key;
    Value_ptr value;
  };

  explicit LRU_cache(std::size_t bucket_hint = 10) : m_map(bucket_hint)
  {
    m_map.max_load_factor(1.0f);
  }

  // The cached value of an equal key (now the most recent) or null.
  bool find_value(const Key& key, Value_ptr& value)
  {
    std::lock_guard<Lock> guard(m_lock);
    auto it = m_map.find(key);
    if (it == m_map.end()) {
      value.reset();
      return false;
    }
    touch_(it);
    value = it->second->value;
    return true;
  }

  // 1 when an equal key is cached: value becomes the cached value; else the
  // entry is added and 0 returned.
  int add_value(const Key& key, Value_ptr& value)
  {
    std::lock_guard<Lock> guard(m_lock);
    if (m_count == 0)
      m_map.rehash(256);
    auto it = m_map.find(key);
    if (it != m_map.end()) {
      touch_(it);
      value = it->second->value;
      return 1;
    }
    m_list.push_back(LRU_value{key, value});
    auto pos = std::prev(m_list.end());
    try {
      m_map.emplace(pos->key, pos);
    } catch (...) {
      m_list.pop_back();
      throw;
    }
    m_count += m_size(key, value);
    return 0;
  }

  // Evicts least recently used entries until the size is at most target.
  void trim_to(std::size_t target)
  {
    std::lock_guard<Lock> guard(m_lock);
    while (m_count > target && !m_list.empty()) {
      const LRU_value& oldest = m_list.front();
      std::size_t size = m_size(oldest.key, oldest.value);
      m_map.erase(oldest.key);
      m_list.pop_front();
      m_count -= size;
    }
  }

  // The sum of the entries' size estimates.
  std::size_t size() const { return m_count; }
  std::size_t entry_count() const { return m_list.size(); }

private:
  using List = std::list<LRU_value>;
  using Map = std::unordered_map<Key, typename List::iterator, Hasher, Equ>;

  void touch_(typename Map::iterator it) { m_list.splice(m_list.end(), m_list, it->second); }

  List m_list;
  Map m_map;
  std::size_t m_count = 0;
  Size_estimator m_size;
  Lock m_lock;
};

} // namespace Geometry
} // namespace Wexo_ostrel
