// Finding a carried directions document by its path.
#include "embedded_resources.h"

#include <algorithm>

namespace Wexo_ostrel {
namespace Trevan {

const std::string_view* find_embedded_resource(std::string_view path)
{
  const auto& table = embedded_resources();
  const auto it = std::lower_bound(
      table.begin(), table.end(), path,
      [](const Embedded_resource& entry, std::string_view key) { return entry.path < key; });
  if (it == table.end() || it->path != path)
    return nullptr;
  return &it->text;
}

} // namespace Trevan
} // namespace Wexo_ostrel
