// A local tiled map service for the layer tests: the service description
// fixture, PNG tiles of a solid colour per (level, row, col) with ETags,
// and a "no data" tile.
#pragma once

#include "layers_test_data.h"
#include "local_service.h"

#include <QBuffer>
#include <QColor>
#include <QImage>

namespace layers_test {

inline QColor tile_colour(int level, int row, int col) { return QColor(40 + 70 * level, 20 + 60 * row, 20 + 60 * col); }

inline QByteArray png_of(const QColor& colour, int size = 256)
{
  QImage image(size, size, QImage::Format_ARGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

class Tile_service {
public:
  static constexpr const char* path = "/svc/rest/services/World/MapServer";

  explicit Tile_service(Gavlin_test::Local_service& service, int no_data_alpha = 0) : service_(service)
  {
    service_.route(path, Gavlin_test::Http_response::json(read_data("map_server.json")));
    const QByteArray no_data = png_of(QColor(0, 0, 0, no_data_alpha));
    service_.route(QString(path) + "/tile/*", [no_data](const Gavlin_test::Http_request& r) {
      const QStringList parts = r.path.split('/');
      const int level = parts.value(parts.size() - 3).toInt();
      const int row = parts.value(parts.size() - 2).toInt();
      const int col = parts.value(parts.size() - 1).toInt();
      if (level < 0)
        return Gavlin_test::Http_response::text(no_data).with_header("ETag", "\"nodata\"");
      return Gavlin_test::Http_response::text(png_of(tile_colour(level, row, col)))
          .with_header("ETag", QStringLiteral("\"%1-%2-%3\"").arg(level).arg(row).arg(col).toUtf8());
    });
  }

  QString url() const { return service_.url(path); }
  // The tile paths asked for, no-data tile left out.
  QStringList tile_paths() const
  {
    QStringList paths;
    for (const Gavlin_test::Http_request& r : service_.log()) {
      if (r.path.startsWith(QString(path) + "/tile/") && !r.path.contains("/tile/-1/"))
        paths.append(r.path);
    }
    return paths;
  }

private:
  Gavlin_test::Local_service& service_;
};

} // namespace layers_test
