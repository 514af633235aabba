// The system log, as the engine writes to it on a device. Off the device the
// lines go to standard error as "priority tag: message"; tests install a
// capture hook to see what was logged instead.
#pragma once

#include <functional>
#include <string>

namespace Wexo_ostrel {
namespace Platform {

// Priorities of the Android log, with their numbers.
enum Log_priority : int {
  log_unknown = 0,
  log_default = 1,
  log_verbose = 2,
  log_debug = 3,
  log_info = 4,
  log_warn = 5,
  log_error = 6,
  log_fatal = 7,
  log_silent = 8
};

// printf-style entry point with the Android log's argument order. Returns
// the number of message bytes written (negative when the format fails).
int log_print(int priority, const char* tag, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// Writes one already formatted message.
void log_write(int priority, const char* tag, const std::string& message);

// While a hook is set, messages go to it instead of standard error. An empty
// function restores standard error. Not synchronised with logging threads:
// meant for tests that install it before the code under test runs.
using Log_hook =
    std::function<void(int priority, const std::string& tag, const std::string& message)>;
void set_log_hook(Log_hook hook);

} // namespace Platform
} // namespace Wexo_ostrel
