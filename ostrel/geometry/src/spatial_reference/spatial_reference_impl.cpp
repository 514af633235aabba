// Spatial references: factories, equality and hashing, text, identifiers,
// the derived geographic system and the projection-data folder. Spatial
// references are never cached themselves; the values they hold are.
#include "spatial_reference/spatial_reference_impl.h"

#include "geometry/geometry_exception.h"
#include "geometry/projection_transformation.h"
#include "geometry/polygon.h"
#include "spatial_reference/projection_utils.h"
#include "spatial_reference/unit_impl.h"
#include "topology/polygon_utils.h"

#include "pe/pe_factory_wrappers.h"
#include "pe/pe_geodesy_wrappers.h"
#include "pe/pe_paths.h"
#include "pe/pe_wrappers.h"

#include <cmath>
#include <cstring>

namespace Wexo_ostrel {
namespace Geometry {

using namespace WEXO_Torvik_PE;

namespace {
constexpr double pe_pi = PeDefs::PE_PI;
using Precision = Spatial_reference_precision_descriptor::Precision;

// The downcast is unchecked: it relies on every Spatial_reference passed in being a
// Spatial_reference_impl. Another subclass would make it undefined behaviour.
const Spatial_reference_impl& impl_of(const Spatial_reference& sr)
{
  return static_cast<const Spatial_reference_impl&>(sr);
}
} // namespace

// Returns a blank object. The caller still has to fill in the unit, the precision and, last, the
// hash code.
std::shared_ptr<Spatial_reference_impl> Spatial_reference_impl::make_()
{
  return std::make_shared<Spatial_reference_impl>(Private_key{});
}

// The unit is taken from the value so that the two agree. The value must not be null; a local
// reference sets unit_ directly and leaves value_ null, which is what marks it as local.
void Spatial_reference_impl::set_value_(const std::shared_ptr<PE_coord_sys_value>& value)
{
  value_ = value;
  unit_ = value->get_unit();
}

void Spatial_reference_impl::set_vertical_value_(
    const std::shared_ptr<PE_vertical_coord_sys_value>& value)
{
  vertical_value_ = value;
  if (value)
    vertical_unit_ = value->get_unit();
}

// Must run after the values and unit are set. Precision and IDs stay out of the hash, so
// references that differ only in their grid collide although equals tells them apart. The
// arithmetic is unsigned because it is meant to wrap, which is undefined for int. Hashes h = 1 and
// v = 2 give 2 + 0x9E3779B9 + 64 + 0 = 0x9E3779FB.
void Spatial_reference_impl::calculate_hash_code_()
{
  if (!value_) {
    hash_code_ = unit_->get_hash_code();
    return;
  }
  std::uint32_t h = static_cast<std::uint32_t>(value_->get_hash());
  if (vertical_value_) {
    const std::uint32_t v = static_cast<std::uint32_t>(vertical_value_->get_hash());
    h = v + 0x9E3779B9u + (h << 6) + (h >> 2);
  }
  hash_code_ = static_cast<int>(h);
}

// The common end of the factories that have a coordinate system. It records the latest IDs;
// create_by_wkid_ then replaces them with the codes it was given, which leaves the hash valid
// because the hash does not read them.
std::shared_ptr<Spatial_reference_impl> Spatial_reference_impl::make_from_values_(
    const std::shared_ptr<PE_coord_sys_value>& value,
    const std::shared_ptr<PE_vertical_coord_sys_value>& vertical, Precision kind)
{
  auto sr = make_();
  init_SRPD_(sr->precision_, *value, vertical.get(), kind);
  sr->set_value_(value);
  sr->set_vertical_value_(vertical);
  sr->ID_ = value->get_latest_ID();
  sr->vertical_ID_ = vertical ? vertical->get_latest_ID() : 0;
  sr->calculate_hash_code_();
  return sr;
}

std::shared_ptr<Spatial_reference_impl> Spatial_reference_impl::create_by_wkid_(int wkid,
                                                                                int vcs_wkid)
{
  auto value = cache_(wkid);
  std::shared_ptr<PE_vertical_coord_sys_value> vertical;
  // Zero or a negative code means no vertical system, which is how the one-argument create asks
  // for none.
  if (vcs_wkid >= 1)
    vertical = cache_vertical_(vcs_wkid);
  auto sr =
      make_from_values_(value, vertical, Spatial_reference_precision_descriptor::enum_integer_64);
  sr->ID_ = wkid; // a superseded code stays as given
  sr->vertical_ID_ = vertical ? vcs_wkid : 0;
  return sr;
}

std::shared_ptr<Spatial_reference_impl> Spatial_reference_impl::create_by_text_(const char* wkt,
                                                                                size_t size)
{
  if (!wkt)
    throw_invalid_argument_exception("wkt == nullptr");
  if (size == 0)
    throw_invalid_argument_exception("wkt.size() == 0");
  const std::string text(wkt, size);
  auto value = cache_(text);
  // The same text is looked up a second time for its vertical part. A null result is accepted and
  // gives a reference without one.
  auto vertical = cache_vertical_can_return_nullptr_(text);
  return make_from_values_(value, vertical,
                           Spatial_reference_precision_descriptor::enum_integer_64);
}

std::shared_ptr<Spatial_reference_impl>
Spatial_reference_impl::create_impl(PeCoordsys* cs, PeVertcs* vcs, Precision kind, bool use_cache)
{
  if (!cs)
    throw_invalid_argument_exception("!PE_coord_sys");
  std::shared_ptr<PE_coord_sys_value> value;
  if (use_cache) {
    value = cache_(cs);
  } else {
    // The cached branch is skipped here, so the setup is asked for explicitly before the engine
    // object is cloned. The caller keeps cs; the clone goes to the new value, and is deleted here
    // only if building that value throws. As equals compares values by pointer, an uncached
    // reference does not equal one built separately from the same system.
    initialize_caches();
    PeCoordsys* clone = cs->clone();
    if (!clone)
      throw std::bad_alloc();
    try {
      value = std::make_shared<PE_coord_sys_value>(clone);
    } catch (...) {
      clone->Delete();
      throw;
    }
  }
  std::shared_ptr<PE_vertical_coord_sys_value> vertical;
  // The vertical system goes through the cache even when use_cache is false.
  if (vcs)
    vertical = cache_(vcs);
  return make_from_values_(value, vertical, kind);
}

std::shared_ptr<Spatial_reference_impl>
Spatial_reference_impl::create_local_(const std::shared_ptr<Unit>& unit,
                                      const Spatial_reference_precision_descriptor* descriptor)
{
  auto sr = make_();
  // A null unit is replaced before the grid is derived, so it does not select the -1 to 1 grid of
  // init_SRPD_for_local_cs_. The hash and equals both dereference unit_ when there is no value.
  sr->unit_ = unit ? unit : Unit::create(9001);
  if (descriptor)
    sr->precision_ = *descriptor;
  else
    init_SRPD_for_local_cs_(sr->precision_, sr->unit_.get(),
                            Spatial_reference_precision_descriptor::enum_integer_64);
  sr->calculate_hash_code_();
  return sr;
}

// Shares the source's values, so the two stay equal horizontally and vertically. GCS_ is not
// copied: get_GCS builds it with the precision kind of the reference it belongs to, which may
// differ here.
std::shared_ptr<Spatial_reference_impl> Spatial_reference_impl::create_with_new_precision_(
    const Spatial_reference_impl& source, const Spatial_reference_precision_descriptor& descriptor)
{
  auto sr = make_();
  sr->value_ = source.value_;
  sr->vertical_value_ = source.vertical_value_;
  sr->unit_ = source.unit_;
  sr->vertical_unit_ = source.vertical_unit_;
  sr->ID_ = source.ID_;
  sr->vertical_ID_ = source.vertical_ID_;
  sr->precision_ = descriptor;
  sr->calculate_hash_code_();
  return sr;
}

std::shared_ptr<Spatial_reference> Spatial_reference::create(int wkid)
{
  return Spatial_reference_impl::create_by_wkid_(wkid, 0);
}

std::shared_ptr<Spatial_reference> Spatial_reference::create(int wkid, int vcs_wkid)
{
  return Spatial_reference_impl::create_by_wkid_(wkid, vcs_wkid);
}

std::shared_ptr<Spatial_reference> Spatial_reference::create(const std::string& wkt)
{
  return Spatial_reference_impl::create_by_text_(wkt.c_str(), wkt.size());
}

std::shared_ptr<Spatial_reference> Spatial_reference::create(const char* wkt)
{
  // strlen may not be given null, so a null text is passed on with size 0 and create_by_text_
  // rejects it.
  return Spatial_reference_impl::create_by_text_(wkt, wkt ? std::strlen(wkt) : 0);
}

// The pointers must have been made from PeCoordsys* and PeVertcs*, as a cast back from void*
// checks nothing. pe_vertcs may be null; a null pe_coordsys throws.
std::shared_ptr<Spatial_reference> Spatial_reference::create(void* pe_coordsys, void* pe_vertcs)
{
  return Spatial_reference_impl::create_impl(
      static_cast<PeCoordsys*>(pe_coordsys), static_cast<PeVertcs*>(pe_vertcs),
      Spatial_reference_precision_descriptor::enum_integer_64, true);
}

std::shared_ptr<Spatial_reference> Spatial_reference::create_local()
{
  return Spatial_reference_impl::create_local_(nullptr, nullptr);
}

std::shared_ptr<Spatial_reference>
Spatial_reference::create_local(const std::shared_ptr<Unit>& unit)
{
  return Spatial_reference_impl::create_local_(unit, nullptr);
}

std::shared_ptr<Spatial_reference>
Spatial_reference::create_local(const std::shared_ptr<Unit>& unit,
                                const Spatial_reference_precision_descriptor& descriptor)
{
  return Spatial_reference_impl::create_local_(unit, &descriptor);
}

std::shared_ptr<Spatial_reference> Spatial_reference::create_with_new_precision(
    const Spatial_reference& sr, const Spatial_reference_precision_descriptor& descriptor)
{
  return Spatial_reference_impl::create_with_new_precision_(impl_of(sr), descriptor);
}

namespace {
// Tests a code by having the engine build the object, which is then released and not kept in the
// caches.
template <class Factory>
bool factory_knows(int wkid, Factory factory)
{
  Spatial_reference_impl::initialize_caches();
  auto* object = factory(wkid);
  if (!object)
    return false;
  object->Delete();
  return true;
}
} // namespace

bool Spatial_reference::is_valid_horizontal_wkid(int wkid)
{
  return factory_knows(wkid, [](int c) { return PeFactory::coordsys(c); });
}

bool Spatial_reference::is_valid_vertical_wkid(int wkid)
{
  return factory_knows(wkid, [](int c) { return PeFactory::vertcs(c); });
}

bool Spatial_reference::is_valid_spatial_reference_wkt(const char* wkt)
{
  if (!wkt)
    return false;
  Spatial_reference_impl::initialize_caches();
  PeHVCoordsys* hv = PeHVCoordsys::fromString(wkt);
  if (!hv)
    return false;
  // Text can parse and still lack a horizontal system; that counts as invalid. The answer is read
  // before Delete, since the system is reached through hv.
  const bool valid = hv->getCoordsys() != nullptr;
  hv->Delete();
  return valid;
}

void Spatial_reference::query_precision_descriptor(const Spatial_reference& sr,
                                                   Spatial_reference_precision_descriptor& out)
{
  out = impl_of(sr).get_precision_descriptor();
}

void Spatial_reference::query_precision_descriptor(
    Spatial_reference_precision_descriptor& out) const
{
  query_precision_descriptor(*this, out);
}

void Spatial_reference::set_pedata_folder(const char* folder)
{
  std::lock_guard<std::recursive_mutex> lock(Spatial_reference_impl::st_crisec_cache);
  pe_datahome_setdir(folder);
}

std::string Spatial_reference::get_pedata_folder()
{
  // The path is copied into a string while the lock is held, so a later set_pedata_folder cannot
  // change what the caller received.
  std::lock_guard<std::recursive_mutex> lock(Spatial_reference_impl::st_crisec_cache);
  const char* dir = pe_datahome_getdir();
  return dir ? std::string(dir) : std::string();
}

double Spatial_reference_impl::get_tolerance(Vertex_description::Semantics semantics) const
{
  return precision_.get_tolerance(semantics);
}

// Translates the engine's type codes. Anything other than 1 or 2 counts as local, as does a
// reference without a value, so get_GCS and the extent methods refuse both.
int Spatial_reference_impl::get_coordinate_system_type() const
{
  if (!value_ || !value_->get_coord_sys())
    return local;
  switch (value_->get_coord_sys()->getType()) {
  case 1:
    return geographic;
  case 2:
    return projected;
  default:
    return local;
  }
}

int Spatial_reference_impl::get_latest_ID() const
{
  return value_ ? value_->get_latest_ID() : 0;
}
int Spatial_reference_impl::get_old_ID() const
{
  return value_ ? value_->get_old_ID() : 0;
}
int Spatial_reference_impl::get_latest_vertical_ID() const
{
  return vertical_value_ ? vertical_value_->get_latest_ID() : 0;
}
int Spatial_reference_impl::get_old_vertical_ID() const
{
  return vertical_value_ ? vertical_value_->get_old_ID() : 0;
}

std::string Spatial_reference_impl::get_text() const
{
  return get_text_extended(-1);
}

std::string Spatial_reference_impl::get_text_extended(int verbosity) const
{
  // A local reference has no text. The empty result cannot be fed back to create, which rejects a
  // size of 0.
  if (!value_)
    return std::string();
  if (vertical_value_)
    return Projection_utils::get_WKT(nullptr, value_->get_coord_sys(),
                                     vertical_value_->get_vert_coord_sys(), verbosity);
  return Projection_utils::get_WKT(value_->get_coord_sys(), verbosity);
}

// Works only on an object already owned by a shared_ptr, which make_ ensures. The const is cast
// away because the transformation factories and get_GCS hand out non-const pointers.
std::shared_ptr<Spatial_reference_impl> Spatial_reference_impl::self_() const
{
  return std::static_pointer_cast<Spatial_reference_impl>(
      std::const_pointer_cast<Spatial_reference>(shared_from_this()));
}

std::shared_ptr<Spatial_reference> Spatial_reference_impl::get_GCS() const
{
  switch (get_coordinate_system_type()) {
  case local:
    throw_invalid_call_exception("");
  case geographic:
    // A geographic system is its own answer and is not stored in GCS_: a shared pointer to itself
    // would keep the object alive for ever.
    return self_();
  default:
    break;
  }
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (GCS_)
      return GCS_;
  }
  PeGeogcs* gcs = static_cast<PeProjcs*>(value_->get_coord_sys())->getGeogcs();
  if (!gcs)
    throw_internal_error_exception("");
  // Built without holding the lock, so two threads may both get here. The second check below keeps
  // whichever was stored first, and both return that one. Only the precision kind is carried over;
  // the grid and tolerances are derived anew for the geographic system.
  auto made = create_impl(gcs, vertical_value_ ? vertical_value_->get_vert_coord_sys() : nullptr,
                          precision_.get_precision(), true);
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (!GCS_)
    GCS_ = made;
  return GCS_;
}

// For a projected system the reference points into GCS_, so it must not outlive this object. A
// local one throws in get_GCS.
const Spatial_reference_impl& Spatial_reference_impl::GCS_impl_() const
{
  if (get_coordinate_system_type() == geographic)
    return *this;
  std::shared_ptr<Spatial_reference> gcs = get_GCS(); // kept alive by the GCS slot
  return impl_of(*gcs);
}

bool Spatial_reference_impl::is_pannable() const
{
  return value_ ? value_->is_pannable() : false;
}

// Values are compared by pointer, which relies on the caches handing out one shared value for the
// same system. IDs are not compared, so references made from different codes that share a value
// are equal.
bool Spatial_reference_impl::equals(const Spatial_reference& other_sr) const
{
  const Spatial_reference_impl& other = impl_of(other_sr);
  if (this == &other)
    return true;
  if (value_ != other.value_)
    return false;
  if (vertical_value_ != other.vertical_value_)
    return false;
  if (!precision_.equals(other.precision_))
    return false;
  if (other.value_)
    return true;
  // Reached only when both values are null, that is for two local references, where the unit is
  // all that is left to compare.
  return unit_->equals(*other.unit_);
}

// Two local references both hold null and match here whatever their units; equals goes on to
// compare those.
bool Spatial_reference_impl::equal_horizontal(const Spatial_reference& other) const
{
  return value_ == impl_of(other).value_;
}

bool Spatial_reference_impl::equal_vertical(const Spatial_reference& other) const
{
  return vertical_value_ == impl_of(other).vertical_value_;
}

bool Spatial_reference_impl::horizontal_equal_(const Spatial_reference_impl& a,
                                               const Spatial_reference_impl& b)
{
  return a.equal_horizontal(b);
}

// The caller owns the returned clone and has to release it. A local reference gives null.
void* Spatial_reference_impl::get_pe_coordsys_copy() const
{
  return value_ ? static_cast<void*>(value_->get_coord_sys()->clone()) : nullptr;
}

void* Spatial_reference_impl::get_pe_vertcs_copy() const
{
  return vertical_value_ ? static_cast<void*>(vertical_value_->get_vert_coord_sys()->clone())
                         : nullptr;
}

// Throws for a local system through get_GCS. For a geographic one both ends are the same object.
std::shared_ptr<Projection_transformation> Spatial_reference_impl::get_SR_to_GCS_transform() const
{
  return Projection_transformation::create_ex(self_(), get_GCS(), nullptr, nullptr);
}

std::shared_ptr<Projection_transformation> Spatial_reference_impl::get_GCS_to_SR_transform() const
{
  return Projection_transformation::create_ex(get_GCS(), self_(), nullptr, nullptr);
}

// Zero is allowed. The change is made in place and does not reach a geographic system already held
// in GCS_, which has its own descriptor.
void Spatial_reference_impl::set_tolerance(Vertex_description::Semantics semantics, double value)
{
  if (value < 0.0)
    throw_invalid_argument_exception("newValue < 0");
  precision_.set_tolerance(semantics, value);
}

double Spatial_reference_impl::get_horz_unit_factor() const
{
  return unit_ ? unit_factor_of(*unit_) : 1.0;
}

// Clear means no edge of the valid area within ten tolerances of the
// rectangle, so no vertex of a shape inside it can snap onto an edge, and
// the rectangle's centre inside: then the whole rectangle is.
bool Spatial_reference_impl::valid_area_holds_clear(const Envelope_2D& rectangle) const
{
  if (rectangle.is_empty() || get_coordinate_system_type() != projected)
    return false;
  const std::shared_ptr<Geometry> horizon = value_->get_PCS_horizon();
  if (!horizon)
    return true; // the whole plane is valid
  const double margin = 10.0 * get_tolerance(Vertex_description::enum_xy);
  const Envelope_2D clear = rectangle.get_inflated(margin, margin);
  Envelope_2D bounds;
  // The bounds give a cheap refusal before the edges are walked. For an envelope they are the area
  // itself, so no further test is needed.
  horizon->query_envelope(bounds);
  if (!bounds.contains(clear))
    return false;
  if (horizon->get_geometry_type() == Geometry::enum_envelope)
    return true;
  const auto& area = static_cast<const Polygon&>(*horizon);
  for (int path = 0; path < area.get_path_count(); ++path) {
    const int start = area.get_path_start(path), end = area.get_path_end(path);
    for (int i = start; i < end; ++i) {
      // The last vertex of a path joins back to its first: with start 0 and end 4, i = 3 pairs
      // vertex 3 with vertex 0. The points are copies because clip_line may move them.
      Point_2D a = area.get_xy(i), b = area.get_xy(i + 1 < end ? i + 1 : start);
      if (clear.clip_line(a, b) != 0)
        return false;
    }
  }
  // With no edge touching the rectangle it lies wholly inside or wholly outside, so one point
  // decides. This also catches a rectangle within a hole, which the bounds test lets through.
  return Polygon_utils::is_point_in_polygon_2D(area, rectangle.get_center(), 0.0) ==
         Polygon_utils::pi_p_inside;
}

Envelope_2D Spatial_reference_impl::get_pannable_extent_() const
{
  if (get_coordinate_system_type() == local || !is_pannable())
    throw_invalid_argument_exception(
        "get_coordinate_system_type() == Spatial_reference::local || !is_pannable");
  // The system never changes once made, and projecting a geometry reads the
  // extent once per call: a projected one costs a projection of its own.
  std::call_once(pannable_once_, [this] { pannable_extent_ = compute_pannable_extent_(); });
  return pannable_extent_;
}

Envelope_2D Spatial_reference_impl::compute_pannable_extent_() const
{
  Envelope_2D extent;
  if (get_coordinate_system_type() == geographic) {
    // The unit factor is radians per unit, so a is half a turn: for degrees pi / 0.0174533 = 180,
    // giving -180 to 180 by -90 to 90.
    const double a = pe_pi / get_horz_unit_factor();
    extent.set_coords(-a, -a / 2, a, a / 2);
    return extent;
  }
  // Projected: pannable only when the engine reports the system's facts.
  auto info = value_->get_PCS_info(false);
  const double cm = info->getCentralMeridian();
  // The factor comes from the geographic system because longitudes are measured in its unit; this
  // system's own unit is one of length.
  const double a = pe_pi / GCS_impl_().get_horz_unit_factor();
  auto* pcs = static_cast<PeProjcs*>(value_->get_coord_sys());
  // Projects the point half a turn from the central meridian on the equator, in place, to find
  // half the width of the world. The distance is taken as an absolute value since the point may
  // land on either side of fe. If it lands at 20037508 with fe = 0, x runs from -20037508 to
  // 20037508.
  double point[1][2] = {{cm + a, 0.0}};
  PeCSTransformations::geogToProj(pcs, 1, point);
  PeParameter** parameters = pcs->getParameters();
  const double fe = parameters && parameters[0] ? parameters[0]->getValue() : 0.0;
  const double d = std::fabs(point[0][0] - fe);
  // Without a projected horizon the y range is that of the domain.
  Envelope_2D y_range;
  if (auto horizon = value_->get_PCS_horizon())
    horizon->query_envelope(y_range);
  else
    y_range = value_->get_domain_xy();
  extent.set_coords(fe - d, y_range.ymin, fe + d, y_range.ymax);
  return extent;
}

// A projected system answers with its whole domain, pannable or not. A geographic one goes through
// get_pannable_extent_, which throws if the system is not pannable.
Envelope_2D Spatial_reference_impl::get_full_world_extent() const
{
  switch (get_coordinate_system_type()) {
  case local:
    throw_invalid_argument_exception("Cannot use with the local coordinate system");
  case projected:
    return value_->get_domain_xy();
  default:
    return get_pannable_extent_();
  }
}

} // namespace Geometry
} // namespace Wexo_ostrel
