// What every local-server and local-service test does around its case:
// point the runtime's install search at the build's own local-server program,
// keep the server's log out of the test output, and leave no server running.
#pragma once

#include "local_server_impl.h"
#include "local_server_install_dir.h"

#include "qt_api/torvik_runtime.h"

#include <QFileInfo>

namespace gavlin_test {

inline void use_test_local_server()
{
  Gavlin::TorvikRuntime::setInstallDirectory(
      QFileInfo(QStringLiteral(GAVLIN_LOCAL_SERVER_INSTALL_DIR)).absoluteFilePath());
  Gavlin::Local_server_impl::instance()->set_log_sink([](const QString&) {});
}

inline void stop_test_local_server()
{
  Gavlin::Local_server_impl* server = Gavlin::Local_server_impl::instance();
  if (server->status() == Gavlin::Running)
    server->stop_and_wait();
  qunsetenv("GAVLIN_LOCAL_SERVER_FLAGS");
  server->set_log_sink(nullptr);
}

} // namespace gavlin_test
