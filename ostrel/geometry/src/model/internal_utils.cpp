// The helpers the geometry operators share. Tolerances grow with the
// magnitude of the coordinates, since coordinates far from the origin carry
// less absolute precision, and never fall below the spatial reference's own.
// The index builders leave out what cannot matter to the caller and insert
// neighbouring segments with the previous handle as hint, since consecutive
// segments of a path lie close together.
#include "model/internal_utils.h"

#include "index/envelope_2d_intersector_impl.h"
#include "geometry/envelope.h"
#include "geometry/envelope_1d.h"
#include "geometry/geometry_exception.h"
#include "geometry/multi_path.h"
#include "geometry/multi_vertex_geometry.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "geometry/segment.h"
#include "geometry/spatial_reference.h"
#include "model/multi_path_impl.h"
#include "model/multi_path_segment_iterator_impl.h"
#include "model/multi_point_impl.h"
#include "index/quad_tree_impl.h"

namespace Wexo_ostrel {
namespace Geometry {

namespace {

// Works out tolerances and merged extents, reshapes and joins geometries, and builds the spatial
// indexes over multipaths and multipoints. Each tolerance call ends in combine_tolerances, which
// weighs the data's own tolerance against the spatial reference's. Trees over a whole storage go
// through build_with_one_rebuild, which calls an insertion callback once or twice. Intersectors go
// through build_intersector, which narrows both sides to a common extent and fills red before
// blue. The builders hand back raw pointers that the caller owns; until then a unique_ptr holds
// the object, so an exception on the way frees it.
constexpr int quad_tree_height = 8;

// t_sr wins ties and NaN, so that a spatial reference's tolerance is never
// lost to a comparison that fails.
double combine_tolerances(double of_data, double of_sr, bool conservative)
{
  // Both inputs are local copies, so scaling them changes nothing for the caller. With 0.001 from
  // the data and 0.003 from the spatial reference, the plain result is 0.003; the conservative one
  // compares 0.004 with 0.0033 and gives 0.004, so the flag can also change which side decides.
  if (conservative) {
    of_sr *= 1.1;
    of_data *= 4.0;
  }
  return of_sr < of_data ? of_data : of_sr;
}

// Inserts everything into a tree on the extent. A box outside the extent
// (a cached extent may lag behind the vertices) makes the tree start again
// once on the freshly computed envelope; a second miss is an internal error.
template <class Fresh, class Insert_all>
Quad_tree_impl* build_with_one_rebuild(const Envelope_2D& extent, Fresh&& fresh_extent,
                                       Insert_all&& insert_all)
{
  // The height is fixed here and again at the reset below; both attempts must build the same kind
  // of tree.
  std::unique_ptr<Quad_tree_impl> tree(new Quad_tree_impl(extent, quad_tree_height));
  if (insert_all(*tree))
    return tree.release();
  // The fresh envelope comes through a callable, so its cost is paid after a first miss and not on
  // the usual path. The callback then inserts from the beginning again, which means it must not
  // carry handles or counters over from the first attempt.
  tree->reset(fresh_extent(), quad_tree_height);
  if (insert_all(*tree))
    return tree.release();
  throw_internal_error_exception("");
}

} // namespace

// The first box grows to take in the second, gap included: x ranges [0, 2] and [5, 6] merge to [0,
// 6].
Envelope_2D Internal_utils::get_merged_extent(const Geometry& a, const Geometry& b)
{
  Envelope_2D e, other;
  a.query_loose_envelope(e);
  b.query_loose_envelope(other);
  e.merge(other);
  return e;
}

Envelope_2D Internal_utils::get_merged_extent(const Geometry& a, const Envelope_2D& b)
{
  Envelope_2D e;
  a.query_loose_envelope(e);
  e.merge(b);
  return e;
}

double Internal_utils::calculate_tolerance_from_geometry(const Spatial_reference* sr,
                                                         const Envelope_2D& extent,
                                                         bool conservative)
{
  // Without a spatial reference its share is 0, so the extent's tolerance decides alone.
  const double of_sr = sr ? sr->get_tolerance(Vertex_description::enum_xy) : 0.0;
  return combine_tolerances(extent.calculate_tolerance_from_envelope(), of_sr, conservative);
}

void Internal_utils::calculate_tolerances_from_geometry(const Spatial_reference* sr,
                                                        const Envelope_2D& extent,
                                                        double& conservative, double& plain)
{
  const double of_sr = sr ? sr->get_tolerance(Vertex_description::enum_xy) : 0.0;
  const double of_data = extent.calculate_tolerance_from_envelope();
  // The helper takes its arguments by value, so the factors applied for the conservative result do
  // not leak into the plain one computed next from the same two numbers.
  conservative = combine_tolerances(of_data, of_sr, true);
  plain = combine_tolerances(of_data, of_sr, false);
}

double Internal_utils::calculate_tolerance_from_geometry(const Spatial_reference* sr,
                                                         const Geometry& geometry,
                                                         bool conservative)
{
  Envelope_2D extent;
  // This asks for the exact envelope, not the loose one used for the indexes: an extent that lags
  // behind the vertices would give a tolerance of the wrong magnitude.
  geometry.query_envelope(extent);
  return calculate_tolerance_from_geometry(sr, extent, conservative);
}

double
Internal_utils::calculate_tolerance_from_geometry(const std::shared_ptr<Spatial_reference>& sr,
                                                  const Geometry& geometry, bool conservative)
{
  // An empty shared pointer yields a null raw pointer, which the form above treats as having no
  // spatial reference.
  return calculate_tolerance_from_geometry(sr.get(), geometry, conservative);
}

double Internal_utils::calculate_z_tolerance_from_geometry(const Spatial_reference* sr,
                                                           const Geometry& geometry,
                                                           bool conservative)
{
  // The z interval stands in for the extent, so large x or y values do not widen the z tolerance.
  const Envelope_1D z = geometry.query_interval(Vertex_description::enum_z, 0);
  const double of_sr = sr ? sr->get_tolerance(Vertex_description::enum_z) : 0.0;
  return combine_tolerances(z.calculate_tolerance_from_envelope(), of_sr, conservative);
}

bool Internal_utils::is_clockwise_ring(const Multi_path_impl& storage, int path)
{
  storage.get_highest_point_index(path); // checks the path
  const int s = storage.get_path_start(path);
  // The template sees ring-relative indices, and the lambda shifts them to storage indices. For a
  // path that starts at vertex 4 and ends at 8, the count is 4 and i from 0 to 3 reads vertices 4
  // to 7.
  return is_clockwise_ring(storage.get_path_end(path) - s,
                           [&](int i) { return storage.get_xy(s + i); });
}

bool Internal_utils::is_weak_simple(const Multi_vertex_geometry& geometry, double tolerance)
{
  // The cast is valid because a multi-vertex geometry hands out its storage object here. The
  // tolerance that get_is_simple writes to its second argument is needed for the call and then
  // dropped.
  const auto* impl = static_cast<const Multi_vertex_geometry_impl*>(geometry.get_impl_());
  double stored;
  return impl->get_is_simple(tolerance, stored) > 0;
}

std::shared_ptr<Geometry> Internal_utils::combine_all_multi_paths_into_single_geometry(
    const std::vector<std::shared_ptr<Multi_path>>& multi_paths)
{
  if (multi_paths.empty())
    throw_invalid_argument_exception("");
  // Working on a clone leaves the listed multipaths untouched, and the result takes the first
  // one's type, polygon or polyline. A multipath listed twice contributes its paths twice; even
  // the first one may recur, since the source is then the original and not the growing copy.
  std::shared_ptr<Geometry> result(multi_paths[0]->clone());
  auto& out = static_cast<Multi_path_impl&>(*result->get_impl_());
  for (std::size_t i = 1; i < multi_paths.size(); ++i) {
    const auto& src = static_cast<const Multi_path_impl&>(*multi_paths[i]->get_impl_());
    for (int p = 0, c = src.get_path_count(); p < c; ++p)
      out.add_path(src, p, true);
  }
  return result;
}

std::shared_ptr<Geometry>
Internal_utils::convert_geometry(const std::shared_ptr<Geometry>& geometry)
{
  // The type decides the branch and is also what makes the static casts below valid. The new
  // shapes start from the source's vertex description. In the last case the caller gets the very
  // same object back, so a change to the result is a change to the input.
  const int type = geometry->get_geometry_type();
  if (type == Geometry::enum_envelope) {
    auto polygon = std::make_shared<Polygon>(geometry->get_description());
    polygon->add_envelope(static_cast<const Envelope&>(*geometry), false);
    return polygon;
  }
  if (Geometry::is_segment(type)) {
    auto polyline = std::make_shared<Polyline>(geometry->get_description());
    polyline->add_segment(static_cast<const Segment&>(*geometry), true);
    return polyline;
  }
  return geometry;
}

// Quad trees.

namespace {

// Inserts the segment boxes that pass the filter; false at the first box the
// tree refuses.
template <class Filter>
bool insert_segments(const Multi_path_impl& storage, Quad_tree_impl& tree, Filter&& keep)
{
  Segment_iterator_impl it(&storage);
  // -1 has two meanings around insert: passed in, it says there is no previous handle yet;
  // returned, it says the tree refused the box.
  int hint = -1;
  Envelope_2D box;
  while (it.next_path()) {
    while (it.has_next_segment()) {
      const Segment* seg = it.next_segment();
      seg->query_envelope(box);
      // A box that is filtered out leaves the hint at the last segment really inserted, so the
      // hint stays a handle of this tree.
      if (!keep(box))
        continue;
      hint = tree.insert(it.get_start_point_index(), box, hint);
      if (hint == -1)
        return false;
    }
  }
  return true;
}

Envelope_2D loose_envelope(const Geometry& g)
{
  Envelope_2D e;
  g.query_loose_envelope(e);
  return e;
}

} // namespace

Quad_tree_impl* Internal_utils::build_quad_tree(const Multi_path_impl& storage)
{
  return build_with_one_rebuild(
      loose_envelope(storage), [&] { return storage.calculate_envelope_2D(false); },
      [&](Quad_tree_impl& tree) {
        return insert_segments(storage, tree, [](const Envelope_2D&) { return true; });
      });
}

Quad_tree_impl* Internal_utils::build_quad_tree(const Multi_path_impl& storage,
                                                const Envelope_2D& extent)
{
  // The tree spans the whole storage, not the caller's extent, because a kept box may reach beyond
  // that extent. With an extent of 0 to 10 in x, a segment box from 8 to 15 is kept but would not
  // fit a tree built on 0 to 10.
  return build_with_one_rebuild(
      loose_envelope(storage), [&] { return storage.calculate_envelope_2D(false); },
      [&](Quad_tree_impl& tree) {
        return insert_segments(storage, tree,
                               [&](const Envelope_2D& box) { return box.is_intersecting(extent); });
      });
}

Quad_tree_impl* Internal_utils::build_quad_tree_for_paths(const Multi_path_impl& storage)
{
  return build_with_one_rebuild(
      loose_envelope(storage), [&] { return storage.calculate_envelope_2D(false); },
      [&](Quad_tree_impl& tree) {
        // The hint is declared inside the callback so that a second attempt starts without one; a
        // handle from before the reset means nothing in the emptied tree.
        int hint = -1;
        Envelope_2D box;
        for (int p = 0, c = storage.get_path_count(); p < c; ++p) {
          storage.query_path_envelope(p, box);
          hint = tree.insert(p, box, hint);
          if (hint == -1)
            return false;
        }
        return true;
      });
}

Quad_tree_impl* Internal_utils::build_quad_tree(const Multi_point_impl& storage)
{
  return build_with_one_rebuild(
      loose_envelope(storage), [&] { return storage.calculate_envelope_2D(); },
      [&](Quad_tree_impl& tree) {
        for (int i = 0, n = storage.get_point_count(); i < n; ++i) {
          const Point_2D p = storage.get_xy(i);
          // A point goes in as a box of zero width and height. No hint is passed, as the points of
          // a multipoint need not lie near their predecessors.
          if (tree.insert(i, Envelope_2D(p.x, p.y, p.x, p.y)) == -1)
            return false;
        }
        return true;
      });
}

Quad_tree_impl* Internal_utils::build_quad_tree(const Multi_point_impl& storage,
                                                const Envelope_2D& extent)
{
  // Every point kept lies inside the extent, which is the tree's extent, so
  // no insertion can miss.
  std::unique_ptr<Quad_tree_impl> tree(new Quad_tree_impl(extent, quad_tree_height));
  for (int i = 0, n = storage.get_point_count(); i < n; ++i) {
    const Point_2D p = storage.get_xy(i);
    // The borders count as inside: for xmin 0 and xmax 10, both x = 0 and x = 10 are kept. A NaN
    // coordinate fails the comparisons, so such a point is left out.
    if (extent.xmin <= p.x && p.x <= extent.xmax && extent.ymin <= p.y && p.y <= extent.ymax)
      tree->insert(i, Envelope_2D(p.x, p.y, p.x, p.y));
  }
  return tree.release();
}

// Envelope intersectors.

namespace {

// Both boxes are grown before they are intersected, so geometries that stand slightly apart still
// get a common extent to search. Where they do not meet even then, the result is made empty
// explicitly, which is the state build_intersector tests for.
Envelope_2D common_extent(const Multi_path_impl& a, const Multi_path_impl& b, double tolerance)
{
  Envelope_2D ea = loose_envelope(a);
  Envelope_2D eb = loose_envelope(b);
  ea.inflate(tolerance, tolerance);
  eb.inflate(tolerance, tolerance);
  if (!ea.intersect(eb))
    ea.set_empty();
  return ea;
}

// Adds the storage's segments that meet the extent; the count added.
template <class Add>
int add_segments(const Multi_path_impl& storage, const Envelope_2D& extent, Add&& add)
{
  Segment_iterator_impl it(&storage);
  Envelope_2D box;
  int added = 0;
  while (it.next_path()) {
    while (it.has_next_segment()) {
      const Segment* seg = it.next_segment();
      seg->query_envelope(box);
      // The box is tested as it is, without growing it, since the extent already has the tolerance
      // worked in.
      if (box.is_intersecting(extent)) {
        add(it.get_start_point_index(), box);
        ++added;
      }
    }
  }
  return added;
}

template <class Add>
int add_paths(const Multi_path_impl& storage, const Envelope_2D& extent, bool exterior_only,
              Add&& add)
{
  // The flag has a meaning for polygons alone. For a polyline it is switched off, so that all its
  // paths are offered and is_exterior_ring is not asked about them.
  exterior_only = exterior_only && storage.get_geometry_type() == Geometry::enum_polygon;
  Envelope_2D box;
  int added = 0;
  for (int p = 0, c = storage.get_path_count(); p < c; ++p) {
    if (exterior_only && !storage.is_exterior_ring(p))
      continue;
    storage.query_path_envelope(p, box);
    if (box.is_intersecting(extent)) {
      add(p, box);
      ++added;
    }
  }
  return added;
}

// Red side first: the blue side is not built when the red one is empty.
// Each offer adds the envelopes of one side that meet the common extent and
// returns how many it added.
template <class Offer_a, class Offer_b>
Envelope_2D_intersector_impl* build_intersector(const Multi_path_impl& a, const Multi_path_impl& b,
                                                double tolerance, Offer_a&& offer_a,
                                                Offer_b&& offer_b)
{
  const Envelope_2D c = common_extent(a, b, tolerance);
  if (c.is_empty())
    return nullptr;
  std::unique_ptr<Envelope_2D_intersector_impl> x(new Envelope_2D_intersector_impl());
  // The boxes are added at their true size; the tolerance reaches the intersector through this
  // setting.
  x->set_tolerance(tolerance);
  x->start_red_construction();
  const int red = offer_a(c, [&](int e, const Envelope_2D& box) { x->add_red_envelope(e, box); });
  x->end_red_construction();
  // Returning null here lets the unique_ptr free the half-built intersector and saves the walk
  // over the second multipath.
  if (red == 0)
    return nullptr;
  x->start_blue_construction();
  const int blue = offer_b(c, [&](int e, const Envelope_2D& box) { x->add_blue_envelope(e, box); });
  x->end_blue_construction();
  if (blue == 0)
    return nullptr;
  return x.release();
}

} // namespace

Envelope_2D_intersector_impl* Internal_utils::get_envelope_2D_intersector(const Multi_path_impl& a,
                                                                          const Multi_path_impl& b,
                                                                          double tolerance)
{
  // The callback parameter is auto because the red and the blue adders are different lambda types
  // that cannot be named. Both sides report start vertices as element ids.
  return build_intersector(
      a, b, tolerance, [&](const Envelope_2D& c, auto&& add) { return add_segments(a, c, add); },
      [&](const Envelope_2D& c, auto&& add) { return add_segments(b, c, add); });
}

Envelope_2D_intersector_impl* Internal_utils::get_envelope_2D_intersector_for_parts(
    const Multi_path_impl& a, const Multi_path_impl& b, double tolerance,
    bool exterior_rings_only_a, bool exterior_rings_only_b)
{
  return build_intersector(
      a, b, tolerance,
      [&](const Envelope_2D& c, auto&& add) { return add_paths(a, c, exterior_rings_only_a, add); },
      [&](const Envelope_2D& c, auto&& add) {
        return add_paths(b, c, exterior_rings_only_b, add);
      });
}

} // namespace Geometry
} // namespace Wexo_ostrel
