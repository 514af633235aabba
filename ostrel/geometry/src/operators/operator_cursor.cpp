// The step every streaming operator's cursor shares.
#include "geometry/operators/operator_cursor.h"

#include "geometry/geometry_exception.h"

namespace Wexo_ostrel {
namespace Geometry {

// Pulls one geometry at a time from the input and hands it to process_geometry, which supplies the
// operator's own work. The constructor refuses a null input, so next() can use it unchecked.
Operator_geometry_cursor::Operator_geometry_cursor(std::shared_ptr<Geometry_cursor> input,
                                                   const Progress_tracker* progress)
    : m_input(std::move(input)), m_progress(progress)
{
  if (!m_input)
    throw_invalid_argument_exception("");
}

std::shared_ptr<Geometry> Operator_geometry_cursor::next()
{
  std::shared_ptr<Geometry> geometry = m_input->next();
  if (!geometry)
    return nullptr;
  // Stored before processing, so the index already belongs to this geometry while process_geometry
  // runs.
  m_index = m_input->get_geometry_ID();
  return process_geometry(geometry);
}

} // namespace Geometry
} // namespace Wexo_ostrel
