// Reading a "/solve" answer of 2 routes and 2,000 directions, each with a
// 200-vertex compressed geometry, into a RoutingResult and every
// direction's polyline, beside what an application would write with Qt
// alone: QJsonDocument, a walk that builds the same values, and a plain
// loop decoding the compressed text. Both sides check the same vertex sums.
//
// Run: taskset -c 2 build/release/bench/qt_api/tn_result_bench
#include "qt_api/geometry/point.h"
#include "qt_api/geometry/polyline.h"
#include "qt_api/graphic.h"
#include "qt_api/routing_result.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Together these give 2 * 1000 * 200 = 400,000 vertices, the count both readers have to report
// before anything is timed.
constexpr int routes = 2;
constexpr int directions_per_route = 1000;
constexpr int vertices_per_direction = 200;

// The application object is built on the first call and then shared. QCoreApplication keeps a
// reference to argc and the argv pointer, so these must live as long as it does, which is why they
// are static too.
QCoreApplication& application()
{
  static int argc = 1;
  static char name[] = "tn_result_bench";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  return app;
}

// Writes a sign, then the magnitude in base 32 with the digits 0-9 and a-v. The sign is written
// for positive numbers as well, because it is the only separator between numbers. For example,
// 100000 leaves remainders 0, 21, 1 and 3, which prepending turns into "+31l0".
QString encode_number(qint64 value)
{
  QString digits;
  const bool negative = value < 0;
  quint64 rest = negative ? -value : value;
  // The body runs before the test, so zero becomes "+0" and not a bare sign.
  do {
    digits.prepend(QLatin1Char("0123456789abcdefghijklmnopqrstuv"[rest % 32]));
    rest /= 32;
  } while (rest != 0);
  return (negative ? QLatin1Char('-') : QLatin1Char('+')) + digits;
}

// The text is generated once and shared by both readers. The fixed seed gives the same input on
// each run, so timings of separate runs can be compared.
const QString& answer()
{
  static const QString text = [] {
    QRandomGenerator random(203);
    QJsonArray directions;
    QJsonArray route_features;
    for (int r = 1; r <= routes; ++r) {
      QJsonArray features;
      for (int d = 0; d < directions_per_route; ++d) {
        // The first number of a geometry is the scale that plain_decode divides each coordinate
        // by; the coordinate differences follow it.
        QString geometry = encode_number(100000);
        qint64 x = 0, y = 0;
        for (int v = 0; v < vertices_per_direction; ++v) {
          // The upper bound is exclusive, so a step lies in -5000..4999, at most 0.05 after
          // scaling. Only the differences are written, and the first one is taken from (0, 0).
          const qint64 nx = x + random.bounded(-5000, 5000);
          const qint64 ny = y + random.bounded(-5000, 5000);
          geometry += encode_number(nx - x) + encode_number(ny - y);
          x = nx;
          y = ny;
        }
        features.append(QJsonObject{
            {"attributes", QJsonObject{{"length", 0.25 * d},
                                       {"time", 0.5 * d},
                                       {"ETA", 1767225600000.0 + d},
                                       {"maneuverType", "wexoDMTTurnLeft"},
                                       {"text", "Turn left on Main St"}}},
            {"compressedGeometry", geometry},
            {"strings",
             QJsonArray{QJsonObject{{"string", "Main St"}, {"stringType", "wexoDSTStreetName"}}}}});
      }
      directions.append(QJsonObject{
          {"routeId", r},
          {"routeName", QStringLiteral("Route %1").arg(r)},
          {"summary", QJsonObject{{"totalLength", 12.5},
                                  {"totalTime", 30.0},
                                  {"totalDriveTime", 29.0},
                                  {"envelope", QJsonObject{{"xmin", 0},
                                                           {"ymin", 0},
                                                           {"xmax", 10},
                                                           {"ymax", 10},
                                                           {"spatialReference",
                                                            QJsonObject{{"wkid", 4326}}}}}}},
          {"features", features}});
      // ObjectID repeats the routeId of the directions entry above; read_with_qt joins the two
      // lists on this value.
      route_features.append(QJsonObject{
          {"attributes", QJsonObject{{"ObjectID", r}, {"Total_Minutes", 30.0}}},
          {"geometry",
           QJsonObject{{"paths", QJsonArray{QJsonArray{QJsonArray{0, 0}, QJsonArray{1, 1}}}}}}});
    }
    const QJsonObject root{{"directions", directions},
                           {"routes", QJsonObject{{"geometryType", "wexoGeometryPolyline"},
                                                  {"spatialReference", QJsonObject{{"wkid", 4326}}},
                                                  {"features", route_features}}}};
    return QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Compact));
  }();
  return text;
}

// What both sides must agree on: vertex count and coordinate sums.
struct Check {
  qint64 vertices = 0;
  double sum = 0;
  // The sums are compared exactly, with no tolerance. This works only while both checks divide and
  // add in the same order, since floating-point addition depends on grouping.
  bool operator==(const Check& other) const
  {
    return vertices == other.vertices && sum == other.sum;
  }
};

// The values as an application reads them; check_sums adds the vertices
// up once, outside the timed rows.
std::unique_ptr<Gavlin::RoutingResult> read_with_library(qint64& vertices)
{
  // The count is added to the caller's variable and not reset here, so callers start it at zero.
  // Returning the result lets the caller decide when it is destroyed; in the timed row that
  // happens inside the iteration.
  auto result = std::make_unique<Gavlin::RoutingResult>();
  result->fromJson(answer());
  for (const Gavlin::Route& route : result->routes())
    for (const Gavlin::RoutingDirection& direction : route.routingDirections())
      vertices += Gavlin::Polyline(direction.geometry()).pointCount();
  return result;
}

Check library_check()
{
  qint64 vertices = 0;
  const auto result = read_with_library(vertices);
  Check check;
  check.vertices = vertices;
  for (const Gavlin::Route& route : result->routes())
    for (const Gavlin::RoutingDirection& direction : route.routingDirections()) {
      const Gavlin::Polyline line(direction.geometry());
      for (int i = 0; i < line.pointCount(); ++i) {
        const QPointF xy = line.qxy(i);
        // x and y are added to each other before they join the total, just as qt_check does;
        // another grouping could round differently and fail the exact comparison.
        check.sum += xy.x() + xy.y();
      }
    }
  return check;
}

// The peer's values: what an application would keep of each direction.
struct Plain_direction {
  double length, time;
  qint64 eta;
  QString maneuver, text;
  QList<QPair<QString, QString>> strings;
  // Coordinates are stored flat: vertex i has its x at 2 * i and its y at 2 * i + 1.
  std::vector<double> xy;
};

struct Plain_route {
  int id;
  QString name;
  double miles, minutes, drive_minutes;
  QVariantMap attributes;
  std::vector<Plain_direction> directions;
};

// Accepts only the digits encode_number writes and checks nothing. '0'-'9' sort before the
// letters, so one comparison separates the ranges: '7' gives 7 and 'v' gives 31.
int digit_of(ushort c)
{
  return c <= '9' ? c - '0' : c - 'a' + 10;
}

// Collects the signed base-32 numbers first, then turns them into vertices. "+a+5-2+5+2" yields
// 10, 5, -2, 5, 2: the scale is 10, the running positions are (5, -2) and (10, 0), and the result
// is 0.5, -0.2, 1.0, 0.0.
std::vector<double> plain_decode(const QString& text)
{
  std::vector<double> xy;
  std::vector<qint64> numbers;
  qint64 value = 0;
  // Zero means that no number has begun, which keeps the first sign from storing a value that was
  // never read.
  int sign = 0;
  for (const QChar ch : text) {
    const ushort c = ch.unicode();
    if (c == '+' || c == '-') {
      if (sign != 0)
        numbers.push_back(sign * value);
      sign = c == '+' ? 1 : -1;
      value = 0;
    } else {
      value = value * 32 + digit_of(c);
    }
  }
  // A number is stored when the next sign appears, so the last one has to be stored here. Without
  // this the final y would be missing and the last vertex dropped.
  if (sign != 0)
    numbers.push_back(sign * value);
  if (numbers.empty())
    return xy;
  const double factor = static_cast<double>(numbers[0]);
  qint64 x = 0, y = 0;
  // Starts after the scale and takes whole pairs; an unpaired last number is ignored. Positions
  // are summed as integers and divided only when stored, so rounding errors do not build up along
  // the line.
  for (std::size_t i = 1; i + 1 < numbers.size(); i += 2) {
    x += numbers[i];
    y += numbers[i + 1];
    xy.push_back(x / factor);
    xy.push_back(y / factor);
  }
  return xy;
}

// Works in two passes: directions are gathered by routeId, then the route features are walked and
// each picks up its directions through ObjectID. The result therefore follows the order of the
// route features. The conversion to UTF-8 is part of the timed work, since answer() holds a
// QString.
std::vector<Plain_route> read_with_qt()
{
  const QJsonObject root = QJsonDocument::fromJson(answer().toUtf8()).object();
  QHash<int, Plain_route> by_id;
  for (const QJsonValue& entry : root.value(QLatin1String("directions")).toArray()) {
    const QJsonObject o = entry.toObject();
    Plain_route route;
    route.id = o.value(QLatin1String("routeId")).toInt();
    route.name = o.value(QLatin1String("routeName")).toString();
    const QJsonObject summary = o.value(QLatin1String("summary")).toObject();
    route.miles = summary.value(QLatin1String("totalLength")).toDouble();
    route.minutes = summary.value(QLatin1String("totalTime")).toDouble();
    route.drive_minutes = summary.value(QLatin1String("totalDriveTime")).toDouble();
    for (const QJsonValue& feature : o.value(QLatin1String("features")).toArray()) {
      const QJsonObject f = feature.toObject();
      const QJsonObject a = f.value(QLatin1String("attributes")).toObject();
      Plain_direction d;
      d.length = a.value(QLatin1String("length")).toDouble();
      d.time = a.value(QLatin1String("time")).toDouble();
      // Read as a double because the value is far beyond a 32-bit int, for which toInt() would
      // return its default. Whole numbers of this size are exact in a double.
      d.eta = static_cast<qint64>(a.value(QLatin1String("ETA")).toDouble());
      d.maneuver = a.value(QLatin1String("maneuverType")).toString();
      d.text = a.value(QLatin1String("text")).toString();
      for (const QJsonValue& s : f.value(QLatin1String("strings")).toArray()) {
        const QJsonObject so = s.toObject();
        d.strings.append({so.value(QLatin1String("string")).toString(),
                          so.value(QLatin1String("stringType")).toString()});
      }
      d.xy = plain_decode(f.value(QLatin1String("compressedGeometry")).toString());
      route.directions.push_back(std::move(d));
    }
    // A second entry with the same routeId would replace the first; the generated ids are 1 and 2.
    by_id.insert(route.id, std::move(route));
  }
  std::vector<Plain_route> listed;
  for (const QJsonValue& feature :
       root.value(QLatin1String("routes")).toObject().value(QLatin1String("features")).toArray()) {
    const QVariantMap attributes =
        feature.toObject().value(QLatin1String("attributes")).toObject().toVariantMap();
    // value() returns a copy, so the hash keeps its own entry. An ObjectID without a match gives a
    // default route with no directions, which is still listed.
    Plain_route route = by_id.value(attributes.value(QStringLiteral("ObjectID")).toInt());
    route.attributes = attributes;
    listed.push_back(std::move(route));
  }
  return listed;
}

Check qt_check()
{
  Check check;
  // The temporary vector lives until the loop ends, so the references into it stay valid.
  for (const Plain_route& route : read_with_qt())
    for (const Plain_direction& d : route.directions) {
      check.vertices += static_cast<qint64>(d.xy.size() / 2);
      for (std::size_t i = 0; i + 1 < d.xy.size(); i += 2)
        check.sum += d.xy[i] + d.xy[i + 1];
    }
  return check;
}

// Runs once per process, however many rows call it, and aborts on a mismatch so that no timing is
// reported for readers that differ. It also builds the shared text before the first timed loop.
void check_equal_outputs()
{
  static const bool checked = [] {
    const Check library = library_check();
    const Check qt = qt_check();
    if (!(library == qt)) {
      // Seventeen significant digits tell any two different doubles apart, so even a last-bit
      // difference shows in the message.
      std::fprintf(stderr,
                   "the two readers disagree: %lld vertices, sum %.17g against %lld, %.17g\n",
                   static_cast<long long>(library.vertices), library.sum,
                   static_cast<long long>(qt.vertices), qt.sum);
      std::abort();
    }
    return true;
  }();
  (void)checked;
}

void BM_routing_result_from_json(benchmark::State& state)
{
  application();
  check_equal_outputs();
  for (auto _ : state) {
    // Reset in each iteration because read_with_library only adds to it.
    qint64 vertices = 0;
    benchmark::DoNotOptimize(read_with_library(vertices));
    benchmark::DoNotOptimize(vertices);
  }
}

// The returned routes are destroyed within the iteration, so freeing them is timed here as it is
// in the library's row.
void BM_qjsondocument_walk(benchmark::State& state)
{
  application();
  check_equal_outputs();
  for (auto _ : state)
    benchmark::DoNotOptimize(read_with_qt());
}

} // namespace

// Interleaved: each row runs twice, alternating with its peer.
BENCHMARK(BM_routing_result_from_json)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_qjsondocument_walk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_routing_result_from_json)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_qjsondocument_walk)->Unit(benchmark::kMillisecond);

// The main function comes from this macro, so the rows themselves call application() before they
// start.
BENCHMARK_MAIN();
