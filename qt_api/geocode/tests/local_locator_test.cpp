// The on-device locator: over a scripted core geocoder (what the core is
// asked, how many results come back, scores, extents, references and every
// failure text) and opened from locator files written by the test.

#include <gtest/gtest.h>

#include "local_locator_fixture.h"
#include "test_data_dir.h"

// Readable failure messages for texts and lists of texts.
void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

using namespace Gavlin;

namespace {

// Fourteen scripted candidates must come back as the first ten in the core's order. The first is
// given a lower score than the ones after it, so sorting by score would move it and fail the
// address check.
TEST(Local_locator, geocode_takes_at_most_ten_and_cuts_scores)
{
  auto geocoder = std::make_shared<Scripted_geocoder>();
  geocoder->answers["1 Main St"] = many(14);
  // Rounding would make 88 of this score; cutting makes 87.
  geocoder->answers["1 Main St"][0].score = 87.9;
  Test_locator locator(geocoder);
  ASSERT_TRUE(locator.isValid());
  QSignalSpy complete(&locator, &Locator::geocodeComplete);
  auto results = locator.geocodeAndWait({{"Street", "1 Main St"}, {"Zip", "0150"}}, {}, SpatialReference());
  ASSERT_EQ(results.size(), 10);
  ASSERT_EQ(complete.size(), 1) << "the complete signal comes before the call returns";
  // The signal and the return value carry the same pointers, so the results are deleted once,
  // through the returned list.
  EXPECT_EQ(complete[0][0].value<QList<LocatorGeocodeResult*>>(), results);
  EXPECT_EQ(results[0]->score(), 87) << "scores are cut toward zero";
  EXPECT_EQ(results[0]->address(), "0 Main St");
  EXPECT_EQ(results[0]->attributes().value("Match_addr"), "0 Main St");
  EXPECT_TRUE(results[0]->extent().isEmpty());
  EXPECT_EQ(results[0]->spatialReference().wkid(), 4326) << "the locator's own reference";
  EXPECT_EQ(results[0]->location().spatialReference().wkid(), 4326);
  EXPECT_DOUBLE_EQ(results[0]->location().x(), 10);
  EXPECT_EQ(geocoder->last_address.size(), 2u);
  // An empty list of output fields reaches the core as "*", while the named field in the second
  // call is passed on as given.
  EXPECT_EQ(geocoder->last_fields, std::vector<std::string>{"*"});
  EXPECT_EQ(geocoder->last_extent, nullptr);
  // An empty output reference goes to the core as null, and the results then take the core's 4326.
  // With 3857 given, the core gets a reference and the results carry 3857.
  EXPECT_EQ(geocoder->last_sr, nullptr);
  destroy(results);

  results = locator.geocodeAndWait({{"Street", "1 Main St"}}, {"Score"}, SpatialReference(3857));
  EXPECT_EQ(geocoder->last_fields, std::vector<std::string>{"Score"});
  ASSERT_NE(geocoder->last_sr, nullptr);
  EXPECT_EQ(results[0]->spatialReference().wkid(), 3857);
  destroy(results);

  // A locator without a reference of its own leaves the results without.
  geocoder->reference = nullptr;
  Test_locator plain(geocoder);
  results = plain.geocodeAndWait({{"Street", "1 Main St"}}, {}, SpatialReference());
  EXPECT_TRUE(results[0]->spatialReference().isEmpty());
  destroy(results);
}

// One parameter object is reused and changed step by step, so each call keeps what was set
// earlier: the extent set for the third find is still there in the fourth.
TEST(Local_locator, find_honours_max_locations_and_the_search_extent)
{
  auto geocoder = std::make_shared<Scripted_geocoder>();
  geocoder->answers["Town Hall"] = many(5);
  Test_locator locator(geocoder);
  QSignalSpy complete(&locator, &Locator::findComplete);

  LocatorFindParameters p("Town Hall");
  p.setMaxLocations(3);
  auto results = locator.findAndWait(p);
  EXPECT_EQ(results.size(), 3);
  ASSERT_EQ(geocoder->last_address.count("SingleLine"), 1u);
  EXPECT_EQ(geocoder->last_address.at("SingleLine"), "Town Hall");
  destroy(results);

  // A limit of zero means no results, not no limit. It still counts as a completed find, so a
  // second signal comes with an empty list.
  p.setMaxLocations(0);
  EXPECT_TRUE(locator.findAndWait(p).isEmpty());
  ASSERT_EQ(complete.size(), 2);
  EXPECT_TRUE(complete[1][0].value<QList<LocatorGeocodeResult*>>().isEmpty());

  // The extent goes to the core, projected into the output reference, and
  // becomes each result's extent.
  p.setMaxLocations(2);
  // The x values are longitudes and the y values latitudes. Ten degrees of longitude become about
  // 1113194.9 metres in 3857, which is the xMin expected both at the core and in the results.
  p.setSearchExtent(Envelope(10, 60, 11, 61, SpatialReference(4326)));
  p.setOutSR(SpatialReference(3857));
  results = locator.findAndWait(p);
  ASSERT_EQ(results.size(), 2);
  ASSERT_NE(geocoder->last_extent, nullptr);
  // cs2cs EPSG:4326 EPSG:3857 of (60, 10) and (61, 11), as in the values test.
  EXPECT_NEAR(geocoder->last_extent->get_xmin(), 1113194.9079327357, 1e-6);
  EXPECT_NEAR(geocoder->last_extent->get_ymax(), 8625823.2002035938, 1e-6);
  EXPECT_EQ(results[0]->extent().spatialReference().wkid(), 3857);
  EXPECT_NEAR(results[0]->extent().xMin(), 1113194.9079327357, 1e-6);
  destroy(results);

  // Without an output reference the extent stays as given.
  p.setOutSR(SpatialReference());
  results = locator.findAndWait(p);
  EXPECT_DOUBLE_EQ(geocoder->last_extent->get_xmin(), 10);
  EXPECT_DOUBLE_EQ(results[0]->extent().xMin(), 10);
  destroy(results);
}

// Candidates of all addresses land in one list: three for "a" and none for "nothing" make three.
// An address without candidates raises no error while another one has some; only a batch with no
// results at all returns null.
TEST(Local_locator, batch_gathers_every_address)
{
  auto geocoder = std::make_shared<Scripted_geocoder>();
  geocoder->answers["a"] = many(3);
  Test_locator locator(geocoder);
  Error_log errors(locator);
  std::unique_ptr<BatchGeocodeResult> result(
      locator.batchGeocodeAndWait({{{"Street", "a"}}, {{"Street", "nothing"}}}, SpatialReference()));
  ASSERT_TRUE(result);
  EXPECT_EQ(result->locations().size(), 3);
  // The batch result repeats the requested reference, here empty, while each location carries the
  // 4326 of the core.
  EXPECT_TRUE(result->spatialReference().isEmpty()) << "the output reference as given";
  for (auto* location : result->locations())
    EXPECT_EQ(location->spatialReference().wkid(), 4326);
  // The locations are deleted here, apart from the batch result, which the unique_ptr frees
  // afterwards.
  qDeleteAll(result->locations());

  // Finding nothing is reported by the batch error alone, with no general error before it, unlike
  // the core failure below.
  EXPECT_EQ(locator.batchGeocodeAndWait({{{"Street", "nothing"}}}, SpatialReference()), nullptr);
  EXPECT_EQ(errors.order, QStringList({"batch:Unable to batch geocode.:-1"}));

  // One address the core fails on is noticed and skipped.
  errors.order.clear();
  geocoder->fail = true;
  EXPECT_EQ(locator.batchGeocodeAndWait({{{"Street", "a"}}}, SpatialReference()), nullptr);
  ASSERT_EQ(errors.order.size(), 2);
  // Only the start of the general text is compared, so whatever follows the core's message is left
  // open.
  EXPECT_TRUE(errors.order[0].startsWith("general:Street is required")) << errors.order[0].toStdString();
  EXPECT_EQ(errors.order[1], "batch:Unable to batch geocode.:-1");
}

// Two candidates are scripted and only the first may show up in the result. The calls then go from
// a point without a reference, through a projected one, to an empty answer and a throwing core.
TEST(Local_locator, reverse_geocode_projects_the_point_and_takes_the_first_candidate)
{
  auto geocoder = std::make_shared<Scripted_geocoder>();
  geocoder->reverse_answer = {candidate(100, "1 Main St", 10, 60), candidate(90, "2 Main St")};
  Test_locator locator(geocoder);
  std::unique_ptr<LocatorReverseGeocodeResult> result(
      locator.reverseGeocodeAndWait(Point(10, 60), 50, SpatialReference()));
  ASSERT_TRUE(result);
  EXPECT_EQ(result->addressFields().value("Match_addr"), "1 Main St");
  EXPECT_EQ(result->spatialReference().wkid(), 4326);
  // With no reference on the point and none asked for, the result reports the core's 4326 but its
  // location stays without one.
  EXPECT_TRUE(result->location().spatialReference().isEmpty());
  EXPECT_EQ(geocoder->last_distance, 50);
  EXPECT_EQ(geocoder->last_fields, std::vector<std::string>{"*"});

  // The point is in 4326 and the output in 3857, so it has to be projected before the core sees
  // it: 10 and 60 degrees arrive as about 1113194.9 and 8399737.9. The reset also frees the first
  // result.
  result.reset(locator.reverseGeocodeAndWait(Point(10, 60, SpatialReference(4326)), 5, SpatialReference(3857)));
  EXPECT_NEAR(geocoder->last_x, 1113194.9079327357, 1e-6);
  EXPECT_NEAR(geocoder->last_y, 8399737.8898183573, 1e-6);
  EXPECT_EQ(result->spatialReference().wkid(), 3857);
  EXPECT_EQ(result->location().spatialReference().wkid(), 3857);

  Error_log errors(locator);
  geocoder->reverse_answer.clear();
  // An empty answer gives only the reverse error with a fixed text. A throwing core gives a
  // general error first and then a reverse error, both with the core's own message.
  EXPECT_EQ(locator.reverseGeocodeAndWait(Point(1, 2), 5, SpatialReference()), nullptr);
  geocoder->fail = true;
  EXPECT_EQ(locator.reverseGeocodeAndWait(Point(1, 2), 5, SpatialReference()), nullptr);
  EXPECT_EQ(errors.order, QStringList({"reverse:Unable to find the address.:-1",
                                       "general:reverse failed:-1:", "reverse:reverse failed:-1"}));
}

// Whatever geometry a candidate carries, the result's location is a point:
// the candidate's own point, the label point of a line or an area, or an
// empty point where there is none; never another kind under a point's type.
TEST(Local_locator, a_location_is_always_a_point)
{
  // A single stretch from (0, 0) to (10, 0), whose label point is its middle, (5, 0).
  const auto polyline = [] {
    auto g = std::make_shared<core_geometry::Polyline>();
    g->start_path(0, 0);
    g->line_to(10, 0);
    return g;
  };
  // A square with sides of 10, so the label point is its centre, (5, 5). Only four corners are
  // given; the last side back to (0, 0) is not drawn.
  const auto polygon = [] {
    auto g = std::make_shared<core_geometry::Polygon>();
    g->start_path(0, 0);
    g->line_to(0, 10);
    g->line_to(10, 10);
    g->line_to(10, 0);
    return g;
  };
  // With a single member, the expected location can only be that point.
  const auto multi_point = [] {
    auto g = std::make_shared<core_geometry::Multi_point>();
    g->add(3, 4);
    return g;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Each row gives a geometry and the location expected from it. The envelope yields its centre,
  // but a lone segment yields an empty point, although a polyline over the same stretch yields its
  // middle.
  const struct {
    const char* kind;
    std::shared_ptr<core_geometry::Geometry> geometry;
    double x, y; // NaN: an empty point
  } cases[] = {
      {"point", std::make_shared<core_geometry::Point>(7, 8), 7, 8},
      {"empty point", std::make_shared<core_geometry::Point>(), nan, nan},
      {"polyline", polyline(), 5, 0},
      {"empty polyline", std::make_shared<core_geometry::Polyline>(), nan, nan},
      {"polygon", polygon(), 5, 5},
      {"multipoint", multi_point(), 3, 4},
      {"envelope", std::make_shared<core_geometry::Envelope>(0, 0, 10, 10), 5, 5},
      {"lone segment", std::make_shared<core_geometry::Line>(0, 0, 10, 0), nan, nan},
  };
  // Every case gets a fresh geocoder and locator, and the same candidate answers both the forward
  // and the reverse call, so both ways of building a result must agree.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    auto geocoder = std::make_shared<Scripted_geocoder>();
    core::Address_candidate found = candidate(100, "here");
    found.location = c.geometry;
    geocoder->answers["here"] = {found};
    geocoder->reverse_answer = {found};
    Test_locator locator(geocoder);
    QList<LocatorGeocodeResult*> results = locator.geocodeAndWait({{"Street", "here"}}, {}, SpatialReference());
    std::unique_ptr<LocatorReverseGeocodeResult> reverse(
        locator.reverseGeocodeAndWait(Point(1, 2), 5, SpatialReference()));
    ASSERT_EQ(results.size(), 1);
    ASSERT_NE(reverse, nullptr);
    for (const Point& at : {results.first()->location(), reverse->location()}) {
      EXPECT_EQ(at.geometryType(), GeometryType::Point);
      // NaN equals nothing, itself included, so the coordinates of an empty point cannot be
      // compared and the case ends with the isEmpty check.
      if (std::isnan(c.x)) {
        EXPECT_TRUE(at.isEmpty());
        continue;
      }
      EXPECT_DOUBLE_EQ(at.x(), c.x);
      EXPECT_DOUBLE_EQ(at.y(), c.y);
    }
    qDeleteAll(results);
  }
}

// Each failing call adds two entries to the log, the general error first and then the one of its
// own kind. The expected list is therefore read in pairs, in the order of the calls.
TEST(Local_locator, failure_texts_and_signal_order)
{
  auto geocoder = std::make_shared<Scripted_geocoder>();
  Test_locator locator(geocoder);
  Error_log errors(locator);
  const auto general = [](const QString& m) { return "general:" + m + ":-1:"; };

  // These three calls fail on missing input while the core is still set to succeed, so the texts
  // are the locator's own and not the core's.
  EXPECT_TRUE(locator.geocodeAndWait({}, {}, SpatialReference()).isEmpty());
  EXPECT_TRUE(locator.findAndWait(LocatorFindParameters()).isEmpty());
  EXPECT_EQ(locator.batchGeocodeAndWait({}, SpatialReference()), nullptr);
  geocoder->fail = true;
  EXPECT_TRUE(locator.geocodeAndWait({{"Street", "x"}}, {}, SpatialReference()).isEmpty());
  EXPECT_TRUE(locator.findAndWait(LocatorFindParameters("x")).isEmpty());
  // The core is still set to throw here, yet the expected text is about the single-line field.
  // That field must therefore be checked before the core is asked.
  geocoder->single_line.reset();
  EXPECT_TRUE(locator.findAndWait(LocatorFindParameters("x")).isEmpty());
  EXPECT_EQ(errors.order,
            QStringList(
                {general("Required address fields are missing."), "geocode:Required address fields are missing.:-1",
                 general("Required search text string is missing."), "find:Required search text string is missing.:-1",
                 general("Required addresses are missing."), "batch:Required addresses are missing.:-1",
                 general("Street is required"), "geocode:Street is required:-1", general("Street is required"),
                 "find:Street is required:-1", general("The locator takes no single-line address."),
                 "find:The locator takes no single-line address.:-1"}));
}

// The locator's description must mirror the scripted fields in number and order, with the required
// flag and alias carried over and the type codes turned into names.
TEST(Local_locator, description_from_the_core_fields)
{
  auto geocoder = std::make_shared<Scripted_geocoder>();
  Test_locator locator(geocoder);
  const LocatorServiceInfo info = locator.locatorServiceInfo();
  ASSERT_EQ(info.addressFields().size(), 2);
  EXPECT_EQ(info.addressFields()[0].toString(),
            "LocatorFieldInfo [alias=Street alias, name=Street, required=true, type=wexoFieldTypeString]");
  EXPECT_EQ(info.addressFields()[1].type(), "wexoFieldTypeInteger");
  ASSERT_EQ(info.candidateFields().size(), 3);
  EXPECT_EQ(info.candidateFields()[1].type(), "wexoFeildTypeGeometry");
  EXPECT_EQ(info.candidateFields()[2].type(), "") << "an unknown code has no name";
  EXPECT_EQ(info.singleLineAddressField().name(), "SingleLine");
  EXPECT_EQ(info.spatialReference().wkid(), 4326);
  EXPECT_EQ(info.serviceDescription(), "Scripted town");
  EXPECT_TRUE(info.locatorProperties().isEmpty());
}

// Names and texts of the core that start with a byte order mark read with
// it as their first character: the fields the locator describes, its
// description, and a candidate's address and attributes; an address given
// by such a field's name reaches the core under it.
TEST(Local_locator, core_names_and_texts_keep_a_leading_byte_order_mark)
{
  const QString mark(QChar(0xFEFF));
  // These are the UTF-8 bytes of U+FEFF, so the core's texts and the Qt texts in this test hold
  // the same mark in two encodings.
  const std::string bom = "\xEF\xBB\xBF";
  auto geocoder = std::make_shared<Scripted_geocoder>();
  geocoder->address_fields = {field("Street", core::Field_type::string, true),
                              field(bom + "Zip", core::Field_type::integer)};
  // Two marks in a row show that not even one is dropped: a decoder that strips a leading mark
  // would leave a name with only one.
  geocoder->candidate_fields = {field(bom + bom + "Score", core::Field_type::number)};
  // A name made of nothing but the mark would turn empty if the mark were stripped.
  geocoder->single_line = std::make_unique<core::Field>(field(bom, core::Field_type::string));
  geocoder->description = bom + "Scripted town";
  core::Address_candidate found = candidate(90, bom + "1 Main St");
  found.attributes[bom + "Kind"] = bom + bom + "house";
  geocoder->answers["1 Main St"] = {found};
  Test_locator locator(geocoder);
  ASSERT_TRUE(locator.isValid());

  const LocatorServiceInfo info = locator.locatorServiceInfo();
  ASSERT_EQ(info.addressFields().size(), 2);
  EXPECT_EQ(info.addressFields()[1].name(), mark + "Zip");
  EXPECT_EQ(info.addressFields()[1].alias(), mark + "Zip alias");
  ASSERT_EQ(info.candidateFields().size(), 1);
  EXPECT_EQ(info.candidateFields()[0].name(), mark + mark + "Score");
  EXPECT_EQ(info.singleLineAddressField().name(), mark);
  EXPECT_EQ(info.serviceDescription(), mark + "Scripted town");

  // Here the mark travels the other way: the key is a Qt text and has to reach the core as the
  // same three bytes before "Zip". The value stays text too, so "0150" keeps its leading zero
  // although the field is an integer.
  auto results = locator.geocodeAndWait({{"Street", "1 Main St"}, {mark + "Zip", "0150"}}, {}, SpatialReference());
  ASSERT_EQ(results.size(), 1);
  EXPECT_EQ(results[0]->address(), mark + "1 Main St");
  EXPECT_EQ(results[0]->attributes().value(mark + "Kind"), mark + mark + "house");
  const auto zip = geocoder->last_address.find(bom + "Zip");
  ASSERT_NE(zip, geocoder->last_address.end());
  EXPECT_EQ(zip->second, "0150");
  destroy(results);
}

// Megabytes become bytes by a factor of 1048576, held in 32 unsigned bits: 4095 gives 4293918720
// and still fits, while 4096 would give 4294967296 and is held to 4294967295. A negative limit
// gives the same bytes as 200.
TEST(Local_locator, memory_limit_is_held_to_the_core_count)
{
  struct Case {
    int megabytes;
    std::uint32_t bytes;
  };
  // 2047 and 2048 lie on either side of the largest signed 32-bit value, so arithmetic in a signed
  // int would fail on the second. The shift, about a billion megabytes, checks that huge values
  // are held and do not wrap round.
  const Case cases[] = {{200, 209715200u},   {2047, 2146435072u},    {2048, 2147483648u}, {4095, 4293918720u},
                        {4096, 4294967295u}, {1 << 30, 4294967295u}, {-1, 209715200u}};
  for (const auto& c : cases) {
    LocatorSettings settings;
    settings.setMemoryLimit(c.megabytes);
    EXPECT_EQ(Local_locator_impl::core_settings(settings).memory_limit, c.bytes) << c.megabytes;
  }
  LocatorSettings settings;
  settings.setPreloadDictionaries(true);
  const auto given = Local_locator_impl::core_settings(settings);
  EXPECT_TRUE(given.preload_dictionaries);
  // Only preloading was set, so these two flags show what fresh settings pass on. The moved-from
  // object below passes on the opposite of both.
  EXPECT_FALSE(given.cache_relations);
  EXPECT_TRUE(given.exclude_redundant_relations);
  LocatorSettings moved(std::move(settings));
  // Moved-from settings must still be readable. They give 419430400 bytes, which is 400 megabytes
  // and not the 200 of fresh settings.
  const auto empty = Local_locator_impl::core_settings(settings); // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(empty.memory_limit, 419430400u);
  EXPECT_TRUE(empty.preload_dictionaries);
  EXPECT_TRUE(empty.cache_relations);
  EXPECT_FALSE(empty.exclude_redundant_relations);
}

TEST(Local_locator, opened_from_files)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString data = QStringLiteral(GEOCODING_DATA_DIR) + "/";

  {
    // The log has to exist before the locator is built, since opening happens in the constructor
    // and a warning from there would otherwise be missed.
    Warning_log warnings;
    LocalLocator missing(folder.filePath("none.loc"));
    EXPECT_FALSE(missing.isValid());
    // A file that does not exist leaves the path empty and logs nothing. A file that exists but
    // fails to open, further down, keeps its path and logs one warning.
    EXPECT_EQ(missing.path(), "");
    EXPECT_EQ(missing.settings().memoryLimit(), 200);
    EXPECT_TRUE(missing.locatorServiceInfo().isEmpty());
    Error_log errors(missing);
    EXPECT_TRUE(missing.geocodeAndWait({{"a", "b"}}, {}, SpatialReference()).isEmpty());
    EXPECT_TRUE(missing.findAndWait(LocatorFindParameters("x")).isEmpty());
    EXPECT_EQ(missing.batchGeocodeAndWait({{{"a", "b"}}}, SpatialReference()), nullptr);
    EXPECT_EQ(missing.reverseGeocodeAndWait(Point(1, 2), 1, SpatialReference()), nullptr);
    const QString general = "general:Locator not initialized.:-1:";
    EXPECT_EQ(
        errors.order,
        QStringList({general, "geocode:Locator not initialized.:-1", general, "find:Locator not initialized.:-1",
                     general, "batch:Locator not initialized.:-1", general, "reverse:Locator not initialized.:-1"}));
    EXPECT_TRUE(warnings.lines().isEmpty());
  }

  // A real configuration beside its description file opens.
  QFile::copy(data + "locb_plain_locator.locb", folder.filePath("Town.locb"));
  QFile description(folder.filePath("Town.loc"));
  ASSERT_TRUE(description.open(QIODevice::WriteOnly));
  description.write("Description = Plain town\n");
  // Closing writes out the buffered text, so the locator opened below and the later copies of this
  // file see all of it.
  description.close();
  LocatorSettings settings;
  settings.setMemoryLimit(64);
  LocalLocator town(folder.filePath("Town.loc"), settings);
  EXPECT_TRUE(town.isValid());
  EXPECT_EQ(town.path(), folder.filePath("Town.loc"));
  EXPECT_EQ(town.settings().memoryLimit(), 64);
  const LocatorServiceInfo info = town.locatorServiceInfo();
  EXPECT_EQ(info.serviceDescription(), "Plain town");
  EXPECT_FALSE(info.spatialReference().isEmpty());
  EXPECT_FALSE(info.singleLineAddressField().isEmpty());

  // Files that exist but do not open keep their path and log why.
  QFile::copy(data + "locb_plain_locator_with_data.locb", folder.filePath("Data.locb"));
  QFile::copy(folder.filePath("Town.loc"), folder.filePath("Data.loc"));
  QFile corrupt(folder.filePath("Corrupt.loc"));
  ASSERT_TRUE(corrupt.open(QIODevice::WriteOnly));
  // No .locb file is put beside this one, so the failure comes from the .loc text alone.
  corrupt.write("CL.Locator = Gone\nCL.Gone.Name = Gone\n");
  corrupt.close();
  QFile garbage(folder.filePath("Garbage.locb"));
  ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
  garbage.write(QByteArray(300, '\x7f'));
  garbage.close();
  // The description is a copy of the one that opened above, so only the 300 garbage bytes in the
  // .locb can make this pair fail.
  QFile::copy(folder.filePath("Town.loc"), folder.filePath("Garbage.loc"));
  // A path that exists but cannot be read as a file: a folder, and a file
  // without read permission (root reads such a file, so it is only tried
  // under another user).
  ASSERT_TRUE(QDir(folder.path()).mkdir("Folder.loc"));
  std::vector<const char*> names{"Data.loc", "Corrupt.loc", "Garbage.loc", "Folder.loc"};
  if (::geteuid() != 0) {
    QFile::copy(folder.filePath("Town.loc"), folder.filePath("Locked.loc"));
    QFile::copy(data + "locb_plain_locator.locb", folder.filePath("Locked.locb"));
    // An empty permission set takes away all access, for the owner too. The temporary folder can
    // still be removed, because deleting a file needs rights on its folder and not on the file.
    ASSERT_TRUE(QFile::setPermissions(folder.filePath("Locked.loc"), QFileDevice::Permissions()));
    ASSERT_TRUE(QFile::setPermissions(folder.filePath("Locked.locb"), QFileDevice::Permissions()));
    names.push_back("Locked.loc");
  }
  for (const char* name : names) {
    // A new log for each name keeps the count at one; a shared log would add up the warnings of
    // earlier names.
    Warning_log warnings;
    LocalLocator broken(folder.filePath(name));
    EXPECT_FALSE(broken.isValid()) << name;
    EXPECT_EQ(broken.path(), folder.filePath(name));
    ASSERT_EQ(warnings.lines().size(), 1) << name;
    EXPECT_TRUE(warnings.lines()[0].startsWith("Geocode exception") || warnings.lines()[0].startsWith("Exception."))
        << warnings.lines()[0].toStdString();
  }
}

// The base class answers with empty values or null and logs one warning per call. The warnings are
// compared as a list, so their order must follow the calls, and the find must not send its
// complete signal.
TEST(Plain_locator, warns_and_does_no_work)
{
  Locator locator;
  QSignalSpy complete(&locator, &Locator::findComplete);
  Warning_log warnings;
  EXPECT_TRUE(locator.locatorServiceInfo().isEmpty());
  EXPECT_TRUE(locator.geocodeAndWait({{"a", "b"}}, {}, SpatialReference()).isEmpty());
  EXPECT_EQ(locator.batchGeocodeAndWait({}, SpatialReference()), nullptr);
  EXPECT_TRUE(locator.findAndWait(LocatorFindParameters("x")).isEmpty());
  EXPECT_EQ(locator.reverseGeocodeAndWait(Point(1, 2), 1, SpatialReference()), nullptr);
  EXPECT_EQ(warnings.lines(), QStringList({"Locator::locatorServiceInfo() called", "Locator::geocodeAndWait() called",
                                           "Locator::batchGeocodeAndWait() called", "Locator::findAndWait() called",
                                           "Locator::reverseGeocodeAndWait() called"}));
  EXPECT_EQ(complete.size(), 0);
}

// Exposes the connection set-up.
class Reconnected_locator : public LocalLocator {
public:
  explicit Reconnected_locator(std::shared_ptr<core::Geocoder> geocoder)
      : LocalLocator(new Local_locator_impl(std::move(geocoder)), nullptr)
  {
    // Repeated on purpose: if each call connected again, a single geocode would be announced more
    // than once and the counter in the test below would pass 1.
    initConnections();
    initConnections();
  }
};

TEST(Plain_locator, connections_are_made_once)
{
  auto geocoder = std::make_shared<Scripted_geocoder>();
  geocoder->answers["x"] = many(1);
  Reconnected_locator locator(geocoder);
  int seen = 0;
  QObject::connect(&locator, &Locator::geocodeComplete, [&](const QList<LocatorGeocodeResult*>&) { ++seen; });
  // The count is checked right after this call, because the complete signal is sent before
  // geocodeAndWait returns.
  auto results = locator.geocodeAndWait({{"Street", "x"}}, {}, SpatialReference());
  EXPECT_EQ(seen, 1);
  destroy(results);
}

} // namespace
