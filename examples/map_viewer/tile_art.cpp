// Draws the grid tiles: a solid colour per tile, a finer grid of quarter
// lines for a sense of scale while zooming, a dark frame at the tile's edge
// and a label naming the tile.
#include "tile_art.h"

#include <QBuffer>
#include <QFont>
#include <QPainter>

#include <cmath>

namespace map_viewer {

double resolution_of(int level)
{
  return level_0_resolution / std::ldexp(1.0, level);
}

bool tile_exists(int level, int row, int col)
{
  if (level < 0 || level >= level_count)
    return false;
  const int side = 1 << level;
  return row >= 0 && row < side && col >= 0 && col < side;
}

QColor tile_colour(int level, int row, int col)
{
  // Steps of 103 degrees across and 41 down put the diagonal neighbours 144
  // and 62 degrees away; the level shifts the whole palette.
  const long hue = (103L * col + 41L * row + 67L * level) % 360;
  return QColor::fromHsv(static_cast<int>(hue), 140, 235);
}

QImage tile_image(int level, int row, int col)
{
  QImage image(tile_size, tile_size, QImage::Format_ARGB32);
  const QColor colour = tile_colour(level, row, col);
  image.fill(colour);
  QPainter painter(&image);
  painter.setPen(QPen(colour.darker(130), 1));
  for (int at = tile_size / 4; at < tile_size; at += tile_size / 4) {
    painter.drawLine(at, 0, at, tile_size - 1);
    painter.drawLine(0, at, tile_size - 1, at);
  }
  painter.setPen(QPen(QColor(40, 40, 40), 2));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(QRectF(1, 1, tile_size - 2, tile_size - 2));
  QFont font;
  font.setPixelSize(20);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(QColor(20, 20, 20));
  painter.drawText(QRect(10, 8, tile_size - 20, 48), Qt::AlignLeft | Qt::AlignTop,
                   QStringLiteral("L%1 R%2 C%3").arg(level).arg(row).arg(col));
  return image;
}

QByteArray tile_png(int level, int row, int col)
{
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  tile_image(level, row, col).save(&buffer, "PNG");
  return bytes;
}

} // namespace map_viewer
