// The direction texts of one style in one language: the templates of its
// strings by string id and its lookup tables. Plain values, only read by
// the text generators once loaded.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Wexo_ostrel {
namespace Trevan {
namespace Directions_resources {

// Maps the text of an argument (an exit number) to the template of the
// pair with that key.
struct Lookup {
  std::string id;
  std::string default_value;
  std::vector<std::pair<std::string, std::string>> values;
};

struct Language {
  std::string id;
  std::string description;
  std::string style_id;
  // (string id, template) in document order; ids need not be unique, and
  // the first pair of an id is the one used.
  std::vector<std::pair<std::string, std::string>> strings;
  std::vector<std::unique_ptr<Lookup>> lookups;
};

} // namespace Directions_resources
} // namespace Trevan
} // namespace Wexo_ostrel
