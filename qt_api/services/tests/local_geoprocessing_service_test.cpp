// The local geoprocessing service against the project's own local-server
// program: its defaults and setters, the package checks before a start, the
// create form of each service type as the program's request log records
// it, a relative package sent absolute, the URL of the service's own
// end point, which answers with the service's description, and the
// program's echo tool run through the geoprocessor, at once or as a job.
#include "local_service_request_log.h"

#include "qt_api/geoprocessor.h"
#include "qt_api/gp_values.h"
#include "qt_api/local_geoprocessing_service.h"

#include <QDir>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace Gavlin;

class Local_geoprocessing_service : public gavlin_test::Local_service_request_log {
protected:
  QString services_url() const { return Local_server_impl::instance()->base_url() + QStringLiteral("/services/"); }
};

void expect_throws(const std::function<void()>& call, const char* message)
{
  try {
    call();
    ADD_FAILURE() << "no refusal: " << message;
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), message);
  }
}

TEST_F(Local_geoprocessing_service, defaults_and_setters)
{
  LocalGeoprocessingService service;
  EXPECT_TRUE(service.isEmpty());
  EXPECT_EQ(service.status(), LocalServiceStatus::NoStatus);
  EXPECT_EQ(service.serviceType(), GPServiceType::Asynchronous);
  EXPECT_EQ(service.maximumRecords(), 1000);
  EXPECT_EQ(service.description(), QStringLiteral("LocalGeoprocessingService path= (status=NoStatus) url="));

  // The path is kept as written, checked only at the start.
  service.setPath(QStringLiteral("tools/../none.gpk"));
  EXPECT_EQ(service.path(), QStringLiteral("tools/../none.gpk"));
  EXPECT_FALSE(service.isEmpty());
  EXPECT_EQ(LocalGeoprocessingService(QStringLiteral("a//b.gpk")).path(), QStringLiteral("a//b.gpk"));

  for (const LocalServiceStatus status : {LocalServiceStatus::Starting, LocalServiceStatus::Running}) {
    service.setStatus(status);
    expect_throws([&] { service.setPath(QStringLiteral("other.gpk")); },
                  "Path property cannot be changed when the service is running.");
    EXPECT_EQ(service.path(), QStringLiteral("tools/../none.gpk"));
    // Type and record limit are read at the next start only.
    service.setServiceType(GPServiceType::Synchronous);
    service.setMaximumRecords(5);
  }
  EXPECT_EQ(service.serviceType(), GPServiceType::Synchronous);
  EXPECT_EQ(service.maximumRecords(), 5);
  for (const LocalServiceStatus status :
       {LocalServiceStatus::NoStatus, LocalServiceStatus::StartError, LocalServiceStatus::Stopped}) {
    service.setStatus(status);
    EXPECT_NO_THROW(service.setPath(QStringLiteral("next.gpk")));
  }

  // A negative limit would reach the server's form with its minus sign.
  service.setMaximumRecords(0);
  expect_throws([&] { service.setMaximumRecords(-1); }, "Number of maximum records cannot be negative.");
  EXPECT_EQ(service.maximumRecords(), 0);

  // A copy has an implementation of its own.
  LocalGeoprocessingService copy(service);
  copy.setPath(QStringLiteral("copy.gpk"));
  copy.setServiceType(GPServiceType::AsynchronousWithMapServer);
  EXPECT_EQ(service.path(), QStringLiteral("next.gpk"));
  EXPECT_EQ(service.serviceType(), GPServiceType::Synchronous);
  EXPECT_EQ(LocalGeoprocessingService(static_cast<const LocalService&>(copy)).path(), QStringLiteral("copy.gpk"));

  service.clear();
  EXPECT_TRUE(service.isEmpty());
  EXPECT_EQ(service.serviceType(), GPServiceType::Synchronous);
  EXPECT_EQ(service.maximumRecords(), 0);
}

TEST_F(Local_geoprocessing_service, package_checks_fail_the_start_without_a_request)
{
  start_server();
  const QString missing = canonical_dir() + QStringLiteral("/none.gpk");
  const struct {
    QString path;
    QString expected;
  } cases[] = {
      {QString(), QStringLiteral("Path property is not set, cannot create a service.")},
      {missing, QStringLiteral("The file specified in Path (") + missing + QStringLiteral(") does not exist.")},
  };
  for (const auto& c : cases) {
    for (const bool wait : {true, false}) {
      LocalGeoprocessingService service(c.path);
      expect_refused_start(service, wait, c.expected);
      EXPECT_EQ(service.description(), QStringLiteral("LocalGeoprocessingService path=") + c.path +
                                           QStringLiteral(" (status=StartError) url="));
    }
  }
  EXPECT_TRUE(create_bodies().isEmpty()) << create_bodies().join(QLatin1Char('\n')).toStdString();
}

TEST_F(Local_geoprocessing_service, create_form_follows_the_service_type)
{
  start_server();
  const QString package = make_file(QStringLiteral("tools.gpk"));
  const QString tail = QStringLiteral("filePath=") + package + QStringLiteral("&");
  const struct {
    GPServiceType type;
    QString body;
    const char* execution;
    QString map_server;
  } cases[] = {
      {GPServiceType::Synchronous, tail + QStringLiteral("maxRecords=1000&name=tools.gpk&type=GPServer"),
       "wexoExecutionTypeSynchronous", QString()},
      {GPServiceType::Asynchronous,
       QStringLiteral("asynchronous=&") + tail + QStringLiteral("maxRecords=1000&name=tools.gpk&type=GPServer"),
       "wexoExecutionTypeAsynchronous", QString()},
      // The map service's end point comes after the service's own one in
      // the answer and is passed over.
      {GPServiceType::AsynchronousWithMapServer,
       QStringLiteral("asynchronous=&") + tail +
           QStringLiteral("mapserver=&maxRecords=1000&name=tools.gpk&type=GPServer"),
       "wexoExecutionTypeAsynchronous", QStringLiteral("tools.gpk")},
  };
  for (const auto& c : cases) {
    LocalGeoprocessingService service(package);
    service.setServiceType(c.type);
    QSignalSpy created(&service, &LocalService::serviceCreationSuccess);
    ASSERT_EQ(service.startAndWait(), LocalServiceStatus::Running) << service.error().what();
    EXPECT_EQ(created.count(), 1);
    EXPECT_EQ(service.url(), services_url() + QStringLiteral("tools.gpk/GPServer"));
    EXPECT_EQ(service.urlGeoprocessingService(), service.url());
    EXPECT_EQ(service.description(), QStringLiteral("LocalGeoprocessingService path=") + package +
                                         QStringLiteral(" (status=Running) url=") + service.url());
    const QJsonObject description = description_at(service.url());
    EXPECT_EQ(description.value(QStringLiteral("executionType")).toString(), QLatin1String(c.execution));
    EXPECT_EQ(description.value(QStringLiteral("resultMapServerName")).toString(), c.map_server);
    expect_throws([&] { service.setPath(QStringLiteral("other.gpk")); },
                  "Path property cannot be changed when the service is running.");
    EXPECT_EQ(service.stopAndWait(), LocalServiceStatus::Stopped);
    ASSERT_FALSE(create_bodies().isEmpty());
    EXPECT_EQ(create_bodies().back(), c.body);
  }
}

TEST_F(Local_geoprocessing_service, relative_package_is_sent_absolute_and_the_last_end_point_wins)
{
  start_server(QStringLiteral("--stale-end-point"));
  make_file(QStringLiteral("tools.gpk"));
  ASSERT_TRUE(QDir(canonical_dir()).mkdir(QStringLiteral("sub")));
  const QString before = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(canonical_dir()));
  LocalGeoprocessingService service(QStringLiteral("sub/../tools.gpk"));
  service.setServiceType(GPServiceType::Synchronous);
  service.setMaximumRecords(0);
  QSignalSpy created(&service, &LocalService::serviceCreationSuccess);
  const LocalServiceStatus status = service.startAndWait();
  QDir::setCurrent(before);
  ASSERT_EQ(status, LocalServiceStatus::Running) << service.error().what();

  // Not the first end point's ".../GPServer/stale".
  EXPECT_EQ(service.url(), services_url() + QStringLiteral("tools.gpk/GPServer"));
  EXPECT_EQ(created.first().at(0).toString(), service.url());
  // The ".." stays for the server to resolve.
  const QString sent = canonical_dir() + QStringLiteral("/sub/../tools.gpk");
  EXPECT_EQ(description_at(service.url()).value(QStringLiteral("packagePath")).toString(), sent);
  EXPECT_EQ(create_bodies(), (QStringList{QStringLiteral("filePath=") + sent +
                                          QStringLiteral("&maxRecords=0&name=tools.gpk&type=GPServer")}));
  EXPECT_EQ(service.stopAndWait(), LocalServiceStatus::Stopped);
}

// The echo tool is described by the service and by itself, and gives its
// input back: a synchronous service's execute answers the result, an asynchronous service's job has succeeded with it
// as its output. The text holds the query's own delimiters.
TEST_F(Local_geoprocessing_service, echo_tool_answers_its_input)
{
  start_server();
  const QString package = make_file(QStringLiteral("tools.gpk"));
  const QString text = QStringLiteral("a & b=c+d #1 \u00fc");
  for (const GPServiceType type : {GPServiceType::Synchronous, GPServiceType::Asynchronous}) {
    SCOPED_TRACE(static_cast<int>(type));
    LocalGeoprocessingService service(package);
    service.setServiceType(type);
    ASSERT_EQ(service.startAndWait(), LocalServiceStatus::Running) << service.error().what();
    Geoprocessor geoprocessor(service.url() + QStringLiteral("/Echo"));
    // The service's and the task's descriptions as the API reads them.
    const ExecutionType execution =
        type == GPServiceType::Synchronous ? ExecutionType::Synchronous : ExecutionType::Asynchronous;
    const GPServiceInfo service_info = geoprocessor.gpServiceInfoAndWait();
    EXPECT_EQ(service_info.tasks(), QStringList{QStringLiteral("Echo")});
    EXPECT_EQ(service_info.executionType(), execution);
    const GPTaskInfo task = geoprocessor.gpTaskInfoAndWait();
    EXPECT_EQ(task.name(), QStringLiteral("Echo"));
    EXPECT_EQ(task.executionType(), execution);
    QStringList parameters;
    for (const GPParameterInfo& parameter : task.parameters())
      parameters << parameter.name() + QLatin1Char(' ') + QString::number(static_cast<int>(parameter.direction()));
    EXPECT_EQ(parameters, (QStringList{QStringLiteral("Input 0"), QStringLiteral("Output 1")}));
    GPString input(QStringLiteral("Input"), nullptr);
    input.setValue(text);
    QSignalSpy failed(&geoprocessor, &Geoprocessor::gpError);

    if (type == GPServiceType::Synchronous) {
      const QList<GPParameter*> outputs = geoprocessor.executeAndWait({&input});
      ASSERT_EQ(outputs.size(), 1);
      auto* echoed = qobject_cast<GPString*>(outputs.first());
      ASSERT_NE(echoed, nullptr);
      EXPECT_EQ(echoed->paramName(), QStringLiteral("Output"));
      EXPECT_EQ(echoed->value(), text);
      qDeleteAll(outputs);
    } else {
      QSignalSpy done(&geoprocessor, &Geoprocessor::gpSubmitJobAndGetResultComplete);
      geoprocessor.submitJobAndGetResults({&input}, {QStringLiteral("Output")});
      ASSERT_TRUE(done.count() == 1 || done.wait(60000));
      const auto job = done.first().at(0).value<GPJobResource>();
      EXPECT_EQ(job.jobStatus(), JobStatus::Succeeded);
      EXPECT_EQ(geoprocessor.jobStatusAndWait(job.jobId()).jobStatus(), JobStatus::Succeeded);
      const auto outputs = done.first().at(1).value<QList<GPParameter*>>();
      ASSERT_EQ(outputs.size(), 1);
      auto* echoed = qobject_cast<GPString*>(outputs.first());
      ASSERT_NE(echoed, nullptr);
      EXPECT_EQ(echoed->value(), text);
      qDeleteAll(outputs);
    }
    EXPECT_EQ(failed.count(), 0);
    EXPECT_EQ(service.stopAndWait(), LocalServiceStatus::Stopped);
  }
}

// The tool's operations belong to one execution type each, and a job the
// program never made is not found: each gets a service error.
TEST_F(Local_geoprocessing_service, echo_tool_refuses_the_other_execution_type)
{
  start_server();
  const QString package = make_file(QStringLiteral("tools.gpk"));
  for (const GPServiceType type : {GPServiceType::Synchronous, GPServiceType::Asynchronous}) {
    SCOPED_TRACE(static_cast<int>(type));
    LocalGeoprocessingService service(package);
    service.setServiceType(type);
    ASSERT_EQ(service.startAndWait(), LocalServiceStatus::Running) << service.error().what();
    Geoprocessor geoprocessor(service.url() + QStringLiteral("/Echo"));
    QSignalSpy failed(&geoprocessor, &Geoprocessor::gpError);
    if (type == GPServiceType::Synchronous) {
      QSignalSpy submitted(&geoprocessor, &Geoprocessor::gpSubmitJobComplete);
      geoprocessor.submitJob({});
      ASSERT_TRUE(submitted.count() == 1 || submitted.wait(60000));
    } else {
      EXPECT_TRUE(geoprocessor.executeAndWait({}).isEmpty());
    }
    EXPECT_EQ(geoprocessor.jobStatusAndWait(QStringLiteral("never")).jobStatus(), JobStatus::Failed);
    ASSERT_EQ(failed.count(), 2);
    EXPECT_EQ(failed.back().at(0).value<ServiceError>().message(), QStringLiteral("No such job."));
    EXPECT_EQ(service.stopAndWait(), LocalServiceStatus::Stopped);
  }
}

TEST_F(Local_geoprocessing_service, a_package_name_reaches_the_server_as_written)
{
  // The server decodes each form value once: what the name holds, escapes
  // and form characters alike, must come out as the file's own path and as
  // the service's own name.
  start_server();
  const QString names[] = {
      QStringLiteral("a b.gpk"),   QStringLiteral("x%41y.gpk"), QStringLiteral("my%20tools.gpk"),
      QStringLiteral("50%.gpk"),   QStringLiteral("a&b=c.gpk"), QStringLiteral("a;b.gpk"),
      QStringLiteral("a+b.gpk"),   QStringLiteral("a#b?.gpk"),  QStringLiteral("\u00e9t\u00e9 %C3%A9.gpk"),
      QStringLiteral("a%2Bb.gpk"),
  };
  for (const QString& name : names) {
    SCOPED_TRACE(name.toStdString());
    const QString package = make_file(name);
    LocalGeoprocessingService service(package);
    EXPECT_EQ(service.startAndWait(), LocalServiceStatus::Running) << service.error().what();
    ASSERT_FALSE(create_bodies().isEmpty());
    const QUrlQuery form(create_bodies().back());
    EXPECT_EQ(form.queryItemValue(QStringLiteral("filePath"), QUrl::FullyDecoded), package);
    EXPECT_EQ(form.queryItemValue(QStringLiteral("name"), QUrl::FullyDecoded), name);
    EXPECT_EQ(service.stopAndWait(), LocalServiceStatus::Stopped);
  }
}

} // namespace
