// The union operator: binning by dimension and size bounds the merge work,
// and a lone input is returned as it came, without topology. Empty inputs
// are set aside, so that the dimension of the result is that of the inputs
// with points.
#include "operator_union_local.h"

#include "overlay/topological_operations.h"

#include "geometry/geometry_exception.h"
#include "geometry/multi_point.h"
#include "geometry/operators/operator_simplify.h"
#include "geometry/point.h"

#include <algorithm>
#include <cmath>

namespace Wexo_ostrel {
namespace Geometry {

namespace {
// A bin waits while input lasts until it holds more vertices than this.
constexpr int bin_vertex_threshold = 10000;
} // namespace

// The pair runs through the same cursor as longer inputs. One next() is enough, because the cursor
// folds its whole input into a single result.
std::shared_ptr<Geometry> Operator_union::execute(const std::shared_ptr<Geometry>& a,
                                                  const std::shared_ptr<Geometry>& b,
                                                  const std::shared_ptr<Spatial_reference>& sr,
                                                  Progress_tracker* tracker) const
{
  std::vector<std::shared_ptr<Geometry>> pair{a, b};
  return execute(std::make_shared<Simple_geometry_cursor>(std::move(pair)), sr, tracker)->next();
}

std::shared_ptr<Geometry_cursor>
Operator_union_local::execute(const std::shared_ptr<Geometry_cursor>& inputs,
                              const std::shared_ptr<Spatial_reference>& sr,
                              Progress_tracker* tracker) const
{
  // No input is read yet: the work starts with the first next() or tock(). The cursor keeps the
  // tracker as a raw pointer, so it must stay alive until the cursor is finished.
  return std::make_shared<OperatorUnionCursor>(inputs, sr, tracker);
}

OperatorUnionCursor::OperatorUnionCursor(const std::shared_ptr<Geometry_cursor>& inputs,
                                         const std::shared_ptr<Spatial_reference>& sr,
                                         Progress_tracker* tracker)
    : m_input(inputs), m_tracker(tracker), m_sr(sr)
{
}

int OperatorUnionCursor::get_vertex_count_(const Geometry& geometry)
{
  const int type = geometry.get_geometry_type();
  if (Geometry::is_multi_vertex(type))
    return static_cast<const Multi_vertex_geometry&>(geometry).get_point_count();
  if (type == Geometry::enum_point)
    return 1;
  if (type == Geometry::enum_envelope)
    return 4;
  if (Geometry::is_segment(type))
    return 2;
  throw_internal_error_exception("");
}

int OperatorUnionCursor::get_level_(int vertex_count)
{
  // The logarithm of zero is not finite and could not be cast to an int.
  if (vertex_count <= 0)
    return 0;
  // The divisor is ln 4, and adding 0.5 before truncation rounds. For 100 vertices, 4.605 / 1.386
  // + 0.5 = 3.82 gives level 3; for 10000, 7.14 gives level 7.
  return static_cast<int>(std::log(static_cast<double>(vertex_count)) / 1.3862943611198906 + 0.5);
}

// Keeps the bin total, both counters and m_max_dimension in step. The dimension must be 0 to 3,
// the range of m_dim_geom_counts.
void OperatorUnionCursor::add_geom_(int dimension, bool merged,
                                    const std::shared_ptr<Geometry>& geometry)
{
  const int count = get_vertex_count_(*geometry);
  const int level = get_level_(count);
  if (static_cast<int>(m_bins.size()) <= dimension)
    m_bins.resize(static_cast<std::size_t>(std::max(dimension + 1, 2)));
  std::shared_ptr<Bin_type>& bin = m_bins[static_cast<std::size_t>(dimension)][level];
  if (!bin)
    bin = std::make_shared<Bin_type>();
  bin->vertex_total += count;
  bin->geometries.push_back({geometry, count, merged});
  ++m_dim_geom_counts[dimension];
  ++m_total_count;
  m_max_dimension = std::max(m_max_dimension, dimension);
}

// Empties every ripe bin of the dimension into one batch and takes its geometries off the
// counters; the caller adds the merge result back. An empty batch means that no bin is ripe.
std::vector<std::shared_ptr<Geometry>>
OperatorUnionCursor::collect_geometries_to_union_(int dimension)
{
  std::vector<std::shared_ptr<Geometry>> batch;
  Bins& bins = m_bins[static_cast<std::size_t>(dimension)];
  for (auto it = bins.begin(); it != bins.end();) {
    Bin_type& bin = *it->second;
    // Two geometries of 6000 vertices share level 6 and total 12000, so they go. One of 20000
    // waits, having no partner in its bin. Once input has ended every bin goes, whatever its size.
    if (!m_done && !(bin.vertex_total > bin_vertex_threshold && bin.geometries.size() >= 2)) {
      ++it;
      continue;
    }
    const int n = static_cast<int>(bin.geometries.size());
    m_dim_geom_counts[dimension] -= n;
    m_total_count -= n;
    while (!bin.geometries.empty()) {
      bin.vertex_total -= bin.geometries.back().vertex_count;
      batch.push_back(std::move(bin.geometries.back().geometry));
      bin.geometries.pop_back();
    }
    it = bins.erase(it);
  }
  return batch;
}

void OperatorUnionCursor::remove_all_bins_with_lower_dimension_(int dimension)
{
  for (int d = 0; d < dimension && d < static_cast<int>(m_bins.size()); ++d) {
    m_bins[static_cast<std::size_t>(d)].clear();
    m_total_count -= m_dim_geom_counts[d];
    m_dim_geom_counts[d] = 0;
  }
}

bool OperatorUnionCursor::step_()
{
  if (m_done)
    return true;
  std::shared_ptr<Geometry> geometry = m_input ? m_input->next() : nullptr;
  if (!geometry) {
    m_input.reset();
    m_done = true;
  } else if (geometry->is_empty()) {
    // An empty geometry adds no points, so its dimension must not drop the
    // other inputs (a point with an empty line is the point).
    if (!m_empty_input || geometry->get_dimension() > m_empty_input->get_dimension())
      m_empty_input = geometry;
  } else {
    const int d = geometry->get_dimension();
    const int before = m_max_dimension;
    // A geometry below the highest dimension so far is dropped: after a polygon, a point adds
    // nothing, even one outside it. The old maximum is saved first because add_geom_ raises it.
    if (d >= before) {
      add_geom_(d, false, geometry);
      if (d > before)
        remove_all_bins_with_lower_dimension_(d);
    }
  }
  if (m_total_count > 0 && m_max_dimension >= 0) {
    for (int i = 0; i <= m_max_dimension; ++i) {
      // Repeats because a result can ripen another bin: 12000 merged vertices land in level 7,
      // where a waiting geometry of 9000 makes 21000. Each merge takes at least two geometries and
      // adds one, so the loop ends. After the last input, one pass leaves a single geometry.
      while (m_dim_geom_counts[i] > 1) {
        std::vector<std::shared_ptr<Geometry>> batch = collect_geometries_to_union_(i);
        if (batch.empty())
          break;
        std::shared_ptr<Geometry> merged = Topological_operations::dissolve_dirty(
            batch.data(), static_cast<int>(batch.size()), m_sr, m_tracker);
        add_geom_(i, true, merged);
      }
    }
  }
  return m_done;
}

std::shared_ptr<Geometry> OperatorUnionCursor::next()
{
  // Both dimensions are also -1 when tock() has read only empties to the end; the set-aside empty
  // then shows that an answer is still due.
  if (m_done && m_returned_dimension == m_max_dimension && !m_empty_input)
    return nullptr;
  while (!step_()) {
  }
  // Past the first answer the set-aside empty is never wanted.
  std::shared_ptr<Geometry> empty = std::move(m_empty_input);
  m_empty_input.reset();
  if (m_max_dimension == -1) {
    // Only empties came in: the one of the highest dimension.
    if (empty)
      m_geometry_id = 0;
    return empty;
  }
  m_geometry_id = 0;
  m_returned_dimension = m_max_dimension;
  return get_result_geometry_(m_max_dimension);
}

// Called once step_() has reported the end, when the top dimension holds exactly one geometry in
// one bin. The pair is copied before its bin is erased.
std::shared_ptr<Geometry> OperatorUnionCursor::get_result_geometry_(int dimension)
{
  Bins& bins = m_bins[static_cast<std::size_t>(dimension)];
  const auto first = bins.begin();
  const Geom_pair pair = first->second->geometries.back();
  bins.erase(first);
  // A geometry that met no other was never dissolved, so it skips the simplify that a merge result
  // still needs.
  if (!pair.merged)
    return pair.geometry;
  std::shared_ptr<Geometry> result =
      Operator_simplify::local()->execute(pair.geometry, m_sr, false, m_tracker);
  // Merged points are handed out as a Multi_point even when a single Point is left; a lone Point
  // input has already returned above unchanged.
  if (dimension == 0 && result->get_geometry_type() == Geometry::enum_point) {
    auto points = std::make_shared<Multi_point>(result->get_description());
    if (!result->is_empty())
      points->add(static_cast<const Point&>(*result));
    result = points;
  }
  return result;
}

} // namespace Geometry
} // namespace Wexo_ostrel
