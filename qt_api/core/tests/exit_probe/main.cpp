// A program the service text tests start: blocking exchanges on the main
// thread, one on its kept network manager and one on a manager of its own
// (a URL with user info), then the application object goes. It ends with
// status 0 when both managers had let go of their connections by the time
// the application's teardown reached a routine added before the exchanges,
// that is while the application was still whole; 1 when a connection was
// still open there, 2 when an exchange itself failed.
#include "local_service.h"

#include "qt_api/service_text.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

Gavlin_test::Local_service* service = nullptr;
int left_open = -1; // connections open when the routine looked

// Runs after the library's own routine (routines run last added first). The
// service notices the closed connection on its own thread, so this waits
// for that, up to a bound far beyond what a loaded machine needs.
void look_at_the_connections()
{
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (service->open_connections() != 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  left_open = service->open_connections();
  // Its thread delivers nothing once the application is gone.
  service->stop();
}

} // namespace

int main(int argc, char** argv)
{
  auto* application = new QCoreApplication(argc, argv);
  Gavlin_test::Local_service local;
  service = &local;
  if (!local.start_on_own_thread())
    return 2;
  local.route(QStringLiteral("/answer"), Gavlin_test::Http_response::text("kept"));
  qAddPostRoutine(look_at_the_connections);
  const QUrl url(local.url(QStringLiteral("/answer")));
  QUrl with_login = url;
  with_login.setUserInfo(QStringLiteral("user:secret"));
  const QByteArray kept = Gavlin::fetch_service_bytes(url, nullptr);
  const QByteArray own = Gavlin::fetch_service_bytes(with_login, nullptr);
  // Each manager holds its connection until it is deleted.
  if (kept != "kept" || own != "kept" || local.open_connections() != 2) {
    std::fprintf(stderr, "exchanges: '%s', '%s', %d open connections\n", kept.constData(), own.constData(),
                 local.open_connections());
    local.stop();
    return 2;
  }
  delete application;
  if (left_open != 0)
    std::fprintf(stderr, "%d connections were still open when the application went\n", left_open);
  return left_open == 0 ? 0 : 1;
}
