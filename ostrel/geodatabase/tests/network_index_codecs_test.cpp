// The network index record decoders over hand-made records: integer
// lengths, the weight record layout and its readers, profile records,
// source handles, adjacency lists with restriction bits, turn records and
// edge chains; records cut short or holding codes past their tables fail
// with the corrupt exception named after their decoder.
#include "network_index_fixture.h"

#include "geodatabase/geodatabase_exception.h"

#include "common/exception.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase;
using namespace Wexo_ostrel::Geodatabase::Memory_mapped_network_index;
using namespace network_index_test;

namespace {

// The doubles are cast into the one list that matches the type: {0, 255} with int32 lands in
// int32_vals and leaves the other lists empty. Boolean bounds are not set here, so a caller that
// needs them assigns them on the result.
Weight_def definition(Weight_def::Weight_type type, Weight_def::Compression_hint hint,
                      std::vector<double> values = {})
{
  Weight_def made;
  made.type = type;
  made.compression_hint = hint;
  for (double v : values) {
    if (type == Weight_def::Weight_type::int32)
      made.int32_vals.push_back(static_cast<std::int32_t>(v));
    else if (type == Weight_def::Weight_type::float32)
      made.float32_vals.push_back(static_cast<float>(v));
    else
      made.float64_vals.push_back(v);
  }
  return made;
}

// Gives n distinct values, the one at index k being k * 10. Distinct values make n the number of
// codes needed, and a code read back is easy to check: code 300 must give 3000.
std::vector<double> counting(int n)
{
  std::vector<double> values;
  for (int i = 0; i < n; ++i)
    values.push_back(i * 10);
  return values;
}

using Type = Weight_def::Weight_type;
using Hint = Weight_def::Compression_hint;
using Storage = Weight_codec::Storage_type;

} // namespace

TEST(Network_index_codecs, integers_take_one_to_four_bytes)
{
  // The values sit on both sides of each change of length. The leading bits of the first byte give
  // the length: 0 for one byte (7 value bits), 10 for two (14), 110 for three (21), 111 for four
  // (29). The rest is stored high byte first, so 128 becomes 0x80 0x80 and 16384 becomes 0xC0 0x40
  // 0x00.
  struct Case {
    std::int32_t value;
    Bytes bytes;
  } cases[] = {{0, {0x00}},
               {127, {0x7F}},
               {128, {0x80, 0x80}},
               {16383, {0xBF, 0xFF}},
               {16384, {0xC0, 0x40, 0x00}},
               {2097151, {0xDF, 0xFF, 0xFF}},
               {2097152, {0xE0, 0x20, 0x00, 0x00}},
               {(1 << 29) - 1, {0xFF, 0xFF, 0xFF, 0xFF}}};
  for (const Case& c : cases) {
    Bytes written;
    put_int(written, static_cast<std::uint32_t>(c.value));
    EXPECT_EQ(c.bytes, written) << c.value;
    // Starts at a value no case expects, so a decode that leaves its output alone is noticed.
    std::int32_t value = -1;
    const Byte* end = c.bytes.data() + c.bytes.size();
    // This form gets no end pointer and takes the length from the first byte alone, so its caller
    // must know that the whole integer is there.
    EXPECT_EQ(end, Int32_codec::decode(c.bytes.data(), value));
    EXPECT_EQ(c.value, value);
    EXPECT_EQ(end, Int32_codec::decode(c.bytes.data(), end, value));
    // With the window one byte short, the bounded form answers with nullptr and does not throw.
    // For the one-byte values this is an empty window.
    EXPECT_EQ(nullptr, Int32_codec::decode(c.bytes.data(), end - 1, value)) << c.value;
  }

  // The largest entry, 5, stands for itself and any other entry is its distance below 5: 2 becomes
  // 3, 0 becomes 5 and 4 becomes 1. Both 5 and 0 therefore read back as 5.
  std::int32_t list[] = {5, 2, 0, 5, 4};
  undo_max_relative(list, list + 5);
  EXPECT_EQ((std::vector<std::int32_t>{5, 3, 5, 5, 1}), std::vector<std::int32_t>(list, list + 5));
}

TEST(Network_index_codecs, lossy_values_scale_twelve_bits_by_the_largest_value)
{
  // Zero and negative maxima have no usable exponent and give power 0.
  EXPECT_EQ(0, lossy_power(0.0));
  EXPECT_EQ(0, lossy_power(-3.0));
  EXPECT_EQ(10 - 15, lossy_power(1000.0)); // 1000 = 0.977 x 2^10
  EXPECT_EQ(1 - 15, lossy_power(1.0));     // 1 = 0.5 x 2^1
  // The power is 10 - 15 = -5, so the unit below is 1/32.
  const std::int32_t power = lossy_power(1000.0);
  const double unit = std::ldexp(1.0, power);
  // The top four bits are an exponent e and the low twelve a fraction m. With e = 0 the value is m
  // / 4096 units; otherwise it is (1 + m / 4096) x 2^(e - 1) units, so 0x1800 is 1.5 units. 0xFFFF
  // is set apart as -1, which leaves 0xFFFE as the largest value, here 1023.75.
  struct Case {
    std::uint16_t stored;
    double value;
  } cases[] = {{0xFFFF, -1.0},       {0x0000, 0.0},
               {0x0800, 0.5 * unit}, {0x0FFF, 4095.0 / 4096 * unit},
               {0x1000, unit},       {0x1800, 1.5 * unit},
               {0x2000, 2 * unit},   {0xFFFE, (0.5 + 4094.0 / 8192) * std::ldexp(1.0, 15 + power)}};
  for (const Case& c : cases)
    EXPECT_EQ(c.value, decode_lossy(c.stored, power)) << c.stored;
  // The largest value fits below the top of the range.
  EXPECT_GE(decode_lossy(0xFFFE, power), 1000.0);
}

TEST(Network_index_codecs, weight_definitions_decode_and_refuse_what_they_cannot_hold)
{
  // The low three bits of the first byte hold the type (2 is int32) and the next two the hint (1
  // is coded). A 32-bit count and that many values follow.
  Bytes coded{static_cast<Byte>(2 | 1 << 3)};
  put<std::int32_t>(coded, 3);
  for (std::int32_t v : {7, -2, 100})
    put<std::int32_t>(coded, v);
  Weight_def def;
  // A leftover from earlier use: decoding into a filled definition must empty the lists that the
  // new type does not use.
  def.float64_vals = {1.0};
  def.decode(coded.data(), coded.size());
  EXPECT_EQ(Type::int32, def.type);
  EXPECT_EQ(Hint::coded, def.compression_hint);
  EXPECT_EQ((std::vector<std::int32_t>{7, -2, 100}), def.int32_vals);
  EXPECT_TRUE(def.float64_vals.empty());

  // A boolean needs no count and no values: bits 5 and 6 of this one byte are its minimum and
  // maximum.
  const Bytes boolean{static_cast<Byte>(1 | 1 << 5 | 1 << 6)};
  def.decode(boolean.data(), boolean.size());
  EXPECT_TRUE(def.min_boolean_val);
  EXPECT_TRUE(def.max_boolean_val);

  // Type 4 is float64 and hint 3 is discrete, again followed by a count and the values.
  Bytes doubles{static_cast<Byte>(4 | 3 << 3)};
  put<std::int32_t>(doubles, 2);
  put<double>(doubles, -1.5);
  put<double>(doubles, 2.25);
  def.decode(doubles.data(), doubles.size());
  EXPECT_EQ(Hint::discrete, def.compression_hint);
  EXPECT_EQ((std::vector<double>{-1.5, 2.25}), def.float64_vals);

  // A float64 definition with a count of -1, which must be refused before it is used as a size.
  Bytes negative{4};
  put<std::int32_t>(negative, -1);
  // In order: three type numbers past the last one, an empty record, a count cut after two of its
  // four bytes, a count of 2 with one value behind it, and the negative count.
  const Bytes refused[] = {{5},     {6}, {7}, {}, {2, 1, 0}, {Byte(2), 2, 0, 0, 0, 1, 0, 0, 0},
                           negative};
  for (const Bytes& bytes : refused)
    expect_failure<Common::Invalid_argument_exception>(
        [&] { Weight_def().decode(bytes.data(), bytes.size()); }, "Weight_def::decode_type");
}

TEST(Network_index_codecs, storage_follows_the_definition)
{
  // Storage depends on the values as well as on type and hint. An int32 range takes one byte when
  // both bounds lie in 0 to 255. A table of one value is a constant and takes no bytes. Tables up
  // to 512 values are stored as codes of at most 9 bits, and 513 values fall back to the plain
  // type.
  struct Case {
    const char* label;
    Weight_def def;
    Storage storage;
    std::int32_t record_size;
  } cases[] = {
      {"constant boolean",
       [] {
         // Equal bounds leave one possible value, so the record need not store it.
         Weight_def d = definition(Type::boolean, Hint::range);
         d.min_boolean_val = d.max_boolean_val = true;
         return d;
       }(),
       Storage::constant_boolean, 0},
      {"boolean",
       [] {
         // Here the bounds differ, so one bit is stored, and a record holding nothing else still
         // takes a whole byte.
         Weight_def d = definition(Type::boolean, Hint::range);
         d.max_boolean_val = true;
         return d;
       }(),
       Storage::boolean, 1},
      {"byte range", definition(Type::int32, Hint::range, {0, 255}), Storage::byte, 1},
      {"negative range", definition(Type::int32, Hint::range, {-1, 10}), Storage::int32, 4},
      {"wide range", definition(Type::int32, Hint::range, {0, 256}), Storage::int32, 4},
      {"one code", definition(Type::int32, Hint::coded, {42}), Storage::constant_int32, 0},
      {"two codes", definition(Type::int32, Hint::coded, {1, 2}), Storage::coded_int32, 1},
      {"512 codes", definition(Type::int32, Hint::coded, counting(512)), Storage::coded_int32, 2},
      {"513 codes", definition(Type::int32, Hint::coded, counting(513)), Storage::int32, 4},
      {"float range", definition(Type::float32, Hint::range, {0, 1}), Storage::float32, 4},
      {"float codes", definition(Type::float32, Hint::coded, {0.5, 1.5, 2.5}),
       Storage::coded_float32, 1},
      {"one float", definition(Type::float32, Hint::coded, {0.5}), Storage::constant_float32, 0},
      {"double range", definition(Type::float64, Hint::range, {0, 1}), Storage::float64, 8},
      {"one double", definition(Type::float64, Hint::coded, {0.5}), Storage::constant_float64, 0},
      {"513 doubles", definition(Type::float64, Hint::coded, counting(513)), Storage::float64, 8},
      {"lossy", definition(Type::float64, Hint::low_precision, {0, 1000}), Storage::lossy_float64,
       2},
      {"discrete", definition(Type::float64, Hint::discrete, {0, 1}), Storage::discrete_float64, 2},
      {"none", definition(Type::none, Hint::range), Storage::none, 0},
  };
  for (const Case& c : cases) {
    std::vector<Weight_codec> codecs;
    // The definition is laid out alone, so the returned record size is the cost of that one
    // weight, with bits rounded up to whole bytes.
    EXPECT_EQ(c.record_size, Weight_codec::populate_weight_codecs({c.def}, codecs)) << c.label;
    ASSERT_EQ(1u, codecs.size());
    EXPECT_EQ(c.storage, codecs[0].get_storage_type()) << c.label;
  }
  std::vector<Weight_codec> codecs;
  Weight_codec::populate_weight_codecs({definition(Type::int32, Hint::coded, counting(512))},
                                       codecs);
  EXPECT_EQ((std::pair<Byte, Byte>{0xFF, 0x01}), codecs[0].get_mask()); // 9 bits
}

TEST(Network_index_codecs, a_mixed_record_packs_bits_first_and_reads_every_value_back)
{
  // The minimum stays at its default, which makes the bounds differ and gives the flag a real bit
  // in the record.
  Weight_def flag = definition(Type::boolean, Hint::range);
  flag.max_boolean_val = true;
  const std::vector<Weight_def> defs = {
      flag,
      definition(Type::int32, Hint::coded, {-5, 7, 9}), // 2-bit codes
      flag,
      definition(Type::int32, Hint::range, {0, 200}),    // byte
      definition(Type::int32, Hint::range, {-100, 100}), // int32
      definition(Type::float32, Hint::range, {0, 1}),    // float32
      definition(Type::float64, Hint::range, {0, 1}),    // float64
      definition(Type::float64, Hint::low_precision, {0, 1000}),
      definition(Type::float64, Hint::discrete, {10, 20}),
      definition(Type::float64, Hint::coded, counting(512)), // 9-bit codes
      definition(Type::float64, Hint::discrete, {3, 3}),
  };
  std::vector<Weight_codec> codecs;
  // The bits come to 1 + 1 + 2 + 9 = 13, which take two bytes. The whole-byte fields add 1 + 4 + 4
  // + 8 + 2 + 2 + 2 = 23, for 25 in all.
  ASSERT_EQ(25, Weight_codec::populate_weight_codecs(defs, codecs));
  // Booleans take bits 0 and 1 although another weight is defined between them. The codes follow
  // at bits 2 to 3 and 4 to 12, the second running into the next byte, hence its high mask 0x1F.
  // Whole-byte fields then start at offset 2 in definition order. A shift of -1 marks a weight
  // that is not stored as a code.
  struct Place {
    std::int32_t offset;
    std::int32_t shift;
    Byte low;
    Byte high;
  } places[] = {{0, -1, 0x01, 0}, {0, 2, 0x0C, 0},    {0, -1, 0x02, 0}, {2, -1, 0, 0},
                {3, -1, 0, 0},    {7, -1, 0, 0},      {11, -1, 0, 0},   {19, -1, 0, 0},
                {21, -1, 0, 0},   {0, 4, 0xF0, 0x1F}, {23, -1, 0, 0}};
  for (std::size_t i = 0; i < defs.size(); ++i) {
    EXPECT_EQ(places[i].offset, codecs[i].get_offset()) << i;
    EXPECT_EQ(places[i].shift, codecs[i].get_shift()) << i;
    EXPECT_EQ((std::pair<Byte, Byte>{places[i].low, places[i].high}), codecs[i].get_mask()) << i;
  }

  // Booleans 1 and 0, int code 2, double code 300 (bits 4 to 12).
  Bytes record(25, 0);
  // 300 is 0x12C: its low four bits, 0xC, go into the top of byte 0 and the remaining 0x12 into
  // byte 1. With the flag and code 2 in place, byte 0 is 0xC9.
  record[0] = static_cast<Byte>(0x01 | 2 << 2 | (300 & 0x0F) << 4);
  record[1] = static_cast<Byte>(300 >> 4);
  record[2] = 199;
  const std::int32_t minus = -77;
  // Fields follow one another without padding, so this int32 starts at the odd offset 3 and is
  // copied in, not written through a typed pointer.
  std::memcpy(&record[3], &minus, 4);
  const float quarter = 0.25f;
  std::memcpy(&record[7], &quarter, 4);
  const double third = 1.0 / 3;
  std::memcpy(&record[11], &third, 8);
  record[19] = 0x00;
  record[20] = 0x10; // exponent 1: exactly 2^power
  record[21] = 0x00;
  record[22] = 0x80; // 32768 steps
  record[23] = 5;

  const Byte* r = record.data();
  EXPECT_TRUE(codecs[0].read_boolean(r));
  // Code 2 is an index into {-5, 7, 9} and so reads as 9.
  EXPECT_EQ(9, codecs[1].read_int32(r));
  EXPECT_FALSE(codecs[2].read_boolean(r));
  EXPECT_EQ(199, codecs[3].read_int32(r));
  EXPECT_EQ(-77, codecs[4].read_int32(r));
  EXPECT_EQ(0.25f, codecs[5].read_float(r));
  EXPECT_EQ(third, codecs[6].read_double(r));
  EXPECT_EQ(std::ldexp(1.0, lossy_power(1000.0)), codecs[7].read_double(r));
  // The range 10 to 20 is cut into 65536 steps and a stored number reads as the middle of its
  // step. 32768 steps make 5, so the result is 15 plus half a step, about 15.000076.
  const double step = 10.0 / 65536;
  EXPECT_DOUBLE_EQ(10 + step / 2 + 32768 * step, codecs[8].read_double(r));
  EXPECT_EQ(3000.0, codecs[9].read_double(r));
  // Bounds that agree: every stored value counts whole units from the bound.
  EXPECT_EQ(3.0 + 5, codecs[10].read_double(r));

  // The 2-bit code 3 has no value in a table of three.
  record[0] = static_cast<Byte>(3 << 2);
  expect_failure<Transportation_network_corrupt_exception>(
      [&] { codecs[1].read_int32(record.data()); }, "Weight_codec::read_code");
}

TEST(Network_index_codecs, layouts_refuse_definitions_without_their_values)
{
  // A type number outside the enumeration cannot come from decoding a definition, so it is forced
  // in here to reach the refusal made by the layout itself.
  Weight_def odd = definition(Type::boolean, Hint::range);
  odd.type = static_cast<Type>(6);
  // Coded weights need at least one value; range, low precision and discrete weights need two
  // bounds. A definition filled in by hand has not been through decode, so the layout has to check
  // this again, and it reports it under the name of the definition decoder.
  struct Case {
    const char* label;
    Weight_def def;
    const char* message;
  } cases[] = {
      {"no codes", definition(Type::int32, Hint::coded), "Weight_def::decode_type"},
      {"no float codes", definition(Type::float32, Hint::coded), "Weight_def::decode_type"},
      {"no double codes", definition(Type::float64, Hint::coded), "Weight_def::decode_type"},
      {"one int bound", definition(Type::int32, Hint::range, {0}), "Weight_def::decode_type"},
      {"one float bound", definition(Type::float32, Hint::range, {0}), "Weight_def::decode_type"},
      {"no double bounds", definition(Type::float64, Hint::range), "Weight_def::decode_type"},
      {"one lossy bound", definition(Type::float64, Hint::low_precision, {1}),
       "Weight_def::decode_type"},
      {"one discrete bound", definition(Type::float64, Hint::discrete, {1}),
       "Weight_def::decode_type"},
      {"type 6", odd, "Weight_codec::populate_weight_codecs"},
  };
  for (const Case& c : cases) {
    std::vector<Weight_codec> codecs;
    expect_failure<Common::Invalid_argument_exception>(
        [&] { Weight_codec::populate_weight_codecs({c.def}, codecs); }, c.message, c.label);
  }
}

TEST(Network_index_codecs, profile_records_name_one_profile_or_one_per_day)
{
  Historical_profile_codec codec;
  // The maximum must be above zero, and the largest profile id must fit in 15 bits: -1 and 32768
  // lie just outside 0 to 32767.
  for (auto [max, id] : {std::pair<double, int>{0.0, 5}, {-1.0, 5}, {100.0, -1}, {100.0, 32768}})
    expect_failure<Common::Invalid_argument_exception>([&] { codec.initialize(max, id); },
                                                       "Historical_profile_codec::initialize");
  codec.initialize(3600.0, 32767);
  // The second call replaces the limit of 32767 with 40, which the refusal of id 41 further down
  // depends on.
  codec.initialize(3600.0, 40);
  EXPECT_EQ(lossy_power(3600.0), codec.get_power());

  double seconds = 0;
  std::int32_t id = -1;
  // One id for the week: (byte 3 AND 0x7F) x 256 + byte 2.
  const Bytes week{0x00, 0x10, 0x21, 0x80};
  for (int day = 0; day < 7; ++day) {
    codec.decode(week.data(), week.size(), day, seconds, id);
    EXPECT_EQ(33, id) << day;
    EXPECT_EQ(std::ldexp(1.0, codec.get_power()), seconds);
  }
  // The per-day form has seven 16-bit ids after the seconds, 16 bytes in all, with the top bit of
  // byte 3 clear. Seconds of 0xFFFF read as -1.
  Bytes days{0xFF, 0xFF};
  for (std::uint16_t d = 0; d < 7; ++d)
    put<std::uint16_t>(days, static_cast<std::uint16_t>(d * 5));
  for (int day = 0; day < 7; ++day) {
    codec.decode(days.data(), days.size(), day, seconds, id);
    EXPECT_EQ(day * 5, id);
    EXPECT_EQ(-1.0, seconds);
  }

  // Id 41 is one above the limit set with initialize.
  const Bytes above{0x00, 0x00, 41, 0x80};
  // Day 0 would fit in this record, but the id of day 1 needs bytes 4 and 5 and the record ends
  // after byte 4.
  const Bytes short_day{0x00, 0x00, 0x01, 0x00, 0x02};
  expect_failure<Transportation_network_corrupt_exception>(
      [&] { codec.decode(above.data(), above.size(), 0, seconds, id); },
      "Historical_profile_codec::decode");
  expect_failure<Transportation_network_corrupt_exception>(
      [&] { codec.decode(short_day.data(), short_day.size(), 1, seconds, id); },
      "Historical_profile_codec::decode");
  expect_failure<Transportation_network_corrupt_exception>(
      [&] { codec.decode(week.data(), 3, 0, seconds, id); }, "Historical_profile_codec::decode");
  // The record is whole here. A day outside 0 to 6 is the caller's mistake, so it raises an
  // argument exception and not the corrupt one.
  expect_failure<Common::Invalid_argument_exception>(
      [&] { codec.decode(days.data(), days.size(), 7, seconds, id); },
      "Historical_profile_codec::decode");
}

TEST(Network_index_codecs, source_handles_number_objects_per_element_type)
{
  // A source gives an element type and its first and last object id, both included. Handles run on
  // through the sources of one type in the order they were added, so that order must not change.
  // The empty source takes no handles but still uses up source number 2.
  Source_defs sources;
  sources.add_source({0, 1, 10});    // junctions: handles 0 to 9
  sources.add_source({1, 0, 4});     // edges: 0 to 4
  sources.add_source({0, 5, 4});     // empty
  sources.add_source({0, 100, 101}); // junctions: 10 and 11
  EXPECT_EQ(11, sources.get_max_handle(0));
  EXPECT_EQ(4, sources.get_max_handle(1));
  // A type without sources has -1 as its largest handle, so a loop from 0 up to it does nothing.
  EXPECT_EQ(-1, sources.get_max_handle(2));

  // Object 100 of source 3 gets handle 10 because source 0 has used 0 to 9. The undefined cases
  // are the ids just outside source 0, the empty source, and source numbers past either end.
  struct Case {
    std::int32_t source;
    std::int32_t oid;
    bool defined;
    std::int32_t handle;
    std::int32_t element_type;
  } cases[] = {{0, 1, true, 0, 0},    {0, 10, true, 9, 0}, {3, 100, true, 10, 0},
               {3, 101, true, 11, 0}, {1, 4, true, 4, 1},  {0, 0, false, 0, 0},
               {0, 11, false, 0, 0},  {2, 5, false, 0, 0}, {4, 1, false, 0, 0},
               {-1, 1, false, 0, 0}};
  for (const Case& c : cases) {
    std::int32_t handle = -7;
    EXPECT_EQ(c.defined, sources.get_handle(c.source, c.oid, handle)) << c.source << " " << c.oid;
    if (!c.defined)
      continue;
    EXPECT_EQ(c.handle, handle);
    std::int32_t source = 0, oid = 0;
    // The way back needs the element type as well, since handle 4 exists for both junctions and
    // edges.
    sources.get_source_object(c.element_type, handle, source, oid);
    EXPECT_EQ(c.source, source);
    EXPECT_EQ(c.oid, oid);
  }
  // Handles that were not given out produce -1 for both results and no exception: one past the
  // last junction, a negative one, a type with no sources, and one past the last edge.
  for (auto [type, handle] : {std::pair<int, int>{0, 12}, {0, -1}, {2, 0}, {1, 5}}) {
    std::int32_t source = 0, oid = 0;
    sources.get_source_object(type, handle, source, oid);
    EXPECT_EQ(-1, source);
    EXPECT_EQ(-1, oid);
  }

  // The last id may be one below the first, which is the empty source, but no lower: {0, 5, 4} was
  // accepted above and {0, 5, 3} is refused. The first id must not be negative and the type must
  // be one of 0, 1 and 2.
  const Source_def refused[] = {{0, -1, 3}, {0, 0, -2}, {0, 5, 3}, {3, 0, 1}, {-1, 0, 1}};
  for (const Source_def& source : refused)
    expect_failure<Common::Invalid_argument_exception>([&] { sources.add_source(source); },
                                                       "Source_defs::add_source");
  Source_defs full;
  // This source alone uses INT32_MAX handles, so the two objects added next would run past what a
  // 32-bit handle can number.
  full.add_source({2, 0, INT32_MAX - 1});
  expect_failure<Common::Invalid_argument_exception>(
      [&] {
        full.add_source({2, 0, 1});
      },
      "Source_defs::add_source");
}

namespace {

// Junction restriction ids {7}, edge restriction ids {3, 4}: flags of one
// byte with no or one edge set, two bytes with two.
Bytes adjacency_list()
{
  // An entry is an edge, a junction and its flags. Five fixed flag bits come first, then one bit
  // per junction id, then one per edge id for each set present. That makes 6 bits without edge
  // sets, 8 with one set and 10 with two, so the last case spills into a second byte.
  Bytes list;
  // Edges 10, 4, 7 (largest 10); junctions 2, 9, 5 (largest 9).
  put_int(list, 10);
  put_int(list, 9 - 2);
  list.push_back(0x01 | 0x08 | 1 << 5); // from-junction, no edge bits, junction 7
  put_int(list, 10 - 4);
  put_int(list, 9);
  // Bit 5 is junction id 7, bit 6 edge id 3 and bit 7 edge id 4. A single set holds for both
  // directions of travel.
  list.push_back(0x10 | 1 << 7); // one set: edge id 4
  put_int(list, 10 - 7);
  put_int(list, 9 - 5);
  // With neither 0x08 nor 0x10 set, two edge sets follow, the first for forward and the second for
  // backward reading. The first is empty here, so this edge is restricted backward only.
  list.push_back(0x02 | 0x04); // ends a group, last entry; two sets
  list.push_back(0x01);        // second set: edge id 3 (bit 8)
  return list;
}

} // namespace

TEST(Network_index_codecs, adjacency_lists_decode_their_eids_and_restrictions)
{
  Jtopo_rec_list_decoder decoder;
  // The first argument is the largest number of entries a list may hold, and the id lists give the
  // order of the restriction bits in the flags.
  decoder.initialize(3, {7}, {3, 4});
  std::vector<std::int32_t> unmatched_junctions, unmatched_edges;
  // Names the restrictions in use. Ids that the index does not store are handed back to the caller
  // instead of failing.
  decoder.set_read_context({7, 99}, {3, 4, 5}, unmatched_junctions, unmatched_edges);
  EXPECT_EQ(std::vector<std::int32_t>{99}, unmatched_junctions);
  EXPECT_EQ(std::vector<std::int32_t>{5}, unmatched_edges);

  const Bytes list = adjacency_list();
  const Byte* end = list.data() + list.size();
  std::vector<Jtopo_read_rec> out;
  EXPECT_EQ(end, decoder.decode(list.data(), end, true, out));
  ASSERT_EQ(3u, out.size());
  struct Expected {
    std::int32_t edge, junction;
    bool from, ends, junction_restricted, edge_restricted_forward, edge_restricted_backward;
  } expected[] = {{10, 2, true, false, true, false, false},
                  {4, 9, false, false, false, true, true},
                  {7, 5, false, true, false, false, true}};
  std::vector<Jtopo_read_rec> backward;
  decoder.decode(list.data(), end, false, backward);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(expected[i].edge, out[i].adjacent_edge_eid) << i;
    EXPECT_EQ(expected[i].junction, out[i].adjacent_junction_eid) << i;
    EXPECT_EQ(expected[i].from, out[i].at_from_junction) << i;
    EXPECT_EQ(expected[i].ends, out[i].ends_edge_group) << i;
    EXPECT_EQ(expected[i].junction_restricted, out[i].junction_restricted) << i;
    EXPECT_EQ(expected[i].edge_restricted_forward, out[i].edge_restricted) << i;
    EXPECT_EQ(expected[i].edge_restricted_backward, backward[i].edge_restricted) << i;
  }

  // Nothing in use: nothing restricted.
  decoder.set_read_context({}, {}, unmatched_junctions, unmatched_edges);
  // The output still holds restricted entries from the forward read, so the loop below also shows
  // that decode replaces what it finds and does not append.
  decoder.decode(list.data(), end, false, out);
  for (const Jtopo_read_rec& entry : out)
    EXPECT_FALSE(entry.junction_restricted || entry.edge_restricted);

  // The list ends at its last entry, whatever follows.
  Bytes longer = list;
  longer.insert(longer.end(), {0x01, 0x01, 0x08});
  // Room for ten entries, so that the last-entry flag is what stops the decoder and not the entry
  // limit.
  decoder.initialize(10, {7}, {3, 4});
  EXPECT_EQ(longer.data() + list.size(),
            decoder.decode(longer.data(), longer.data() + longer.size(), true, out));

  // The second entry does not carry the last-entry flag, so a limit of two is exceeded. That is an
  // internal error, not a corrupt record, since all the bytes are there.
  decoder.initialize(2, {7}, {3, 4});
  expect_failure<Common::Internal_error_exception>(
      [&] { decoder.decode(list.data(), end, true, out); }, "Jtopo_rec_list_decoder::decode");
  // Restores the limit of three, so that the cut is the one reason left to fail.
  decoder.initialize(3, {7}, {3, 4});
  for (std::size_t cut = 0; cut < list.size(); ++cut)
    expect_failure<Transportation_network_corrupt_exception>(
        [&] { decoder.decode(list.data(), list.data() + cut, true, out); },
        "Jtopo_rec_list_decoder::decode", std::to_string(cut));
}

TEST(Network_index_codecs, adjacency_lists_read_with_slack_answer_as_the_careful_reads)
{
  // Random lists over eids of every integer length, with junction-only,
  // one-set and two-set flags (the last two take two bytes here), read
  // with slack bytes behind them and checked against the careful form,
  // whole and cut at every byte.
  Jtopo_rec_list_decoder decoder;
  decoder.initialize(12, {7}, {1, 2, 3, 4});
  std::vector<std::int32_t> unmatched_junctions, unmatched_edges;
  decoder.set_read_context({7}, {2, 4}, unmatched_junctions, unmatched_edges);
  std::mt19937 random(11);
  const std::uint32_t tops[] = {0x7F, 0x3FFF, 0x1FFFFF, 0x1FFFFFFF};
  // Eids start at 1 because 0 cannot be stored: its distance from the largest equals the largest
  // and would read back as that.
  const auto eid = [&] { return 1 + static_cast<std::int32_t>(random() % tops[random() % 4]); };
  constexpr std::size_t slack = Jtopo_rec_list_decoder::slack;
  for (int list = 0; list < 300; ++list) {
    const int entries = 1 + static_cast<int>(random() % 12);
    std::vector<std::int32_t> edges, junctions;
    for (int k = 0; k < entries; ++k) {
      edges.push_back(eid());
      junctions.push_back(eid());
    }
    // The largest values must be known before the first entry is written, because the others are
    // stored as distances from them.
    const std::int32_t top_edge = *std::max_element(edges.begin(), edges.end());
    const std::int32_t top_junction = *std::max_element(junctions.begin(), junctions.end());
    Bytes bytes;
    for (int k = 0; k < entries; ++k) {
      const std::int32_t e = edges[static_cast<std::size_t>(k)];
      const std::int32_t j = junctions[static_cast<std::size_t>(k)];
      // A second copy of the largest eid is also written as itself, so a distance of 0 does not
      // occur in these lists.
      put_int(bytes, static_cast<std::uint32_t>(e == top_edge ? e : top_edge - e));
      put_int(bytes, static_cast<std::uint32_t>(j == top_junction ? j : top_junction - j));
      const Byte kind = std::array<Byte, 3>{0x08, 0x10, 0x00}[random() % 3];
      // The mask 0xE3 keeps the from-junction, group and restriction bits random and clears bits 2
      // to 4. Those decide where the list ends and how long the flags are, so they must match the
      // bytes that are written.
      const Byte flags = static_cast<Byte>((random() & 0xE3) | kind);
      bytes.push_back(static_cast<Byte>(k + 1 == entries ? flags | 0x04 : flags & ~0x04));
      if (kind != 0x08)
        bytes.push_back(static_cast<Byte>(random()));
    }
    // Bytes that are not the list's: what the careful form refuses to read.
    Bytes buffer = bytes;
    // The bytes behind the list are random, so if the fast form took them for part of the list,
    // its answers would differ from the careful ones.
    for (std::size_t k = 0; k < slack; ++k)
      buffer.push_back(static_cast<Byte>(random()));

    std::vector<Jtopo_read_rec> careful;
    std::vector<Jtopo_read_rec> fast(12);
    for (bool forward : {true, false}) {
      const Byte* end = buffer.data() + bytes.size();
      ASSERT_EQ(end, decoder.decode(buffer.data(), end, forward, careful));
      const Byte* after = nullptr;
      // The form with slack writes into a caller's array of fixed room, returns the number of
      // entries and reports the end of the list through its last argument.
      ASSERT_EQ(careful.size(),
                decoder.decode(buffer.data(), end, true, forward, fast.data(), 12, after));
      EXPECT_EQ(end, after);
      for (std::size_t k = 0; k < careful.size(); ++k) {
        const Jtopo_read_rec& a = careful[k];
        const Jtopo_read_rec& b = fast[k];
        EXPECT_EQ(edges[k], a.adjacent_edge_eid) << list << " " << k;
        EXPECT_EQ(junctions[k], a.adjacent_junction_eid) << list << " " << k;
        EXPECT_EQ(std::make_tuple(a.adjacent_edge_eid, a.adjacent_junction_eid, a.at_from_junction,
                                  a.ends_edge_group, a.junction_restricted, a.edge_restricted),
                  std::make_tuple(b.adjacent_edge_eid, b.adjacent_junction_eid, b.at_from_junction,
                                  b.ends_edge_group, b.junction_restricted, b.edge_restricted))
            << list << " " << k;
      }
    }
    // The rest of the list and the slack still lie behind the cut. The fast form may touch them,
    // but it must refuse a list that does not end within its window.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
      const Byte* end = buffer.data() + cut;
      const std::string label = std::to_string(list) + " " + std::to_string(cut);
      expect_failure<Transportation_network_corrupt_exception>(
          [&] { decoder.decode(buffer.data(), end, true, careful); },
          "Jtopo_rec_list_decoder::decode", label);
      const Byte* after = nullptr;
      expect_failure<Transportation_network_corrupt_exception>(
          [&] { decoder.decode(buffer.data(), end, true, true, fast.data(), 12, after); },
          "Jtopo_rec_list_decoder::decode", label);
    }
  }
}

TEST(Network_index_codecs, turn_records_carry_edges_flags_and_restrictions)
{
  // Three fixed flags take bits 0 to 2, and the restriction ids follow in the order given here: id
  // 5 is bit 3 and id 6 is bit 4.
  Jturn_rec_decoder decoder;
  decoder.initialize({5, 6});
  std::vector<std::int32_t> unmatched;
  // Only id 6 is both stored and in use, so the second record, which carries id 5, must come out
  // unrestricted.
  decoder.set_read_context({6, 8}, unmatched);
  EXPECT_EQ(std::vector<std::int32_t>{8}, unmatched);
  Bytes record;
  put_int(record, 300);
  put_int(record, 1);
  put_int(record, 2);
  record.push_back(0x01 | 0x04 | 1 << 4); // two-part, first edge along, id 6
  put_int(record, 7);
  put_int(record, 70000);
  put_int(record, 0);
  record.push_back(0x02 | 1 << 3); // reverse, id 5

  const Byte* end = record.data() + record.size();
  Jturn_read_rec first, second;
  // Turn records have no length field. The returned pointer is the one way to find the next
  // record.
  const Byte* next = decoder.decode(record.data(), end, first);
  EXPECT_EQ(end, decoder.decode(next, end, second));
  EXPECT_EQ(300, first.turn_eid);
  EXPECT_EQ(1, first.first_edge_index_or_eid);
  EXPECT_EQ(2, first.last_edge_index);
  EXPECT_TRUE(first.is_2part && first.first_edge_along && first.is_restricted);
  EXPECT_FALSE(first.is_reverse);
  EXPECT_EQ(70000, second.first_edge_index_or_eid);
  EXPECT_TRUE(second.is_reverse);
  EXPECT_FALSE(second.is_2part || second.first_edge_along || second.is_restricted);

  // The first record is 5 bytes long, two for 300 and one each for the other fields, so these cuts
  // all fall inside it.
  for (std::size_t cut = 0; cut < 5; ++cut)
    expect_failure<Transportation_network_corrupt_exception>(
        [&] { decoder.decode(record.data(), record.data() + cut, first); },
        "Jturn_rec_decoder::decode", std::to_string(cut));
}

namespace {

// The record is paired with what it must decode to. The bracket elements hold an eid, an open flag
// and a close flag, and positions counts the floats at the end, in these chains two fewer than the
// junctions.
struct Chain {
  const char* label;
  Bytes record;
  std::vector<Edge_chain_base::Bracket_element> elements;
  std::vector<std::int32_t> junctions;
  std::size_t positions;
};

std::vector<Chain> chains()
{
  std::vector<Chain> made;
  {
    // Two junctions, one element: the count sits in the code byte.
    Chain c{"one element", {}, {{42, false, false}}, {100, 37}, 0};
    put<std::int32_t>(c.record, 9);
    // Code 3 ends the codes at once. The 1 in the bits above it stands for two junctions, so no
    // separate count follows.
    c.record.push_back(0x03 | 1 << 2);
    put_int(c.record, 42);
    put_int(c.record, 100);
    put_int(c.record, 100 - 37);
    made.push_back(c);
  }
  {
    // The last code ends its byte: the count follows, plus 2.
    Chain c{"count after the codes",
            {},
            {{5, false, false}, {6, false, false}, {9, false, false}, {7, false, false}},
            {1, 2, 3, 4, 5},
            3};
    put<std::int32_t>(c.record, 0);
    // 0xC0 holds the codes 0, 0, 0, 3 from the low bits up. The last element has no code of its
    // own, so three codes before the end mean four elements.
    c.record.push_back(0xC0);
    put_int(c.record, 3);
    // Eids are stored relative to the largest, as in adjacency lists: 4, 3, 9, 2 for 5, 6, 9, 7.
    // Junctions have their own largest value.
    for (int eid : {9 - 5, 9 - 6, 9, 9 - 7})
      put_int(c.record, static_cast<std::uint32_t>(eid));
    for (int eid : {5 - 1, 5 - 2, 5 - 3, 5 - 4, 5})
      put_int(c.record, static_cast<std::uint32_t>(eid));
    for (float f : {0.25f, 0.5f, 0.75f})
      put<float>(c.record, f);
    made.push_back(c);
  }
  {
    // An open and a close bracket around a gap: G = 5 - 1 + 1 - 4 = 1.
    Chain c{"gap inside brackets",
            {},
            {{20, true, false},
             {21, false, false},
             {-1, false, false},
             {30, false, true},
             {25, false, false}},
            {50, 51, 52, 53, 54},
            3};
    put<std::int32_t>(c.record, 3);
    // Code 1 opens a bracket, 0 is plain, 2 closes and 3 ends the codes. They belong to elements
    // 20, 21 and 30; neither the gap nor the last element has one.
    c.record.push_back(0x01 | 0x00 << 2 | 0x02 << 4 | 0x03 << 6);
    put_int(c.record, 5 - 2);
    c.record.push_back(0x04); // element 2 is the gap
    // Four eids for five elements: the gap stores none and reads back as -1.
    for (int eid : {30 - 20, 30 - 21, 30, 30 - 25})
      put_int(c.record, static_cast<std::uint32_t>(eid));
    for (int eid : {54 - 50, 54 - 51, 54 - 52, 54 - 53, 54})
      put_int(c.record, static_cast<std::uint32_t>(eid));
    for (float f : {0.2f, 0.4f, 0.6f})
      put<float>(c.record, f);
    made.push_back(c);
  }
  return made;
}

} // namespace

TEST(Network_index_codecs, edge_chains_decode_elements_gaps_and_junctions)
{
  std::vector<Edge_chain_base::Bracket_element> elements;
  std::vector<std::int32_t> junctions;
  for (const Chain& c : chains()) {
    const Byte* end = c.record.data() + c.record.size();
    // The decoder stops in front of the positions and returns where they start, leaving them to
    // the caller.
    const Byte* positions = Edge_chain_decoder::decode(c.record.data(), end, elements, junctions);
    EXPECT_EQ(c.positions * 4, static_cast<std::size_t>(end - positions)) << c.label;
    EXPECT_EQ(c.elements, elements) << c.label;
    EXPECT_EQ(c.junctions, junctions) << c.label;
    // A window that ends early is damage, never a read past it.
    for (std::size_t cut = 0; cut + c.positions * 4 < c.record.size(); ++cut)
      expect_failure<Transportation_network_corrupt_exception>(
          [&] {
            // The cuts stop short of the positions, because a window that lacks just those floats
            // still holds all that this decoder reads.
            Edge_chain_decoder::decode(c.record.data(), c.record.data() + cut, elements, junctions);
          },
          "Edge_chain_decoder::decode", std::string(c.label) + " " + std::to_string(cut));
  }

  // These records have all the bytes they need, but their counts contradict one another. They
  // therefore fail with the internal error and not with the corrupt exception used for short
  // windows.
  struct Bad {
    const char* label;
    Bytes record;
  } bad[] = {
      // Codes 1, 3 and a count of 2: an open bracket never closed.
      {"unbalanced", {0, 0, 0, 0, 0x01 | 0x03 << 2 | 1 << 4, 1, 1, 1, 1}},
      // Three elements over two junctions.
      {"too few junctions", {0, 0, 0, 0, 0x03 << 4 | 1 << 6, 1, 1, 1, 1, 1}},
      // Codes 1, 0, 2, 3 over five junctions need one gap; the mask holds two.
      {"mask with two gaps", {0, 0, 0, 0, 0xE1, 3, 0x06, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
  };
  for (const Bad& b : bad)
    expect_failure<Common::Internal_error_exception>(
        [&] {
          Edge_chain_decoder::decode(b.record.data(), b.record.data() + b.record.size(), elements,
                                     junctions);
        },
        "Edge_chain_decoder::decode", b.label);

  // A junction count far beyond the window is refused before anything is
  // allocated for it.
  const Bytes huge{0, 0, 0, 0, 0xC0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 1};
  expect_failure<Transportation_network_corrupt_exception>(
      [&] {
        Edge_chain_decoder::decode(huge.data(), huge.data() + huge.size(), elements, junctions);
      },
      "Edge_chain_decoder::decode");
}

// Random bytes through every decoder: each fails with its own exceptions
// or decodes within its window.
TEST(Network_index_codecs, random_records_stay_inside_their_windows)
{
  // A fixed seed repeats the same records on every run, so a failing round can be found again.
  std::mt19937 random(11);
  Jtopo_rec_list_decoder adjacency;
  adjacency.initialize(8, {1, 2, 3}, {4, 5});
  std::vector<std::int32_t> unmatched_a, unmatched_b;
  adjacency.set_read_context({1, 3}, {5}, unmatched_a, unmatched_b);
  Jturn_rec_decoder turns;
  // Nine restriction ids and three fixed bits make 12, so the flags of these turns span two bytes,
  // unlike those in the turn test above.
  turns.initialize({1, 2, 3, 4, 5, 6, 7, 8, 9});
  std::vector<Jtopo_read_rec> entries;
  std::vector<Edge_chain_base::Bracket_element> elements;
  std::vector<std::int32_t> junctions;
  Jturn_read_rec turn;
  for (int round = 0; round < 20000; ++round) {
    // Exactly the window, on the heap, so that the address checker sees
    // any read past it.
    const std::size_t size = std::uniform_int_distribution<std::size_t>(0, 24)(random);
    std::unique_ptr<Byte[]> bytes(new Byte[size + 1]);
    // Odd rounds use whole random bytes. Even rounds keep the low four bits, which makes all
    // integers one byte long and lets the decoders get further into a record before the window
    // ends.
    for (std::size_t i = 0; i < size; ++i)
      bytes[i] = static_cast<Byte>(random() & (round % 2 ? 0xFF : 0x0F));
    const Byte* end = bytes.get() + size;
    // Swallows the two kinds of exception that the decoders may raise on bad bytes. Anything else
    // escapes and fails the test.
    const auto attempt = [](auto call) {
      try {
        call();
      } catch (const Geodatabase_exception&) {
      } catch (const Common::Internal_error_exception&) {
      }
    };
    // A decode that succeeds must return a position within the window. The direction changes from
    // round to round so that both sets of edge restrictions are read.
    attempt([&] { EXPECT_LE(adjacency.decode(bytes.get(), end, round % 3 == 0, entries), end); });
    attempt([&] { EXPECT_LE(turns.decode(bytes.get(), end, turn), end); });
    attempt(
        [&] { EXPECT_LE(Edge_chain_decoder::decode(bytes.get(), end, elements, junctions), end); });
  }
}
