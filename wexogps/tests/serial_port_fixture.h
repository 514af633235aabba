// Fixtures shared by serial_port_test.cpp and serial_port_concurrency_test.cpp.
#pragma once

#include <gtest/gtest.h>

#include <sys/file.h>
#include <termios.h>

#include <chrono>
#include <cstring>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "elapsed.h"
#include "log_capture.h"
#include "posix/comconn.h"
#include "posix/serial_settings.h"
#include "pseudo_terminal.h"
#include "wexogps/comports.h"
#include "wexogps/gps.h"

namespace {

using namespace Wexogps;

using wexogps_test::Clock;

using wexogps_test::Log_capture;

using wexogps_test::ms_since;

using wexogps_test::Port_directory;

using wexogps_test::Pseudo_terminal;

// Gathers the includes and names that the serial port tests share, with a search of the captured
// log. The search stops at the first message containing the text anywhere, so callers can pass a
// fixed fragment such as "File handle: " and leave out the rest; an empty log gives false.
inline bool logged(const Log_capture& log, const std::string& text)
{
  for (const std::string& message : log.messages())
    if (message.find(text) != std::string::npos)
      return true;
  return false;
}

} // namespace
