// Case-insensitive property look-up; reads return references so that
// callers on drawing paths copy nothing.
#include "map_renderer/property_set.h"

namespace Wexo_ostrel {
namespace Map_renderer {

const Variant Property_set::m_empty;

const Variant& Property_set::property(const std::string& key) const
{
  const auto it = properties_.find(key);
  return it == properties_.end() ? m_empty : it->second;
}

Variant* Property_set::property_for_writing(const std::string& key)
{
  const auto it = properties_.find(key);
  return it == properties_.end() ? nullptr : &it->second;
}

const std::string& Property_set::name(const std::string& key) const
{
  const auto it = properties_.find(key);
  return it == properties_.end() ? key : it->first;
}

std::vector<Variant> Property_set::values() const
{
  std::vector<Variant> out;
  out.reserve(properties_.size());
  for (const auto& p : properties_)
    out.push_back(p.second);
  return out;
}

std::vector<std::string> Property_set::names() const
{
  std::vector<std::string> out;
  out.reserve(properties_.size());
  for (const auto& p : properties_)
    out.push_back(p.first);
  return out;
}

Variant Property_set::take(const std::string& key)
{
  const auto it = properties_.find(key);
  if (it == properties_.end())
    return Variant();
  Variant v = std::move(it->second);
  properties_.erase(it);
  return v;
}

void Property_set::set_property(const std::string& key, const Variant& value)
{
  // Erase first: a map keeps the spelling of the key that created the
  // entry, and the new spelling must win.
  properties_.erase(key);
  properties_.emplace(key, value);
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
