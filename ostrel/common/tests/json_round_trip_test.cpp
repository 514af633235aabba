// Every text the writer produces from a value tree must read back into an
// equal tree: random and extreme trees are written, read from text and from
// a stream, and compared member by member.
#include "common/json_parser.h"
#include "common/json_value.h"
#include "common/json_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace Wexo_ostrel::Common;

namespace {

// The kinds are bit flags, so one mask tests for object or array at once.
bool is_container(const JSON_value& value)
{
  return (value.get_value_type() & (JSON_value::value_object | JSON_value::value_array)) != 0;
}

// Numbers compare by value: a double that holds an integer is written
// without a fraction and reads back as an integer. The sign of a zero is
// part of the value: -0.0 must not come back as 0.
bool same_scalar(const JSON_value& a, const JSON_value& b)
{
  // Two integers compare as int64, because a double would merge neighbours: 9007199254740993 and
  // 9007199254740992 become the same double. Any other pair of numbers compares as doubles, so 1.0
  // matches an integer 1, while -0.0 against an integer 0 is equal by == and is told apart by
  // signbit alone.
  const std::uint32_t ta = a.get_value_type();
  const std::uint32_t tb = b.get_value_type();
  if ((ta & JSON_value::number_types) && (tb & JSON_value::number_types)) {
    const auto& na = static_cast<const JSON_number&>(a);
    const auto& nb = static_cast<const JSON_number&>(b);
    if ((ta & JSON_value::integer_types) && (tb & JSON_value::integer_types))
      return na.get_int64() == nb.get_int64();
    return na.get_double() == nb.get_double() &&
           std::signbit(na.get_double()) == std::signbit(nb.get_double());
  }
  if (ta != tb)
    return false;
  switch (ta) {
  case JSON_value::value_string:
    return static_cast<const JSON_string&>(a).get_string() ==
           static_cast<const JSON_string&>(b).get_string();
  case JSON_value::value_bool:
    return static_cast<const JSON_bool&>(a).get_bool() ==
           static_cast<const JSON_bool&>(b).get_bool();
  default:
    return true; // null
  }
}

// Walks both trees with an explicit stack, so that deep trees compare too.
// Describes the first difference, or returns an empty string.
std::string difference(const JSON_value& expected, const JSON_value& actual)
{
  // The stack borrows raw pointers, so both trees must stay alive and unchanged until the call
  // returns.
  std::vector<std::pair<const JSON_value*, const JSON_value*>> pending{{&expected, &actual}};
  while (!pending.empty()) {
    // The pair is copied, not bound by reference, since pop_back destroys the element.
    const auto [a, b] = pending.back();
    pending.pop_back();
    // Differing kinds end the walk only if a container is involved; two scalars of different
    // number kinds may still be equal and go on to same_scalar. Past this check, a being an object
    // or array means b is one too, which the casts below rely on.
    if (a->get_value_type() != b->get_value_type() && (is_container(*a) || is_container(*b)))
      return "kinds differ";
    if (a->get_value_type() == JSON_value::value_object) {
      const auto& oa = static_cast<const JSON_object&>(*a);
      const auto& ob = static_cast<const JSON_object&>(*b);
      if (oa.size() != ob.size())
        return "member counts differ";
      // With equal sizes, finding each expected name in the other object is enough; the order of
      // members is not compared.
      for (auto it = oa.get_iterator(); it.next();) {
        if (!ob.has_pair(it.get_current_key()))
          return "member missing";
        pending.emplace_back(it.get_current_value().get(), ob[it.get_current_key()].get());
      }
    } else if (a->get_value_type() == JSON_value::value_array) {
      const auto& aa = static_cast<const JSON_array&>(*a);
      const auto& ab = static_cast<const JSON_array&>(*b);
      if (aa.size() != ab.size())
        return "element counts differ";
      for (std::size_t i = 0; i < aa.size(); ++i)
        pending.emplace_back(aa[i].get(), ab[i].get());
    } else if (!same_scalar(*a, *b)) {
      std::string written_a;
      std::string written_b;
      a->append_as_string(written_a);
      b->append_as_string(written_b);
      return "values differ: " + written_a + " and " + written_b;
    }
  }
  return {};
}

// Strings a service may hold: every control character (NUL included),
// quotes, backslashes, "</", and UTF-8 up to four bytes (which JSON escapes
// as surrogate pairs).
class Tree_maker {
public:
  explicit Tree_maker(unsigned seed) : random_(seed) {}

  std::string string()
  {
    // Each piece is a complete UTF-8 sequence, so any concatenation of pieces and control
    // characters stays valid UTF-8. None contains a digit, which tree() relies on for distinct
    // names.
    static const char* const pieces[] = {
        "\"", "\\",  "/", "</", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xF4\x8F\xBF\xBF",
        "a",  "key", " "};
    std::string s;
    // Counts pieces, not bytes: 12 pieces of four bytes make 48 bytes, and 0 gives the empty
    // string.
    const int length = pick(0, 12);
    for (int i = 0; i < length; ++i) {
      if (pick(0, 2) == 0)
        s.push_back(static_cast<char>(pick(0, 0x1F)));
      else
        s += pieces[pick(0, std::size(pieces) - 1)];
    }
    return s;
  }

  JSON_value_ptr scalar()
  {
    // The order matters: the first four values fit in 32 bits, and scalar() narrows only indexes 0
    // to 3. The last value is 2^53 + 1, which no double can hold, so a detour through double would
    // show up.
    static const std::int64_t integers[] = {0,
                                            -1,
                                            std::numeric_limits<std::int32_t>::min(),
                                            std::numeric_limits<std::int32_t>::max(),
                                            std::int64_t(std::numeric_limits<std::int32_t>::max()) +
                                                1,
                                            std::numeric_limits<std::int64_t>::min(),
                                            std::numeric_limits<std::int64_t>::max(),
                                            9007199254740993};
    // Some of these hold whole numbers, so their text may come back as an integer.
    // 123456789012345678.0 is stored as 123456789012345680, as doubles of that size lie 16 apart.
    static const double doubles[] = {0.1,
                                     -0.0,
                                     1.0,
                                     -2.5e-8,
                                     std::numeric_limits<double>::max(),
                                     std::numeric_limits<double>::lowest(),
                                     std::numeric_limits<double>::min(),
                                     std::numeric_limits<double>::denorm_min(),
                                     std::numeric_limits<double>::epsilon(),
                                     1e22,
                                     1e23,
                                     123456789012345678.0,
                                     -117.123456789};
    switch (pick(0, 7)) {
    case 0:
      return std::make_shared<JSON_string>(string());
    case 1:
      return std::make_shared<JSON_number>(static_cast<std::int32_t>(integers[pick(0, 3)]));
    case 2:
      return std::make_shared<JSON_number>(integers[pick(0, std::size(integers) - 1)]);
    case 3:
      return std::make_shared<JSON_number>(doubles[pick(0, std::size(doubles) - 1)]);
    case 4: {
      std::uniform_real_distribution<double> any(-1e6, 1e6);
      return std::make_shared<JSON_number>(any(random_));
    }
    case 5:
      return std::make_shared<JSON_bool>(pick(0, 1) == 1);
    case 6:
      return std::make_shared<JSON_null>();
    default:
      return std::make_shared<JSON_number>(static_cast<std::int32_t>(pick(-1000, 1000)));
    }
  }

  // Objects sometimes hold more members than small objects do, so that
  // the large-object index is exercised.
  JSON_value_ptr tree(int depth)
  {
    // Depth 0 forces a scalar, which ends the recursion. Above that, one call in four also yields
    // a scalar, so even the root may not be a container.
    if (depth == 0 || pick(0, 3) == 0)
      return scalar();
    // One container in eight gets 17 to 24 entries; the others get 0 to 5, so empty objects and
    // arrays occur as well.
    const int count = pick(0, 7) == 0 ? pick(17, 24) : pick(0, 5);
    if (pick(0, 1) == 0) {
      auto array = std::make_shared<JSON_array>();
      for (int i = 0; i < count; ++i)
        array->put_element(array->size(), tree(depth - 1));
      return array;
    }
    auto object = std::make_shared<JSON_object>();
    // The index at the end keeps names distinct even when string() repeats itself, so the object
    // gets count different names. The two arguments may be evaluated in either order, so one seed
    // can give different trees under different compilers.
    for (int i = 0; i < count; ++i)
      object->put_pair(string() + std::to_string(i), tree(depth - 1));
    return object;
  }

private:
  // Both ends are inclusive. The upper bound is a size_t so that std::size(x) - 1 can be passed
  // without a cast.
  int pick(int low, std::size_t high)
  {
    return std::uniform_int_distribution<int>(low, static_cast<int>(high))(random_);
  }

  // Every draw advances this one generator, so adding or removing a draw changes all that is
  // generated after it.
  std::mt19937 random_;
};

std::string written(const JSON_value& tree)
{
  JSON_string_writer writer;
  writer.add_JSON_value(tree);
  return writer.get_JSON_string();
}

// The tree read back from the text, through in-memory text or a stream.
JSON_value_ptr read_back(const std::string& text, bool as_object, bool from_stream)
{
  if (from_stream) {
    std::istringstream stream(text);
    if (as_object)
      return std::make_shared<JSON_object>(stream);
    return std::make_shared<JSON_array>(stream);
  }
  if (as_object)
    return std::make_shared<JSON_object>(text);
  return std::make_shared<JSON_array>(text);
}

// The root must be an object or an array: anything that is not an object is read back as an array.
void expect_round_trip(const JSON_value& tree)
{
  const std::string text = written(tree);
  const bool as_object = tree.get_value_type() == JSON_value::value_object;
  for (const bool from_stream : {false, true}) {
    SCOPED_TRACE(from_stream ? "stream" : "text");
    const JSON_value_ptr back = read_back(text, as_object, from_stream);
    // The written text is cut to 400 characters to keep the failure message readable for large
    // trees.
    EXPECT_EQ("", difference(tree, *back)) << text.substr(0, 400);
    // And the tree read back writes the same text again.
    EXPECT_EQ("", difference(*back, *read_back(written(*back), as_object, false)));
  }
}

} // namespace

TEST(JSON_round_trip, random_trees_read_back_equal)
{
  // The fixed seed makes a failure repeatable with the same build; the index in the trace tells
  // which tree failed.
  Tree_maker maker(20261219);
  for (int i = 0; i < 100; ++i) {
    SCOPED_TRACE(i);
    JSON_value_ptr tree = maker.tree(4);
    // A scalar root is wrapped in an array of one element, as expect_round_trip needs a container.
    if (!is_container(*tree)) {
      auto array = std::make_shared<JSON_array>();
      array->put_element(0, tree);
      tree = array;
    }
    expect_round_trip(*tree);
  }
}

TEST(JSON_round_trip, every_control_character_and_nul_in_names_and_values)
{
  JSON_object object;
  JSON_array every;
  for (int c = 0; c < 0x20; ++c) {
    // The count constructor gives a string of length 1 even for c = 0, where a C string would be
    // empty.
    const std::string s(1, static_cast<char>(c));
    // The NUL sits inside the value: for c = 1 the bytes are 'v', 1, 0, 1, so a value cut at the
    // NUL would lose its last byte.
    object.put_pair_string("k" + s, "v" + s + std::string(1, '\0') + s);
    every.put_element_string(every.size(), s);
  }
  // The explicit lengths are needed, since building a string from a bare literal stops at the
  // first NUL.
  object.put_pair_string(std::string("\0", 1), std::string("\0", 1));
  object.put_pair_string(std::string("a\0b", 3), std::string("\0\0x\0", 4));
  object.put_pair_string("\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF");
  object.put_pair("every", std::make_shared<JSON_array>(every));
  expect_round_trip(object);

  // Looks the values up directly, without relying on difference(); a name cut to "a" at its NUL
  // would not be found.
  const JSON_object back(written(object));
  EXPECT_EQ(std::string("\0\0x\0", 4), back.get_string(std::string("a\0b", 3)));
  EXPECT_EQ(std::string("\0", 1), back.get_string(std::string("\0", 1)));
}

TEST(JSON_round_trip, deep_nesting_of_objects_and_arrays)
{
  // Alternating objects and arrays, a scalar at each level.
  auto root = std::make_shared<JSON_object>();
  // Points at the deepest container so far. It is an object at even levels and an array at odd
  // ones, which is what makes the casts in the loop valid.
  JSON_value_ptr inner = root;
  for (int level = 0; level < 5000; ++level) {
    if (level % 2 == 0) {
      auto array = std::make_shared<JSON_array>();
      // A different value at each level, near the lower limit: level 2 gives -9223372036854775806.
      // It takes index 0, and the nested object follows at index 1.
      array->put_element_int64(0, std::numeric_limits<std::int64_t>::min() + level);
      static_cast<JSON_object&>(*inner).put_pair("a", array);
      inner = array;
    } else {
      auto object = std::make_shared<JSON_object>();
      // Tiny but still normal doubles, from 1e-300 at level 1 to about 5e-297 at level 4999, so
      // their text needs an exponent or very many zeros.
      object->put_pair_double("x", 1e-300 * level);
      static_cast<JSON_array&>(*inner).put_element(1, object);
      inner = object;
    }
  }
  // Drops the extra reference to the deepest object, leaving the chain owned through the root
  // alone.
  inner.reset();
  expect_round_trip(*root);
}
