// Attribute blocks of the geometries that keep their vertices inline (Point,
// Envelope, Segment): one implementation of describing, defaulting, comparing
// and hashing them.
#include "model/simple_geometry_support.h"

#include <array>
#include <cmath>
#include <cstring>
#include <limits>

namespace Wexo_ostrel {
namespace Geometry {

namespace {

int block_size(const Vertex_description* d)
{
  // Leaves out x and y, which the geometry stores apart from the attribute array; 0 means that
  // there is no array at all.
  return d->get_total_component_count() - 2;
}

} // namespace

void change_description(const Vertex_description*& description,
                        std::unique_ptr<double[]>& attributes, const Vertex_description* d,
                        int blocks)
{
  // The new array is complete before the geometry is touched, so a failed allocation leaves the
  // old description and values in place.
  std::unique_ptr<double[]> fresh = new_default_attributes(d, blocks);
  const Vertex_description* from = description;
  if (fresh && from != nullptr && attributes) {
    int n = block_size(d);
    int m = block_size(from);
    std::array<int, 8> map;
    Vertex_description_designer::map_attributes(d, from, map);
    // Starts at 1 because attribute 0 is the position. A negative map entry marks an attribute the
    // old description lacks, which keeps its default.
    for (int i = 1; i < d->get_attribute_count(); ++i) {
      if (map[i] < 0)
        continue;
      int c = Vertex_description::get_component_count(d->get_semantics(i));
      int source = from->get_point_attribute_offset_(map[i]) - 2;
      int target = d->get_point_attribute_offset_(i) - 2;
      // Block sizes may differ. If the old blocks hold one value and the new ones hold two with
      // that value second, block 1 copies from element 1 to element 3.
      for (int b = 0; b < blocks; ++b)
        std::memcpy(fresh.get() + b * n + target, attributes.get() + b * m + source,
                    static_cast<std::size_t>(c) * sizeof(double));
    }
  }
  // The new reference is taken before the old one is released, so passing the current description
  // again cannot drop its last reference in between.
  d->add_ref_();
  Vertex_description_designer::release_vertex_description(from);
  description = d;
  attributes = std::move(fresh);
}

void fill_default_attributes(const Vertex_description* d, double* dst, int blocks)
{
  int n = block_size(d);
  if (n <= 0)
    return;
  const double* defaults = d->get_default_point_attributes_() + 2;
  for (int b = 0; b < blocks; ++b)
    std::memcpy(dst + b * n, defaults, static_cast<std::size_t>(n) * sizeof(double));
}

std::unique_ptr<double[]> new_default_attributes(const Vertex_description* d, int blocks)
{
  std::unique_ptr<double[]> fresh;
  int n = block_size(d);
  if (n > 0) {
    fresh.reset(new double[blocks * n]);
    fill_default_attributes(d, fresh.get(), blocks);
  }
  return fresh;
}

bool attributes_equal(const double* a, const double* b, int n)
{
  for (int i = 0; i < n; ++i) {
    double u = a[i], w = b[i];
    if (!(u == w || (std::isnan(u) && std::isnan(w))))
      return false;
  }
  return true;
}

bool attributes_equal(const double* a, const double* b, int n, double tolerance)
{
  for (int i = 0; i < n; ++i) {
    double u = a[i], w = b[i];
    // The negated form makes a NaN against a number count as different, since every comparison
    // with NaN is false.
    if (!(std::fabs(u - w) <= tolerance || (std::isnan(u) && std::isnan(w))))
      return false;
  }
  return true;
}

std::uint64_t hash_bits(double v)
{
  // −0.0 also passes this test and is replaced by 0.0; otherwise its sign bit would give equal
  // values different hashes.
  if (v == 0.0)
    v = 0.0;
  else if (std::isnan(v))
    v = std::numeric_limits<double>::quiet_NaN();
  std::uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

std::uint32_t hash_fold(std::uint32_t h, double v)
{
  std::uint64_t b = hash_bits(v);
  // Both halves are used because the low half of many common values is zero, as it is for 1.0.
  return h ^ static_cast<std::uint32_t>(b) ^ static_cast<std::uint32_t>(b >> 32);
}

bool equality_settled(const Geometry& self, const Geometry& other, bool& verdict)
{
  if (&other == &self) {
    verdict = true;
    return true;
  }
  // Descriptions are compared by address, not by content. Once this passes, both geometries share
  // one block layout and their arrays can be compared directly.
  if (other.get_geometry_type() != self.get_geometry_type() ||
      other.get_description() != self.get_description()) {
    verdict = false;
    return true;
  }
  bool e1 = self.is_empty(), e2 = other.is_empty();
  if (e1 || e2) {
    verdict = e1 == e2;
    return true;
  }
  // Both are non-empty here; verdict is left unset and the caller must compare the values.
  return false;
}

} // namespace Geometry
} // namespace Wexo_ostrel
