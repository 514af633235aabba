// The kinds of geometry a layer declares it holds (or a glyph is drawn
// for), as one set of bits: points, strokes and fills each have their own
// bit high in the word, so a value can name several kinds at once.
#pragma once

#include <cstdint>

namespace Wexo_ostrel {
namespace Map_renderer {

enum class Geometry_type : std::uint32_t {};

} // namespace Map_renderer
} // namespace Wexo_ostrel
