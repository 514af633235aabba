// Stand-in for the Android system log: formats the message and hands it to
// the capture hook or writes it to standard error.
#include "platform/system_log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

namespace Wexo_ostrel {
namespace Platform {

namespace {

std::mutex& hook_mutex()
{
  static std::mutex m;
  return m;
}

Log_hook& hook()
{
  static Log_hook h;
  return h;
}

const char* priority_name(int priority)
{
  static const char* const names[] = {"UNKNOWN", "DEFAULT", "VERBOSE", "DEBUG", "INFO",
                                      "WARN",    "ERROR",   "FATAL",   "SILENT"};
  if (priority < 0 || priority > log_silent)
    return "UNKNOWN";
  return names[priority];
}

} // namespace

void log_write(int priority, const char* tag, const std::string& message)
{
  const std::string tag_text = tag ? tag : "";
  {
    std::lock_guard<std::mutex> lock(hook_mutex());
    if (hook()) {
      hook()(priority, tag_text, message);
      return;
    }
  }
  // One fprintf per line so that lines of two threads do not interleave.
  std::fprintf(stderr, "%s %s: %s%s", priority_name(priority), tag_text.c_str(), message.c_str(),
               (!message.empty() && message.back() == '\n') ? "" : "\n");
}

int log_print(int priority, const char* tag, const char* format, ...)
{
  if (!format)
    return -1;
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (length < 0) {
    va_end(args);
    return length;
  }
  std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
  std::vsnprintf(buffer.data(), buffer.size(), format, args);
  va_end(args);
  log_write(priority, tag, std::string(buffer.data(), static_cast<std::size_t>(length)));
  return length;
}

void set_log_hook(Log_hook new_hook)
{
  std::lock_guard<std::mutex> lock(hook_mutex());
  hook() = std::move(new_hook);
}

} // namespace Platform
} // namespace Wexo_ostrel
