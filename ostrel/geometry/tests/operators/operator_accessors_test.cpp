// Every operator class reaches its registered instance through local() and
// from_engine(); what a factory hands back is checked before it is used.
#include "geometry/geometry_exception.h"
#include "geometry/operator.h"
#include "geometry/operators/operator_append_cursors.h"
#include "geometry/operators/operator_auto_complete.h"
#include "geometry/operators/operator_boundary.h"
#include "geometry/operators/operator_clip.h"
#include "geometry/operators/operator_cut.h"
#include "geometry/operators/operator_difference.h"
#include "geometry/operators/operator_export_to_json.h"
#include "geometry/operators/operator_geojson.h"
#include "geometry/operators/operator_import_from_json.h"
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
#include "geometry/operators/operator_intersection.h"
#include "geometry/operators/operator_buffer.h"
#include "geometry/operators/operator_vm_shape.h"
#include "geometry/operators/operator_wexo_shape.h"
#include "geometry/operators/operator_label_point.h"
#include "geometry/operators/operator_multi_part_to_single_part.h"
#include "geometry/operators/operator_offset.h"
#include "geometry/operators/operator_proximity_2d.h"
#include "geometry/operators/operator_project.h"
#include "geometry/operators/operator_reshape.h"
#include "geometry/operators/operator_shape_preserving_area.h"
#include "geometry/operators/operator_shape_preserving_length.h"
#include "geometry/operators/operator_simple_relation.h"
#include "geometry/operators/operator_simplify.h"
#include "geometry/operators/operator_symmetric_difference.h"
#include "geometry/operators/operator_union.h"
#include "geometry/operators/operator_wkb.h"
#include "geometry/operators/operator_wkt.h"
#include "../thrown_message.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <vector>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geometry;

namespace {

// Runs the same checks over a table that pairs each operator type code with two ways to reach its
// operator: local(), which takes no argument, and from_engine(), which asks the factory it is
// given. The first test walks the table against the local factory and expects either one shared
// instance from both routes or a refusal from both. The second test bypasses the table and hands
// from_engine() stub factories whose answer is null, of the wrong type, of the wrong class or
// right. The stubs ignore the requested type, so the outcome there depends on the check made on
// the answer.
struct Accessor {
  Operator::Operator_type type;
  std::function<std::shared_ptr<Operator>()> local;
  std::function<std::shared_ptr<Operator>(Operator_factory&)> from_engine;
};

// The class comes in as a template argument and the type code as a value, so nothing ties the two
// at compile time. A row that pairs a class with another class's code compiles and shows up when
// the test compares get_operator_type() with the row's type.
template <class C>
Accessor accessor(Operator::Operator_type type)
{
  // Both lambdas convert the result to a pointer to the base class, so rows for unrelated operator
  // classes fit in one vector. The conversion shares ownership and makes no copy of the operator,
  // which lets the test compare instances by address.
  return {type, [] { return std::shared_ptr<Operator>(C::local()); },
          [](Operator_factory& f) { return std::shared_ptr<Operator>(C::from_engine(f)); }};
}

// The table has 54 rows, one per type code, in no order that the tests depend on. A new type code
// needs its row here, or the count comparison in the first test fails.
std::vector<Accessor> all_accessors()
{
  using O = Operator;
  return {
      accessor<Operator_relate>(O::Type_relate),
      accessor<Operator_equals>(O::Type_equals),
      accessor<Operator_disjoint>(O::Type_disjoint),
      accessor<Operator_intersects>(O::Type_intersects),
      accessor<Operator_touches>(O::Type_touches),
      accessor<Operator_crosses>(O::Type_crosses),
      accessor<Operator_within>(O::Type_within),
      accessor<Operator_contains>(O::Type_contains),
      accessor<Operator_overlaps>(O::Type_overlaps),
      accessor<Operator_append_cursors>(O::Type_append_cursors),
      accessor<Operator_intersection>(O::Type_intersection),
      accessor<Operator_union>(O::Type_union),
      accessor<Operator_difference>(O::Type_difference),
      accessor<Operator_symmetric_difference>(O::Type_symmetric_difference),
      accessor<Operator_clip>(O::Type_clip),
      accessor<Operator_cut>(O::Type_cut),
      accessor<Operator_reshape>(O::Type_reshape),
      accessor<Operator_extend>(O::Type_extend),
      accessor<Operator_auto_complete>(O::Type_auto_complete),
      accessor<Operator_distance>(O::Type_distance),
      accessor<Operator_buffer>(O::Type_buffer),
      accessor<Operator_boundary>(O::Type_boundary),
      accessor<Operator_convex_hull>(O::Type_convex_hull),
      accessor<Operator_simplify>(O::Type_simplify),
      accessor<Operator_simplify_OGC>(O::Type_simplify_OGC),
      accessor<Operator_offset>(O::Type_offset),
      accessor<Operator_geodetic_distance>(O::Type_geodetic_distance),
      accessor<Operator_geodesic_buffer>(O::Type_geodesic_buffer),
      accessor<Operator_shape_preserving_densify>(O::Type_shape_preserving_densify),
      accessor<Operator_densify_by_length>(O::Type_densify_by_length),
      accessor<Operator_densify>(O::Type_densify),
      accessor<Operator_label_point>(O::Type_label_point),
      accessor<Operator_generalize>(O::Type_generalize),
      accessor<Operator_project>(O::Type_project),
      accessor<Operator_geodetic_densify_by_length>(O::Type_geodetic_densify_by_length),
      accessor<Operator_geodetic_length>(O::Type_geodetic_length),
      accessor<Operator_geodetic_area>(O::Type_geodetic_area),
      accessor<Operator_shape_preserving_area>(O::Type_shape_preserving_area),
      accessor<Operator_shape_preserving_length>(O::Type_shape_preserving_length),
      accessor<Operator_import_from_vm_shape>(O::Type_import_from_vm_shape),
      accessor<Operator_export_to_vm_shape>(O::Type_export_to_vm_shape),
      accessor<Operator_import_from_wexo_shape>(O::Type_import_from_wexo_shape),
      accessor<Operator_export_to_wexo_shape>(O::Type_export_to_wexo_shape),
      accessor<Operator_import_from_WKB>(O::Type_import_from_WKB),
      accessor<Operator_export_to_WKB>(O::Type_export_to_WKB),
      accessor<Operator_import_from_WKT>(O::Type_import_from_WKT),
      accessor<Operator_export_to_WKT>(O::Type_export_to_WKT),
      accessor<Operator_import_from_JSON>(O::Type_import_from_JSON),
      accessor<Operator_export_to_JSON>(O::Type_export_to_JSON),
      accessor<Operator_import_from_GeoJSON>(O::Type_import_from_GeoJSON),
      accessor<Operator_export_to_GeoJSON>(O::Type_export_to_GeoJSON),
      accessor<Operator_multi_part_to_single_part>(O::Type_multi_part_to_single_part),
      accessor<Operator_proximity_2D>(O::Type_proximity_2D),
      accessor<Operator_sub_curve>(O::Type_sub_curve),
  };
}

// A factory that answers every request with what it was given.
class Fixed_factory final : public Operator_factory {
public:
  // The answer may be null; it is kept as given and handed out unchanged.
  explicit Fixed_factory(std::shared_ptr<Operator> answer) : m_answer(std::move(answer)) {}
  // Says yes to any type, so a refusal seen through this factory cannot be blamed on its support
  // answer.
  bool is_operator_supported(Operator::Operator_type) const override { return true; }
  // The requested type is ignored and repeated calls return the same object, which lets a test
  // offer a boundary operator to a caller that wants a WKT exporter.
  std::shared_ptr<Operator> get_operator(Operator::Operator_type) override { return m_answer; }

private:
  std::shared_ptr<Operator> m_answer;
};

// An operator of some type that belongs to no accessor class.
class Stray_operator final : public Operator {
public:
  // The caller picks the type code freely, so the object can report Type_union without deriving
  // from Operator_union.
  explicit Stray_operator(Operator_type t) : Operator(nullptr), m_type(t) {}
  Operator_type get_operator_type() const override { return m_type; }

private:
  Operator_type m_type;
};

} // namespace

// Each row takes one of two branches, registered or refused, and in both of them local() and
// from_engine() must agree.
TEST(Operator_accessors, every_class_reaches_its_type_or_reports_it_unsupported)
{
  const std::vector<Accessor> accessors = all_accessors();
  // A set drops repeats, so its size counts distinct codes, not rows.
  std::set<int> types;
  for (const Accessor& a : accessors)
    types.insert(a.type);
  // Catches a missing row and a duplicated one alike: if one of the 54 rows repeated another's
  // code, the set would hold 53.
  EXPECT_EQ(types.size(), static_cast<std::size_t>(Operator::operator_type_count));

  auto& factory = Operator_factory_local::get_instance();
  int registered = 0;
  for (const Accessor& a : accessors) {
    // Adds the type code to any failure message inside the loop; without it a failed check would
    // not say which row it belongs to.
    SCOPED_TRACE(a.type);
    // An unregistered type is an accepted state, provided that both routes throw and neither
    // returns null.
    if (!factory->is_operator_supported(a.type)) {
      EXPECT_EQ(thrown_message([&] { a.local(); }), "Unsupported operator.");
      EXPECT_THROW(a.from_engine(*factory), Common::Invalid_argument_exception);
      continue;
    }
    ++registered;
    const std::shared_ptr<Operator> first = a.local();
    // This is an ASSERT because the next check dereferences the pointer. A failure ends the whole
    // test, so later rows are not visited.
    ASSERT_TRUE(first);
    EXPECT_EQ(first->get_operator_type(), a.type);
    EXPECT_EQ(a.local(), first); // the one registered instance
    // Comparing shared pointers compares addresses, so an equal but separate operator would fail
    // here.
    EXPECT_EQ(a.from_engine(*factory), first);
  }
  // Guards against a hollow pass: with nothing registered, each row would take the refusal branch
  // and the loop would succeed. As a lower bound it allows further operators to be registered
  // without an edit here.
  EXPECT_GE(registered, 9);
  // The overlay operators are built and must stay registered.
  for (Operator::Operator_type t :
       {Operator::Type_intersection, Operator::Type_union, Operator::Type_difference,
        Operator::Type_symmetric_difference, Operator::Type_clip})
    EXPECT_TRUE(factory->is_operator_supported(t)) << t;
  // So are the area measures on the ellipsoid.
  for (Operator::Operator_type t :
       {Operator::Type_geodetic_area, Operator::Type_shape_preserving_area})
    EXPECT_TRUE(factory->is_operator_supported(t)) << t;
}

// The three kinds of answer are covered in turn: null is passed through, a mismatch throws, and a
// match is returned.
TEST(Operator_accessors, what_another_factory_answers_is_checked)
{
  // A null answer stays null.
  Fixed_factory nothing(nullptr);
  // Callers of from_engine() therefore have to expect null as well as an exception.
  EXPECT_EQ(Operator_union::from_engine(nothing), nullptr);
  EXPECT_EQ(Operator_boundary::from_engine(nothing), nullptr);

  // An operator of another type, or of the right type code but another
  // class, used to be cast unchecked.
  Fixed_factory wrong_type(std::make_shared<Stray_operator>(Operator::Type_buffer));
  // The object reports Type_buffer while a union is requested, so the type code alone is enough to
  // reject it.
  EXPECT_EQ(thrown_message([&] { Operator_union::from_engine(wrong_type); }),
            "Unsupported operator.");
  Fixed_factory wrong_class(std::make_shared<Stray_operator>(Operator::Type_union));
  // Here the code matches the request, so comparing codes would let the object through; the
  // refusal has to come from looking at its class.
  EXPECT_EQ(thrown_message([&] { Operator_union::from_engine(wrong_class); }),
            "Unsupported operator.");
  // Uses a real registered operator in place of a stray one. Operator_boundary must be registered
  // for this, since local() throws otherwise.
  Fixed_factory boundary_as_wkt(Operator_boundary::local());
  EXPECT_THROW(Operator_export_to_WKT::from_engine(boundary_as_wkt),
               Common::Invalid_argument_exception);
  // The right one passes.
  Fixed_factory boundary(Operator_boundary::local());
  // Equality is by address: the factory's own object comes back, not a wrapper around it.
  EXPECT_EQ(Operator_boundary::from_engine(boundary), Operator_boundary::local());
}
