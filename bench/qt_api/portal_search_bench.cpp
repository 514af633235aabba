// The portal client's paged search and its item data download beside what
// an application would write with Qt alone, against the local test
// service on a thread of its own: paging through 1,000 results (100 pages
// of 10) with PortalSearchItems, against the same 100 GET requests made
// through one QNetworkAccessManager with each answer read by
// QJsonDocument; and a 100 MB item data download into a file with
// PortalDownloadItemData, against a bare QNetworkReply read loop writing
// the same file. Each pair runs interleaved in one loop, and the two
// sides' results are checked equal before timing.
//
// Run: taskset -c 2 build/release/bench/qt_api/portal_search_bench
//   The counters "ours_ms" and "qt_ms" are per iteration; "speed" is Qt's
//   time divided by ours (above 1: the portal client is faster).
#include "qt_api/portal.h"
#include "qt_api/portal_download_operations.h"
#include "qt_api/portal_search.h"

#include "local_service.h"
#include "portal_bench_support.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Has to be a multiple of page_size, because search_page_answer fills each page completely. With
// 1,000 and 10 the pages start at 1, 11 and so on up to 991, whose nextStart is -1 since 991 + 10
// is past the total.
constexpr int total_results = 1000;
constexpr int page_size = 10;
constexpr int data_bytes = 100 * 1000 * 1000;

struct Fixture {
  Fixture()
  {
    portal_bench::application();
    if (!service.start_on_own_thread() || !folder.isValid())
      std::abort();
    QHash<int, QByteArray> pages;
    // The answers are made up front and keyed by their first item's number, so the service's work
    // during the timing is a lookup and not the building of JSON.
    for (int start = 1; start <= total_results; start += page_size)
      pages.insert(start, portal_bench::search_page_answer(start, page_size, total_results));
    using Gavlin_test::Http_response;
    // The handler keeps its own copy of the hash, which shares the data; a reference would dangle
    // once the constructor returns. A start that begins no page finds an empty byte array.
    service.route(QStringLiteral("/sharing/rest/search"),
                  [pages](const Gavlin_test::Http_request& request) {
                    return Http_response::json(
                        pages.value(request.query_item(QStringLiteral("start")).toInt()));
                  });
    portal = std::make_unique<Gavlin::Portal>(service.base_url(), nullptr);
  }

  // The item data, made and served at the first download only.
  void serve_item_data()
  {
    // The hash doubles as the mark that the data is already served, which is why it is set last.
    // Later calls return here without making the 100,000,000 bytes again.
    if (!expected_hash.isEmpty())
      return;
    QByteArray data(data_bytes, Qt::Uninitialized);
    char* bytes = data.data();
    // The index is unsigned because i * 131 passes 2^32 for large i, and unsigned arithmetic wraps
    // where a signed overflow would be undefined. Byte 100 is 13100 >> 3 = 1637, which leaves 101
    // in eight bits. The pattern repeats after 2,048 bytes.
    for (unsigned i = 0; i < static_cast<unsigned>(data_bytes); ++i)
      bytes[i] = static_cast<char>((i * 131U) >> 3);
    Gavlin_test::Http_response body;
    body.body = data;
    body.with_header("Content-Type", "application/octet-stream");
    service.route(QStringLiteral("/sharing/rest/content/items/big/data"), body);
    expected_hash = QCryptographicHash::hash(data, QCryptographicHash::Sha256);
  }

  // The ids' lengths and the records' count over all pages.
  qint64 page_with_portal()
  {
    Gavlin::PortalSearchItems search;
    search.setPortal(portal.get());
    qint64 fold = 0;
    QEventLoop loop;
    QObject::connect(&search, &Gavlin::PortalTask::requestComplete, &loop, &QEventLoop::quit);
    QObject::connect(&search, &Gavlin::PortalTask::requestError, &loop, &QEventLoop::quit);
    Gavlin::PortalSearchParameters first;
    first.setQuery(QStringLiteral("owner:ann"));
    first.setStart(1);
    first.setLimit(page_size);
    search.searchItems(first);
    // Each exec() waits for the answer to one request, the first sent by searchItems and the
    // others by searchNextItems, so the pages come strictly one after another. The extra 1 per
    // item counts the record itself: 33 an item, 330 a page.
    for (;;) {
      loop.exec();
      for (const Gavlin::PortalItemInfo& item : search.results())
        fold += item.itemId().size() + 1;
      if (search.nextStart() == -1)
        break;
      search.searchNextItems();
    }
    service.clear_log();
    return fold;
  }

  // Sends each request only after the previous answer has been read, because the next start comes
  // from that answer. The manager belongs to the fixture, so connections it keeps open can serve
  // later pages and later passes.
  qint64 page_by_hand()
  {
    qint64 fold = 0;
    int start = 1;
    while (start != -1) {
      QUrl url(service.url(QStringLiteral("/sharing/rest/search")));
      QUrlQuery query;
      query.addQueryItem(QStringLiteral("f"), QStringLiteral("json"));
      query.addQueryItem(QStringLiteral("num"), QString::number(page_size));
      query.addQueryItem(QStringLiteral("q"), QStringLiteral("owner:ann"));
      query.addQueryItem(QStringLiteral("start"), QString::number(start));
      url.setQuery(query);
      QNetworkReply* reply = manager.get(QNetworkRequest(url));
      QEventLoop loop;
      QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
      loop.exec();
      const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
      delete reply;
      for (const QJsonValue& item : answer.value(QLatin1String("results")).toArray())
        fold += item.toObject().value(QLatin1String("id")).toString().size() + 1;
      // The default of -1 also ends the loop when the answer is missing or is not JSON: the object
      // is then empty, and the fold comes out short instead of the loop running on.
      start = answer.value(QLatin1String("nextStart")).toInt(-1);
    }
    service.clear_log();
    return fold;
  }

  // Returns the size of the file on disk, not a figure reported by the task, so a failed or
  // partial download shows up when the sizes are compared. The item needs no more than its id,
  // which selects the route served for "big".
  qint64 download_with_portal(const QString& path)
  {
    Gavlin::PortalDownloadItemData download;
    download.setPortal(portal.get());
    download.setResponseFilename(path);
    QEventLoop loop;
    QObject::connect(&download, &Gavlin::PortalTask::requestComplete, &loop, &QEventLoop::quit);
    QObject::connect(&download, &Gavlin::PortalTask::requestError, &loop, &QEventLoop::quit);
    Gavlin::PortalItemInfo item;
    item.setItemId(QStringLiteral("big"));
    download.downloadItemData(item);
    loop.exec();
    service.clear_log();
    return QFile(path).size();
  }

  qint64 download_by_hand(const QString& path)
  {
    QFile file(path);
    // Each iteration writes to the same path, so the bytes of the previous pass are cut off first.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
      std::abort();
    QNetworkReply* reply = manager.get(
        QNetworkRequest(QUrl(service.url(QStringLiteral("/sharing/rest/content/items/big/data")))));
    // Writes each piece as it arrives, so the body does not pile up in memory. The lambda refers
    // to the local file, which therefore has to outlive the reply; the reply is deleted before
    // this method returns.
    QObject::connect(reply, &QNetworkReply::readyRead,
                     [reply, &file] { file.write(reply->readAll()); });
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    // Takes whatever is still buffered when the request finishes, and writes nothing if that is
    // empty. Closing then flushes the file, so the size read through a second QFile is complete.
    file.write(reply->readAll());
    file.close();
    delete reply;
    service.clear_log();
    return QFile(path).size();
  }

  // Hashes through the open device, so the file is not held in memory as a whole. Used before the
  // timing only.
  QByteArray file_hash(const QString& path) const
  {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
      std::abort();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result();
  }

  // Declared first and so destroyed last: the portal and the network manager are gone before the
  // service they talk to.
  Gavlin_test::Local_service service;
  QTemporaryDir folder;
  QNetworkAccessManager manager;
  std::unique_ptr<Gavlin::Portal> portal;
  QByteArray expected_hash;
};

// One instance serves both benchmarks. It is made at the first use, so nothing is started while
// the benchmarks are merely being registered.
Fixture& fixture()
{
  static Fixture instance;
  return instance;
}

void BM_page_through_search(benchmark::State& state)
{
  Fixture& f = fixture();
  const qint64 ours = f.page_with_portal();
  portal_bench::check_same_fold(ours, f.page_by_hand());
  // Two sides that failed in the same way would still agree with each other, so the fold is also
  // held against the known total: 1,000 items at 32 + 1 each, or 33,000.
  portal_bench::check_same_fold(ours, total_results * 33LL);
  portal_bench::run_interleaved(
      state, portal_bench::wall_ms, [&f] { return f.page_with_portal(); },
      [&f] { return f.page_by_hand(); });
}
BENCHMARK(BM_page_through_search)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_download_item_data(benchmark::State& state)
{
  Fixture& f = fixture();
  // Each side has a file of its own; with a shared path the second download would overwrite the
  // first before its hash is taken.
  const QString ours_path = f.folder.filePath(QStringLiteral("ours.bin"));
  const QString qt_path = f.folder.filePath(QStringLiteral("qt.bin"));
  f.serve_item_data();
  portal_bench::check_same_fold(f.download_with_portal(ours_path), f.download_by_hand(qt_path));
  // Equal sizes do not prove equal contents, so both files are hashed once, outside the timed
  // loop. Inside the loop the sizes are returned but no longer compared.
  if (f.file_hash(ours_path) != f.expected_hash || f.file_hash(qt_path) != f.expected_hash) {
    std::fprintf(stderr, "a downloaded file differs from the item data\n");
    std::abort();
  }
  portal_bench::run_interleaved(
      state, portal_bench::wall_ms, [&] { return f.download_with_portal(ours_path); },
      [&] { return f.download_by_hand(qt_path); });
}
BENCHMARK(BM_download_item_data)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
