// One search the grammar names: its own search context and its own list of
// candidates, so that several searches of one parse are evaluated side by
// side.
#pragma once

#include "engine/parser_results_array.h"
#include "engine/search_context.h"

#include <memory>
#include <string>

namespace Wexo_ostrel {
namespace Geocoding {

struct Named_search {
  std::string name;
  std::shared_ptr<Search_context> context;
  std::shared_ptr<Parser_results_array> results;
};

} // namespace Geocoding
} // namespace Wexo_ostrel
