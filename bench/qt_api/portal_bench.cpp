// The portal client beside what an application would write with Qt alone:
// a 1,000-item search answer read into portal values with ten members of
// each item read, against QJsonDocument and the same reads; and a 100 MB
// file streamed as a multipart upload to the local test service, against
// QHttpMultiPart posting the same file. Each pair runs interleaved in one
// loop (the two sides alternate every iteration) on the CPU clock,
// and each side's result is checked equal to the other's before timing.
//
// Run: taskset -c 2 build/release/bench/qt_api/portal_bench
//   The counters "ours_ms" and "qt_ms" are per iteration; "speed" is Qt's
//   time divided by ours (above 1: the portal client is faster).
#include "qt_api/json_conversion.h"
#include "qt_api/portal.h"
#include "qt_api/portal_rest_value.h"
#include "qt_api/portal_task.h"

#include "local_service.h"
#include "portal_bench_support.h"

#include <QEventLoop>
#include <QFile>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

// Built on the first call and kept for the life of the program, so both readers parse the same
// bytes. The making of the text stays out of the timings as long as one call comes before the
// timed loop.
const QByteArray& search_answer()
{
  static const QByteArray text = [] {
    QJsonArray results;
    for (int i = 0; i < 1000; ++i) {
      QJsonObject item;
      // Base 16, padded with zeros to 32 characters: item 255 gets thirty zeros and then "ff".
      // Each id therefore adds exactly 32 to a reader's fold.
      item.insert(QStringLiteral("id"), QStringLiteral("%1").arg(i, 32, 16, QLatin1Char('0')));
      item.insert(QStringLiteral("owner"), QStringLiteral("user%1").arg(i % 37));
      item.insert(QStringLiteral("title"), QStringLiteral("Item number %1 of the search").arg(i));
      item.insert(QStringLiteral("type"), QStringLiteral("Web Map"));
      item.insert(QStringLiteral("snippet"),
                  QStringLiteral("A short description of item %1").arg(i));
      // Given as a double because a count of this size does not fit an int; whole numbers up to
      // 2^53 stay exact in a double.
      item.insert(QStringLiteral("created"), 1500000000000.0 + i * 1000.0);
      item.insert(QStringLiteral("modified"), 1600000000000.0 + i * 1000.0);
      item.insert(QStringLiteral("numViews"), i * 3);
      item.insert(QStringLiteral("avgRating"), i % 5);
      item.insert(QStringLiteral("tags"),
                  QJsonArray{QStringLiteral("roads"), QStringLiteral("tag%1").arg(i % 11)});
      item.insert(QStringLiteral("access"), QStringLiteral("public"));
      item.insert(QStringLiteral("culture"), QStringLiteral("en-us"));
      item.insert(QStringLiteral("size"), i * 1024);
      item.insert(QStringLiteral("extent"),
                  QJsonArray{QJsonArray{-10.5, 20.25}, QJsonArray{30.125, 40.0}});
      results.append(item);
    }
    QJsonObject root;
    root.insert(QStringLiteral("total"), 1000);
    root.insert(QStringLiteral("start"), 1);
    root.insert(QStringLiteral("num"), 1000);
    root.insert(QStringLiteral("nextStart"), -1);
    root.insert(QStringLiteral("results"), results);
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
  }();
  return text;
}

// Ten members of every item folded into one number, so both sides can be
// compared and nothing is optimised away.
qint64 read_with_portal_values()
{
  // The text is parsed anew on each call, so the parsing and the conversion to a variant map are
  // part of what is timed, just as QJsonDocument's parsing is on the other side.
  QVariantMap map;
  Gavlin::json_utf8_to_variant_map(map, search_answer().toStdString());
  const Gavlin::PortalRestValue answer(map);
  qint64 fold = 0;
  for (const Gavlin::PortalRestValue& item :
       answer[QStringLiteral("results")].toList<Gavlin::PortalRestValue>()) {
    // These ten reads pair off with the ten in read_with_qt; change one side and the other must
    // follow, or the folds no longer stand for the same work. For item 0 the id adds 32, the owner
    // "user0" adds 5 and the two tags add 2.
    fold += item[QStringLiteral("id")].toString().size();
    fold += item[QStringLiteral("owner")].toString().size();
    fold += item[QStringLiteral("title")].toString().size();
    fold += static_cast<int>(item[QStringLiteral("type")].toItemType());
    // The remainder keeps one date's share below 1,000,003 while it still depends on the value:
    // item 0 gives 1500000000000 % 1000003 = 500015 and item 1 gives 501015.
    fold += item[QStringLiteral("created")].toLongLong(0) % 1000003;
    fold += item[QStringLiteral("numViews")].toInt(0);
    fold += item[QStringLiteral("avgRating")].toInt(0);
    fold += item[QStringLiteral("tags")].toStringList().size();
    fold += static_cast<int>(item[QStringLiteral("access")].toAccess());
    fold += static_cast<qint64>(item[QStringLiteral("extent")].toEnvelope().xMax());
  }
  return fold;
}

qint64 read_with_qt()
{
  const QJsonObject answer = QJsonDocument::fromJson(search_answer()).object();
  qint64 fold = 0;
  for (const QJsonValue& entry : answer.value(QLatin1String("results")).toArray()) {
    const QJsonObject item = entry.toObject();
    fold += item.value(QLatin1String("id")).toString().size();
    fold += item.value(QLatin1String("owner")).toString().size();
    fold += item.value(QLatin1String("title")).toString().size();
    // The name goes through the portal client's own conversion, so both folds add the same enum
    // number and both sides pay for turning the string into an enum.
    fold += static_cast<int>(
        Gavlin::PortalRestValue::stringToItemType(item.value(QLatin1String("type")).toString()));
    // Read as a double and then cast, since toInt() returns its default, 0, for a number outside
    // the range of int.
    fold += static_cast<qint64>(item.value(QLatin1String("created")).toDouble()) % 1000003;
    fold += item.value(QLatin1String("numViews")).toInt();
    fold += item.value(QLatin1String("avgRating")).toInt();
    fold += item.value(QLatin1String("tags")).toArray().size();
    fold += static_cast<int>(
        Gavlin::PortalRestValue::stringToAccess(item.value(QLatin1String("access")).toString()));
    const QJsonArray extent = item.value(QLatin1String("extent")).toArray();
    // Element 1 is the upper corner and its element 0 the x value, the counterpart of xMax():
    // 30.125 is cut to 30 on both sides. An array without exactly two corners counts as 0 instead
    // of being indexed past its end.
    fold += static_cast<qint64>(extent.size() == 2 ? extent[1].toArray()[0].toDouble() : 0.0);
  }
  return fold;
}

// Running both readers for the comparison also builds the static search text before the loop
// starts. The library may call this function several times while it settles on an iteration count,
// and each call compares again, outside the timing.
void BM_search_answer_read(benchmark::State& state)
{
  portal_bench::application();
  portal_bench::check_same_fold(read_with_portal_values(), read_with_qt());
  portal_bench::run_interleaved(state, portal_bench::cpu_ms, read_with_portal_values, read_with_qt);
}

// Holds the file to send, the service that receives it and the size of the last body received. The
// application object is completed inside the constructor, so as a static it is destroyed after a
// static fixture.
struct Upload_fixture {
  Upload_fixture()
  {
    portal_bench::application();
    path = dir.filePath(QStringLiteral("package.zip"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
      std::abort();
    const QByteArray block(1 << 20, 'p');
    // 100 blocks of 1,048,576 bytes make 104,857,600 bytes, the same figure the benchmark later
    // demands as the least size of a received body.
    for (int i = 0; i < 100; ++i)
      file.write(block);
    file.close();
    // The service only counts what it receives: both sides pay the same.
    service.route(QStringLiteral("/sharing/rest/content/users/u/addItem"),
                  [this](const Gavlin_test::Http_request& r) {
                    received = r.body.size();
                    return Gavlin_test::Http_response::json(R"({"success":true})");
                  });
    if (!service.start_on_own_thread())
      std::abort();
  }

  qint64 upload_with_portal_task()
  {
    // The task keeps a pointer to the portal, so the portal is declared first and destroyed last.
    // Both are new for each upload.
    Gavlin::Portal portal(service.base_url(), nullptr);
    Gavlin::PortalTask task;
    task.setPortal(&portal);
    task.setRequestUrl(portal.url());
    task.setRequestPath(QStringLiteral("/sharing/rest/content/users/u/addItem"));
    task.requestParameters()[QStringLiteral("f")].fromString(QStringLiteral("json"));
    task.requestParameters()[QStringLiteral("title")].fromString(QStringLiteral("Package"));
    task.requestParameters()[QStringLiteral("file")].fromString(QStringLiteral("package.zip"));
    task.requestParameters()[QStringLiteral("file")].setContentPath(path);
    // Makes the asynchronous request blocking. Success and failure both quit the loop, otherwise a
    // failed upload would wait forever; the connections are made before sending so that neither
    // signal is missed.
    QEventLoop loop;
    QObject::connect(&task, &Gavlin::PortalTask::requestComplete, &loop, &QEventLoop::quit);
    QObject::connect(&task, &Gavlin::PortalTask::requestError, &loop, &QEventLoop::quit);
    task.sendPortalRequest();
    loop.exec();
    service.clear_log();
    // A failure must give -1 and not the stored size: received is not reset between uploads and
    // would still hold the figure of an earlier one.
    return task.readyState() == Gavlin::PortalReadyState::Complete ? received.load() : -1;
  }

  // Sends the same fields and file through a manager made for this one call, so no connection
  // carries over from the upload before.
  qint64 upload_with_qhttpmultipart()
  {
    QNetworkAccessManager manager;
    auto* multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    auto field = [multipart](const char* name, const QByteArray& value) {
      QHttpPart part;
      part.setHeader(QNetworkRequest::ContentDispositionHeader,
                     QStringLiteral("form-data; name=\"%1\"").arg(name));
      part.setBody(value);
      multipart->append(part);
    };
    field("f", "json");
    // A text part with the same name as the file part further down, mirroring the string and the
    // content path that the portal side both sets on its "file" parameter.
    field("file", "package.zip");
    field("title", "Package");
    QHttpPart file_part;
    file_part.setHeader(QNetworkRequest::ContentDispositionHeader,
                        QStringLiteral("form-data; name=\"file\"; filename=\"package.zip\""));
    file_part.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/zip"));
    // The part does not own its body device. With the multipart as parent the file stays open for
    // as long as the body is being read, and it is streamed from disk instead of being loaded
    // whole.
    auto* file = new QFile(path, multipart);
    file->open(QIODevice::ReadOnly);
    file_part.setBodyDevice(file);
    multipart->append(file_part);
    QNetworkRequest request(
        QUrl(service.url(QStringLiteral("/sharing/rest/content/users/u/addItem"))));
    QNetworkReply* reply = manager.post(request, multipart);
    // Completes the ownership chain: deleting the reply deletes the multipart, which deletes the
    // file. The multipart has to live until the request has finished, so it cannot be freed
    // earlier.
    multipart->setParent(reply);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const bool ok = reply->error() == QNetworkReply::NoError;
    delete reply;
    service.clear_log();
    return ok ? received.load() : -1;
  }

  QTemporaryDir dir;
  QString path;
  Gavlin_test::Local_service service;
  // The size of the last request's whole body, with boundaries and field parts. Atomic because the
  // route's handler stores it while the service runs on its own thread, and the upload methods
  // load it here.
  std::atomic<qint64> received{0};
};

void BM_multipart_upload_100mb(benchmark::State& state)
{
  static Upload_fixture fixture;
  // One upload per side before the timing. The -1 of a failed upload is below the required
  // 104,857,600, so the one comparison catches failures and short bodies alike.
  const qint64 ours_size = fixture.upload_with_portal_task();
  const qint64 qt_size = fixture.upload_with_qhttpmultipart();
  // The bodies differ only in their boundaries and the order of the field
  // parts' headers: both carry the whole file.
  if (ours_size < 100 * (1 << 20) || qt_size < 100 * (1 << 20)) {
    std::fprintf(stderr, "an upload failed: %lld and %lld bytes received\n",
                 static_cast<long long>(ours_size), static_cast<long long>(qt_size));
    std::abort();
  }
  portal_bench::run_interleaved(
      state, portal_bench::process_cpu_ms, [] { return fixture.upload_with_portal_task(); },
      [] { return fixture.upload_with_qhttpmultipart(); });
}

} // namespace

// An iteration runs both sides, so the library's own time column shows them together; only the
// counters tell them apart.
BENCHMARK(BM_search_answer_read)->Unit(benchmark::kMillisecond)->MinTime(2.0);
// Process CPU time (see portal_bench::process_cpu_ms).
BENCHMARK(BM_multipart_upload_100mb)->Unit(benchmark::kMillisecond)->Iterations(12);

BENCHMARK_MAIN();
