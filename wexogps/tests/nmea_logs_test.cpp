// The parser over the committed logs: positions, fixes, altitudes, speeds,
// courses and satellites as gpsd decodes them, the checksum verdict of
// every line, and the same records whatever sizes the logs arrive in.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "gpsd_records.h"
#include "nmea_test_support.h"
#include "test_data_dir.h"

namespace {

using namespace Wexogps;
using wexogps_test::Started_parser;

// Replays recorded logs through the parser and compares its state with gpsd's records and a table
// of checksum verdicts. snapshots_by_line feeds whole lines and copies the state after each one.
// The gpsd tests walk those states forward only, since records and states follow the same order of
// time. The chunk test feeds the same text in other sizes and uses the same states as its
// reference, picked by the number of newlines fed so far.
const char* const logs[] = {"drive_gp_gl", "gn_receiver", "dropouts"};

std::string data_path(const std::string& name)
{
  return std::string(GAVLIN_TEST_DATA_DIR) + "/" + name;
}

std::string read_file(const std::string& path)
{
  // Binary mode keeps the line endings as they are in the file, so the parser sees the bytes a
  // receiver sent.
  std::ifstream file(path, std::ios::binary);
  EXPECT_TRUE(file) << path;
  std::stringstream content;
  content << file.rdbuf();
  return content.str();
}

// Lines with their own endings.
std::vector<std::string> split_lines(const std::string& text)
{
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    // A last line without a newline is kept too: "a\r\nb" gives "a\r\n" and "b". Joined again, the
    // lines are the text.
    const std::size_t stop = end == std::string::npos ? text.size() : end + 1;
    lines.push_back(text.substr(start, stop - start));
    start = stop;
  }
  return lines;
}

// What the parser holds at one moment.
struct Snapshot {
  GPSLocationInfo location;
  std::vector<SGPSSatellite> other;
  std::vector<SGPSSatellite> glonass;
  std::vector<std::int32_t> used;
};

Snapshot snapshot_of(const CNMEAParser& parser)
{
  // The snapshot holds its own copies, so feeding the parser further does not change it.
  return {parser.GetLocationInfo(), parser.GetSatellitesState().Satellites(GPSTalkerClass::Other),
          parser.GetSatellitesState().Satellites(GPSTalkerClass::Glonass),
          parser.GetSatellitesIDs()};
}

bool same_satellites(const std::vector<SGPSSatellite>& a, const std::vector<SGPSSatellite>& b)
{
  if (a.size() != b.size())
    return false;
  // Order counts here: the same satellites in another order are a difference.
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].id != b[i].id || a[i].snr != b[i].snr || a[i].elevation != b[i].elevation ||
        a[i].azimuth != b[i].azimuth)
      return false;
  return true;
}

::testing::AssertionResult same_snapshot(const Snapshot& a, const Snapshot& b)
{
  // A clock time (no sentence time yet) depends on when the parser started.
  const bool clock_times =
      a.location.timeType == GPS_TIME_CLOCK && b.location.timeType == GPS_TIME_CLOCK;
  // Times are left out only when both come from the clock; a clock time against a sentence time is
  // still compared.
  auto location = wexogps_test::same_location(a.location, b.location, !clock_times);
  if (!location)
    return location;
  if (!same_satellites(a.other, b.other) || !same_satellites(a.glonass, b.glonass))
    return ::testing::AssertionFailure() << "satellites in view differ";
  if (a.used != b.used)
    return ::testing::AssertionFailure() << "satellites used differ";
  return ::testing::AssertionSuccess();
}

// The parser's state after each whole line (index 0: before the first).
std::vector<Snapshot> snapshots_by_line(const std::vector<std::string>& lines,
                                        std::vector<std::string>* sentences = nullptr)
{
  Started_parser parser;
  // The entry before any input makes result[n] the state after n lines, which the chunk test
  // relies on.
  std::vector<Snapshot> result{snapshot_of(parser)};
  for (const std::string& line : lines) {
    EXPECT_TRUE(parser.ProcessData(line.c_str()));
    result.push_back(snapshot_of(parser));
    // GetSentences covers just the latest ProcessData call, so the sentences are gathered after
    // each line.
    if (sentences)
      sentences->insert(sentences->end(), parser.GetSentences().begin(),
                        parser.GetSentences().end());
  }
  return result;
}

int seconds_of_day(std::int64_t time)
{
  // The remainder of a negative time is negative in C++, hence the second step: -1 gives 86399,
  // and 86405 gives 5.
  return static_cast<int>(((time % 86400) + 86400) % 86400);
}

TEST(Nmea_logs, positions_fixes_and_motion_agree_with_gpsd)
{
  for (const std::string log : logs) {
    const auto lines = split_lines(read_file(data_path(log + ".nmea")));
    const auto records = wexogps_test::read_gpsd_records(data_path(log + ".json"));
    // Keeps the test from passing on an empty or nearly empty record file.
    ASSERT_GT(records.tpv.size(), 20u) << log;
    // The last state of each second of the log: what gpsd reports for it.
    std::vector<Snapshot> epochs;
    for (const Snapshot& s : snapshots_by_line(lines)) {
      if (s.location.timeType == GPS_TIME_CLOCK)
        continue;
      // A state in the same second as the previous one replaces it, so each entry ends as the last
      // state of its second. Only the newest entry is compared, so a second that returns later
      // gets an entry of its own.
      if (!epochs.empty() &&
          seconds_of_day(epochs.back().location.time) == seconds_of_day(s.location.time))
        epochs.back() = s;
      else
        epochs.push_back(s);
    }
    // Never reset within a log, so the records must come in the log's order. It stays on a match,
    // which lets two records of one second use the same entry.
    std::size_t next = 0;
    for (const auto& tpv : records.tpv) {
      while (next < epochs.size() &&
             seconds_of_day(epochs[next].location.time) != tpv.seconds_of_day)
        ++next;
      ASSERT_LT(next, epochs.size()) << log << ": no second " << tpv.seconds_of_day;
      const GPSLocationInfo& info = epochs[next].location;
      const std::string where = log + " at " + std::to_string(tpv.seconds_of_day);
      // Below mode 2 gpsd has no fix, so there is no position or motion to compare.
      if (tpv.mode < 2) {
        EXPECT_EQ(info.fixQuality, 0) << where;
        continue;
      }
      // Status 2 is a differential fix and must show as quality 2; other fixes are expected as 1.
      EXPECT_EQ(info.fixQuality, tpv.status == 2 ? 2 : 1) << where;
      if (tpv.has_position) {
        EXPECT_NEAR(info.y, tpv.lat, 1e-9) << where;
        EXPECT_NEAR(info.x, tpv.lon, 1e-9) << where;
      }
      if (tpv.has_altitude) {
        EXPECT_NEAR(info.altitude, tpv.altitude_msl, 1e-6) << where;
      }
      // gpsd prints speeds to 1 mm/s and courses to 1e-4 degrees.
      if (tpv.has_speed) {
        // The parser's miles per hour become metres per second. The tolerance is half of gpsd's
        // last printed digit, plus a little for floating-point error.
        EXPECT_NEAR(info.speed * 0.44704, tpv.speed, 5e-4 + 1e-9) << where;
      }
      if (tpv.has_track) {
        // Radians become degrees, again with half of the last printed digit as tolerance.
        EXPECT_NEAR(info.course / 0.0174532925, tpv.track, 5e-5 + 1e-9) << where;
      }
    }
  }
}

// (id, elevation, azimuth, snr, used) of every satellite, in degrees.
using Satellite_row = std::tuple<int, long, long, long, bool>;

std::set<Satellite_row> satellite_rows(const Snapshot& s)
{
  std::set<Satellite_row> rows;
  const std::set<std::int32_t> used(s.used.begin(), s.used.end());
  // Both lists go into one set, because a SKY record has a single list and its order does not
  // matter. Rounding to whole degrees removes the error of the trip through radians.
  for (const auto* list : {&s.other, &s.glonass})
    for (const SGPSSatellite& satellite : *list)
      rows.emplace(satellite.id, std::lround(satellite.elevation / 0.0174532925),
                   std::lround(satellite.azimuth / 0.0174532925), satellite.snr,
                   used.count(satellite.id) != 0);
  return rows;
}

TEST(Nmea_logs, satellites_in_view_and_in_use_agree_with_gpsd)
{
  for (const std::string log : logs) {
    const auto lines = split_lines(read_file(data_path(log + ".nmea")));
    const auto records = wexogps_test::read_gpsd_records(data_path(log + ".json"));
    ASSERT_GT(records.sky.size(), 3u) << log;
    const std::vector<Snapshot> states = snapshots_by_line(lines);
    std::size_t next = 0;
    for (std::size_t k = 0; k < records.sky.size(); ++k) {
      std::set<Satellite_row> expected;
      for (const auto& satellite : records.sky[k].satellites)
        expected.emplace(satellite.prn, std::lround(satellite.elevation),
                         std::lround(satellite.azimuth), std::lround(satellite.snr),
                         satellite.used);
      // A record passes when some state at or after the previous match equals it in full,
      // satellites in use included. One that never occurs runs next to the end and fails the
      // assertion.
      while (next < states.size() && satellite_rows(states[next]) != expected)
        ++next;
      ASSERT_LT(next, states.size()) << log << ": SKY record " << k << " never held";
    }
  }
}

bool is_read_kind(const std::string& line)
{
  // "$P" starts a proprietary sentence, which has no two-letter talker before its kind. The length
  // check ensures three characters for the kind: "$GPGGA" gives "GGA".
  if (line.size() < 6 || line[0] != '$' || line[1] == 'P')
    return false;
  const std::string kind = line.substr(3, 3);
  return kind == "GGA" || kind == "GSA" || kind == "GSV" || kind == "RMC" || kind == "VTG";
}

TEST(Nmea_logs, every_line_is_taken_or_refused_as_its_checksum_says)
{
  std::ifstream verdicts(data_path("checksums.tsv"));
  ASSERT_TRUE(verdicts);
  std::string header;
  std::getline(verdicts, header);
  std::string name;
  int number = 0;
  std::string verdict;
  std::string loaded;
  std::vector<std::string> lines;
  int checked_bad = 0;
  // One parser takes the lines in turn, so a damaged line that upset it would show in the lines
  // after it.
  Started_parser parser;
  while (verdicts >> name >> number >> verdict) {
    // A log is read again only when the name changes from one row to the next.
    if (name != loaded) {
      lines = split_lines(read_file(data_path(name)));
      loaded = name;
    }
    ASSERT_LE(static_cast<std::size_t>(number), lines.size()) << name;
    // The table counts lines from 1, the vector from 0.
    const std::string& line = lines[static_cast<std::size_t>(number) - 1];
    // For a line of nothing but its ending the search gives npos, and npos + 1 wraps to 0, so bare
    // is empty.
    std::string bare = line.substr(0, line.find_last_not_of("\r\n") + 1);
    ASSERT_TRUE(parser.ProcessData(line.c_str()));
    // A line not marked bad still yields no sentence when its kind is not one of the five.
    const bool expected = verdict != "bad" && is_read_kind(bare + "\r");
    EXPECT_EQ(parser.GetSentences().size(), expected ? 1u : 0u) << name << ":" << number;
    checked_bad += verdict == "bad" && is_read_kind(bare);
  }
  // Without enough damaged lines of a kind the parser reads, the refusals would hardly be tested.
  EXPECT_GT(checked_bad, 5) << "the logs hold damaged sentences";
}

// Feeds text in the given chunk sizes; after each chunk the state must be
// the one after the last whole line so far.
void expect_same_as_whole_lines(const std::string& log, const std::string& text,
                                const std::vector<std::size_t>& sizes,
                                const std::vector<Snapshot>& by_line,
                                const std::vector<std::string>& sentences, const std::string& how)
{
  Started_parser parser;
  std::vector<std::string> seen;
  std::size_t at = 0;
  std::size_t lines_done = 0;
  for (std::size_t i = 0; at < text.size(); ++i) {
    // The sizes are used in rotation, and the last chunk is cut to what is left of the text.
    const std::size_t size = std::min(sizes[i % sizes.size()], text.size() - at);
    const std::string chunk = text.substr(at, size);
    at += size;
    ASSERT_TRUE(parser.ProcessData(chunk.c_str()));
    // Newlines fed so far are the index into by_line. A chunk ending inside the third line leaves
    // the count at 2, so the unfinished line must not show in the state yet.
    for (char c : chunk)
      lines_done += c == '\n';
    seen.insert(seen.end(), parser.GetSentences().begin(), parser.GetSentences().end());
    // A failure leaves only this function; the caller goes on with its next sizes.
    ASSERT_TRUE(same_snapshot(snapshot_of(parser), by_line[lines_done]))
        << log << " " << how << " after line " << lines_done;
  }
  EXPECT_EQ(seen, sentences) << log << " " << how;
}

TEST(Nmea_logs, chunks_of_any_size_give_the_records_of_whole_lines)
{
  for (const std::string log : logs) {
    const std::string text = read_file(data_path(log + ".nmea"));
    std::vector<std::string> sentences;
    const auto by_line = snapshots_by_line(split_lines(text), &sentences);
    // Size 1 hands over each character alone; the others move the cuts through the sentences,
    // checksums and line endings.
    for (std::size_t size = 1; size <= 64; ++size)
      expect_same_as_whole_lines(log, text, {size}, by_line, sentences,
                                 "in chunks of " + std::to_string(size));
    // The fixed seed repeats the same splits on each run with the same library, so a failing round
    // can be reproduced.
    std::mt19937 random(216);
    std::uniform_int_distribution<std::size_t> split(1, 300);
    for (int round = 0; round < 20; ++round) {
      std::vector<std::size_t> sizes(64);
      for (std::size_t& size : sizes)
        size = split(random);
      expect_same_as_whole_lines(log, text, sizes, by_line, sentences,
                                 "random split " + std::to_string(round));
    }
  }
}

} // namespace
