// The satellites in view of a multi-system receiver: one GSV sequence per
// talker (GP, GL, GA, GB), each replacing only its own talker's list, the
// lists of the non-GLONASS talkers joined in one, and a talker that stops
// sending dropping out rather than showing its last satellites for ever.
#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "nmea_test_support.h"

namespace {

using namespace Wexogps;
using wexogps_test::nmea;
using wexogps_test::Started_parser;

// One GSV message; each satellite's elevation, azimuth and signal follow
// from its number, so that a reading taken from the wrong message shows.
std::string gsv(const std::string& talker, int total, int number,
                std::initializer_list<int> satellites)
{
  std::string body = talker + "GSV," + std::to_string(total) + "," + std::to_string(number) + "," +
                     std::to_string(satellites.size());
  for (int id : satellites) {
    char group[40];
    std::snprintf(group, sizeof group, ",%02d,%02d,%03d,%02d", id, id % 90, (id * 7) % 360,
                  20 + id % 30);
    body += group;
  }
  return nmea(body);
}

std::vector<std::int32_t> in_view(const CNMEAParser& parser, GPSTalkerClass talker_class)
{
  std::vector<std::int32_t> ids;
  for (const SGPSSatellite& satellite : parser.GetSatellitesState().Satellites(talker_class))
    ids.push_back(satellite.id);
  return ids;
}

using Ids = std::vector<std::int32_t>;
constexpr GPSTalkerClass other = GPSTalkerClass::Other;
constexpr GPSTalkerClass glonass = GPSTalkerClass::Glonass;

TEST(Nmea_satellites_by_talker, each_talker_replaces_only_its_own_list)
{
  Started_parser parser;
  struct Step {
    std::string chunk;
    std::int32_t mask;
    Ids other, glonass;
  };
  const Step steps[] = {
      {gsv("GP", 2, 1, {3, 4, 6, 13}) + gsv("GP", 2, 2, {14, 16}), GPS_CHANGED_SATELLITES,
       Ids{3, 4, 6, 13, 14, 16}, Ids{}},
      // Galileo and BeiDou number from 1 as GPS does (NMEA 4.10): their
      // satellites join the list, a number twice where two systems share it.
      {gsv("GA", 1, 1, {7, 13}), GPS_CHANGED_SATELLITES, Ids{3, 4, 6, 13, 14, 16, 7, 13}, Ids{}},
      {gsv("GB", 1, 1, {5, 8}), GPS_CHANGED_SATELLITES, Ids{3, 4, 6, 13, 14, 16, 7, 13, 5, 8},
       Ids{}},
      {gsv("GL", 1, 1, {65, 72}), GPS_CHANGED_GLONASS_SATELLITES,
       Ids{3, 4, 6, 13, 14, 16, 7, 13, 5, 8}, Ids{65, 72}},
      // GPS's next sequence replaces GPS's satellites alone, in place.
      {gsv("GP", 1, 1, {3, 4}), GPS_CHANGED_SATELLITES, Ids{3, 4, 7, 13, 5, 8}, Ids{65, 72}},
      // A system with no satellite in view left.
      {nmea("GAGSV,1,1,00"), GPS_CHANGED_SATELLITES, Ids{3, 4, 5, 8}, Ids{65, 72}},
      {gsv("GL", 1, 1, {80}), GPS_CHANGED_GLONASS_SATELLITES, Ids{3, 4, 5, 8}, Ids{80}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.chunk);
    ASSERT_TRUE(parser.ProcessData(step.chunk.c_str()));
    EXPECT_EQ(parser.GetChangedMask(), step.mask);
    EXPECT_EQ(in_view(parser, other), step.other);
    EXPECT_EQ(in_view(parser, glonass), step.glonass);
  }
  // BeiDou 8 keeps its own reading: elevation 8, azimuth 56, signal 28.
  ASSERT_EQ(in_view(parser, other).size(), 4u);
  const SGPSSatellite& beidou_8 = parser.GetSatellitesState().Satellites(other)[3];
  EXPECT_EQ(beidou_8.snr, 28);
  EXPECT_DOUBLE_EQ(beidou_8.elevation, 8 * 0.0174532925);
  EXPECT_DOUBLE_EQ(beidou_8.azimuth, 56 * 0.0174532925);
}

TEST(Nmea_satellites_by_talker, sequences_of_two_talkers_sent_across_each_other_stay_apart)
{
  // GPS's two messages with Galileo's one between them: GPS's sequence
  // still holds both its messages, and Galileo's none of GPS's.
  Started_parser parser;
  parser.ProcessData(gsv("GP", 2, 1, {3, 4, 6, 13}).c_str());
  EXPECT_EQ(parser.GetChangedMask(), 0);
  parser.ProcessData(gsv("GA", 1, 1, {7}).c_str());
  EXPECT_EQ(in_view(parser, other), (Ids{7}));
  parser.ProcessData(gsv("GP", 2, 2, {14}).c_str());
  EXPECT_EQ(parser.GetChangedMask(), GPS_CHANGED_SATELLITES);
  EXPECT_EQ(in_view(parser, other), (Ids{3, 4, 6, 13, 14, 7}));
  // Satellite 14's reading is its own message's: elevation 14, signal 34.
  EXPECT_EQ(parser.GetSatellitesState().Satellites(other)[4].snr, 34);
}

TEST(Nmea_satellites_by_talker, a_talker_that_stops_drops_out_at_the_fifth_sequence_of_another)
{
  Started_parser parser;
  parser.ProcessData((gsv("GP", 1, 1, {3, 4}) + gsv("GA", 1, 1, {7}) + gsv("GL", 1, 1, {65}) +
                      gsv("GB", 2, 1, {5}))
                         .c_str());
  ASSERT_EQ(in_view(parser, other), (Ids{3, 4, 7}));
  ASSERT_EQ(in_view(parser, glonass), (Ids{65}));
  // Galileo and GLONASS fall silent, BeiDou never ends a sequence (its
  // first messages do not keep it): GPS's first four sequences after
  // theirs keep them, the fifth drops them.
  for (int sequence = 1; sequence <= 5; ++sequence) {
    SCOPED_TRACE(sequence);
    ASSERT_TRUE(parser.ProcessData((gsv("GB", 2, 1, {5}) + gsv("GP", 1, 1, {3, 4})).c_str()));
    if (sequence < 5) {
      EXPECT_EQ(parser.GetChangedMask(), GPS_CHANGED_SATELLITES);
      EXPECT_EQ(in_view(parser, other), (Ids{3, 4, 7}));
      EXPECT_EQ(in_view(parser, glonass), (Ids{65}));
    } else {
      EXPECT_EQ(parser.GetChangedMask(), GPS_CHANGED_SATELLITES | GPS_CHANGED_GLONASS_SATELLITES);
      EXPECT_EQ(in_view(parser, other), (Ids{3, 4}));
      EXPECT_TRUE(in_view(parser, glonass).empty());
    }
  }
  // BeiDou's entry went with them: its message 2 alone is its sequence.
  parser.ProcessData(gsv("GB", 2, 2, {8}).c_str());
  EXPECT_EQ(in_view(parser, other), (Ids{3, 4, 8}));
  // A talker that comes back is in view again with its next sequence.
  parser.ProcessData(gsv("GA", 1, 1, {7}).c_str());
  EXPECT_EQ(in_view(parser, other), (Ids{3, 4, 8, 7}));

  // One talker alone keeps its list until its next sequence, however long.
  Started_parser single;
  single.ProcessData(gsv("GP", 1, 1, {3, 4}).c_str());
  for (int i = 0; i < 20; ++i)
    single.ProcessData(
        nmea("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,").c_str());
  EXPECT_EQ(in_view(single, other), (Ids{3, 4}));
}

TEST(Nmea_satellites_by_talker, talkers_beyond_sixteen_take_the_place_of_the_longest_quiet)
{
  // Any two letters make a talker: garbage naming new ones keeps sixteen
  // lists, the newest.
  Started_parser parser;
  for (int k = 0; k < 20; ++k) {
    const std::string talker = {'Q', static_cast<char>('A' + k)};
    parser.ProcessData(gsv(talker, 1, 1, {k + 1}).c_str());
    EXPECT_NE(parser.GetChangedMask() & GPS_CHANGED_SATELLITES, 0) << talker;
  }
  EXPECT_EQ(in_view(parser, other),
            (Ids{5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}));
}

} // namespace
