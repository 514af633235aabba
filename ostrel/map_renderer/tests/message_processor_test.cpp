// The base every message processor shares: control-point texts read and
// written the same under any locale, the spatial reference a message names
// (and the log lines when it cannot be built), the two id maps staying
// inverse, the factory's refusal of unknown types, and the graphics layers
// made in the group layer, by the client's callback or without one.
#include "map_renderer/message_processor_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale>
#include <map>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "common/exception.h"
#include "geometry/multi_point.h"
#include "geometry/point.h"
#include "geometry/vertex_description.h"
#include "map_renderer/graphics_layer.h"
#include "military_message_test_support.h"

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
namespace geo = Wexo_ostrel::Geometry;
using map_renderer_test::message;
using map_renderer_test::Message_environment;

// Exposes what the processors build on.
class Probe_processor : public mr::Message_processor {
public:
  explicit Probe_processor(
      const std::shared_ptr<mr::Group_layer>& group,
      const std::shared_ptr<Add_graphics_layer_request_callback>& callback = nullptr)
      : Message_processor(group, callback, nullptr, Mil_2525c)
  {
  }
  bool process_message(const mr::Property_set&) override { return false; }
  void get_message_types(std::vector<std::string>&) const override {}
  bool create_message_from(std::int32_t, mr::Property_set&) override { return false; }
  using Message_processor::create_message_from;

  using Message_processor::add_to_id_map_;
  using Message_processor::control_points_string_to_multi_points_;
  using Message_processor::create_graphics_layer_;
  using Message_processor::find_layer_containing_;
  using Message_processor::remove_from_id_map_;
  // The reference for the message's own id and text.
  auto get_spatial_reference_for_(const mr::Property_set& message) const
  {
    return Message_processor::get_spatial_reference_for_(message.property(msg_sr_WKID),
                                                         message.property(msg_sr_WKT));
  }
};

// Switches the process, C library and C++ alike, to a decimal-comma locale.
class Decimal_comma_locale {
public:
  Decimal_comma_locale()
  {
    previous_ = std::setlocale(LC_ALL, nullptr);
    active_ = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    if (active_)
      previous_global_ = std::locale::global(std::locale("de_DE.UTF-8"));
  }
  ~Decimal_comma_locale()
  {
    if (active_)
      std::locale::global(previous_global_);
    std::setlocale(LC_ALL, previous_.c_str());
  }
  bool active() const { return active_; }

private:
  std::string previous_;
  std::locale previous_global_;
  bool active_ = false;
};

std::vector<double> parsed(const std::string& text)
{
  std::shared_ptr<geo::Multi_point> points;
  Probe_processor::control_points_string_to_multi_points_(text, points);
  std::vector<double> coordinates;
  for (int i = 0; i < points->get_point_count(); ++i) {
    coordinates.push_back(points->get_xy(i).x);
    coordinates.push_back(points->get_xy(i).y);
  }
  return coordinates;
}

struct Control_point_case {
  const char* text;
  std::vector<double> coordinates;
};

const double inf = std::numeric_limits<double>::infinity();

const Control_point_case control_point_cases[] = {
    {"1,2;3,4", {1, 2, 3, 4}},
    {"1,2;3", {1, 2}},
    {";;1,,2;", {1, 2}},
    {"", {}},
    // Blanks do not separate: the number ends at the blank.
    {"1 2;3 4", {1, 3}},
    {"a,b", {0, 0}},
    {"1.5,-2.25;1e3,0.125", {1.5, -2.25, 1000, 0.125}},
    {" 7,\t8", {7, 8}},
    {"+3,0x10", {3, 16}},
    {"+-3,0x", {0, 0}},
    {"1e400,-1e400", {inf, -inf}},
    {"12abc,3.5.5", {12, 3.5}},
};

void expect_control_points_table()
{
  for (const auto& c : control_point_cases)
    EXPECT_EQ(parsed(c.text), c.coordinates) << c.text;
  // A text ends at its first NUL, as the C string it is for clients.
  EXPECT_EQ(parsed(std::string("1,2;3,4\0;5,6", 12)), (std::vector<double>{1, 2, 3, 4}));
}

TEST(Message_processor_control_points, are_read_as_pairs_of_numbers)
{
  expect_control_points_table();
}

// A multipoint handed in again is refilled only when nothing else holds it
// and it has as many plain points; a rule engine or a graphic that kept it
// must never see it change.
TEST(Message_processor_control_points, a_multipoint_is_refilled_only_when_the_caller_alone_holds_it)
{
  std::shared_ptr<geo::Multi_point> points;
  Probe_processor::control_points_string_to_multi_points_("1,2;3,4", points);
  const geo::Multi_point* first = points.get();

  Probe_processor::control_points_string_to_multi_points_("5,6;7,8", points);
  EXPECT_EQ(points.get(), first);
  EXPECT_EQ(points->get_xy(1), (geo::Point_2D{7, 8}));

  const std::shared_ptr<geo::Multi_point> kept = points;
  Probe_processor::control_points_string_to_multi_points_("9,10;11,12", points);
  EXPECT_NE(points.get(), first);
  EXPECT_EQ(kept->get_xy(0), (geo::Point_2D{5, 6}));
  EXPECT_EQ(points->get_xy(0), (geo::Point_2D{9, 10}));

  const struct {
    const char* text;
    std::vector<double> coordinates;
  } others[] = {
      {"1,1", {1, 1}}, {"1,1;2,2;3,3", {1, 1, 2, 2, 3, 3}}, {"", {}}, {"4,4;5,5", {4, 4, 5, 5}}};
  for (const auto& other : others) {
    Probe_processor::control_points_string_to_multi_points_(other.text, points);
    std::vector<double> coordinates;
    for (int i = 0; i < points->get_point_count(); ++i) {
      coordinates.push_back(points->get_xy(i).x);
      coordinates.push_back(points->get_xy(i).y);
    }
    EXPECT_EQ(coordinates, other.coordinates) << other.text;
  }

  // A vertex attribute added by a holder keeps the multipoint from reuse.
  points->add_attribute(geo::Vertex_description::enum_texture_3d);
  const geo::Multi_point* stamped = points.get();
  Probe_processor::control_points_string_to_multi_points_("6,6;7,7", points);
  EXPECT_NE(points.get(), stamped);
  EXPECT_FALSE(points->has_attribute(geo::Vertex_description::enum_texture_3d));
}

TEST(Message_processor_control_points, read_the_same_under_a_decimal_comma_locale)
{
  Decimal_comma_locale locale;
  if (!locale.active())
    GTEST_SKIP() << "de_DE.UTF-8 is not installed";
  // The locale is in force: the C library now stops at the point.
  ASSERT_EQ(std::strtod("1.5", nullptr), 1.0);
  expect_control_points_table();
}

TEST(Message_processor_control_points, are_written_with_twenty_digits_and_read_back_unchanged)
{
  geo::Multi_point points;
  points.add(1, 2);
  points.add(1.5, -0.25);
  points.add(0.1, 1e21);
  points.add(-123456.789, 6.02214076e-23);
  // The numbers as Python's "%.20g" writes them.
  const std::string expected =
      "1,2;1.5,-0.25;0.10000000000000000555,1e+21;-123456.78900000000431,6.0221407599999999463e-23";
  EXPECT_EQ(mr::Message_processor::format_control_points(points), expected);
  {
    Decimal_comma_locale locale;
    if (locale.active()) {
      EXPECT_EQ(mr::Message_processor::format_control_points(points), expected);
      EXPECT_EQ(parsed(expected),
                (std::vector<double>{1, 2, 1.5, -0.25, 0.1, 1e21, -123456.789, 6.02214076e-23}));
    }
  }
  EXPECT_EQ(mr::Message_processor::format_control_points(geo::Multi_point()), "");
}

// Plain decimal texts take a reading of their own; every number must
// still come out as from_chars reads it, to the bit and with the sign of a
// zero: the ties between two doubles, significands past 2^64, the longest
// numbers and fractions that reading takes, runs of digits cut by the end
// of the text, and the neighbouring forms that go on to from_chars.
TEST(Message_processor_control_points, plain_decimals_read_to_the_bit_as_from_chars_reads_them)
{
  const auto from_chars_reading = [](const std::string& text) {
    double value = 0;
    if (std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc())
      return 0.0;
    return value;
  };
  const auto same_bits = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  std::vector<std::string> numbers = {
      "0", "-0", "0.000", "-0.0", "00012.5000", "1", "-1", "0.1", "0.3", "-0.7",
      // Exact ties: 2^53 + 1, 2^53 + 3, 2^52 + 1/2, 2^52 + 3/2, 2^51 + 1/4,
      // 2^50 + 1/8, 2^50 + 3/8, and 2^64 + 1 with its twenty digits.
      "9007199254740993", "9007199254740995", "4503599627370496.5", "4503599627370497.5",
      "2251799813685248.25", "1125899906842624.125", "1125899906842624.375", "18446744073709551617",
      "-18446744073709551615",
      // Just beside ties, and the largest twenty-digit significands.
      "9007199254740993.0000", "9007199254740992.9999", "99999999999999999999",
      "9999999999.9999999999", "0.99999999999999999999",
      // Twenty digits as the processor writes coordinates.
      "-123.45678901234567890", "179.99999999999999999", "0.10000000000000000555",
      "-123456.78900000000431", "1.7976931348623157081",
      // Fractions of 27 digits, and of 28, 21 significant digits, forms
      // with exponents, points without digits.
      "0.000000000000000000000000001", "0.000000000000000000000000123",
      "0.0000000000000000000000000001", "123456789012345678901", "1.00000000000000000001", "1e5",
      "1.5E-3", "2.", ".5", "12abc", "3.5.5",
      // 36 digits, 27 after the point, and one more of each.
      "123456789012345678901234567890123456", "1234567890123456789012345678901234567",
      "123456789.012345678901234567890123456", "12345678.9012345678901234567890123456",
      "0.123456789012345678901234567", "0.1234567890123456789012345678",
      // Eight digits and more beside non-digits.
      "12345678", "1234567/", "12345678:9", "87654321.12345678", "0.00000000"};
  std::mt19937_64 random(11);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  char buffer[128];
  for (int i = 0; i < 20000; ++i) {
    const double magnitude = std::pow(10.0, std::floor(unit(random) * 30) - 12);
    const double value = (unit(random) - 0.5) * magnitude;
    const int precision = 1 + static_cast<int>(random() % 20);
    const auto general =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, precision);
    numbers.emplace_back(buffer, general.ptr);
    const auto fixed = std::to_chars(buffer, buffer + sizeof buffer, value,
                                     std::chars_format::fixed, static_cast<int>(random() % 28));
    numbers.emplace_back(buffer, fixed.ptr);
    // Any digits, cut anywhere by the point.
    std::string digits;
    const std::size_t length = 1 + random() % 20;
    for (std::size_t d = 0; d < length; ++d)
      digits += static_cast<char>('0' + random() % 10);
    digits.insert(random() % (length + 1), ".");
    numbers.push_back("0" + digits);
  }
  for (const auto& number : numbers) {
    std::vector<double> read;
    const std::string text = number + "," + number;
    mr::Message_processor::parse_control_points(text.data(), text.size(), read);
    ASSERT_EQ(read.size(), 2u) << text;
    const double expected = from_chars_reading(number);
    EXPECT_TRUE(same_bits(read[0], expected) && same_bits(read[1], expected))
        << number << " read as " << read[0] << ", from_chars " << expected;
  }
}

class Message_processor_base : public ::testing::Test {
protected:
  Message_environment environment;
  std::shared_ptr<mr::Group_layer_2D> group = mr::Group_layer_2D::create(nullptr);
  Probe_processor processor{group};
};

TEST_F(Message_processor_base, spatial_reference_comes_from_id_then_text_then_default_then_4326)
{
  struct Case {
    const char* what;
    map_renderer_test::Pairs properties;
    bool with_default;
    int wkid;
    const char* text;
  };
  const Case cases[] = {
      {"nothing named, no default", {}, false, 4326, "WKID 4326"},
      {"nothing named", {}, true, 102100, "default"},
      {"id 0", {{"_WKID", 0}}, true, 102100, "default"},
      {"id -5", {{"_WKID", -5}}, false, 4326, "WKID 4326"},
      {"id and text", {{"_WKID", 3857}, {"_WKT", "PROJCS[\"other\"]"}}, true, 3857, "WKID 3857"},
      {"id as text, key in other case", {{"_wkid", "3857"}}, false, 3857, "WKID 3857"},
      {"text", {{"_WKT", "PROJCS[\"other\"]"}}, true, 0, "PROJCS[\"other\"]"},
      {"empty text", {{"_WKID", 0}, {"_WKT", ""}}, false, 4326, "WKID 4326"},
  };
  for (const auto& c : cases) {
    processor.set_default_spatial_reference(
        c.with_default ? map_renderer_test::fake_sr(102100, "default") : nullptr);
    const auto sr = processor.get_spatial_reference_for_(message(c.properties));
    ASSERT_TRUE(sr) << c.what;
    EXPECT_EQ(sr->get_ID(), c.wkid) << c.what;
    EXPECT_EQ(sr->get_text(), c.text) << c.what;
  }
  EXPECT_TRUE(environment.lines().empty());
}

TEST_F(Message_processor_base, a_reference_that_fails_is_logged_and_gives_null)
{
  EXPECT_EQ(processor.get_spatial_reference_for_(message({{"_WKID", 999999}})), nullptr);
  EXPECT_EQ(processor.get_spatial_reference_for_(message({{"_WKT", "BAD"}})), nullptr);
  // The id's text is logged also when the text failed.
  EXPECT_EQ(processor.get_spatial_reference_for_(message({{"_WKID", "-1"}, {"_WKT", "BAD"}})),
            nullptr);
  const std::vector<std::string> expected = {
      "Ostrel: Geometry  Exception constructing spatial reference from 999999: Error code=2000; "
      "Reason=no "
      "coordinate system of that id",
      "Ostrel: Geometry  Exception constructing spatial reference from .",
      "Ostrel: Geometry  Exception constructing spatial reference from -1.",
  };
  EXPECT_EQ(environment.lines(), expected);
}

TEST_F(Message_processor_base, unknown_ids_are_reported_as_such)
{
  std::int32_t graphic_id = 17;
  EXPECT_FALSE(processor.get_graphic_id("nobody", graphic_id));
  EXPECT_EQ(graphic_id, -1);
  std::string message_id = "left over";
  EXPECT_FALSE(processor.get_message_id(4, message_id));
  EXPECT_EQ(message_id, "");
  EXPECT_EQ(processor.get_graphic("nobody"), nullptr);
  mr::Property_set set;
  EXPECT_FALSE(processor.create_message_from(std::string("nobody"), set));
}

TEST_F(Message_processor_base, id_maps_stay_inverse_when_either_id_is_given_again)
{
  auto graphic_of = [&](const std::string& id) {
    std::int32_t g = -1;
    processor.get_graphic_id(id, g);
    return g;
  };
  auto message_of = [&](std::int32_t g) {
    std::string id;
    processor.get_message_id(g, id);
    return id;
  };
  processor.add_to_id_map_("A", 1);
  processor.add_to_id_map_("B", 2);
  // A moves to graphic 3: graphic 1 no longer names A.
  processor.add_to_id_map_("A", 3);
  EXPECT_EQ(graphic_of("A"), 3);
  EXPECT_EQ(message_of(1), "");
  // Graphic 2 now belongs to C: B no longer names it.
  processor.add_to_id_map_("C", 2);
  EXPECT_EQ(graphic_of("B"), -1);
  EXPECT_EQ(message_of(2), "C");
  // Message ids are case-sensitive.
  EXPECT_EQ(graphic_of("a"), -1);

  processor.remove_from_id_map_("nobody");
  processor.remove_from_id_map_("A");
  EXPECT_EQ(graphic_of("A"), -1);
  EXPECT_EQ(message_of(3), "");
  EXPECT_EQ(graphic_of("C"), 2);
}

// Random adds and removes against two plain maps kept inverse by hand.
// Graphic ids are drawn from a few narrow ranges (counting up, negative,
// at the ends of int32), so the graphic side's slots collide, fill past
// its growth points and empty again; after every step each id of the
// ranges must answer what the model holds.
TEST_F(Message_processor_base, id_maps_follow_a_model_through_random_adds_and_removes)
{
  std::vector<std::int32_t> graphics;
  for (std::int32_t g = 0; g < 48; ++g)
    graphics.push_back(g);
  for (std::int32_t g = -8; g < 0; ++g)
    graphics.push_back(g);
  for (std::int32_t g = 0; g < 4; ++g) {
    graphics.push_back(std::numeric_limits<std::int32_t>::max() - g);
    graphics.push_back(std::numeric_limits<std::int32_t>::min() + g);
  }
  // Graphics 65536 apart share the hash's low input bits.
  for (std::int32_t g = 1; g <= 8; ++g)
    graphics.push_back(g * 65536);
  std::vector<std::string> messages;
  for (int m = 0; m < 40; ++m)
    messages.push_back(m % 3 == 0 ? "a message id long enough to be held apart " + std::to_string(m)
                                  : "m" + std::to_string(m));
  std::map<std::string, std::int32_t> to_graphic;
  std::map<std::int32_t, std::string> to_message;
  std::mt19937 random(190);
  const auto pick = [&](std::size_t size) {
    return std::uniform_int_distribution<std::size_t>(0, size - 1)(random);
  };
  for (int step = 0; step < 4000; ++step) {
    const std::string& message = messages[pick(messages.size())];
    // Mostly adds early on, mostly removes late, so the maps grow and empty.
    const bool add = pick(100) < (step < 2000 ? 75u : 30u);
    if (add) {
      const std::int32_t graphic = graphics[pick(graphics.size())];
      processor.add_to_id_map_(message, graphic);
      if (const auto old = to_graphic.find(message); old != to_graphic.end())
        to_message.erase(old->second);
      if (const auto old = to_message.find(graphic); old != to_message.end())
        to_graphic.erase(old->second);
      to_graphic[message] = graphic;
      to_message[graphic] = message;
    } else {
      processor.remove_from_id_map_(message);
      if (const auto old = to_graphic.find(message); old != to_graphic.end()) {
        to_message.erase(old->second);
        to_graphic.erase(old);
      }
    }
    for (const std::int32_t graphic : graphics) {
      std::string message_id;
      const auto held = to_message.find(graphic);
      ASSERT_EQ(processor.get_message_id(graphic, message_id), held != to_message.end())
          << "step " << step << ", graphic " << graphic;
      ASSERT_EQ(message_id, held == to_message.end() ? std::string() : held->second)
          << "step " << step << ", graphic " << graphic;
    }
    for (const std::string& id : messages) {
      std::int32_t graphic = 0;
      const auto held = to_graphic.find(id);
      ASSERT_EQ(processor.get_graphic_id(id, graphic), held != to_graphic.end())
          << "step " << step << ", message " << id;
      ASSERT_EQ(graphic, held == to_graphic.end() ? -1 : held->second)
          << "step " << step << ", message " << id;
    }
  }
}

TEST_F(Message_processor_base, create_refuses_types_other_than_the_two_dictionaries)
{
  group->add_layer(mr::Graphics_layer::create(nullptr));
  for (const auto type : {2u, 0xFFFFFFFFu})
    EXPECT_EQ(
        mr::Message_processor::create(static_cast<mr::Message_processor::Processor_type>(type),
                                      nullptr, nullptr, group, "/nowhere", 1.0),
        nullptr);
  EXPECT_EQ(group->layer_count(), 1);
}

// A client that makes what the test asks for when a layer is requested.
class Scripted_client : public mr::Message_processor::Add_graphics_layer_request_callback {
public:
  void request_graphics_layer(const std::string& name, int index, std::string renderer) override
  {
    requests.push_back(name + "@" + std::to_string(index) + ":" + renderer);
    if (make)
      make(name, index);
  }
  std::function<void(const std::string&, int)> make;
  std::vector<std::string> requests;
};

TEST_F(Message_processor_base, a_client_that_makes_no_graphics_layer_of_the_name_is_an_error)
{
  auto client = std::make_shared<Scripted_client>();
  Probe_processor through_client(group, client);
  auto expect_refused = [&](const char* what) {
    try {
      through_client.create_graphics_layer_("Units", 0, "{}");
      ADD_FAILURE() << what;
    } catch (const Wexo_ostrel::Common::Internal_error_exception& e) {
      EXPECT_STREQ(e.message(), "Graphics layer not created by client.") << what;
      EXPECT_EQ(e.component(), Wexo_ostrel::Common::component_map_renderer);
    }
  };
  expect_refused("nothing made");
  client->make = [&](const std::string& name, int) {
    auto other = std::make_shared<map_renderer_test::Drawing_layer>();
    other->set_name(name);
    group->add_layer(other);
  };
  expect_refused("a layer of another kind");

  group->clear();
  client->make = [&](const std::string& name, int index) {
    auto layer = mr::Graphics_layer::create(nullptr);
    layer->set_name(name);
    group->add_layer(layer);
    (void)index;
  };
  const auto made = through_client.create_graphics_layer_("Units", 4, R"({"type":"simple"})");
  ASSERT_TRUE(made);
  EXPECT_EQ(made, group->get_layer_by_name("UNITS"));
  EXPECT_EQ(client->requests.back(), R"(Units@4:{"type":"simple"})");
}

TEST_F(Message_processor_base, without_a_client_layers_go_to_the_index_or_last)
{
  auto named = [](const char* name) {
    auto layer = std::make_shared<map_renderer_test::Drawing_layer>();
    layer->set_name(name);
    return layer;
  };
  group->add_layer(named("a"));
  group->add_layer(named("b"));
  processor.create_graphics_layer_("past", 7, "");
  processor.create_graphics_layer_("at end", 3, "");
  processor.create_graphics_layer_("first", 0, "");
  processor.create_graphics_layer_("second", 1, "");
  std::string order;
  for (const auto& layer : group->get_layers())
    order += layer->name() + "|";
  EXPECT_EQ(order, "first|second|a|b|past|at end|");
  const auto made = std::dynamic_pointer_cast<mr::Graphics_layer>(group->get_layer_by_name("past"));
  ASSERT_TRUE(made);
  EXPECT_TRUE(made->is_initialized());
}

// Claims every graphic, as a layer could that holds a copy.
class Claiming_layer : public mr::Graphics_layer {
public:
  explicit Claiming_layer(std::string name) : Graphics_layer(nullptr) { set_name(std::move(name)); }
  bool has_graphic(int) const override { return true; }
};

TEST_F(Message_processor_base, the_layer_of_a_graphic_is_searched_from_the_last_child)
{
  auto holder = mr::Graphics_layer::create(nullptr);
  holder->initialize(nullptr, nullptr, nullptr);
  const auto graphic = mr::Graphic_2D::create(nullptr, std::make_shared<geo::Point>(1, 2));
  const int id = holder->add_graphic(graphic);
  group->add_layer(std::make_shared<map_renderer_test::Drawing_layer>());
  group->add_layer(holder);
  processor.add_to_id_map_("m", id);
  EXPECT_EQ(processor.find_layer_containing_(id), holder);
  // A copy of the layer's graphic.
  const auto found = processor.get_graphic("m");
  ASSERT_TRUE(found);
  EXPECT_TRUE(found->geometry()->equals(*graphic->geometry()));
  EXPECT_EQ(processor.find_layer_containing_(id + 1000), nullptr);

  auto lower = std::make_shared<Claiming_layer>("lower");
  auto upper = std::make_shared<Claiming_layer>("upper");
  group->insert_layer(lower, 0);
  group->add_layer(upper);
  EXPECT_EQ(processor.find_layer_containing_(id), upper);
  group->remove_layer(3);
  group->remove_layer(0);
  EXPECT_EQ(processor.find_layer_containing_(id), holder);

  // A graphic removed behind the processor's back leaves its id, whose
  // graphic is then not found.
  holder->remove_graphic(id);
  EXPECT_EQ(processor.get_graphic("m"), nullptr);
  std::int32_t still = -1;
  EXPECT_TRUE(processor.get_graphic_id("m", still));
}

// The processor remembers which children are graphics layers. A layer
// freed and one of another class made at the same address must be cast
// again: taken for the first, the new one would be asked has_graphic as
// a graphics layer it is not.
TEST_F(Message_processor_base, a_layer_made_where_a_freed_one_was_is_not_taken_for_it)
{
  using Drawing = map_renderer_test::Drawing_layer;
  // Where the layer part of each class sits in its object, so that the
  // second object's layer part lands on the first one's.
  const auto layer_offset = [](const auto& object) {
    return reinterpret_cast<const char*>(static_cast<const mr::Layer*>(object.get())) -
           reinterpret_cast<const char*>(object.get());
  };
  const std::ptrdiff_t claiming_offset = layer_offset(std::make_shared<Claiming_layer>("probe"));
  const std::ptrdiff_t drawing_offset = layer_offset(std::make_shared<Drawing>());
  const std::ptrdiff_t start = std::max(claiming_offset, drawing_offset);
  alignas(std::max_align_t) static unsigned char
      storage[2 * (sizeof(Claiming_layer) + sizeof(Drawing)) + 64];
  unsigned char* const layer_at = storage + start + 16;

  auto claiming =
      std::shared_ptr<Claiming_layer>(new (layer_at - claiming_offset) Claiming_layer("claims"),
                                      [](Claiming_layer* layer) { layer->~Claiming_layer(); });
  group->add_layer(claiming);
  EXPECT_EQ(processor.find_layer_containing_(77), claiming);
  group->remove_layer(0);
  claiming.reset();

  auto drawing = std::shared_ptr<Drawing>(new (layer_at - drawing_offset) Drawing(),
                                          [](Drawing* layer) { layer->~Drawing(); });
  ASSERT_EQ(static_cast<const void*>(static_cast<mr::Layer*>(drawing.get())),
            static_cast<const void*>(layer_at));
  group->add_layer(drawing);
  EXPECT_EQ(processor.find_layer_containing_(77), nullptr);
  group->remove_layer(0);
}

// More children than the processor remembers casts for: each search still
// finds the layer holding the graphic, in any order and again.
TEST_F(Message_processor_base, every_layer_of_a_large_group_is_found_again)
{
  std::vector<std::shared_ptr<mr::Graphics_layer>> holders;
  std::vector<int> ids;
  for (int i = 0; i < 12; ++i) {
    group->add_layer(std::make_shared<map_renderer_test::Drawing_layer>());
    auto holder = mr::Graphics_layer::create(nullptr);
    holder->initialize(nullptr, nullptr, nullptr);
    ids.push_back(
        holder->add_graphic(mr::Graphic_2D::create(nullptr, std::make_shared<geo::Point>(i, i))));
    group->add_layer(holder);
    holders.push_back(holder);
  }
  for (int round = 0; round < 2; ++round)
    for (const int i : {0, 11, 5, 0, 6, 1, 10, 2, 9, 3, 8, 4, 7}) {
      SCOPED_TRACE(i);
      EXPECT_EQ(processor.find_layer_containing_(ids[i]), holders[i]);
    }
}

} // namespace
