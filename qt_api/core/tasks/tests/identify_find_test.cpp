// Identify and find against the local test service: their request items,
// results, errors, and the parameter values with their JSON forms.
#include "qt_api/dynamic_layer_info.h"
#include "qt_api/feature.h"
#include "qt_api/find_task.h"
#include "qt_api/geometry/envelope.h"
#include "qt_api/geometry/point.h"
#include "qt_api/identify_task.h"
#include "qt_api/layer_time_options.h"
#include "qt_api/time_info.h"

#include "local_service.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QPointer>
#include <QSignalSpy>
#include <QUrlQuery>

#include <cmath>
#include <memory>

using namespace Gavlin;
using Gavlin_test::Http_request;
using Gavlin_test::Http_response;
using Gavlin_test::Local_service;

namespace {

QString item(const Http_request& r, const QString& name) { return r.query_item(name); }

// Lists the sent item names in sending order, without "f". QUrlQuery keeps order and repeats, so
// an item sent twice shows up twice and fails an exact comparison.
QStringList item_names(const Http_request& r)
{
  QStringList names;
  for (const auto& i : QUrlQuery(r.query).queryItems(QUrl::FullyDecoded))
    if (i.first != QLatin1String("f"))
      names.append(i.first);
  return names;
}

// The second result leaves out layerId, displayFieldName and geometry and has a number as its
// value, so one reply covers both a full result and the defaults. Tests read the results by
// position.
const QByteArray identify_reply = R"({"results":[
  {"layerId":2,"layerName":"Parcels","displayFieldName":"OWNER","value":"Berg",
   "attributes":{"OWNER":"Berg","AREA":"12.5"},"geometry":{"x":10,"y":60}},
  {"layerName":"Roads","value":7,"attributes":{"NAME":"E6"}}]})";

// The first value is a JSON number on purpose: a find result hands it back as the text "12.5",
// while an identify result keeps a variant.
const QByteArray find_reply = R"({"results":[
  {"layerId":1,"layerName":"Cities","foundFieldName":"NAME","value":12.5,
   "displayFieldName":"NAME","attributes":{"NAME":"Oslo"},"geometry":{"x":10.7,"y":59.9}},
  {"layerName":"Rivers","value":"Glomma","attributes":{"NAME":"Glomma"}}]})";

// The caller owns the results it gets from a task. The list still holds the deleted pointers
// afterwards, so assign it anew before reading it again.
void destroy(QList<IdentifyResult*>& results) { qDeleteAll(results); }
// The non-const reference still accepts destroy(results = ...), because the assignment yields the
// list itself.
void destroy(QList<FindResult*>& results) { qDeleteAll(results); }

} // namespace

TEST(Identify_task, request_items_in_order_and_results)
{
  Local_service service;
  ASSERT_TRUE(service.start_on_own_thread());
  service.route("/map/identify", Http_response::json(identify_reply));
  IdentifyTask task(service.url("/map/"));
  IdentifyParameters p(Point(10, 60, SpatialReference(4326)), Envelope(0, 50, 20, 70.5, SpatialReference(4326)), {0, 2},
                       800, 600, 144);
  p.setLayerMode(LayerMode::TopMostLayer);
  p.setLayerDefs({{2, "A = 1"}, {10, "B = 'x'"}});
  p.setGeodatabaseVersion("v");
  auto results = task.executeAndWait(p);
  ASSERT_EQ(service.count("/map/identify"), 1) << "a URL ending in / gets one slash";
  const auto request = service.log_of("/map/identify")[0];
  // The whole list is compared, so a new, missing or moved item fails here.
  EXPECT_EQ(item_names(request),
            (QStringList{"geometryType", "geometry", "tolerance", "mapExtent", "imageDisplay", "layers", "sr",
                         "returnGeometry", "returnZ", "returnM", "layerDefs", "gdbVersion"}));
  EXPECT_EQ(item(request, "geometryType"), "wexoGeometryPoint");
  // No tolerance was set, so 5 is the default.
  EXPECT_EQ(item(request, "tolerance"), "5");
  EXPECT_EQ(item(request, "mapExtent"), "0.000000,50.000000,20.000000,70.500000");
  EXPECT_EQ(item(request, "imageDisplay"), "800,600,96") << "no screen: 96, whatever DPI says";
  // The mode gives the prefix and the ids follow, joined by commas: TopMostLayer with {0, 2}
  // becomes "top:0,2".
  EXPECT_EQ(item(request, "layers"), "top:0,2");
  EXPECT_EQ(item(request, "sr"), "4326");
  // The ids are JSON object keys and sort as text, so "10" comes before "2".
  EXPECT_EQ(item(request, "layerDefs"), R"({"10":"B = 'x'","2":"A = 1"})");

  ASSERT_EQ(results.size(), 2);
  EXPECT_EQ(results[0]->layerId(), 2);
  EXPECT_EQ(results[0]->layerName(), "Parcels");
  EXPECT_EQ(results[0]->displayFieldName(), "OWNER");
  EXPECT_EQ(results[0]->value().toString(), "Berg");
  ASSERT_NE(results[0]->feature(), nullptr);
  EXPECT_EQ(results[0]->feature()->attributeValue("AREA").toString(), "12.5");
  // One object sits between the feature and the result in the parent chain. Deleting the result
  // therefore deletes the feature too, and a caller that keeps only the feature would be left with
  // a dangling pointer.
  EXPECT_EQ(results[0]->feature()->parent()->parent(), results[0]) << "the result owns it";
  EXPECT_EQ(results[1]->layerId(), 0) << "a missing layer id reads 0";
  EXPECT_EQ(results[1]->value().toInt(), 7);
  destroy(results);

  // An URL already ending in /identify is used unchanged; all layers
  // without ids send "all".
  service.clear_log();
  IdentifyTask exact(service.url("/map/identify"));
  // Default parameters count as empty, yet identify still sends them; find answers its empty
  // parameters with an error.
  IdentifyParameters all;
  results = exact.executeAndWait(all);
  ASSERT_EQ(service.count("/map/identify"), 1);
  EXPECT_EQ(item(service.log_of("/map/identify")[0], "layers"), "all");
  destroy(results);
}

TEST(Identify_task, errors_and_results_by_signal)
{
  Local_service service;
  ASSERT_TRUE(service.start_on_own_thread());
  service.route("/bad/identify", Http_response::json(R"({"error":{"code":498,"message":"Invalid token."}})"));
  // A reply without "results" is a success with nothing found: the list is empty and the complete
  // signal still comes.
  service.route("/none/identify", Http_response::json("{}"));
  service.route("/map/identify", Http_response::json(identify_reply));
  IdentifyTask bad(service.url("/bad"));
  // The returned list is empty for an error and for no hits alike; only the signals tell them
  // apart. The spy must exist before the call, since it records nothing emitted earlier.
  QSignalSpy errors(&bad, &IdentifyTask::identifyTaskError);
  EXPECT_TRUE(bad.executeAndWait(IdentifyParameters()).isEmpty());
  ASSERT_EQ(errors.size(), 1);
  EXPECT_EQ(errors[0][0].value<ServiceError>().code(), 498);

  IdentifyTask none(service.url("/none"));
  QSignalSpy empty(&none, &IdentifyTask::identifyTaskComplete);
  EXPECT_TRUE(none.executeAndWait(IdentifyParameters()).isEmpty());
  EXPECT_EQ(empty.size(), 1);

  IdentifyTask task(service.url("/map"));
  QSignalSpy completes(&task, &IdentifyTask::identifyTaskComplete);
  task.execute(IdentifyParameters());
  ASSERT_TRUE(completes.wait(10000));
  // The signal carries plain pointers, so the receiver has to delete the results, just as after
  // executeAndWait.
  auto results = completes[0][0].value<QList<IdentifyResult*>>();
  ASSERT_EQ(results.size(), 2);
  // The results live on the task's thread, so code there can use and delete them as ordinary
  // QObjects.
  EXPECT_EQ(results[0]->thread(), task.thread());
  destroy(results);
}

TEST(Identify_parameters, values_copies_and_json)
{
  IdentifyParameters p;
  EXPECT_TRUE(p.isEmpty());
  p.setLayerDefs({{1, "A"}});
  EXPECT_TRUE(p.isEmpty()) << "definitions play no part";
  p.setTolerance(3);
  EXPECT_FALSE(p.isEmpty());
  p.clear();
  EXPECT_TRUE(p.isEmpty());
  EXPECT_EQ(p.layerDefs().size(), 1) << "clear keeps the definitions";
  EXPECT_TRUE(p == p);

  // QPointer turns null when its object is deleted, which lets the check after the inner block
  // show that the copies did not delete the caller's layer.
  QPointer<LayerInfo> callers = new DynamicLayerInfo(3, nullptr);
  p.setDynamicLayers({callers.data(), nullptr});
  {
    IdentifyParameters a(p), b(p);
    // Two copies of one source are unequal once dynamic layers are set, so equality cannot serve
    // to check a copy here.
    EXPECT_FALSE(a == b);
    ASSERT_EQ(a.dynamicLayers().size(), 1) << "null entries are dropped by copies";
    // Each copy makes its own layer object instead of sharing the caller's.
    EXPECT_NE(a.dynamicLayers()[0], callers.data());
  }
  EXPECT_FALSE(callers.isNull());
  // Emptied before the delete, so that p does not keep a dangling pointer. Layers passed to the
  // setter stay the caller's to delete.
  p.setDynamicLayers({});
  delete callers.data();

  // The values differ from each other (640, 480, 120), so a mix-up of width, height and DPI in
  // either direction of the JSON would show.
  IdentifyParameters full(Point(1, 2, SpatialReference(4326)), Envelope(0, 0, 10, 10, SpatialReference(4326)), {4}, 640,
                          480, 120);
  full.setLayerMode(LayerMode::VisibleLayers);
  full.setReturnZ(true);
  const QString json = full.toJson();
  IdentifyParameters back;
  back.fromJson(json);
  EXPECT_EQ(back.mapWidth(), 640);
  EXPECT_EQ(back.mapHeight(), 480);
  EXPECT_EQ(back.DPI(), 120);
  EXPECT_EQ(back.layerMode(), LayerMode::VisibleLayers);
  EXPECT_EQ(back.layers(), QList<int>{4});
  EXPECT_TRUE(back.isReturnZ());
  EXPECT_EQ(back.mapExtent().xMax(), 10.0);
  EXPECT_EQ(back.mapExtent().spatialReference().wkid(), 4326);
  EXPECT_EQ(back.geometry().type(), GeometryType::Point);

  IdentifyParameters keep;
  keep.setReturnZ(true);
  // Reading goes over the existing object: the true set above survives because the returnZ key is
  // skipped, not because it is absent.
  keep.fromJson(R"({"returnGeometry":false,"returnZ":false})");
  EXPECT_TRUE(keep.isReturnZ()) << "returnZ is read only with returnGeometry";

  // Descriptions read from JSON belong to the parameters (no leak).
  IdentifyParameters read;
  read.fromJson(R"({"dynamicLayers":[{"id":1}],"layerTimeOptions":[{"layerId":2}],"time":[1000,2000]})");
  ASSERT_EQ(read.dynamicLayers().size(), 1);
  // A parent means that the layer is deleted with its owner, unlike one handed to
  // setDynamicLayers, so the test must not delete it.
  EXPECT_NE(read.dynamicLayers()[0]->parent(), nullptr);
  ASSERT_NE(read.time(), nullptr);
  EXPECT_EQ(read.time()->toString(), "1000, 2000");
}

// A time end that no qint64 holds (1e300 from a stored text) reads as the
// epoch, the none of an extent's millisecond ends; Qt's unchecked rounding
// would make it a time some 292 million years back. The other end and a
// large end that fits read as themselves.
TEST(Identify_parameters, a_time_end_no_qint64_holds_reads_as_the_epoch)
{
  // Each row has the JSON text and the two ends expected from it. An end out of range becomes 0
  // without touching the other: [1e300,2000] gives 0 and 2000. 9223372036854775808 is 2^63, one
  // more than the largest qint64, and with no second entry the end is 0 as well.
  const struct {
    const char* time;
    qint64 start;
    qint64 end;
  } cases[] = {
      {"[1e300,2000]", 0, 2000},
      {"[1000,-1e300]", 1000, 0},
      {"[9223372036854775808.0]", 0, 0},
      {"[4102444800000.0,4102444800001.0]", Q_INT64_C(4102444800000), Q_INT64_C(4102444800001)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.time);
    IdentifyParameters read;
    // The text goes in as written, so the JSON reader sees 1e300 itself and not a number formatted
    // again by the test.
    read.fromJson(QStringLiteral(R"({"time":%1})").arg(QLatin1String(c.time)));
    // Even with both ends 0 there is an extent object, not null.
    ASSERT_NE(read.time(), nullptr);
    EXPECT_EQ(read.time()->startMSecs(), c.start);
    EXPECT_EQ(read.time()->endMSecs(), c.end);
  }
}

TEST(Find_task, request_fields_results_and_errors)
{
  Local_service service;
  ASSERT_TRUE(service.start_on_own_thread());
  service.route("/map/find", Http_response::json(find_reply));
  service.route("/map/FIND/find", Http_response::json(find_reply));
  FindTask task(service.url("/map"));
  FindParameters p("Os", {});
  // Given as 3 then 1 but sent by id, as id:definition pairs joined with ";". Identify sends a
  // JSON object instead.
  p.setLayerDefs({{3, "A"}, {1, "B"}});
  auto results = task.executeAndWait(p);
  ASSERT_EQ(service.count("/map/find"), 1);
  const auto request = service.log_of("/map/find")[0];
  EXPECT_EQ(item(request, "searchText"), "Os");
  EXPECT_EQ(item(request, "contains"), "true");
  EXPECT_EQ(item(request, "layerDefs"), "1:B;3:A");
  // An empty value alone would not prove that the item was sent, so its presence is checked first.
  EXPECT_TRUE(QUrlQuery(request.query).hasQueryItem("layers"));
  EXPECT_EQ(item(request, "layers"), "");
  // An unset offset is NaN and is left out of the request.
  EXPECT_FALSE(QUrlQuery(request.query).hasQueryItem("maxAllowableOffset"));
  ASSERT_EQ(results.size(), 2);
  EXPECT_EQ(results[0]->layerId(), 1);
  EXPECT_EQ(results[0]->foundFieldName(), "NAME");
  EXPECT_EQ(results[0]->value(), "12.5");
  EXPECT_EQ(results[0]->feature()->attributeValue("NAME").toString(), "Oslo");
  EXPECT_EQ(results[1]->layerId(), 0);
  destroy(results);

  service.clear_log();
  FindTask exact(service.url("/map/find"));
  // The old pointers were deleted above, so overwriting the list leaks nothing.
  destroy(results = exact.executeAndWait(p));
  EXPECT_EQ(service.count("/map/find"), 1) << "no second /find";
  FindTask capitals(service.url("/map/FIND"));
  destroy(results = capitals.executeAndWait(p));
  EXPECT_EQ(service.count("/map/FIND/find"), 1) << "the match is case-sensitive";

  QSignalSpy errors(&task, &FindTask::findTaskError);
  EXPECT_TRUE(task.executeAndWait(FindParameters()).isEmpty());
  ASSERT_EQ(errors.size(), 1);
  // Both routes of this service reply with results, so this message and the code -1 come from the
  // task itself.
  EXPECT_EQ(errors[0][0].value<ServiceError>().message(), "No find parameters to execute the task.");
  EXPECT_EQ(errors[0][0].value<ServiceError>().code(), -1);

  // A text set to "" is not empty but sends no field of its own.
  service.clear_log();
  FindParameters blank;
  // An empty text differs from the null text of fresh parameters, and isEmpty goes by that
  // difference.
  blank.setSearchText("");
  EXPECT_FALSE(blank.isEmpty());
  destroy(results = task.executeAndWait(blank));
  ASSERT_EQ(service.count("/map/find"), 1);
  // Not even "layers" or "contains" goes out here, though both did for the parameters built with a
  // text and an empty id list.
  EXPECT_EQ(item_names(service.log_of("/map/find")[0]), QStringList{});
}

TEST(Find_parameters, equality_fields_and_reading)
{
  // NaN equals nothing, itself included, so two fresh objects differ until both offsets are set.
  FindParameters a, b;
  EXPECT_FALSE(a == b) << "unset offsets are NaN";
  a.setMaxAllowableOffset(5);
  b.setMaxAllowableOffset(5);
  EXPECT_TRUE(a == b);
  a.setMaxAllowableOffset(1234567.0);
  a.setSearchText("x");
  a.setGeometryPrecision(0);
  const auto params = a.generateRequestParams();
  // The offset is written with six significant digits, so 1234567 loses its last digit on the way.
  EXPECT_EQ(params.value("maxAllowableOffset").toString(), "1.23457e+06");
  // Zero is a set precision and is sent.
  EXPECT_EQ(params.value("geometryPrecision").toString(), "0");
  EXPECT_FALSE(params.contains("gdbVersion"));
  a.setGeodatabaseVersion("");
  // An empty version is sent once it has been set, whereas an empty search text is not.
  EXPECT_TRUE(a.generateRequestParams().contains("gdbVersion"));

  FindParameters r;
  r.fromJson(R"({"layerDefs":"0:POP > 1;2:NAME = 'a:b';4:T = 'x;y'","layers":["1","z"],
                 "searchFields":["A","B"],"sr":4326,"geodatabaseVersion":"g"})");
  EXPECT_EQ(r.layerDefs().value(0), "POP > 1");
  EXPECT_EQ(r.layerDefs().value(2), "NAME = 'a:b'") << "cut only at the first colon";
  EXPECT_EQ(r.layerDefs().value(4), "T = 'x;y'") << "a quoted ; stays in its definition";
  // Ids may come as text. "z" is no number and reads as 0 instead of being dropped, so it names
  // layer 0.
  EXPECT_EQ(r.layerIds(), (QList<int>{1, 0}));
  EXPECT_EQ(r.searchFields(), (QStringList{"A", "B"}));
  EXPECT_EQ(r.outputSpatialRef().wkid(), 4326);
  EXPECT_EQ(r.geodatabaseVersion(), "g");
  EXPECT_TRUE(std::isnan(r.maxAllowableOffset())) << "absent keys keep their values";

  FindParameters with_quotes;
  with_quotes.setSearchText("s");
  with_quotes.setLayerDefs({{4, "T = 'x;y'"}});
  FindParameters round;
  // The definitions are pasted into the JSON without escaping, which works only because they hold
  // no double quote or backslash.
  round.fromJson(
      QStringLiteral("{\"layerDefs\":\"%1\"}").arg(with_quotes.generateRequestParams().value("layerDefs").toString()));
  EXPECT_EQ(round.layerDefs(), with_quotes.layerDefs());

  r.clear();
  EXPECT_TRUE(r.isEmpty());
  // clear goes back to the null text; "" would leave the parameters not empty.
  EXPECT_TRUE(r.searchText().isNull());
}
