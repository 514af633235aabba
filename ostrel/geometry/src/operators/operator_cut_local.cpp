// The cut operator. All results are computed inside execute, so the cursor
// only hands them out and the inputs need not outlive the call. Polylines go
// through the polyline cutter; polygons through the cut on the topology
// graph, whose cuts are outer cycles only: each is intersected with what is
// left of the cracked polygon, which brings back the holes and keeps the
// pieces from overlapping.
#include "operator_cut_local.h"

#include "operators/cutter.h"
#include "topology/edit_shape.h"
#include "model/internal_utils.h"
#include "overlay/topological_operations.h"

#include "geometry/dynamic_array.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"

namespace Wexo_ostrel {
namespace Geometry {

namespace {

class Operator_cut_cursor final : public Geometry_cursor {
public:
  Operator_cut_cursor(bool consider_touch, const Geometry& cuttee, const Polyline& cutter,
                      double tolerance)
      : m_consider_touch(consider_touch), m_cuttee(cuttee), m_cutter(cutter), m_tolerance(tolerance)
  {
  }

  std::shared_ptr<Geometry> next() override
  {
    if (m_index < m_results.size())
      ++m_index;
    return m_index < m_results.size() ? m_results[m_index] : nullptr;
  }
  int get_geometry_ID() override { return 0; }

  void generate_cuts_()
  {
    // Nothing cuts or is cut by an empty geometry; the topology graph
    // cannot take an empty polygon or cutter in any case.
    if (m_cuttee.is_empty() || m_cutter.is_empty())
      return;
    if (m_cuttee.get_geometry_type() == Geometry::enum_polyline)
      generate_polyline_cuts_();
    else if (m_cuttee.get_geometry_type() == Geometry::enum_polygon)
      generate_polygon_cuts_();
  }

private:
  void generate_polyline_cuts_();
  void generate_polygon_cuts_();

  bool m_consider_touch;
  const Geometry& m_cuttee;
  const Polyline& m_cutter;
  double m_tolerance;
  int m_index = -1;
  Dynamic_array<std::shared_ptr<Multi_path>, 10> m_results;
};

void Operator_cut_cursor::generate_polyline_cuts_()
{
  const Polyline& cuttee = static_cast<const Polyline&>(m_cuttee);
  auto left = std::make_shared<Polyline>(cuttee.get_description());
  auto right = std::make_shared<Polyline>(cuttee.get_description());
  auto uncut = std::make_shared<Polyline>(cuttee.get_description());
  m_results.clear();
  m_results.add(left);
  m_results.add(right);
  Cutter::Pairs pairs;
  Cutter::cut_polyline(m_consider_touch, cuttee, m_cutter, m_tolerance, &pairs);
  for (int i = 0; i < pairs.size(); ++i) {
    const Cutter::Cut_pair& pair = pairs[i];
    switch (pair.m_side) {
    case 0:
      left->add(*pair.m_geometry, false);
      break;
    case 1:
    case 2:
      right->add(*pair.m_geometry, false);
      break;
    case 3:
      m_results.add(pair.m_geometry);
      break;
    default:
      uncut->add(*pair.m_geometry, false);
    }
  }
  if (!uncut->is_empty() && (!left->is_empty() || !right->is_empty() || m_results.size() > 2))
    m_results.add(uncut);
  if (left->is_empty() && right->is_empty() && m_results.size() <= 2)
    m_results.clear();
}

void Operator_cut_cursor::generate_polygon_cuts_()
{
  auto shape = std::make_shared<Edit_shape>();
  const int side_index = shape->create_geometry_user_index();
  const int polygon = shape->add_geometry(m_cuttee);
  const int cutter = shape->add_geometry(m_cutter);
  Topological_operations ops;
  ops.set_edit_shape_crack_and_cluster(shape, m_tolerance, nullptr);
  Dynamic_array<int, 10> cuts;
  ops.cut(side_index, polygon, cutter, cuts);
  std::shared_ptr<Geometry> remainder = shape->get_geometry(polygon);

  const Vertex_description* description = m_cuttee.get_description();
  auto left = std::make_shared<Polygon>(description);
  auto right = std::make_shared<Polygon>(description);
  m_results.clear();
  m_results.add(left);
  m_results.add(right);
  // The fragments share the cracked polygon's vertices exactly, so these
  // overlays need no cracking.
  const auto overlay = [](const Geometry& a, const Geometry& b, bool intersect) {
    auto s = std::make_shared<Edit_shape>();
    const int ha = s->add_geometry(a);
    const int hb = s->add_geometry(b);
    Topological_operations t;
    t.set_edit_shape(s, nullptr);
    return s->get_geometry(intersect ? t.intersection(ha, hb) : t.difference(ha, hb));
  };
  for (int i = 0; i < cuts.size(); ++i) {
    const std::shared_ptr<Geometry> fragment = shape->get_geometry(cuts[i]);
    const std::shared_ptr<Geometry> part = overlay(*remainder, *fragment, true);
    if (part->is_empty())
      continue;
    auto area = std::static_pointer_cast<Multi_path>(part);
    switch (shape->get_geometry_user_index(cuts[i], side_index)) {
    case 2:
      left->add(*area, false);
      break;
    case 1:
      right->add(*area, false);
      break;
    default:
      m_results.add(area);
    }
    remainder = overlay(*remainder, *fragment, false);
  }
  if (!remainder->is_empty() && cuts.size() > 0)
    m_results.add(std::static_pointer_cast<Multi_path>(remainder));
  if (left->is_empty() && right->is_empty())
    m_results.clear();
}

} // namespace

std::shared_ptr<Operator_cut> Operator_cut::local()
{
  return operator_from_factory<Operator_cut>(*Operator_factory_local::get_instance(), Type_cut);
}

std::shared_ptr<Operator_cut> Operator_cut::from_engine(Operator_factory& factory)
{
  return operator_from_factory<Operator_cut>(factory, Type_cut);
}

std::shared_ptr<Geometry_cursor>
Operator_cut_local::execute(bool consider_touch, const Geometry& cuttee, const Polyline& cutter,
                            const std::shared_ptr<Spatial_reference>& sr, Progress_tracker*) const
{
  const double tolerance = Internal_utils::calculate_tolerance_from_geometry(
      sr.get(), Internal_utils::get_merged_extent(cuttee, cutter), true);
  auto cursor = std::make_shared<Operator_cut_cursor>(consider_touch, cuttee, cutter, tolerance);
  cursor->generate_cuts_();
  return cursor;
}

} // namespace Geometry
} // namespace Wexo_ostrel
