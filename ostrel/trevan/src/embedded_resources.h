// The directions documents the library carries: the three style documents
// and the language documents of every style and language, compiled in from
// resources/ by tools/embed_resources.py at build time.
#pragma once

#include <string_view>
#include <vector>

namespace Wexo_ostrel {
namespace Trevan {

struct Embedded_resource {
  // ":/routing/res/tn/<folder>/<code>.json" for a language document,
  // ":/routing/res/styles/<folder>.json" for a style document.
  std::string_view path;
  std::string_view text;
};

// Every carried document, sorted by path.
const std::vector<Embedded_resource>& embedded_resources();

// The text of the document at the path (exact, case-sensitive), or null
// when the library carries none there.
const std::string_view* find_embedded_resource(std::string_view path);

} // namespace Trevan
} // namespace Wexo_ostrel
