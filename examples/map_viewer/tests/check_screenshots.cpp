// Checks what a run of the map viewer left in its output folder: each
// screenshot is a PNG of the size asked for, and its centre pixel has the
// colour that the grid tile under the view's centre has at that spot (the
// tile found from the map position alone, drawn again here); the frame-time
// summary holds frames and plausible times.
//   map_viewer_check <output-dir> <width> <height>
#include "../views.h"
#include "tile_art.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QTextStream>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

int failures = 0;

void fail(const QString& what)
{
  std::printf("FAIL: %s\n", qPrintable(what));
  ++failures;
}

bool close_to(const QColor& a, const QColor& b)
{
  const int tolerance = 6;
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

void check_view(const QDir& dir, const map_viewer::View& view, QSize size)
{
  using namespace map_viewer;
  const QString path = dir.filePath(QLatin1String(view.file));
  if (QFileInfo(path).size() <= 0) {
    fail(path + " is missing or empty");
    return;
  }
  QImageReader reader(path);
  if (reader.format() != "png") {
    fail(path + " is not a PNG");
    return;
  }
  const QImage shot = reader.read();
  if (shot.size() != size) {
    fail(QStringLiteral("%1 is %2x%3, not %4x%5")
             .arg(path)
             .arg(shot.width())
             .arg(shot.height())
             .arg(size.width())
             .arg(size.height()));
    return;
  }
  // The tile and the spot in it under the view's centre, from its map
  // coordinates and the grid's scheme.
  const double pixels_across = (view.x() - origin_x) / resolution_of(view.level);
  const double pixels_down = (origin_y - view.y()) / resolution_of(view.level);
  const int col = static_cast<int>(std::floor(pixels_across / tile_size));
  const int row = static_cast<int>(std::floor(pixels_down / tile_size));
  const int u = static_cast<int>(std::floor(pixels_across)) - col * tile_size;
  const int v = static_cast<int>(std::floor(pixels_down)) - row * tile_size;
  const QColor want = tile_image(view.level, row, col).pixelColor(u, v);
  const QColor got = shot.pixelColor(size.width() / 2, size.height() / 2);
  if (!close_to(got, want))
    fail(QStringLiteral("%1: centre shows %2, tile L%3 R%4 C%5 has %6 there")
             .arg(path, got.name())
             .arg(view.level)
             .arg(row)
             .arg(col)
             .arg(want.name()));
}

void check_summary(const QDir& dir)
{
  QFile file(dir.filePath(QLatin1String(map_viewer::frame_summary_file)));
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
    fail(file.fileName() + " is missing");
    return;
  }
  QTextStream in(&file);
  QString key_frames, key_median, key_p95;
  double frames = 0, median = 0, p95 = 0;
  in >> key_frames >> frames >> key_median >> median >> key_p95 >> p95;
  if (key_frames != "frames" || key_median != "median_ms" || key_p95 != "p95_ms")
    fail(QStringLiteral("frame summary not in the form \"frames N / median_ms M / p95_ms P\""));
  else if (!(frames >= 1 && median > 0 && median <= p95 && p95 < 10000))
    fail(QStringLiteral("implausible frame summary: %1 frames, median %2 ms, p95 %3 ms")
             .arg(frames)
             .arg(median)
             .arg(p95));
}

} // namespace

int main(int argc, char** argv)
{
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s <output-dir> <width> <height>\n", argv[0]);
    return 2;
  }
  // Drawing the tiles' labels needs the application's fonts.
  QGuiApplication app(argc, argv);
  const QDir dir(QString::fromLocal8Bit(argv[1]));
  const QSize size(std::atoi(argv[2]), std::atoi(argv[3]));
  for (const map_viewer::View& view : map_viewer::tour_views)
    check_view(dir, view, size);
  check_summary(dir);
  return failures == 0 ? 0 : 1;
}
