// Fuzz target: bytes read as a direction's compressed geometry text, as
// Latin-1 and as UTF-8. A decoded polyline has one path of finite
// coordinates, at most one vertex per two numbers of the text, and the
// number reader always moves on.
#include "compressed_geometry.h"

#include "qt_api/geometry/point.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

using namespace Gavlin;

namespace {

void check(const QString& text)
{
  const Polyline line = decode_compressed_geometry(text, SpatialReference());
  const int points = line.pointCount();
  if (points > text.size() / 4 + 1 || (points > 0 && line.pathCount() != 1))
    std::abort();
  for (int i = 0; i < points; ++i) {
    const Point point = line.point(i);
    if (!std::isfinite(point.x()) || !std::isfinite(point.y()))
      std::abort();
  }
  int cursor = 0;
  bool error = false;
  while (!error && cursor < text.size()) {
    const int before = cursor;
    read_compressed_number(text, cursor, error);
    if (!error && cursor <= before)
      std::abort();
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const char* bytes = reinterpret_cast<const char*>(data);
  check(QString::fromLatin1(bytes, int(size)));
  check(QString::fromUtf8(bytes, int(size)));
  return 0;
}
