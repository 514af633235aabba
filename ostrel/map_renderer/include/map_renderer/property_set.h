// A string-keyed set of Variants whose keys ignore letter case, filled by
// configuration readers and message processors. Each entry keeps the key's
// spelling from the call that last set it.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "common/string_utils.h"
#include "map_renderer/variant.h"

namespace Wexo_ostrel {
namespace Map_renderer {

class Property_set {
public:
  static const Variant m_empty;

  Property_set() = default;
  virtual ~Property_set() = default;

  std::size_t count() const { return properties_.size(); }
  // The stored value, or m_empty; never copies.
  const Variant& property(const std::string& key) const;
  // The stored spelling of the key, or the key itself when absent.
  const std::string& name(const std::string& key) const;
  // The stored value, to be changed in place (the entry keeps its key's
  // spelling), or null; valid until the entry is removed or replaced.
  Variant* property_for_writing(const std::string& key);
  bool exists(const std::string& key) const { return properties_.count(key) != 0; }
  // Copies in key order; names()[i] belongs to values()[i].
  std::vector<Variant> values() const;
  std::vector<std::string> names() const;
  // Calls f(name, value) for each property in key order, copying nothing.
  template <class F>
  void for_each(F&& f) const
  {
    for (const auto& p : properties_)
      f(p.first, p.second);
  }
  bool remove(const std::string& key) { return properties_.erase(key) != 0; }
  Variant take(const std::string& key);
  // Replaces value and spelling of an existing key in any letter case.
  void set_property(const std::string& key, const Variant& value);

private:
  std::map<std::string, Variant, Common::Case_independent_less> properties_;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
