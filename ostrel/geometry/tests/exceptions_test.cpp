// The geometry exception family, its throw helpers and their messages.
#include "geometry/attribute_stream.h"
#include "geometry/envelope.h"
#include "geometry/geometry_exception.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "geometry/progress_tracker.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geometry;
using VD = Vertex_description;

namespace {

struct Family_case {
  std::function<void()> build_and_throw;
  int code;
  std::string text;
};

template <class E>
Family_case family(int code, const char* text)
{
  return {[] { throw E("some message", geometry_component); }, code, text};
}

} // namespace

TEST(Geometry_exceptions, what_is_fixed_and_code_survives_copies)
{
  const std::vector<Family_case> cases = {
      family<Geometry_exception>(2000, "Geometry exception"),
      family<Corrupted_geometry_exception>(2001, "Geometry is corrupted and can not be used."),
      family<Empty_geometry_exception>(2002, "Geometry is empty"),
      family<Math_singularity_exception>(2003, "Calculations have resulted in a singularity."),
      family<Buffer_is_too_small_exception>(
          2004, "Input buffer does not have enough space to copy results to."),
      family<Invalid_shapetype_exception>(2005,
                                          "Shape buffer can not be used with this geometry type."),
      family<Projection_out_of_supported_range_exception>(
          2006, "The result coordinates cannot be projected because they are outside of the "
                "currently supported range."),
      family<Non_simple_geometry_exception>(
          2007, "Method requires simple geometry. Call Operator_simplify."),
      family<Cannot_calculate_geodesic_exception>(
          2008, "Points in the shape are further than 179 degrees apart. Densify the shape before "
                "calling this function."),
      family<Notation_conversion_exception>(2009, "Notation conversion exception."),
  };
  for (const Family_case& c : cases) {
    try {
      c.build_and_throw();
      FAIL() << "nothing thrown";
    } catch (const Geometry_exception& e) {
      EXPECT_EQ(e.code(), c.code);
      EXPECT_EQ(std::string(e.what()), c.text);
      EXPECT_STREQ(e.message(), "some message");
      // Through the common base the derived class still answers.
      const Common::Exception& base = e;
      EXPECT_EQ(base.code(), c.code);
      EXPECT_EQ(std::string(base.what()), c.text);
    }
  }
}

TEST(Geometry_exceptions, constructor_forms_and_assignment_keep_the_code)
{
  Non_simple_geometry_exception a(std::string("m"), "suffix", 7);
  EXPECT_STREQ(a.message(), "msuffix");
  EXPECT_EQ(a.code(), 2007);
  Non_simple_geometry_exception b("", 7);
  EXPECT_EQ(std::string(b.what()), "Method requires simple geometry. Call Operator_simplify.");
  Non_simple_geometry_exception copy(a);
  EXPECT_EQ(copy.code(), 2007);
  b = a;
  EXPECT_EQ(b.code(), 2007);
  EXPECT_STREQ(b.message(), "msuffix");
  Non_simple_geometry_exception moved(std::move(copy));
  EXPECT_EQ(moved.code(), 2007);
  EXPECT_EQ(copy.code(), 0); // the base's move leaves code 0
}

TEST(Geometry_exceptions, helpers_throw_their_class_with_component_7)
{
  struct Helper_case {
    void (*helper)(const char*);
    int code;
  };
  const Helper_case cases[] = {
      {throw_Corrupted_geometry_exception, 2001},
      {throw_no_assert_Corrupted_geometry_exception, 2001},
      {throw_Empty_geometry_exception, 2002},
      {throw_no_assert_Empty_geometry_exception, 2002},
      {throw_Math_singularity_exception, 2003},
      {throw_no_assert_Math_singularity_exception, 2003},
      {throw_Buffer_is_too_small_exception, 2004},
      {throw_no_assert_Buffer_is_too_small_exception, 2004},
      {throw_Invalid_shapetype_exception, 2005},
      {throw_no_assert_Invalid_shapetype_exception, 2005},
      {throw_Projection_out_of_supported_range_exception, 2006},
      {throw_no_assert_Projection_out_of_supported_range_exception, 2006},
      {throw_Non_simple_geometry_exception, 2007},
      {throw_no_assert_Non_simple_geometry_exception, 2007},
      {throw_Cannot_calculate_geodesic_exception, 2008},
      {throw_no_assert_Cannot_calculate_geodesic_exception, 2008},
      {throw_Notation_conversion_exception, 2009},
      {throw_no_assert_Notation_conversion_exception, 2009},
      {throw_invalid_call_exception, 16},
      {throw_internal_error_exception, 19},
      {throw_invalid_argument_exception, 3},
      {throw_no_assert_invalid_argument_exception, 3},
      {throw_not_implemented_exception, 4},
      {throw_out_of_range_exception, 5},
      {throw_no_assert_out_of_range_exception, 5},
      {throw_io_exception, 17},
  };
  for (const Helper_case& c : cases) {
    try {
      c.helper("why");
      FAIL() << "nothing thrown for code " << c.code;
    } catch (const Common::Exception& e) {
      EXPECT_EQ(e.code(), c.code);
      EXPECT_EQ(e.component(), 7u);
      EXPECT_STREQ(e.message(), "why");
    }
  }
  try {
    throw_logic_error_exception("logic text");
    FAIL();
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "logic text");
  }
}

TEST(Geometry_exceptions, release_assert_throws_internal_error)
{
  try {
    geometry_release_assert_impl();
    FAIL();
  } catch (const Common::Internal_error_exception& e) {
    EXPECT_EQ(e.code(), 19);
    EXPECT_EQ(e.component(), 7u);
    EXPECT_STREQ(e.message(), "release assert");
  }
  EXPECT_THROW(GEOMETRY_RELEASE_ASSERT(1 == 2), Common::Internal_error_exception);
  EXPECT_NO_THROW(GEOMETRY_RELEASE_ASSERT(1 == 1));
}

// Failures across the engine name the check and the values that failed it,
// so that a handler reading message() can tell what went wrong.
TEST(Geometry_exceptions, failures_say_what_was_wrong)
{
  Polyline line;
  line.start_path(0, 0);
  line.line_to(1, 0);
  line.line_to(2, 0);
  Polygon ring;
  Envelope env(Envelope_2D(0, 0, 1, 1));
  Point empty_point;
  auto stream = Attribute_stream_base::create_double_stream(4);
  struct Case {
    std::function<void()> fail;
    std::string message;
  };
  const std::vector<Case> cases = {
      {[&] { line.get_xy(7); }, "vertex index 7 out of range [0, 3)"},
      {[&] { line.get_path_start(5); }, "path index 5 out of range [0, 1)"},
      {[&] { line.get_attribute_as_dbl(VD::enum_z, 0, 1); }, "ordinate 1 out of range [0, 1)"},
      {[&] { line.remove_path(4); }, "path index 4 out of range [0, 1)"},
      {[&] { line.insert_point(0, 9, Point_2D(0, 0)); },
       "insertion before vertex 9 of path 0 of 1"},
      {[&] { line.query_segment_iterator_at_vertex(3); }, "vertex index 3 out of range [0, 3)"},
      {[&] { ring.get_attribute_stream_ref(VD::enum_xy); }, "the geometry has no vertices"},
      {[&] { empty_point.get_xy(); }, "coordinates of an empty point"},
      {[&] {
         Point p;
         env.query_corner_by_val(4, p);
       },
       "corner index 4 out of range [0, 4)"},
      {[&] { stream->erase_range(6, 1, -1); }, "erase start 6 out of range [0, 4)"},
      {[&] { stream->set_range(1.0, 2, 3); },
       "range of 3 elements at 2 outside the 4 elements of the stream"},
      {[&] {
         auto it = line.query_segment_iterator();
         it.next_path();
         it.reset_to_last_segment();
         it.next_segment();
       },
       "no segment 2 in the current path (2 segments, path 0)"},
  };
  for (const Case& c : cases) {
    try {
      c.fail();
      ADD_FAILURE() << "nothing thrown, expected: " << c.message;
    } catch (const Common::Exception& e) {
      EXPECT_EQ(e.message(), c.message);
      EXPECT_EQ(e.component(), 7u);
    }
  }
}

namespace {
int g_calls = 0;
void count_call(const std::shared_ptr<void>& data)
{
  ++g_calls;
  if (data)
    ++*static_cast<int*>(data.get());
}
} // namespace

TEST(Progress_tracker, reports_only_with_a_callback)
{
  g_calls = 0;
  geometry_progress(nullptr);
  Progress_tracker silent(std::shared_ptr<void>(), nullptr);
  geometry_progress(&silent);
  geometry_progress(silent);
  EXPECT_EQ(g_calls, 0);

  auto counter = std::make_shared<int>(0);
  std::weak_ptr<int> watch = counter;
  Progress_tracker copy(nullptr);
  {
    Progress_tracker t(counter, &count_call);
    counter.reset();
    copy.assign(&t);
    geometry_progress(&t);
  }
  // The copy keeps the user data alive after the original is gone.
  geometry_progress(copy);
  EXPECT_EQ(g_calls, 2);
  EXPECT_EQ(*watch.lock(), 2);
  copy.assign(nullptr);
  EXPECT_TRUE(watch.expired());
  geometry_progress(copy);
  EXPECT_EQ(g_calls, 2);
}
