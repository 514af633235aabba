// A program the service text tests start: one blocking exchange on the main
// thread, then the application object goes. It ends with status 0 when the
// main thread's kept network manager had let go of its connection by the
// time the application's teardown reached a routine added before the
// exchange, that is while the application was still whole; 1 when the
// connection was still open there, 2 when the exchange itself failed.
#include "local_service.h"

#include "qt_api/service_text.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

Gavlin_test::Local_service* service = nullptr;
bool released_in_time = false;

// Runs after the library's own routine (routines run last added first). The
// service notices the closed connection on its own thread, so this waits
// for that, up to a bound far beyond what a loaded machine needs.
void look_at_the_connection()
{
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (service->open_connections() != 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  released_in_time = service->open_connections() == 0;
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
  qAddPostRoutine(look_at_the_connection);
  const QByteArray bytes = Gavlin::fetch_service_bytes(QUrl(local.url(QStringLiteral("/answer"))), nullptr);
  // The manager keeps its connection for the next exchange.
  if (bytes != "kept" || local.open_connections() != 1) {
    std::fprintf(stderr, "exchange: '%s', %d open connections\n", bytes.constData(), local.open_connections());
    local.stop();
    return 2;
  }
  delete application;
  if (!released_in_time)
    std::fprintf(stderr, "the kept connection was still open when the application went\n");
  return released_in_time ? 0 : 1;
}
