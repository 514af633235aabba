// The stored segment ends are found by exact position through a hash map
// rather than a scan of the list, which keeps a dense neighbourhood cheap;
// the list never holds two ends at one position, so the map's answer is
// the one a scan in list order would give.
#include "engine/plugins/reverse_intersection_plugin.h"

#include "engine/candidate.h"
#include "engine/plugins/plugin_support.h"
#include "geometry_helpers.h"
#include "engine/plugins/text_plugins.h"

#include "common/string_utils.h"
#include "geometry/multi_path.h"
#include "geometry/point.h"
#include "geometry/spatial_reference.h"

#include <cmath>
#include <cstring>
#include <cwctype>
#include <functional>
#include <stdexcept>
#include <string>

namespace Wexo_ostrel {
namespace Geocoding {
namespace {

constexpr double degree = 0.017453292519943295;

[[noreturn]] void casting_issue()
{
  throw std::runtime_error("Variant casting issue");
}

std::uint64_t bits_of(double value)
{
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

std::string trimmed_field_name(const Variant& value)
{
  std::string name;
  Common::String_utils::wstring_to_string(static_cast<std::wstring>(value), name);
  const char* blanks = " \t\n\v\f\r";
  const std::size_t first = name.find_first_not_of(blanks);
  if (first == std::string::npos)
    return std::string();
  return name.substr(first, name.find_last_not_of(blanks) - first + 1);
}

} // namespace

std::size_t Plugin_reverse_intersection::Point_key_hash::operator()(const Point_key& k) const
{
  // -0.0 and 0.0 are one position: the key is built with + 0.0.
  return std::hash<std::uint64_t>()(bits_of(k.x) * 0x9E3779B97F4A7C15ull ^ bits_of(k.y));
}

void Plugin_reverse_intersection::initialize(Property_set& properties,
                                             std::vector<Equivalency_table*>*,
                                             const Plugin_field_map& field_map)
{
  name_fields_.clear();
  reset_session_();
  geographic_ = true;
  spatial_reference_ = read_locator_spatial_reference(properties);
  geographic_ = !spatial_reference_ || spatial_reference_->get_coordinate_system_type() !=
                                           Geometry::Spatial_reference::projected;
  Variant names;
  if (!properties.get_property("FeatureNameFields", names))
    return;
  if (names.type() != Variant_type::array)
    names.change_type(Variant_type::array);
  if (names.type() != Variant_type::array)
    return;
  for (const Variant& element : names.get_array()) {
    const auto found = field_map.find(trimmed_field_name(element));
    if (found == field_map.end())
      throw_invalid_locator_properties();
    name_fields_.push_back(found->second);
  }
}

void Plugin_reverse_intersection::reset_session_()
{
  best_pair_.clear();
  end_points_.clear();
  end_point_index_.clear();
  best_distance_ = std::numeric_limits<double>::max();
  location_ =
      Geometry::Point_2D(std::numeric_limits<double>::max(), std::numeric_limits<double>::max());
  max_distance_ = 0.0;
  x_scale_ = 1.0;
}

void Plugin_reverse_intersection::start_session(Value_buffer* values)
{
  reset_session_();
  if (!values || values->size() != 2)
    throw_plugin_internal_error();
  Variant location;
  values->get_value(0, location);
  const std::shared_ptr<Geometry::Geometry>& geometry = location.get_geometry();
  if (!geometry)
    casting_issue();
  Variant distance;
  values->get_value(1, distance);
  const double max_distance = static_cast<double>(distance);
  // A multipoint is point-like too but has no single position.
  if (geometry->get_geometry_type() != Geometry::Geometry::enum_point)
    throw_plugin_internal_error();
  const Geometry::Point_2D at = static_cast<const Geometry::Point&>(*geometry).get_xy();
  max_distance_ = max_distance;
  location_ = at;
  if (geographic_)
    x_scale_ = std::cos(at.y * degree);
}

// Only this file measures, and each segment is measured at both ends.
inline double Plugin_reverse_intersection::distance_(const Geometry::Point_2D& p) const
{
  return approx_geo_dist(location_, p, x_scale_);
}

bool Plugin_reverse_intersection::same_street_(Candidate& a, Candidate& b) const
{
  for (const std::uint32_t field : name_fields_) {
    Variant va;
    Variant vb;
    a.get_value(field, va);
    b.get_value(field, vb);
    if (!(va == vb))
      return false;
  }
  return true;
}

bool Plugin_reverse_intersection::has_name_(Candidate& segment) const
{
  for (const std::uint32_t field : name_fields_) {
    Variant name;
    segment.get_value(field, name);
    if (name.type() == Variant_type::text) {
      for (const wchar_t c : name.get_text())
        if (!std::iswspace(static_cast<wint_t>(c)))
          return true;
    } else if (!trim_text(static_cast<std::wstring>(name)).empty()) {
      return true;
    }
  }
  return false;
}

void Plugin_reverse_intersection::prune_end_points_()
{
  for (std::size_t i = end_points_.size(); i-- > 0;) {
    if (!(distance_(end_points_[i].position) > best_distance_))
      continue;
    const Geometry::Point_2D& gone = end_points_[i].position;
    end_point_index_.erase(Point_key{gone.x + 0.0, gone.y + 0.0});
    if (i + 1 != end_points_.size()) {
      end_points_[i] = std::move(end_points_.back());
      const Geometry::Point_2D& moved = end_points_[i].position;
      end_point_index_[Point_key{moved.x + 0.0, moved.y + 0.0}] = i;
    }
    end_points_.pop_back();
  }
}

void Plugin_reverse_intersection::calculate(Value_buffer* values, Property_set*, Variant&)
{
  if (!values || values->size() != 1)
    throw_plugin_internal_error();
  // A search hands over up to a hundred thousand segments, and most are
  // passed over after a look at their ends. So the feature is read where
  // the buffer stores it (a value is made only for a feature computed on
  // request), and the ends come from the record, which keeps them or can
  // give them without making the geometry; nothing is shared or counted
  // until a segment has an end near enough.
  const Variant& stored = values->get_value_ex(0);
  if (stored.type() == Variant_type::candidate) {
    consider_(stored);
    return;
  }
  Variant evaluated;
  values->get_value(0, evaluated);
  consider_(evaluated);
}

void Plugin_reverse_intersection::consider_(const Variant& feature)
{
  const std::shared_ptr<Candidate>& seen = feature.get_candidate();
  if (!seen)
    casting_issue();
  if (name_fields_.empty())
    return;
  // Most features of a search lie farther than the best intersection found
  // so far; a street segment with no end near enough is passed over before
  // its names are read. Anything else takes the full road, so a feature
  // without a name is still left out before its geometry is judged.
  const auto near_enough = [this](const Geometry::Point_2D& p) {
    const double d = distance_(p);
    return d < best_distance_ && d <= max_distance_;
  };
  Database_record* const record = seen->get_record().get();
  Geometry::Point_2D first;
  Geometry::Point_2D last;
  if (record && record->get_path_ends(first, last) && !near_enough(first) && !near_enough(last))
    return;
  const std::shared_ptr<Candidate> segment = seen;
  if (!has_name_(*segment))
    return;
  std::shared_ptr<Geometry::Geometry> held;
  const std::shared_ptr<Geometry::Geometry>* geometry =
      segment->get_record() ? segment->get_record()->get_geometry_view(held) : nullptr;
  if (geometry == nullptr)
    geometry = &held;
  if (!*geometry || !Geometry::Geometry::is_multi_path((*geometry)->get_geometry_type()))
    throw_plugin_internal_error();
  const auto* path = static_cast<const Geometry::Multi_path*>(geometry->get());
  const int count = path->get_point_count();
  // A segment without vertices has no ends.
  if (count == 0)
    return;
  const Geometry::Point_2D ends[2] = {path->get_xy(0), path->get_xy(count - 1)};
  for (const int vertex : {0, count - 1}) {
    const Geometry::Point_2D p = ends[vertex == 0 ? 0 : 1];
    const double d = distance_(p);
    if (!(d < best_distance_ && d <= max_distance_))
      continue;
    const Point_key key{p.x + 0.0, p.y + 0.0};
    const auto found = end_point_index_.find(key);
    // The same street going on: this end is dropped (and never needs its
    // own candidate).
    if (found != end_point_index_.end() &&
        same_street_(*segment, *end_points_[found->second].candidate->get_source_candidate(0)))
      continue;
    auto end = std::make_shared<Candidate>();
    auto at = std::make_shared<Geometry::Point>();
    path->get_point_by_val(vertex, *at);
    end->set_geometry(std::move(at));
    end->add_source_candidate(segment);
    if (found == end_point_index_.end()) {
      end_point_index_.emplace(key, end_points_.size());
      end_points_.push_back({p, std::move(end)});
      continue;
    }
    best_pair_ = {end_points_[found->second].candidate, std::move(end)};
    best_distance_ = d;
    prune_end_points_();
  }
}

void Plugin_reverse_intersection::finish_session(Property_set*, Variant& result)
{
  if (best_pair_.size() >= 2) {
    const std::shared_ptr<Candidate> c = best_pair_[0];
    if (best_pair_[1]->get_source_candidates_count() >= 1)
      c->add_source_candidate(best_pair_[1]->get_source_candidate(0));
    result = Variant(c);
  }
  reset_session_();
}

} // namespace Geocoding
} // namespace Wexo_ostrel
