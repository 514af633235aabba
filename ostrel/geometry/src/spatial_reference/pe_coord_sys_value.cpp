// Facts of coordinate-system values. Each fact is computed outside any lock,
// so a long engine computation never blocks the value's readers, and once
// published it is read without one; two threads may compute a fact at once
// and the first to publish wins, which is harmless because both compute the
// same thing.
#include "spatial_reference/pe_coord_sys_value.h"

#include "geometry/envelope.h"
#include "geometry/geometry_acceleration_degree.h"
#include "geometry/geometry_exception.h"
#include "geometry/operators/operator_union.h"
#include "geometry/polygon.h"
#include "model/geometry_accelerators.h"
#include "model/multi_path_impl.h"
#include "spatial_reference/projection_utils.h"
#include "spatial_reference/unit_impl.h"

#include "pe/pe_factory_wrappers.h"
#include "pe/pe_geodesy_wrappers.h"
#include "pe/pe_wrappers.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace Wexo_ostrel {
namespace Geometry {

using namespace WEXO_Torvik_PE;

std::atomic<int> PE_coord_sys_value::s_destruction_count{0};
std::atomic<int> PE_vertical_coord_sys_value::s_destruction_count{0};

namespace {
constexpr int type_geographic = 1;
constexpr int type_projected = 2;
constexpr double nan_value = std::numeric_limits<double>::quiet_NaN();

int latest_code_of(PeObject* object)
{
  int code = object->getCode();
  if (code > 0)
    return code;
  code = PeFactory::getCode(object);
  return code > 0 ? code : 0;
}

int old_code_of(PeObject* object, int latest)
{
  if (latest <= 0)
    return 0;
  PeFactoryCodechange old_record, new_record;
  if (PeFactoryCodechange::queryChange(object->getType(), latest, old_record, new_record) == 0)
    return old_record.getCode() > 0 ? old_record.getCode() : 0;
  return latest;
}

PeGeogcs* geogcs_of(PeCoordsys* cs, int type)
{
  if (type == type_projected)
    return static_cast<PeProjcs*>(cs)->getGeogcs();
  return static_cast<PeGeogcs*>(cs);
}
} // namespace

int text_hash_5381(const std::string& text)
{
  std::uint32_t h = 5381;
  for (unsigned char c : text)
    h = (h * 33u + c) & 0x7FFFFFFFu;
  return static_cast<int>(h);
}

PE_coord_sys_value::PE_coord_sys_value(PeCoordsys* cs)
    : hash_(text_hash_5381(Projection_utils::get_WKT(cs, -1))), latest_ID_(latest_code_of(cs)),
      type_(cs->getType() == type_geographic || cs->getType() == type_projected ? cs->getType()
                                                                                : 0),
      coord_sys_(cs)
{
  if (type_ != 0) {
    PeAngunit* unit = geogcs_of(coord_sys_, type_)->getUnit();
    GCS_unit_is_degree_ = unit->getCode() == 9102;
    GCS_unit_factor_ = unit->getUnitFactor();
    degrees_per_GCS_unit_ = GCS_unit_is_degree_ ? 1.0 : GCS_unit_factor_ / PeDefs::PE_PI * 180.0;
  }
}

PE_coord_sys_value::~PE_coord_sys_value()
{
  // The records die before the system they were made from.
  PCS_info_.clear();
  PCS_info_with_domain_.clear();
  coord_sys_->Delete();
  s_destruction_count.fetch_add(1);
}

int PE_coord_sys_value::get_old_ID() const
{
  return old_ID_.get_or_publish([this] { return old_code_of(coord_sys_, latest_ID_); });
}

std::shared_ptr<const PePCSInfo> PE_coord_sys_value::get_PCS_info(bool with_domain) const
{
  if (type_ != type_projected)
    return nullptr;
  if (const auto* known = PCS_info_with_domain_.get())
    return *known;
  if (const auto* known = PCS_info_.get(); known && !with_domain)
    return *known;
  PePCSInfo* raw = PePCSInfo::generate(static_cast<PeProjcs*>(coord_sys_), with_domain ? 1 : 0);
  if (!raw)
    return nullptr;
  std::shared_ptr<const PePCSInfo> fresh(
      raw, [](const PePCSInfo* p) { const_cast<PePCSInfo*>(p)->Delete(); });
  // A record without a domain is asked for again when a domain is wanted:
  // the engine may know none, and then each such request tries anew.
  if (fresh->isDomainPresent())
    PCS_info_with_domain_.publish(fresh);
  const auto& first = PCS_info_.publish(fresh);
  return with_domain ? fresh : first;
}

bool PE_coord_sys_value::is_pannable() const
{
  return pannable_.get_or_publish([this] {
    if (type_ == type_geographic)
      return true;
    auto info = get_PCS_info(false);
    return info && info->isPannableRectangle();
  });
}

double PE_coord_sys_value::get_one_degree_GCS_unit() const
{
  return one_degree_.get_or_publish([this] {
    PeGeogcs* g = geogcs_of(coord_sys_, type_);
    double k = PeDefs::PE_PI / (g->getUnit()->getUnitFactor() * 180.0);
    return std::fabs(k - 1.0) < 1e-10 ? 1.0 : k;
  });
}

double PE_coord_sys_value::get_one_meter_PCS_unit() const
{
  if (type_ != type_projected)
    return 0.0;
  return one_meter_.get_or_publish(
      [this] { return 1.0 / static_cast<PeProjcs*>(coord_sys_)->getUnit()->getUnitFactor(); });
}

double PE_coord_sys_value::get_units_per_millimiter() const
{
  return units_per_millimeter_.get_or_publish([this] {
    if (type_ == type_projected)
      return 0.001 / static_cast<PeProjcs*>(coord_sys_)->getUnit()->getUnitFactor();
    PeGeogcs* g = geogcs_of(coord_sys_, type_);
    PeSpheroid* s = g->getDatum()->getSpheroid();
    const double a = s->getAxis();
    const double f = s->getFlattening();
    double lam = 0.0, phi = 0.0;
    PeLineType::geodesic_coordinate(a, f * (2.0 - f), 0.0, 0.0, 0.001, PeDefs::PE_PI2, &lam, &phi);
    const double k = 1.0 / g->getUnit()->getUnitFactor();
    return std::sqrt((lam * k) * (lam * k) + (phi * k) * (phi * k));
  });
}

double PE_coord_sys_value::get_prime_meridian() const
{
  return prime_meridian_.get_or_publish(
      [this] { return geogcs_of(coord_sys_, type_)->getPrimem()->getLongitude(); });
}

Point_2D PE_coord_sys_value::get_pole(bool south) const
{
  if (const auto* known = poles_.get())
    return south ? known->second : known->first;
  Point_2D north(nan_value, nan_value), pole_south(nan_value, nan_value);
  if (type_ == type_projected) {
    auto info = get_PCS_info(false);
    const double u = get_one_degree_GCS_unit();
    double points[2][2] = {{0.0, 90.0 * u}, {0.0, -90.0 * u}};
    if (info &&
        PeCSTransformations::geogToProj(static_cast<PeProjcs*>(coord_sys_), 2, points) == 2) {
      if (info->getNorthPoleLocation() != 0)
        north = Point_2D(points[0][0], points[0][1]);
      if (info->getSouthPoleLocation() != 0)
        pole_south = Point_2D(points[1][0], points[1][1]);
    }
  }
  const auto& poles = poles_.publish({north, pole_south});
  return south ? poles.second : poles.first;
}

Envelope_2D PE_coord_sys_value::get_domain_xy() const
{
  Envelope_2D env;
  if (type_ == type_geographic) {
    const double u = get_one_degree_GCS_unit();
    env.set_coords(-400.0 * u, -400.0 * u, 400.0 * u, 400.0 * u);
    return env;
  }
  if (type_ != type_projected)
    throw_internal_error_exception("");
  auto info = get_PCS_info(true);
  if (info && info->isDomainPresent())
    env.set_coords(info->getDomainMinx(), info->getDomainMiny(), info->getDomainMaxx(),
                   info->getDomainMaxy());
  return env;
}

namespace {

// Frees a horizon list on every path out of the builders.
struct Horizon_list {
  PeHorizon* list;
  explicit Horizon_list(PeHorizon* h) : list(h) {}
  ~Horizon_list()
  {
    if (list)
      list->Delete();
  }
  Horizon_list(const Horizon_list&) = delete;
  Horizon_list& operator=(const Horizon_list&) = delete;
};

// A closed path through the given vertices. With max_length above 0 every
// edge is split into equal pieces no longer than that: the edges are straight
// in the plane, so the added vertices keep the shape exactly while letting
// the outline bend when it is carried into another system.
void add_ring(Polygon& polygon, const double* xy, int count, double max_length)
{
  if (count < 1 || !xy)
    return;
  polygon.start_path(xy[0], xy[1]);
  for (int k = 1; k <= count; k++) {
    const int from = k - 1, to = k % count;
    const double x0 = xy[2 * from], y0 = xy[2 * from + 1], x1 = xy[2 * to], y1 = xy[2 * to + 1];
    const double length = std::hypot(x1 - x0, y1 - y0);
    const double pieces =
        max_length > 0.0 && std::isfinite(length) ? std::ceil(length / max_length) : 1.0;
    const int n = pieces > 1.0 && pieces < 1e6 ? static_cast<int>(pieces) : 1;
    for (int i = 1; i < n; i++)
      polygon.line_to(x0 + (x1 - x0) * i / n, y0 + (y1 - y0) * i / n);
    if (k < count)
      polygon.line_to(x1, y1);
  }
  polygon.close_path_with_line();
}

// The engine repeats a ring's first vertex at its end.
void add_ring(Polygon& polygon, const PeHorizon& ring, double max_length)
{
  add_ring(polygon, ring.getCoord(), ring.getSize() - 1, max_length);
}

Envelope_2D first_two_points(const PeHorizon& record)
{
  const double* xy = record.getCoord();
  Envelope_2D env;
  env.set_coords(xy[0], xy[1], xy[0], xy[1]);
  env.merge(Point_2D(xy[2], xy[3]));
  return env;
}

// The horizon is tested again and again by every projection through the
// system: a segment tree makes those tests cheap. This is what preparing a
// polygon for repeated intersection builds.
void accelerate_horizon(Polygon& horizon)
{
  if (!Geometry_accelerators::can_use_quad_tree(horizon))
    return;
  auto* impl = static_cast<Multi_path_impl*>(horizon.get_impl_());
  impl->build_quad_tree_accelerator_(Acceleration_medium);
  impl->build_quad_tree_for_paths_accelerator_(Acceleration_medium);
}

} // namespace

// Horizons are stored once made; a system whose horizon the engine cannot
// generate keeps none, and callers treat the whole plane as valid then.
std::shared_ptr<Geometry> PE_coord_sys_value::get_GCS_horizon() const
{
  if (type_ != type_projected)
    return nullptr;
  if (const auto* known = GCS_horizon_.get())
    return known->horizon;
  Horizon_list list(static_cast<PeProjcs*>(coord_sys_)->horizonGcsGenerate());
  if (!list.list)
    return nullptr;
  const PeHorizon* records = list.list;
  const int n = records[0].getNump();
  const bool inclusive = records[0].getInclusive() > 0;
  const double u = get_one_degree_GCS_unit();
  std::shared_ptr<Geometry> horizon;
  if (records[0].getKind() == 0) {
    Envelope_2D env = first_two_points(records[0]);
    // The engine's polar limits carry a rounding residue; the poles
    // themselves must stay inside.
    const double eps = u * 180.0 * PeDefs::PE_HORIZON_DELTA / PeDefs::PE_PI * 1e-7;
    if (std::fabs(env.ymax - 90.0 * u) < eps)
      env.ymax = 90.0 * u;
    if (std::fabs(env.ymin + 90.0 * u) < eps)
      env.ymin = -90.0 * u;
    // One turn less the engine's inset at each side: the inset keeps the
    // engine's own tests off the cut, but the meridian opposite the centre
    // projects to the edge of the map, so the horizon is the whole turn.
    // Without this a polygon across that meridian lost a sliver of 2e-7
    // radians at both sides.
    const double inset = u * 180.0 * PeDefs::PE_HORIZON_DELTA / PeDefs::PE_PI;
    if (env.get_width() < 360.0 * u && 360.0 * u - env.get_width() <= 3.0 * inset) {
      const double centre = 0.5 * (env.xmin + env.xmax);
      env.xmin = centre - 180.0 * u;
      env.xmax = centre + 180.0 * u;
    }
    // More than a turn wide: every longitude is valid, whichever turn it
    // is written in.
    if (env.get_width() > 370.0 * u) {
      env.xmin = -400.0 * u;
      env.xmax = -400.0 * u + 5.0 * 360.0 * u;
    }
    horizon = std::make_shared<Envelope>(env);
  } else {
    auto info = get_PCS_info(false);
    const bool overlap = info && info->isGcsHorizonMultiOverlap();
    auto polygon = std::make_shared<Polygon>();
    for (int i = 0; i < n; i++) {
      if (records[i].getKind() != 1)
        continue;
      if (!overlap) {
        add_ring(*polygon, records[i], 0.0);
        continue;
      }
      // Rings that overlap one another would cancel out under the even-odd
      // rule: the horizon is their union.
      auto ring = std::make_shared<Polygon>();
      add_ring(*ring, records[i], 0.0);
      polygon = std::static_pointer_cast<Polygon>(
          Operator_union::local()->execute(polygon, ring, nullptr, nullptr));
    }
    horizon = polygon;
  }
  return GCS_horizon_.publish({horizon, inclusive}).horizon;
}

std::shared_ptr<Geometry> PE_coord_sys_value::get_PCS_horizon() const
{
  if (type_ != type_projected)
    return nullptr;
  if (const auto* known = PCS_horizon_.get())
    return *known;
  Horizon_list list(static_cast<PeProjcs*>(coord_sys_)->horizonPcsGenerate());
  if (!list.list)
    return nullptr;
  auto info = get_PCS_info(false);
  const PeHorizon* records = list.list;
  const int n = records[0].getNump();
  // Outlines whose edges bend in the geographic system get a vertex at
  // least every 100 km.
  const double max_length =
      info && info->isDensificationNeeded() ? 100000.0 * get_one_meter_PCS_unit() : 0.0;
  std::shared_ptr<Geometry> horizon;
  if (records[0].getKind() != 0) {
    const PeHorizon* ring = nullptr;
    for (int i = 0; i < n; i++)
      if (records[i].getKind() == 1)
        ring = &records[i];
    // A list without any ring gives no valid area rather than an empty one,
    // which would reject every point.
    if (!ring)
      return nullptr;
    auto polygon = std::make_shared<Polygon>();
    add_ring(*polygon, *ring, max_length);
    horizon = polygon;
  } else if (max_length > 0.0) {
    // A densified rectangle is a polygon.
    const Envelope_2D e = first_two_points(records[0]);
    const double corners[8] = {e.xmin, e.ymin, e.xmin, e.ymax, e.xmax, e.ymax, e.xmax, e.ymin};
    auto polygon = std::make_shared<Polygon>();
    add_ring(*polygon, corners, 4, max_length);
    horizon = polygon;
  } else {
    horizon = std::make_shared<Envelope>(first_two_points(records[0]));
  }
  if (horizon->get_geometry_type() == Geometry::enum_polygon)
    accelerate_horizon(static_cast<Polygon&>(*horizon));
  return PCS_horizon_.publish(horizon);
}

bool PE_coord_sys_value::get_GCS_horison_is_inclusive() const
{
  get_GCS_horizon();
  const auto* known = GCS_horizon_.get();
  return known && known->inclusive;
}

std::shared_ptr<Unit> PE_coord_sys_value::get_unit() const
{
  return unit_.get_or_publish([this] { return Unit_factory_impl::create(coord_sys_); });
}

std::shared_ptr<Unit> PE_vertical_coord_sys_value::get_unit() const
{
  return unit_.get_or_publish([this] { return Unit_factory_impl::create(vert_coord_sys_); });
}

PE_vertical_coord_sys_value::PE_vertical_coord_sys_value(PeVertcs* vcs)
    : hash_(text_hash_5381(Projection_utils::get_WKT(vcs, -1))), latest_ID_(latest_code_of(vcs)),
      vert_coord_sys_(vcs)
{
}

PE_vertical_coord_sys_value::~PE_vertical_coord_sys_value()
{
  vert_coord_sys_->Delete();
  s_destruction_count.fetch_add(1);
}

int PE_vertical_coord_sys_value::get_old_ID() const
{
  return old_ID_.get_or_publish([this] { return old_code_of(vert_coord_sys_, latest_ID_); });
}

double PE_vertical_coord_sys_value::get_one_meter_unit() const
{
  return one_meter_.get_or_publish(
      [this] { return 1.0 / vert_coord_sys_->getUnit()->getUnitFactor(); });
}

PE_string_array::PE_string_array(const std::vector<std::string>& strings)
{
  count_ = static_cast<int>(strings.size());
  size_t total = 0;
  for (const std::string& s : strings)
    total += s.size() + 1;
  pointers_ =
      static_cast<char**>(std::malloc(sizeof(char*) * (strings.empty() ? 1 : strings.size())));
  if (!pointers_)
    throw std::bad_alloc();
  buffer_ = static_cast<char*>(std::malloc(total ? total : 1));
  if (!buffer_) {
    std::free(pointers_);
    pointers_ = nullptr;
    throw std::bad_alloc();
  }
  char* p = buffer_;
  for (size_t i = 0; i < strings.size(); i++) {
    std::memcpy(p, strings[i].data(), strings[i].size());
    p[strings[i].size()] = '\0';
    pointers_[i] = p;
    p += strings[i].size() + 1;
  }
}

PE_string_array::~PE_string_array()
{
  std::free(pointers_);
  std::free(buffer_);
}

} // namespace Geometry
} // namespace Wexo_ostrel
