// The locators from QML: the online locator over the local test service
// (addresses sent as text, the refused second geocode, results that
// outlive the next answer, batch elements that are no map, a replaced
// locator's running operations ended and its answers dropped), the
// on-device locator rebuilt for every path and settings assignment, and
// the value wrappers' caches and list accessors.
#include "declaring_test.h"
#include "local_service.h"
#include "test_data_dir.h"

#include <TorvikRuntimeLib/CommonTypes/qml_user_credentials.h>
#include <TorvikRuntimeLib/Geocode/qml_locator.h>
#include <TorvikRuntimeLib/Geocode/qml_locator_values.h>
#include <TorvikRuntimeUtilityLib/Utility/file_utility.h>

#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>

#include <functional>

#include <qt_api/service_locator.h>

using namespace Quenfel_test;
using Gavlin_test::Http_response;

namespace {

const QByteArray candidates_reply = R"({"spatialReference":{"wkid":4326},"candidates":[
  {"address":"1 Main St","location":{"x":10,"y":60},"score":100,"attributes":{"Loc_name":"Town","Rank":20}}]})";
const QByteArray batch_reply =
    R"({"locations":[{"address":"a","score":90},{"address":"b","score":80}],"spatialReference":{"wkid":4326}})";
const QByteArray reverse_reply = R"({"address":{"Street":"1 Main St"},"location":{"x":10,"y":60}})";
const QByteArray description_reply = R"({"serviceDescription":"Town",
  "addressFields":[{"name":"Street"},{"name":"City"},{"name":"Zip"}],"locatorProperties":{"MaxBatchSize":1000}})";

class Quenfel_service_locator : public Declaring_test {
protected:
  void SetUp() override
  {
    Declaring_test::SetUp();
    ASSERT_TRUE(http_.start_on_own_thread());
    Http_response reply = Http_response::json(candidates_reply);
    reply.delay_ms = 50;
    http_.route(QStringLiteral("/geo/findAddressCandidates"), reply);
    http_.route(QStringLiteral("/geo/geocodeAddresses"), Http_response::json(batch_reply));
    http_.route(QStringLiteral("/geo/reverseGeocode"), Http_response::json(reverse_reply));
    http_.route(QStringLiteral("/geo"), Http_response::json(description_reply));
  }

  std::unique_ptr<QmlServiceLocator> declareLocator()
  {
    auto locator = declare<QmlServiceLocator>(QStringLiteral("ServiceLocator {}"));
    locator->setUrl(http_.url(QStringLiteral("/geo")));
    return locator;
  }

  Gavlin_test::Local_service http_;
};

TEST_F(Quenfel_service_locator, geocode_sends_texts_and_refuses_a_second_start)
{
  auto locator = declareLocator();
  EXPECT_EQ(eval(locator.get(), "geocodeResults.length").toInt(), 0);
  EXPECT_EQ(eval(locator.get(), "findResults.length").toInt(), 0);
  EXPECT_TRUE(eval(locator.get(), "reverseGeocodeResult === null").toBool());
  QSignalSpy status(locator.get(), &QmlLocator::geocodeStatusChanged);
  Log_capture log;
  eval(locator.get(),
       "geocode({Street: '1 Main St', Zip: 150, Unit: 2.5}, [], null); geocode({Street: 'x'}, [], null)");
  EXPECT_EQ(log.count(QStringLiteral("There is a geocode operation currently in progress. Please try again after the "
                                     "current operation completes.")),
            1);
  // InProgress shows only through the value: the signal waits for the answer.
  EXPECT_EQ(locator->geocodeStatus(), QmlEnums::GeocodeStatusInProgress);
  EXPECT_EQ(status.size(), 0);
  ASSERT_TRUE(status.wait(5000));
  EXPECT_EQ(locator->geocodeStatus(), QmlEnums::GeocodeStatusCompleted);
  const auto requests = http_.log_of(QStringLiteral("/geo/findAddressCandidates"));
  ASSERT_EQ(requests.size(), 1);
  EXPECT_EQ(requests[0].item(QStringLiteral("Zip")), QStringLiteral("150"));
  EXPECT_EQ(requests[0].item(QStringLiteral("Unit")), QStringLiteral("2.5"));

  EXPECT_EQ(eval(locator.get(), "geocodeResults[0].address").toString(), QStringLiteral("1 Main St"));
  EXPECT_EQ(eval(locator.get(), "geocodeResults[0].score").toInt(), 100);
  EXPECT_EQ(eval(locator.get(), "typeof geocodeResults[0].attributes.Rank").toString(), QStringLiteral("string"));
  EXPECT_EQ(eval(locator.get(), "geocodeResults[0].spatialReference.wkid").toInt(), 4326);

  // A result QML holds stays readable after the next answer.
  std::unique_ptr<QObject> held(eval(locator.get(), "geocodeResults[0]").value<QObject*>());
  ASSERT_TRUE(held);
  QQmlEngine::setObjectOwnership(held.get(), QQmlEngine::CppOwnership);
  eval(locator.get(), "geocode({Street: 'again'}, ['Loc_name'], null)");
  ASSERT_TRUE(status.wait(5000));
  EXPECT_EQ(held->property("address").toString(), QStringLiteral("1 Main St"));
  EXPECT_EQ(http_.log_of(QStringLiteral("/geo/findAddressCandidates"))[1].item(QStringLiteral("outFields")),
            QStringLiteral("Loc_name"));
}

// A locator whose url QML set keeps its credentials as the wrapper's
// child, and the wrapper going while a geocode runs waits for the worker
// before they go, where Qt deleted them first and the worker sent with
// freed ones. The service refuses the address, so that no result is left
// waiting for a locator that is gone.
TEST_F(Quenfel_service_locator, a_wrapper_destroyed_while_it_geocodes_outlives_the_worker)
{
  http_.route(QStringLiteral("/refusing/findAddressCandidates"),
              Http_response::json(R"({"error":{"code":400,"message":"Invalid address."}})"));
  for (int round = 0; round < 5; ++round) {
    auto locator = declare<QmlServiceLocator>(QStringLiteral("ServiceLocator {}"));
    locator->setUrl(http_.url(QStringLiteral("/refusing")));
    eval(locator.get(), "geocode({Street: '1 Main St'}, [], null)");
    EXPECT_EQ(locator->geocodeStatus(), QmlEnums::GeocodeStatusInProgress);
    locator.reset();
    QCoreApplication::processEvents();
  }
}

// The candidates an answering service sends while the wrapper goes reach
// no wrapper: they are freed with the queued answer, where they were left
// behind (the leak checker reports any).
TEST_F(Quenfel_service_locator, answers_no_wrapper_receives_leave_no_results)
{
  for (int round = 0; round < 3; ++round) {
    auto locator = declareLocator();
    eval(locator.get(), "geocode({Street: '1 Main St'}, [], null)");
    locator.reset();
    QCoreApplication::processEvents();
  }
}

// A locator replaced while it finds and geocodes ends both: the statuses
// return to ready with a notice, the next geocode runs on the new locator,
// and the old locator's answers are dropped (and freed: the leak checker
// reports any), where the wrapper stayed in progress for good and refused
// every later geocode.
TEST_F(Quenfel_service_locator, replacing_the_locator_ends_what_it_was_running)
{
  http_.route(QStringLiteral("/other/findAddressCandidates"),
              Http_response::json(R"({"spatialReference":{"wkid":4326},"candidates":[
                  {"address":"2 Side St","location":{"x":11,"y":61},"score":90}]})"));
  const struct {
    const char* what;
    std::function<void(QmlServiceLocator&)> replace;
    const char* answer;
  } cases[] = {
      {"a new url", [this](QmlServiceLocator& l) { l.setUrl(http_.url(QStringLiteral("/other"))); }, "2 Side St"},
      {"the same url", [this](QmlServiceLocator& l) { l.setUrl(http_.url(QStringLiteral("/geo"))); }, "1 Main St"},
      {"credentials", [](QmlServiceLocator& l) { l.setCredentials(nullptr); }, "1 Main St"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto locator = declareLocator();
    auto parameters = declare<QmlLocatorFindParameters>(QStringLiteral("LocatorFindParameters { text: 'Main' }"));
    QSignalSpy geocoded(locator.get(), &QmlLocator::geocodeStatusChanged);
    QSignalSpy found(locator.get(), &QmlLocator::findStatusChanged);
    eval(locator.get(), "geocode({Street: '1 Main St'}, [], null)");
    locator->find(parameters.get());
    ASSERT_EQ(locator->geocodeStatus(), QmlEnums::GeocodeStatusInProgress);
    ASSERT_EQ(locator->findStatus(), QmlEnums::FindStatusInProgress);
    c.replace(*locator);
    EXPECT_EQ(locator->geocodeStatus(), QmlEnums::GeocodeStatusReady);
    EXPECT_EQ(locator->findStatus(), QmlEnums::FindStatusReady);
    EXPECT_EQ(geocoded.size(), 1);
    EXPECT_EQ(found.size(), 1);

    Log_capture log;
    eval(locator.get(), "geocode({Street: 'again'}, [], null)");
    EXPECT_FALSE(log.contains(QStringLiteral("operation currently in progress")));
    EXPECT_EQ(locator->geocodeStatus(), QmlEnums::GeocodeStatusInProgress);
    ASSERT_TRUE(geocoded.wait(5000));
    EXPECT_EQ(locator->geocodeStatus(), QmlEnums::GeocodeStatusCompleted);
    // Every answer the old locator still sends goes nowhere.
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(10000));
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(geocoded.size(), 2);
    EXPECT_EQ(found.size(), 1);
    EXPECT_EQ(locator->findStatus(), QmlEnums::FindStatusReady);
    EXPECT_EQ(eval(locator.get(), "geocodeResults.length").toInt(), 1);
    EXPECT_EQ(eval(locator.get(), "geocodeResults[0].address").toString(), QString::fromLatin1(c.answer));
  }
}

// A script that answers the end of one operation by starting another finds
// every operation of the replaced locator over already: the find's notice
// came while the geocode still showed in progress, so a geocode started
// from it was refused and the wrapper ended up ready with nothing running.
TEST_F(Quenfel_service_locator, a_script_told_of_one_ended_operation_can_start_another)
{
  auto locator = declareLocator();
  auto parameters = declare<QmlLocatorFindParameters>(QStringLiteral("LocatorFindParameters { text: 'Main' }"));
  eval(locator.get(), "geocode({Street: '1 Main St'}, [], null)");
  locator->find(parameters.get());
  QmlLocator* const wrapper = locator.get();
  int started = 0;
  QObject::connect(wrapper, &QmlLocator::findStatusChanged, wrapper, [this, wrapper, &started] {
    if (wrapper->findStatus() == QmlEnums::FindStatusReady && started++ == 0)
      eval(wrapper, "geocode({Street: 'again'}, [], null)");
  });
  QSignalSpy geocoded(wrapper, &QmlLocator::geocodeStatusChanged);
  Log_capture log;
  locator->setUrl(http_.url(QStringLiteral("/geo")));
  EXPECT_EQ(started, 1);
  EXPECT_FALSE(log.contains(QStringLiteral("operation currently in progress")));
  EXPECT_EQ(locator->geocodeStatus(), QmlEnums::GeocodeStatusInProgress);
  ASSERT_TRUE(geocoded.wait(5000));
  EXPECT_EQ(locator->geocodeStatus(), QmlEnums::GeocodeStatusCompleted);
  ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(10000));
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(eval(wrapper, "geocodeResults.length").toInt(), 1);
}

// Credentials QML hands over and frees while the locator keeps them leave
// it credentials of its own: the next geocode asks without them and is
// answered, where it sent with the freed ones (the address checker reports
// a use after free).
TEST_F(Quenfel_service_locator, credentials_qml_frees_leave_the_locator_its_own)
{
  auto locator = declareLocator();
  const QString url = locator->url();
  auto credentials =
      declare<QmlUserCredentials>(QStringLiteral("UserCredentials { userName: \"a\"; password: \"b\" }"));
  ASSERT_TRUE(credentials);
  locator->setCredentials(credentials.get());
  credentials.reset();
  QSignalSpy status(locator.get(), &QmlLocator::geocodeStatusChanged);
  eval(locator.get(), "geocode({Street: '1 Main St'}, [], null)");
  ASSERT_TRUE(status.wait(5000));
  EXPECT_EQ(locator->geocodeStatus(), QmlEnums::GeocodeStatusCompleted);
  EXPECT_EQ(locator->url(), url);
  const auto* service = qobject_cast<const Gavlin::ServiceLocator*>(locator->rtLocator());
  ASSERT_NE(service, nullptr);
  EXPECT_NE(service->credentials(), nullptr);
}

// Credentials a script sets again from the notice that setting credentials
// sends (the running geocode ends) are the ones watched: freed by QML, they
// leave the locator credentials of its own, and the first ones, no longer
// the locator's, replace nothing when they go. The watch stayed on the
// first ones and the next geocode sent with the freed second ones (the
// address checker reports a use after free).
TEST_F(Quenfel_service_locator, credentials_set_again_from_the_notice_are_the_ones_watched)
{
  auto locator = declareLocator();
  auto first = declare<QmlUserCredentials>(QStringLiteral("UserCredentials { userName: \"a\"; password: \"b\" }"));
  auto second = declare<QmlUserCredentials>(QStringLiteral("UserCredentials { userName: \"c\"; password: \"d\" }"));
  ASSERT_TRUE(first && second);
  QmlServiceLocator* const wrapper = locator.get();
  QmlUserCredentials* const again = second.get();
  int told = 0;
  QObject::connect(wrapper, &QmlLocator::geocodeStatusChanged, wrapper, [wrapper, again, &told] {
    if (told++ == 0)
      wrapper->setCredentials(again);
  });
  eval(wrapper, "geocode({Street: '1 Main St'}, [], null)");
  wrapper->setCredentials(first.get());
  ASSERT_EQ(told, 1);
  const Gavlin::Locator* holding = wrapper->rtLocator();
  second.reset();
  const Gavlin::Locator* own = wrapper->rtLocator();
  EXPECT_NE(own, holding) << "the freed credentials' locator is replaced";
  first.reset();
  EXPECT_EQ(wrapper->rtLocator(), own) << "credentials the locator no longer holds replace nothing";

  QSignalSpy status(wrapper, &QmlLocator::geocodeStatusChanged);
  eval(wrapper, "geocode({Street: '1 Main St'}, [], null)");
  ASSERT_TRUE(status.wait(5000));
  EXPECT_EQ(wrapper->geocodeStatus(), QmlEnums::GeocodeStatusCompleted);
  const auto* service = qobject_cast<const Gavlin::ServiceLocator*>(wrapper->rtLocator());
  ASSERT_NE(service, nullptr);
  EXPECT_NE(service->credentials(), nullptr);
}

// Batch and reverse geocodes never show in progress, yet a script waits for
// their notice as for the others': a locator replaced while they run tells
// each of them over, back to ready, where their answers were dropped with
// no notice at all. One that already answered is not told again, and the
// next ones run on the new locator.
TEST_F(Quenfel_service_locator, replacing_the_locator_tells_its_running_batch_and_reverse_geocodes_over)
{
  const struct {
    const char* what;
    std::function<void(QmlServiceLocator&)> replace;
  } cases[] = {
      {"a new url", [this](QmlServiceLocator& l) { l.setUrl(http_.url(QStringLiteral("/geo"))); }},
      {"credentials", [](QmlServiceLocator& l) { l.setCredentials(nullptr); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto locator = declareLocator();
    QSignalSpy batch(locator.get(), &QmlLocator::batchGeocodeStatusChanged);
    QSignalSpy reverse(locator.get(), &QmlLocator::reverseGeocodeStatusChanged);
    eval(locator.get(), "batchGeocode([{Street: 'a'}], null); reverseGeocode(null, 10, null); "
                        "reverseGeocode(null, 20, null)");
    c.replace(*locator);
    EXPECT_EQ(batch.size(), 1);
    EXPECT_EQ(reverse.size(), 1) << "told once for both";
    EXPECT_EQ(locator->batchGeocodeStatus(), QmlEnums::BatchGeocodeStatusReady);
    EXPECT_EQ(locator->reverseGeocodeStatus(), QmlEnums::ReverseGeocodeStatusReady);

    eval(locator.get(), "batchGeocode([{Street: 'a'}], null); reverseGeocode(null, 10, null)");
    ASSERT_TRUE(batch.size() > 1 || batch.wait(5000));
    ASSERT_TRUE(reverse.size() > 1 || reverse.wait(5000));
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(10000));
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(batch.size(), 2) << "the replaced locator's answer is dropped";
    EXPECT_EQ(reverse.size(), 2);
    EXPECT_EQ(locator->batchGeocodeStatus(), QmlEnums::BatchGeocodeStatusCompleted);
    EXPECT_EQ(locator->reverseGeocodeStatus(), QmlEnums::ReverseGeocodeStatusCompleted);
    EXPECT_EQ(eval(locator.get(), "batchGeocodeResult.locations.length").toInt(), 2);

    c.replace(*locator);
    EXPECT_EQ(batch.size(), 2) << "nothing was running";
    EXPECT_EQ(reverse.size(), 2);
    EXPECT_EQ(locator->batchGeocodeStatus(), QmlEnums::BatchGeocodeStatusCompleted);
    EXPECT_EQ(locator->reverseGeocodeStatus(), QmlEnums::ReverseGeocodeStatusCompleted);
  }
}

// The online locator sends no request and no signal for empty find
// parameters: the wrapper's find ends at once with nothing found, where it
// stayed in progress and refused every later find.
TEST_F(Quenfel_service_locator, a_find_of_empty_parameters_is_over_at_once)
{
  auto locator = declareLocator();
  QSignalSpy found(locator.get(), &QmlLocator::findStatusChanged);
  auto empty = declare<QmlLocatorFindParameters>(QStringLiteral("LocatorFindParameters {}"));
  for (QmlLocatorFindParameters* parameters : {static_cast<QmlLocatorFindParameters*>(nullptr), empty.get()}) {
    SCOPED_TRACE(parameters ? "empty parameters" : "no parameters");
    found.clear();
    locator->find(parameters);
    EXPECT_EQ(locator->findStatus(), QmlEnums::FindStatusCompleted);
    EXPECT_EQ(found.size(), 1);
    EXPECT_EQ(eval(locator.get(), "findResults.length").toInt(), 0);
  }

  http_.route(QStringLiteral("/geo/find"), Http_response::json(R"({"spatialReference":{"wkid":4326},"locations":[
      {"name":"1 Main St","extent":{"xmin":9,"ymin":59,"xmax":11,"ymax":61},
       "feature":{"geometry":{"x":10,"y":60},"attributes":{"Score":100}}}]})"));
  auto parameters = declare<QmlLocatorFindParameters>(QStringLiteral("LocatorFindParameters { text: 'Main' }"));
  found.clear();
  locator->find(parameters.get());
  EXPECT_EQ(locator->findStatus(), QmlEnums::FindStatusInProgress);
  ASSERT_TRUE(found.wait(5000));
  EXPECT_EQ(locator->findStatus(), QmlEnums::FindStatusCompleted);
  EXPECT_EQ(eval(locator.get(), "findResults.length").toInt(), 1);
}

TEST_F(Quenfel_service_locator, batch_reverse_and_description)
{
  auto locator = declareLocator();
  QSignalSpy batch(locator.get(), &QmlLocator::batchGeocodeStatusChanged);
  eval(locator.get(), "batchGeocode([{Street: 'a', Zip: 7}, 'not a map'], null)");
  EXPECT_EQ(locator->batchGeocodeStatus(), QmlEnums::BatchGeocodeStatusReady) << "no status change on the start";
  ASSERT_TRUE(batch.wait(5000));
  EXPECT_EQ(locator->batchGeocodeStatus(), QmlEnums::BatchGeocodeStatusCompleted);
  const auto sent = QJsonDocument::fromJson(
      http_.log_of(QStringLiteral("/geo/geocodeAddresses"))[0].item(QStringLiteral("addresses")).toUtf8());
  EXPECT_EQ(sent, QJsonDocument::fromJson(R"({"records":[{"attributes":{"OBJECTID":0,"Street":"a","Zip":"7"}},
                                                          {"attributes":{"OBJECTID":1}}]})"));
  EXPECT_EQ(eval(locator.get(), "batchGeocodeResult.locations.length").toInt(), 2);
  EXPECT_EQ(eval(locator.get(), "batchGeocodeResult.locations[1].address").toString(), QStringLiteral("b"));

  QSignalSpy reverse(locator.get(), &QmlLocator::reverseGeocodeStatusChanged);
  eval(locator.get(), "reverseGeocode(null, 10, null)");
  ASSERT_TRUE(reverse.wait(5000));
  EXPECT_EQ(eval(locator.get(), "reverseGeocodeResult.addressFields.Street").toString(), QStringLiteral("1 Main St"));
  EXPECT_NE(eval(locator.get(), "reverseGeocodeResult").value<QObject*>(),
            eval(locator.get(), "reverseGeocodeResult").value<QObject*>())
      << "a new wrapper per read";

  EXPECT_EQ(eval(locator.get(), "locatorServiceInfo.serviceDescription").toString(), QStringLiteral("Town"));
  EXPECT_EQ(eval(locator.get(), "locatorServiceInfo.addressFields.length").toInt(), 3);
  EXPECT_EQ(eval(locator.get(), "locatorServiceInfo.addressFields[2].name").toString(), QStringLiteral("Zip"));
  EXPECT_EQ(eval(locator.get(), "locatorServiceInfo.locatorProperties.MaxBatchSize").toString(),
            QStringLiteral("1000"));
}

class Quenfel_local_locator : public Declaring_test {
protected:
  void SetUp() override
  {
    Declaring_test::SetUp();
    ASSERT_TRUE(folder_.isValid());
    QFile::copy(QStringLiteral(GEOCODING_DATA_DIR "/locb_plain_locator.locb"), folder_.filePath("Town.locb"));
    QFile description(folder_.filePath("Town.loc"));
    ASSERT_TRUE(description.open(QIODevice::WriteOnly));
    description.write("Description = Plain town\n");
  }
  QTemporaryDir folder_;
};

TEST_F(Quenfel_local_locator, path_and_settings_each_build_a_locator)
{
  const QString path = folder_.filePath("Town.loc");
  auto locator = declare<QmlLocalLocator>(
      QStringLiteral("LocalLocator { path: '%1'; settings: LocatorSettings { memoryLimit: 64 } }").arg(path));
  ASSERT_TRUE(locator);
  EXPECT_EQ(locator->path(), path) << "the last locator has the path";
  EXPECT_EQ(eval(locator.get(), "settings.memoryLimit").toInt(), 64) << "and the settings";
  EXPECT_EQ(eval(locator.get(), "locatorServiceInfo.serviceDescription").toString(), QStringLiteral("Plain town"));

  // Every assignment rebuilds; a path variable is resolved first.
  const Path_variable home(QStringLiteral("HOME"), folder_.path());
  QSignalSpy changed(locator.get(), &QmlLocalLocator::pathChanged);
  const Gavlin::Locator* before = locator->rtLocator();
  eval(locator.get(), "path = '$HOME/Town.loc'");
  EXPECT_EQ(changed.size(), 1);
  EXPECT_NE(locator->rtLocator(), before);
  EXPECT_EQ(locator->path(), path);
  EXPECT_EQ(eval(locator.get(), "settings.memoryLimit").toInt(), 64) << "the settings go to the new locator";
}

// The on-device locator's path or settings written while it geocodes end
// the geocode as the online locator's url does, so that the next one runs.
TEST_F(Quenfel_local_locator, a_new_path_or_settings_end_the_running_geocode)
{
  const QString path = folder_.filePath("Town.loc");
  for (const char* write : {"path = path", "settings = null"}) {
    SCOPED_TRACE(write);
    auto locator = declare<QmlLocalLocator>(QStringLiteral("LocalLocator { path: '%1' }").arg(path));
    QSignalSpy geocoded(locator.get(), &QmlLocator::geocodeStatusChanged);
    eval(locator.get(), (std::string("geocode({Street: 'x'}, [], null); ") + write).c_str());
    EXPECT_EQ(locator->geocodeStatus(), QmlEnums::GeocodeStatusReady);
    EXPECT_EQ(geocoded.size(), 1);
    eval(locator.get(), "geocode({Street: 'x'}, [], null)");
    EXPECT_EQ(locator->geocodeStatus(), QmlEnums::GeocodeStatusInProgress);
    ASSERT_TRUE(geocoded.wait(5000));
    EXPECT_NE(locator->geocodeStatus(), QmlEnums::GeocodeStatusInProgress);
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(10000));
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(geocoded.size(), 2) << "the replaced locator's answer is dropped";
  }
}

TEST_F(Quenfel_local_locator, an_unopened_locator_errors_every_operation)
{
  auto locator = declare<QmlLocalLocator>(QStringLiteral("LocalLocator {}"));
  QSignalSpy geocoded(locator.get(), &QmlLocator::geocodeStatusChanged);
  QSignalSpy found(locator.get(), &QmlLocator::findStatusChanged);
  eval(locator.get(), "geocode({Street: 'x'}, [], null)");
  ASSERT_TRUE(geocoded.size() > 0 || geocoded.wait(5000));
  EXPECT_EQ(locator->geocodeStatus(), QmlEnums::GeocodeStatusErrored);
  EXPECT_EQ(eval(locator.get(), "geocodeError.message").toString(), QStringLiteral("Locator not initialized."));
  EXPECT_EQ(eval(locator.get(), "geocodeError.code").toInt(), -1);
  auto parameters = declare<QmlLocatorFindParameters>(QStringLiteral("LocatorFindParameters { text: 'x' }"));
  locator->find(parameters.get());
  ASSERT_TRUE(found.size() > 0 || found.wait(5000));
  EXPECT_EQ(locator->findStatus(), QmlEnums::FindStatusErrored);
}

using Quenfel_locator_values = Declaring_test;

TEST_F(Quenfel_locator_values, convert_on_access)
{
  auto parameters = declare<QmlLocatorFindParameters>(
      QStringLiteral("LocatorFindParameters { text: 'Main'; maxLocations: 3; outFields: ['A'] }"));
  ASSERT_TRUE(parameters);
  EXPECT_EQ(eval(parameters.get(), "json.maxLocations").toInt(), 3);
  EXPECT_EQ(eval(parameters.get(), "json.outFields").toString(), QStringLiteral("A"));
  QSignalSpy sr(parameters.get(), &QmlLocatorFindParameters::outSRChanged);
  Log_capture log;
  eval(parameters.get(), "outSR = null");
  EXPECT_EQ(sr.size(), 1);
  EXPECT_TRUE(parameters->rtLocatorFindParameters().outSR().isEmpty());
  QSignalSpy text(parameters.get(), &QmlLocatorFindParameters::textChanged);
  eval(parameters.get(), "text = 'Main'");
  EXPECT_EQ(text.size(), 0) << "an unchanged text sends nothing";
  eval(parameters.get(), "location = null");
  EXPECT_NE(eval(parameters.get(), "location").value<QObject*>(), eval(parameters.get(), "location").value<QObject*>())
      << "two reads, two points";

  auto info = declare<QmlLocatorServiceInfo>(QStringLiteral("LocatorServiceInfo {}"));
  info->setJson(
      QVariantMap{{"addressFields", QVariantList{QVariantMap{{"name", "Street"}}, QVariantMap{{"name", "City"}},
                                                 QVariantMap{{"name", "Zip"}}}}});
  EXPECT_EQ(eval(info.get(), "addressFields.length").toInt(), 3);
  auto fields = info->addressFields();
  std::unique_ptr<QmlLocatorFieldInfo> outside(fields.at(&fields, 5));
  ASSERT_TRUE(outside) << "never null";
  EXPECT_TRUE(outside->name().isEmpty());
  std::unique_ptr<QmlLocatorFieldInfo> last(fields.at(&fields, 2));
  EXPECT_EQ(last->name(), QStringLiteral("Zip"));

  // Locations read from JSON go with the batch result that read them.
  auto batch = declare<QmlBatchGeocodeResult>(QStringLiteral("BatchGeocodeResult {}"));
  batch->setJson(QVariantMap{{"locations", QVariantList{QVariantMap{{"address", "a"}}}}});
  batch->setJson(
      QVariantMap{{"locations", QVariantList{QVariantMap{{"address", "b"}}, QVariantMap{{"address", "c"}}}}});
  EXPECT_EQ(eval(batch.get(), "locations.length").toInt(), 2);
  EXPECT_EQ(eval(batch.get(), "locations[1].address").toString(), QStringLiteral("c"));
}

} // namespace
