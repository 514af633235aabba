// The locators beside plain Qt and the core doing the same work: one
// online geocode against a QNetworkAccessManager GET of the same URL with
// a QJsonDocument parse; a batch of 1,000 addresses against building the
// same "addresses" JSON with QJsonDocument, the same GET and reading the
// reply with QJsonDocument; and the on-device geocode beside calling the
// same core geocoder directly in one loop, over a stand-in whose search
// costs nothing and over the geocoding tests' address town locator (and
// the floors of a batch: the exchange, the reply's variant map and one
// result object per location; and of any on-device geocode: that call and
// exactly the result objects the locator makes).
//
// Run (release tree):
//   taskset -c 9 build/release/bench/qt_api/locator_bench --benchmark_repetitions=5
//     --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
#include "local_service.h"

#include "qt_api/geometry/envelope.h"
#include "qt_api/geometry/geometry.h"
#include "qt_api/json_conversion.h"
#include "qt_api/geometry/point.h"
#include "qt_api/local_locator.h"
#include "qt_api/service_locator.h"
#include "qt_api/service_text.h"
#include "qt_api/url_query_item.h"

#include "local_locator_impl.h"

#include "../paired_timing.h"

#include "geocoding/geocoder.h"
#include "geometry/operators/operator_label_point.h"
#include "geometry/point.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStringList>
#include <QUrlQuery>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using Gavlin_test::Http_response;
using Gavlin_test::Local_service;
namespace core = Wexo_ostrel::Geocoding;

QCoreApplication& application()
{
  static int argc = 1;
  static char name[] = "locator_bench";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  return app;
}

QByteArray candidates_reply()
{
  QByteArray out = R"({"spatialReference":{"wkid":4326},"candidates":[)";
  for (int i = 0; i < 10; ++i) {
    if (i)
      out += ',';
    out += R"({"address":")" + QByteArray::number(i) + R"( Main St, Town","location":{"x":10.)" +
           QByteArray::number(i) + R"(,"y":60.5},"score":)" + QByteArray::number(100 - i) +
           R"(,"attributes":{"Loc_name":"Town","Match_addr":"Main St"}})";
  }
  return out + "]}";
}

QByteArray batch_reply()
{
  QByteArray out = R"({"spatialReference":{"wkid":4326},"locations":[)";
  for (int i = 0; i < 1000; ++i) {
    if (i)
      out += ',';
    out += R"({"address":")" + QByteArray::number(i) + R"( Main St","location":{"x":)" +
           QByteArray::number(i) + R"(,"y":1},"score":90,"attributes":{"ResultID":)" +
           QByteArray::number(i) + "}}";
  }
  return out + "]}";
}

Local_service& service()
{
  static Local_service* s = [] {
    application();
    auto* made = new Local_service;
    made->route("/geo/findAddressCandidates", Http_response::json(candidates_reply()));
    made->route("/geo/geocodeAddresses", Http_response::json(batch_reply()));
    made->start_on_own_thread();
    return made;
  }();
  return *s;
}

QByteArray plain_get(QNetworkAccessManager& manager, const QUrl& url)
{
  QNetworkReply* reply = manager.get(QNetworkRequest(url));
  QEventLoop loop;
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  loop.exec();
  const QByteArray body = reply->readAll();
  reply->deleteLater();
  return body;
}

const QMap<QString, QString> address{{"Address", "1 Main St"}, {"City", "Town"}};

// One geocode through a public locator, its results deleted as an
// application deletes them.
void geocode_publicly(const Gavlin::Locator& locator, const QMap<QString, QString>& query)
{
  auto results = locator.geocodeAndWait(query, {}, Gavlin::SpatialReference());
  benchmark::DoNotOptimize(results.size());
  qDeleteAll(results);
}

void BM_service_geocode(benchmark::State& state)
{
  Gavlin::ServiceLocator locator(service().url("/geo"));
  for (auto _ : state) {
    auto results = locator.geocodeAndWait(address, {}, Gavlin::SpatialReference());
    benchmark::DoNotOptimize(results.size());
    qDeleteAll(results);
  }
}
BENCHMARK(BM_service_geocode)->Unit(benchmark::kMicrosecond);

// The candidates request as a plain client writes it.
QUrl plain_candidates_url()
{
  QUrl url(service().url("/geo/findAddressCandidates"));
  QUrlQuery query;
  query.addQueryItem("Address", "1 Main St");
  query.addQueryItem("City", "Town");
  query.addQueryItem("outFields", "*");
  query.addQueryItem("f", "json");
  url.setQuery(query);
  return url;
}

void BM_plain_geocode_get(benchmark::State& state)
{
  QNetworkAccessManager manager;
  const QUrl url = plain_candidates_url();
  for (auto _ : state) {
    const QJsonDocument reply = QJsonDocument::fromJson(plain_get(manager, url));
    benchmark::DoNotOptimize(reply.object().value("candidates").toArray().size());
  }
}
BENCHMARK(BM_plain_geocode_get)->Unit(benchmark::kMicrosecond);

// The same GET on a manager made for it: what a request pays without its
// thread's kept network manager (a new connection and HTTP thread).
void BM_plain_geocode_get_own_manager(benchmark::State& state)
{
  const QUrl url = plain_candidates_url();
  for (auto _ : state) {
    QNetworkAccessManager manager;
    const QJsonDocument reply = QJsonDocument::fromJson(plain_get(manager, url));
    benchmark::DoNotOptimize(reply.object().value("candidates").toArray().size());
  }
}
BENCHMARK(BM_plain_geocode_get_own_manager)->Unit(benchmark::kMicrosecond);

// One geocode through the online locator beside the HTTP round trip alone
// (a GET of the same request on one kept manager, its body read), in one
// loop timed by the process's CPU time: the network manager works on a
// thread of its own. The locator's results are checked against the body
// first.
void BM_service_geocode_beside_get(benchmark::State& state)
{
  Gavlin::ServiceLocator locator(service().url("/geo"));
  QNetworkAccessManager manager;
  const QUrl url = plain_candidates_url();
  {
    const QJsonArray expected =
        QJsonDocument::fromJson(plain_get(manager, url)).object().value("candidates").toArray();
    auto results = locator.geocodeAndWait(address, {}, Gavlin::SpatialReference());
    bool same = results.size() == expected.size();
    for (int i = 0; same && i < results.size(); ++i) {
      const QJsonObject c = expected[i].toObject();
      const QJsonObject at = c.value("location").toObject();
      same = results[i]->address() == c.value("address").toString() &&
             results[i]->score() == c.value("score").toInt() &&
             results[i]->location().x() == at.value("x").toDouble() &&
             results[i]->location().y() == at.value("y").toDouble();
    }
    qDeleteAll(results);
    if (!same) {
      state.SkipWithError("the locator's results differ from the reply");
      return;
    }
  }
  bench_pair::Paired_timing pair(bench_pair::Paired_timing::Clock::process);
  for (auto _ : state) {
    pair.run([&] { geocode_publicly(locator, address); },
             [&] { benchmark::DoNotOptimize(plain_get(manager, url).size()); });
  }
  pair.report(state, 1);
}
BENCHMARK(BM_service_geocode_beside_get)->Unit(benchmark::kMicrosecond);

// The network layer's exchange alone, for the share of the geocode above.
void BM_service_text_only(benchmark::State& state)
{
  QUrl url(service().url("/geo/findAddressCandidates"));
  QUrlQuery query;
  query.addQueryItem("Address", "1 Main St");
  query.addQueryItem("City", "Town");
  query.addQueryItem("outFields", "*");
  url.setQuery(query);
  for (auto _ : state)
    benchmark::DoNotOptimize(Gavlin::fetch_service_text(url, nullptr).size());
}
BENCHMARK(BM_service_text_only)->Unit(benchmark::kMicrosecond);

QList<QMap<QString, QString>> batch_addresses()
{
  QList<QMap<QString, QString>> addresses;
  for (int i = 0; i < 1000; ++i)
    addresses.append({{"Address", QString::number(i) + " Main St"}, {"City", "Town"}});
  return addresses;
}

void BM_service_batch_1000(benchmark::State& state)
{
  Gavlin::ServiceLocator locator(service().url("/geo"));
  const auto addresses = batch_addresses();
  for (auto _ : state) {
    std::unique_ptr<Gavlin::BatchGeocodeResult> result(
        locator.batchGeocodeAndWait(addresses, Gavlin::SpatialReference()));
    benchmark::DoNotOptimize(result->locations().size());
    qDeleteAll(result->locations());
  }
}
BENCHMARK(BM_service_batch_1000)->Unit(benchmark::kMillisecond);

void BM_plain_batch_1000(benchmark::State& state)
{
  QNetworkAccessManager manager;
  const auto addresses = batch_addresses();
  for (auto _ : state) {
    QJsonArray records;
    int id = 0;
    for (const auto& a : addresses) {
      QJsonObject attributes;
      attributes.insert("OBJECTID", id++);
      for (auto it = a.cbegin(); it != a.cend(); ++it)
        attributes.insert(it.key(), it.value());
      records.append(QJsonObject{{"attributes", attributes}});
    }
    QUrl url(service().url("/geo/geocodeAddresses"));
    QUrlQuery query;
    query.addQueryItem(
        "addresses",
        QString::fromUtf8(
            QJsonDocument(QJsonObject{{"records", records}}).toJson(QJsonDocument::Compact)));
    query.addQueryItem("f", "json");
    url.setQuery(query);
    const QJsonDocument reply = QJsonDocument::fromJson(plain_get(manager, url));
    int read = 0;
    for (const QJsonValue& location : reply.object().value("locations").toArray()) {
      const QJsonObject object = location.toObject();
      read +=
          object.value("address").toString().size() + object.value("attributes").toObject().size();
    }
    benchmark::DoNotOptimize(read);
  }
}
BENCHMARK(BM_plain_batch_1000)->Unit(benchmark::kMillisecond);

// A core geocoder whose answers cost what the wrapping costs to read:
// ten candidates with a point and two attributes each.
class Answering_geocoder final : public core::Geocoder {
public:
  Answering_geocoder()
  {
    for (int i = 0; i < 10; ++i) {
      core::Address_candidate c;
      c.address = std::to_string(i) + " Main St, Town";
      c.score = 100 - i;
      c.location = std::make_shared<Wexo_ostrel::Geometry::Point>(10 + i, 60);
      c.attributes["Loc_name"] = "Town";
      c.attributes["Match_addr"] = "Main St";
      answer_.push_back(c);
    }
  }
  const std::vector<core::Field>& get_address_fields() const override { return fields_; }
  const std::vector<core::Field>& get_candidate_fields() const override { return fields_; }
  const std::vector<core::Field>& get_intersection_candidate_fields() const override
  {
    return fields_;
  }
  const core::Field* get_single_line_field() const override { return nullptr; }
  const std::string& get_geocoder_description() const override { return description_; }
  std::shared_ptr<Wexo_ostrel::Geometry::Spatial_reference> get_spatial_reference() const override
  {
    return nullptr;
  }
  void geocode_address(const Address& address, bool, bool, const std::vector<std::string>*,
                       const std::shared_ptr<Wexo_ostrel::Geometry::Envelope>&,
                       const std::shared_ptr<Wexo_ostrel::Geometry::Spatial_reference>&,
                       std::vector<core::Address_candidate>& out) override
  {
    // Stands for the search: the address is read and every candidate made.
    benchmark::DoNotOptimize(address.size());
    out = answer_;
  }
  void reverse_geocode(const Wexo_ostrel::Geometry::Point&, double, bool,
                       const std::vector<std::string>*,
                       const std::shared_ptr<Wexo_ostrel::Geometry::Spatial_reference>&,
                       std::vector<core::Address_candidate>& out) override
  {
    out.clear();
  }

private:
  std::vector<core::Field> fields_;
  std::string description_;
  std::vector<core::Address_candidate> answer_;
};

class Bench_locator : public Gavlin::LocalLocator {
public:
  explicit Bench_locator(std::shared_ptr<core::Geocoder> geocoder)
      : LocalLocator(new Gavlin::Local_locator_impl(std::move(geocoder)), nullptr)
  {
  }
};

// The call LocalLocator makes: the address converted to the core's form,
// then the same geocoder asked directly.
void geocode_directly(core::Geocoder& geocoder, const QMap<QString, QString>& fields_of_address,
                      const std::vector<std::string>& fields,
                      std::vector<core::Address_candidate>& candidates)
{
  core::Geocoder::Address core_address;
  for (auto it = fields_of_address.cbegin(); it != fields_of_address.cend(); ++it)
    core_address[it.key().toStdString()] = it.value().toStdString();
  geocoder.geocode_address(core_address, true, false, &fields, nullptr, nullptr, candidates);
}

// Whether the public results say what the core's candidates say: the
// first ten, each with its address, whole score, attributes and location.
bool same_answer(const QList<Gavlin::LocatorGeocodeResult*>& results,
                 const std::vector<core::Address_candidate>& candidates)
{
  const std::size_t expected = std::min<std::size_t>(candidates.size(), 10);
  if (static_cast<std::size_t>(results.size()) != expected)
    return false;
  for (std::size_t i = 0; i < expected; ++i) {
    const core::Address_candidate& c = candidates[i];
    const Gavlin::LocatorGeocodeResult& r = *results[static_cast<int>(i)];
    QMap<QString, QString> attributes;
    for (const auto& entry : c.attributes)
      attributes.insert(QString::fromStdString(entry.first), QString::fromStdString(entry.second));
    // A street segment's location is its label point.
    std::shared_ptr<Wexo_ostrel::Geometry::Geometry> located = c.location;
    if (located && located->get_geometry_type() != Wexo_ostrel::Geometry::Geometry::enum_point)
      located = Wexo_ostrel::Geometry::Operator_label_point::local()->execute(located, nullptr);
    const auto* point = dynamic_cast<const Wexo_ostrel::Geometry::Point*>(located.get());
    if (r.address() != QString::fromStdString(c.address) || r.score() != int(c.score) ||
        r.attributes() != attributes || !point || r.location().x() != point->get_x() ||
        r.location().y() != point->get_y())
      return false;
  }
  return true;
}

// One geocode through LocalLocator beside the same core geocode called
// directly, in one loop: `queries` are asked in turn on both sides, each
// answer checked equal first. The public side's time includes deleting
// its results, as the direct side's includes dropping its candidates.
void pair_local_with_core(benchmark::State& state, const std::shared_ptr<core::Geocoder>& geocoder,
                          const std::vector<QMap<QString, QString>>& queries)
{
  application();
  Bench_locator locator(geocoder);
  const std::vector<std::string> fields{"*"};
  for (const auto& query : queries) {
    std::vector<core::Address_candidate> candidates;
    geocode_directly(*geocoder, query, fields, candidates);
    auto results = locator.geocodeAndWait(query, {}, Gavlin::SpatialReference());
    const bool same = !candidates.empty() && same_answer(results, candidates);
    qDeleteAll(results);
    if (!same) {
      state.SkipWithError("the public results differ from the core's candidates");
      return;
    }
  }
  bench_pair::Paired_timing pair;
  std::size_t next = 0;
  for (auto _ : state) {
    const QMap<QString, QString>& query = queries[next];
    next = (next + 1) % queries.size();
    pair.run([&] { geocode_publicly(locator, query); },
             [&] {
               std::vector<core::Address_candidate> candidates;
               geocode_directly(*geocoder, query, fields, candidates);
               benchmark::DoNotOptimize(candidates.size());
             });
  }
  pair.report(state, 1);
}

// Over the stand-in above, whose search costs nothing: the ratio is the
// share of the public wrapping alone (its floor is the row after next).
void BM_local_geocode_beside_core(benchmark::State& state)
{
  pair_local_with_core(state, std::make_shared<Answering_geocoder>(), {address});
}
BENCHMARK(BM_local_geocode_beside_core)->Unit(benchmark::kMicrosecond);

#ifdef GAVLIN_BENCH_GEOCODING_DATA
// Over the geocoding tests' address town locator opened from its file,
// asked for 63 of its records' single-line addresses in turn: what an
// application's geocode costs on the device, searched for real. An odd
// count, so that each address is asked first by either side in turn (the
// side asking second meets the search's caches warm).
void BM_local_geocode_beside_core_town(benchmark::State& state)
{
  const std::string folder = GAVLIN_BENCH_GEOCODING_DATA;
  std::shared_ptr<core::Geocoder> geocoder;
  try {
    geocoder = core::Geocoder::create(folder + "/address_locator.loc");
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  std::vector<QMap<QString, QString>> queries;
  std::ifstream records(folder + "/address_locator_records.txt");
  std::size_t line_number = 0;
  for (std::string line; std::getline(records, line) && queries.size() < 63; ++line_number) {
    if (line_number % 47 != 0)
      continue;
    const QStringList cells = QString::fromStdString(line).split(QLatin1Char('\t'));
    if (cells.size() == 10)
      queries.push_back({{"Address", cells.mid(0, 6).join(QLatin1Char(' '))}});
  }
  if (queries.empty()) {
    state.SkipWithError("the address town's records cannot be read");
    return;
  }
  pair_local_with_core(state, geocoder, queries);
}
BENCHMARK(BM_local_geocode_beside_core_town)->Unit(benchmark::kMicrosecond);
#endif

// An on-device result as LocalLocator makes it: a parentless object whose
// fields sit in a plain object it owns (address, score, texts and a point
// over the candidate's own core point, with an extent and spatial
// reference that stay empty: a geocode has no search extent, this
// geocoder no reference, and so they are not made).
struct Floor_local_fields {
  QString address;
  std::optional<Gavlin::Envelope> extent;
  int score = 0;
  QMap<QString, QString> attributes;
  std::optional<Gavlin::Point> location;
  Gavlin::SpatialReference spatial_reference;
};

struct Floor_local_result : QObject {
  std::unique_ptr<Floor_local_fields> impl = std::make_unique<Floor_local_fields>();
};

// What any on-device geocode through the public API costs whatever the
// code, beside LocalLocator in one loop: the same direct call, then
// exactly the result objects the locator hands out, one per candidate,
// the field names' texts made once per call as their values are made per
// candidate. It leaves out the checks of the request (address, output
// reference) and the result's spatial reference, which stay empty here.
void BM_floor_core_geocode_and_result_objects(benchmark::State& state)
{
  application();
  const auto geocoder = std::make_shared<Answering_geocoder>();
  Bench_locator locator(geocoder);
  const std::vector<std::string> fields{"*"};
  bench_pair::Paired_timing pair;
  for (auto _ : state) {
    pair.run([&] { geocode_publicly(locator, address); },
             [&] {
               std::vector<core::Address_candidate> candidates;
               geocode_directly(*geocoder, address, fields, candidates);
               QList<Floor_local_result*> results;
               results.reserve(static_cast<int>(candidates.size()));
               std::vector<std::pair<std::string, QString>> names;
               for (const core::Address_candidate& c : candidates) {
                 auto* r = new Floor_local_result;
                 r->impl->location = Gavlin::Point(
                     Gavlin::create_geometry_from_core(c.location, Gavlin::SpatialReference()));
                 for (const auto& entry : c.attributes) {
                   auto name = std::find_if(names.begin(), names.end(),
                                            [&](const auto& n) { return n.first == entry.first; });
                   if (name == names.end())
                     name = names.insert(names.end(),
                                         {entry.first, QString::fromStdString(entry.first)});
                   r->impl->attributes.insert(name->second, QString::fromStdString(entry.second));
                 }
                 r->impl->score = int(c.score);
                 r->impl->address = QString::fromStdString(c.address);
                 results.append(r);
               }
               benchmark::DoNotOptimize(results.size());
               qDeleteAll(results);
             });
  }
  pair.report(state, 1);
}
BENCHMARK(BM_floor_core_geocode_and_result_objects)->Unit(benchmark::kMicrosecond);

// A batch location as the online locator hands it back: the same result
// object, its spatial reference among its fields.
using Floor_batch_result = Floor_local_result;

// What any batch through the locator costs whatever the code: the request,
// built once outside the loop, sent on a network manager made for it, the
// reply read into a variant map, and a result object with its private
// object per location holding the location's address, point, score and
// texts, deleted again as the peers delete theirs.
void BM_floor_batch_1000_exchange_map_and_objects(benchmark::State& state)
{
  QUrl url(service().url("/geo/geocodeAddresses"));
  QUrlQuery query;
  {
    QJsonArray records;
    int id = 0;
    for (const auto& a : batch_addresses()) {
      QJsonObject attributes;
      attributes.insert("OBJECTID", id++);
      for (auto it = a.cbegin(); it != a.cend(); ++it)
        attributes.insert(it.key(), it.value());
      records.append(QJsonObject{{"attributes", attributes}});
    }
    query.addQueryItem(
        "addresses",
        QString::fromUtf8(
            QJsonDocument(QJsonObject{{"records", records}}).toJson(QJsonDocument::Compact)));
  }
  url.setQuery(query);
  for (auto _ : state) {
    QVariantMap map;
    Gavlin::json_to_variant_map(map, Gavlin::fetch_service_text(url, nullptr));
    const QVariantList locations = map.value(QStringLiteral("locations")).toList();
    QList<Floor_batch_result*> results;
    results.reserve(locations.size());
    for (const QVariant& element : locations) {
      const QVariantMap& location = *static_cast<const QVariantMap*>(element.constData());
      auto* r = new Floor_batch_result;
      Floor_local_fields& f = *r->impl;
      f.address = location.value(QStringLiteral("address")).toString();
      f.score = location.value(QStringLiteral("score")).toInt();
      const QVariant point_value = location.value(QStringLiteral("location"));
      const QVariantMap& point = *static_cast<const QVariantMap*>(point_value.constData());
      f.location = Gavlin::Point(point.value(QStringLiteral("x")).toDouble(),
                                 point.value(QStringLiteral("y")).toDouble());
      const QVariant attributes_value = location.value(QStringLiteral("attributes"));
      const QVariantMap& attributes =
          *static_cast<const QVariantMap*>(attributes_value.constData());
      for (auto it = attributes.cbegin(); it != attributes.cend(); ++it)
        f.attributes.insert(it.key(), it.value().toString());
      results.append(r);
    }
    benchmark::DoNotOptimize(results.size());
    qDeleteAll(results);
  }
}
BENCHMARK(BM_floor_batch_1000_exchange_map_and_objects)->Unit(benchmark::kMillisecond);

} // namespace
