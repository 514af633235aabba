// The online locator against the local test service: the request items
// of each operation, the results read from recorded replies, and the
// order of the error signals.
#include "qt_api/geometry/geometry_engine.h"
#include "qt_api/json_conversion.h"
#include "qt_api/service_locator.h"

#include "local_service.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QSignalSpy>
#include <QThreadPool>
#include <QUrlQuery>

#include <functional>

#include <memory>
#include <utility>
#include <vector>

using namespace Gavlin;
using Gavlin_test::Http_request;
using Gavlin_test::Http_response;
using Gavlin_test::Local_service;

namespace {

// Gives the names in the order they were sent, fully decoded, so a comparison with a QStringList
// checks the order of the items as well as their presence. The "f" item is left out, which lets a
// test list just the items that its operation adds: "f=json&Address=x" gives {"Address"}. A name
// sent twice is listed twice.
QStringList item_names(const Http_request& r)
{
  QStringList names;
  for (const auto& i : QUrlQuery(r.query).queryItems(QUrl::FullyDecoded))
    if (i.first != QLatin1String("f"))
      names.append(i.first);
  return names;
}

// Three entries for two results: the bare 17 is there to be skipped. The first location has no
// reference of its own and must take the reply's 4326, while the last one names its reference
// itself and has an empty attribute object.
const QByteArray candidates_reply = R"({"spatialReference":{"wkid":4326},"candidates":[
  {"address":"1 Main St","location":{"x":10,"y":60},"score":100,"attributes":{"Loc_name":"Town"}},
  17,
  {"address":"2 Main St","location":{"x":11,"y":61,"spatialReference":{"wkid":4326}},"score":80,
   "attributes":{}}]})";
// Names no spatial reference, neither for the reply nor for the location, so a reference found on
// its result could only have been made up or carried over from elsewhere.
const QByteArray plain_candidates_reply =
    R"({"candidates":[{"address":"3 Main St","location":{"x":1,"y":2},"score":50}]})";
const QByteArray reverse_reply =
    R"({"address":{"Street":"1 Main St","City":"Town"},"location":{"x":10,"y":60,"spatialReference":{"wkid":4326}}})";
const QByteArray find_reply = R"({"spatialReference":{"wkid":4326},"locations":[
  {"name":"Town Hall","extent":{"xmin":9,"ymin":59,"xmax":11,"ymax":61},
   "feature":{"geometry":{"x":10,"y":60},"attributes":{"Score":100}}}]})";
const QByteArray description_reply = R"({"serviceDescription":"Town locator","spatialReference":{"wkid":4326},
  "addressFields":[{"name":"Address","alias":"Street","type":"wexoFieldTypeString","required":false}],
  "singleLineAddressField":{"name":"SingleLine","type":"wexoFieldTypeString"},"candidateFields":[]})";
const QByteArray error_reply = R"({"error":{"code":400,"message":"Unable to complete operation.","details":[]}})";

// Location i gets the address "i Main St", x = i and ResultID = i, so a result can be matched to
// its place in the reply. batch_reply(2) holds "0 Main St" and "1 Main St", with a comma put
// before each entry but the first; a count of 0 leaves an empty but valid locations array.
QByteArray batch_reply(int count)
{
  QByteArray out = R"({"spatialReference":{"wkid":4326},"locations":[)";
  for (int i = 0; i < count; ++i) {
    if (i)
      out += ',';
    out += R"({"address":")" + QByteArray::number(i) + R"( Main St","location":{"x":)" + QByteArray::number(i) +
           R"(,"y":1},"score":90,"attributes":{"ResultID":)" + QByteArray::number(i) + "}}";
  }
  return out + "]}";
}

// Google Test builds a fresh fixture for each test, so request logs start empty and a route
// replaced by one test does not reach the next. "/bad*" answers the description and every
// operation below it with the same error. Should the service not start, the ASSERT ends SetUp and
// the test body is not run.
struct Service_fixture : ::testing::Test {
  Local_service service;
  void SetUp() override
  {
    ASSERT_TRUE(service.start_on_own_thread());
    service.route("/geo", Http_response::json(description_reply));
    service.route("/geo/findAddressCandidates", Http_response::json(candidates_reply));
    service.route("/geo/reverseGeocode", Http_response::json(reverse_reply));
    service.route("/geo/geocodeAddresses", Http_response::json(batch_reply(3)));
    service.route("/geo/find", Http_response::json(find_reply));
    service.route("/bad*", Http_response::json(error_reply));
    service.route("/plain/findAddressCandidates", Http_response::json(plain_candidates_reply));
  }
};

// The caller owns the result objects, and the list holds bare pointers to them. Clearing after the
// deletion keeps a list that is reused for the next call from holding dangling pointers. The
// parameter is a non-const reference, so a returned list must first be put in a variable;
// destroy(results = ...) works because the assignment yields that variable.
template <typename List>
void destroy(List& list)
{
  qDeleteAll(list);
  list.clear();
}

using Service_locator = Service_fixture;

TEST_F(Service_locator, geocode_sends_the_address_and_reads_candidates)
{
  ServiceLocator locator(service.url("/geo"));
  QSignalSpy complete(&locator, &Locator::geocodeComplete);
  auto results = locator.geocodeAndWait({{"Zip", "0150"}, {"Address", "1 Main St"}}, {}, SpatialReference());
  ASSERT_EQ(service.count("/geo/findAddressCandidates"), 1);
  const auto request = service.log_of("/geo/findAddressCandidates")[0];
  // "Zip" was given first, yet "Address" is expected first: the address fields go out in key
  // order, with outFields after them. There is no "outSR", since the reference passed is empty.
  // The call below with 3857 does send one.
  EXPECT_EQ(item_names(request), QStringList({"Address", "Zip", "outFields"}));
  EXPECT_EQ(request.query_item("outFields"), "*");
  ASSERT_EQ(results.size(), 2) << "the non-object candidate is skipped";
  ASSERT_EQ(complete.size(), 1);
  // The signal and the return value hand out the same pointers, not copies. The objects must
  // therefore be deleted once only, here through the returned list.
  EXPECT_EQ(complete[0][0].value<QList<LocatorGeocodeResult*>>(), results);
  EXPECT_EQ(results[0]->address(), "1 Main St");
  EXPECT_EQ(results[0]->score(), 100);
  EXPECT_EQ(results[0]->location().spatialReference().wkid(), 4326) << "tagged with the reply's reference";
  EXPECT_TRUE(results[1]->attributes().isEmpty());
  destroy(results);

  // The log of a path keeps its requests in the order they came, so index 1 is this second call.
  // Named output fields are joined by commas in place of the "*" that an empty list gives.
  results = locator.geocodeAndWait({{"Address", "x"}}, {"Loc_name", "Score"}, SpatialReference(3857));
  const auto second = service.log_of("/geo/findAddressCandidates")[1];
  EXPECT_EQ(second.query_item("outFields"), "Loc_name,Score");
  EXPECT_EQ(second.query_item("outSR"), "3857");
  destroy(results);

  // Without a reference in the reply each result keeps its own.
  ServiceLocator plain(service.url("/plain"));
  results = plain.geocodeAndWait({{"Address", "x"}}, {}, SpatialReference());
  ASSERT_EQ(results.size(), 1);
  EXPECT_TRUE(results[0]->spatialReference().isEmpty());
  EXPECT_TRUE(results[0]->location().spatialReference().isEmpty());
  destroy(results);
}

TEST_F(Service_locator, reverse_geocode_sends_exact_coordinates)
{
  ServiceLocator locator(service.url("/geo"));
  std::unique_ptr<LocatorReverseGeocodeResult> result(
      locator.reverseGeocodeAndWait(Point(123456.789, -45.678912), 100.5, SpatialReference()));
  ASSERT_TRUE(result);
  EXPECT_EQ(result->addressFields().value("City"), "Town");
  EXPECT_EQ(result->location().spatialReference().wkid(), 4326);
  const auto request = service.log_of("/geo/reverseGeocode")[0];
  EXPECT_EQ(item_names(request), QStringList({"location", "distance"}));
  // Each text reads back as the very number given: six significant digits
  // would have moved the point by most of a metre.
  EXPECT_EQ(request.query_item("location"), "123456.789,-45.678912");
  EXPECT_EQ(request.query_item("distance"), "100.5");

  // Values that a shortened text would change: 1e7 + 0.125 needs eleven significant digits, 0.1 +
  // 0.2 needs seventeen (0.30000000000000004), and 5e-324 is the smallest positive double.
  // 1234567.0 is whole, but at six digits it would turn into 1.23457e+06.
  const double xs[] = {1e7 + 0.125, -20037508.342789244, 0.1 + 0.2, 5e-324, 1234567.0};
  for (double x : xs) {
    result.reset(locator.reverseGeocodeAndWait(Point(x, 7.25), 1e6 + 0.5, SpatialReference(3857)));
    const auto r = service.log_of("/geo/reverseGeocode").last();
    const QStringList xy = r.query_item("location").split(',');
    ASSERT_EQ(xy.size(), 2);
    // Exact equality is meant here, with no tolerance: the text must parse back to the same
    // double.
    EXPECT_EQ(xy[0].toDouble(), x) << xy[0].toStdString();
    // An exponent is refused only for magnitudes between 1 and 1e15, where plain digits are
    // expected. 5e-324 may therefore be written with one, and 10000000.125 may not.
    EXPECT_FALSE(xy[0].contains('e') && std::abs(x) > 1 && std::abs(x) < 1e15) << xy[0].toStdString();
    EXPECT_EQ(r.query_item("distance").toDouble(), 1e6 + 0.5);
    EXPECT_EQ(r.query_item("outSR"), "3857");
  }

  // A point with a reference of its own is sent as its whole JSON geometry, reference included,
  // instead of the bare "x,y" pair used above, which has no room for a reference.
  const Point with_reference(10, 60, SpatialReference(4326));
  result.reset(locator.reverseGeocodeAndWait(with_reference, 10, SpatialReference()));
  EXPECT_EQ(service.log_of("/geo/reverseGeocode").last().query_item("location"),
            GeometryEngine::geometryToJson(with_reference));
}

TEST_F(Service_locator, batch_numbers_records_and_drops_other_case_ids)
{
  ServiceLocator locator(service.url("/geo"));
  QSignalSpy complete(&locator, &Locator::batchGeocodeComplete);
  // The three addresses cover the ways a record gets its number. The first has no id and takes 0
  // from the counter; the second brings "OBJECTID" and keeps 7 without advancing the counter; the
  // third has only "ObjectId", which is dropped with its 9, and takes the next number, 1.
  std::unique_ptr<BatchGeocodeResult> result(locator.batchGeocodeAndWait(
      {{{"Address", "a"}}, {{"OBJECTID", "7"}, {"Address", "b"}}, {{"ObjectId", "9"}, {"Address", "c"}}},
      SpatialReference(4326)));
  ASSERT_TRUE(result);
  ASSERT_EQ(complete.size(), 1);
  EXPECT_EQ(complete[0][0].value<BatchGeocodeResult*>(), result.get());
  const auto request = service.log_of("/geo/geocodeAddresses")[0];
  EXPECT_EQ(item_names(request), QStringList({"addresses", "outSR"}));
  // Compared as parsed JSON, key order aside.
  const auto sent = QJsonDocument::fromJson(request.query_item("addresses").toUtf8());
  const auto expected = QJsonDocument::fromJson(R"({"records":[
      {"attributes":{"OBJECTID":0,"Address":"a"}},
      {"attributes":{"OBJECTID":7,"Address":"b"}},
      {"attributes":{"OBJECTID":1,"Address":"c"}}]})");
  EXPECT_EQ(sent, expected) << request.query_item("addresses").toStdString();
  ASSERT_EQ(result->locations().size(), 3);
  EXPECT_EQ(result->spatialReference().wkid(), 4326);
  // The reference of a batch reply is kept on the batch result, and its locations are left without
  // one. This differs from geocode, where each result carries the reply's reference.
  EXPECT_TRUE(result->locations()[0]->spatialReference().isEmpty());
  // The locations are freed apart from the batch result, which the unique_ptr deletes at the end
  // of the scope. After this line the list inside the result points at deleted objects and must
  // not be read.
  qDeleteAll(result->locations());
}

// The "addresses" text is exactly what the variant map writer makes of the
// same records: "OBJECTID" in its key place among keys sorting before and
// after it, other-case ids dropped, values escaped (or taken as quoted) as
// that writer does, an address without fields and an empty batch.
TEST_F(Service_locator, batch_text_is_the_variant_writers_text)
{
  const QList<QList<QMap<QString, QString>>> batches{
      {{{"Address", "a"}, {"Zone", "z"}, {"objectid", "4"}},
       {{"OBJECTID", "7"}, {"City", "Tab\there"}, {"ZIP", "\"quoted\""}},
       {},
       {{"Address", "back\\slash \"in\" it"}, {"OBJECTid", "x"}, {"\u00c5", "\u00e9\n"}},
       {{"OBJECTID", "not a number"}, {"", "empty key"}, {"A", ""}}},
      {}};
  ServiceLocator locator(service.url("/geo"));
  for (int b = 0; b < batches.size(); ++b) {
    const auto& addresses = batches[b];
    QVariantList records;
    int next_id = 0;
    for (const auto& address : addresses) {
      QVariantMap attributes;
      // The counter moves only for an address without the exact key "OBJECTID", as the other
      // branch is not evaluated. A text that is no number gives 0 from toInt(), so numbers may
      // repeat: the first batch gets 0, 7, 1, 2 and 0 in turn.
      attributes.insert("OBJECTID", address.contains("OBJECTID") ? address.value("OBJECTID").toInt() : next_id++);
      // Every spelling of the id is passed over, the exact one too: it was inserted above as an
      // integer, and inserting it again would replace that with the text. The map sorts its keys,
      // which puts "OBJECTID" in its place whatever the order of insertion.
      for (auto it = address.cbegin(); it != address.cend(); ++it)
        if (it.key().compare("OBJECTID", Qt::CaseInsensitive) != 0)
          attributes.insert(it.key(), it.value());
      records.append(QVariantMap{{"attributes", attributes}});
    }
    const QString expected = variant_map_to_json(QVariantMap{{"records", records}});
    std::unique_ptr<BatchGeocodeResult> result(locator.batchGeocodeAndWait(addresses, SpatialReference()));
    ASSERT_TRUE(result);
    qDeleteAll(result->locations());
    const auto log = service.log_of("/geo/geocodeAddresses");
    // One request for each batch so far, the empty one included: a batch without addresses is
    // still sent, with an empty records array. The check also makes sure that log.back() belongs
    // to this batch and not to the one before.
    ASSERT_EQ(log.size(), b + 1);
    EXPECT_EQ(log.back().query_item("addresses"), expected) << "batch " << b;
  }
}

TEST_F(Service_locator, batch_of_a_thousand_addresses)
{
  // Routing a path again replaces the three-location reply from SetUp.
  service.route("/geo/geocodeAddresses", Http_response::json(batch_reply(1000)));
  ServiceLocator locator(service.url("/geo"));
  QList<QMap<QString, QString>> addresses;
  for (int i = 0; i < 1000; ++i)
    addresses.append({{"Address", QString::number(i) + " Main St"}});
  std::unique_ptr<BatchGeocodeResult> result(locator.batchGeocodeAndWait(addresses, SpatialReference()));
  ASSERT_TRUE(result);
  ASSERT_EQ(result->locations().size(), 1000);
  EXPECT_EQ(result->locations()[999]->attributes().value("ResultID"), "999");
  const auto sent =
      QJsonDocument::fromJson(service.log_of("/geo/geocodeAddresses")[0].query_item("addresses").toUtf8());
  // No address here brings its own id, so the numbers run from 0 to 999 and the last record
  // carries its own index.
  EXPECT_EQ(sent["records"][999]["attributes"]["OBJECTID"].toInt(), 999);
  qDeleteAll(result->locations());
}

// Replies that do not parse whole (here: nested deeper than the reader
// goes, which the error check skips over), or carry an error beside
// results, are read from their text as before: the members read before
// the fault count, and an error wins over results. The reference of each reply is
// its own, also when the locator answered another before.
TEST_F(Service_locator, replies_read_alike_whole_or_not)
{
  struct Case {
    const char* name;
    QByteArray reply;
    int results; // -1: the error is reported
    int wkid;    // of the first result; 0: none
  };
  // The brackets in the deep cases are balanced, so the depth is the only thing wrong with these
  // replies. The "more" member comes last on purpose: the candidates or the error stand before the
  // point where reading stops.
  const Case cases[] = {
      {"whole", R"({"spatialReference":{"wkid":4326},"candidates":[{"address":"a","score":1}]})", 1, 4326},
      {"other reference", R"({"spatialReference":{"wkid":3857},"candidates":[{"address":"a","score":1}]})", 1, 3857},
      {"too deep after the candidates",
       R"({"spatialReference":{"wkid":4326},"candidates":[{"address":"a"},{"address":"b"}],"more":)" +
           QByteArray(max_json_depth + 8, '[') + QByteArray(max_json_depth + 8, ']') + "}",
       2, 4326},
      {"error beside results", R"({"candidates":[{"address":"a"}],"error":{"code":500,"message":"m","details":[]}})",
       -1, 0},
      {"error before too deep a member",
       R"({"error":{"code":500,"message":"m","details":[]},"candidates":[{"address":"a"}],"more":)" +
           QByteArray(max_json_depth + 8, '[') + QByteArray(max_json_depth + 8, ']') + "}",
       -1, 0},
  };
  // One locator serves all the cases, so a reference kept from an earlier reply would show: 4326
  // from the first case must not turn up in the second, which expects 3857.
  ServiceLocator locator(service.url("/geo"));
  for (const Case& c : cases) {
    service.route("/geo/findAddressCandidates", Http_response::json(c.reply));
    // A new spy for each case starts its count at zero. qOverload is needed because geocodeError
    // has two forms, and this picks the one that carries the error alone.
    QSignalSpy failed(&locator, qOverload<const ServiceError&>(&Locator::geocodeError));
    auto results = locator.geocodeAndWait({{"Address", "x"}}, {}, SpatialReference());
    if (c.results < 0) {
      EXPECT_TRUE(results.isEmpty()) << c.name;
      ASSERT_EQ(failed.size(), 1) << c.name;
      EXPECT_EQ(failed[0][0].value<ServiceError>().code(), 500) << c.name;
      // Nothing is left to free on this path, as the list was just found empty.
      continue;
    }
    EXPECT_EQ(failed.size(), 0) << c.name;
    ASSERT_EQ(results.size(), c.results) << c.name;
    if (c.results > 0) {
      EXPECT_EQ(results[0]->address(), "a") << c.name;
      EXPECT_EQ(results[0]->spatialReference().wkid(), c.wkid) << c.name;
    }
    destroy(results);
  }
}

TEST_F(Service_locator, find_sends_request_fields_only_when_there_are_any)
{
  ServiceLocator locator(service.url("/geo"));
  QSignalSpy complete(&locator, &Locator::findComplete);
  auto results = locator.findAndWait(LocatorFindParameters("Town Hall"));
  const auto request = service.log_of("/geo/find")[0];
  EXPECT_EQ(item_names(request), QStringList({"maxLocations", "outFields", "text"}));
  EXPECT_EQ(request.query_item("maxLocations"), "10");
  ASSERT_EQ(results.size(), 1);
  EXPECT_EQ(results[0]->address(), "Town Hall");
  EXPECT_EQ(results[0]->score(), 100);
  EXPECT_EQ(results[0]->extent().spatialReference().wkid(), 4326);
  destroy(results);

  // The extent travels as a JSON object in "bbox" and keeps its own reference. The log indexes 0,
  // 1 and 2 in this test follow the order of the calls that reach the service, so a call inserted
  // between them shifts the later ones.
  LocatorFindParameters with_extent("x");
  with_extent.setSearchExtent(Envelope(9, 59, 11, 61, SpatialReference(4326)));
  destroy(results = locator.findAndWait(with_extent));
  const auto bbox = QJsonDocument::fromJson(service.log_of("/geo/find")[1].query_item("bbox").toUtf8());
  EXPECT_EQ(bbox["xmin"].toDouble(), 9);
  EXPECT_EQ(bbox["spatialReference"]["wkid"].toInt(), 4326);

  // A distance set without a location. The request still goes out, as the log has an entry for it,
  // but it carries no item besides "f", not even the text.
  LocatorFindParameters unpaired("x");
  unpaired.setDistance(5);
  destroy(results = locator.findAndWait(unpaired));
  EXPECT_TRUE(item_names(service.log_of("/geo/find")[2]).isEmpty());

  EXPECT_TRUE(locator.findAndWait(LocatorFindParameters()).isEmpty());
  EXPECT_EQ(service.count("/geo/find"), 3) << "empty parameters send nothing";
  // One findComplete for each of the three requests sent. The call with empty parameters returns
  // an empty list without a request and without a signal.
  EXPECT_EQ(complete.size(), 3);
}

TEST_F(Service_locator, description_and_failures)
{
  ServiceLocator locator(service.url("/geo"));
  const LocatorServiceInfo info = locator.locatorServiceInfo();
  EXPECT_EQ(info.serviceDescription(), "Town locator");
  EXPECT_EQ(info.singleLineAddressField().name(), "SingleLine");
  EXPECT_EQ(info.spatialReference().wkid(), 4326);

  ServiceLocator bad(service.url("/bad"));
  // The handlers append to one list, so it records which signals came and also their order. It is
  // cleared between operations, or the entries of one would count against the next.
  QStringList order;
  // The form with a message reports a failure of any of the operations tried here, and it comes
  // before the operation's own signal. The description has no signal of its own in this list, so
  // its failure leaves the general entry alone.
  QObject::connect(&bad, qOverload<const QString&, const ServiceError&>(&Locator::geocodeError),
                   [&](const QString& message, const ServiceError& e) {
                     order << "general:" + message + ":" + QString::number(e.code());
                   });
  QObject::connect(&bad, qOverload<const ServiceError&>(&Locator::geocodeError),
                   [&](const ServiceError& e) { order << "geocode:" + QString::number(e.code()); });
  QObject::connect(&bad, &Locator::findError, [&](const ServiceError&) { order << "find"; });
  QObject::connect(&bad, &Locator::reverseGeocodeError, [&](const ServiceError&) { order << "reverse"; });
  QObject::connect(&bad, &Locator::batchGeocodeError, [&](const ServiceError&) { order << "batch"; });
  const QString general = "general:Unable to complete operation.:400";

  EXPECT_TRUE(bad.locatorServiceInfo().isEmpty());
  EXPECT_EQ(order, QStringList({general}));
  order.clear();
  EXPECT_TRUE(bad.geocodeAndWait({{"a", "b"}}, {}, SpatialReference()).isEmpty());
  EXPECT_EQ(order, QStringList({general, "geocode:400"}));
  order.clear();
  EXPECT_TRUE(bad.findAndWait(LocatorFindParameters("x")).isEmpty());
  EXPECT_EQ(order, QStringList({general, "find"}));
  order.clear();
  // The operations that return a list answer a failure with an empty one; reverse geocode and
  // batch, which return a single object, answer with a null pointer.
  EXPECT_EQ(bad.reverseGeocodeAndWait(Point(1, 2), 5, SpatialReference()), nullptr);
  EXPECT_EQ(order, QStringList({general, "reverse"}));
  order.clear();
  EXPECT_EQ(bad.batchGeocodeAndWait({{{"a", "b"}}}, SpatialReference()), nullptr);
  EXPECT_EQ(order, QStringList({general, "batch"}));
}

// A 200 answer that holds no JSON object is a failure of the operation,
// reported on its own error signal as an error answer is, never a success
// with nothing found (or, for a reverse geocode, a result of no place). An
// object without results stays an empty success.
TEST_F(Service_locator, answers_without_an_object_are_errors)
{
  struct Operation {
    const char* name;
    const char* path;
    // Runs the operation; true when it handed back a result.
    std::function<bool(Locator&)> run;
    std::function<void(QObject&, int&, int&)> count; // completes, own errors
  };
  // Builds the function that connects the two counting handlers for one operation. The signals are
  // member pointers of different types, hence the generic parameters, and they are copied into the
  // inner lambda because it outlives this call. The counters are held by reference and must stay
  // alive while signals can arrive. The cast holds because only locators are passed in.
  const auto counter = [](auto complete, auto failed) {
    return [=](QObject& locator, int& completes, int& errors) {
      auto& l = static_cast<Locator&>(locator);
      QObject::connect(&l, complete, [&completes](const auto&) { ++completes; });
      QObject::connect(&l, failed, [&errors](const ServiceError& e) {
        EXPECT_FALSE(e.isEmpty());
        ++errors;
      });
    };
  };
  // Each run turns its outcome into a bool and frees what it received: a non-empty list or a
  // non-null pointer counts as a result.
  const Operation operations[] = {
      {"geocode", "/geo/findAddressCandidates",
       [](Locator& l) {
         auto results = l.geocodeAndWait({{"Address", "x"}}, {}, SpatialReference());
         const bool any = !results.isEmpty();
         destroy(results);
         return any;
       },
       counter(&Locator::geocodeComplete, qOverload<const ServiceError&>(&Locator::geocodeError))},
      {"find", "/geo/find",
       [](Locator& l) {
         auto results = l.findAndWait(LocatorFindParameters("x"));
         const bool any = !results.isEmpty();
         destroy(results);
         return any;
       },
       counter(&Locator::findComplete, &Locator::findError)},
      {"batch", "/geo/geocodeAddresses",
       [](Locator& l) {
         std::unique_ptr<BatchGeocodeResult> result(l.batchGeocodeAndWait({{{"Address", "x"}}}, SpatialReference()));
         if (result)
           qDeleteAll(result->locations());
         return result != nullptr;
       },
       counter(&Locator::batchGeocodeComplete, &Locator::batchGeocodeError)},
      {"reverse", "/geo/reverseGeocode",
       [](Locator& l) {
         std::unique_ptr<LocatorReverseGeocodeResult> result(
             l.reverseGeocodeAndWait(Point(1, 2), 5, SpatialReference()));
         return result != nullptr;
       },
       counter(&Locator::reverseGeocodeComplete, &Locator::reverseGeocodeError)},
  };
  // Only "{}" is marked as fine. The others are an empty body, a page of HTML, an object cut
  // short, and valid JSON or blanks that hold no object.
  const std::pair<QByteArray, bool> bodies[] = {
      {"", false},   {"<html><body>Service unavailable</body></html>", false},
      {"{", false},  {"null", false},
      {"[]", false}, {"  ", false},
      {"{}", true},
  };
  for (const Operation& op : operations) {
    for (const auto& [body, fine] : bodies) {
      service.route(op.path, Http_response::json(body));
      // A new locator for each body drops the earlier connections with the old one, so the
      // counters, which start again at zero, see a single run.
      ServiceLocator locator(service.url("/geo"));
      int completes = 0;
      int errors = 0;
      int general = 0;
      op.count(locator, completes, errors);
      QObject::connect(&locator, qOverload<const QString&, const ServiceError&>(&Locator::geocodeError),
                       [&](const QString& message, const ServiceError&) {
                         EXPECT_FALSE(message.isEmpty());
                         ++general;
                       });
      const bool result = op.run(locator);
      const std::string what = std::string(op.name) + " of '" + body.toStdString() + "'";
      // The returned bool is not checked for "{}": geocode and find give back an empty list there,
      // which counts as no result although the operation succeeded. The signals tell the two
      // apart.
      if (fine) {
        EXPECT_EQ(completes, 1) << what;
        EXPECT_EQ(errors + general, 0) << what;
        continue;
      }
      EXPECT_FALSE(result) << what;
      EXPECT_EQ(completes, 0) << what;
      EXPECT_EQ(errors, 1) << what;
      EXPECT_EQ(general, 1) << what;
    }
  }
}

TEST_F(Service_locator, asynchronous_forms_deliver_by_signal)
{
  ServiceLocator locator(service.url("/geo"));
  // The spy has to exist before the call to be sure of catching the signal. Its wait() runs an
  // event loop on this thread, through which the queued answer is delivered, and gives up after
  // ten seconds.
  QSignalSpy complete(&locator, &Locator::geocodeComplete);
  locator.geocode({{"Address", "1 Main St"}}, {}, SpatialReference());
  ASSERT_TRUE(complete.wait(10000));
  auto results = complete[0][0].value<QList<LocatorGeocodeResult*>>();
  ASSERT_EQ(results.size(), 2);
  EXPECT_EQ(results[0]->thread(), locator.thread()) << "results arrive on the locator's thread";
  // Without a parent no other object deletes the results, so the receiver has to.
  EXPECT_EQ(results[0]->parent(), nullptr);
  destroy(results);

  EXPECT_EQ(locator.url(), service.url("/geo"));
  EXPECT_NE(locator.credentials(), nullptr);
}

// The results of an asynchronous operation belong to a receiver of the
// locator's signal. A locator destroyed before the answer reaches its
// thread, or one nobody listens to, frees them, where they were left in the
// dropped call or sent to no one; the leak checker reports any left behind.
TEST_F(Service_locator, asynchronous_results_nobody_receives_are_freed)
{
  const LocatorFindParameters find("Town Hall");
  const std::pair<const char*, std::function<void(Locator&)>> operations[] = {
      {"geocode",
       [](Locator& l) {
         l.geocode({{"Address", "1 Main St"}}, {}, SpatialReference());
       }},
      {"find", [&](Locator& l) { l.find(find); }},
      {"batch",
       [](Locator& l) {
         l.batchGeocode({{{"Address", "1 Main St"}}}, SpatialReference());
       }},
      {"reverse", [](Locator& l) { l.reverseGeocode(Point(10, 60), 100, SpatialReference()); }},
  };
  for (const auto& [name, start] : operations) {
    // Destroying the locator waits for its worker, whose answer is then
    // queued for a locator that goes.
    auto gone = std::make_unique<ServiceLocator>(service.url("/geo"));
    start(*gone);
    gone.reset();

    // Answered on the locator's thread with no one connected.
    ServiceLocator unheard(service.url("/geo"));
    start(unheard);
    // The order matters: the worker must be done before the events are processed, or its answer
    // might not be queued yet and would not be delivered here.
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(10000)) << name;
    QCoreApplication::processEvents();

    // A receiver still gets results that live on after the signal.
    ServiceLocator heard(service.url("/geo"));
    // Takes ownership of what the handlers receive. Deleting through QObject works for each result
    // type because its destructor is virtual.
    std::vector<std::unique_ptr<QObject>> kept;
    const auto keep = [&](QObject* result) { kept.emplace_back(result); };
    QObject::connect(&heard, &Locator::geocodeComplete, [&](const QList<LocatorGeocodeResult*>& results) {
      for (auto* r : results)
        keep(r);
    });
    QObject::connect(&heard, &Locator::findComplete, [&](const QList<LocatorGeocodeResult*>& results) {
      for (auto* r : results)
        keep(r);
    });
    // The batch result and its locations are kept separately, since deleting the one does not
    // delete the others.
    QObject::connect(&heard, &Locator::batchGeocodeComplete, [&](BatchGeocodeResult* result) {
      for (auto* r : result->locations())
        keep(r);
      keep(result);
    });
    QObject::connect(&heard, &Locator::reverseGeocodeComplete, keep);
    start(heard);
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(10000)) << name;
    QCoreApplication::processEvents();
    // Shows that a signal did arrive; without it the loop below would pass over an empty list and
    // prove nothing.
    ASSERT_FALSE(kept.empty()) << name;
    for (const auto& result : kept)
      EXPECT_EQ(result->thread(), heard.thread()) << name;
  }
}

} // namespace
