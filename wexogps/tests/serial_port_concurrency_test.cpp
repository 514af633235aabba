// Serial ports over pseudo-terminals: opening with line settings read back
// from the line, reads that wait at most 700 ms, a hang-up, names and
// devices that are refused, the port list with each port's settings and
// whether it is held, and the port names.
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in serial_port_test.cpp.
#include <gtest/gtest.h>

#include "serial_port_fixture.h"

namespace {

using namespace Wexogps;

using wexogps_test::Clock;

using wexogps_test::Log_capture;

using wexogps_test::ms_since;

using wexogps_test::Port_directory;

using wexogps_test::Pseudo_terminal;

TEST(Serial_connection_concurrency, a_close_that_cannot_get_the_lock_closes_after_2000_ms)
{
  Log_capture log;
  Pseudo_terminal line;
  const GPSPortInfo port(line.path().c_str(), 4800, 0, 8, 0);
  auto connection = std::make_unique<CComConnection>();
  ASSERT_TRUE(connection->Open(port));
  std::unique_ptr<CCharStreamI> rival;
  ASSERT_FALSE(CreateComConnection(port, &rival)) << "the open connection holds the port";

  // Another thread keeps the lock a read holds for longer than the close
  // waits; the lock goes with the connection, so it is never released.
  CMutex& lock = connection->GetFileLock();
  std::promise<void> held;
  std::promise<void> closed;
  std::future<void> held_future = held.get_future();
  std::future<void> closed_future = closed.get_future();
  std::thread holder([&] {
    EXPECT_TRUE(lock.Lock());
    held.set_value();
    closed_future.wait_for(std::chrono::seconds(60));
  });
  ASSERT_EQ(held_future.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  log.clear();
  const auto start = Clock::now();
  connection.reset();
  const long took = ms_since(start);
  closed.set_value();
  holder.join();

  EXPECT_GE(took, 1990) << "the close waits for the lock first";
  EXPECT_LT(took, 10000);
  EXPECT_TRUE(logged(log, "File handle: "));
  EXPECT_TRUE(logged(log, "Handle was closed successfuly\n"));
  EXPECT_TRUE(CreateComConnection(port, &rival)) << "the port was closed and let go";
}

} // namespace
