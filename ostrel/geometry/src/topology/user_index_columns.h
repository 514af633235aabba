// Integer columns that algorithms attach to records for a while: slot i is
// a column, addressed by record index, reading -1 where nothing was
// written. A removed column's slot is reused by the next column made.
#pragma once

#include <memory>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

class User_index_columns {
public:
  int create()
  {
    for (std::size_t i = 0; i < m_columns.size(); ++i)
      if (m_columns[i] == nullptr) {
        m_columns[i] = std::make_unique<std::vector<int>>();
        return static_cast<int>(i);
      }
    m_columns.push_back(std::make_unique<std::vector<int>>());
    return static_cast<int>(m_columns.size()) - 1;
  }
  void remove(int column) { m_columns[static_cast<std::size_t>(column)].reset(); }
  bool exists(int column) const { return m_columns[static_cast<std::size_t>(column)] != nullptr; }
  int size() const { return static_cast<int>(m_columns.size()); }
  void clear() { m_columns.clear(); }

  int get(int column, int row) const
  {
    const std::vector<int>& c = *m_columns[static_cast<std::size_t>(column)];
    return static_cast<std::size_t>(row) < c.size() ? c[static_cast<std::size_t>(row)] : -1;
  }
  // Grows the column to at least min_size (and past row) with -1 first.
  void set(int column, int row, int value, int min_size)
  {
    std::vector<int>& c = *m_columns[static_cast<std::size_t>(column)];
    if (static_cast<std::size_t>(row) >= c.size())
      c.resize(static_cast<std::size_t>(min_size > row ? min_size : row + 1), -1);
    c[static_cast<std::size_t>(row)] = value;
  }

  int estimate_memory_size() const
  {
    std::size_t bytes = sizeof(*this) + m_columns.capacity() * sizeof(m_columns[0]);
    for (const auto& c : m_columns)
      if (c != nullptr)
        bytes += sizeof(*c) + c->capacity() * sizeof(int);
    return static_cast<int>(bytes);
  }

private:
  std::vector<std::unique_ptr<std::vector<int>>> m_columns;
};

} // namespace Geometry
} // namespace Wexo_ostrel
