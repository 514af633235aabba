// The process's table of portal member keys, behind a reader-writer lock.
#include "portal_member_keys.h"

#include <QSet>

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

} // namespace

void share_member_keys(QString* const* keys, int count)
{
  Key_table& table = key_table();
  bool missing = false;
  {
    std::shared_lock<std::shared_mutex> lock(table.mutex);
    for (int i = 0; i < count; ++i) {
      QString& key = *keys[i];
      if (!shareable(key))
        continue;
      const auto found = table.keys.constFind(key);
      if (found == table.keys.constEnd())
        missing = true;
      else if (!found->isSharedWith(key))
        key = *found;
    }
  }
  if (!missing)
    return;
  std::unique_lock<std::shared_mutex> lock(table.mutex);
  for (int i = 0; i < count; ++i) {
    QString& key = *keys[i];
    if (!shareable(key))
      continue;
    const auto found = table.keys.constFind(key);
    if (found != table.keys.constEnd())
      key = *found;
    else if (table.keys.size() < most_shared_keys)
      key = *table.keys.insert(key);
  }
}

} // namespace Gavlin
