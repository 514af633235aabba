// The parser's two entry points and the extent filter. The final order of
// find_address is a stable sort whose keys are compared as a total order,
// so that a score or rank that is not a number can never break the sort.
// The reverse search reads its cursor once and keeps only the nearest
// feature; ties keep the feature the cursor delivered first. Without a
// plugin it measures only the features whose stored box could still beat
// the nearest so far, on the geometries the storage makes from what the
// search read where it can.
#include "engine/parser.h"

#include "common/exception.h"
#include "engine/configuration.h"
#include "engine/index/data_manager.h"
#include "engine/parser_property_set.h"
#include "engine/search_context.h"
#include "engine/text_variants.h"
#include "engine/virtual_row.h"
#include "engine/virtual_value.h"
#include "geocoding/geocode_exceptions.h"
#include "geometry_helpers.h"

#include "geometry/envelope_2d.h"
#include "geometry/operators/operator_proximity_2d.h"
#include "geometry/operators/operator_simple_relation.h"
#include "geometry/spatial_reference.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace Wexo_ostrel {
namespace Geocoding {

namespace {

// -1 when a goes first, 1 when b does, 0 when they tie: a number goes
// before a value that is not one, two such values tie, and numbers go in
// the order first_when_less asks for.
int order_of(double a, double b, bool first_when_less)
{
  const bool a_nan = std::isnan(a);
  const bool b_nan = std::isnan(b);
  if (a_nan || b_nan)
    return a_nan == b_nan ? 0 : (a_nan ? 1 : -1);
  if (a == b)
    return 0;
  return (a < b) == first_when_less ? -1 : 1;
}

bool geographic(const std::shared_ptr<Geometry::Spatial_reference>& reference)
{
  return reference &&
         reference->get_coordinate_system_type() == Geometry::Spatial_reference::geographic;
}

// How far east and west of a point at latitude y a feature within distance
// may lie. In a geographic reference a point feature's distance is the
// great circle's, which reaches at most asin(sin d / cos y) of longitude
// east or west (and d of latitude); once the pole lies within reach, every
// longitude does. The reach is widened by a hair so that rounding never
// leaves out a feature at exactly the distance.
double longitude_reach(const std::shared_ptr<Geometry::Spatial_reference>& reference, double y,
                       double distance)
{
  if (!geographic(reference) || !(distance > 0.0))
    return distance;
  constexpr double degree = 0.017453292519943295;
  if (distance >= 90.0 - std::fabs(y))
    return 360.0;
  const double sine = std::sin(distance * degree) / std::cos(y * degree);
  if (!(sine < 1.0))
    return 360.0;
  return std::min(std::asin(sine) / degree * (1.0 + 1e-9), 360.0);
}

} // namespace

Envelope_filter::Envelope_filter(std::shared_ptr<Geometry::Envelope> envelope,
                                 const std::shared_ptr<Geometry::Spatial_reference>& reference)
    : wrap_(geographic(reference)), envelope_(std::move(envelope))
{
}

bool Envelope_filter::filter(const std::shared_ptr<Geometry::Geometry>& geometry) const
{
  if (!envelope_)
    return true;
  if (!geometry || geometry->is_empty())
    return false;
  // A geographic feature is tried one turn west and one turn east: which
  // side it lies on follows from the feature, not from the extent.
  if (geometry->get_geometry_type() == Geometry::Geometry::enum_point) {
    const Geometry::Point_2D p = static_cast<const Geometry::Point&>(*geometry).get_xy();
    if (envelope_->contains(p.x, p.y))
      return true;
    return wrap_ &&
           (envelope_->contains(p.x - 360.0, p.y) || envelope_->contains(p.x + 360.0, p.y));
  }
  Geometry::Envelope_2D g;
  geometry->query_envelope(g);
  auto touches = [this, &g](double shift) {
    return g.xmin + shift <= envelope_->get_xmax() && envelope_->get_xmin() <= g.xmax + shift &&
           g.ymin <= envelope_->get_ymax() && envelope_->get_ymin() <= g.ymax;
  };
  return touches(0.0) || (wrap_ && (touches(-360.0) || touches(360.0)));
}

void sort_found_candidates(Candidate_list& candidates, bool lower_rank_first)
{
  std::stable_sort(
      candidates.begin(), candidates.end(),
      [lower_rank_first](const std::shared_ptr<Candidate>& a, const std::shared_ptr<Candidate>& b) {
        const int score = order_of(a->get_score(), b->get_score(), false);
        if (score != 0)
          return score < 0;
        const int rank = order_of(a->get_rank(), b->get_rank(), lower_rank_first);
        if (rank != 0)
          return rank < 0;
        return a->get_text() < b->get_text();
      });
}

double distance_to_feature(const Geometry::Geometry& feature, const Geometry::Point& query,
                           const std::shared_ptr<Geometry::Spatial_reference>& reference,
                           std::shared_ptr<Geometry::Geometry>* nearest)
{
  const Geometry::Point_2D q = query.get_xy();
  const auto proximity = Geometry::Operator_proximity_2D::local();
  if (Geometry::Geometry::is_point_like(feature.get_geometry_type())) {
    const Geometry::Point_2D at = feature.get_geometry_type() == Geometry::Geometry::enum_point
                                      ? static_cast<const Geometry::Point&>(feature).get_xy()
                                      : proximity->get_nearest_vertex(feature, q).get_coordinate();
    if (reference &&
        reference->get_coordinate_system_type() == Geometry::Spatial_reference::projected)
      return dist(at, q);
    // The great circle runs the short way round by itself, across the
    // antimeridian and over a pole, wherever the search reaches.
    return great_circle_dist(at, q);
  }
  const Geometry::Proximity_2D_result near =
      proximity->get_nearest_coordinate(feature, q, false, true);
  if (near.is_empty())
    return std::numeric_limits<double>::max();
  if (nearest != nullptr)
    *nearest = std::make_shared<Geometry::Point>(near.get_coordinate());
  if ((feature.get_geometry_type() & Geometry::Geometry::enum_area_bit) != 0 &&
      Geometry::Operator_within::local()->execute(query, feature, reference, nullptr))
    return 0.0;
  return near.get_distance();
}

void Parser::find_address(const Address& address, bool best_only, bool exact_presearch,
                          const std::shared_ptr<Geometry::Envelope>& extent, Candidate_list& out)
{
  set_address(address);
  best_only_ = best_only;
  exact_presearch_ = exact_presearch;
  extent_ = extent;
  best_score_ = 0.0;
  stop_ = false;
  out.clear();
  parse();
  out.reserve(results_.candidates.size());
  out.assign(results_.candidates.begin(), results_.candidates.end());
  results_.clear(false);
  sort_found_candidates(out, ranking_order_);
  if (out.size() > max_candidates_)
    out.resize(max_candidates_);
  indexes_results_.clear();
  // No reading, and some were cut short: saying nothing would read as "no
  // such address" when the address was never read to its end.
  if (!any_reading_ && out_of_steps_)
    throw Cannot_read_address_exception(
        "the address takes too long to read: its parse reached the limit of " +
            std::to_string(step_budget_) + " steps",
        Common::component_geocoding);
  if (!any_reading_ && capped_)
    throw Cannot_read_address_exception(
        "the address is too long to read: its parse reached the limit of " +
            std::to_string(max_stack_entries) + " entries",
        Common::component_geocoding);
}

std::size_t nearest_delivered(const std::vector<double>& bounds, double max_distance,
                              const std::function<double(std::size_t)>& measure)
{
  const std::size_t n = bounds.size();
  std::vector<std::size_t> order(n);
  for (std::size_t i = 0; i < n; ++i)
    order[i] = i;
  // A bound that is not a number bounds nothing.
  auto bound = [&bounds](std::size_t i) { return bounds[i] > 0.0 ? bounds[i] : 0.0; };
  std::stable_sort(order.begin(), order.end(),
                   [&bound](std::size_t a, std::size_t b) { return bound(a) < bound(b); });
  // A feature exactly at max_distance qualifies; adding the smallest
  // double to max_distance would not do, the sum rounds back to it.
  double best = max_distance;
  std::size_t answer = n;
  for (const std::size_t i : order) {
    // Every later bound is as far: none of those features can win either.
    if (bound(i) > best)
      break;
    const double d = measure(i);
    if (answer == n ? d <= best : d < best || (d == best && i < answer)) {
      answer = i;
      best = d;
    }
  }
  return answer;
}

void Parser::nearest_record_(Record_cursor* cursor, const Geometry::Point& query,
                             double max_distance, std::shared_ptr<Candidate>& answer)
{
  // Where the storage keeps a box around each record's geometry, no
  // feature lies nearer than its box, so long as every distance is planar,
  // as in a projected reference. Elsewhere every bound is 0 and all the
  // records are measured.
  std::vector<std::shared_ptr<Database_record>> records;
  std::vector<double> bounds;
  const Geometry::Point_2D q = query.get_xy();
  const bool planar = spatial_reference_ && spatial_reference_->get_coordinate_system_type() ==
                                                Geometry::Spatial_reference::projected;
  std::shared_ptr<Database_record> record;
  while (cursor && cursor->next(record)) {
    double bound = 0.0;
    Geometry::Point_2D lower, upper;
    if (planar && record->get_stored_bounds(lower, upper)) {
      const double dx = std::max(std::max(lower.x - q.x, q.x - upper.x), 0.0);
      const double dy = std::max(std::max(lower.y - q.y, q.y - upper.y), 0.0);
      bound = std::hypot(dx, dy);
    }
    records.push_back(std::move(record));
    bounds.push_back(bound);
  }

  std::vector<std::shared_ptr<Candidate>> candidates(records.size());
  std::vector<std::shared_ptr<Geometry::Geometry>> nearest(records.size());
  const std::size_t best = nearest_delivered(bounds, max_distance, [&](std::size_t i) {
    std::shared_ptr<Candidate>& c = candidates[i];
    initialize_candidate_(c, records[i], reverse_query_processor_);
    // A geometry the storage makes from what the search read is not
    // decoded again; an answer without a nearest point keeps it.
    std::shared_ptr<Geometry::Geometry> g = records[i]->get_stored_geometry();
    const bool told = g != nullptr;
    if (!told)
      g = c->get_geometry();
    if (!g || g->is_empty())
      return std::numeric_limits<double>::quiet_NaN();
    const double d = distance_to_feature(*g, query, spatial_reference_, &nearest[i]);
    if (!nearest[i] && told)
      nearest[i] = std::move(g);
    return d;
  });
  if (best == records.size())
    return;
  answer = std::move(candidates[best]);
  if (nearest[best])
    answer->set_geometry(std::move(nearest[best]));
}

void Parser::find_location(const Geometry::Point& point, double search_distance,
                           double max_distance, const std::string& feature_type,
                           Candidate_list& out)
{
  if (!configuration_)
    throw Common::Internal_error_exception("", Common::component_geocoding);
  reset();
  const auto& modes = configuration_->mapping_schema().reverse_geocodings;
  const auto mode = modes.find(feature_type);
  if (mode == modes.end())
    throw Reverse_geocoding_not_supported_exception("", Common::component_geocoding);
  const Mapping_schema::Reverse_geocoding& entry = mode->second;

  auto query = std::make_shared<Geometry::Point>(point);
  const Geometry::Point_2D q = query->get_xy();
  results_.clear(true);
  Virtual_value_variant point_value{Variant(std::shared_ptr<Geometry::Geometry>(query))};
  auto distance_value = std::make_unique<Virtual_value_variant>(Variant(search_distance));
  Plugin_parameters_list point_and_distance({&point_value, distance_value.get()});

  std::shared_ptr<Candidate> answer;
  Variant result;
  if (entry.searches_index) {
    if (!data_manager_)
      throw Invalid_locator_properties_exception("", Common::component_geocoding);
    const auto& plugin = entry.plugin;
    const bool session = plugin && plugin->requires_session();
    // A session plugin is handed what the search finds within the distance
    // as it always was; the nearest feature is looked for as far as it
    // can lie.
    const double reach =
        session ? search_distance : longitude_reach(spatial_reference_, q.y, search_distance);
    Search_context_impl context;
    context.initialize(data_manager_);
    std::shared_ptr<Record_cursor> cursor;
    context.find_reverse(q, reach, &cursor);
    if (cursor)
      cursor->reset();
    if (session) {
      query_processor_->set_reverse_geometry(query);
      plugin->start_session(&point_and_distance);
      std::shared_ptr<Database_record> record;
      while (cursor && cursor->next(record)) {
        std::shared_ptr<Candidate> candidate;
        initialize_candidate_(candidate, record, reverse_query_processor_);
        Virtual_value_variant candidate_value{Variant(candidate)};
        Plugin_parameters_list one({&candidate_value});
        Variant discarded;
        plugin->calculate(&one, candidate->get_properties(), discarded);
      }
      plugin->finish_session(nullptr, result);
      if (!result.is_empty())
        answer = result.get_candidate();
    } else if (plugin) {
      // A feature exactly at the largest distance still qualifies, and a
      // later feature at the same distance as the answer does not replace
      // it. (Adding the smallest double to the distance would not do: the
      // sum rounds back to the distance.)
      double best = max_distance;
      auto beats = [&answer, &best](double d) { return answer ? d < best : d <= best; };
      std::shared_ptr<Database_record> record;
      while (cursor && cursor->next(record)) {
        std::shared_ptr<Candidate> c;
        initialize_candidate_(c, record, reverse_query_processor_);
        Virtual_value_variant best_value{Variant(best)};
        Virtual_value_variant candidate_value{Variant(c)};
        Plugin_parameters_list three({&point_value, &best_value, &candidate_value});
        Variant made;
        plugin->calculate(&three, nullptr, made);
        if (made.type() != Variant_type::candidate)
          continue;
        c = made.get_candidate();
        const std::shared_ptr<Geometry::Geometry> g = c->get_geometry();
        if (!g || g->is_empty())
          continue;
        std::shared_ptr<Geometry::Geometry> nearest;
        const double d = distance_to_feature(*g, *query, spatial_reference_, &nearest);
        if (beats(d)) {
          if (nearest)
            c->set_geometry(std::move(nearest));
          answer = c;
          best = d;
        }
      }
    } else {
      nearest_record_(cursor.get(), *query, max_distance, answer);
    }
  } else {
    if (!entry.plugin)
      throw Invalid_locator_properties_exception("", Common::component_geocoding);
    std::shared_ptr<Candidate> empty;
    initialize_candidate_(empty, nullptr, nullptr);
    entry.plugin->calculate(&point_and_distance, empty->get_properties(), result);
    answer = result.get_candidate();
  }
  if (answer)
    out.push_back(answer);
}

} // namespace Geocoding
} // namespace Wexo_ostrel
