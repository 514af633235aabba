// The WKB record of the OGC simplify of a polygon, written straight from
// the polygon's vertices when the simplify would only rearrange them: a
// small polygon of x and y that is simple already. Writers that store
// simplified records (GeoPackage blobs) save building the simplified copy;
// every other geometry is declined and goes through Operator_simplify_OGC
// and Operator_export_to_WKB as before, which give the same bytes.
#pragma once

#include "geometry/byte_buffer.h"

#include <memory>

namespace Wexo_ostrel {
namespace Geometry {

class Geometry;
class Spatial_reference;
struct Untangled_layout;

class Simple_polygon_WKB {
public:
  Simple_polygon_WKB();
  ~Simple_polygon_WKB();
  Simple_polygon_WKB(const Simple_polygon_WKB&) = delete;
  Simple_polygon_WKB& operator=(const Simple_polygon_WKB&) = delete;

  // Whether the geometry is such a polygon at the tolerance the simplify
  // takes with this reference; the record's size then is size(). The
  // geometry's envelope is the simplified one's (the same vertices, and no
  // negative zero to make the order of the extremes matter).
  bool prepare(const Geometry& geometry, const std::shared_ptr<Spatial_reference>& sr);
  // The size of the record of the polygon prepared last.
  int size() const { return size_; }
  // That record at offset 0 in the buffer's byte order, as the WKB writer
  // writes it without flags (Buffer_is_too_small_exception when it does
  // not fit).
  void write(Byte_buffer& buffer) const;

private:
  std::unique_ptr<Untangled_layout> layout_;
  int size_ = 0;
};

} // namespace Geometry
} // namespace Wexo_ostrel
