// The rule both sub-layer collections share: entries are kept by sub-layer
// id, and retaining a list keeps only the ids of its non-null members.
#pragma once

#include <QList>

namespace Gavlin {

// True when any entry went.
template <typename Entries, typename T>
bool retain_entries_of(Entries& entries, const QList<T*>& keep_list)
{
  QList<int> keep;
  for (T* entry : keep_list)
    if (entry)
      keep.append(entry->layerId());
  bool any = false;
  for (auto it = entries.begin(); it != entries.end();) {
    if (keep.contains(it.key())) {
      ++it;
    } else {
      it = entries.erase(it);
      any = true;
    }
  }
  return any;
}

} // namespace Gavlin
