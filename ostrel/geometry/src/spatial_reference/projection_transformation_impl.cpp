// Projection transformations. create chooses the datum steps: for an area
// of interest the engine's best path valid there; without one the quick
// cache, then the defaults file, and only when no defaults file exists the
// engine's list. The cache lock is held only to look a key up and to insert
// the result, never while the steps are chosen.
#include "spatial_reference/projection_transformation_impl.h"

#include "spatial_reference/geog_tran_defaults.h"
#include "spatial_reference/geog_tran_quick_id_cache.h"
#include "spatial_reference/geographic_transformation_impl.h"
#include "geometry/geometry_exception.h"
#include "spatial_reference/spatial_reference_impl.h"

#include "pe/pe_geodesy_wrappers.h"
#include "pe/pe_wrappers.h"

#include <cmath>
#include <cstring>

namespace Wexo_ostrel {
namespace Geometry {

using namespace WEXO_Torvik_PE;

// One lock covers both the building of the cache and each lookup and insert in it. Being
// recursive, it can be taken again by a thread that already holds it.
std::recursive_mutex Projection_transformation_impl::st_crisec_cache;
std::atomic<bool> Projection_transformation_impl::st_caches_initialized{false};
// Null until initialize_caches has run, so that call must come before the first find or add.
std::shared_ptr<Object_cache_table<Projection_transformation_impl::Proj_transform_key,
                                   Projection_transformation>>
    Projection_transformation_impl::st_projection_cache;

namespace {
constexpr int cache_size = 10;

// Comparing bits rather than values makes 0.0 and -0.0 differ and lets a NaN equal itself, which
// an equality used for cache keys needs. memcpy reads the bits without breaking the aliasing
// rules.
std::uint64_t bits_of(double d)
{
  std::uint64_t b;
  std::memcpy(&b, &d, sizeof b);
  return b;
}

std::uint32_t mix_double(double d)
{
  // Folds both halves into 31 bits. For 1.0 the low half is 0 and the high half 0x3FF00000, giving
  // 0x3FF01505. The mask drops the sign, so -1.0 gives the same number; equals still tells the two
  // apart.
  const std::uint64_t b = bits_of(d);
  return (static_cast<std::uint32_t>(b) ^ 5381u ^ static_cast<std::uint32_t>(b >> 32)) &
         0x7FFFFFFFu;
}

// An unchecked cast: every spatial reference handed in must really be a Spatial_reference_impl. A
// null pointer stays null, so callers test for null themselves.
std::shared_ptr<Spatial_reference_impl> impl_of(const std::shared_ptr<Spatial_reference>& sr)
{
  return std::static_pointer_cast<Spatial_reference_impl>(sr);
}

// The geographic extent of an area given in a projected system's
// coordinates, from points along its boundary: used to pick the datum path
// valid there, until the projection operator, which clips to the system's
// valid area, is registered.
Envelope_2D unproject_area(const Spatial_reference_impl& projected, const Envelope_2D& area)
{
  constexpr int per_side = 16;
  double points[4 * per_side][2];
  // Walks the boundary once around: bottom, right, top, left. t runs from 0 to 15/16, so each side
  // starts at its corner and stops short of the next, and no corner is taken twice. With x from 0
  // to 160, i = 1 gives x = 10 on the bottom and x_back = 150 on the top.
  for (int i = 0; i < per_side; i++) {
    const double t = static_cast<double>(i) / per_side;
    const double x = area.xmin + t * (area.xmax - area.xmin);
    const double y = area.ymin + t * (area.ymax - area.ymin);
    const double x_back = area.xmax - t * (area.xmax - area.xmin);
    const double y_back = area.ymax - t * (area.ymax - area.ymin);
    points[i][0] = x, points[i][1] = area.ymin;
    points[per_side + i][0] = area.xmax, points[per_side + i][1] = y;
    points[2 * per_side + i][0] = x_back, points[2 * per_side + i][1] = area.ymax;
    points[3 * per_side + i][0] = area.xmin, points[3 * per_side + i][1] = y_back;
  }
  // The cast holds only for a projected system, which the caller checks first. projToGeog
  // overwrites the points in place.
  auto* pcs = static_cast<PeProjcs*>(projected.get_value()->get_coord_sys());
  PeCSTransformations::projToGeog(pcs, 4 * per_side, points);
  // Points that the engine could not turn into finite numbers are left out; if none is finite, the
  // result stays empty.
  Envelope_2D result;
  result.set_empty();
  for (auto& p : points)
    if (std::isfinite(p[0]) && std::isfinite(p[1]))
      result.merge(p[0], p[1]);
  return result;
}

// The engine's most preferred path; a projected system is passed as it is.
std::shared_ptr<Composite_geographic_transformation>
engine_choice(const Spatial_reference_impl& input, const Spatial_reference_impl& output,
              const Envelope_2D& area)
{
  auto paths = Composite_geographic_transformation_impl::list_paths(
      input.get_value()->get_coord_sys(), output.get_value()->get_coord_sys(), area, 1);
  // Null means that the engine offers no path; it is carried on as "no datum steps", not as an
  // error.
  return paths.empty() ? nullptr : paths[0];
}
} // namespace

Projection_transformation_impl::Proj_transform_key::Proj_transform_key(
    std::shared_ptr<Spatial_reference_impl> input, std::shared_ptr<Spatial_reference_impl> output,
    const Envelope_2D& area)
    : input_(std::move(input)), output_(std::move(output)), area_(area)
{
  // Reads the members, since the parameters have been moved from. The factor 53 makes the
  // direction count: hash codes 2 and 3 give 161 one way and 109 the other. Unsigned arithmetic
  // wraps harmlessly.
  std::uint32_t h = static_cast<std::uint32_t>(input_->get_hash_code()) +
                    53u * static_cast<std::uint32_t>(output_->get_hash_code());
  // An empty area adds nothing, because equals treats all empty areas as the same whatever
  // coordinates they hold; equal keys must hash alike.
  if (!area_.is_empty())
    h = (((h * 53u + mix_double(area_.xmin)) * 53u + mix_double(area_.xmax)) * 53u +
         mix_double(area_.ymin)) *
            53u +
        mix_double(area_.ymax);
  hash_ = h;
}

bool Projection_transformation_impl::Proj_transform_key::equals(
    const Proj_transform_key& other) const
{
  // The area is compared first, so the costlier comparison of spatial references runs only when
  // the areas match.
  const bool same_area = area_.is_empty() ? other.area_.is_empty()
                                          : (bits_of(area_.xmin) == bits_of(other.area_.xmin) &&
                                             bits_of(area_.ymin) == bits_of(other.area_.ymin) &&
                                             bits_of(area_.xmax) == bits_of(other.area_.xmax) &&
                                             bits_of(area_.ymax) == bits_of(other.area_.ymax));
  return same_area && input_->equals(*other.input_) && output_->equals(*other.output_);
}

void Projection_transformation_impl::init_(
    const std::shared_ptr<Spatial_reference>& input,
    const std::shared_ptr<Spatial_reference>& output,
    const std::shared_ptr<Composite_geographic_transformation>& geog_trans,
    const Extended_params* params)
{
  if (!input || !output)
    throw_invalid_argument_exception("!input_SR || !output_SR");
  input_ = impl_of(input);
  output_ = impl_of(output);
  // The very same object on both sides needs no work at all, so neither the datum steps nor the
  // parameters are stored.
  if (input_ == output_) {
    identity_ = true;
    return;
  }
  if (input_->get_coordinate_system_type() != Spatial_reference::local &&
      output_->get_coordinate_system_type() != Spatial_reference::local) {
    identity_ = Spatial_reference_impl::horizontal_equal_(*input_, *output_);
    if (params)
      params_ = *params;
    // The steps are shared with the caller, so freeze acts on the caller's own object.
    geog_trans_ = geog_trans;
    if (geog_trans_)
      static_cast<Composite_geographic_transformation_impl&>(*geog_trans_).freeze();
    return;
  }
  // A local system has no datum, so datum steps given with one are refused. What remains to
  // compare is the unit alone.
  if (geog_trans)
    throw_invalid_argument_exception("geog_tran");
  identity_ = input_->get_unit()->equals(*output_->get_unit());
}

std::shared_ptr<Projection_transformation_impl> Projection_transformation_impl::create_impl(
    const std::shared_ptr<Spatial_reference>& input,
    const std::shared_ptr<Spatial_reference>& output,
    const std::shared_ptr<Composite_geographic_transformation>& geog_trans,
    const Extended_params* params)
{
  // make_shared needs a public constructor, hence the key argument. If init_ throws, the
  // half-filled object is dropped before anyone sees it.
  auto transformation = std::make_shared<Projection_transformation_impl>(Private_key{});
  transformation->init_(input, output, geog_trans, params);
  return transformation;
}

const Projection_plain_road& Projection_transformation_impl::plain_road() const
{
  // Threads that arrive together wait for one result. Should the constructor throw, the flag stays
  // unset and the next call tries again. The constructor must not call plain_road itself, as
  // re-entering the same once_flag is undefined. The reference returned lives as long as this
  // transformation.
  std::call_once(plain_road_once_,
                 [this] { plain_road_ = std::make_unique<const Projection_plain_road>(*this); });
  return *plain_road_;
}

bool Projection_transformation_impl::datum_keeps_positions() const
{
  std::call_once(datum_once_, [this] {
    datum_keeps_positions_ = Projection_utils::PE_geog_to_geog_keeps_positions(*this);
  });
  // A plain bool is enough: returning from call_once makes the write visible to every thread that
  // passes it.
  return datum_keeps_positions_;
}

void Projection_transformation_impl::initialize_caches()
{
  Spatial_reference_impl::initialize_caches();
  // The fast way out once the cache exists. The flag is tested again under the lock, since another
  // thread may have built the cache while this one waited.
  if (st_caches_initialized.load(std::memory_order_acquire))
    return;
  std::lock_guard<std::recursive_mutex> lock(st_crisec_cache);
  if (st_caches_initialized.load(std::memory_order_relaxed))
    return;
  st_projection_cache =
      std::make_shared<Object_cache_table<Proj_transform_key, Projection_transformation>>(
          cache_size);
  // Must come after the pointer is set: the release pairs with the acquire above, so a thread that
  // sees true also sees the finished table.
  st_caches_initialized.store(true, std::memory_order_release);
}

std::shared_ptr<Composite_geographic_transformation>
Projection_transformation_impl::quick_lookup_(int in_gcs, int out_gcs)
{
  return Geog_tran_quick_ID_cache::Lookup(in_gcs, out_gcs);
}

std::shared_ptr<Projection_transformation>
Projection_transformation_impl::create_impl(const std::shared_ptr<Spatial_reference>& input_sr,
                                            const std::shared_ptr<Spatial_reference>& output_sr,
                                            Envelope_2D area)
{
  if (!input_sr || !output_sr)
    throw_invalid_argument_exception("!input_SR || !output_SR");
  auto input = impl_of(input_sr);
  auto output = impl_of(output_sr);
  const int t_in = input->get_coordinate_system_type();
  const int t_out = output->get_coordinate_system_type();
  // With a local system there are no datum steps to choose, so the result is made directly and is
  // not cached.
  if (t_in == Spatial_reference::local || t_out == Spatial_reference::local) {
    if (t_in != Spatial_reference::local || t_out != Spatial_reference::local)
      initialize_caches();
    return create_impl(input_sr, output_sr, nullptr, nullptr);
  }
  initialize_caches();
  auto in_gcs = impl_of(input->get_GCS());
  auto out_gcs = impl_of(output->get_GCS());
  const int g_in = in_gcs->get_latest_ID();
  const int g_out = out_gcs->get_latest_ID();
  // Only a positive ID proves that two systems are the same; two systems without one could both
  // report 0 and still differ. The same geographic system needs no datum step, whatever the area.
  if (g_in > 0 && g_in == g_out)
    return create_impl(input_sr, output_sr, nullptr, nullptr);

  // The key holds the area as the caller gave it, before any unprojection, so a hit saves that
  // work too.
  auto key = std::make_shared<Proj_transform_key>(input, output, area);
  {
    std::lock_guard<std::recursive_mutex> lock(st_crisec_cache);
    if (auto cached = st_projection_cache->find(key))
      return cached;
  }

  Envelope_2D working;
  if (area.is_empty())
    working.set_empty();
  else
    working.set_coords(area.xmin, area.ymin, area.xmax, area.ymax);
  // The engine expects a geographic area; one given with a geographic input already is.
  if (!working.is_empty() && t_in == Spatial_reference::projected)
    working = unproject_area(*input, working);

  const bool has_defaults = Geog_tran_defaults::has_gt_defaults();
  std::shared_ptr<Composite_geographic_transformation> composite;
  bool from_quick_cache = false;
  // The quick cache and the defaults are looked up by the two IDs alone, so they cannot answer for
  // a particular area.
  if (area.is_empty() && g_in > 0 && g_out > 0) {
    composite = quick_lookup_(g_in, g_out);
    // Any non-null answer is a hit, even one without steps: it keeps both the defaults and the
    // engine from being asked again.
    if (composite) {
      from_quick_cache = true;
    } else if (has_defaults) {
      composite = Geog_tran_defaults::look_up(g_in, g_out);
      if (!composite) {
        const int o_in = in_gcs->get_old_ID();
        const int o_out = out_gcs->get_old_ID();
        // Tries the older IDs only if at least one differs, as the same lookup would fail again.
        // Latest 10 and 20 with old 10 and 21 leads to a second lookup of 10 and 21.
        if (o_in != g_in || o_out != g_out)
          composite = Geog_tran_defaults::look_up(o_in, o_out);
      }
    }
  }
  // Tests the caller's area, not the working one, which may have become empty in unprojection.
  // Without an area, a pair that the defaults do not list stays without steps; the engine is not
  // asked.
  if (!area.is_empty() || (!composite && !has_defaults))
    composite = engine_choice(*input, *output, working);
  // A choice made for an area is not registered, since it need not hold elsewhere. Finding nothing
  // is registered as an empty composite, so that this outcome is remembered too.
  if (area.is_empty() && !from_quick_cache && g_in > 0 && g_out > 0)
    Geog_tran_quick_ID_cache::Register(
        g_in, g_out, composite ? composite : Composite_geographic_transformation::create());
  // Leaves null as the one form of "no steps"; equals tells null from a composite.
  if (composite && composite->count() == 0)
    composite = nullptr;

  std::shared_ptr<Projection_transformation> made =
      create_impl(input_sr, output_sr, composite, nullptr);
  // The lock was free while the steps were chosen, so another thread may have added the same key;
  // it is looked up again before adding.
  std::lock_guard<std::recursive_mutex> lock(st_crisec_cache);
  if (auto cached = st_projection_cache->find(key))
    return made;
  st_projection_cache->add(key, made);
  return made;
}

std::shared_ptr<Spatial_reference> Projection_transformation_impl::get_input_SR() const
{
  return input_;
}
std::shared_ptr<Spatial_reference> Projection_transformation_impl::get_output_SR() const
{
  return output_;
}

std::shared_ptr<Projection_transformation> Projection_transformation_impl::get_inverse() const
{
  auto inverse = std::make_shared<Projection_transformation_impl>(Private_key{});
  inverse->input_ = output_;
  inverse->output_ = input_;
  // Equality holds in both directions, so the flag is copied; a new object would otherwise start
  // as an identity. The lazily found values are worked out afresh for the inverse.
  inverse->identity_ = identity_;
  if (geog_trans_)
    inverse->geog_trans_ = geog_trans_->get_inverse();
  return inverse;
}

bool Projection_transformation::equals(const Projection_transformation& other) const
{
  if (!get_input_SR()->equals(*other.get_input_SR()) ||
      !get_output_SR()->equals(*other.get_output_SR()))
    return false;
  auto mine = get_geographic_transformations();
  auto theirs = other.get_geographic_transformations();
  // Two transformations without steps match, one with and one without do not; past this point both
  // pointers can be dereferenced.
  if (!mine || !theirs)
    return !mine && !theirs;
  return mine->equals(*theirs);
}

std::shared_ptr<Projection_transformation>
Projection_transformation::create(const std::shared_ptr<Spatial_reference>& input,
                                  const std::shared_ptr<Spatial_reference>& output,
                                  Envelope_2D area)
{
  return Projection_transformation_impl::create_impl(input, output, area);
}

std::shared_ptr<Projection_transformation> Projection_transformation::create_ex(
    const std::shared_ptr<Spatial_reference>& input,
    const std::shared_ptr<Spatial_reference>& output,
    const std::shared_ptr<Composite_geographic_transformation>& geog_trans,
    const Extended_params* params)
{
  // Null steps mean none here: no defaults are looked up. The caller answers for steps that lead
  // from the input's datum to the output's.
  return Projection_transformation_impl::create_impl(input, output, geog_trans, params);
}

} // namespace Geometry
} // namespace Wexo_ostrel
