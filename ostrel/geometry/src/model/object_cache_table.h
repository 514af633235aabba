// A fixed-size cache in which the oldest insertion leaves first. Lookups
// compare the keys' 32-bit hashes before their equals and never reorder the
// eviction ring. Not locked: its owners guard it.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

template <class K, class V>
class Object_cache_table {
public:
  struct Oct_hash_compare {
    std::size_t operator()(const std::shared_ptr<K>& key) const { return key->get_hash_code(); }
    bool operator()(const std::shared_ptr<K>& a, const std::shared_ptr<K>& b) const
    {
      return a->get_hash_code() == b->get_hash_code() && a->equals(*b);
    }
  };

  explicit Object_cache_table(int size) : table_(10), ring_(static_cast<std::size_t>(size))
  {
    table_.max_load_factor(1.0f);
  }

  std::shared_ptr<V> find(const std::shared_ptr<K>& key) const
  {
    auto it = table_.find(key);
    return it == table_.end() ? nullptr : it->second;
  }

  void add(const std::shared_ptr<K>& key, const std::shared_ptr<V>& value)
  {
    std::shared_ptr<K>& slot = ring_[next_];
    if (slot) {
      table_.erase(slot);
      slot.reset();
    }
    auto it = table_.find(key);
    if (it != table_.end()) {
      table_.erase(it);
      table_.emplace(key, value);
      return;
    }
    table_.emplace(key, value);
    slot = key;
    next_ = (next_ + 1) % ring_.size();
  }

  std::size_t size() const { return table_.size(); }

private:
  std::unordered_map<std::shared_ptr<K>, std::shared_ptr<V>, Oct_hash_compare, Oct_hash_compare>
      table_;
  std::vector<std::shared_ptr<K>> ring_; // an empty pointer is a free slot
  std::size_t next_ = 0;
};

} // namespace Geometry
} // namespace Wexo_ostrel
