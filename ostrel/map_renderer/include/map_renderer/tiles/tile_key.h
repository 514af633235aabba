// The name of one tile of a tiling scheme: level, row, column as drawn and
// the column folded into the world, which is what a tile source is asked
// for. A key may carry the keys of the finer tiles it stands in for, a tree
// that takes no part in ordering or equality.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

namespace Wexo_ostrel {
namespace Map_renderer {

class Tile_key {
public:
  using Sub_keys = std::vector<Tile_key>;

  Tile_key() = default;
  Tile_key(std::int32_t level, std::int32_t row, std::int32_t column, std::int32_t wrap_column)
      : m_level(level), m_row(row), m_column(column), m_wrap_column(wrap_column)
  {
  }

  // Negative, zero or positive by level, row, column, wrap column. No
  // differences are formed: far-apart columns would overflow them. Inline:
  // every tile map orders by it.
  int compare(const Tile_key& other) const
  {
    if (int c = three_way_(m_level, other.m_level))
      return c;
    if (int c = three_way_(m_row, other.m_row))
      return c;
    if (int c = three_way_(m_column, other.m_column))
      return c;
    return three_way_(m_wrap_column, other.m_wrap_column);
  }
  friend bool operator<(const Tile_key& a, const Tile_key& b) { return a.compare(b) < 0; }
  friend bool operator==(const Tile_key& a, const Tile_key& b) { return a.compare(b) == 0; }
  friend bool operator!=(const Tile_key& a, const Tile_key& b) { return a.compare(b) != 0; }

  // Appends the other key's sub keys that are exactly one level finer than
  // this key (with their own sub keys).
  void add_sub_keys(const Tile_key& other);
  // Never null: an empty vector when there are none.
  const Sub_keys& sub_keys() const { return m_sub_keys ? *m_sub_keys : s_empty_sub_keys; }
  // Depth first, pre-order: every key of the tree at `level`.
  static void lod_sub_keys_(std::vector<Tile_key>& out, const std::shared_ptr<Sub_keys>& sub_keys,
                            std::int32_t level);

  std::int32_t m_level = 0;
  std::int32_t m_row = 0;
  std::int32_t m_column = 0;
  std::int32_t m_wrap_column = 0;
  // Shared between copies of a key.
  std::shared_ptr<Sub_keys> m_sub_keys;

  static const Sub_keys s_empty_sub_keys;

private:
  static int three_way_(std::int32_t a, std::int32_t b) { return (a > b) - (a < b); }
};

// level_row_column, as in 3_5_7.
std::ostream& operator<<(std::ostream& out, const Tile_key& key);

struct Tile_key_hash {
  std::size_t operator()(const Tile_key& k) const;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
