// The QML portal operations beside the public portal client they wrap,
// against the local test service on a thread of its own: a 100-result item
// search run from QML through PortalSearchItems until every result's title
// has been read, beside PortalSearchItems::searchItems from C++ with the
// same reply parsed by QJsonDocument and the same titles read; and a 50 MB
// file added as an item from QML through PortalAddItem, beside a bare
// QHttpMultiPart post of the same parts. Each pair runs interleaved in one
// loop (the two sides alternate every iteration), and both sides' results
// are checked equal before timing. Every search iteration of either side
// is checked to have reached the service once: an answer left from an
// earlier iteration reads as complete and gives the same titles, so
// without that check a side that sends nothing looks fast.
//
// Run: QT_QPA_PLATFORM=offscreen taskset -c 9 build/release/bench/qt_api/qml_portal_bench
//   The counters "ours_ms" (QML) and "qt_ms" (C++) are per iteration;
//   "speed" is the C++ time divided by the QML time (above 1: QML is faster).
#include "local_service.h"
#include "portal_bench_support.h"

#include <TorvikRuntimeLib/Portal/qml_portal_values.h>

#include <qt_api/portal.h>
#include <qt_api/portal_search.h>

#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr int result_count = 100;
constexpr int upload_bytes = 50 * 1000 * 1000;

struct Fixture {
  Fixture()
  {
    engine.addImportPath(QStringLiteral(GAVLIN_QML_IMPORT_DIR));
    if (!folder.isValid())
      std::abort();
    path = folder.filePath(QStringLiteral("package.zip"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
      std::abort();
    const QByteArray block(1000 * 1000, 'p');
    for (int i = 0; i < upload_bytes / block.size(); ++i)
      file.write(block);
    file.close();
    service.route(QStringLiteral("/sharing/rest/search"),
                  [this, page = Gavlin_test::Http_response::json(portal_bench::search_page_answer(
                             1, result_count, result_count))](const Gavlin_test::Http_request&) {
                    ++searches;
                    return page;
                  });
    // The service only counts what it receives: both sides pay the same.
    service.route(QStringLiteral("/sharing/rest/content/users/u/addItem"),
                  [this](const Gavlin_test::Http_request& r) {
                    received = r.body.size();
                    return Gavlin_test::Http_response::json(R"({"success":true,"id":"new"})");
                  });
    if (!service.start_on_own_thread())
      std::abort();
  }

  std::unique_ptr<QObject> make(const QString& body)
  {
    QQmlComponent component(&engine);
    component.setData(QStringLiteral("import Torvik.Runtime 10.26\n%1").arg(body).toUtf8(), QUrl());
    std::unique_ptr<QObject> made(component.create());
    if (!made) {
      std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
      std::abort();
    }
    return made;
  }

  // Runs a script that starts a request on the object and waits until the
  // request has left InProgress.
  void run(QObject* task, const QString& script)
  {
    QEventLoop loop;
    QObject::connect(task, SIGNAL(requestStatusChanged()), &loop, SLOT(quit()));
    QQmlExpression(engine.rootContext(), task, script).evaluate();
    while (task->property("requestStatus").toInt() == 1)
      loop.exec();
  }

  QQmlEngine engine;
  QTemporaryDir folder;
  QString path;
  Gavlin_test::Local_service service;
  std::atomic<qint64> received{0};
  // Counted by the service as each search arrives, before it answers.
  std::atomic<int> searches{0};
};

// Made at the first use and dropped by main while the application still
// runs: the QML engine and the service's thread need it to shut down.
std::unique_ptr<Fixture>& fixture_holder()
{
  static std::unique_ptr<Fixture> made;
  return made;
}

Fixture& fixture()
{
  std::unique_ptr<Fixture>& made = fixture_holder();
  if (!made)
    made = std::make_unique<Fixture>();
  return *made;
}

// Stops the run when a side's iteration did not send exactly one search.
void check_one_search(int before, const char* side)
{
  const int sent = fixture().searches.load() - before;
  if (sent != 1) {
    std::fprintf(stderr, "the %s search sent %d requests instead of one\n", side, sent);
    std::abort();
  }
}

// Each side frees what its request left for later (replies deleted later)
// before the other side's clock starts.
void settle()
{
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The titles' lengths and the result count: what both sides read.
struct Search_sides {
  Search_sides()
      : qml_portal(fixture().make(
            QStringLiteral("Portal { url: '%1' }").arg(fixture().service.base_url()))),
        qml_search(fixture().make(
            QStringLiteral("PortalSearchItems { property var parameters: "
                           "PortalSearchParameters { query: 'owner:ann'; limit: %1 } }")
                .arg(result_count))),
        read(fixture().engine.rootContext(), qml_search.get(),
             QStringLiteral("var n = results.length; var fold = n; "
                            "for (var i = 0; i < n; ++i) fold += results[i].title.length; fold")),
        portal(fixture().service.base_url(), nullptr)
  {
    qml_search->setProperty("portal", QVariant::fromValue(qml_portal.get()));
    search.setPortal(&portal);
    parameters.setQuery(QStringLiteral("owner:ann"));
    parameters.setLimit(result_count);
  }

  long long from_qml()
  {
    const int before = fixture().searches.load();
    fixture().run(qml_search.get(), QStringLiteral("searchItems(parameters)"));
    if (qml_search->property("requestStatus").toInt() != 2) {
      std::fprintf(stderr, "the QML search did not complete\n");
      std::abort();
    }
    check_one_search(before, "QML");
    const long long fold = read.evaluate().toLongLong();
    // Every element read is a wrapper child of the search: they go with
    // the iteration, as the C++ side's values do. Only those: the search
    // parameters are a child of the search too.
    qDeleteAll(qml_search->findChildren<QmlPortalItemInfo*>(QString(), Qt::FindDirectChildrenOnly));
    settle();
    return fold;
  }

  long long from_cpp()
  {
    const int before = fixture().searches.load();
    QEventLoop loop;
    QObject::connect(&search, &Gavlin::PortalTask::requestComplete, &loop, &QEventLoop::quit);
    QObject::connect(&search, &Gavlin::PortalTask::requestError, &loop, &QEventLoop::quit);
    search.searchItems(parameters);
    // An answer may end the request before the loop runs.
    while (search.readyState() == Gavlin::PortalReadyState::Loading)
      loop.exec();
    QObject::disconnect(&search, nullptr, &loop, nullptr);
    if (search.readyState() != Gavlin::PortalReadyState::Complete) {
      std::fprintf(stderr, "the C++ search did not complete\n");
      std::abort();
    }
    check_one_search(before, "C++");
    const QJsonArray results = QJsonDocument::fromJson(search.responseContent())
                                   .object()
                                   .value(QStringLiteral("results"))
                                   .toArray();
    long long fold = results.size();
    for (const QJsonValue& result : results)
      fold += result.toObject().value(QStringLiteral("title")).toString().size();
    settle();
    return fold;
  }

  std::unique_ptr<QObject> qml_portal;
  std::unique_ptr<QObject> qml_search;
  QQmlExpression read;
  Gavlin::Portal portal;
  Gavlin::PortalSearchItems search;
  Gavlin::PortalSearchParameters parameters;
};

void BM_search_100_results_qml_and_cpp(benchmark::State& state)
{
  Search_sides sides;
  const long long qml = sides.from_qml();
  const long long cpp = sides.from_cpp();
  if (qml <= result_count)
    std::abort();
  portal_bench::check_same_fold(qml, cpp);
  portal_bench::run_interleaved(
      state, portal_bench::wall_ms, [&sides] { return sides.from_qml(); },
      [&sides] { return sides.from_cpp(); });
}

struct Upload_sides {
  Upload_sides()
      : qml_portal(fixture().make(
            QStringLiteral("Portal { url: '%1' }").arg(fixture().service.base_url()))),
        qml_add(fixture().make(
            QStringLiteral("PortalAddItem { property var item: PortalItemInfo { title: 'Package'; "
                           "owner: 'u'; file: 'package.zip' } }")))
  {
    qml_add->setProperty("portal", QVariant::fromValue(qml_portal.get()));
    QObject* item = qvariant_cast<QObject*>(qml_add->property("item"));
    item->setProperty("fileContentPath", QUrl::fromLocalFile(fixture().path));
  }

  qint64 from_qml()
  {
    fixture().run(qml_add.get(), QStringLiteral("addItem(item)"));
    fixture().service.clear_log();
    return qml_add->property("requestStatus").toInt() == 2 ? fixture().received.load() : -1;
  }

  static qint64 with_qhttpmultipart()
  {
    QNetworkAccessManager manager;
    auto* multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    const auto field = [multipart](const char* name, const QByteArray& value) {
      QHttpPart part;
      part.setHeader(QNetworkRequest::ContentDispositionHeader,
                     QStringLiteral("form-data; name=\"%1\"").arg(name));
      part.setBody(value);
      multipart->append(part);
    };
    field("f", "json");
    field("title", "Package");
    QHttpPart file_part;
    file_part.setHeader(QNetworkRequest::ContentDispositionHeader,
                        QStringLiteral("form-data; name=\"file\"; filename=\"package.zip\""));
    file_part.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/zip"));
    auto* file = new QFile(fixture().path, multipart);
    if (!file->open(QIODevice::ReadOnly))
      std::abort();
    file_part.setBodyDevice(file);
    multipart->append(file_part);
    QNetworkRequest request(
        QUrl(fixture().service.url(QStringLiteral("/sharing/rest/content/users/u/addItem"))));
    QNetworkReply* reply = manager.post(request, multipart);
    multipart->setParent(reply);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const bool ok = reply->error() == QNetworkReply::NoError;
    delete reply;
    fixture().service.clear_log();
    return ok ? fixture().received.load() : -1;
  }

  std::unique_ptr<QObject> qml_portal;
  std::unique_ptr<QObject> qml_add;
};

void BM_add_item_50mb_qml_and_qhttpmultipart(benchmark::State& state)
{
  Upload_sides sides;
  const qint64 qml = sides.from_qml();
  const qint64 qt = Upload_sides::with_qhttpmultipart();
  // The bodies differ only in their boundaries and field order: both carry
  // the whole file.
  if (qml < upload_bytes || qt < upload_bytes) {
    std::fprintf(stderr, "an upload failed: %lld and %lld bytes received\n",
                 static_cast<long long>(qml), static_cast<long long>(qt));
    std::abort();
  }
  portal_bench::run_interleaved(
      state, portal_bench::process_cpu_ms, [&sides] { return sides.from_qml(); },
      [] { return Upload_sides::with_qhttpmultipart(); });
}

} // namespace

BENCHMARK(BM_search_100_results_qml_and_cpp)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_add_item_50mb_qml_and_qhttpmultipart)->Unit(benchmark::kMillisecond)->Iterations(12);

int main(int argc, char** argv)
{
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fixture_holder().reset();
  return 0;
}
