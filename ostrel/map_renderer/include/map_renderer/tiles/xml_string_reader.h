// Flattens the small XML description files of a tile cache (conf.xml,
// conf.cdi) into a Property_set: one text value per leaf element, keyed by
// its path from the root ("/CacheInfo/TileCacheInfo/TileCols"); a run of
// repeated siblings gets the indexes 0, 1, 2 … after its name
// ("/…/LODInfos/LODInfo/0/LevelID"). Attributes are ignored, only "&quot;"
// is decoded and white space is kept, which is all these files need.
#pragma once

#include <string>

#include "map_renderer/property_set.h"

namespace Wexo_ostrel {
namespace Map_renderer {

class Xml_string_reader {
public:
  // Nesting deeper than this stops the reading, so that a crafted file
  // cannot exhaust the stack.
  static constexpr int max_depth = 256;

  virtual ~Xml_string_reader() = default;

  // Empties the set and fills it. False when the reading stopped early (a
  // "<" without ">", an element without its end tag, such as a comment or a
  // self-closing element, or nesting beyond max_depth); the keys read before
  // the stop stay in the set.
  bool parse_xml(const std::string& text, Property_set& set);

private:
  bool parse_node_(const std::string& text, std::size_t begin, std::size_t end,
                   const std::string& prefix, Property_set& set, int depth);
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
