// Find parameters and their request fields, field and locator
// descriptions, opening settings, and the result objects read from
// service replies.
#include "qt_api/batch_geocode_result.h"
#include "qt_api/geometry/geometry_engine.h"
#include "qt_api/locator_field_info.h"
#include "qt_api/locator_find_parameters.h"
#include "qt_api/locator_geocode_result.h"
#include "qt_api/locator_reverse_geocode_result.h"
#include "qt_api/locator_service_info.h"
#include "qt_api/locator_settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

using namespace Gavlin;

namespace {

// One row of the request table. The key lists are compared whole and in order, so a row's names
// must be written alphabetically.
struct Find_case {
  const char* name;
  std::function<void(LocatorFindParameters&)> set;
  QStringList keys;
  // What isEmpty() must answer, held apart from the keys because the two do not follow each other:
  // the default row sends three keys and is empty, while a lone location sends none and is not.
  bool empty;
};

TEST(Locator_find_parameters, request_fields_follow_what_is_set)
{
  const SpatialReference wgs84(4326);
  // Each change is applied to a freshly built object, so a row shows the effect of its own setters
  // on the defaults. The two rows with a zero or negative maximum lose only the maxLocations key,
  // and they still count as empty.
  const std::vector<Find_case> cases = {
      {"default", [](LocatorFindParameters&) {}, {"maxLocations", "outFields", "text"}, true},
      {"text", [](LocatorFindParameters& p) { p.setText("Main St"); }, {"maxLocations", "outFields", "text"}, false},
      {"no max", [](LocatorFindParameters& p) { p.setMaxLocations(0); }, {"outFields", "text"}, true},
      {"negative max", [](LocatorFindParameters& p) { p.setMaxLocations(-3); }, {"outFields", "text"}, true},
      {"location alone",
       [](LocatorFindParameters& p) {
         // The text is set to show how far the rule reaches: a location without a distance holds
         // back the whole request, text and maxLocations included, not just the location key.
         p.setText("x");
         p.setLocation(Point(1, 2));
       },
       {},
       false},
      {"distance alone",
       [](LocatorFindParameters& p) {
         // The same rule from the other side: a distance without a location also leaves the
         // request with no keys at all.
         p.setText("y");
         p.setDistance(50);
       },
       {},
       false},
      {"location and distance",
       [&](LocatorFindParameters& p) {
         // With both halves of the pair present the request is sent again. The text key is there
         // although this row sets no text.
         p.setLocation(Point(1, 2, wgs84));
         p.setDistance(50);
       },
       {"distance", "location", "maxLocations", "outFields", "text"},
       false},
      {"extent without reference",
       [](LocatorFindParameters& p) { p.setSearchExtent(Envelope(0, 0, 1, 1)); },
       {"maxLocations", "outFields", "text"},
       false},
      {"extent with reference",
       [&](LocatorFindParameters& p) { p.setSearchExtent(Envelope(0, 0, 1, 1, wgs84)); },
       {"bbox", "maxLocations", "outFields", "text"},
       false},
      {"everything",
       [&](LocatorFindParameters& p) {
         // The extent needs its reference here: the two extent rows above differ only in that, and
         // without one bbox is left out although the object no longer counts as empty. The text
         // and maxLocations keys come from the defaults, which makes eight keys from six setters.
         p.setSearchExtent(Envelope(0, 0, 1, 1, wgs84));
         p.setLocation(Point(1, 2, wgs84));
         p.setDistance(5);
         p.setSourceCountry("NO");
         p.setOutSR(wgs84);
         p.setOutFields({"A", "B"});
       },
       {"bbox", "distance", "location", "maxLocations", "outFields", "outSR", "sourceContry", "text"},
       false},
  };
  for (const auto& c : cases) {
    // A new object for each row keeps one row's setters from reaching the next.
    LocatorFindParameters p;
    c.set(p);
    EXPECT_EQ(p.generateRequestParams().keys(), c.keys) << c.name;
    EXPECT_EQ(p.isEmpty(), c.empty) << c.name;
  }

  // The table holds only key names; from here the values are checked. A text alone brings the
  // default limit of 10 and "*" for the output fields.
  LocatorFindParameters text("Main St");
  const auto fields = text.generateRequestParams();
  EXPECT_EQ(fields.value("maxLocations"), QVariant(10));
  EXPECT_EQ(fields.value("outFields"), QVariant("*"));
  EXPECT_EQ(fields.value("text"), QVariant("Main St"));

  // The field names are joined by a comma without a space, the output reference goes out as its
  // bare number, and the extent as a nested map with its own xmax entry.
  LocatorFindParameters all;
  all.setOutFields({"A", "B"});
  all.setOutSR(wgs84);
  all.setSearchExtent(Envelope(0, 0, 1, 1, wgs84));
  const auto full = all.generateRequestParams();
  EXPECT_EQ(full.value("outFields"), QVariant("A,B"));
  EXPECT_EQ(full.value("outSR"), QVariant(4326));
  EXPECT_EQ(full.value("bbox").toMap().value("xmax").toDouble(), 1.0);
}

TEST(Locator_find_parameters, equality_clear_copies_and_moves)
{
  // Sets whose location and distance do not pair send nothing, so they
  // compare equal whatever their texts.
  LocatorFindParameters a("one"), b("two");
  a.setLocation(Point(1, 2));
  b.setDistance(3);
  EXPECT_TRUE(a == b);
  // Neither side has a location or distance here, so both requests are sent and their texts tell
  // them apart.
  EXPECT_FALSE(LocatorFindParameters("one") == LocatorFindParameters("two"));

  LocatorFindParameters p("text");
  // The limit is the one setting here that clear() leaves alone: it stays 4, and the object still
  // reports empty because a limit does not count as content. An unset distance reads as NaN, so it
  // has to be tested with isnan and not by comparison.
  p.setMaxLocations(4);
  p.setSourceCountry("SE");
  p.setDistance(2);
  p.clear();
  EXPECT_EQ(p.maxLocations(), 4);
  EXPECT_TRUE(p.isEmpty());
  EXPECT_TRUE(std::isnan(p.distance()));

  // One change is made through a copy and another through an assigned object. The original must
  // keep both its text and its limit of 10, so neither may share state with it.
  LocatorFindParameters original("kept");
  LocatorFindParameters copy(original);
  copy.setText("changed");
  LocatorFindParameters assigned;
  assigned = original;
  assigned.setMaxLocations(1);
  EXPECT_EQ(original.text(), "kept");
  EXPECT_EQ(original.maxLocations(), 10);

  LocatorFindParameters moved(std::move(copy));
  EXPECT_EQ(moved.text(), "changed");
  EXPECT_TRUE(copy.isEmpty()); // NOLINT(bugprone-use-after-move): moved-from reports empty
  // A moved-from object differs from a default one: the default still sends three keys, this one
  // sends none. Assigning to it afterwards makes it usable again.
  EXPECT_TRUE(copy.generateRequestParams().isEmpty());
  copy = original;
  EXPECT_EQ(copy.text(), "kept");
  EXPECT_TRUE(moved.toString().startsWith("FindParameters [params={(maxLocations,10)(outFields,*)(text,changed)}"))
      << moved.toString().toStdString();
}

TEST(Locator_descriptions, fields_service_info_and_settings)
{
  LocatorFieldInfo field;
  field.fromJson(R"({"name":"Street","alias":"Street name","type":"wexoFieldTypeString"})");
  EXPECT_FALSE(field.isRequired());
  EXPECT_EQ(field.toString(),
            "LocatorFieldInfo [alias=Street name, name=Street, required=false, type=wexoFieldTypeString]");
  // Reading a second description into the same object replaces the first: the alias it does not
  // mention becomes empty instead of staying "Street name".
  field.fromJson(R"({"name":"Zip","required":true})");
  EXPECT_TRUE(field.isRequired());
  EXPECT_EQ(field.alias(), "");
  field.clear();
  EXPECT_TRUE(field.isEmpty());
  // The required flag still reads true after clear(), so an empty field must not be taken for an
  // optional one.
  EXPECT_TRUE(field.isRequired());

  LocatorServiceInfo info;
  info.fromJson(R"({"serviceDescription":"Town","spatialReference":{"wkid":3857},
      "addressFields":[{"name":"Street","required":true},{},7],
      "singleLineAddressField":{"name":"SingleLine"},
      "candidateFields":[{"name":"Score","type":"wexoFieldTypeNumber"}],
      "locatorProperties":{"MaxBatchSize":1000,"Suggest":"true"}})");
  // The size is asserted, not just expected, because the next line indexes the list. Three entries
  // were given and one remains.
  ASSERT_EQ(info.addressFields().size(), 1) << "empty and non-object fields are skipped";
  EXPECT_TRUE(info.addressFields()[0].isRequired());
  EXPECT_EQ(info.singleLineAddressField().name(), "SingleLine");
  EXPECT_EQ(info.candidateFields()[0].type(), "wexoFieldTypeNumber");
  EXPECT_EQ(info.spatialReference().wkid(), 3857);
  // Property values are kept as text, whatever their JSON type: the number 1000 reads back as
  // "1000".
  EXPECT_EQ(info.locatorProperties().value("MaxBatchSize"), "1000");
  EXPECT_EQ(info.toString(),
            "GeocodeServiceInfo [addressFields={(LocatorFieldInfo [alias=, name=Street, required=true, type=])}"
            ", candidateFields={(LocatorFieldInfo [alias=, name=Score, required=false, type=wexoFieldTypeNumber])}"
            ", intersectionCandidateFields={}, locatorProperties={(MaxBatchSize,1000)(Suggest,true)}"
            ", serviceDescription=Town, spatialReference=3857]");

  // A second description without a reference or single-line field keeps
  // those; lists, text and properties are replaced.
  info.fromJson(R"({"addressFields":[]})");
  EXPECT_EQ(info.spatialReference().wkid(), 3857);
  EXPECT_EQ(info.singleLineAddressField().name(), "SingleLine");
  EXPECT_TRUE(info.addressFields().isEmpty());
  EXPECT_TRUE(info.candidateFields().isEmpty());
  EXPECT_TRUE(info.locatorProperties().isEmpty());
  EXPECT_EQ(info.serviceDescription(), "");
  // The copy is taken while the reference and single-line field are still held. These alone keep
  // it from being empty, and clearing the source must not reach it.
  LocatorServiceInfo copy(info);
  info.clear();
  EXPECT_TRUE(info.isEmpty());
  EXPECT_FALSE(copy.isEmpty());

  LocatorSettings settings;
  // Default settings do not count as empty; only the moved-from object does, further down.
  // Clearing gives back the defaults, so the limit of 64 returns to 200.
  EXPECT_FALSE(settings.isEmpty());
  EXPECT_FALSE(settings.preloadDictionaries());
  EXPECT_FALSE(settings.cacheRelations());
  EXPECT_TRUE(settings.excludeRedundantRelations());
  EXPECT_EQ(settings.memoryLimit(), 200);
  settings.setMemoryLimit(64);
  LocatorSettings moved(std::move(settings));
  EXPECT_TRUE(settings.isEmpty()); // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(moved.memoryLimit(), 64);
  moved.clear();
  EXPECT_EQ(moved.memoryLimit(), 200);
}

TEST(Locator_geocode_result, reads_candidates_and_find_locations)
{
  struct Case {
    const char* json;
    QString address;
    int score;
    int attribute_count;
  };
  // The out-of-range scores are chosen to look plausible if they wrapped: 4294967395 less 2^32 is
  // 99, and -4294967196 plus 2^32 is 100. The lowest int still fits and must be kept. In the last
  // row the score of 5 survives although the attributes it was read from are cleared.
  const Case cases[] = {
      {R"({"name":"Oslo","feature":{"geometry":{"x":10.7,"y":59.9},"attributes":{"Score":100}}})", "Oslo", 100, 1},
      // Only whole numbers read as a find score.
      {R"({"name":"Oslo","feature":{"attributes":{"Score":87.5,"Addr_type":"POI"}}})", "Oslo", 0, 2},
      // A service's numeric score is rounded, as Qt converts it.
      {R"({"address":"1 Main St","name":"Main","score":91.7})", "1 Main St", 92, 0},
      // A score no int holds reads as none, not as the score 2^32 less.
      {R"({"address":"a","score":4294967395})", "a", 0, 0},
      {R"({"address":"a","score":-4294967196.0})", "a", 0, 0},
      {R"({"address":"a","score":1e300})", "a", 0, 0},
      {R"({"address":"a","score":-2147483648})", "a", -2147483647 - 1, 0},
      // An empty top-level "attributes" clears what "feature" gave.
      {R"({"name":"A","feature":{"attributes":{"Score":5}},"attributes":{}})", "A", 5, 0},
  };
  for (const auto& c : cases) {
    LocatorGeocodeResult result;
    result.fromJson(c.json);
    EXPECT_EQ(result.address(), c.address) << c.json;
    EXPECT_EQ(result.score(), c.score) << c.json;
    EXPECT_EQ(result.attributes().size(), c.attribute_count) << c.json;
  }

  LocatorGeocodeResult find;
  // This uses the first row by position, so that row has to stay first in the table.
  find.fromJson(cases[0].json);
  EXPECT_DOUBLE_EQ(find.location().x(), 10.7);
  EXPECT_EQ(find.toString(), "GeocodeResult [address=Oslo, location=[10.7, 59.9], score=100, attributes=[(Score,100)], "
                             "spatialReference=[]]");
}

TEST(Locator_geocode_result, locations_read_as_the_geometry_reader_reads_them)
{
  const char* locations[] = {R"({"x":1.5,"y":-2})",
                             R"({"x":3,"y":4})",
                             R"({"x":1e300,"y":-0.0})",
                             R"({"x":1,"y":2,"z":3})",
                             R"({"x":1,"y":2,"spatialReference":{"wkid":4326}})",
                             R"({"x":null,"y":2})",
                             R"({"x":"1","y":2})",
                             R"({"y":2,"m":5})"};
  // No outcome is written down for the odd inputs, such as a null, quoted or missing x. The
  // general geometry reader supplies the expected point, and the two readers only have to agree.
  for (const char* location : locations) {
    LocatorGeocodeResult result;
    result.fromJson(QStringLiteral(R"({"location":%1})").arg(QString::fromUtf8(location)));
    const Point expected(GeometryEngine::fromJsonToGeometry(QString::fromUtf8(location)));
    EXPECT_EQ(result.location().isEmpty(), expected.isEmpty()) << location;
    // Emptiness is compared for every text, but coordinates, z and reference only where there is a
    // point to compare.
    if (!expected.isEmpty()) {
      EXPECT_TRUE(result.location() == expected) << location;
      EXPECT_EQ(result.location().hasZ(), expected.hasZ()) << location;
      EXPECT_EQ(result.location().spatialReference(), expected.spatialReference()) << location;
    }
  }
}

TEST(Locator_geocode_result, spatial_reference_tags_or_projects)
{
  // The three calls below build on each other and must keep this order: the location has to be
  // without a reference for the second to tag it, and tagged for the third to project it.
  LocatorGeocodeResult result;
  result.fromJson(R"({"address":"x","location":{"x":10,"y":60},
                      "extent":{"xmin":9,"ymin":59,"xmax":11,"ymax":61}})");
  result.setSpatialReference(SpatialReference());
  EXPECT_TRUE(result.location().spatialReference().isEmpty()) << "an empty reference is only stored";

  result.setSpatialReference(SpatialReference(4326));
  EXPECT_EQ(result.location().spatialReference().wkid(), 4326);
  EXPECT_DOUBLE_EQ(result.location().x(), 10) << "tagged, not projected";
  EXPECT_DOUBLE_EQ(result.extent().xMax(), 11);

  result.setSpatialReference(SpatialReference(3857));
  EXPECT_EQ(result.location().spatialReference().wkid(), 3857);
  // echo "60 10" | cs2cs -f %.10f EPSG:4326 EPSG:3857 (PROJ 9.1) -> 1113194.9079327357 8399737.8898183573;
  // "61 11" -> 1224514.3987260093 8625823.2002035938
  EXPECT_NEAR(result.location().x(), 1113194.9079327357, 1e-6);
  EXPECT_NEAR(result.location().y(), 8399737.8898183573, 1e-6);
  EXPECT_EQ(result.extent().spatialReference().wkid(), 3857);
  EXPECT_NEAR(result.extent().xMax(), 1224514.3987260093, 1e-6);
}

// A result never given an extent or location answers empty ones that are
// real geometries: a copy takes coordinates, and the result stays empty.
TEST(Locator_geocode_result, missing_geometries_are_empty_values)
{
  LocatorGeocodeResult result;
  result.fromJson(R"({"address":"x","score":5})");
  // Set before the geometries are read, so that tagging meets a result that has none.
  result.setSpatialReference(SpatialReference(4326));
  Point location = result.location();
  Envelope extent = result.extent();
  EXPECT_TRUE(location.isEmpty());
  EXPECT_TRUE(extent.isEmpty());
  EXPECT_TRUE(location.spatialReference().isEmpty()) << "an empty geometry is not tagged";
  location.setXY(1, 2);
  extent.setCoords(1, 2, 3, 4);
  EXPECT_DOUBLE_EQ(location.y(), 2);
  EXPECT_DOUBLE_EQ(extent.xMax(), 3);
  // The coordinates went into the copies alone; the result must not have changed through them.
  EXPECT_TRUE(result.location().isEmpty());
  EXPECT_TRUE(result.extent().isEmpty());
  EXPECT_TRUE(result.toString().startsWith("GeocodeResult [address=x, location=[], score=5"))
      << result.toString().toStdString();
}

TEST(Reverse_and_batch_results, read_replies)
{
  LocatorReverseGeocodeResult reverse;
  reverse.fromJson(R"({"address":{"Street":"Main St","City":"Oslo"},"location":{"x":1.5,"y":2},
                       "spatialReference":{"wkid":4326}})");
  EXPECT_EQ(reverse.addressFields().value("City"), "Oslo");
  EXPECT_EQ(reverse.spatialReference().wkid(), 4326);
  // The fields print in key order, City before Street, although the reply gave them the other way
  // round.
  EXPECT_EQ(reverse.toString(),
            "LocatorReverseGeocodeResult [addressFields=[(City,Oslo)(Street,Main St)], location=[1.5, 2]]");
  reverse.fromJson(R"({"spatialReference":{"wkid":3857}})");
  // Unlike the location, the address fields do not outlive a reply that leaves them out.
  EXPECT_TRUE(reverse.addressFields().isEmpty());
  EXPECT_DOUBLE_EQ(reverse.location().x(), 1.5) << "a reply without location keeps the old one";
  LocatorReverseGeocodeResult bare;
  bare.fromJson(R"({"address":{"a":"b"}})");
  EXPECT_TRUE(bare.location().isEmpty());

  BatchGeocodeResult batch;
  batch.fromJson(R"({"spatialReference":{"wkid":4326},"locations":[{"address":"a"},5,{"address":"b"}]})");
  ASSERT_EQ(batch.locations().size(), 2);
  // The caller owns the candidates, so they are taken into owning pointers at once, before the
  // second reply replaces the list. The 5 between the two addresses is not an object and yields no
  // candidate, which is why b sits at index 1.
  std::unique_ptr<LocatorGeocodeResult> first(batch.locations()[0]), second(batch.locations()[1]);
  EXPECT_EQ(batch.spatialReference().wkid(), 4326);
  EXPECT_TRUE(first->spatialReference().isEmpty()) << "candidates are not given the reply's reference";
  batch.fromJson(R"({"locations":[{"address":"c"}]})");
  ASSERT_EQ(batch.locations().size(), 1);
  std::unique_ptr<LocatorGeocodeResult> third(batch.locations()[0]);
  EXPECT_EQ(first->address(), "a") << "the first call's objects stay their owner's";
  EXPECT_EQ(third->address(), "c");
}

} // namespace
