// Fuzz target: bytes opened as a geometry storage item, then every kind of
// request a locator makes: records in order, backwards and across more
// blocks than the cache holds (each one made into a geometry), near-point
// searches (with the retry across ±180) and block envelope tests.
//
// It reaches the geometry model and the spatial references, so
// the fuzz build links the geometry and projection engines into it
// (the sanitizer build's archives).
#include "engine/index/geometry_storage.h"

#include "../index_test_support.h"

#include <algorithm>
#include <exception>

using namespace Wexo_ostrel::Geocoding;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  std::vector<unsigned char> bytes(data, data + size);
  auto bits = std::make_shared<Bit_stream>(std::make_shared<index_test::Memory_stream>(bytes));
  try {
    Geometry_storage_impl storage;
    storage.initialize(bits, {0, 1, 2, 3});
    const std::uint32_t count = storage.count();
    // The first records in order, then back down; then a stride that
    // visits more blocks than there are cache slots.
    const std::uint32_t first = std::min<std::uint32_t>(count, 300);
    for (std::uint32_t i = 0; i < first; ++i)
      storage.get_geometry(i);
    for (std::uint32_t i = first; i-- > 0;)
      storage.get_geometry(i);
    if (count > 0) {
      const std::uint32_t step = std::max<std::uint32_t>(1, count / 50);
      for (std::uint32_t i = count - 1, n = 0; n < 60; i = (i + step) % count, ++n)
        storage.get_geometry(i);
    }
    std::shared_ptr<Envelope> env = storage.get_envelope();
    const double xmin = env->get_xmin(), ymin = env->get_ymin();
    const double xmax = env->get_xmax(), ymax = env->get_ymax();
    const Point_2D probes[] = {
        {xmin, ymin}, {(xmin + xmax) / 2, (ymin + ymax) / 2}, {xmax, ymax}, {179.9, 0}};
    for (const auto& p : probes)
      for (double radius : {0.0, (xmax - xmin) / 8, 1e300})
        storage.get_geometries_indexes(p, radius);
    Envelope probe;
    probe.set_coords(xmin, ymin, (xmin + xmax) / 2, (ymin + ymax) / 2);
    Envelope across;
    across.set_coords(170, ymin, 190, ymax);
    for (std::uint32_t i = 0; i < count && i < 200; i += 1 + i / 8) {
      storage.is_geometry_intersects(i, probe);
      storage.is_geometry_intersects(i, across);
    }
  } catch (const std::exception&) {
    // Refusing a damaged item is the expected outcome.
  }
  return 0;
}
