// The serial side of the GPS library: the latency from a sentence written
// into a pseudo-terminal to the driver's OnDataUpdated, beside a bare poll
// and read loop on the same kind of line that hands the bytes to the parser
// itself; and log playback at a 1 ms interval (on a clock that moves 1 ms a
// reading, so the pace costs no sleeping) beside std::getline over the same
// file. Both sides of each pair must see the same sentences or lines.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include "million_line_log.h"
#include "nmeaparser.h"
#include "wexogps/gps.h"
#include "wexogps/gps_driver.h"
#include "wexogps/platform.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Pty {
  Pty()
  {
    char name[128] = {};
    openpty(&master, &slave, name, nullptr, nullptr);
    path = name;
    termios tio{};
    tcgetattr(slave, &tio);
    cfmakeraw(&tio);
    tcsetattr(slave, TCSANOW, &tio);
  }
  ~Pty()
  {
    close(master);
    close(slave);
  }
  int master = -1;
  int slave = -1;
  std::string path;
};

// The i-th sentence: a new position each time, so every one is a change.
std::string sentence(int i)
{
  char body[128];
  std::snprintf(body, sizeof body,
                "GPGGA,123519,48%02d.%03d,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,", (i / 1000) % 60,
                i % 1000);
  unsigned sum = 0;
  for (const char* p = body; *p; ++p)
    sum ^= static_cast<unsigned char>(*p);
  char line[160];
  std::snprintf(line, sizeof line, "$%s*%02X\r\n", body, sum);
  return line;
}

// Signals each data notification.
class Notified : public Wexogps::CGPSDataUpdateI {
public:
  void OnDataUpdated(std::int32_t) override
  {
    std::lock_guard<std::mutex> lock(mutex);
    ++count;
    changed.notify_all();
  }
  void OnStatusChanged() override {}
  void OnNMEASentence(const char*) override {}
  long current()
  {
    std::lock_guard<std::mutex> lock(mutex);
    return count;
  }
  bool wait_for(long target)
  {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(10), [&] { return count >= target; });
  }
  std::mutex mutex;
  std::condition_variable changed;
  long count = 0;
};

// Waits between sentences are not timed: a receiver sends once a second,
// so the reader is waiting in poll when a sentence comes, not pausing.
constexpr auto between_sentences = std::chrono::milliseconds(60);

// Writes one new sentence at a time into the line and times it until the
// notification it causes.
void time_notifications(benchmark::State& state, const Pty& pty, Notified& notified)
{
  int i = 0;
  for (auto _ : state) {
    std::this_thread::sleep_for(between_sentences);
    const std::string line = sentence(++i);
    const long target = notified.current() + 1;
    const auto start = Clock::now();
    if (write(pty.master, line.data(), line.size()) != static_cast<ssize_t>(line.size()) ||
        !notified.wait_for(target)) {
      state.SkipWithError("no notification");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
}

void BM_pty_to_driver_notification(benchmark::State& state)
{
  Pty pty;
  std::unique_ptr<Wexogps::CCharStreamI> connection;
  if (!Wexogps::CreateComConnection(Wexogps::GPSPortInfo(pty.path.c_str(), 4800, 0, 8, 0),
                                    &connection)) {
    state.SkipWithError("cannot open the pseudo-terminal");
    return;
  }
  std::unique_ptr<Wexogps::CGPSDriverI> driver;
  Wexogps::CreateGPSDriver(connection, &driver);
  Notified notified;
  driver->AddTarget(&notified);
  driver->SetUpdateInterval(0);
  driver->Start();
  time_notifications(state, pty, notified);
  driver->Stop();
  state.counters["notifications"] = static_cast<double>(notified.current());
}

void BM_pty_bare_poll_read_and_parse(benchmark::State& state)
{
  Pty pty;
  const int fd = open(pty.path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  std::atomic<bool> stop{false};
  Notified notified;
  std::thread reader([&] {
    Wexogps::CNMEAParser parser;
    parser.Start();
    char buffer[1024];
    while (!stop.load()) {
      pollfd wait{fd, POLLIN, 0};
      if (poll(&wait, 1, 50) <= 0)
        continue;
      const ssize_t n = read(fd, buffer, sizeof buffer - 1);
      if (n <= 0)
        continue;
      buffer[n] = '\0';
      parser.ProcessData(buffer);
      if (parser.GetChangedMask())
        notified.OnDataUpdated(parser.GetChangedMask());
    }
    parser.Stop();
  });
  time_notifications(state, pty, notified);
  stop = true;
  reader.join();
  close(fd);
  state.counters["notifications"] = static_cast<double>(notified.current());
}

// The benchmarks' log as a file, written once and removed when the program
// ends (each is 57 MB).
struct Temporary_log_file {
  Temporary_log_file() : path("/tmp/wexogps_bench_playback_" + std::to_string(getpid()) + ".nmea")
  {
    std::ofstream out(path, std::ios::binary);
    out << wexogps_bench::million_line_log();
  }
  ~Temporary_log_file() { std::remove(path.c_str()); }
  const std::string path;
};

const std::string& million_line_file()
{
  static const Temporary_log_file file;
  return file.path;
}

std::atomic<std::uint32_t> playback_clock{0};
std::uint32_t advancing_clock()
{
  return playback_clock.fetch_add(1);
}

std::size_t lines_seen = 0;

void BM_playback_1_ms_interval(benchmark::State& state)
{
  std::size_t lines = 0;
  for (auto _ : state) {
    Wexogps::PlatformSetTickSource(&advancing_clock);
    std::unique_ptr<Wexogps::CCharStreamI> connection;
    std::unique_ptr<Wexogps::CStreamControlI> control;
    Wexogps::CreateFileGPSConnection(std::fopen(million_line_file().c_str(), "rb"), 1, false,
                                     &connection, &control);
    char buffer[1024];
    std::uint32_t count = 0;
    lines = 0;
    while (connection->Read(buffer, 1023, &count) && count > 0)
      for (const char* p = buffer;
           (p = static_cast<const char*>(std::memchr(p, '\n', buffer + count - p))) != nullptr; ++p)
        ++lines;
    Wexogps::PlatformSetTickSource(nullptr);
  }
  if (lines_seen && lines != lines_seen)
    state.SkipWithError("playback gave another number of lines");
  lines_seen = lines;
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * lines));
}

void BM_getline(benchmark::State& state)
{
  std::size_t lines = 0;
  for (auto _ : state) {
    std::ifstream file(million_line_file(), std::ios::binary);
    std::string line;
    lines = 0;
    while (std::getline(file, line))
      ++lines;
    benchmark::DoNotOptimize(line);
  }
  if (lines_seen && lines != lines_seen)
    state.SkipWithError("getline gave another number of lines");
  lines_seen = lines;
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * lines));
}

} // namespace

BENCHMARK(BM_pty_to_driver_notification)
    ->UseManualTime()
    ->Iterations(100)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_pty_bare_poll_read_and_parse)
    ->UseManualTime()
    ->Iterations(100)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_playback_1_ms_interval)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_getline)->Unit(benchmark::kMillisecond);
