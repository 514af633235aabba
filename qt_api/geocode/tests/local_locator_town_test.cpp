// The on-device locator end to end: the address town's complete locator
// (description, configuration with its grammar, index) opened by path and
// asked as an application asks (geocode, find, batch, reverse geocode),
// every answer held to the town's table of records.
#include "address_locator_support.h"
#include "locator_error_log.h"

#include "qt_api/geometry/geometry_engine.h"
#include "qt_api/local_locator.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <limits>
#include <memory>

using namespace Gavlin;
using address_locator::Record;

namespace {

const Record& record(std::size_t i) { return address_locator::records().at(i); }

// Records spread over the table.
std::vector<std::size_t> sample(std::size_t count)
{
  std::vector<std::size_t> out;
  const std::size_t n = address_locator::records().size();
  for (std::size_t k = 0; k < count; ++k)
    out.push_back((k * 7919 + 13) % n);
  return out;
}

class Town_locator : public ::testing::Test {
protected:
  static void SetUpTestSuite()
  {
    ASSERT_EQ(address_locator::records().size(), 3000u);
    locator_ = new LocalLocator(address_locator::locator_path());
  }
  static void TearDownTestSuite()
  {
    delete locator_;
    locator_ = nullptr;
  }
  LocalLocator& locator() { return *locator_; }
  static LocalLocator* locator_;
};

LocalLocator* Town_locator::locator_ = nullptr;

// The fields every candidate and reverse answer carry, as the record has them.
void expect_fields_of(const QMap<QString, QString>& fields, const Record& r)
{
  EXPECT_EQ(fields.value("House"), r.house);
  EXPECT_EQ(fields.value("Prefix"), r.prefix);
  EXPECT_EQ(fields.value("Name"), r.name);
  EXPECT_EQ(fields.value("Type"), r.type);
  EXPECT_EQ(fields.value("City"), r.city);
  EXPECT_EQ(fields.value("Zip"), r.zip);
}

const Record* record_named(const QMap<QString, QString>& fields)
{
  for (const Record& r : address_locator::records())
    if (fields.value("House") == r.house && fields.value("Prefix") == r.prefix && fields.value("Name") == r.name &&
        fields.value("Type") == r.type && fields.value("City") == r.city && fields.value("Zip") == r.zip)
      return &r;
  return nullptr;
}

// A location an application can read: a point with coordinates, on the
// record's house segment.
void expect_point_on(const Point& location, const Record& r)
{
  EXPECT_EQ(location.geometryType(), GeometryType::Point);
  ASSERT_FALSE(std::isnan(location.x()));
  ASSERT_FALSE(std::isnan(location.y()));
  EXPECT_LT(r.distance_to(location.x(), location.y()), 1e-6);
}

TEST_F(Town_locator, opens_with_the_index_reference_and_fields)
{
  ASSERT_TRUE(locator().isValid());
  const LocatorServiceInfo info = locator().locatorServiceInfo();
  EXPECT_EQ(info.serviceDescription(), "Address town locator");
  EXPECT_EQ(info.spatialReference().wkid(), 32633);
  EXPECT_EQ(info.singleLineAddressField().name(), "SingleLine");
}

TEST_F(Town_locator, finds_every_sampled_record_first_with_a_full_score)
{
  for (std::size_t i : sample(40)) {
    const Record& r = record(i);
    SCOPED_TRACE(r.single_line().toStdString());
    for (int form = 0; form < 2; ++form) {
      QList<LocatorGeocodeResult*> found =
          form == 0 ? locator().findAndWait(LocatorFindParameters(r.single_line()))
                    : locator().geocodeAndWait({{"Address", r.single_line()}}, {}, SpatialReference());
      ASSERT_FALSE(found.isEmpty());
      const LocatorGeocodeResult* top = found.first();
      EXPECT_EQ(top->score(), 100);
      expect_fields_of(top->attributes(), r);
      expect_point_on(top->location(), r);
      EXPECT_EQ(top->spatialReference().wkid(), 32633);
      qDeleteAll(found);
    }
  }
}

TEST_F(Town_locator, batch_geocodes_each_address)
{
  QList<QMap<QString, QString>> addresses;
  const std::vector<std::size_t> picked = sample(5);
  for (std::size_t i : picked)
    addresses.append({{"Address", record(i).single_line()}});
  std::unique_ptr<BatchGeocodeResult> batch(locator().batchGeocodeAndWait(addresses, SpatialReference()));
  ASSERT_NE(batch, nullptr);
  // Each address's best candidate is among the batch's locations.
  for (std::size_t i : picked) {
    bool seen = false;
    for (const LocatorGeocodeResult* location : batch->locations())
      seen = seen || (location->score() == 100 && location->attributes().value("Name") == record(i).name &&
                      location->attributes().value("House") == record(i).house &&
                      location->attributes().value("City") == record(i).city);
    EXPECT_TRUE(seen) << record(i).single_line().toStdString();
  }
  // Every location lies on the house of the record it names.
  for (const LocatorGeocodeResult* location : batch->locations()) {
    const Record* named = record_named(location->attributes());
    ASSERT_NE(named, nullptr);
    expect_point_on(location->location(), *named);
  }
  qDeleteAll(batch->locations());
}

// The nearest record by a scan over the whole table.
std::size_t nearest(double x, double y, double* distance)
{
  std::size_t best = 0;
  *distance = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < address_locator::records().size(); ++i) {
    const double d = record(i).distance_to(x, y);
    if (d < *distance) {
      *distance = d;
      best = i;
    }
  }
  return best;
}

TEST_F(Town_locator, reverse_geocodes_to_the_nearest_record)
{
  int answered = 0;
  for (std::size_t i : sample(40)) {
    const Record& r = record(i);
    // Beside the middle of the house segment, off the street.
    const double x = (r.x0 + r.x1) / 2 + 3.0, y = (r.y0 + r.y1) / 2 + 2.0;
    double distance = 0;
    const Record& want = record(nearest(x, y, &distance));
    std::unique_ptr<LocatorReverseGeocodeResult> found(
        locator().reverseGeocodeAndWait(Point(x, y), 50.0, SpatialReference()));
    ASSERT_NE(found, nullptr) << x << " " << y;
    expect_fields_of(found->addressFields(), want);
    expect_point_on(found->location(), want);
    ++answered;
  }
  EXPECT_EQ(answered, 40);
}

// A point given in another reference than the locator's, with no output
// reference asked, is read where it lies: GeoConvert's latitude and
// longitude of points beside the houses find the nearest house.
TEST_F(Town_locator, reverse_geocodes_a_point_given_in_another_reference)
{
  std::ifstream in(address_locator::data_path("address_locator_geographic.txt").toStdString());
  int queries = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#')
      continue;
    std::istringstream cells(line);
    double x = 0, y = 0, latitude = 0, longitude = 0;
    cells >> x >> y >> latitude >> longitude;
    double distance = 0;
    const Record& want = record(nearest(x, y, &distance));
    std::unique_ptr<LocatorReverseGeocodeResult> found(
        locator().reverseGeocodeAndWait(Point(longitude, latitude, SpatialReference(4326)), 50.0, SpatialReference()));
    ASSERT_NE(found, nullptr) << line;
    expect_fields_of(found->addressFields(), want);
    EXPECT_EQ(found->spatialReference().wkid(), 32633);
    expect_point_on(found->location(), want);
    ++queries;
  }
  EXPECT_EQ(queries, 20);
}

// A search extent in latitude and longitude is read where it lies whether
// or not an output reference is asked: with none it is carried into the
// locator's own reference, as a reverse geocode's point is. Boxes of about
// 100 m around GeoConvert's latitude and longitude of points beside the
// houses keep each house; the same boxes a few kilometres off keep none.
TEST_F(Town_locator, finds_within_a_search_extent_given_in_another_reference)
{
  std::ifstream in(address_locator::data_path("address_locator_geographic.txt").toStdString());
  int queries = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#')
      continue;
    std::istringstream cells(line);
    double x = 0, y = 0, latitude = 0, longitude = 0;
    cells >> x >> y >> latitude >> longitude;
    double distance = 0;
    const Record& want = record(nearest(x, y, &distance));
    for (const SpatialReference& out : {SpatialReference(), SpatialReference(32633)}) {
      SCOPED_TRACE(line + (out.isEmpty() ? " without an output reference" : " into 32633"));
      for (const double shift : {0.0, 0.05}) {
        LocatorFindParameters p(want.single_line());
        p.setOutSR(out);
        p.setSearchExtent(Envelope(longitude - 0.0005 + shift, latitude - 0.0005, longitude + 0.0005 + shift,
                                   latitude + 0.0005, SpatialReference(4326)));
        QList<LocatorGeocodeResult*> found = locator().findAndWait(p);
        const bool kept = std::any_of(found.cbegin(), found.cend(), [&](const LocatorGeocodeResult* r) {
          return record_named(r->attributes()) == &want;
        });
        EXPECT_EQ(kept, shift == 0.0);
        if (shift == 0.0 && !found.isEmpty()) {
          EXPECT_EQ(found.first()->score(), 100);
          expect_point_on(found.first()->location(), want);
          EXPECT_EQ(found.first()->spatialReference().wkid(), 32633);
        }
        qDeleteAll(found);
      }
    }
    ++queries;
  }
  EXPECT_EQ(queries, 20);
}

// A search extent that lies wholly where the locator's reference cannot
// carry it (100 to 101 degrees east is beyond the reach of UTM 33's
// projection) holds none of its addresses: the find answers none, with or
// without an output reference, rather than searching the whole locator.
TEST_F(Town_locator, finds_nothing_in_an_extent_its_reference_cannot_hold)
{
  const Record& want = record(7);
  for (const SpatialReference& out : {SpatialReference(), SpatialReference(32633)}) {
    SCOPED_TRACE(out.isEmpty() ? "without an output reference" : "into 32633");
    LocatorFindParameters p(want.single_line());
    p.setOutSR(out);
    p.setSearchExtent(Envelope(100, -45, 101, -44, SpatialReference(4326)));
    Error_log errors(locator());
    QSignalSpy complete(&locator(), &Locator::findComplete);
    QList<LocatorGeocodeResult*> found = locator().findAndWait(p);
    EXPECT_TRUE(found.isEmpty());
    qDeleteAll(found);
    EXPECT_EQ(complete.size(), 1);
    EXPECT_TRUE(errors.order.isEmpty()) << errors.order.join('|').toStdString();
  }
}

// An output reference asked by an id no reference has is refused by every
// operation, with the operation's own error, instead of answering in the
// locator's reference.
TEST_F(Town_locator, refuses_an_unknown_output_reference)
{
  const SpatialReference unknown(999999);
  ASSERT_TRUE(unknown.isEmpty());
  const Record& r = record(0);
  Error_log errors(locator());
  EXPECT_TRUE(locator().geocodeAndWait({{"Address", r.single_line()}}, {}, unknown).isEmpty());
  LocatorFindParameters find(r.single_line());
  find.setOutSR(unknown);
  EXPECT_TRUE(locator().findAndWait(find).isEmpty());
  EXPECT_EQ(locator().batchGeocodeAndWait({{{"Address", r.single_line()}}}, unknown), nullptr);
  EXPECT_EQ(locator().reverseGeocodeAndWait(Point(r.x0, r.y0), 50.0, unknown), nullptr);
  const QString general = "general:Invalid output spatial reference.:-1:";
  EXPECT_EQ(errors.order, QStringList({general, "geocode:Invalid output spatial reference.:-1", general,
                                       "find:Invalid output spatial reference.:-1", general,
                                       "batch:Invalid output spatial reference.:-1", general,
                                       "reverse:Invalid output spatial reference.:-1"}));
}

// A latitude and longitude typed with their hemisphere letters in front
// give a candidate at that position, as GeoConvert reads the texts
// (ostrel/geocoding/tests/tools/coordinate_hemisphere_cases.py).
TEST_F(Town_locator, finds_typed_coordinates_with_leading_hemisphere_letters)
{
  std::ifstream in(address_locator::data_path("coordinate_hemisphere_cases.txt").toStdString());
  std::vector<std::pair<std::string, double>> latitudes, longitudes;
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> cells;
    std::stringstream cut(line);
    for (std::string cell; std::getline(cut, cell, '\t');)
      cells.push_back(cell);
    if (cells.size() != 3 || cells[2] == "refused")
      continue;
    (cells[0] == "lat" ? latitudes : longitudes).emplace_back(cells[1], std::stod(cells[2]));
  }
  ASSERT_GE(latitudes.size(), 20u);
  ASSERT_GE(longitudes.size(), 20u);
  for (std::size_t k = 0; k < 20; ++k) {
    const QString text = QString::fromStdString(latitudes[k].first + " " + longitudes[k].first);
    SCOPED_TRACE(text.toStdString());
    QList<LocatorGeocodeResult*> found = locator().findAndWait(LocatorFindParameters(text));
    ASSERT_FALSE(found.isEmpty());
    const Point at = found.first()->location();
    EXPECT_EQ(at.geometryType(), GeometryType::Point);
    EXPECT_NEAR(at.x(), longitudes[k].second, 1e-9);
    EXPECT_NEAR(at.y(), latitudes[k].second, 1e-9);
    EXPECT_EQ(found.first()->score(), 100);
    qDeleteAll(found);
  }
}

// A text of more words than a reading may nest (one parse level a word
// on the locator's word-run rule) is reported as cut short, not answered
// as if no such address existed.
TEST_F(Town_locator, reports_a_parse_cut_at_its_depth_limit)
{
  QStringList words;
  for (int i = 0; i < 5000; ++i)
    words << QStringLiteral("W%1").arg(i % 97);
  Error_log errors(locator());
  QSignalSpy complete(&locator(), &Locator::findComplete);
  EXPECT_TRUE(locator().findAndWait(LocatorFindParameters(words.join(' '))).isEmpty());
  EXPECT_EQ(complete.size(), 0);
  ASSERT_EQ(errors.order.size(), 2);
  EXPECT_TRUE(errors.order[1].startsWith("find:")) << errors.order[1].toStdString();
  EXPECT_TRUE(errors.order[1].contains("parse reached the limit of 4096 entries")) << errors.order[1].toStdString();
  // A short text on the same rule is no address, without an error.
  errors.order.clear();
  EXPECT_TRUE(locator().findAndWait(LocatorFindParameters("W1 W2 W3")).isEmpty());
  EXPECT_TRUE(errors.order.isEmpty()) << errors.order.join('|').toStdString();
}

// A grammar damaged into one whose rule nests itself twice before any text
// (one byte of the configuration changed: offset 1072, 13 to 12) opens, and
// a geocode on it ends within the parse's step budget with an error,
// instead of walking the rule's paths for minutes.
TEST(Town_locator_files, a_grammar_without_end_stops_at_the_step_budget)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QDir dir(folder.path());
  for (const char* extension : {".loc", ".locb", ".lox"})
    ASSERT_TRUE(QFile::copy(address_locator::data_path("address_locator") + extension,
                            dir.filePath(QStringLiteral("town") + extension)));
  {
    QFile file(dir.filePath("town.locb"));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek(1072));
    char byte = 0;
    ASSERT_TRUE(file.getChar(&byte));
    ASSERT_EQ(byte, 13);
    ASSERT_TRUE(file.seek(1072));
    ASSERT_TRUE(file.putChar(12));
  }
  LocalLocator damaged(dir.filePath("town.loc"));
  ASSERT_TRUE(damaged.isValid());
  Error_log errors(damaged);
  EXPECT_TRUE(damaged.geocodeAndWait({{"SingleLine", "101 Main St"}}, {}, SpatialReference()).isEmpty());
  ASSERT_EQ(errors.order.size(), 2) << errors.order.join('|').toStdString();
  EXPECT_TRUE(errors.order[1].contains("limit of 16777216 steps")) << errors.order[1].toStdString();
}

// A locator whose files are damaged does not open, and its warning line
// names the file and the part of it that would not read.
TEST(Town_locator_files, a_damaged_locator_names_the_file_and_part)
{
  const auto copy = [](const QDir& to) {
    for (const char* extension : {".loc", ".locb", ".lox"})
      QFile::copy(address_locator::data_path("address_locator") + extension,
                  to.filePath(QStringLiteral("town") + extension));
  };
  const auto cut = [](const QString& path, qint64 keep) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.resize(keep < 0 ? file.size() + keep : keep));
  };
  struct Case {
    const char* name;
    std::function<void(const QDir&)> damage;
    QStringList told;
  } cases[] = {
      {"last section cut",
       [&](const QDir& d) { cut(d.filePath("town.locb"), -12); },
       {"Geocode exception: ", "town.locb: its equivalency tables section cannot be read"}},
      {"header only",
       [&](const QDir& d) { cut(d.filePath("town.locb"), 6); },
       {"town.locb: its header cannot be read"}},
      {"no configuration", [](const QDir& d) { QFile::remove(d.filePath("town.locb")); }, {"town.locb"}},
      {"no index", [](const QDir& d) { QFile::remove(d.filePath("town.lox")); }, {"town.lox"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QDir dir(folder.path());
    copy(dir);
    c.damage(dir);
    Warning_log warnings;
    LocalLocator broken(dir.filePath("town.loc"));
    EXPECT_FALSE(broken.isValid());
    ASSERT_EQ(warnings.lines().size(), 1);
    for (const QString& part : c.told)
      EXPECT_TRUE(warnings.lines()[0].contains(part)) << warnings.lines()[0].toStdString();
  }
}

// Forward results are cut at the locator's "MinimumMatchScore" (90 unless
// its files say otherwise): an address with a misspelled street type scores
// 75 on this locator (the type weighs 0.5 of 6) and is not returned, until
// the description file lowers the threshold.
TEST(Town_locator_files, the_minimum_match_score_of_the_description_cuts_results)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QDir dir(folder.path());
  for (const char* extension : {".locb", ".lox"})
    QFile::copy(address_locator::data_path("address_locator") + extension,
                dir.filePath(QStringLiteral("town") + extension));
  QFile description(dir.filePath("town.loc"));
  ASSERT_TRUE(description.open(QIODevice::WriteOnly));
  description.write("Description = Lenient town\nMinimumMatchScore = 70\n");
  description.close();

  std::size_t at = 1234;
  while (record(at).type != "AVE" && record(at).type != "WAY")
    ++at;
  const Record& r = record(at);
  QString misspelled = r.type;
  misspelled[1] = QLatin1Char('X');
  const QString text = QStringList{r.house, r.prefix, r.name, misspelled, r.city, r.zip}.join(' ');
  SCOPED_TRACE(text.toStdString());

  LocalLocator strict(address_locator::locator_path());
  QList<LocatorGeocodeResult*> none = strict.findAndWait(LocatorFindParameters(text));
  EXPECT_TRUE(none.isEmpty()) << none.size();
  qDeleteAll(none);

  LocalLocator lenient(dir.filePath("town.loc"));
  ASSERT_TRUE(lenient.isValid());
  QList<LocatorGeocodeResult*> found = lenient.findAndWait(LocatorFindParameters(text));
  ASSERT_FALSE(found.isEmpty());
  EXPECT_EQ(found.first()->score(), 75);
  expect_fields_of(found.first()->attributes(), r);
  qDeleteAll(found);
}

} // namespace
