// Texts of names that repeat from candidate to candidate within one call
// (output fields, attribute names): each name is decoded once and its text
// shared by every candidate that names it. A name may carry a little state
// of its own beside its text (`Extra`).
#pragma once

#include "qt_api/internal/json_walk.h"

#include <QString>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Gavlin {

struct No_name_extra {};

template <class Extra = No_name_extra>
class Name_texts {
public:
  struct Entry {
    std::string name;
    QString text;
    Extra extra{};
  };

  // The entry of `name`, made at its first look-up. At most `kept` names
  // are held: a further new name takes the last one's place, so a call
  // with many distinct names costs what it did without the sharing.
  Entry& entry(std::string_view name)
  {
    for (Entry& held : entries_)
      if (held.name == name)
        return held;
    if (entries_.size() == kept)
      entries_.pop_back();
    entries_.push_back({std::string(name), json_text(name), {}});
    return entries_.back();
  }

  const QString& text(std::string_view name) { return entry(name).text; }

private:
  static constexpr std::size_t kept = 64;
  std::vector<Entry> entries_;
};

} // namespace Gavlin
