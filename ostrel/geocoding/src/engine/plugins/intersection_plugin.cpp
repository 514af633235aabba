// Segment ends are kept as flat records (position, segment, which end) so
// that any number of segments can end at one point; a group of equal
// positions is a run of the sorted records.
#include "engine/plugins/intersection_plugin.h"

#include "engine/candidate.h"
#include "engine/plugins/plugin_support.h"

#include "geometry/multi_path.h"
#include "geometry/point.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <utility>

namespace Wexo_ostrel {
namespace Geocoding {
namespace {

// Positions closer than this on every axis are one point. The tolerance is
// absolute, so beyond a magnitude of 1 only identical coordinates match.
constexpr double same_point = 2.220446049250313e-16;

int compare_axis(double a, double b) {
  const double d = a - b;
  if (std::fabs(d) >= same_point) return d < 0 ? -1 : 1;
  return 0;
}

int compare_points(const Geometry::Point_3D& p, const Geometry::Point_3D& q) {
  if (const int c = compare_axis(p.x, q.x)) return c;
  if (const int c = compare_axis(p.y, q.y)) return c;
  return compare_axis(p.z, q.z);
}

struct Segment_end {
  Geometry::Point_3D position;
  std::uint32_t segment = 0;
  bool at_start = false;
};

// A street: its segments and their geometries, and the runs of segment ends
// that share a position, in point order.
struct Street {
  std::vector<std::shared_ptr<Candidate>> segments;
  std::vector<const Geometry::Multi_path*> paths;
  std::vector<std::shared_ptr<Geometry::Geometry>> keep_alive;
  std::vector<Segment_end> ends;
  std::vector<std::size_t> run_starts; // one past the last run: ends.size()
};

void read_street(const std::vector<Variant>& elements, Street& street) {
  street.segments.reserve(elements.size());
  street.paths.reserve(elements.size());
  street.ends.reserve(2 * elements.size());
  for (std::size_t i = 0; i < elements.size(); ++i) {
    const std::shared_ptr<Candidate>& candidate = elements[i].get_candidate();
    if (!candidate) throw std::runtime_error("Variant casting issue");
    Variant value;
    candidate->get_value(0xFFFFFFFFu, value);
    std::shared_ptr<Geometry::Geometry> geometry = value.get_geometry();
    if (!geometry) throw std::runtime_error("Variant casting issue");
    if (!Geometry::Geometry::is_multi_path(geometry->get_geometry_type()))
      throw_plugin_internal_error();
    const auto* path = static_cast<const Geometry::Multi_path*>(geometry.get());
    street.segments.push_back(candidate);
    street.paths.push_back(path);
    street.keep_alive.push_back(std::move(geometry));
    const int count = path->get_point_count();
    // A segment without vertices has no ends to meet at.
    if (count == 0) continue;
    const auto segment = static_cast<std::uint32_t>(i);
    street.ends.push_back({path->get_xyz(0), segment, true});
    street.ends.push_back({path->get_xyz(count - 1), segment, false});
  }
}

// Stable, so the ends at one point stay in their order of creation: by
// segment, and a segment's first vertex before its last. A run starts at a
// record that differs from the run's first record.
void group_ends(Street& street) {
  std::stable_sort(street.ends.begin(), street.ends.end(),
                   [](const Segment_end& a, const Segment_end& b) {
                     return compare_points(a.position, b.position) < 0;
                   });
  street.run_starts.clear();
  for (std::size_t i = 0; i < street.ends.size(); ++i)
    if (street.run_starts.empty() ||
        compare_points(street.ends[street.run_starts.back()].position, street.ends[i].position) != 0)
      street.run_starts.push_back(i);
  street.run_starts.push_back(street.ends.size());
}

struct Pct_along_write {
  Candidate* segment;
  bool at_start;
};

} // namespace

void Plugin_intersection::initialize(Property_set&, std::vector<Equivalency_table*>*,
                                     const Plugin_field_map&) {}

void Plugin_intersection::calculate(Value_buffer* values, Property_set*, Variant& result) {
  if (!values || values->size() != 2) throw_invalid_locator_properties();
  Variant first_value;
  Variant second_value;
  values->get_value(0, first_value);
  values->get_value(1, second_value);
  if (first_value.type() != Variant_type::array || second_value.type() != Variant_type::array)
    throw_plugin_internal_error();
  const std::vector<Variant>& first_elements = first_value.get_array();
  const std::vector<Variant>& second_elements = second_value.get_array();
  if (first_elements.empty() || second_elements.empty()) return;

  Street first;
  Street second;
  read_street(first_elements, first);
  read_street(second_elements, second);
  group_ends(first);
  group_ends(second);

  std::vector<Variant> output;
  std::vector<Pct_along_write> writes;
  std::size_t a = 0;
  std::size_t b = 0;
  const std::size_t first_runs = first.run_starts.size() - 1;
  const std::size_t second_runs = second.run_starts.size() - 1;
  while (a < first_runs && b < second_runs) {
    const Segment_end& pa = first.ends[first.run_starts[a]];
    const Segment_end& pb = second.ends[second.run_starts[b]];
    const int order = compare_points(pa.position, pb.position);
    if (order < 0) {
      ++a;
      continue;
    }
    if (order > 0) {
      ++b;
      continue;
    }
    // The intersection point keeps every attribute of the first street's
    // vertex there.
    Geometry::Point meeting;
    const Geometry::Multi_path& path = *first.paths[pa.segment];
    path.get_point_by_val(pa.at_start ? 0 : path.get_point_count() - 1, meeting);
    for (std::size_t i = first.run_starts[a]; i < first.run_starts[a + 1]; ++i) {
      const Segment_end& f = first.ends[i];
      const std::shared_ptr<Candidate>& fc = first.segments[f.segment];
      for (std::size_t j = second.run_starts[b]; j < second.run_starts[b + 1]; ++j) {
        const Segment_end& s = second.ends[j];
        const std::shared_ptr<Candidate>& sc = second.segments[s.segment];
        auto c = std::make_shared<Candidate>();
        c->set_text(fc->get_text() + L" & " + sc->get_text());
        c->set_score((fc->get_score() + sc->get_score()) * 0.5);
        c->set_geometry(std::make_shared<Geometry::Point>(meeting));
        writes.push_back({fc.get(), f.at_start});
        writes.push_back({sc.get(), s.at_start});
        c->add_source_candidate(fc);
        c->add_source_candidate(sc);
        output.emplace_back(std::move(c));
      }
    }
    ++a;
    ++b;
  }

  // In pair order, so a segment in several pairs keeps the value of the
  // last one.
  for (const Pct_along_write& w : writes)
    w.segment->set_property("Pct_along", Variant(w.at_start ? 0.0 : 100.0));
  result = Variant(std::move(output));
}

} // namespace Geocoding
} // namespace Wexo_ostrel
