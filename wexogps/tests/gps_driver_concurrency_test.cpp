// The GPS driver over a connection the test feeds, with the test's clock:
// throttled data notifications and the bits they carry, satellites-only and
// GSA-ending chunks, the time-out and no-data states, starting and stopping,
// and the target list.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fault_injection.h"
#include "nmea_test_support.h"
#include "wexogps/gps_driver.h"
#include "wexogps/platform.h"

namespace {

using namespace Wexogps;
using wexogps_test::nmea;

constexpr auto generous = std::chrono::seconds(60);

// A global, because the tick source is a plain function and cannot capture a test's state; atomic,
// because the test sets it while the driver's threads read it.
std::atomic<std::uint32_t> fake_now{0};
std::uint32_t read_fake_now()
{
  return fake_now.load();
}

// Chunks the test queues, one per read; an empty read after 20 ms without.
class Queued_connection : public CCharStreamI {
public:
  void push(const std::string& chunk)
  {
    std::lock_guard<std::mutex> lock(mutex_);
    chunks_.push_back(chunk);
    changed_.notify_all();
  }
  // Atomic because Read checks it before taking the mutex. A failing read is not counted in reads_
  // and leaves the queue alone.
  void fail_reads(bool fail) { failing_.store(fail); }
  std::uint64_t reads()
  {
    std::lock_guard<std::mutex> lock(mutex_);
    return reads_;
  }
  // Waits (bounded) until every queued chunk was read and the driver has
  // finished with the last one (the stream thread came back for more).
  bool wait_until_handled()
  {
    // An empty queue is not enough, since the last chunk may still be in the driver's hands. If
    // read 7 took it, read_of_last_chunk_ is 7, and the wait ends when read 8 begins, which the
    // stream thread reaches only after handling that chunk.
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, generous,
                             [&] { return chunks_.empty() && reads_ > read_of_last_chunk_; });
  }
  bool Read(char* buffer, std::uint32_t size, std::uint32_t* count) override
  {
    *count = 0;
    if (failing_.load())
      return false;
    std::unique_lock<std::mutex> lock(mutex_);
    ++reads_;
    // Wakes wait_until_handled, for which the start of this read means that the previous chunk is
    // done. Push and Read share one condition variable, so both notify all and each waiter checks
    // its own condition.
    changed_.notify_all();
    // Returning empty after 20 ms instead of blocking keeps the reads going, so the driver can
    // notice a time-out, and Stop is not held up by a silent connection.
    if (!changed_.wait_for(lock, std::chrono::milliseconds(20), [&] { return !chunks_.empty(); }))
      return true;
    const std::string chunk = chunks_.front();
    chunks_.pop_front();
    // Set under the same lock that removes the chunk, so wait_until_handled never sees the queue
    // empty with an outdated read number.
    read_of_last_chunk_ = reads_;
    // One read hands over one whole chunk, so a chunk pushed by a test must fit into the device's
    // buffer.
    EXPECT_LE(chunk.size(), size);
    std::memcpy(buffer, chunk.data(), chunk.size());
    *count = static_cast<std::uint32_t>(chunk.size());
    return true;
  }

private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> chunks_;
  std::atomic<bool> failing_{false};
  std::uint64_t reads_ = 0;
  std::uint64_t read_of_last_chunk_ = 0;
};

class Recording_target : public CGPSDataUpdateI {
public:
  // Without a driver the target only records; with one it also queries it from inside the
  // notifications.
  explicit Recording_target(CGPSDriverI* driver = nullptr) : driver_(driver) {}
  void OnDataUpdated(std::int32_t mask) override
  {
    GPSLocationInfo location{};
    if (driver_)
      driver_->GetLocation(&location); // queries are allowed inside a notification
    add([&] { masks.push_back(mask); });
  }
  void OnStatusChanged() override
  {
    // The status is asked for during the call, so the list holds what a target sees at that
    // moment. It is read before add locks the mutex, so the target's lock is not held while the
    // driver is called.
    const std::int32_t status = driver_ ? driver_->GetStatus() : 99;
    add([&] { statuses.push_back(status); });
  }
  void OnNMEASentence(const char* sentence) override
  {
    add([&] { sentences.push_back(sentence); });
  }
  // Waits (bounded) until the predicate holds over the recorded calls.
  template <typename Predicate>
  bool wait_until(Predicate predicate)
  {
    // The predicate runs with the mutex held and must look at the fields directly; calling read
    // from it would lock the mutex twice.
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, generous, [&] { return predicate(*this); });
  }
  template <typename Read>
  auto read(Read reader)
  {
    // The result is returned by value, so a list handed out is a copy that later notifications
    // cannot change.
    std::lock_guard<std::mutex> lock(mutex);
    return reader(*this);
  }

  // The driver's thread appends to these lists while the test runs, so tests reach them through
  // read or wait_until and not directly.
  std::vector<std::int32_t> masks;
  std::vector<std::int32_t> statuses;
  std::vector<std::string> sentences;
  std::mutex mutex;
  std::condition_variable changed;

private:
  template <typename Change>
  void add(Change change)
  {
    std::lock_guard<std::mutex> lock(mutex);
    change();
    changed.notify_all();
  }
  CGPSDriverI* driver_;
};

// A started driver over a queued connection, on the test's clock.
class Driver_fixture : public ::testing::Test {
protected:
  void SetUp() override
  {
    // The clock is set and installed before the driver exists, so no real tick gets into its
    // times. Every test of this fixture begins at 1000.
    fake_now = 1000;
    PlatformSetTickSource(&read_fake_now);
    auto owned = std::make_unique<Queued_connection>();
    // Ownership moves to the driver below; this pointer is only borrowed and is valid until the
    // driver is destroyed.
    connection = owned.get();
    // The factory takes a reference to a pointer to the base class, to which the pointer to the
    // derived class cannot bind.
    std::unique_ptr<CCharStreamI> holder = std::move(owned);
    ASSERT_TRUE(CreateGPSDriver(holder, &driver));
    target = std::make_unique<Recording_target>(driver.get());
    // Added before the start, so that not even the first notification is missed.
    ASSERT_TRUE(driver->AddTarget(target.get()));
    ASSERT_TRUE(driver->Start());
  }
  void TearDown() override
  {
    // The driver goes first, while its target and the test's clock are still there for its
    // threads.
    driver.reset();
    PlatformSetTickSource(nullptr);
  }
  // Feeds one chunk at the given clock and waits until the driver has
  // handled it.
  void feed(std::uint32_t at, const std::string& chunk)
  {
    // The clock moves before the chunk is queued, so the chunk is handled at the new time. An
    // empty read in between sees the new time too.
    fake_now = at;
    connection->push(chunk);
    ASSERT_TRUE(connection->wait_until_handled());
  }
  std::vector<std::int32_t> masks()
  {
    return target->read([](Recording_target& t) { return t.masks; });
  }
  std::vector<std::int32_t> statuses()
  {
    return target->read([](Recording_target& t) { return t.statuses; });
  }

  Queued_connection* connection = nullptr;
  std::unique_ptr<CGPSDriverI> driver;
  std::unique_ptr<Recording_target> target;
};

// The latitude 4807.038 means 48 degrees and 7.038 minutes: 48 + 7.038 / 60 = 48.1173. The moved
// line differs in time and latitude only, so feeding it after this one changes the position but
// not the altitude.
const std::string gga = nmea("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,");
const std::string gga_moved = nmea("GPGGA,123520,4807.058,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,");
const std::string rmc = nmea("GPRMC,123520,A,4807.048,N,01131.000,E,022.4,084.4,230394,003.1,W");
// Names satellites 4 and 5 as used, while the GSV line below lists two in view, the second with a
// signal of 41.
const std::string gsa = nmea("GPGSA,A,3,04,05,,,,,,,,,,,2.5,1.3,2.1");
const std::string gsv = nmea("GPGSV,1,1,02,03,03,111,40,04,15,270,41");

using Driver_concurrency = Driver_fixture;

TEST_F(Driver_concurrency, each_changing_chunk_is_notified_once_its_interval_is_over)
{
  // 200 ms after the start at 1000, so the first change is notified at once.
  feed(1200, gga);
  EXPECT_EQ(masks(), (std::vector<std::int32_t>{GPS_CHANGED_POSITION | GPS_CHANGED_ALTITUDE |
                                                GPS_CHANGED_PRECISION | GPS_CHANGED_FIX}));
  EXPECT_EQ(statuses(), std::vector<std::int32_t>{GPS_STATUS_OK});
  GPSLocationInfo location{};
  ASSERT_TRUE(driver->GetLocation(&location));
  EXPECT_DOUBLE_EQ(location.y, 48.1173);
  // Within the interval: the bits wait for the next change after it.
  feed(1250, rmc);
  // Only 50 ms have passed since the notification at 1200. The chunk at 1400 comes 200 ms after it
  // and is due.
  EXPECT_EQ(masks().size(), 1u);
  feed(1400, gga_moved);
  ASSERT_EQ(masks().size(), 2u);
  // The moved GGA adds bits of its own, so only the velocity bits are compared; a GGA carries no
  // speed, and they can come from the RMC alone.
  EXPECT_EQ(masks()[1] & GPS_CHANGED_VELOCITY, GPS_CHANGED_VELOCITY) << "carried from the RMC";
  // The same line again changes nothing: no notification.
  feed(2000, gga_moved);
  EXPECT_EQ(masks().size(), 2u);
}

TEST_F(Driver_concurrency, a_long_interval_collects_the_bits_until_the_first_change_after_it)
{
  ASSERT_TRUE(driver->SetUpdateInterval(5000));
  // A refused value must leave the interval as it was, which the next line checks.
  EXPECT_FALSE(driver->SetUpdateInterval(-1));
  EXPECT_EQ(driver->GetUpdateInterval(), 5000);
  feed(2000, gga);
  feed(3000, rmc);
  EXPECT_TRUE(masks().empty());
  // 5500 ms after the start, the first chunk beyond the interval; those at 2000 and 3000 came 1000
  // and 2000 ms after it. The single notification carries the bits of all three chunks.
  feed(6500, gga_moved);
  ASSERT_EQ(masks().size(), 1u);
  EXPECT_EQ(masks()[0], GPS_CHANGED_POSITION | GPS_CHANGED_ALTITUDE | GPS_CHANGED_PRECISION |
                            GPS_CHANGED_FIX | GPS_CHANGED_VELOCITY);
}

TEST_F(Driver_concurrency, a_satellites_only_chunk_copies_them_and_leaves_the_location)
{
  feed(1200, gga);
  GPSLocationInfo before{};
  driver->GetLocation(&before);
  feed(1400, gsv);
  ASSERT_EQ(masks().size(), 2u);
  EXPECT_EQ(masks()[1], GPS_CHANGED_SATELLITES);
  GPSSatellitesState state;
  ASSERT_TRUE(driver->GetSatellitesState(&state));
  ASSERT_EQ(state.Satellites(GPSTalkerClass::Other).size(), 2u);
  EXPECT_EQ(state.Satellites(GPSTalkerClass::Other)[1].snr, 41);
  GPSLocationInfo after{};
  driver->GetLocation(&after);
  EXPECT_TRUE(wexogps_test::same_location(before, after));
}

TEST_F(Driver_concurrency, a_chunk_ending_with_gsa_waits_for_the_next_notification)
{
  feed(1200, gga + gsa);
  // The chunk at 1200 would be due by its time, as the same GGA alone is in other tests; it is the
  // GSA at its end that holds the notification back.
  EXPECT_TRUE(masks().empty());
  std::vector<std::int32_t> used;
  ASSERT_TRUE(driver->GetSatellitesIDs(&used));
  EXPECT_EQ(used, (std::vector<std::int32_t>{4, 5})) << "the copies changed";
  feed(1300, rmc);
  ASSERT_EQ(masks().size(), 1u);
  EXPECT_TRUE(masks()[0] & GPS_CHANGED_FIX) << "the GGA's bits came along";
  EXPECT_TRUE(masks()[0] & GPS_CHANGED_VELOCITY);
}

TEST_F(Driver_concurrency, the_satellites_used_are_not_copied_when_memory_runs_out)
{
  feed(1200, gga + gsa);
  // Filled beforehand, so that a list emptied by the failed call can be told from one left
  // untouched.
  std::vector<std::int32_t> used{99};
  {
    // The fault covers this one call only; the chunk was fed before it, so parsing is not
    // affected.
    wexogps_test::Injected_fault out_of_memory(PlatformFault::Allocation);
    EXPECT_FALSE(driver->GetSatellitesIDs(&used));
  }
  EXPECT_TRUE(used.empty()) << "emptied before the copy failed";
  ASSERT_TRUE(driver->GetSatellitesIDs(&used));
  EXPECT_EQ(used, (std::vector<std::int32_t>{4, 5})) << "the driver's own list is intact";
}

TEST_F(Driver_concurrency, silence_past_the_time_out_and_data_again_change_the_status_once_each)
{
  feed(1200, gga);
  ASSERT_EQ(statuses(), std::vector<std::int32_t>{GPS_STATUS_OK});
  EXPECT_EQ(driver->GetTimeout(), 3000u);
  // 3001 ms after the last data, one more than the time-out allows.
  fake_now = 1200 + 3001; // the empty reads now find the time-out passed
  ASSERT_TRUE(target->wait_until([](Recording_target& t) { return t.statuses.size() >= 2; }));
  // Real time, while the test's clock stands still: many 20 ms reads find the time-out passed, and
  // none may report it again.
  std::this_thread::sleep_for(std::chrono::milliseconds(500)); // more empty reads
  EXPECT_EQ(statuses(), (std::vector<std::int32_t>{GPS_STATUS_OK, GPS_STATUS_TIMEOUT}));
  EXPECT_EQ(driver->GetStatus(), GPS_STATUS_TIMEOUT);
  feed(4300, gga_moved);
  EXPECT_EQ(statuses(),
            (std::vector<std::int32_t>{GPS_STATUS_OK, GPS_STATUS_TIMEOUT, GPS_STATUS_OK}));
}

TEST_F(Driver_concurrency, only_proprietary_sentences_turn_the_status_to_no_data)
{
  // Raised far beyond the times used here, so that a time-out cannot be what changes the status.
  ASSERT_TRUE(driver->SetTimeout(60000));
  feed(1200, gga);
  const std::string proprietary = nmea("PGRME,15.0,M,45.0,M,25.0,M");
  feed(2000, proprietary);
  feed(4000, proprietary);
  EXPECT_EQ(driver->GetStatus(), GPS_STATUS_OK) << "2800 ms after the last change";
  // 3100 ms after the GGA at 1200. Sentences kept arriving, so it is the lack of changing data
  // that counts, not silence.
  feed(4300, proprietary);
  EXPECT_EQ(driver->GetStatus(), GPS_STATUS_NO_DATA);
  EXPECT_EQ(statuses(), (std::vector<std::int32_t>{GPS_STATUS_OK, GPS_STATUS_NO_DATA}));
}

TEST_F(Driver_concurrency, failed_reads_are_reported_as_not_started)
{
  feed(1200, gga);
  // Only 200 ms after the data, well within the time-out, so the new status must come from the
  // failed reads.
  fake_now = 1400;
  connection->fail_reads(true);
  ASSERT_TRUE(target->wait_until([](Recording_target& t) { return t.statuses.size() >= 2; }));
  EXPECT_EQ(statuses().back(), GPS_STATUS_NOT_STARTED);
}

TEST_F(Driver_concurrency, start_and_stop_keep_their_state_and_targets_count_per_entry)
{
  EXPECT_FALSE(driver->Start()) << "already started";
  // Starting alone does not change the status; it stays this way until data arrives.
  EXPECT_EQ(driver->GetStatus(), GPS_STATUS_NOT_STARTED);
  ASSERT_TRUE(driver->AddTarget(target.get()));
  feed(1200, gga);
  EXPECT_EQ(masks().size(), 2u) << "one notification per entry";
  // Removes one of the two entries, so the next chunk adds one notification: 2 + 1 = 3.
  driver->RemoveTarget(target.get());
  feed(1400, gga_moved);
  EXPECT_EQ(masks().size(), 3u);

  driver->Stop();
  EXPECT_EQ(driver->GetStatus(), GPS_STATUS_NOT_STARTED);
  driver->Stop(); // nothing to stop
  GPSLocationInfo kept{};
  driver->GetLocation(&kept);
  EXPECT_DOUBLE_EQ(kept.y, 48 + 7.058 / 60) << "the copies remain";
  ASSERT_TRUE(driver->Start());
  feed(2000, gga);
  EXPECT_EQ(driver->GetStatus(), GPS_STATUS_OK);
}

TEST_F(Driver_concurrency, notifications_and_the_time_out_go_on_across_the_wrap_of_the_ticks)
{
  // Stopped and started again so that the driver takes its starting time from the new clock, 256
  // ms before the wrap.
  driver->Stop();
  fake_now = 0xFFFFFF00u;
  ASSERT_TRUE(driver->Start());
  // 0x150 ms after the start, past the 32-bit wrap: due.
  feed(0x00000050u, gga);
  // The elapsed time is right only as an unsigned 32-bit difference: 0x50 - 0xFFFFFF00 gives
  // 0x150, or 336 ms. Comparing the two ticks directly would make the clock seem to run backwards.
  EXPECT_EQ(masks().size(), 1u);
  feed(0x00000200u, gga_moved);
  EXPECT_EQ(masks().size(), 2u);
  // 3000 ms of silence counted across the wrap as well.
  driver->Stop();
  fake_now = 0xFFFFF000u;
  ASSERT_TRUE(driver->Start());
  feed(0xFFFFF010u, gga);
  fake_now = 0x00000100u; // 4336 ms later
  // The list still holds the statuses of the first run, so the last entry is checked and not the
  // number of entries.
  ASSERT_TRUE(target->wait_until([](Recording_target& t) {
    return !t.statuses.empty() && t.statuses.back() == GPS_STATUS_TIMEOUT;
  }));
}

TEST(Driver_lifecycle_concurrency, a_driver_never_started_stops_without_change)
{
  std::unique_ptr<CCharStreamI> connection = std::make_unique<Queued_connection>();
  std::unique_ptr<CGPSDriverI> driver;
  ASSERT_TRUE(CreateGPSDriver(connection, &driver));
  driver->Stop();
  EXPECT_EQ(driver->GetStatus(), GPS_STATUS_NOT_STARTED);
  // Started on one thread and stopped on another: the driver must not depend on the thread that
  // started it. The join makes sure Start has returned before Stop is called.
  std::thread other([&] { EXPECT_TRUE(driver->Start()); });
  other.join();
  driver->Stop();
}

TEST(Driver_lifecycle_concurrency, a_start_whose_thread_fails_leaves_the_driver_not_started)
{
  // The device's stream thread starts first, its monitor thread second: the
  // second failing must stop the first again.
  struct Case {
    const char* name;
    int failing_thread_start;
  };
  // The number says which thread start fails, counted from the moment the fault is set up.
  for (const Case c : {Case{"stream thread", 1}, Case{"monitor thread", 2}}) {
    auto owned = std::make_unique<Queued_connection>();
    Queued_connection* connection = owned.get();
    std::unique_ptr<CCharStreamI> holder = std::move(owned);
    std::unique_ptr<CGPSDriverI> driver;
    ASSERT_TRUE(CreateGPSDriver(holder, &driver));
    Recording_target target(driver.get());
    ASSERT_TRUE(driver->AddTarget(&target));
    // This test runs without the fixture's clock; with no interval to wait out, the one chunk
    // pushed below is notified without a second one.
    ASSERT_TRUE(driver->SetUpdateInterval(0));
    {
      wexogps_test::Injected_fault no_thread(PlatformFault::StartThread, c.failing_thread_start);
      EXPECT_FALSE(driver->Start()) << c.name;
      EXPECT_TRUE(wexogps_test::Injected_fault::happened()) << c.name;
    }
    EXPECT_EQ(driver->GetStatus(), GPS_STATUS_NOT_STARTED) << c.name;
    const std::uint64_t reads = connection->reads();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // A reading thread left over would begin a new read about every 20 ms, so 200 ms are enough
    // for the count to give it away.
    EXPECT_EQ(connection->reads(), reads) << c.name << ": no thread is left reading";
    // A failed start must not be announced to the targets as a change of status.
    EXPECT_TRUE(target.read([](Recording_target& t) { return t.statuses.empty(); })) << c.name;

    // The failure leaves nothing behind: the next start runs.
    ASSERT_TRUE(driver->Start()) << c.name;
    connection->push(gga);
    EXPECT_TRUE(target.wait_until([](Recording_target& t) { return !t.masks.empty(); })) << c.name;
    EXPECT_EQ(driver->GetStatus(), GPS_STATUS_OK) << c.name;
    // The target is declared after the driver and so destroyed before it; stopping here ends the
    // notifications while the target still exists.
    driver->Stop();
  }
}

} // namespace
