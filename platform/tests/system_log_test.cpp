// System log stand-in: formatting, the capture hook and the stderr line.
#include "platform/system_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Wexo_ostrel::Platform;

namespace {

// Sends messages through log_print with a hook installed and then without one, checking text,
// priority and tag; Captured stores what the hook receives for inspection afterwards.
struct Captured {
  int priority;
  std::string tag;
  std::string message;
};

} // namespace

TEST(System_log, hook_receives_formatted_message_with_priority_and_tag)
{
  std::vector<Captured> lines;
  set_log_hook([&](int p, const std::string& t, const std::string& m) {
    lines.push_back({p, t, m});
  });
  // The result is the formatted length: 24 characters of prefix, 9 of argument and the newline.
  EXPECT_EQ(log_print(log_error, "Ostrel", "Error compiling shader: %s\n", "bad token"), 34);
  log_print(log_info, nullptr, "%d-%d", 1, 2);
  // The hook refers to the local lines, so it must be removed before the test returns.
  set_log_hook(nullptr);

  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].priority, 6);
  EXPECT_EQ(lines[0].tag, "Ostrel");
  EXPECT_EQ(lines[0].message, "Error compiling shader: bad token\n");
  EXPECT_EQ(lines[1].tag, "");
  EXPECT_EQ(lines[1].message, "1-2");
}

TEST(System_log, without_hook_writes_priority_tag_and_message_to_stderr)
{
  testing::internal::CaptureStderr();
  log_print(log_error, "Ostrel", "Texture_ogl::init - error generating texture");
  log_print(log_warn, "T", "ends with newline\n");
  const std::string out = testing::internal::GetCapturedStderr();
  // A newline is added only where the message lacks one.
  EXPECT_EQ(
      out,
      "ERROR Ostrel: Texture_ogl::init - error generating texture\nWARN T: ends with newline\n");
}
