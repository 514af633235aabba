// The local geocode service against the project's own local-server program:
// the paths it stores, the data-file checks before a start, the preferred
// name of file and locator, the create form as the program's request log
// records it, and settings changed while it runs that only the next start
// sends; over a locator, the service as the online locator reads it.
#include "address_locator_support.h"
#include "local_service_request_log.h"
#include "test_data_dir.h"

#include "qt_api/local_geocode_service.h"
#include "qt_api/local_locator.h"
#include "qt_api/locator_service_info.h"
#include "qt_api/service_locator.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QSignalSpy>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

using namespace Gavlin;

using Local_geocode_service = gavlin_test::Local_service_request_log;

TEST_F(Local_geocode_service, stored_paths_and_emptiness)
{
  LocalGeocodeService service;
  EXPECT_TRUE(service.isEmpty());
  EXPECT_EQ(service.description(), QStringLiteral("LocalGeocodeService geodatabase= (status=NoStatus) locator= url="));
  // Neither class has a meta-object of its own.
  EXPECT_STREQ(service.metaObject()->className(), "Gavlin::LocalService");

  const QString streets = make_file(QStringLiteral("streets"));
  ASSERT_TRUE(QDir(canonical_dir()).mkdir(QStringLiteral("sub")));
  ASSERT_TRUE(QFile::link(streets, canonical_dir() + QStringLiteral("/link")));
  const QString missing = canonical_dir() + QStringLiteral("/sub/../none");
  const struct {
    QString given;
    QString stored;
  } paths[] = {
      {canonical_dir() + QStringLiteral("/sub/./../streets"), streets},
      {canonical_dir() + QStringLiteral("/link"), streets},
      {canonical_dir() + QStringLiteral("/sub/"), canonical_dir() + QStringLiteral("/sub")},
      {missing, missing},
      {QStringLiteral("relative/none"), QStringLiteral("relative/none")},
  };
  for (const auto& p : paths) {
    service.setPath(p.given);
    EXPECT_EQ(service.path(), p.stored) << p.given.toStdString();
    EXPECT_EQ(LocalGeocodeService(p.given, QStringLiteral("Addr")).path(), p.stored);
  }

  // Any of path, locator name and name makes a service not empty.
  LocalGeocodeService locator_only;
  locator_only.setLocatorName(QStringLiteral("Addr"));
  EXPECT_FALSE(locator_only.isEmpty());
  LocalGeocodeService both(streets, QStringLiteral("Addr"));
  EXPECT_FALSE(both.isEmpty());
  const LocalGeocodeService copy(both);
  both.clear();
  EXPECT_TRUE(both.isEmpty());
  EXPECT_TRUE(both.locatorName().isEmpty());
  EXPECT_EQ(copy.locatorName(), QStringLiteral("Addr"));
  EXPECT_EQ(copy.path(), streets);
}

TEST_F(Local_geocode_service, data_file_checks_fail_the_start_without_a_request)
{
  start_server();
  const QString missing = canonical_dir() + QStringLiteral("/none");
  const struct {
    QString path;
    QString expected;
  } cases[] = {
      {QString(), QStringLiteral("Path property is not set, cannot create a service.")},
      {missing, QStringLiteral("The file ") + missing + QStringLiteral(" does not exist.")},
  };
  for (const auto& c : cases) {
    for (const bool wait : {true, false}) {
      LocalGeocodeService service(c.path, QStringLiteral("Addr"));
      expect_refused_start(service, wait, c.expected);
    }
  }
  EXPECT_TRUE(create_bodies().isEmpty()) << create_bodies().join(QLatin1Char('\n')).toStdString();
}

TEST_F(Local_geocode_service, create_form_names_the_service_after_file_and_locator)
{
  start_server(QStringLiteral("--stale-end-point"));
  const QString base = Local_server_impl::instance()->base_url() + QStringLiteral("/services/");
  const struct {
    QString file;
    QString locator;
    QString name;
  } cases[] = {
      {QStringLiteral("streets"), QStringLiteral("Addr"), QStringLiteral("streetsAddr")},
      {QStringLiteral("streets.loc"), QStringLiteral("Addr"), QStringLiteral("streets.locAddr")},
      // An empty locator name is sent as it is.
      {QStringLiteral("places.loc"), QString(), QStringLiteral("places.loc")},
  };
  for (const auto& c : cases) {
    const QString file = make_file(c.file);
    LocalGeocodeService service(file, c.locator);
    QSignalSpy created(&service, &LocalService::serviceCreationSuccess);
    ASSERT_EQ(service.startAndWait(), LocalServiceStatus::Running) << service.error().what();
    EXPECT_EQ(created.count(), 1);
    // The second of the answer's two end points.
    EXPECT_EQ(service.url(), base + c.name + QStringLiteral("/GeocodeServer"));
    EXPECT_EQ(service.urlGeocodeService(), service.url());
    EXPECT_EQ(service.description(), QStringLiteral("LocalGeocodeService geodatabase=") + file +
                                         QStringLiteral(" (status=Running) locator=") + c.locator +
                                         QStringLiteral(" url=") + service.url());
    const QJsonObject description = description_at(service.url());
    EXPECT_EQ(description.value(QStringLiteral("locatorName")).toString(), c.locator);
    EXPECT_EQ(description.value(QStringLiteral("dataPath")).toString(), file);
    EXPECT_EQ(service.stopAndWait(), LocalServiceStatus::Stopped);
    ASSERT_FALSE(create_bodies().isEmpty());
    EXPECT_EQ(create_bodies().back(), QStringLiteral("filePath=") + file + QStringLiteral("&locator=") + c.locator +
                                          QStringLiteral("&name=") + c.name + QStringLiteral("&type=GeocodeServer"));
  }
}

// A locator name is one value of the create form, whatever it holds: it
// cannot add a create parameter nor override the service's type.
TEST_F(Local_geocode_service, a_locator_name_cannot_add_create_parameters)
{
  start_server();
  const QString file = make_file(QStringLiteral("streets"));
  const QString locator = QStringLiteral("Addr&type=MapServer&maxRecords=5+y");
  LocalGeocodeService service(file, locator);
  ASSERT_EQ(service.startAndWait(), LocalServiceStatus::Running) << service.error().what();
  EXPECT_TRUE(service.url().endsWith(QLatin1String("/GeocodeServer"))) << service.url().toStdString();
  EXPECT_EQ(description_at(service.url()).value(QStringLiteral("locatorName")).toString(), locator);
  EXPECT_EQ(service.stopAndWait(), LocalServiceStatus::Stopped);
  ASSERT_FALSE(create_bodies().isEmpty());
  const QUrlQuery form(create_bodies().back());
  EXPECT_EQ(form.allQueryItemValues(QStringLiteral("type")), QStringList{QStringLiteral("GeocodeServer")});
  EXPECT_FALSE(form.hasQueryItem(QStringLiteral("maxRecords")));
  EXPECT_EQ(form.queryItemValue(QStringLiteral("locator"), QUrl::FullyDecoded), locator);
}

// The service's name, made of the file's and the locator's, is one path
// segment of its URL whatever the locator name holds.
TEST_F(Local_geocode_service, a_locator_name_stays_one_segment_of_the_url)
{
  start_server();
  const QString file = make_file(QStringLiteral("streets"));
  for (const QString& locator : {QStringLiteral("A/B"), QStringLiteral("/../Addr"), QStringLiteral("A%2FB"),
                                 QStringLiteral("A b;c"), QStringLiteral("A?b#c")}) {
    SCOPED_TRACE(locator.toStdString());
    LocalGeocodeService service(file, locator);
    ASSERT_EQ(service.startAndWait(), LocalServiceStatus::Running) << service.error().what();
    const QUrl url(service.url());
    EXPECT_TRUE(url.path(QUrl::FullyEncoded)
                    .endsWith(QLatin1String("/services/") +
                              QUrl::toPercentEncoding(QStringLiteral("streets") + locator) +
                              QLatin1String("/GeocodeServer")))
        << service.url().toStdString();
    EXPECT_EQ(description_at(service.url()).value(QStringLiteral("locatorName")).toString(), locator);
    EXPECT_EQ(service.stopAndWait(), LocalServiceStatus::Stopped);
  }
}

TEST_F(Local_geocode_service, settings_changed_while_running_reach_the_next_start)
{
  start_server();
  const QString streets = make_file(QStringLiteral("streets"));
  const QString places = make_file(QStringLiteral("places"));
  LocalGeocodeService service(streets, QStringLiteral("Addr"));
  ASSERT_EQ(service.startAndWait(), LocalServiceStatus::Running) << service.error().what();
  const QString first_url = service.url();
  EXPECT_NO_THROW(service.setPath(places));
  EXPECT_NO_THROW(service.setLocatorName(QStringLiteral("Poi")));
  EXPECT_EQ(service.url(), first_url);
  EXPECT_EQ(service.stopAndWait(), LocalServiceStatus::Stopped);

  ASSERT_EQ(service.startAndWait(), LocalServiceStatus::Running) << service.error().what();
  EXPECT_TRUE(service.url().endsWith(QLatin1String("/services/placesPoi/GeocodeServer")))
      << service.url().toStdString();
  EXPECT_EQ(service.stopAndWait(), LocalServiceStatus::Stopped);
  const QStringList bodies = create_bodies();
  ASSERT_EQ(bodies.size(), 2);
  EXPECT_EQ(bodies.at(1),
            QStringLiteral("filePath=") + places + QStringLiteral("&locator=Poi&name=placesPoi&type=GeocodeServer"));
}

// A geocode service over the address town's locator answers as the locator
// itself does in-process: the same fields and reference in its
// description, the same candidates through the online locator, whether the
// address comes as one line or as the address fields.
TEST_F(Local_geocode_service, serves_its_locator_as_the_engine_answers_it_in_process)
{
  start_server();
  LocalGeocodeService service(address_locator::locator_path(), QStringLiteral("Town"));
  ASSERT_EQ(service.startAndWait(), LocalServiceStatus::Running) << service.error().what();
  LocalLocator local(address_locator::locator_path());
  ASSERT_TRUE(local.isValid());
  ServiceLocator online(service.url());

  const LocatorServiceInfo expected = local.locatorServiceInfo();
  const LocatorServiceInfo info = online.locatorServiceInfo();
  const auto field_texts = [](const QList<LocatorFieldInfo>& fields) {
    QStringList out;
    for (const LocatorFieldInfo& field : fields)
      out << field.toString();
    return out;
  };
  EXPECT_FALSE(expected.addressFields().isEmpty());
  EXPECT_EQ(field_texts(info.addressFields()), field_texts(expected.addressFields()));
  EXPECT_EQ(field_texts(info.candidateFields()), field_texts(expected.candidateFields()));
  EXPECT_EQ(info.singleLineAddressField().toString(), expected.singleLineAddressField().toString());
  EXPECT_EQ(info.singleLineAddressField().name(), QStringLiteral("SingleLine"));
  EXPECT_EQ(info.spatialReference().wkid(), 32633);
  EXPECT_EQ(info.serviceDescription(), expected.serviceDescription());

  const address_locator::Record& r = address_locator::records().at(1234);
  const struct {
    const char* form;
    QMap<QString, QString> address;
    QStringList out_fields;
  } cases[] = {
      {"single line", {{QStringLiteral("SingleLine"), r.single_line()}}, {}},
      {"address fields", {{QStringLiteral("Address"), r.single_line()}}, {}},
      {"chosen output fields",
       {{QStringLiteral("SingleLine"), r.single_line()}},
       {QStringLiteral("House"), QStringLiteral("City")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.form);
    const QList<LocatorGeocodeResult*> in_process =
        local.geocodeAndWait({{QStringLiteral("Address"), r.single_line()}}, c.out_fields, SpatialReference());
    const QList<LocatorGeocodeResult*> served = online.geocodeAndWait(c.address, c.out_fields, SpatialReference());
    ASSERT_FALSE(in_process.isEmpty());
    ASSERT_EQ(served.size(), in_process.size());
    const LocatorGeocodeResult& top = *served.first();
    EXPECT_EQ(top.score(), 100);
    EXPECT_EQ(top.address(), in_process.first()->address());
    EXPECT_EQ(top.attributes(), in_process.first()->attributes());
    if (c.out_fields.isEmpty()) {
      EXPECT_EQ(top.attributes().value(QStringLiteral("House")), r.house);
      EXPECT_EQ(top.attributes().value(QStringLiteral("Zip")), r.zip);
    } else {
      EXPECT_FALSE(top.attributes().contains(QStringLiteral("Zip")));
    }
    EXPECT_LT(r.distance_to(top.location().x(), top.location().y()), 1e-6);
    EXPECT_DOUBLE_EQ(top.location().x(), in_process.first()->location().x());
    EXPECT_DOUBLE_EQ(top.location().y(), in_process.first()->location().y());
    EXPECT_EQ(top.spatialReference().wkid(), 32633);
    qDeleteAll(in_process);
    qDeleteAll(served);
  }
  EXPECT_EQ(service.stopAndWait(), LocalServiceStatus::Stopped);
}

// A copy of the address town's locator as name in folder, with a
// description file of its own.
// The scores of the candidates the service finds for one line of address,
// best first; an empty `max_locations` sends no cut.
QList<int> candidate_scores(ServiceLocator& online, const QString& single_line, const QString& max_locations)
{
  QMap<QString, QString> address{{QStringLiteral("SingleLine"), single_line}};
  if (!max_locations.isEmpty())
    address.insert(QStringLiteral("maxLocations"), max_locations);
  const QList<LocatorGeocodeResult*> found = online.geocodeAndWait(address, {}, {});
  QList<int> out;
  for (const LocatorGeocodeResult* result : found)
    out << result->score();
  qDeleteAll(found);
  return out;
}

void copy_town_locator(const QString& folder, const QString& name, const QByteArray& description)
{
  ASSERT_TRUE(QDir().mkpath(folder));
  for (const char* extension : {".locb", ".lox"})
    ASSERT_TRUE(QFile::copy(address_locator::data_path("address_locator") + extension,
                            folder + QLatin1Char('/') + name + QLatin1String(extension)));
  QFile file(folder + QLatin1Char('/') + name + QStringLiteral(".loc"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(description);
}

// A locator named in a data folder: its own description file is the one
// read (this copy lowers the minimum match score, so a misspelled street
// type is found at 75); "maxLocations" and a request without an address.
// A locator name is one file name in the data folder, so one that climbs
// out of it or into a sub-folder names no locator and the service keeps its
// fixed description.
TEST_F(Local_geocode_service, a_locator_named_in_a_data_folder_and_its_requests)
{
  start_server();
  const QString folder = canonical_dir() + QStringLiteral("/town");
  ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/sub")));
  copy_town_locator(folder, QStringLiteral("lenient"), "Description = Lenient town\nMinimumMatchScore = 70\n");

  LocalGeocodeService by_name(folder, QStringLiteral("lenient"));
  ASSERT_EQ(by_name.startAndWait(), LocalServiceStatus::Running) << by_name.error().what();
  ServiceLocator online(by_name.url());
  EXPECT_EQ(online.locatorServiceInfo().serviceDescription(), QStringLiteral("Lenient town"));
  const address_locator::Record& r = address_locator::records().at(1544);
  ASSERT_EQ(r.type, QStringLiteral("LN"));
  const QString misspelled = QStringList{r.house, r.prefix, r.name, QStringLiteral("LX"), r.city, r.zip}.join(' ');
  const auto scores = [&online, &misspelled](const QString& max_locations) {
    return candidate_scores(online, misspelled, max_locations);
  };
  EXPECT_EQ(scores(QString()), QList<int>{75});
  // Not a positive number: every candidate.
  for (const QString& max_locations :
       {QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("-3"), QStringLiteral("two")})
    EXPECT_EQ(scores(max_locations), QList<int>{75}) << max_locations.toStdString();

  QSignalSpy errors(&online, qOverload<const ServiceError&>(&Locator::geocodeError));
  EXPECT_TRUE(online.geocodeAndWait({{QStringLiteral("Nothing"), misspelled}}, {}, {}).isEmpty());
  ASSERT_EQ(errors.count(), 1);
  EXPECT_EQ(errors.at(0).at(0).value<ServiceError>().message(), QStringLiteral("No address was given."));
  EXPECT_EQ(by_name.stopAndWait(), LocalServiceStatus::Stopped);

  // Such names come here only through another client's create form: the
  // service's own name, made from them, would not be one URL step.
  const QString base = Local_server_impl::instance()->base_url();
  const struct {
    QString data;
    QString locator;
  } climbing[] = {
      {canonical_dir(), QStringLiteral("town/lenient")},
      {folder + QStringLiteral("/sub"), QStringLiteral("../lenient")},
      {folder, QStringLiteral("./lenient")},
  };
  for (const auto& c : climbing) {
    SCOPED_TRACE(c.locator.toStdString());
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("filePath"), c.data);
    form.addQueryItem(QStringLiteral("locator"), c.locator);
    form.addQueryItem(QStringLiteral("name"), QStringLiteral("climbing"));
    form.addQueryItem(QStringLiteral("type"), QStringLiteral("GeocodeServer"));
    const QJsonObject created = answer_at(QUrl(base + QStringLiteral("/admin/createService")), &form);
    ASSERT_EQ(created.value(QStringLiteral("name")).toString(), QStringLiteral("climbing"));
    const QJsonObject description = description_at(base + QStringLiteral("/services/climbing/GeocodeServer"));
    EXPECT_EQ(description.value(QStringLiteral("locatorName")).toString(), c.locator);
    EXPECT_TRUE(description.value(QStringLiteral("addressFields")).toArray().isEmpty());
  }
}

// Locations come in the reference the request asks for ("outSR"), and the
// answer names it: GeoConvert's and cs2cs's figures of the houses' points,
// which the locator keeps in UTM zone 33 north. The service also reads a
// reference's JSON and refuses one it does not know instead of answering in
// its own.
TEST_F(Local_geocode_service, answers_in_the_asked_spatial_reference)
{
  start_server();
  LocalGeocodeService service(address_locator::locator_path(), QStringLiteral("Town"));
  ASSERT_EQ(service.startAndWait(), LocalServiceStatus::Running) << service.error().what();
  ServiceLocator online(service.url());

  QFile file(QStringLiteral(GAVLIN_TEST_DATA_DIR "/town_house_points.txt"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
  int rows = 0;
  while (!file.atEnd()) {
    const QString line = QString::fromUtf8(file.readLine()).trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
      continue;
    const QStringList cells = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    ASSERT_EQ(cells.size(), 5) << line.toStdString();
    const address_locator::Record& r = address_locator::records().at(cells.at(0).toULong());
    const struct {
      int wkid;
      double x, y, tolerance;
    } asked[] = {
        {4326, cells.at(2).toDouble(), cells.at(1).toDouble(), 1e-9},
        {3857, cells.at(3).toDouble(), cells.at(4).toDouble(), 1e-3},
    };
    for (const auto& a : asked) {
      SCOPED_TRACE(line.toStdString() + " in " + std::to_string(a.wkid));
      const QList<LocatorGeocodeResult*> found =
          online.geocodeAndWait({{QStringLiteral("SingleLine"), r.single_line()}}, {}, SpatialReference(a.wkid));
      ASSERT_EQ(found.size(), 1);
      EXPECT_EQ(found.first()->score(), 100);
      EXPECT_EQ(found.first()->spatialReference().wkid(), a.wkid);
      EXPECT_NEAR(found.first()->location().x(), a.x, a.tolerance);
      EXPECT_NEAR(found.first()->location().y(), a.y, a.tolerance);
      qDeleteAll(found);
    }
    ++rows;
  }
  EXPECT_EQ(rows, 5);

  const address_locator::Record& r = address_locator::records().at(0);
  const auto answer = [&service, &r](const QString& out_sr) {
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("SingleLine"), r.single_line());
    query.addQueryItem(QStringLiteral("outSR"), out_sr);
    query.addQueryItem(QStringLiteral("f"), QStringLiteral("json"));
    QUrl url(service.url() + QStringLiteral("/findAddressCandidates"));
    url.setQuery(query);
    return answer_at(url);
  };
  const QJsonObject json = answer(QStringLiteral(R"({"wkid":4326})"));
  EXPECT_EQ(json.value(QStringLiteral("spatialReference")).toObject().value(QStringLiteral("wkid")).toInt(), 4326);
  const QJsonArray candidates = json.value(QStringLiteral("candidates")).toArray();
  ASSERT_EQ(candidates.size(), 1);
  EXPECT_NEAR(
      candidates.at(0).toObject().value(QStringLiteral("location")).toObject().value(QStringLiteral("y")).toDouble(),
      36.17509200243319, 1e-9);
  for (const QString& unknown :
       {QStringLiteral("999999"), QStringLiteral(R"({"wkid":999999})"), QStringLiteral("utm")}) {
    SCOPED_TRACE(unknown.toStdString());
    const QJsonObject refused = answer(unknown);
    EXPECT_FALSE(refused.contains(QStringLiteral("candidates")));
    EXPECT_EQ(refused.value(QStringLiteral("error")).toObject().value(QStringLiteral("code")).toInt(), 400);
  }
  EXPECT_EQ(service.stopAndWait(), LocalServiceStatus::Stopped);
}

// "maxLocations" keeps the best candidates, in the engine's order: a copy of
// the town's locator that accepts weak matches answers an address with its
// house and nineteen weaker ones.
TEST_F(Local_geocode_service, max_locations_keeps_the_best_candidates)
{
  start_server();
  const QString folder = canonical_dir() + QStringLiteral("/town");
  copy_town_locator(folder, QStringLiteral("wide"), "Description = Wide town\nMinimumMatchScore = 30\n");
  LocalGeocodeService service(folder, QStringLiteral("wide"));
  ASSERT_EQ(service.startAndWait(), LocalServiceStatus::Running) << service.error().what();
  ServiceLocator online(service.url());
  const address_locator::Record& r = address_locator::records().at(1544);
  const auto scores = [&online, &r](const QString& max_locations) {
    return candidate_scores(online, r.single_line(), max_locations);
  };
  const QList<int> all = scores(QString());
  ASSERT_EQ(all.size(), 20);
  EXPECT_EQ(all.first(), 100);
  const struct {
    QString max_locations;
    int count;
  } cases[] = {
      {QStringLiteral("1"), 1},   {QStringLiteral("3"), 3},  {QStringLiteral("19"), 19}, {QStringLiteral("20"), 20},
      {QStringLiteral("25"), 20}, {QStringLiteral("0"), 20}, {QStringLiteral("-3"), 20}, {QStringLiteral("two"), 20},
  };
  for (const auto& c : cases)
    EXPECT_EQ(scores(c.max_locations), all.mid(0, c.count)) << c.max_locations.toStdString();
  EXPECT_EQ(service.stopAndWait(), LocalServiceStatus::Stopped);
}

} // namespace
