// Appending cursors: the second cursor is not touched until the first is
// exhausted, so a lazily produced first stream is never read ahead of.
#include "operator_append_cursors_local.h"

#include "geometry/geometry_exception.h"

namespace Wexo_ostrel {
namespace Geometry {

std::shared_ptr<Geometry_cursor>
Operator_append_cursors_local::execute(const std::shared_ptr<Geometry_cursor>& first,
                                       const std::shared_ptr<Geometry_cursor>& second,
                                       Progress_tracker*) const
{
  return std::make_shared<Operator_append_cursor>(first, second);
}

Operator_append_cursor::Operator_append_cursor(std::shared_ptr<Geometry_cursor> first,
                                               std::shared_ptr<Geometry_cursor> second)
    : m_first(std::move(first)), m_second(std::move(second))
{
  if (!m_first || !m_second)
    throw_invalid_argument_exception("");
}

std::shared_ptr<Geometry> Operator_append_cursor::next()
{
  if (m_reading_first) {
    std::shared_ptr<Geometry> g = m_first->next();
    if (g) {
      m_index = m_first->get_geometry_ID();
      return g;
    }
    m_reading_first = false;
  }
  std::shared_ptr<Geometry> g = m_second->next();
  m_index = g ? m_second->get_geometry_ID() : -1;
  return g;
}

} // namespace Geometry
} // namespace Wexo_ostrel
