// The GPS device's threads over scripted connections: chunks delivered
// separately and paced, silence reported while a read hangs, failed reads
// reported on every attempt, and stopping and starting again.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fault_injection.h"
#include "gpsdevice.h"
#include "pseudo_terminal.h"
#include "wexogps/gps.h"
#include "wexogps/gps_driver.h"
#include "wexogps/gps_types.h"

namespace {

using namespace Wexogps;
using Clock = std::chrono::steady_clock;

// Upper limit for a wait, not a delay: a wait ends as soon as its condition holds, so a passing
// test never spends it, and a call that never comes fails the test instead of hanging it.
constexpr auto generous = std::chrono::seconds(60);

// A connection whose every read runs the test's function.
class Scripted_connection : public CCharStreamI {
public:
  using Script = std::function<bool(char*, std::uint32_t, std::uint32_t*)>;
  // The script is called by the device while the test's own thread goes on, so the scripts keep
  // what they count or remember in atomics.
  explicit Scripted_connection(Script script) : script_(std::move(script)) {}
  bool Read(char* buffer, std::uint32_t size, std::uint32_t* count) override
  {
    return script_(buffer, size, count);
  }

private:
  Script script_;
};

struct Call {
  enum Kind { data, idle, error } kind;
  Clock::time_point when;
  std::string text;
  // Set by OnError alone; data and idle calls leave it 0.
  std::int32_t code = 0;
};

// Records what the device tells the driver.
class Recording_target : public CGPSDeviceMsgI {
public:
  // The text is copied, so the record does not depend on the device's buffer after the call
  // returns. The time is taken before add locks the mutex, so waiting for the lock does not
  // distort the measured gaps.
  void OnData(const char* text) override { add({Call::data, Clock::now(), text}); }
  void OnIdle() override { add({Call::idle, Clock::now(), ""}); }
  void OnError(std::int32_t code) override { add({Call::error, Clock::now(), "", code}); }

  // Waits (bounded) until at least count calls of the kind came.
  std::vector<Call> wait_for(Call::Kind kind, std::size_t count)
  {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate runs with mutex_ held, as of_kind needs. More calls than count may have come
    // by then, and all of the kind are returned, oldest first.
    EXPECT_TRUE(changed_.wait_for(lock, generous, [&] { return of_kind(kind).size() >= count; }))
        << "waited for " << count << " calls";
    return of_kind(kind);
  }
  // Counts calls of every kind, so a late idle or error call shows up after a stop as much as a
  // late chunk does.
  std::size_t size()
  {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_.size();
  }

private:
  void add(Call call)
  {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back(std::move(call));
    changed_.notify_all();
  }
  // Takes no lock itself: the caller must hold mutex_, which is not recursive, so locking here
  // would deadlock wait_for.
  std::vector<Call> of_kind(Call::Kind kind) const
  {
    std::vector<Call> result;
    for (const Call& call : calls_)
      if (call.kind == kind)
        result.push_back(call);
    return result;
  }
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Call> calls_;
};

// Uses EXPECT because a function returning a value cannot use ASSERT. The factory takes the
// pointer by reference and must leave it empty.
std::unique_ptr<CGPSDeviceI> make_device(Scripted_connection::Script script)
{
  std::unique_ptr<CCharStreamI> connection = std::make_unique<Scripted_connection>(script);
  std::unique_ptr<CGPSDeviceI> device;
  EXPECT_TRUE(CreateGPSDevice(connection, &device));
  EXPECT_EQ(connection, nullptr) << "the device took the connection over";
  return device;
}

// Whole milliseconds from a to b, rounded down, which is one reason the lower limits in the tests
// sit a little under the nominal times.
long ms_between(const Call& a, const Call& b)
{
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(b.when - a.when).count());
}

TEST(Gps_device_concurrency, full_reads_arrive_as_separate_terminated_chunks_30_ms_apart)
{
  std::atomic<int> reads{0};
  auto device = make_device([&](char* buffer, std::uint32_t size, std::uint32_t* count) {
    EXPECT_EQ(size, 1023u);
    // Each read fills the buffer with the next letter, so chunk i must consist of the letter 'a' +
    // i, and a lost, merged or repeated chunk shows. The script writes no zero byte: the exact
    // length of 1023 compared below depends on the device ending the text.
    std::memset(buffer, 'a' + reads.fetch_add(1) % 26, size);
    *count = size;
    return true;
  });
  Recording_target target;
  ASSERT_TRUE(device->Start(&target));
  const std::vector<Call> chunks = target.wait_for(Call::data, 4);
  device->Stop();
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(chunks[i].text, std::string(1023, static_cast<char>('a' + i)));
    if (i > 0) {
      // 28 instead of 30 leaves room for the rounding and for timer precision.
      EXPECT_GE(ms_between(chunks[i - 1], chunks[i]), 28) << i;
    }
  }
}

// Zero bytes between sentences, inside one and at the ends of a read are
// dropped: the rest of the read still reaches the driver.
TEST(Gps_device_concurrency, zero_bytes_in_a_read_do_not_cut_off_the_rest_of_it)
{
  using namespace std::string_literals;
  // The s suffix keeps the zero bytes, where a plain C string would end at the first. The literal
  // is split because "\0235" would be read as the octal escape \023 followed by 5, not as a zero
  // byte and 235.
  const std::string read = "\0$GPGGA,1\0\0\0"
                           "235*00\r\n\0$GPRMC,1*00\r\n$GPVTG\0"s;
  std::atomic<bool> delivered{false};
  auto device = make_device([&](char* buffer, std::uint32_t, std::uint32_t* count) {
    *count = 0;
    // Only the first read delivers; later ones succeed with a count of 0, so exactly one data call
    // may come.
    if (!delivered.exchange(true)) {
      std::memcpy(buffer, read.data(), read.size());
      *count = static_cast<std::uint32_t>(read.size());
    }
    return true;
  });
  Recording_target target;
  ASSERT_TRUE(device->Start(&target));
  const std::vector<Call> chunks = target.wait_for(Call::data, 1);
  device->Stop();
  ASSERT_EQ(chunks.size(), 1u);
  // The last sentence has no line end and still arrives: the device hands on the text without
  // waiting for whole sentences.
  EXPECT_EQ(chunks[0].text, "$GPGGA,1235*00\r\n$GPRMC,1*00\r\n$GPVTG");
}

TEST(Gps_device_concurrency, a_hanging_read_is_reported_as_silence_every_2000_ms)
{
  std::atomic<bool> hung{false};
  auto device = make_device([&](char*, std::uint32_t, std::uint32_t* count) {
    *count = 0;
    // Only the first read hangs. Its 4500 ms span two silence reports, due at about 2000 and 4000
    // ms, so these must come from a thread other than the one stuck in the read.
    if (!hung.exchange(true)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(4500));
      return true;
    }
    return true;
  });
  Recording_target target;
  const auto start = Clock::now();
  ASSERT_TRUE(device->Start(&target));
  const std::vector<Call> idle = target.wait_for(Call::idle, 2);
  // The start time is wrapped in a made-up call so that ms_between can measure from it. The limit
  // of 1950 allows 50 ms of timer slack.
  EXPECT_GE(ms_between({Call::idle, start, ""}, idle[0]), 1950);
  EXPECT_LT(ms_between({Call::idle, start, ""}, idle[0]), 3000);
  EXPECT_GE(ms_between(idle[0], idle[1]), 1950);
  EXPECT_LT(ms_between({Call::idle, start, ""}, idle[1]), 4500) << "both while the read hung";
  device->Stop();
}

TEST(Gps_device_concurrency, failed_reads_are_reported_on_every_attempt)
{
  auto device = make_device([](char*, std::uint32_t, std::uint32_t*) { return false; });
  Recording_target target;
  ASSERT_TRUE(device->Start(&target));
  const std::vector<Call> errors = target.wait_for(Call::error, 5);
  device->Stop();
  for (std::size_t i = 0; i < errors.size(); ++i) {
    EXPECT_EQ(errors[i].code, GPS_STATUS_NOT_STARTED);
    if (i > 0) {
      // The two pauses add up to 180 ms between attempts; 175 leaves 5 ms of slack.
      EXPECT_GE(ms_between(errors[i - 1], errors[i]), 175) << "150 ms after, 30 ms before";
    }
  }
}

TEST(Gps_device_concurrency, stop_waits_for_the_pending_read_and_start_runs_again)
{
  std::atomic<int> reads{0};
  auto device = make_device([&](char* buffer, std::uint32_t, std::uint32_t* count) {
    reads.fetch_add(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::memcpy(buffer, "$GPTXT\r\n", 8);
    *count = 8;
    return true;
  });
  Recording_target target;
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(device->Start(&target));
    // The target is not cleared between rounds, so the count wanted grows: one chunk in the first
    // round, two in all in the second.
    target.wait_for(Call::data, static_cast<std::size_t>(round) + 1);
    const std::size_t before = target.size();
    const auto start = Clock::now();
    device->Stop();
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count(),
              1000)
        << "one read at most";
    // The read pending when Stop is called may still deliver its chunk, hence one call of leeway.
    EXPECT_LE(target.size(), before + 1) << "at most one more call";
    const std::size_t after_stop = target.size();
    // Longer than the 300 ms a read takes, so a thread that outlived Stop would have delivered
    // again by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(target.size(), after_stop) << "nothing once stopped";
  }
  // The death test runs its statement in a child process, so the parent's device stays stopped. It
  // has to be stopped here: the first Start must succeed for the second to be the one that trips
  // the assertion.
  EXPECT_DEATH(
      {
        device->Start(&target);
        device->Start(&target);
      },
      "!m_bStarted");
}

// A connection that tells when it is deleted.
class Watched_connection : public CCharStreamI {
public:
  explicit Watched_connection(bool* deleted) : deleted_(deleted) {}
  // The flag belongs to the test and must outlive the connection.
  ~Watched_connection() override { *deleted_ = true; }
  bool Read(char*, std::uint32_t, std::uint32_t* count) override
  {
    *count = 0;
    return true;
  }

private:
  bool* deleted_;
};

TEST(Gps_device_concurrency, a_failed_init_fails_the_factory_and_deletes_the_connection)
{
  // The device's signal cannot be made: the device's own factory and the
  // driver's, which makes the device, both give up.
  using Factory = std::function<bool(std::unique_ptr<CCharStreamI>&)>;
  // Both factories are wrapped to one signature, so the same checks run on each although they fill
  // different types.
  struct Case {
    const char* name;
    Factory make;
  };
  const Case cases[] = {
      {"device",
       [](std::unique_ptr<CCharStreamI>& connection) {
         // Local to the lambda: an object that was made is destroyed on return, and its connection
         // with it. That is why the second flag below is set as soon as make returns.
         std::unique_ptr<CGPSDeviceI> device;
         const bool made = CreateGPSDevice(connection, &device);
         EXPECT_EQ(made, device != nullptr) << "filled only when made";
         return made;
       }},
      {"driver",
       [](std::unique_ptr<CCharStreamI>& connection) {
         std::unique_ptr<CGPSDriverI> driver;
         const bool made = CreateGPSDriver(connection, &driver);
         EXPECT_EQ(made, driver != nullptr) << "filled only when made";
         return made;
       }},
  };
  for (const Case& c : cases) {
    bool deleted = false;
    std::unique_ptr<CCharStreamI> connection = std::make_unique<Watched_connection>(&deleted);
    {
      // The inner block confines the fault to this one attempt, and happened() shows that the
      // failure came from it and not from something else.
      wexogps_test::Injected_fault no_signal(PlatformFault::CreateEvent);
      EXPECT_FALSE(c.make(connection)) << c.name;
      EXPECT_TRUE(wexogps_test::Injected_fault::happened()) << c.name;
    }
    EXPECT_EQ(connection, nullptr) << c.name << ": taken over";
    EXPECT_TRUE(deleted) << c.name << ": and deleted";

    // Without the fault the same factory works.
    bool second_deleted = false;
    connection = std::make_unique<Watched_connection>(&second_deleted);
    EXPECT_TRUE(c.make(connection)) << c.name;
    EXPECT_TRUE(second_deleted) << c.name << ": deleted with the object made over it";
  }
}

TEST(Gps_device_concurrency, stopping_cuts_a_serial_read_short)
{
  // Declared first and so destroyed last: the line stays open for as long as the device may read
  // from it.
  wexogps_test::Pseudo_terminal line;
  std::unique_ptr<CCharStreamI> connection;
  ASSERT_TRUE(CreateComConnection(GPSPortInfo(line.path().c_str(), 4800, 0, 8, 0), &connection));
  std::unique_ptr<CGPSDeviceI> device;
  ASSERT_TRUE(CreateGPSDevice(connection, &device));
  Recording_target target;
  for (int round = 0; round < 3; ++round) {
    ASSERT_TRUE(device->Start(&target));
    // Into the silent line's 700 ms wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(100 + 150 * round));
    const std::size_t before = target.size();
    const auto start = Clock::now();
    device->Stop();
    // The sleeps of 100, 250 and 400 ms leave roughly 600, 450 and 300 ms of the read's wait. The
    // first two rounds would exceed 400 ms if Stop sat the wait out. The repeated rounds also show
    // that a read cut short does not spoil the next start.
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count(),
              400)
        << "not the rest of the read's wait";
    EXPECT_LE(target.size(), before + 1);
  }
}

} // namespace
