// The direction texts of one directions style in one language: the
// templates of every string the style names, by string id, and the lookup
// tables the templates call (the exit-number words). A language is read
// from its resource document by load_from_string and only read afterwards,
// shared by the text generators built from it.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Wexo_ostrel {
namespace Trevan {
namespace Directions_resources {

struct Lookup {
  std::string id;
  // Kept as read; the generators do not use it.
  std::string default_value;
  // (key, value template), in document order.
  std::vector<std::pair<std::string, std::string>> values;
};

struct Language {
  // The language code ("en", "pt-BR").
  std::string id;
  // The language's own name ("English").
  std::string description;
  // The directions style these texts belong to ("TN Desktop").
  std::string style_id;
  // (string id, rule template), in document order; ids may repeat.
  std::vector<std::pair<std::string, std::string>> strings;
  std::vector<std::unique_ptr<Lookup>> lookups;

  // The rule of the first string with the id; empty when there is none.
  const std::string& find_string(const std::string& string_id) const;
  // The first lookup with the id, or null.
  const Lookup* find_lookup(const std::string& lookup_id) const;
};

// The language of a resource document. An empty text throws
// Trevan_exception "Language was not recognized." (code 5026); a text that
// is no resource document throws std::runtime_error or the JSON reader's
// exception. A document in which no style has an id gives null: the
// caller reports it as it reports an empty text.
std::unique_ptr<Language> load_from_string(const std::string& text);

} // namespace Directions_resources
} // namespace Trevan
} // namespace Wexo_ostrel
