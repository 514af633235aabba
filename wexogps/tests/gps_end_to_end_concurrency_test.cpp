// A committed log through the whole library: written into a
// pseudo-terminal at a serial line's byte rate (with a burst, a silence,
// garbage and finally a hang-up) or played back from its file, read by the
// device, parsed by the driver; what the driver holds at the end must be
// what the parser makes of the same text read whole.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "nmea_test_support.h"
#include "pseudo_terminal.h"
#include "wait_until.h"
#include "wexogps/gps.h"
#include "wexogps/gps_driver.h"
#include "test_data_dir.h"

namespace {

using namespace Wexogps;

constexpr auto generous = std::chrono::seconds(60);

std::string read_log(const char* name)
{
  std::ifstream file(std::string(GAVLIN_TEST_DATA_DIR) + "/" + name, std::ios::binary);
  std::stringstream content;
  content << file.rdbuf();
  return content.str();
}

// Counts sentences and status changes; waits for either.
class Counting_target : public CGPSDataUpdateI {
public:
  explicit Counting_target(CGPSDriverI& driver) : driver_(driver) {}
  void OnDataUpdated(std::int32_t) override {}
  void OnStatusChanged() override
  {
    std::lock_guard<std::mutex> lock(mutex_);
    statuses_.push_back(driver_.GetStatus());
    changed_.notify_all();
  }
  void OnNMEASentence(const char*) override
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++sentences_;
    changed_.notify_all();
  }
  bool wait_for_sentences(std::size_t count)
  {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, generous, [&] { return sentences_ >= count; });
  }
  bool wait_for_status(std::int32_t status)
  {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, generous,
                             [&] { return !statuses_.empty() && statuses_.back() == status; });
  }

private:
  CGPSDriverI& driver_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t sentences_ = 0;
  std::vector<std::int32_t> statuses_;
};

// The parser's view of the whole text: final record and sentence count.
struct Whole_text {
  GPSLocationInfo location;
  std::size_t sentences;
};

Whole_text parse_whole(const std::string& text)
{
  wexogps_test::Started_parser parser;
  parser.ProcessData(text.c_str());
  return {parser.GetLocationInfo(), parser.GetSentences().size()};
}

TEST(Gps_end_to_end_concurrency, a_log_over_a_serial_line_at_38400_baud)
{
  // The first 120 lines of the drive, then garbage the parser must pass
  // over.
  const std::string drive = read_log("drive_gp_gl.nmea");
  std::size_t cut = 0;
  for (int lines = 0; lines < 120; ++lines)
    cut = drive.find('\n', cut) + 1;
  const std::string text = drive.substr(0, cut) + std::string(700, '#') + "\r\n";
  const Whole_text whole = parse_whole(text);

  wexogps_test::Pseudo_terminal line;
  std::unique_ptr<CCharStreamI> connection;
  ASSERT_TRUE(CreateComConnection(GPSPortInfo(line.path().c_str(), 38400, 0, 8, 0), &connection));
  std::unique_ptr<CGPSDriverI> driver;
  ASSERT_TRUE(CreateGPSDriver(connection, &driver));
  Counting_target target(*driver);
  driver->AddTarget(&target);
  ASSERT_TRUE(driver->Start());
  // 3840 bytes a second, in pieces of 96 every 25 ms; halfway a burst of
  // a quarter of the text at once, then a silence of a second.
  const std::size_t burst_at = text.size() / 2 / 96 * 96;
  for (std::size_t at = 0; at < text.size();) {
    const bool burst = at == burst_at;
    const std::size_t size = std::min<std::size_t>(burst ? text.size() / 4 : 96, text.size() - at);
    line.write_text(text.substr(at, size));
    at += size;
    std::this_thread::sleep_for(std::chrono::milliseconds(burst ? 1000 : 25));
  }
  ASSERT_TRUE(target.wait_for_sentences(whole.sentences));
  // The sentences reach the targets as they are read; the driver takes the
  // chunk's record after its last sentence, so the final position is waited for.
  EXPECT_TRUE(gavlin_test::wait_until("the log's last position", [&] {
    GPSLocationInfo location{};
    driver->GetLocation(&location);
    return wexogps_test::same_location(location, whole.location);
  }));
  EXPECT_EQ(driver->GetStatus(), GPS_STATUS_OK);

  // A hang-up: the failing reads reach the driver as "not started".
  line.hang_up();
  EXPECT_TRUE(target.wait_for_status(GPS_STATUS_NOT_STARTED));
  driver->Stop();
}

TEST(Gps_end_to_end_concurrency, a_log_played_back_from_its_file)
{
  const std::string text = read_log("dropouts.nmea");
  const Whole_text whole = parse_whole(text);
  std::FILE* file =
      std::fopen((std::string(GAVLIN_TEST_DATA_DIR) + "/dropouts.nmea").c_str(), "rb");
  ASSERT_NE(file, nullptr);
  std::unique_ptr<CCharStreamI> connection;
  std::unique_ptr<CStreamControlI> control;
  ASSERT_TRUE(CreateFileGPSConnection(file, 5, false, &connection, &control));
  std::unique_ptr<CGPSDriverI> driver;
  ASSERT_TRUE(CreateGPSDriver(connection, &driver));
  Counting_target target(*driver);
  driver->AddTarget(&target);
  ASSERT_TRUE(driver->Start());
  ASSERT_TRUE(target.wait_for_sentences(whole.sentences));
  // The sentences reach the targets as they are read; the driver takes the
  // chunk's record after its last sentence, so the final position is waited for.
  EXPECT_TRUE(gavlin_test::wait_until("the log's last position", [&] {
    GPSLocationInfo location{};
    driver->GetLocation(&location);
    return wexogps_test::same_location(location, whole.location);
  }));
  driver->Stop();
}

} // namespace
