// Playback of log files: the pace, at least four lines a step, catching up
// after a stall, the end of the file with and without looping, pause and
// resume, files with bare line feeds or no final line end, and files that
// cannot be read or rewound.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "elapsed.h"
#include "wexogps/gps.h"
#include "wexogps/platform.h"

namespace {

using namespace Wexogps;
using wexogps_test::Clock;
using wexogps_test::ms_since;

constexpr std::uint32_t interval_ms = 50;

// A file with the given bytes in a temporary folder, removed at the end.
class Temporary_file {
public:
  explicit Temporary_file(const std::string& content)
  {
    char name[] = "/tmp/wexogps-playback-XXXXXX";
    const int fd = mkstemp(name);
    EXPECT_GE(fd, 0);
    path_ = name;
    EXPECT_EQ(write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
    close(fd);
  }
  ~Temporary_file() { std::remove(path_.c_str()); }
  std::FILE* open() const { return std::fopen(path_.c_str(), "rb"); }

private:
  std::string path_;
};

struct Playback {
  std::unique_ptr<CCharStreamI> connection;
  std::unique_ptr<CStreamControlI> control;
};

Playback play(std::FILE* file, bool loop, std::uint32_t interval = interval_ms)
{
  Playback playback;
  EXPECT_TRUE(
      CreateFileGPSConnection(file, interval, loop, &playback.connection, &playback.control));
  return playback;
}

// One read: true/false and the text.
struct Read_result {
  bool ok;
  std::string text;
};

Read_result read_once(CCharStreamI& connection, std::uint32_t buffer_size = 1023)
{
  std::vector<char> buffer(buffer_size + 1, '\0');
  std::uint32_t count = 12345;
  const bool ok = connection.Read(buffer.data(), buffer_size, &count);
  EXPECT_LE(count, buffer_size);
  return {ok, std::string(buffer.data(), ok ? count : 0)};
}

std::string numbered_lines(int first, int last, const char* ending)
{
  std::string text;
  for (int i = first; i <= last; ++i)
    text += "$GPTXT,line " + std::to_string(i) + ending;
  return text;
}

TEST(File_playback, ten_lines_come_four_at_a_time_then_the_end)
{
  const Temporary_file file(numbered_lines(1, 10, "\r\n"));
  for (const bool loop : {false, true}) {
    Playback playback = play(file.open(), loop);
    const auto start = Clock::now();
    const Read_result first = read_once(*playback.connection);
    EXPECT_GE(ms_since(start), static_cast<long>(interval_ms) - 5)
        << "the first step waits one interval";
    EXPECT_TRUE(first.ok);
    EXPECT_EQ(first.text, numbered_lines(1, 4, "\n"));
    EXPECT_EQ(read_once(*playback.connection).text, numbered_lines(5, 8, "\n"));
    EXPECT_EQ(read_once(*playback.connection).text, numbered_lines(9, 10, "\n"));
    const Read_result fourth = read_once(*playback.connection);
    EXPECT_TRUE(fourth.ok);
    EXPECT_EQ(fourth.text, loop ? numbered_lines(1, 4, "\n") : "") << "loop " << loop;
  }
}

std::atomic<std::uint32_t> fake_now{100000};
std::uint32_t read_fake_now()
{
  return fake_now.load();
}

TEST(File_playback, after_a_stall_one_read_catches_up_one_line_per_interval)
{
  const Temporary_file file(numbered_lines(1, 30, "\r\n"));
  struct Case {
    std::uint32_t buffer_size;
    std::string expected;
  };
  const std::string ten = numbered_lines(1, 10, "\n");
  // A buffer that holds 3 of the lines and part of a fourth: it fills up.
  const Case cases[] = {{1023, ten}, {50, ten.substr(0, 49)}};
  for (const Case& c : cases) {
    PlatformSetTickSource(&read_fake_now);
    fake_now = 0xFFFFFF00u; // the count wraps during the stall
    Playback playback = play(file.open(), false, 1000);
    fake_now = 0xFFFFFF00u + 10 * 1000 + 999;
    const auto start = Clock::now();
    const Read_result result = read_once(*playback.connection, c.buffer_size);
    PlatformSetTickSource(nullptr);
    EXPECT_LT(ms_since(start), 500) << "no wait: ten intervals are over";
    EXPECT_EQ(result.text, c.expected) << c.buffer_size;
  }
}

TEST(File_playback, a_long_file_plays_every_line_once_from_where_its_caller_left_it)
{
  // Longer than the file's read-ahead, so that lines cross its refills.
  const int lines = 5000;
  const Temporary_file file(numbered_lines(1, lines, "\r\n"));
  struct Case {
    int lines_read_by_caller;
  };
  for (const Case c : {Case{0}, Case{1}, Case{37}}) {
    std::FILE* handle = file.open();
    ASSERT_NE(handle, nullptr);
    char line[64];
    for (int i = 0; i < c.lines_read_by_caller; ++i)
      ASSERT_NE(std::fgets(line, sizeof line, handle), nullptr);
    PlatformSetTickSource(&read_fake_now);
    Playback playback = play(handle, true, 1);
    const std::string expected = numbered_lines(c.lines_read_by_caller + 1, lines, "\n");
    std::string played;
    for (int reads = 0; played.size() < expected.size() && reads < 10000; ++reads) {
      fake_now += 100000; // every read is many intervals late: full buffers
      played += read_once(*playback.connection).text;
    }
    fake_now += 100000;
    const Read_result after_the_end = read_once(*playback.connection);
    PlatformSetTickSource(nullptr);
    EXPECT_EQ(played, expected) << c.lines_read_by_caller << " lines read before";
    EXPECT_EQ(after_the_end.text.substr(0, 28), numbered_lines(1, 2, "\n"))
        << "looping starts again at the file's start";
  }
}

TEST(File_playback, paused_reads_bring_nothing_and_resume_waits_a_full_interval)
{
  const Temporary_file file(numbered_lines(1, 10, "\r\n"));
  Playback playback = play(file.open(), false, 200);
  ASSERT_TRUE(playback.control->Pause());
  const auto start = Clock::now();
  for (int i = 0; i < 3; ++i) {
    const Read_result paused = read_once(*playback.connection);
    EXPECT_TRUE(paused.ok);
    EXPECT_EQ(paused.text, "");
  }
  EXPECT_LT(ms_since(start), 150) << "paused reads do not wait";
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  ASSERT_TRUE(playback.control->Resume());
  const auto resumed = Clock::now();
  EXPECT_EQ(read_once(*playback.connection).text, numbered_lines(1, 4, "\n"));
  EXPECT_GE(ms_since(resumed), 190) << "paced from the resume, not from before the pause";
}

TEST(File_playback, bare_line_feeds_come_in_pieces_as_large_as_the_buffer)
{
  const std::string text = numbered_lines(1, 300, "\n");
  const Temporary_file file(text);
  Playback playback = play(file.open(), false, 1);
  std::string played;
  for (int i = 0; i < 3; ++i) {
    const Read_result result = read_once(*playback.connection);
    EXPECT_EQ(result.text.size(), 1022u);
    played += result.text;
  }
  EXPECT_EQ(played, text.substr(0, played.size()));
}

TEST(File_playback, a_last_line_without_an_ending_is_delivered_then_the_end)
{
  const Temporary_file file("$GPTXT,one\r\n$GPTXT,two");
  Playback playback = play(file.open(), false, 1);
  EXPECT_EQ(read_once(*playback.connection).text, "$GPTXT,one\n$GPTXT,two");
  const Read_result after = read_once(*playback.connection);
  EXPECT_TRUE(after.ok);
  EXPECT_EQ(after.text, "");
}

TEST(File_playback, carriage_returns_inside_a_line_are_kept)
{
  using namespace std::string_literals;
  struct Case {
    std::string file;
    std::uint32_t buffer_size;
    std::string expected;
  };
  const Case cases[] = {
      {"a\rb\r\nc\r", 1023, "a\rb\nc\r"},
      // The carriage return after a lone one begins a pair all the same.
      {"a\r\r\nb\r\n", 1023, "a\r\nb\n"},
      {"ab\r\r\nc\r\n", 3, "ab\r\nc\n"},
      // What follows a lone carriage return that fills the buffer comes
      // with the next read, a zero byte too.
      {"a\r\0b\r\n"s, 3, "a\r\0b\n"s},
      {"a\rxb\r\n", 3, "a\rxb\n"},
  };
  for (const Case& c : cases) {
    const Temporary_file file(c.file);
    Playback playback = play(file.open(), false, 1);
    std::string played;
    for (int reads = 0; reads < 20; ++reads)
      played += read_once(*playback.connection, c.buffer_size).text;
    EXPECT_EQ(played, c.expected) << c.buffer_size;
  }
}

TEST(File_playback, empty_unreadable_and_unrewindable_files)
{
  const Temporary_file empty("");
  Playback from_empty = play(empty.open(), true, 1);
  for (int i = 0; i < 2; ++i) {
    const Read_result result = read_once(*from_empty.connection);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.text, "");
  }

  // A folder opens but does not read.
  Playback from_folder = play(std::fopen("/tmp", "r"), false, 1);
  const Read_result folder = read_once(*from_folder.connection);
  EXPECT_TRUE(folder.ok);
  EXPECT_EQ(folder.text, "");

  // A pipe cannot be rewound: with looping, every read after the end fails,
  // each trying the rewind again.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const std::string lines = numbered_lines(1, 2, "\r\n");
  ASSERT_EQ(write(fds[1], lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
  close(fds[1]);
  Playback from_pipe = play(fdopen(fds[0], "r"), true, 1);
  EXPECT_EQ(read_once(*from_pipe.connection).text, numbered_lines(1, 2, "\n"));
  EXPECT_FALSE(read_once(*from_pipe.connection).ok);
  EXPECT_FALSE(read_once(*from_pipe.connection).ok);
}

TEST(File_playback, a_pipe_its_caller_has_read_from_plays_the_rest)
{
  // What the caller's reads took into the stream's buffer cannot be read
  // from the pipe again: it must not be dropped.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const std::string lines = numbered_lines(1, 3, "\r\n");
  ASSERT_EQ(write(fds[1], lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
  close(fds[1]);
  std::FILE* handle = fdopen(fds[0], "r");
  ASSERT_NE(handle, nullptr);
  char line[64];
  ASSERT_NE(std::fgets(line, sizeof line, handle), nullptr);
  Playback playback = play(handle, false, 1);
  EXPECT_EQ(read_once(*playback.connection).text, numbered_lines(2, 3, "\n"));
}

TEST(File_playback, an_interval_of_zero_is_refused)
{
  const Temporary_file file("$GPTXT,one\r\n");
  std::unique_ptr<CCharStreamI> connection;
  std::unique_ptr<CStreamControlI> control;
  std::FILE* f = file.open();
  EXPECT_FALSE(CreateFileGPSConnection(f, 0, false, &connection, &control));
  EXPECT_EQ(connection, nullptr);
  EXPECT_EQ(control, nullptr);
  std::fclose(f);
}

} // namespace
