// Colours as the engine packs them: red in the lowest byte, then green,
// blue and alpha.
#pragma once

#include <QColor>

#include <cstdint>

namespace Gavlin {

inline QColor unpack_rgba(std::uint32_t rgba)
{
  return QColor(rgba & 0xFF, (rgba >> 8) & 0xFF, (rgba >> 16) & 0xFF, (rgba >> 24) & 0xFF);
}

inline std::uint32_t pack_rgba(const QColor& color)
{
  return static_cast<std::uint32_t>(color.red()) | (static_cast<std::uint32_t>(color.green()) << 8) |
         (static_cast<std::uint32_t>(color.blue()) << 16) | (static_cast<std::uint32_t>(color.alpha()) << 24);
}

} // namespace Gavlin
