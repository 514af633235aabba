// The live items a database has handed out (domains, tables, relationship
// classes), one per name, so that every caller that asks for an item while
// another still holds it gets the same object. The caches only observe:
// they hold weak references, and an item nobody holds is freed and read
// again on the next request.
//
// A live item is never changed in place once handed out (other threads may
// hold and read it): a changed definition becomes a new object that takes
// the cache entry, and earlier holders keep the one they have.
//
// Threading: a cache belongs to its database and is used by the thread
// that uses the database; the items themselves may be held anywhere.
#pragma once

#include "geodatabase/catalog_types.h"
#include "geodatabase/database.h"
#include "geodatabase/gdb_utility.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>

namespace Wexo_ostrel {
namespace Geodatabase {

class Item_cache {
public:
  virtual ~Item_cache() = default;
};

template <typename T>
class Cache : public Item_cache {
public:
  // Empty when there is none; an expired entry is dropped.
  std::weak_ptr<T> get(const std::string& name)
  {
    const auto found = items_.find(name);
    if (found == items_.end())
      return {};
    if (found->second.expired()) {
      items_.erase(found);
      return {};
    }
    return found->second;
  }
  // Keeps an existing live entry of an equal name.
  void add(const std::string& name, const std::shared_ptr<T>& item)
  {
    const auto found = items_.find(name);
    if (found == items_.end())
      items_.emplace(name, item);
    else if (found->second.expired())
      found->second = item;
  }
  // The item takes the entry of that name, live or not; the key stays as
  // first written.
  void replace(const std::string& name, const std::shared_ptr<T>& item)
  {
    const auto found = items_.find(name);
    if (found == items_.end())
      items_.emplace(name, item);
    else
      found->second = item;
  }
  void erase(const std::string& name) { items_.erase(name); }
  // Whether any item of the cache is still held somewhere.
  bool any_alive() const
  {
    return std::any_of(items_.begin(), items_.end(),
                       [](const auto& entry) { return !entry.second.expired(); });
  }
  // Calls the function with every item still alive, in name order.
  template <typename F>
  void for_each(F&& function)
  {
    for (const auto& entry : items_)
      if (std::shared_ptr<T> item = entry.second.lock())
        function(item);
  }

private:
  // Names that differ in letter case or quoting share an entry.
  std::map<std::string, std::weak_ptr<T>, iless> items_;
};

// The database's cache of that item kind, made on first use.
template <typename T, Item_type type>
Cache<T>& get_cache(Database& db)
{
  if (Item_cache* cache = db.get_item_cache_(type))
    return static_cast<Cache<T>&>(*cache);
  std::unique_ptr<Item_cache> made = std::make_unique<Cache<T>>();
  db.add_item_cache_(type, made);
  return static_cast<Cache<T>&>(*db.get_item_cache_(type));
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
