// The trace logger: the three pieces of an entry, indentation, the message
// size limit, stream ownership, the file stream, failures as false results,
// the scope tracer and the debug stream's way into the system log.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "log_capture.h"
#include "platform/system_log.h"
#include "wexogps/logger.h"

namespace {

using namespace Wexogps;
using wexogps_test::Log_capture;

// Checks the process-wide logger mostly by installing a stream that keeps each piece written and
// comparing the pieces afterwards. An entry arrives as a thread prefix, blanks if the indentation
// is above zero, and the message, so the tests index into that list by position. Stream and
// indentation outlive a single test, so Log_capture and Scoped_tabs put them back at the end of
// their scope. The debug stream's test bypasses the logger and watches the system log through a
// hook.
std::string thread_prefix()
{
  return "(thread " + std::to_string(PlatformGetCurrentThreadId()) + ") ";
}

// Raises the process-wide indentation for one scope.
class Scoped_tabs {
public:
  explicit Scoped_tabs(int levels) : levels_(levels)
  {
    // At most one of the two loops runs: a level of -1 skips the first and lowers the indentation
    // once in the second.
    for (int i = 0; i < levels_; ++i)
      GetLogger()->IncreaseTabs();
    for (int i = 0; i > levels_; --i)
      GetLogger()->DecreaseTabs();
  }
  ~Scoped_tabs()
  {
    // Must mirror the constructor exactly, or the tests that follow start from a shifted
    // indentation.
    for (int i = 0; i < levels_; ++i)
      GetLogger()->DecreaseTabs();
    for (int i = 0; i > levels_; --i)
      GetLogger()->IncreaseTabs();
  }

private:
  int levels_;
};

TEST(Logger, an_entry_is_the_thread_prefix_the_indentation_and_the_message)
{
  Log_capture log;
  Scoped_tabs tabs(2);
  ASSERT_TRUE(LogFormat(GetLogger(), "Try port %s on baudrate: %i\n", "COM3", 4800));
  EXPECT_EQ(log.pieces(),
            (std::vector<std::string>{thread_prefix(), "  ", "Try port COM3 on baudrate: 4800\n"}));
}

TEST(Logger, indentation_is_clamped_to_127_blanks_and_none_below_one)
{
  struct Case {
    int level;
    std::size_t blanks;
  };
  for (const Case c : {Case{200, 127}, Case{127, 127}, Case{1, 1}, Case{0, 0}, Case{-1, 0}}) {
    Log_capture log;
    Scoped_tabs tabs(c.level);
    ASSERT_TRUE(GetLogger()->Log("x\n"));
    const std::vector<std::string> pieces = log.pieces();
    // Without indentation the middle piece is left out, not written empty, so levels 0 and -1 give
    // two pieces. The count is asserted before pieces[1] is read.
    ASSERT_EQ(pieces.size(), c.blanks ? 3u : 2u) << c.level;
    if (c.blanks) {
      EXPECT_EQ(pieces[1], std::string(c.blanks, ' ')) << c.level;
    }
    EXPECT_EQ(pieces.back(), "x\n");
  }
}

TEST(Logger, a_message_longer_than_1023_characters_is_refused_whole)
{
  Log_capture log;
  // With the newline this makes 1023 characters, the longest message accepted; one more 'a' below
  // makes 1024.
  const std::string fits(1022, 'a');
  EXPECT_TRUE(LogFormat(GetLogger(), "%s\n", fits.c_str()));
  ASSERT_EQ(log.messages().size(), 1u);
  EXPECT_EQ(log.messages()[0].size(), 1023u);
  log.clear();
  const std::string too_long(1023, 'a');
  EXPECT_FALSE(LogFormat(GetLogger(), "%s\n", too_long.c_str()));
  // The refusal comes before the thread prefix is written, so no partial entry remains.
  EXPECT_TRUE(log.pieces().empty());
  EXPECT_FALSE(LogFormat(GetLogger(), nullptr));
  EXPECT_FALSE(GetLogger()->Log(nullptr));
}

TEST(Logger, installing_the_installed_stream_again_keeps_it)
{
  Log_capture log;
  auto target = std::make_shared<wexogps_test::Captured_pieces>();
  auto* stream = new wexogps_test::Capturing_stream(target);
  // The logger owns the stream from here on, so the test must not delete it. The pieces stay
  // readable through the shared target.
  GetLogger()->SetOutputStream(stream);
  GetLogger()->SetOutputStream(stream);
  // A deleted stream would be used after free here (the sanitizer's catch).
  EXPECT_TRUE(GetLogger()->Log("still here\n"));
  EXPECT_EQ(target->pieces.back(), "still here\n");
}

TEST(Logger, failures_are_false_results_never_exceptions)
{
  Log_capture log;
  log.fail_writes(true);
  {
    // Indentation adds a piece to the entry, so the failure is tried both with and without it.
    Scoped_tabs tabs(3);
    EXPECT_NO_THROW(EXPECT_FALSE(GetLogger()->Log("lost\n")));
  }
  EXPECT_NO_THROW(EXPECT_FALSE(GetLogger()->Log("lost\n")));
  // Writes are allowed again first, so that the failures below come from the missing stream alone.
  log.fail_writes(false);
  GetLogger()->SetOutputStream(nullptr);
  EXPECT_FALSE(GetLogger()->Log("no stream\n"));
  EXPECT_FALSE(GetLogger()->Flush());
  EXPECT_FALSE(LogFormat(GetLogger(), "no stream %d\n", 1));
}

TEST(Logger, the_file_stream_writes_the_entries_and_refuses_missing_names)
{
  CLoggerOutStreamI* stream = nullptr;
  EXPECT_FALSE(CreateFileOutputStream("", &stream));
  EXPECT_FALSE(CreateFileOutputStream(nullptr, &stream));
  EXPECT_FALSE(CreateFileOutputStream("/nonexistent-folder/gps.log", &stream));
  // Refused calls leave the caller's pointer as it was.
  EXPECT_EQ(stream, nullptr);

  char path[] = "/tmp/wexogps-log-XXXXXX";
  // mkstemp creates the file and fills in the name. Only the name is needed, so the descriptor is
  // closed.
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  {
    // Its own stream is replaced two lines down; it is here for its destructor, which takes the
    // file stream out of the logger before the file is read.
    Log_capture restore_debug_stream;
    ASSERT_TRUE(CreateFileOutputStream(path, &stream));
    GetLogger()->SetOutputStream(stream);
    EXPECT_TRUE(LogFormat(GetLogger(), "Opened %s\n", "COM4"));
    EXPECT_TRUE(GetLogger()->Flush());
  }
  std::ifstream file(path);
  std::stringstream content;
  content << file.rdbuf();
  EXPECT_EQ(content.str(), thread_prefix() + "Opened COM4\n");
  std::remove(path);
}

TEST(Logger, scope_tracer_logs_start_and_finish_and_indents_between)
{
  Log_capture log;
  {
    CScopeTracer tracer("EnumerateCOMPorts");
    GetLogger()->Log("inside\n");
  }
  GetLogger()->Log("after\n");
  const std::vector<std::string> pieces = log.pieces();
  // Two pieces for "Started", three for the indented "inside", two for "Finished" and two for
  // "after", whose indentation is back to none.
  ASSERT_EQ(pieces.size(), 9u);
  EXPECT_EQ(pieces[1], "Started: EnumerateCOMPorts\n");
  EXPECT_EQ(pieces[3], " ");
  EXPECT_EQ(pieces[4], "inside\n");
  // The elapsed time varies, so only the text before it and the last seven characters are
  // compared.
  EXPECT_EQ(pieces[6].rfind("Finished (", 0), 0u) << pieces[6];
  EXPECT_EQ(pieces[6].substr(pieces[6].size() - 7), " msec)\n");
  EXPECT_EQ(pieces[8], "after\n");
}

TEST(Logger, the_debug_stream_sends_each_piece_to_the_system_log)
{
  std::vector<std::string> lines;
  Wexo_ostrel::Platform::set_log_hook(
      [&](int priority, const std::string& tag, const std::string& message) {
        EXPECT_EQ(priority, Wexo_ostrel::Platform::log_debug);
        EXPECT_EQ(tag, "wexogps");
        lines.push_back(message);
      });
  CLoggerOutStreamI* stream = nullptr;
  ASSERT_TRUE(CreateDebugOutputStream(&stream));
  EXPECT_TRUE(stream->Write("Closing connection"));
  EXPECT_FALSE(stream->Write(nullptr));
  EXPECT_TRUE(stream->Flush());
  // Longer than the system's debug messages: its first 1022 characters go.
  const std::string long_text(1500, 'z');
  EXPECT_TRUE(stream->Write(long_text.c_str()));
  // This stream was never handed to the logger, so the test still owns it.
  delete stream;
  // The hook refers to the local lines and must be gone before they are.
  Wexo_ostrel::Platform::set_log_hook(nullptr);
  // The null write and the flush add no message, and the long text is cut, not split in two.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Closing connection");
  EXPECT_EQ(lines[1], std::string(1022, 'z'));
}

} // namespace
