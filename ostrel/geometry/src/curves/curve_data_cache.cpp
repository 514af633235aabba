// Curve_data_cache_2d: an LRU_cache keyed by segment equality under one
// mutex, trimmed against the live-curve count.
#include "curves/curve_data_cache.h"

#include "geometry/cubic_bezier.h"
#include "geometry/elliptic_arc.h"
#include "model/multi_path_impl.h"
#include "model/simple_geometry_support.h"

#include <cstdint>

namespace Wexo_ostrel {
namespace Geometry {

namespace {

using Key = std::shared_ptr<const Segment>;

// The segments' own 32-bit hash folds coordinates by XOR, which collides
// heavily for the many similar curves of one path (neighbours share ends);
// the cache mixes every coordinate into 64 bits instead. Equal segments
// still hash equal: zeros and NaNs are normalised first.
std::uint64_t mix(std::uint64_t h, double v)
{
  std::uint64_t b = hash_bits(v);
  h ^= b + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  h ^= h >> 31;
  h *= 0xbf58476d1ce4e5b9ull;
  return h ^ (h >> 29);
}

struct Hasher {
  std::size_t operator()(const Key& k) const
  {
    const Segment& s = *k;
    std::uint64_t h = static_cast<std::uint64_t>(s.get_hash_code());
    h = mix(mix(mix(mix(h, s.get_start_xy().x), s.get_start_xy().y), s.get_end_xy().x),
            s.get_end_xy().y);
    if (s.get_geometry_type() == Geometry::enum_bezier) {
      const Cubic_bezier& b = static_cast<const Cubic_bezier&>(s);
      h = mix(mix(mix(mix(h, b.get_control_point_1().x), b.get_control_point_1().y),
                  b.get_control_point_2().x),
              b.get_control_point_2().y);
    } else if (s.get_geometry_type() == Geometry::enum_elliptic_arc) {
      const Elliptic_arc& a = static_cast<const Elliptic_arc&>(s);
      h = mix(
          mix(mix(mix(h, a.get_semi_major_axis()), a.get_minor_major_ratio()), a.get_start_angle()),
          a.get_sweep_angle());
      h = mix(mix(mix(h, a.get_center().x), a.get_center().y), a.get_axis_rotation());
    }
    return static_cast<std::size_t>(h);
  }
};

struct Equ {
  bool operator()(const Key& a, const Key& b) const { return a->equals(*b); }
};

std::mutex& cache_mutex()
{
  static std::mutex m;
  return m;
}

} // namespace

struct Curve_data_cache_2d::Impl
    : LRU_cache<Key, void, Hasher, Equ, Count_based_size_estimator, Fake_mutex> {};

Curve_data_cache_2d::Curve_data_cache_2d() : m_impl(std::make_shared<Impl>()) {}

Curve_data_cache_2d& Curve_data_cache_2d::get_instance()
{
  static Curve_data_cache_2d* instance = new Curve_data_cache_2d(); // lives until the process ends
  return *instance;
}

bool Curve_data_cache_2d::find_value(const Segment& segment, std::shared_ptr<void>& value)
{
  // A non-owning key: lookups never copy the segment.
  Key key(std::shared_ptr<const Segment>(), &segment);
  std::lock_guard<std::mutex> lock(cache_mutex());
  return m_impl->find_value(key, value);
}

int Curve_data_cache_2d::add_value(const Segment& segment, std::shared_ptr<void>& value)
{
  std::unique_ptr<Geometry> copy = segment.clone();
  copy->drop_all_attributes();
  Key key(static_cast<const Segment*>(copy.release()));
  trim_excess();
  std::lock_guard<std::mutex> lock(cache_mutex());
  return m_impl->add_value(key, value);
}

void Curve_data_cache_2d::trim_excess()
{
  std::lock_guard<std::mutex> lock(cache_mutex());
  // Every stored key is itself a live curve: counting them would keep the
  // limit above the entry count for ever.
  auto outside = [this] {
    long long n = static_cast<long long>(Multi_path_impl::st_total_curve_count.load()) -
                  static_cast<long long>(m_impl->entry_count());
    return n < 0 ? 0.0 : static_cast<double>(n);
  };
  double n = outside();
  if (10.0 + 1.1 * n < static_cast<double>(m_impl->size()))
    m_impl->trim_to(static_cast<std::size_t>(outside()));
}

std::size_t Curve_data_cache_2d::entry_count() const
{
  std::lock_guard<std::mutex> lock(cache_mutex());
  return m_impl->entry_count();
}

} // namespace Geometry
} // namespace Wexo_ostrel
