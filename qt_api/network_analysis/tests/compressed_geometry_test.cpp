// The compressed geometry text of directions, decoded through a direction
// read from JSON: the two layouts, z and m sections, malformed and hostile
// texts (which give an empty polyline), 200 polylines written by an
// independent encoder (data/make_compressed.py) and a fuzz run.
#include "qt_api/geometry/point.h"
#include "test_data_dir.h"
#include "qt_api/geometry/polyline.h"
#include "qt_api/json_conversion.h"
#include "qt_api/routing_direction.h"

#include <QFile>
#include <QTextStream>

#include <random>
#include <vector>

#include <gtest/gtest.h>

using namespace Gavlin;

namespace {

Polyline decode(const QString& text)
{
  RoutingDirection direction;
  direction.fromJson(variant_map_to_json({{QStringLiteral("compressedGeometry"), text}}));
  return Polyline(direction.geometry());
}

struct Vertex {
  double x, y, z, m;
};

std::vector<Vertex> vertices_of(const Polyline& line)
{
  std::vector<Vertex> vertices;
  for (int i = 0; i < line.pointCount(); ++i) {
    const Point p = line.point(i);
    vertices.push_back({p.x(), p.y(), p.hasZ() ? p.z() : 0, p.hasM() ? p.m() : 0});
  }
  return vertices;
}

} // namespace

TEST(Compressed_geometry, decodes_both_layouts_with_z_and_m)
{
  const Polyline one = decode(QStringLiteral("+1+2+3"));
  ASSERT_EQ(one.pointCount(), 1);
  EXPECT_EQ(one.point(0).x(), 2);
  EXPECT_EQ(one.point(0).y(), 3);
  EXPECT_EQ(one.pathCount(), 1);

  const Polyline tenths = decode(QStringLiteral("+a+1+1+1+1"));
  ASSERT_EQ(tenths.pointCount(), 2);
  EXPECT_DOUBLE_EQ(tenths.point(0).x(), 0.1);
  EXPECT_DOUBLE_EQ(tenths.point(1).x(), 0.2);
  EXPECT_DOUBLE_EQ(tenths.point(1).y(), 0.2);

  const Polyline with_z = decode(QStringLiteral("+0+1+1+1+2+3|+1+5"));
  ASSERT_EQ(with_z.pointCount(), 1);
  EXPECT_TRUE(with_z.hasZ());
  EXPECT_EQ(with_z.point(0).z(), 5);
  EXPECT_EQ(with_z.point(0).x(), 2);

  const Polyline with_zm = decode(QStringLiteral("+0+1+3+1+2+3|+1+5|+2+4"));
  ASSERT_EQ(with_zm.pointCount(), 1);
  EXPECT_EQ(with_zm.point(0).z(), 5);
  EXPECT_TRUE(with_zm.hasM());
  EXPECT_EQ(with_zm.point(0).m(), 2);

  const Polyline only_m = decode(QStringLiteral("+0+1+2+1+2+3+1+1|+a+5+5"));
  ASSERT_EQ(only_m.pointCount(), 2);
  EXPECT_FALSE(only_m.hasZ());
  EXPECT_DOUBLE_EQ(only_m.point(1).m(), 1.0);

  EXPECT_EQ(decode(QStringLiteral("+0+1+0+1+2+3+v+v")).pointCount(), 2) << "flags 0 in the second layout";
  EXPECT_EQ(decode(QStringLiteral("-1-2+3")).point(0).y(), -3) << "a negative factor divides too";
}

TEST(Compressed_geometry, malformed_texts_give_an_empty_polyline)
{
  const char* const malformed[] = {
      "",                      // nothing
      "+0+2+0+1",              // version 2
      "+0+1+4+1",              // flags above 3
      "+0+1-1+1",              // negative flags
      "+1+2+3X",               // a character outside the digits
      "+1+2+3A",               // upper-case letters are no digits
      "+1+2+w",                // beyond "v"
      "+1+2+",                 // a sign without digits at the end
      "+1++2",                 // a sign without digits inside
      "1+2+3",                 // no sign first
      "+1+2",                  // half a pair
      "+0+1+1+1+2+3",          // z announced, no "|"
      "+0+1+2+1+2+3",          // m announced, no "|"
      "+0+1+3+1+2+3|+1+5",     // m announced, only one "|"
      "+0+1+1+1+2+3+4+5|+1+5", // the z section ends before the pairs
      "+0+1+1+1+2+3|",         // z section without a factor
      "+0+1",                  // cut inside the header
      "+1+2+3|+4",             // "|" in the first layout
      "+1+2+3+4+5+6+7+8+9+a",  // odd number of values
  };
  for (const char* text : malformed)
    EXPECT_TRUE(decode(QLatin1String(text)).isEmpty()) << text;
}

TEST(Compressed_geometry, hostile_numbers_are_refused_not_overflowed)
{
  // 13 digits are read; a 14th refuses the number.
  EXPECT_EQ(decode(QStringLiteral("+1+0000000000001+1")).pointCount(), 1);
  EXPECT_TRUE(decode(QStringLiteral("+1+00000000000001+1")).isEmpty());
  // Numbers that would wrap a 32-bit (or 64-bit) sum.
  EXPECT_TRUE(decode(QStringLiteral("+1+vvvvvvvvvvvvv+1")).isEmpty());
  EXPECT_TRUE(decode(QStringLiteral("+1+vvvvvvvvvvvvvvvvvvvvvvvvvvvvvv+1")).isEmpty());
  // Sums up to 2^53 stay exact; one step beyond is refused.
  const QString limit = QStringLiteral("+80000000000"); // 2^53 in base 32
  const Polyline at_limit = decode(QStringLiteral("+1") + limit + QStringLiteral("+1"));
  ASSERT_EQ(at_limit.pointCount(), 1);
  EXPECT_EQ(at_limit.point(0).x(), 9007199254740992.0);
  EXPECT_TRUE(decode(QStringLiteral("+1") + limit + QStringLiteral("+1+1+1")).isEmpty());
  EXPECT_TRUE(decode(QStringLiteral("+1-80000000000+0-1+0")).isEmpty());
  // Sums that were 32-bit wrapped give their true value now.
  const Polyline beyond_32_bits = decode(QStringLiteral("+1+2000000+0+2000000+0"));
  ASSERT_EQ(beyond_32_bits.pointCount(), 2);
  EXPECT_EQ(beyond_32_bits.point(1).x(), 4294967296.0);
}

TEST(Compressed_geometry, matches_the_independent_encoder)
{
  QFile file(QStringLiteral(NETWORK_ANALYSIS_TEST_DATA "/compressed_polylines.tsv"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
  QTextStream in(&file);
  int cases = 0;
  while (!in.atEnd()) {
    const QString line = in.readLine();
    if (line.startsWith(QLatin1Char('#')) || line.isEmpty())
      continue;
    const QStringList fields = line.split(QLatin1Char('\t'));
    ASSERT_EQ(fields.size(), 2) << line.toStdString();
    const QStringList expected = fields[1].split(QLatin1Char(';'));
    const std::vector<Vertex> decoded = vertices_of(decode(fields[0]));
    SCOPED_TRACE(fields[0].toStdString());
    ASSERT_EQ(decoded.size(), static_cast<std::size_t>(expected.size()));
    for (int i = 0; i < expected.size(); ++i) {
      const QStringList values = expected[i].split(QLatin1Char(','));
      const double got[] = {decoded[i].x, decoded[i].y, decoded[i].z, decoded[i].m};
      const bool only_m = values.size() == 3 && fields[0].startsWith(QStringLiteral("+0+1+2"));
      for (int k = 0; k < values.size(); ++k) {
        const int slot = (k == 2 && only_m) ? 3 : k;
        const double want = values[k].toDouble();
        EXPECT_NEAR(got[slot], want, 1e-12 * std::max(1.0, std::abs(want))) << "vertex " << i << " value " << k;
      }
    }
    ++cases;
  }
  EXPECT_EQ(cases, 200);
}

TEST(Compressed_geometry, random_bytes_never_read_past_the_text)
{
  std::mt19937 random(203);
  const char alphabet[] = "+-|0123456789abcdefghijklmnopqrstuvwxyzXA \x01\xff";
  std::uniform_int_distribution<int> length(0, 24);
  std::uniform_int_distribution<int> pick(0, sizeof(alphabet) - 2);
  std::uniform_int_distribution<int> any_byte(0, 255);
  int decoded = 0;
  for (int round = 0; round < 100000; ++round) {
    QByteArray bytes;
    const int n = length(random);
    // Half the texts from the format's own characters, half of any byte.
    for (int i = 0; i < n; ++i)
      bytes.append(static_cast<char>(round % 2 ? alphabet[pick(random)] : any_byte(random)));
    if (round % 4 == 1 && !bytes.isEmpty())
      bytes[0] = '+';
    const Polyline line = decode(QString::fromLatin1(bytes));
    decoded += line.isEmpty() ? 0 : 1;
  }
  EXPECT_GT(decoded, 0) << "some random texts are well formed";
}
