// The step every streaming operator's cursor shares, on a stand-in operator
// step, and the registry rows of the constructive and geodesic operators.
#include "geometry/operators/operator_cursor.h"

#include "geometry/geometry_exception.h"
#include "geometry/operator.h"
#include "geometry/operators/operator_append_cursors.h"
#include "geometry/operators/operator_auto_complete.h"
#include "geometry/operators/operator_convex_hull.h"
#include "geometry/operators/operator_densify.h"
#include "geometry/operators/operator_distance.h"
#include "geometry/operators/operator_extend.h"
#include "geometry/operators/operator_generalize.h"
#include "geometry/operators/operator_geodesic_buffer.h"
#include "geometry/operators/operator_geodetic_area.h"
#include "geometry/operators/operator_geodetic_densify.h"
#include "geometry/operators/operator_geodetic_distance.h"
#include "geometry/operators/operator_geodetic_length.h"
#include "geometry/operators/operator_buffer.h"
#include "geometry/operators/operator_vm_shape.h"
#include "geometry/operators/operator_wexo_shape.h"
#include "geometry/operators/operator_label_point.h"
#include "geometry/operators/operator_multi_part_to_single_part.h"
#include "geometry/operators/operator_offset.h"
#include "geometry/operators/operator_proximity_2d.h"
#include "geometry/operators/operator_shape_preserving_area.h"
#include "geometry/operators/operator_shape_preserving_length.h"
#include "geometry/point.h"
#include "operators/operator_append_cursors_local.h"
#include "operators/operator_auto_complete_local.h"
#include "operators/operator_buffer_local.h"
#include "operators/operator_convex_hull_local.h"
#include "operators/operator_densify_local.h"
#include "operators/operator_distance_local.h"
#include "operators/operator_extend_local.h"
#include "operators/operator_generalize_local.h"
#include "operators/operator_geodesic_buffer_local.h"
#include "operators/operator_geodetic_area_local.h"
#include "operators/operator_geodetic_densify_by_length_local.h"
#include "operators/operator_geodetic_distance_local.h"
#include "operators/operator_geodetic_length_local.h"
#include "operators/operator_label_point_local.h"
#include "operators/operator_multi_part_to_single_part_local.h"
#include "operators/operator_offset_local.h"
#include "operators/operator_proximity_2d_local.h"
#include "operators/operator_shape_preserving_area_local.h"
#include "operators/operator_shape_preserving_densify_local.h"
#include "operators/operator_shape_preserving_length_local.h"
#include "../thrown_message.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geometry;
using Geom = Wexo_ostrel::Geometry::Geometry;

namespace {

// Hands out what a test script says, identifiers included; null entries end
// the stream for one call only.
class Scripted_cursor final : public Geometry_cursor {
public:
  // One scripted answer of next(). The identifier matters only beside a geometry; in {nullptr, 0}
  // the 0 is ignored.
  struct Entry {
    std::shared_ptr<Geom> geometry;
    int id;
  };
  explicit Scripted_cursor(std::vector<Entry> script) : m_script(std::move(script)) {}
  std::shared_ptr<Geom> next() override
  {
    // Past the end the position stays put, so further calls keep returning null.
    if (m_at >= m_script.size())
      return nullptr;
    // The position moves on for a null entry too. That is what makes a null end the stream for a
    // single call and lets the following call deliver the next entry.
    const Entry& e = m_script[m_at++];
    // The identifier changes only together with a geometry, so after a null the cursor still names
    // the last one it handed out.
    if (e.geometry)
      m_id = e.id;
    return e.geometry;
  }
  int get_geometry_ID() override { return m_id; }

private:
  std::vector<Entry> m_script;
  std::size_t m_at = 0;
  // Stays -1 until the first geometry has been handed out.
  int m_id = -1;
};

// Moves each point by one in x, reporting progress first.
class Shift_cursor final : public Operator_geometry_cursor {
public:
  // The tracker is a plain pointer that is not owned here and is used during later next() calls,
  // so it must outlive the cursor. Null means no progress reporting.
  Shift_cursor(std::shared_ptr<Geometry_cursor> input, const Progress_tracker* progress)
      : Operator_geometry_cursor(std::move(input), progress)
  {
  }
  // Counts the geometries that got past the progress report, which lets a test tell computed
  // results from calls that merely passed on the input's end.
  int steps = 0;

protected:
  std::shared_ptr<Geom> process_geometry(const std::shared_ptr<Geom>& geometry) override
  {
    // Comes before the count and the computation, so when the callback throws, the step is not
    // counted and no point is built.
    geometry_progress(progress());
    ++steps;
    // The cast is unchecked: the inputs of this cursor must be points.
    const Point_2D p = static_cast<const Point&>(*geometry).get_xy();
    // Builds a new point and leaves the input alone; (1, 0) becomes (2, 0).
    return std::make_shared<Point>(p.x + 1, p.y);
  }
};

std::shared_ptr<Geom> point(double x)
{
  return std::make_shared<Point>(x, 0);
}

// Needs a non-null point, because it dereferences and casts without checking.
double x_of(const std::shared_ptr<Geom>& g)
{
  return static_cast<const Point&>(*g).get_xy().x;
}

// Progress callback that throws on its second call only. The data pointer must refer to an int,
// which holds the number of calls across invocations.
void cancel(const std::shared_ptr<void>& data)
{
  int& calls = *static_cast<int*>(data.get());
  // The comparison is for equality, so the third call returns normally and a test can see that the
  // cursor still works after the throw.
  if (++calls == 2)
    throw std::runtime_error("cancelled");
}

} // namespace

TEST(Operator_cursor, streams_with_the_input_identifiers_without_latching)
{
  // The null sits between identifiers 7 and 9, so the script has an end in the middle as well as
  // one after the last entry.
  auto input = std::make_shared<Scripted_cursor>(std::vector<Scripted_cursor::Entry>{
      {point(1), 7}, {nullptr, 0}, {point(2), 9}, {point(3), 12}});
  Shift_cursor cursor(input, nullptr);
  // Before the first next() there is no current geometry, and the input's initial -1 shows
  // through.
  EXPECT_EQ(cursor.get_geometry_ID(), -1);
  EXPECT_EQ(x_of(cursor.next()), 2);
  EXPECT_EQ(cursor.get_geometry_ID(), 7);
  // The input's end is passed on and nothing is computed; the identifier
  // stays, and the next call asks the input again.
  EXPECT_EQ(cursor.next(), nullptr);
  EXPECT_EQ(cursor.get_geometry_ID(), 7);
  // Point 2 shifted to 3, now under identifier 9, proves that the earlier null was not remembered
  // as the end.
  EXPECT_EQ(x_of(cursor.next()), 3);
  EXPECT_EQ(cursor.get_geometry_ID(), 9);
  // Expected to be true both in mid-stream and, below, after the stream has run out.
  EXPECT_TRUE(cursor.tock());
  EXPECT_EQ(x_of(cursor.next()), 4);
  EXPECT_EQ(cursor.get_geometry_ID(), 12);
  // This null comes from the exhausted script, unlike the earlier one, which was a scripted entry.
  EXPECT_EQ(cursor.next(), nullptr);
  // Five calls to next() gave three points and two nulls, and the nulls never reached
  // process_geometry().
  EXPECT_EQ(cursor.steps, 3);
  EXPECT_TRUE(cursor.tock());

  // A missing input is refused on construction, before any call to next() could need it.
  EXPECT_THROW(Shift_cursor(nullptr, nullptr), Common::Invalid_argument_exception);
}

// Follows three geometries through the callback: the first passes, the second throws, the third
// passes.
TEST(Operator_cursor, a_throwing_progress_callback_leaves_next)
{
  // The counter is shared with the tracker and reaches the callback as an untyped pointer, so it
  // has to be the int that the callback casts back to.
  auto calls = std::make_shared<int>(0);
  Progress_tracker tracker(calls, &cancel);
  std::vector<std::shared_ptr<Geom>> geometries = {point(1), point(2), point(3)};
  // The tracker is declared before the cursor and so is destroyed after it, which keeps the plain
  // pointer valid. The geometries are numbered by position from 0, as the identifiers checked
  // below show.
  Shift_cursor cursor(std::make_shared<Simple_geometry_cursor>(std::move(geometries)), &tracker);
  EXPECT_EQ(x_of(cursor.next()), 2);
  // The second progress call throws, and the exception has to come out of next() with its own
  // type, neither swallowed nor turned into a null.
  EXPECT_THROW(cursor.next(), std::runtime_error);
  // The failing geometry was consumed and is the one the cursor names.
  EXPECT_EQ(cursor.get_geometry_ID(), 1);
  // Point 3 gives 4. A retry of the failed point 2 would have given 3, so the cursor goes on with
  // the next input.
  EXPECT_EQ(x_of(cursor.next()), 4);
  EXPECT_EQ(cursor.get_geometry_ID(), 2);
}

// Checks the helper that runs a streaming operator on a single geometry: it wraps the geometry in
// an input cursor, lets the callback build the operator's cursor, and returns the result.
TEST(Operator_cursor, one_geometry_through_the_streaming_form)
{
  // Declared outside the callback so that the cursor outlives the helper call and can be
  // questioned afterwards.
  std::shared_ptr<Geometry_cursor> seen;
  auto result =
      execute_on_one_geometry(point(5), [&](const std::shared_ptr<Geometry_cursor>& input) {
        seen = std::make_shared<Shift_cursor>(input, nullptr);
        return seen;
      });
  EXPECT_EQ(x_of(result), 6);
  // The single geometry is the input's first and carries identifier 0.
  EXPECT_EQ(seen->get_geometry_ID(), 0);
}

namespace {

// The name is a plain pointer meant for string literals and serves to label failures. The factory
// function and the class check let one loop handle rows of unrelated operator classes.
struct Registry_row {
  Operator::Operator_type type;
  const char* name;
  std::function<std::shared_ptr<Operator>()> local;
  // Whether an operator is the row's local class; null until it is built.
  std::function<bool(const Operator&)> is_local_class;
};

// The class check may be left out for an operator that is not registered. Once the operator is
// registered, the test fails until the row supplies one.
template <class C>
Registry_row row(Operator::Operator_type type, const char* name,
                 std::function<bool(const Operator&)> is_local_class = nullptr)
{
  return {type, name, [] { return std::shared_ptr<Operator>(C::local()); },
          std::move(is_local_class)};
}

// Casting the pointer yields null on a mismatch, where a reference cast would throw. A class
// derived from Local also counts as a match.
template <class Local>
bool is_a(const Operator& op)
{
  return dynamic_cast<const Local*>(&op) != nullptr;
}

} // namespace

// The constructive and geodesic operators by type. A row whose operator is
// registered must say how its local class is recognised; the others are
// refused as unsupported.
TEST(Operator_cursor, constructive_and_geodesic_registry)
{
  using O = Operator;
  const std::vector<Registry_row> rows = {
      row<Operator_append_cursors>(O::Type_append_cursors, "Operator_append_cursors",
                                   is_a<Operator_append_cursors_local>),
      row<Operator_extend>(O::Type_extend, "Operator_extend", is_a<Operator_extend_local>),
      row<Operator_auto_complete>(O::Type_auto_complete, "Operator_auto_complete",
                                  is_a<Operator_auto_complete_local>),
      row<Operator_distance>(O::Type_distance, "Operator_distance", is_a<Operator_distance_local>),
      row<Operator_buffer>(O::Type_buffer, "Operator_buffer", is_a<Operator_buffer_local>),
      row<Operator_convex_hull>(O::Type_convex_hull, "Operator_convex_hull",
                                is_a<Operator_convex_hull_local>),
      row<Operator_offset>(O::Type_offset, "Operator_offset", is_a<Operator_offset_local>),
      row<Operator_geodesic_buffer>(O::Type_geodesic_buffer, "Operator_geodesic_buffer",
                                    is_a<Operator_geodesic_buffer_local>),
      row<Operator_densify_by_length>(O::Type_densify_by_length, "Operator_densify_by_length",
                                      is_a<Operator_densify_by_length_local>),
      row<Operator_densify>(O::Type_densify, "Operator_densify", is_a<Operator_densify_local>),
      row<Operator_label_point>(O::Type_label_point, "Operator_label_point",
                                is_a<Operator_label_point_local>),
      row<Operator_generalize>(O::Type_generalize, "Operator_generalize",
                               is_a<Operator_generalize_local>),
      row<Operator_geodetic_densify_by_length>(O::Type_geodetic_densify_by_length,
                                               "Operator_geodetic_densify_by_length",
                                               is_a<Operator_geodetic_densify_by_length_local>),
      row<Operator_geodetic_length>(O::Type_geodetic_length, "Operator_geodetic_length",
                                    is_a<Operator_geodetic_length_local>),
      row<Operator_geodetic_area>(O::Type_geodetic_area, "Operator_geodetic_area",
                                  is_a<Operator_geodetic_area_local>),
      row<Operator_shape_preserving_area>(O::Type_shape_preserving_area,
                                          "Operator_shape_preserving_area",
                                          is_a<Operator_shape_preserving_area_local>),
      row<Operator_shape_preserving_length>(O::Type_shape_preserving_length,
                                            "Operator_shape_preserving_length",
                                            is_a<Operator_shape_preserving_length_local>),
      row<Operator_geodetic_distance>(O::Type_geodetic_distance, "Operator_geodetic_distance",
                                      is_a<Operator_geodetic_distance_local>),
      row<Operator_shape_preserving_densify>(O::Type_shape_preserving_densify,
                                             "Operator_shape_preserving_densify",
                                             is_a<Operator_shape_preserving_densify_local>),
      row<Operator_proximity_2D>(O::Type_proximity_2D, "Operator_proximity_2D",
                                 is_a<Operator_proximity_2D_local>),
      row<Operator_sub_curve>(O::Type_sub_curve, "Operator_sub_curve",
                              is_a<Operator_sub_curve_local>),
      row<Operator_multi_part_to_single_part>(O::Type_multi_part_to_single_part,
                                              "Operator_multi_part_to_single_part",
                                              is_a<Operator_multi_part_to_single_part_local>),
  };
  // The loop would pass just as well with a row missing, so the size is pinned; adding or removing
  // a row means changing this number.
  EXPECT_EQ(rows.size(), 22u);
  auto& factory = Operator_factory_local::get_instance();
  for (const Registry_row& r : rows) {
    SCOPED_TRACE(r.name);
    // For an unregistered type both the accessor and the factory itself must refuse with the same
    // message, and the class check is not consulted.
    if (!factory->is_operator_supported(r.type)) {
      EXPECT_EQ(thrown_message([&] { r.local(); }), "Unsupported operator.");
      EXPECT_EQ(thrown_message([&] { factory->get_operator(r.type); }), "Unsupported operator.");
      continue;
    }
    const std::shared_ptr<Operator> op = r.local();
    // Must stop the test on null, because the checks below dereference the operator.
    ASSERT_TRUE(op);
    // Both routes have to lead to the same object, compared by address.
    EXPECT_EQ(op, factory->get_operator(r.type));
    EXPECT_EQ(op->get_operator_type(), r.type);
    // An empty std::function throws when called, so a missing check is reported here with a
    // readable message instead.
    ASSERT_TRUE(r.is_local_class) << "a registered operator needs its local class check";
    // The type code alone does not tell which implementation was registered; this looks at the
    // object's actual class.
    EXPECT_TRUE(r.is_local_class(*op));
  }
}
