// The common shape of a streaming operator's cursor: each next() takes one
// geometry from the input cursor, adopts its identifier and hands the
// geometry to the operator's own step, with the cursor's copy of the
// caller's progress tracker. Ending the stream does not latch: the next call
// asks the input cursor again, so a cursor over a live source keeps working.
// And the single-geometry form of an operator built on its streaming form.
#pragma once

#include "geometry/geometry_cursor.h"
#include "geometry/progress_tracker.h"

#include <memory>
#include <utility>

namespace Wexo_ostrel {
namespace Geometry {

class Operator_geometry_cursor : public Geometry_cursor {
public:
  // The result for the input cursor's next geometry, or null when it has
  // none. Whatever the step throws (a progress callback cancelling, a bad
  // geometry) leaves next() with the geometry consumed and its identifier
  // already recorded.
  std::shared_ptr<Geometry> next() override;
  int get_geometry_ID() override { return m_index; }

protected:
  // A null input cursor raises Invalid_argument_exception.
  Operator_geometry_cursor(std::shared_ptr<Geometry_cursor> input,
                           const Progress_tracker* progress);

  // The operator's work on one input geometry (never null).
  virtual std::shared_ptr<Geometry> process_geometry(const std::shared_ptr<Geometry>& geometry) = 0;

  Progress_tracker* progress() { return &m_progress; }
  Geometry_cursor& input() { return *m_input; }
  // For cursors that yield several results per input geometry.
  void set_geometry_ID(int id) { m_index = id; }

private:
  std::shared_ptr<Geometry_cursor> m_input;
  Progress_tracker m_progress;
  int m_index = -1;
};

// Runs a streaming execute over a cursor of the one geometry and returns
// its first result: stream(cursor) must return the operator's cursor.
template <class Stream>
std::shared_ptr<Geometry> execute_on_one_geometry(const std::shared_ptr<Geometry>& geometry,
                                                  Stream&& stream)
{
  std::shared_ptr<Geometry_cursor> input = std::make_shared<Simple_geometry_cursor>(geometry);
  std::shared_ptr<Geometry_cursor> results = std::forward<Stream>(stream)(input);
  return results->next();
}

} // namespace Geometry
} // namespace Wexo_ostrel
