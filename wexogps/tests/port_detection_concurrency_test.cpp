// Finding receivers on serial ports made of pseudo-terminals: one probe at
// a time (a sentence split across reads, silence, noise, another talker)
// and whole searches over several ports at their rates.
#include <gtest/gtest.h>

#include <sys/file.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "elapsed.h"
#include "gpsdetector.h"
#include "log_capture.h"
#include "pseudo_terminal.h"
#include "wexogps/gps.h"

namespace {

using namespace Wexogps;
using wexogps_test::Clock;
using wexogps_test::Log_capture;
using wexogps_test::ms_since;
using wexogps_test::Port_directory;
using wexogps_test::Pseudo_terminal;
using wexogps_test::Receiver;
using wexogps_test::Receiver_simulator;

// Runs the receiver probe and the multi-port search against pseudo-terminals fed by simulator
// threads, then checks the returned flags and, in some tests, the log. IsGPSPort and DetectGPSPort
// return whether the work could be done, while a separate out flag says whether a receiver was
// heard. Search tests install a Port_directory first, so that DetectGPSPort sees just the linked
// ports. A Log_capture has to exist before the call whose messages are counted, and the count is
// of messages containing the text, not of its occurrences.
std::size_t count_logged(const Log_capture& log, const std::string& text)
{
  std::size_t count = 0;
  for (const std::string& message : log.messages())
    count += message.find(text) != std::string::npos;
  return count;
}

TEST(Port_detection_concurrency, sentence_starts_of_gps_talkers)
{
  struct Case {
    const char* text;
    bool gps;
  };
  // With talker GP any sentence type passes here, even TXT and XXX, whereas GN fails with GSV. In
  // the last row the match begun at "$GNGG" breaks off at the second '$', which has to start a new
  // match or "$GPXXX" would be missed.
  const Case cases[] = {{"xx$GPTXT,1", true}, {"$GNGGA,1", true}, {"$GLRMC,1", true},
                        {"$GAGGA", true},     {"$GBRMC", true},   {"$GNGSV,1", false},
                        {"$PGRME,1", false},  {"$G", false},      {"GPGGA", false},
                        {"$GNGG$GPXXX", true}};
  for (const Case& c : cases)
    EXPECT_EQ(CGPSDetector::HasGPSSentence(c.text), c.gps) << c.text;
}

TEST(Port_detection_concurrency, a_sentence_split_across_two_reads_is_found)
{
  Pseudo_terminal line;
  std::thread writer([&] {
    // Once the probe has set the line up (bytes before that are dropped).
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    // The terminal starts at 9600 baud, so seeing B4800 means the probe has set its rate. The
    // deadline keeps the join below from hanging if that never happens.
    while (line.speed() != B4800 && Clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    line.write_text("$G");
    // The pause lets the probe read "$G" by itself, so the start is recognized only if bytes of an
    // earlier read are kept.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    line.write_text("PTXT,01,01,01,hello*00\r\n");
  });
  bool found = false;
  EXPECT_TRUE(IsGPSPort(GPSPortInfo(line.path().c_str(), 4800, 0, 8, 0), &found));
  // Destroying a thread that was not joined ends the program, so the check before this is an
  // EXPECT, which carries on after a failure.
  writer.join();
  EXPECT_TRUE(found);
}

TEST(Port_detection_concurrency, a_silent_port_is_waited_for_once_then_given_up)
{
  Log_capture log;
  Pseudo_terminal line;
  // Starts as true to show that the probe clears it.
  bool found = true;
  const auto start = Clock::now();
  EXPECT_TRUE(IsGPSPort(GPSPortInfo(line.path().c_str(), 4800, 0, 8, 0), &found));
  EXPECT_FALSE(found);
  EXPECT_GE(ms_since(start), 1200 + 300);
  EXPECT_EQ(count_logged(log, "Waiting for new data from port '" + line.path() + "'....\n"), 1u);
}

TEST(Port_detection_concurrency, noise_ends_the_probe_when_256_bytes_came)
{
  Log_capture log;
  Pseudo_terminal line;
  // Declared after the terminal it refers to, so it is destroyed first and its thread has ended
  // before the terminal closes. It sends 64 bytes every 50 ms, so 256 bytes take about 200 ms, far
  // below the 1200 ms limit checked below.
  Receiver_simulator noise(line, Receiver::noise, B4800);
  bool found = true;
  const auto start = Clock::now();
  EXPECT_TRUE(IsGPSPort(GPSPortInfo(line.path().c_str(), 4800, 0, 8, 0), &found));
  EXPECT_FALSE(found);
  EXPECT_LT(ms_since(start), 1200) << "no long wait: the buffer filled";
  EXPECT_EQ(count_logged(log, "[256 byte(s)][Spent Time"), 1u);
}

TEST(Port_detection_concurrency, a_port_that_cannot_be_opened_is_no_gps_port)
{
  Log_capture log;
  bool found = false;
  // A port that cannot be opened gives false, unlike a silent one, which gives true with found
  // cleared.
  EXPECT_FALSE(IsGPSPort(GPSPortInfo("/dev/wexogps-none", 4800, 0, 8, 0), &found));
  EXPECT_EQ(count_logged(log, "Cannot open port '/dev/wexogps-none' on baudrate '4800'\n"), 1u);
}

TEST(Port_detection_concurrency, no_ports_no_receiver)
{
  Port_directory ports;
  GPSPortInfo port;
  bool found = false;
  EXPECT_TRUE(DetectGPSPort(&port, &found, 128));
  EXPECT_FALSE(found);
}

struct Line_row {
  const char* name;
  Receiver kind;
  speed_t speed;
};

// The port and baud fields are compared only when found is true.
struct Search_row {
  std::vector<Line_row> lines;
  bool found;
  const char* port;
  std::int32_t baud;
};

TEST(Port_detection_concurrency, searches_find_the_receiver_and_its_rate)
{
  const Search_row rows[] = {
      {{{"COM1", Receiver::gp, B4800}}, true, "COM1", 4800},
      {{{"COM2", Receiver::gp, B38400}}, true, "COM2", 38400},
      {{{"COM3", Receiver::gn, B4800}}, true, "COM3", 4800},
      // Two receivers that both answer at once: the later in the list.
      {{{"COM2", Receiver::gp, B4800}, {"COM5", Receiver::gp, B4800}}, true, "COM5", 4800},
      {{{"COM1", Receiver::noise, B4800},
        {"COM2", Receiver::gp, B38400},
        {"COM3", Receiver::silent, B4800}},
       true,
       "COM2",
       38400},
      {{{"COM7", Receiver::noise, B4800}}, false, "", 0},
  };
  for (const Search_row& row : rows) {
    Port_directory ports;
    // The terminals are declared before the simulators so that the simulator threads are joined
    // first. The unique_ptr elements keep each terminal at a fixed address while the vector grows,
    // which the simulators' references need.
    std::vector<std::unique_ptr<Pseudo_terminal>> lines;
    std::vector<std::unique_ptr<Receiver_simulator>> receivers;
    for (const Line_row& line : row.lines) {
      lines.push_back(std::make_unique<Pseudo_terminal>());
      ports.link(line.name, lines.back()->path());
      receivers.push_back(
          std::make_unique<Receiver_simulator>(*lines.back(), line.kind, line.speed));
    }
    GPSPortInfo port;
    bool found = false;
    ASSERT_TRUE(DetectGPSPort(&port, &found, 128));
    EXPECT_EQ(found, row.found) << row.lines.front().name;
    if (row.found) {
      EXPECT_STREQ(port.name, row.port);
      EXPECT_EQ(port.baudRate, row.baud) << row.port;
    }
  }
}

TEST(Port_detection_concurrency, a_port_another_program_holds_is_left_alone)
{
  Port_directory ports;
  Pseudo_terminal line;
  ports.link("COM1", line.path());
  Receiver_simulator receiver(line, Receiver::gp, B4800);
  // flock locks belong to an open file description, so this second descriptor conflicts with the
  // library's even within one process. The simulator sends valid sentences at 4800, so the lock is
  // what keeps the receiver from being found.
  const int held = open(line.path().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  GPSPortInfo port;
  bool found = false;
  ASSERT_TRUE(DetectGPSPort(&port, &found, 128));
  EXPECT_FALSE(found);
  close(held);
}

TEST(Port_detection_concurrency, a_worker_past_its_wait_is_stopped_and_its_result_ignored)
{
  Pseudo_terminal line; // silent: each probe takes some two seconds
  CGPSDetector::CSearchBreaker breaker;
  CGPSDetector::CSearchTask task(GPSPortInfo(line.path().c_str(), 4800, 0, 8, 0), &breaker);
  ASSERT_TRUE(task.Start());
  const auto start = Clock::now();
  // The wait of 100 ms ends long before a probe of about two seconds, so no result is ready. The
  // call still lasts until the running probe ends, and the 5000 ms bound leaves room for two such
  // probes but not three.
  EXPECT_FALSE(task.WaitForResult(100));
  EXPECT_LT(ms_since(start), 5000) << "stopped after its current probe";
  EXPECT_FALSE(task.IsFound());
}

} // namespace
