// The quick cache of datum-transformation decisions. Lock order: this
// cache's mutex may be held while the defaults mutex is taken (making the
// cache asks whether a defaults file exists), never the reverse.
#include "spatial_reference/geog_tran_quick_id_cache.h"

#include "spatial_reference/geog_tran_defaults.h"

#include <utility>

namespace Wexo_ostrel {
namespace Geometry {

// Stores the datum steps chosen for pairs of geographic systems and rebuilds the chain on request.
// Lookup and Register go through one shared instance, which is preloaded with the special rows
// when there is no defaults file. Each entry is kept in the direction from the smaller ID to the
// larger, so add_ and register_ turn reversed input round and lookup inverts the result for a
// reversed request. Access to the table after construction is guarded by st_crisec, which all
// instances share.
std::recursive_mutex Geog_tran_quick_ID_cache::st_crisec;

namespace {
constexpr int cache_size = 64;

// From, to, first step, inverted, second step, inverted. A row of zeros
// applies no datum transformation between the two systems.
constexpr int special_gts[][6] = {
    {4326, 4269, 108190, 0, 0, 0},   {4326, 4267, 1172, 1, 0, 0},
    {4326, 4230, 1133, 1, 0, 0},     {4326, 4258, 1149, 1, 0, 0},
    {4326, 4284, 15865, 1, 0, 0},    {4326, 4490, 0, 0, 0, 0},
    {4269, 4267, 1188, 0, 1172, 1},  {4269, 4203, 0, 0, 0, 0},
    {4269, 4230, 0, 0, 0, 0},        {4269, 4258, 0, 0, 0, 0},
    {4269, 4314, 0, 0, 0, 0},        {4269, 4284, 108190, 1, 15865, 1},
    {4269, 4490, 0, 0, 0, 0},        {4267, 4203, 0, 0, 0, 0},
    {4267, 4230, 0, 0, 0, 0},        {4267, 4258, 0, 0, 0, 0},
    {4267, 4314, 0, 0, 0, 0},        {4267, 4490, 0, 0, 0, 0},
    {4203, 4230, 0, 0, 0, 0},        {4203, 4258, 0, 0, 0, 0},
    {4203, 4314, 0, 0, 0, 0},        {4203, 4284, 0, 0, 0, 0},
    {4203, 4490, 0, 0, 0, 0},        {4230, 4258, 1133, 0, 1149, 1},
    {4230, 4284, 1133, 0, 15865, 1}, {4230, 4490, 0, 0, 0, 0},
    {4258, 4284, 1149, 0, 15865, 1}, {4258, 4490, 0, 0, 0, 0},
    {4314, 4284, 1778, 0, 1310, 1},  {4314, 4490, 0, 0, 0, 0},
    {4284, 4490, 0, 0, 0, 0},
};
static_assert(sizeof(special_gts) / sizeof(special_gts[0]) == 31, "special transformation rows");

std::uint32_t mix_id(int id)
{
  // Unsigned arithmetic makes the wraparound well defined, and the mask keeps the result within 31
  // bits.
  return (static_cast<std::uint32_t>(id) + 0x8152A534u) & 0x7FFFFFFFu;
}
} // namespace

// Keeps the IDs in the order given. Callers must pass the smaller first, or the two directions of
// a pair would get different keys.
Geog_tran_quick_ID_cache::Geog_transform_key::Geog_transform_key(int a, int b) : a_(a), b_(b)
{
  const std::uint32_t ha = mix_id(a), hb = mix_id(b);
  hash_ = (hb + 0x9E3779B9u + (ha << 6) + (ha >> 2)) & 0x7FFFFFFFu;
}

Geog_tran_quick_ID_cache::Geog_tran_quick_ID_cache(bool with_special_gts) : table_(cache_size)
{
  if (with_special_gts)
    add_special_gts_to_cache_();
}

std::shared_ptr<Geog_tran_quick_ID_cache> Geog_tran_quick_ID_cache::get_instance()
{
  std::lock_guard<std::recursive_mutex> lock(st_crisec);
  static std::shared_ptr<Geog_tran_quick_ID_cache> instance;
  // If reading the defaults throws, instance stays null and the next call tries again.
  if (!instance)
    instance = std::make_shared<Geog_tran_quick_ID_cache>(!Geog_tran_defaults::has_gt_defaults());
  return instance;
}

void Geog_tran_quick_ID_cache::add_(int a, int b, int first, bool first_inv, int second,
                                    bool second_inv)
{
  std::shared_ptr<GeogTransformDescriptor> d;
  // Turning a path round swaps its steps and flips both directions. The row 4269, 4267, 1188, 0,
  // 1172, 1 is stored for 4267 to 4269 as 1172 forward, then 1188 inverted. A single step must
  // stay in the first place, since a first ID of 0 means no step.
  if (a > b) {
    if (second != 0)
      d = std::make_shared<GeogTransformDescriptor>(second, !second_inv, first, !first_inv);
    else
      d = std::make_shared<GeogTransformDescriptor>(first, !first_inv, 0, second_inv);
  } else {
    d = std::make_shared<GeogTransformDescriptor>(first, first_inv, second, second_inv);
  }
  table_.add(std::make_shared<Geog_transform_key>(std::min(a, b), std::max(a, b)), d);
}

void Geog_tran_quick_ID_cache::add_special_gts_to_cache_()
{
  for (const auto& row : special_gts)
    add_(row[0], row[1], row[2], row[3] != 0, row[4], row[5] != 0);
}

// The returned pointer keeps the descriptor alive after the lock is released.
std::shared_ptr<const Geog_tran_quick_ID_cache::GeogTransformDescriptor>
Geog_tran_quick_ID_cache::find_descriptor(int a, int b)
{
  auto key = std::make_shared<Geog_transform_key>(std::min(a, b), std::max(a, b));
  std::lock_guard<std::recursive_mutex> lock(st_crisec);
  return table_.find(key);
}

std::shared_ptr<Composite_geographic_transformation> Geog_tran_quick_ID_cache::lookup(int a, int b)
{
  auto d = find_descriptor(a, b);
  if (!d)
    return nullptr;
  // For 4326 to 4269 the entry holds 108190 inverted, and inverting the whole chain gives 108190
  // forward. An entry without steps gives an empty chain, unlike the null for an unknown pair.
  return Geog_tran_defaults::create_composition_geo_transform(
      d->first_ID, d->first_inverse, d->second_ID, d->second_inverse, b < a);
}

void Geog_tran_quick_ID_cache::register_(
    int a, int b, const std::shared_ptr<Composite_geographic_transformation>& composite)
{
  const int steps = composite->count();
  if (steps > 2)
    return;
  for (int i = 0; i < steps; i++)
    if (composite->get_geog_tran(i)->get_ID() <= 0)
      return;
  // A chain without steps is recorded too, as a decision to apply no transformation.
  GeogTransformDescriptor d(0, false, 0, false);
  if (steps >= 1) {
    d.first_ID = composite->get_geog_tran(0)->get_ID();
    d.first_inverse = composite->get_geog_tran(0)->is_inverted();
  }
  if (steps == 2) {
    d.second_ID = composite->get_geog_tran(1)->get_ID();
    d.second_inverse = composite->get_geog_tran(1)->is_inverted();
  }
  // The same reversal as in add_, so that an entry reads alike whichever way the pair was
  // registered.
  if (a > b) {
    if (steps == 2)
      d = GeogTransformDescriptor(d.second_ID, !d.second_inverse, d.first_ID, !d.first_inverse);
    else if (steps == 1)
      d.first_inverse = !d.first_inverse;
    else
      d.first_inverse = true;
    std::swap(a, b);
  }
  auto key = std::make_shared<Geog_transform_key>(a, b);
  std::lock_guard<std::recursive_mutex> lock(st_crisec);
  // The first decision for a pair stays. Searching and adding under one lock keeps two threads
  // from both adding it.
  if (table_.find(key))
    return;
  table_.add(key, std::make_shared<GeogTransformDescriptor>(d));
}

std::shared_ptr<Composite_geographic_transformation> Geog_tran_quick_ID_cache::Lookup(int a, int b)
{
  return get_instance()->lookup(a, b);
}

void Geog_tran_quick_ID_cache::Register(
    int a, int b, const std::shared_ptr<Composite_geographic_transformation>& composite)
{
  get_instance()->register_(a, b, composite);
}

} // namespace Geometry
} // namespace Wexo_ostrel
