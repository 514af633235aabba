// GoogleTest main for the Qt tests of the public API: the application object
// exists before any test runs, and the local service's certificate is
// trusted as an application would trust its own server's.
#include "local_service.h"
#include "pool_threads_end.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
  QCoreApplication app(argc, argv);
  QCoreApplication::setOrganizationName(QStringLiteral("GavlinTests"));
  QCoreApplication::setApplicationName(QStringLiteral("qt_api_tests"));
  Gavlin_test::Local_service::trust_test_certificate();
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  Gavlin_test::end_pool_threads();
  return result;
}
