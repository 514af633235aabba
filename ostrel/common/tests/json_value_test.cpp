// The value tree: typed getters and their kind rules, changes, iterators,
// building from parsers, text and streams, writing, deep trees, and values
// that outlive the tree they were read with.

#include <gtest/gtest.h>

#include "json_value_fixture.h"

#include <cmath>
#include <functional>
#include <memory>
#include <string>

using namespace Wexo_ostrel::Common;

namespace {

const char* const sample = R"({
  "name": "roads", "id": 9007199254740993, "count": 12, "scale": 0.5,
  "visible": true, "empty": null, "code": "7", "bad_code": "7x", "blank": "",
  "big": 2147483648, "nan_text": "NaN",
  "extent": {"xmin": -1.5, "ymin": 2},
  "fields": [{"name": "a"}, "b", 3, 4.5, false, null, "12"]
})";

} // namespace

TEST(JSON_value_object, typed_getters_follow_the_kind_rules)
{
  const JSON_object object(sample);
  EXPECT_EQ(13u, object.size());
  EXPECT_TRUE(object.has_pair("name"));
  EXPECT_FALSE(object.has_pair("Name"));
  EXPECT_EQ("roads", object.get_string("name"));
  EXPECT_EQ(9007199254740993LL, object.get_int64("id"));
  EXPECT_EQ(12, object.get_int32("count"));
  EXPECT_EQ(12, object.get_int64("count"));
  EXPECT_EQ(12.0, object.get_double("count"));
  EXPECT_EQ(0.5, object.get_double("scale"));
  EXPECT_TRUE(object.get_bool("visible"));
  EXPECT_TRUE(std::isnan(object.get_double("empty")));
  EXPECT_TRUE(std::isnan(object.get_double("nan_text")));
  EXPECT_EQ(7, object.get_int32("code"));
  EXPECT_EQ(7, object.get_int64("code"));
  EXPECT_EQ(7.0, object.get_double("code"));
  EXPECT_EQ(0, object.get_int32("blank"));
  EXPECT_EQ(2147483648LL, object.get_int64("big"));
  EXPECT_EQ(2147483648.0, object.get_double("big"));
  EXPECT_EQ(JSON_value::value_int64, object["big"]->get_value_type());

  struct Case {
    const char* name;
    std::function<void()> read;
    std::int32_t code;
  };
  const Case failures[] = {
      {"missing", [&] { object.get_string("nope"); }, 6031},
      {"missing value", [&] { object.get_JSON_value("nope"); }, 6031},
      {"int32 of int64", [&] { object.get_int32("big"); }, 6024},
      {"int32 of null", [&] { object.get_int32("empty"); }, 6024},
      {"int32 of 7x", [&] { object.get_int32("bad_code"); }, 6024},
      {"int32 of double", [&] { object.get_int32("scale"); }, 6024},
      {"int64 of double", [&] { object.get_int64("scale"); }, 6025},
      {"int64 of 7x", [&] { object.get_int64("bad_code"); }, 6025},
      {"double of bool", [&] { object.get_double("visible"); }, 6026},
      {"double of 7x", [&] { object.get_double("bad_code"); }, 6026},
      {"string of number", [&] { object.get_string("count"); }, 6027},
      {"bool of string", [&] { object.get_bool("name"); }, 6028},
      {"object of number", [&] { object.get_JSON_object("count"); }, 6022},
      {"array of object", [&] { object.get_JSON_array("extent"); }, 6023},
  };
  for (const auto& c : failures) {
    try {
      c.read();
      ADD_FAILURE() << c.name;
    } catch (const JSON_exception& e) {
      EXPECT_EQ(c.code, e.code()) << c.name;
      EXPECT_STREQ("", e.message());
    }
  }

  const auto extent = object.get_JSON_object("extent");
  EXPECT_EQ(-1.5, extent->get_double("xmin"));
  EXPECT_EQ(extent, object.get_JSON_object("extent")); // shared, not copied
  const auto from_null = object.get_JSON_object("empty");
  EXPECT_EQ(0u, from_null->size());
  EXPECT_EQ(JSON_value::value_null, object["empty"]->get_value_type()); // not stored
  EXPECT_EQ(0u, object.get_JSON_array("empty")->size());
}

TEST(JSON_value_array, index_getters_and_changes)
{
  const JSON_object object(sample);
  const auto fields = object.get_JSON_array("fields");
  ASSERT_EQ(7u, fields->size());
  EXPECT_EQ(JSON_value::value_object, fields->get_JSON_value(0)->get_value_type());
  EXPECT_EQ("b", fields->get_string(1));
  EXPECT_EQ(3, fields->get_int32(2));
  EXPECT_EQ(4.5, fields->get_double(3));
  EXPECT_FALSE(fields->get_bool(4));
  EXPECT_TRUE(std::isnan(fields->get_double(5)));
  EXPECT_EQ(12, fields->get_int64(6));
  EXPECT_THROW(fields->get_string(7), JSON_object_index_out_of_range_exception);
  EXPECT_THROW((*fields)[99], JSON_object_index_out_of_range_exception);
  EXPECT_THROW(fields->get_int32(3), JSON_object_expecting_value_int32_exception);

  JSON_array array;
  array.put_element_string(3, "v");
  ASSERT_EQ(4u, array.size());
  for (std::size_t i = 0; i < 3; ++i)
    EXPECT_EQ(JSON_value::value_null, array[i]->get_value_type());
  EXPECT_THROW(array.put_element(5, nullptr), JSON_object_index_out_of_range_exception);
  array.put_element_int32(0, 1);
  array.put_element_int64(1, 2);
  array.put_element_double(2, 0.5);
  array.put_element_bool(4, true);
  std::string text;
  array.to_JSON_string(text);
  EXPECT_EQ(R"([1,2,0.5,"v",true])", text);
  EXPECT_EQ("v", std::static_pointer_cast<JSON_string>(array.remove_element(3))->get_string());
  array.put_element(0, nullptr);
  array.to_JSON_string(text);
  EXPECT_EQ("[2,0.5,true]", text);
  EXPECT_THROW(array.remove_element(3), JSON_object_index_out_of_range_exception);
}

TEST(JSON_value_object, changes_and_duplicates)
{
  JSON_object object(std::string(R"({"a":1,"b":2,"a":3})"));
  EXPECT_EQ(2u, object.size());
  EXPECT_EQ(3, object.get_int32("a"));

  object.put_pair_string("s", "x");
  object.put_pair_bool("t", false);
  object.put_pair_int64("i", 5);
  object.put_pair_double("d", 1.0);
  object.put_pair_int32("a", 4);
  EXPECT_EQ(4, object.get_int32("a"));
  object.put_pair("b", nullptr);
  object.put_pair("absent", nullptr);
  EXPECT_FALSE(object.has_pair("b"));
  EXPECT_EQ(nullptr, object.remove_pair("b"));
  EXPECT_EQ(JSON_value::value_string, object.remove_pair("s")->get_value_type());
  EXPECT_EQ(4u, object.size());

  // Written back in the map's order, without blanks; 1.0 comes back as an
  // integer.
  std::string text;
  object.to_JSON_string(text);
  const JSON_object reread(text);
  EXPECT_EQ(4u, reread.size());
  EXPECT_EQ(JSON_value::value_int32, reread["d"]->get_value_type());
  EXPECT_EQ(std::string::npos, text.find(' '));
}

TEST(JSON_value_object, iterators_walk_every_member_once)
{
  const JSON_object object(std::string(R"({"b":1,"a":2,"c":3})"));
  auto it = object.get_iterator();
  EXPECT_THROW(it.get_current_key(), JSON_object_iterator_not_started_exception);
  EXPECT_THROW(it.is_last(), JSON_object_iterator_not_started_exception);
  std::set<std::string> keys;
  int sum = 0;
  bool first = true;
  while (it.next()) {
    EXPECT_EQ(first, it.is_first());
    EXPECT_FALSE(it.is_last());
    first = false;
    keys.insert(it.get_current_key());
    sum += std::static_pointer_cast<JSON_number>(it.get_current_value())->get_int32();
  }
  EXPECT_EQ((std::set<std::string>{"a", "b", "c"}), keys);
  EXPECT_EQ(6, sum);
  EXPECT_TRUE(it.is_last());
  EXPECT_FALSE(it.next());
  EXPECT_THROW(it.get_current_value(), JSON_object_iterator_is_finished_exception);

  const JSON_object empty;
  auto none = empty.get_iterator();
  EXPECT_FALSE(none.next());
  EXPECT_TRUE(none.is_last());
  EXPECT_THROW(none.get_current_key(), JSON_object_iterator_is_finished_exception);

  const JSON_array array(std::string("[1,2]"));
  auto elements = array.get_iterator();
  EXPECT_THROW(elements.get_current_value(), JSON_object_iterator_not_started_exception);
  EXPECT_TRUE(elements.next());
  EXPECT_TRUE(elements.is_first());
  EXPECT_TRUE(elements.next());
  EXPECT_FALSE(elements.is_first());
  EXPECT_FALSE(elements.next());
  EXPECT_TRUE(elements.is_last());
  EXPECT_THROW(elements.get_current_value(), JSON_object_iterator_is_finished_exception);
}

TEST(JSON_value_building, from_parsers_text_and_streams)
{
  // The top-level kind is checked: an array is not read as an object.
  EXPECT_THROW(JSON_object(std::string(R"(["a",1])")),
               JSON_object_expecting_start_object_exception);
  EXPECT_THROW(JSON_array(std::string(R"({"a":1})")), JSON_object_expecting_start_array_exception);
  EXPECT_THROW(JSON_object(std::string("{\"a\":}")), JSON_parser_invalid_character_exception);

  std::istringstream stream(R"({"k":[1,{"x":"y"}]} tail)");
  const JSON_object from_stream(stream);
  EXPECT_EQ(
      "y", std::static_pointer_cast<JSON_object>(from_stream.get_JSON_array("k")->get_JSON_value(1))
               ->get_string("x"));

  JSON_parser parser(std::string(R"({"layers":[{"id":1},{"id":2}],"after":true})"));
  EXPECT_THROW(parser.current_JSON_object(), JSON_parser_invalid_token_exception);
  parser.next_token();
  parser.next_token();
  parser.next_token();
  EXPECT_THROW(parser.current_JSON_object(), JSON_parser_invalid_token_exception);
  const auto layers = parser.current_JSON_array();
  EXPECT_EQ(2u, layers->size());
  EXPECT_EQ(JSON_parser::end_array, parser.current_token());
  parser.next_token();
  EXPECT_EQ("after", parser.current_string());

  JSON_parser fresh(std::string("[true]"));
  const JSON_array from_fresh(fresh); // reads the first token itself
  EXPECT_TRUE(from_fresh.get_bool(0));
  JSON_parser on_array(std::string("[1]"));
  on_array.next_token();
  EXPECT_THROW(JSON_object{on_array}, JSON_object_expecting_start_object_exception);
}

TEST(JSON_value_writing, values_write_back_as_the_writer_writes)
{
  JSON_object object;
  object.put_pair_double("d", 0.1);
  object.put_pair_string("s", "line\n</tag>\x01");
  std::string text;
  object.get_JSON_value("d")->append_as_string(text);
  EXPECT_EQ("0.10000000000000001", text);
  text.clear();
  object.get_JSON_value("s")->append_as_string(text);
  EXPECT_EQ(R"("line\n<\/tag>\u0001")", text);

  // NaN and infinities are written as null, so the text reads back.
  JSON_array numbers;
  numbers.put_element_double(0, std::nan(""));
  numbers.put_element_double(1, -HUGE_VAL);
  numbers.to_JSON_string(text);
  EXPECT_EQ("[null,null]", text);

  JSON_string_writer writer;
  writer.add_JSON_value(JSON_string("whole"));
  EXPECT_EQ(R"("whole")", writer.get_JSON_string());
  writer.reset();
  writer.start_object();
  writer.add_field_name("tree");
  writer.add_JSON_value(JSON_array(std::string("[1,[2,{}],\"x\"]")));
  writer.end_object();
  EXPECT_EQ(R"({"tree":[1,[2,{}],"x"]})", writer.get_JSON_string());

  const std::string nested = R"({"a":{"b":[[],[{"c":null}]]}})";
  JSON_object(nested).to_JSON_string(text);
  EXPECT_EQ(nested, text);
}

// A negative zero is a double only its sign tells from zero: written as "-0"
// it reads back as the integer 0 and the sign is gone. Every way a tree
// holds a double (built by hand, a member or element read from text, a
// packed array of numbers, rows of a ring, a short number kept as its
// digits) must write it so that it reads back as -0.0, while every other
// number keeps its text.
TEST(JSON_value_writing, a_negative_zero_reads_back_as_a_negative_zero)
{
  auto is_negative_zero = [](const JSON_value_ptr& value) {
    if (!value || value->get_value_type() != JSON_value::value_double)
      return false;
    const double d = static_cast<const JSON_number&>(*value).get_double();
    return d == 0.0 && std::signbit(d);
  };

  JSON_object built;
  built.put_pair_double("z", -0.0);
  built.put_pair_double("p", 0.0);
  built.put_pair_double("n", -2.5);
  std::string text;
  built.to_JSON_string(text);
  EXPECT_EQ(R"({"z":-0.0,"p":0,"n":-2.5})", text);
  EXPECT_TRUE(is_negative_zero(JSON_object(text).get_JSON_value("z")));

  const struct {
    const char* what;
    const char* text; // each -0.0 in it must come back as one
    const char* written;
  } cases[] = {
      {"members", R"({"a":-0.0,"b":-0,"c":0.0,"d":-0e5})", R"({"a":-0.0,"b":0,"c":0,"d":-0.0})"},
      {"packed numbers", "[-0.0,1,-0.00,2.5]", "[-0.0,1,-0.0,2.5]"},
      {"rows of a ring", R"({"rings":[[[-0.0,34.5],[-116.951234567,-0.0]]]})",
       R"({"rings":[[[-0.0,34.5],[-116.951234567,-0.0]]]})"},
      {"rows of unequal width", "[[-0.0],[1,-0.0,3]]", "[[-0.0],[1,-0.0,3]]"},
      {"long fraction", "[-0.000000000000000000000]", "[-0.0]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const bool as_object = c.text[0] == '{';
    std::string out;
    if (as_object)
      JSON_object(std::string(c.text)).to_JSON_string(out);
    else
      JSON_array(std::string(c.text)).to_JSON_string(out);
    EXPECT_EQ(c.written, out);
    // And a second reading gives the same text, signs included.
    std::string again;
    if (as_object)
      JSON_object(out).to_JSON_string(again);
    else
      JSON_array(out).to_JSON_string(again);
    EXPECT_EQ(out, again);
  }

  // Read back element by element, through the writer too.
  const JSON_array packed(std::string("[-0.0,7]"));
  JSON_string_writer writer;
  writer.add_JSON_value(packed);
  const JSON_array back(writer.get_JSON_string());
  EXPECT_TRUE(is_negative_zero(back.get_JSON_value(0)));
  EXPECT_TRUE(std::signbit(back.get_double(0)));
  const JSON_object ring(std::string(R"({"rings":[[[-0.0,1]]]})"));
  std::string ring_text;
  ring.to_JSON_string(ring_text);
  const JSON_object ring_back(ring_text);
  const auto& rings = static_cast<const JSON_array&>(*ring_back.get_JSON_value("rings"));
  const auto& first = static_cast<const JSON_array&>(*rings.get_JSON_value(0));
  EXPECT_TRUE(std::signbit(first.get_double(0, 0)));
}

TEST(JSON_value_limits, deep_trees_build_and_write_without_recursion)
{
  const std::size_t depth = 200000;
  const std::string text = std::string(depth, '[') + std::string(depth, ']');
  auto array = std::make_unique<JSON_array>(text);
  std::string written;
  array->to_JSON_string(written);
  EXPECT_EQ(text, written);
  // Releasing the tree must not recurse once per level either.
  array.reset();
  const std::string objects = [depth] {
    std::string t;
    for (std::size_t i = 0; i < depth; ++i)
      t += "{\"a\":";
    t += "1";
    t += std::string(depth, '}');
    return t;
  }();
  auto object = std::make_unique<JSON_object>(objects);
  object.reset();
}

TEST(JSON_value_limits, deep_values_are_put_into_a_tree_without_recursion)
{
  // A put into a tree read from text looks through what is put for parts
  // of trees, and copies a part of the tree put back, one level at a time
  // rather than one call per level.
  const std::size_t depth = 200000;
  auto nested = std::make_shared<JSON_array>();
  for (std::size_t i = 0; i < depth; ++i) {
    auto outer = std::make_shared<JSON_array>();
    outer->put_element(0, std::move(nested));
    nested = std::move(outer);
  }
  const std::weak_ptr<JSON_array> watch = nested;
  {
    JSON_object tree(std::string(R"({"x":{"k":1}})"));
    tree.get_JSON_object("x")->put_pair("deep", nested);
    EXPECT_EQ(nested, tree.get_JSON_object("x")->get_JSON_value("deep"));
  }
  nested.reset();
  EXPECT_TRUE(watch.expired());

  const std::string text = "[[" + std::string(depth, '[') + std::string(depth, ']') + "]]";
  const JSON_array tree(text);
  const auto top = std::static_pointer_cast<JSON_array>(tree[0]);
  const auto wrapper = std::make_shared<JSON_array>();
  wrapper->put_element(0, top->get_JSON_value(0));
  top->put_element(1, wrapper);
  ASSERT_NE(wrapper, top->get_JSON_value(1));
  EXPECT_EQ(text_of(*wrapper), text_of(*top->get_JSON_value(1)));
}

TEST(JSON_value_lifetime, values_read_from_text_outlive_the_tree)
{
  JSON_value_ptr kept_string;
  JSON_value_ptr kept_number;
  std::shared_ptr<JSON_object> kept_extent;
  std::shared_ptr<JSON_array> kept_fields;
  {
    const JSON_object object(sample);
    kept_string = object["name"];
    kept_extent = object.get_JSON_object("extent");
    kept_fields = object.get_JSON_array("fields");
    kept_number = kept_fields->get_JSON_value(3);
  }
  EXPECT_EQ("roads", std::static_pointer_cast<JSON_string>(kept_string)->get_string());
  EXPECT_EQ(4.5, std::static_pointer_cast<JSON_number>(kept_number)->get_double());
  EXPECT_EQ(-1.5, kept_extent->get_double("xmin"));

  // A value taken from a kept subtree after the tree is gone keeps what it
  // needs when the subtree goes too.
  const JSON_value_ptr first_field = kept_fields->get_JSON_value(0);
  const JSON_value_ptr long_text =
      std::make_shared<JSON_array>(
          std::string(R"(["a string too long to be stored inside the string object"])"))
          ->get_JSON_value(0);
  kept_fields.reset();
  EXPECT_EQ("a", std::static_pointer_cast<JSON_object>(first_field)->get_string("name"));
  EXPECT_EQ("a string too long to be stored inside the string object",
            std::static_pointer_cast<JSON_string>(long_text)->get_string());
}

TEST(JSON_value_lifetime, subtrees_moved_within_their_tree_are_released)
{
  // A subtree put under a sibling or deeper into its own tree must not keep
  // the tree alive once every holder is gone (the leak checker would say).
  auto object = std::make_shared<JSON_object>(
      std::string(R"({"a":{"b":{"c":[1,"x"]}},"d":{"e":[2.5,true]},"f":"text"})"));
  auto a = object->get_JSON_object("a");
  a->put_pair("d", object->get_JSON_value("d"));
  a->get_JSON_object("b")->put_pair("f", object->get_JSON_value("f"));
  auto c = a->get_JSON_object("b")->get_JSON_array("c");
  c->put_element(c->size(), object->get_JSON_value("d"));
  object->remove_pair("d");
  std::string text;
  object->to_JSON_string(text);
  const JSON_object reread(text);
  EXPECT_EQ(2.5, std::static_pointer_cast<JSON_array>(
                     std::static_pointer_cast<JSON_object>(
                         reread.get_JSON_object("a")->get_JSON_value("d"))
                         ->get_JSON_value("e"))
                     ->get_double(0));
  object.reset();
  EXPECT_EQ(3u, c->size());
}

TEST(JSON_value_lifetime, a_failed_read_leaves_nothing_behind)
{
  const char* const broken[] = {R"({"a":[1,{"b":"a string longer than fifteen bytes"},[2,[3,)",
                                R"({"a":[1,{"b":"a string longer than fifteen bytes"},[2,[3,x]]]})",
                                R"({"a":[[1,2],[3,)",
                                R"({"a":[[1],[2,x]]})",
                                R"({"a":[[1],[[2],x]]})",
                                R"([{"k":"\uD800"}])"};
  for (const char* text : broken) {
    SCOPED_TRACE(text);
    EXPECT_THROW(JSON_value_ptr(std::make_shared<JSON_array>(std::string("[") + text + "]")),
                 JSON_exception);
  }
}

TEST(JSON_value_lifetime, trees_of_many_containers_last_as_long_as_any_is_held)
{
  // Trees of one to a few hundred containers: a kept container must still
  // be readable once the tree is gone (the address checker would say
  // otherwise), and a read that fails after many containers must leave
  // nothing behind (the leak checker would say).
  for (const std::size_t count : {std::size_t{1}, std::size_t{63}, std::size_t{64}, std::size_t{65},
                                  std::size_t{129}, std::size_t{300}}) {
    SCOPED_TRACE(count);
    std::string text = "[";
    for (std::size_t i = 0; i < count; ++i)
      text += (i == 0 ? "" : ",") + std::string(R"({"i":)") + std::to_string(i) + "}";
    std::shared_ptr<JSON_object> last;
    {
      const JSON_array array(text + "]");
      last = std::static_pointer_cast<JSON_object>(array.get_JSON_value(count - 1));
    }
    EXPECT_EQ(static_cast<std::int32_t>(count - 1), last->get_int32("i"));
    EXPECT_THROW(JSON_array(text + ",{\"i\":x}]"), JSON_exception);
  }
}

TEST(JSON_value_lifetime, changes_within_a_tree_keep_what_is_held_and_leave_nothing_behind)
{
  // Each change moves, replaces, removes or copies values of the tree it
  // is made in, or brings in a value from elsewhere. Afterwards a part of
  // the tree is kept past the tree's end and read again: a value let go of
  // too often would have freed the tree under it (the address checker
  // would say), and one held too often would keep the tree alive once the
  // kept part goes too (the leak checker would say). A value brought in
  // from elsewhere goes once nothing of the tree is held.
  const std::string text =
      R"({"a":{"b":{"c":[1,"x",[2,3]]},"a_member_name_longer_than_fifteen":"v"},)"
      R"("d":{"e":[2.5,true],"s":"a string longer than fifteen bytes"},"f":"text",)"
      R"("ring":[[1,2],[3,4.5]],"numbers":[1,2,3]})";
  using Tree = JSON_object;
  const auto object = [](const Tree& tree, const char* name) { return tree.get_JSON_object(name); };
  const auto array = [](const Tree& tree, const char* name) { return tree.get_JSON_array(name); };
  const auto elsewhere = std::make_shared<JSON_object>(std::string(R"({"from":"elsewhere"})"));
  struct Change {
    const char* what;
    // Makes the change and returns the part to keep.
    std::function<JSON_value_ptr(Tree&)> make;
  };
  const Change changes[] = {
      {"a subtree put under its sibling",
       [&](Tree& t) {
         object(t, "a")->put_pair("d", t["d"]);
         t.remove_pair("d");
         return t["a"];
       }},
      {"a subtree replaced by another of the tree",
       [&](Tree& t) {
         object(t, "a")->put_pair("b", t["d"]);
         return t["a"];
       }},
      {"a member removed and kept", [&](Tree& t) { return object(t, "a")->remove_pair("b"); }},
      {"members removed and dropped",
       [&](Tree& t) {
         const auto a = object(t, "a");
         a->remove_pair("b");
         a->put_pair("a_member_name_longer_than_fifteen", nullptr);
         return t["d"];
       }},
      {"array elements set, replaced and removed",
       [&](Tree& t) {
         const auto c = object(t, "a")->get_JSON_object("b")->get_JSON_array("c");
         c->put_element(0, t["f"]);
         c->put_element(1, t["d"]);
         c->put_element(5, t["ring"]);
         c->remove_element(2);
         return JSON_value_ptr(c);
       }},
      {"an object assigned another of the tree",
       [&](Tree& t) {
         const auto a = object(t, "a");
         *a = *object(t, "d");
         return JSON_value_ptr(a);
       }},
      {"an array assigned another of the tree",
       [&](Tree& t) {
         const auto c = object(t, "a")->get_JSON_object("b")->get_JSON_array("c");
         *c = *object(t, "d")->get_JSON_array("e");
         return t["a"];
       }},
      {"a ring's rows made and changed",
       [&](Tree& t) {
         const auto ring = array(t, "ring");
         const auto row = std::static_pointer_cast<JSON_array>(ring->get_JSON_value(0));
         row->put_element(2, t["d"]);
         ring->put_element(1, t["a"]);
         return JSON_value_ptr(row);
       }},
      {"numbers made as values and changed",
       [&](Tree& t) {
         const auto numbers = array(t, "numbers");
         const JSON_value_ptr first = numbers->get_JSON_value(0);
         numbers->put_element(1, t["a"]);
         return first;
       }},
      {"a subtree put under its own child, in a cycle",
       [&](Tree& t) {
         object(t, "a")->get_JSON_object("b")->put_pair("up", t["a"]);
         return t["f"];
       }},
      {"a value from elsewhere put in and replaced",
       [&](Tree& t) {
         const auto a = object(t, "a");
         a->put_pair("g", elsewhere);
         object(t, "d")->put_pair("g", elsewhere);
         object(t, "d")->put_pair("g", t["f"]);
         array(t, "numbers")->put_element(0, elsewhere);
         return JSON_value_ptr(a);
       }},
  };
  const std::weak_ptr<JSON_object> elsewhere_watch = elsewhere;
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    auto tree = std::make_shared<Tree>(text);
    const JSON_value_ptr kept = change.make(*tree);
    ASSERT_NE(nullptr, kept);
    const std::string kept_text = text_of(*kept);
    tree.reset();
    EXPECT_EQ(kept_text, text_of(*kept));
  }
  EXPECT_EQ(1, elsewhere_watch.use_count()) << "every tree let go of the value from elsewhere";
}

TEST(JSON_value_lifetime, parts_of_a_tree_watched_weakly_go_with_the_last_part_held)
{
  std::weak_ptr<JSON_object> extent_watch;
  std::weak_ptr<JSON_value> name_watch;
  std::shared_ptr<JSON_array> fields;
  {
    const JSON_object tree(sample);
    extent_watch = tree.get_JSON_object("extent");
    name_watch = tree["name"];
    fields = tree.get_JSON_array("fields");
  }
  // While any part of the tree is held, a watched part that can still be
  // locked is whole.
  if (const auto extent = extent_watch.lock()) {
    EXPECT_EQ(-1.5, extent->get_double("xmin"));
  }
  if (const auto name = name_watch.lock()) {
    EXPECT_EQ(R"("roads")", text_of(*name));
  }
  fields.reset();
  EXPECT_TRUE(extent_watch.expired());
  EXPECT_TRUE(name_watch.expired());
}

TEST(JSON_value_lifetime, parts_put_back_or_exchanged_between_trees_leave_nothing_behind)
{
  // Each case puts into trees read from text values that hold parts of
  // them: a copy or a wrapper of a tree's own part, or parts of other trees
  // that in turn hold the first. Afterwards every tree is let go of, and a
  // watch on each tree's parts must expire: a tree that came to hold itself
  // would stay. The value put in must read as it was put, and where no tree
  // would hold itself it must be the very value put in, shared.
  const std::string text =
      R"({"features":[{"id":1,"geometry":{"type":"Point","coordinates":[1.5,2]},)"
      R"("name":"a name longer than fifteen bytes"},{"id":2,"geometry":null}],)"
      R"("x":{"k":1},"y":{"k":2},"z":{"k":3},"w":[1,2]})";
  using Trees = std::vector<std::shared_ptr<JSON_object>>;
  struct Put {
    const char* what;
    std::size_t trees;
    // Makes the puts and returns, for each, the container put into, the
    // name or index put at (as a member name, or "#N"), and the value put.
    struct Done {
      std::shared_ptr<JSON_value> into;
      std::string at;
      JSON_value_ptr value;
      bool shared;
    };
    std::function<std::vector<Done>(Trees&)> make;
  };
  const auto feature = [](const JSON_object& tree, std::size_t i) {
    return std::static_pointer_cast<JSON_object>(
        tree.get_JSON_array("features")->get_JSON_value(i));
  };
  const auto push = [](const std::shared_ptr<JSON_array>& array, JSON_value_ptr value) {
    const std::size_t at = array->size();
    array->put_element(at, std::move(value));
    return "#" + std::to_string(at);
  };
  const Put puts[] = {
      {"a copy of a feature put back", 1,
       [&](Trees& t) {
         const auto features = t[0]->get_JSON_array("features");
         const auto copy = std::make_shared<JSON_object>(*feature(*t[0], 0));
         const std::string at = push(features, copy);
         return std::vector<Put::Done>{{features, at, copy, false}};
       }},
      {"a wrapper of a geometry put back", 1,
       [&](Trees& t) {
         const auto wrapper = std::make_shared<JSON_object>();
         wrapper->put_pair("wrapped", feature(*t[0], 0)->get_JSON_value("geometry"));
         const auto into = feature(*t[0], 1);
         into->put_pair("geometry", wrapper);
         return std::vector<Put::Done>{{into, "geometry", wrapper, false}};
       }},
      {"a part of the tree two wrappers down, put in an array", 1,
       [&](Trees& t) {
         const auto inner = std::make_shared<JSON_array>();
         inner->put_element(0, (*t[0])["y"]);
         inner->put_element(1, feature(*t[0], 0)->get_JSON_value("name"));
         const auto outer = std::make_shared<JSON_object>();
         outer->put_pair("inner", inner);
         const auto into = t[0]->get_JSON_array("w");
         const std::string at = push(into, outer);
         return std::vector<Put::Done>{{into, at, outer, false}};
       }},
      {"parts exchanged between two trees", 2,
       [&](Trees& t) {
         const auto a_x = t[0]->get_JSON_object("x");
         const JSON_value_ptr from_b = (*t[1])["y"];
         a_x->put_pair("from_b", from_b);
         const auto b_z = t[1]->get_JSON_object("z");
         const JSON_value_ptr from_a = (*t[0])["w"];
         b_z->put_pair("from_a", from_a);
         return std::vector<Put::Done>{{a_x, "from_b", from_b, true},
                                       {b_z, "from_a", from_a, false}};
       }},
      {"a ring of three trees", 3,
       [&](Trees& t) {
         std::vector<Put::Done> done;
         for (std::size_t i = 0; i < 3; ++i) {
           const auto into = t[i]->get_JSON_object("x");
           const JSON_value_ptr value = (*t[(i + 1) % 3])["y"];
           into->put_pair("next", value);
           done.push_back({into, "next", value, i < 2});
         }
         return done;
       }},
      {"a wrapper of another tree's part, that other tree holding the first", 2,
       [&](Trees& t) {
         const auto b_z = t[1]->get_JSON_object("z");
         const JSON_value_ptr from_a = (*t[0])["w"];
         b_z->put_pair("from_a", from_a);
         const auto wrapper = std::make_shared<JSON_array>();
         wrapper->put_element(0, (*t[1])["y"]);
         const auto a_x = t[0]->get_JSON_object("x");
         a_x->put_pair("wrapped_b", wrapper);
         return std::vector<Put::Done>{{b_z, "from_a", from_a, true},
                                       {a_x, "wrapped_b", wrapper, false}};
       }},
      {"a wrapper put in, then filled with the tree's geometry", 1,
       [&](Trees& t) {
         const auto wrapper = std::make_shared<JSON_object>();
         const auto into = t[0]->get_JSON_object("x");
         into->put_pair("wrap", wrapper);
         const JSON_value_ptr geometry = feature(*t[0], 0)->get_JSON_value("geometry");
         wrapper->put_pair("geometry", geometry);
         return std::vector<Put::Done>{{into, "wrap", wrapper, true},
                                       {wrapper, "geometry", geometry, false}};
       }},
      {"a wrapper in a wrapper, each put in before it is filled", 1,
       [&](Trees& t) {
         const auto outer = std::make_shared<JSON_object>();
         feature(*t[0], 1)->put_pair("outer", outer);
         const auto middle = std::make_shared<JSON_array>();
         const auto inner = std::make_shared<JSON_object>();
         middle->put_element(0, inner);
         outer->put_pair("middle", middle);
         const JSON_value_ptr geometry = feature(*t[0], 0)->get_JSON_value("geometry");
         inner->put_pair("geometry", geometry);
         const auto later = std::make_shared<JSON_array>();
         const std::string at = push(middle, later);
         const JSON_value_ptr name = feature(*t[0], 0)->get_JSON_value("name");
         later->put_element(0, name);
         return std::vector<Put::Done>{{outer, "middle", middle, true},
                                       {inner, "geometry", geometry, false},
                                       {middle, at, later, true},
                                       {later, "#0", name, false}};
       }},
      {"a wrapper put into two trees, then filled with parts of each", 2,
       [&](Trees& t) {
         const auto wrapper = std::make_shared<JSON_object>();
         t[0]->get_JSON_object("x")->put_pair("wrap", wrapper);
         t[1]->get_JSON_object("y")->put_pair("wrap", wrapper);
         const JSON_value_ptr from_a = (*t[0])["z"];
         const JSON_value_ptr from_b = (*t[1])["z"];
         wrapper->put_pair("a", from_a);
         wrapper->put_pair("b", from_b);
         return std::vector<Put::Done>{{wrapper, "a", from_a, false},
                                       {wrapper, "b", from_b, false}};
       }},
      {"a tree's root put into another tree, then given a part of it", 2,
       [&](Trees& t) {
         t[1]->get_JSON_object("x")->put_pair("root_a", t[0]);
         const JSON_value_ptr from_b = (*t[1])["y"];
         t[0]->put_pair("from_b", from_b);
         return std::vector<Put::Done>{{t[0], "from_b", from_b, false}};
       }},
      {"a wrapper taken out of the tree before it is filled", 1,
       [&](Trees& t) {
         const auto wrapper = std::make_shared<JSON_object>();
         const auto inner = std::make_shared<JSON_array>();
         wrapper->put_pair("inner", inner);
         const auto from = t[0]->get_JSON_object("y");
         from->put_pair("wrap", wrapper);
         from->remove_pair("wrap");
         const JSON_value_ptr geometry = feature(*t[0], 0)->get_JSON_value("geometry");
         wrapper->put_pair("geometry", geometry);
         const JSON_value_ptr name = feature(*t[0], 0)->get_JSON_value("name");
         inner->put_element(0, name);
         return std::vector<Put::Done>{{wrapper, "geometry", geometry, true},
                                       {inner, "#0", name, true}};
       }},
      {"one way only: parts of one tree put into two others", 3,
       [&](Trees& t) {
         const JSON_value_ptr shared = (*t[0])["y"];
         const auto wrapper = std::make_shared<JSON_array>();
         wrapper->put_element(0, feature(*t[0], 0));
         const auto b_x = t[1]->get_JSON_object("x");
         b_x->put_pair("from_a", shared);
         const auto c_x = t[2]->get_JSON_object("x");
         c_x->put_pair("wrapped_a", wrapper);
         const auto b_y = t[1]->get_JSON_object("y");
         b_y->put_pair("from_c", (*t[2])["z"]);
         return std::vector<Put::Done>{{b_x, "from_a", shared, true},
                                       {c_x, "wrapped_a", wrapper, true},
                                       {b_y, "from_c", (*t[2])["z"], true}};
       }},
      {"one way only: a tree's own part and a built value", 1,
       [&](Trees& t) {
         const auto into = t[0]->get_JSON_object("x");
         const JSON_value_ptr own = (*t[0])["y"];
         into->put_pair("own", own);
         const auto built = std::make_shared<JSON_object>();
         built->put_pair_string("s", "built");
         const auto features = t[0]->get_JSON_array("features");
         const std::string at = push(features, built);
         return std::vector<Put::Done>{{into, "own", own, true}, {features, at, built, true}};
       }},
  };
  const auto read_back = [](const Put::Done& done) {
    if (done.at[0] == '#')
      return static_cast<const JSON_array&>(*done.into)
          .get_JSON_value(static_cast<std::size_t>(std::stoul(done.at.substr(1))));
    return static_cast<const JSON_object&>(*done.into).get_JSON_value(done.at);
  };
  for (const Put& put : puts) {
    SCOPED_TRACE(put.what);
    Trees trees;
    std::vector<std::weak_ptr<JSON_value>> watches;
    for (std::size_t i = 0; i < put.trees; ++i) {
      trees.push_back(std::make_shared<JSON_object>(text));
      watches.emplace_back(trees.back()->get_JSON_value("x"));
      watches.emplace_back(feature(*trees.back(), 0)->get_JSON_value("name"));
    }
    {
      const std::vector<Put::Done> done = put.make(trees);
      for (const Put::Done& one : done) {
        const JSON_value_ptr now = read_back(one);
        EXPECT_EQ(text_of(*one.value), text_of(*now)) << one.at;
        EXPECT_EQ(one.shared, now == one.value) << one.at;
      }
    }
    trees.clear();
    for (const auto& watch : watches)
      EXPECT_TRUE(watch.expired()) << "a tree holds itself";
  }
}

TEST(JSON_value_changes, containers_read_from_text_change_like_built_ones)
{
  JSON_object object(std::string(R"({"list":[1,2,3],"inner":{"x":1}})"));
  auto list = object.get_JSON_array("list");
  list->put_element_int32(5, 6);
  list->put_element_string(0, "zero");
  EXPECT_EQ(2, std::static_pointer_cast<JSON_number>(list->remove_element(1))->get_int32());
  std::string text;
  list->to_JSON_string(text);
  EXPECT_EQ(R"(["zero",3,null,null,6])", text);

  auto inner = object.get_JSON_object("inner");
  inner->put_pair_int32("y", 2);
  inner->put_pair_int32("x", 3);
  EXPECT_EQ(3, inner->get_int32("x"));
  EXPECT_EQ(2u, inner->size());

  // A copy has entries of its own.
  JSON_object copy(*inner);
  copy.put_pair_int32("z", 4);
  EXPECT_FALSE(inner->has_pair("z"));
  EXPECT_EQ(inner->get_JSON_value("x"), copy.get_JSON_value("x"));
}

TEST(JSON_value_changes, large_objects_find_every_member)
{
  // Large objects are looked up through an index: read from text with a
  // duplicate, then changed member by member.
  std::string text = "{";
  for (int i = 0; i < 100; ++i)
    text += "\"m" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  text += "\"m7\":-7}";
  JSON_object object(text);
  ASSERT_EQ(100u, object.size());
  EXPECT_EQ(-7, object.get_int32("m7"));
  for (int i = 0; i < 100; i += 11)
    EXPECT_EQ(i == 7 ? -7 : i, object.get_int32("m" + std::to_string(i)));
  EXPECT_FALSE(object.has_pair("m100"));

  for (int i = 0; i < 100; i += 2)
    EXPECT_NE(nullptr, object.remove_pair("m" + std::to_string(i)));
  EXPECT_EQ(50u, object.size());
  for (int i = 0; i < 100; ++i)
    EXPECT_EQ(i % 2 == 1, object.has_pair("m" + std::to_string(i))) << i;
  for (int i = 100; i < 140; ++i)
    object.put_pair_int32("m" + std::to_string(i), i);
  object.put_pair_int32("m99", -99);
  EXPECT_EQ(90u, object.size());
  EXPECT_EQ(-99, object.get_int32("m99"));
  EXPECT_EQ(139, object.get_int32("m139"));

  // Built member by member, past the size at which the index starts.
  JSON_object built;
  for (int i = 0; i < 40; ++i)
    built.put_pair_int32(std::to_string(i), i);
  for (int i = 0; i < 40; ++i)
    EXPECT_EQ(i, built.get_int32(std::to_string(i)));
  int count = 0;
  for (auto it = built.get_iterator(); it.next();)
    ++count;
  EXPECT_EQ(40, count);
}

TEST(JSON_value_changes, names_that_differ_in_one_byte_are_told_apart)
{
  // Names of one length that differ in a single byte, at every position
  // and for lengths up to past sixteen: found apart, kept apart when read
  // (a later duplicate replaces only its own name's member), in small
  // objects searched in order and in large ones searched by index.
  for (std::size_t length = 1; length <= 20; ++length) {
    for (std::size_t at = 0; at < length; ++at) {
      for (const bool large : {false, true}) {
        SCOPED_TRACE(testing::Message()
                     << "length " << length << " at " << at << (large ? " large" : ""));
        const std::string a(length, 'n');
        std::string b = a, c = a;
        b[at] = 'b';
        c[at] = 'c';
        std::string text = "{";
        for (int i = 0; large && i < 20; ++i)
          text += "\"filler" + std::to_string(i) + "\":0,";
        text += "\"" + a + "\":1,\"" + b + "\":2,\"" + a + "\":3}";
        std::istringstream stream(text);
        for (const JSON_object& object : {JSON_object(text), JSON_object(stream)}) {
          EXPECT_EQ(large ? 22u : 2u, object.size());
          EXPECT_EQ(3, object.get_int32(a));
          EXPECT_EQ(2, object.get_int32(b));
          EXPECT_FALSE(object.has_pair(c));
          EXPECT_FALSE(object.has_pair(a + "n"));
        }
      }
    }
  }
}

namespace {

// What one typed read gives: the value as text, or the exception's name.
template <class Read>
std::string outcome(Read read)
{
  try {
    std::ostringstream out;
    out.precision(17);
    out << read();
    return out.str();
  } catch (const JSON_object_index_out_of_range_exception&) {
    return "out of range";
  } catch (const JSON_object_key_not_found_exception&) {
    return "no member";
  } catch (const JSON_object_expecting_value_int32_exception&) {
    return "not int32";
  } catch (const JSON_object_expecting_integer_type_exception&) {
    return "not integer";
  } catch (const JSON_object_expecting_number_type_exception&) {
    return "not number";
  } catch (const JSON_object_expecting_value_string_exception&) {
    return "not string";
  } catch (const JSON_object_expecting_value_bool_exception&) {
    return "not bool";
  } catch (const JSON_object_expecting_value_array_exception&) {
    return "not array";
  }
}

std::vector<std::string> typed_reads(const JSON_array& array, std::size_t index)
{
  return {outcome([&] { return array.get_int32(index); }),
          outcome([&] { return array.get_int64(index); }),
          outcome([&] { return array.get_double(index); }),
          outcome([&] { return array.get_string(index); }),
          outcome([&] { return array.get_bool(index); })};
}

// An array as it was kept, against the same entries followed by a string,
// which hold their values: typed reads, past the end too, and writing.
void expect_reads_like_mixed(const JSON_array& kept, const JSON_array& mixed)
{
  ASSERT_EQ(mixed.size() - 1, kept.size());
  for (std::size_t i = 0; i <= kept.size(); ++i) {
    SCOPED_TRACE(i);
    const bool past = i == kept.size();
    EXPECT_EQ(past ? typed_reads(kept, i + 99) : typed_reads(mixed, i), typed_reads(kept, i));
  }
  std::string expected = text_of(mixed);
  expected.replace(expected.size() - 7, 6, "");
  EXPECT_EQ(expected, text_of(kept));
}

} // namespace

TEST(JSON_value_number_arrays, read_like_arrays_of_number_values)
{
  // An array of numbers only is kept as bare numbers; one with anything
  // else after its numbers holds number values. Both must read alike, by
  // typed getters, by their values and when written.
  const std::string numbers[] = {"1,-2147483648,2147483647,2147483648,-9223372036854775808",
                                 "9007199254740993,0.5,-0.0,1e300,-4.25e-7,NaN", "0", "2.5,3"};
  for (const std::string& list : numbers) {
    SCOPED_TRACE(list);
    const JSON_object tree("{\"only\":[" + list + "],\"mixed\":[" + list + ",\"end\"]}");
    const auto only = tree.get_JSON_array("only");
    const auto mixed = tree.get_JSON_array("mixed");
    expect_reads_like_mixed(*only, *mixed);

    // The values themselves, once asked for, walked in order.
    std::size_t i = 0;
    for (auto it = only->get_iterator(); it.next(); ++i) {
      const JSON_value& value = *it.get_current_value();
      const JSON_value& same = *(*mixed)[i];
      ASSERT_EQ(same.get_value_type(), value.get_value_type());
      std::string a, b;
      value.append_as_string(a);
      same.append_as_string(b);
      EXPECT_EQ(b, a);
    }
    EXPECT_EQ(only->size(), i);
    EXPECT_EQ(only->get_JSON_value(0), (*only)[0]) << "the values are made once";
    EXPECT_EQ(typed_reads(*mixed, 0), typed_reads(*only, 0));
  }
}

TEST(JSON_value_number_arrays, arrays_of_number_arrays_read_like_arrays_of_arrays)
{
  // An array of arrays of numbers only (a ring) keeps its rows as bare
  // numbers; one with anything else after them holds arrays. A row that
  // turns out to hold something else, or an array that turns out to hold
  // more than rows, is made as it would be without rows. All must read
  // alike, element by element, and when written.
  const std::string lists[] = {"[1,2],[3,4.5]",
                               "[],[9007199254740993,-0.0,1e300],[]",
                               "[-2147483648,2147483648],[0.5]",
                               "[1,2],[3,\"x\"],[4]",
                               "[1],2,[3]",
                               "[1],[[2,3],[4]],[5]",
                               "[[1,2]]",
                               "[1,2],{\"a\":[3]},[4]",
                               "[1,[2,3]],[4]",
                               "[1],[null]"};
  for (const std::string& list : lists) {
    SCOPED_TRACE(list);
    const JSON_object tree("{\"rows\":[" + list + "],\"mixed\":[" + list + ",\"end\"]}");
    const auto rows = tree.get_JSON_array("rows");
    const auto mixed = tree.get_JSON_array("mixed");
    expect_reads_like_mixed(*rows, *mixed);

    for (std::size_t i = 0; i < rows->size(); ++i) {
      SCOPED_TRACE(i);
      const JSON_value& value = *rows->get_JSON_value(i);
      const JSON_value& same = *(*mixed)[i];
      ASSERT_EQ(same.get_value_type(), value.get_value_type());
      EXPECT_EQ(text_of(same), text_of(value));
      if (value.get_value_type() != JSON_value::value_array)
        continue;
      const auto& row = static_cast<const JSON_array&>(value);
      const auto& same_row = static_cast<const JSON_array&>(same);
      ASSERT_EQ(same_row.size(), row.size());
      for (std::size_t j = 0; j <= row.size(); ++j)
        EXPECT_EQ(typed_reads(same_row, j), typed_reads(row, j)) << j;
    }
    EXPECT_EQ(rows->get_JSON_value(0), (*rows)[0]) << "the values are made once";
  }
}

namespace {

// Every double of the tree in document order, each read both by a typed
// read and from the value the container hands out.
void collect_doubles(const JSON_value& value, std::vector<double>& out)
{
  if (value.get_value_type() == JSON_value::value_object) {
    const auto& object = static_cast<const JSON_object&>(value);
    for (auto it = object.get_iterator(); it.next();) {
      const JSON_value& member = *it.get_current_value();
      if (member.get_value_type() == JSON_value::value_double) {
        out.push_back(object.get_double(it.get_current_key()));
        out.push_back(static_cast<const JSON_number&>(member).get_double());
      } else {
        collect_doubles(member, out);
      }
    }
    return;
  }
  if (value.get_value_type() != JSON_value::value_array)
    return;
  const auto& array = static_cast<const JSON_array&>(value);
  // Typed reads first, while a kept array is still kept.
  std::vector<double> typed(array.size());
  for (std::size_t i = 0; i < array.size(); ++i) {
    if (array.get_JSON_value(i)->get_value_type() == JSON_value::value_double)
      typed[i] = array.get_double(i);
  }
  for (std::size_t i = 0; i < array.size(); ++i) {
    const JSON_value& element = *array[i];
    if (element.get_value_type() == JSON_value::value_double) {
      out.push_back(typed[i]);
      out.push_back(static_cast<const JSON_number&>(element).get_double());
    } else {
      collect_doubles(element, out);
    }
  }
}

// What reading number index of row row of an array gives when the row is
// taken as a value and read by its own typed read.
std::string row_read_by_value(const JSON_array& array, std::size_t row, std::size_t index)
{
  if (row >= array.size())
    return "out of range";
  const JSON_value& value = *array[row];
  switch (value.get_value_type()) {
  case JSON_value::value_array:
    return outcome([&] { return static_cast<const JSON_array&>(value).get_double(index); });
  case JSON_value::value_null:
    return "out of range";
  default:
    return "not array";
  }
}

std::uint64_t bits_of(double value)
{
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

} // namespace

TEST(JSON_value_number_arrays, rows_read_by_index_as_the_rows_read)
{
  // A ring's rows are read by row and index without being made as values
  // when all have the same count of numbers; otherwise, and once they are
  // values, through the values. Every way must give what the row, taken as
  // a value, gives: the same bits, and the same error past either end, for
  // a row that is no array, and for a null row (an empty array).
  const std::string lists[] = {"[1,2],[3,4.5],[-116.951234567,34.000000001]",
                               "[-0.0,1e300,9007199254740993],[0.1,2.675,5e-324]",
                               "[-2147483648,2147483648],[0.5,-9223372036854775808]",
                               "[1,2],[3,4,5],[6,7]",
                               "[0.5,-0.25,1.125],[-116.951234567,34.000000001,-0.0]",
                               "[-116.951234567],[-0.0],[34.000000001]",
                               "[-116.951234567,-0.0,34.000000001,-1234567.12345678]",
                               "[1,2],[-1,-2,-3,-4,-5,-6,-7,-8],[3,4]",
                               "[1,2],[3,4],[5]",
                               "[],[]",
                               "[1],[],[2]",
                               "[1,2],[3,\"x\"],[4,5]",
                               "[1],2,[3]",
                               "[1,2],null,[3,4]",
                               "[1,2],[[3,4]],{\"a\":5}",
                               "1,2,3",
                               ""};
  for (const std::string& list : lists) {
    SCOPED_TRACE(list);
    const std::string text =
        "{\"ring\":[" + list + "],\"mixed\":[" + list + (list.empty() ? "" : ",") + "\"end\"]}";
    std::istringstream stream(text);
    for (const JSON_object& tree : {JSON_object(text), JSON_object(stream)}) {
      const auto ring = tree.get_JSON_array("ring");
      const auto mixed = tree.get_JSON_array("mixed"); // holds its rows as values
      auto expect_row_reads = [&](const char* when) {
        SCOPED_TRACE(when);
        for (std::size_t row = 0; row <= ring->size(); ++row) {
          for (std::size_t index = 0; index < 4; ++index) {
            SCOPED_TRACE(testing::Message() << "row " << row << " index " << index);
            // The string after the rows is the mixed array's last row.
            const std::string expected = row_read_by_value(*mixed, row, index);
            EXPECT_EQ(row < ring->size() ? expected : "out of range",
                      outcome([&] { return ring->get_double(row, index); }));
            EXPECT_EQ(expected, outcome([&] { return mixed->get_double(row, index); }));
          }
        }
      };
      expect_row_reads("kept");
      for (auto it = ring->get_iterator(); it.next();) {
      }
      expect_row_reads("made as values");
    }
  }
}

TEST(JSON_value_number_arrays, rows_read_by_index_follow_changes)
{
  // A changed row, or a changed ring, is read as it is now, not as the
  // text had it.
  JSON_object tree(std::string(R"({"ring":[[1,2],[3,4],[5,6]]})"));
  const auto ring = tree.get_JSON_array("ring");
  EXPECT_EQ(4.0, ring->get_double(1, 1));
  const auto row = std::static_pointer_cast<JSON_array>(ring->get_JSON_value(1));
  row->put_element_double(1, 40.5);
  row->put_element_double(2, 41.5);
  EXPECT_EQ(40.5, ring->get_double(1, 1));
  EXPECT_EQ(41.5, ring->get_double(1, 2));
  EXPECT_EQ(5.0, ring->get_double(2, 0));

  ring->remove_element(0);
  EXPECT_EQ(3.0, ring->get_double(0, 0));
  EXPECT_EQ(6.0, ring->get_double(1, 1));
  EXPECT_THROW(ring->get_double(2, 0), JSON_object_index_out_of_range_exception);
  ring->put_element_string(1, "x");
  EXPECT_THROW(ring->get_double(1, 0), JSON_object_expecting_value_array_exception);
}

TEST(JSON_value_number_arrays, numbers_read_exactly_wherever_they_stand)
{
  // Short numbers with a fraction are read in one of several ways,
  // depending on their length, where in the text they stand and what kind
  // of container holds them; every way must give the correctly rounded
  // value, the one strtod gives, sign of zero included.
  const char* const numbers[] = {"0.5",
                                 "-0.0",
                                 "0.0",
                                 "0.1",
                                 "2.675",
                                 "-116.951234567",
                                 "34.000000001",
                                 "1234567.12345678",  // 15 digits in 16 bytes
                                 "-1234567.1234567",  // 16 bytes with the sign
                                 "-1234567.12345678", // 17 bytes
                                 "-99999999999999.9",
                                 "0.12345678901234",  // the most fraction digits kept
                                 "-0.1234567890123",  // and with the sign
                                 "0.000000000000001", // 16 digits
                                 "0.30000000000000004",
                                 "9007199254740.993",
                                 "123456789.0123456789",
                                 "1e23",
                                 "5e-324",
                                 "4.9406564584124654e-324",
                                 "2.2250738585072011e-308",
                                 "1.7976931348623157e308",
                                 "8.98846567431158e307"};
  // N stands for the number; the padding puts it past the text's first
  // sixteen bytes.
  const char* const shapes[] = {
      R"({"v":[N,N]})",
      R"({"padding_padding":0,"v":[N,N]})",
      R"({"padding_padding":0,"rings":[[[N,N],[N,N],[N,N]]]})",
      R"({"padding_padding":0,"rings":[[[N,N],[N,"x"],[N]]]})",
      R"({"padding_padding":0,"rows":[[N,N],N,[N]]})",
      R"({"padding_padding":0,"rows":[[N,N],[[N]],[N]]})",
      R"({"padding_padding":0,"mixed":[N,N,"x",N]})",
      R"({"padding_padding":0,"mixed":[N,[N,N],N]})",
      R"({"padding_padding":0,"o":{"a":N,"b":[N]}})",
      R"({"padding_padding":0,"a":N,"b":N})",
  };
  for (const char* number : numbers) {
    SCOPED_TRACE(number);
    const std::uint64_t expected = bits_of(std::strtod(number, nullptr));
    for (const char* shape : shapes) {
      SCOPED_TRACE(shape);
      std::string text = shape;
      std::size_t count = 0;
      for (std::size_t at = text.find('N'); at != std::string::npos; at = text.find('N', at)) {
        text.replace(at, 1, number);
        ++count;
      }
      if (std::string(shape).find("[[[N,N],[N,N],[N,N]]]") != std::string::npos) {
        // A ring's coordinates read by row and index, before anything
        // makes its rows as values.
        const JSON_object tree(text);
        const auto& ring =
            static_cast<const JSON_array&>(*tree.get_JSON_array("rings")->get_JSON_value(0));
        ASSERT_EQ(3u, ring.size());
        for (std::size_t row = 0; row < 3; ++row) {
          for (std::size_t index = 0; index < 2; ++index)
            EXPECT_EQ(expected, bits_of(ring.get_double(row, index))) << row << ' ' << index;
        }
      }
      std::vector<double> read;
      collect_doubles(JSON_object(text), read);
      ASSERT_EQ(2 * count, read.size());
      for (double value : read)
        EXPECT_EQ(expected, bits_of(value)) << value;
      // The root array's numbers are held as values from the start.
      read.clear();
      collect_doubles(JSON_array("[" + text + "," + number + "]"), read);
      ASSERT_EQ(2 * count + 2, read.size());
      for (double value : read)
        EXPECT_EQ(expected, bits_of(value)) << value;
    }
  }
}

TEST(JSON_value_number_arrays, rows_outlive_changes_to_their_ring)
{
  // A ring's rows are made together on the first read that needs them;
  // each stays valid while held, whatever happens to the ring, and what a
  // changed row holds goes when the row goes.
  std::shared_ptr<JSON_array> ring;
  {
    const JSON_object tree(std::string(R"({"rings":[[[1,2],[3,4.5],[5,6],[7,8]]]})"));
    ring = std::static_pointer_cast<JSON_array>(tree.get_JSON_array("rings")->get_JSON_value(0));
  }
  std::vector<std::shared_ptr<JSON_array>> rows;
  for (auto it = ring->get_iterator(); it.next();)
    rows.push_back(std::static_pointer_cast<JSON_array>(it.get_current_value()));
  ASSERT_EQ(4u, rows.size());

  auto held = std::make_shared<JSON_object>();
  const std::weak_ptr<JSON_object> held_watch = held;
  rows[2]->put_element(2, held); // a row that holds a value of its own
  held.reset();
  rows[3]->remove_element(0); // a row that owns its list, emptied
  rows[3]->remove_element(0);
  const JSON_value_ptr four_and_a_half = (*rows[1])[1];

  // The ring lets go of its first row, grows past its rows and shrinks.
  EXPECT_EQ(rows[0], ring->remove_element(0));
  ring->put_element_int32(6, 9);
  EXPECT_EQ(7u, ring->size());
  std::string text;
  ring->to_JSON_string(text);
  EXPECT_EQ(R"([[3,4.5],[5,6,{}],[],null,null,null,9])", text);
  while (ring->size() > 1)
    ring->remove_element(ring->size() - 1);
  ring->put_element_int32(1, 10);
  ring->to_JSON_string(text);
  EXPECT_EQ("[[3,4.5],10]", text);

  ring.reset();
  rows[1].reset();
  // Read only once the tree and the ring are gone.
  rows[0]->to_JSON_string(text);
  EXPECT_EQ("[1,2]", text);
  EXPECT_EQ(2.0, rows[0]->get_double(1));
  EXPECT_EQ(4.5, static_cast<const JSON_number&>(*four_and_a_half).get_double());
  EXPECT_FALSE(held_watch.expired());
  rows.clear();
  EXPECT_TRUE(held_watch.expired()) << "the changed row's value went with the rows";
}

TEST(JSON_value_number_arrays, change_copy_and_outlive_their_tree)
{
  std::shared_ptr<JSON_array> ring;
  std::shared_ptr<JSON_array> pair;
  std::shared_ptr<JSON_array> untouched;
  std::shared_ptr<JSON_array> untouched_rows;
  {
    const JSON_object tree(
        std::string(R"({"rings":[[[1,2.5],[3,4.5]],[[5,6]]],"p":[7,8],"q":[[9],[10,11]]})"));
    const auto rings = tree.get_JSON_array("rings");
    ring = std::static_pointer_cast<JSON_array>(rings->get_JSON_value(0));
    pair = std::static_pointer_cast<JSON_array>(ring->get_JSON_value(1));
    untouched = tree.get_JSON_array("p");
    untouched_rows = tree.get_JSON_array("q");
  }
  // Read and unpacked only after the tree is gone.
  EXPECT_EQ(4.5, pair->get_double(1));
  EXPECT_EQ(8, untouched->get_int32(1));
  const auto row = std::static_pointer_cast<JSON_array>(untouched_rows->get_JSON_value(1));
  untouched_rows->put_element_int32(0, 12);
  untouched_rows.reset();
  EXPECT_EQ(11, row->get_int32(1));
  const JSON_value_ptr three = pair->get_JSON_value(0);

  JSON_array copy(*untouched);
  copy.put_element_int32(0, -7);
  EXPECT_EQ(7, untouched->get_int32(0));
  JSON_array assigned;
  assigned = *untouched;
  EXPECT_EQ(2u, assigned.size());
  EXPECT_EQ(untouched->get_JSON_value(1), assigned.get_JSON_value(1));

  pair->put_element_string(2, "z");
  EXPECT_EQ(3, std::static_pointer_cast<JSON_number>(pair->remove_element(0))->get_int32());
  untouched->put_element(0, nullptr);
  std::string text;
  ring->to_JSON_string(text);
  EXPECT_EQ(R"([[1,2.5],[4.5,"z"]])", text);
  untouched->to_JSON_string(text);
  EXPECT_EQ("[8]", text);

  ring.reset();
  pair.reset();
  untouched.reset();
  EXPECT_EQ(3, std::static_pointer_cast<JSON_number>(three)->get_int32());
  copy.to_JSON_string(text);
  EXPECT_EQ("[-7,8]", text);
}

namespace {

std::vector<std::string> typed_reads(const JSON_object& object, const std::string& name)
{
  auto kind = [](const std::shared_ptr<JSON_value>& value) {
    return std::to_string(value->get_value_type());
  };
  return {outcome([&] { return object.get_int32(name); }),
          outcome([&] { return object.get_int64(name); }),
          outcome([&] { return object.get_double(name); }),
          outcome([&] { return object.get_string(name); }),
          outcome([&] { return object.get_bool(name); }),
          outcome([&] {
            try {
              return kind(object.get_JSON_object(name));
            } catch (const JSON_object_expecting_value_object_exception&) {
              return std::string("not object");
            }
          }),
          outcome([&] {
            try {
              return kind(object.get_JSON_array(name));
            } catch (const JSON_object_expecting_value_array_exception&) {
              return std::string("not array");
            }
          })};
}

} // namespace

TEST(JSON_value_scalar_members, read_like_members_holding_their_values)
{
  // The scalar members of an object inside a tree are kept bare; the
  // root's members hold their values. The same members must read alike
  // both ways, by typed getters, when written, walked and looked up, with
  // later duplicates replacing earlier members of either kind.
  std::string large;
  for (int i = 0; i < 20; ++i)
    large += ",\"m" + std::to_string(i) + "\":" + std::to_string(i);
  const std::string members[] = {
      R"("s":"text","n":-2147483648,"l":2147483648,"d":0.5,"t":true,"f":false,"z":null,"q":"7")",
      R"("a member name longer than fifteen bytes":"and a value longer than fifteen bytes","t":1)",
      R"("a member name longer than fifteen bytes":[1],"c":2)",
      R"("o":{"x":1},"a":[[1,2]],"e":"")",
      R"("a":1,"a":"x","b":{"y":2},"b":2.5,"c":3,"c":[4,"w"])",
      R"("big":1e300,"nan":"NaN")" + large};
  for (const std::string& list : members) {
    SCOPED_TRACE(list);
    const JSON_object root("{" + list + "}");
    const JSON_object tree("{\"inner\":{" + list + "}}");
    const auto inner = tree.get_JSON_object("inner");
    ASSERT_EQ(root.size(), inner->size());
    EXPECT_EQ(text_of(root), text_of(*inner));
    for (auto it = root.get_iterator(); it.next();) {
      const std::string& name = it.get_current_key();
      SCOPED_TRACE(name);
      EXPECT_EQ(typed_reads(root, name), typed_reads(*inner, name));
    }
    EXPECT_EQ(typed_reads(root, "none"), typed_reads(*inner, "none"));
    EXPECT_THROW(inner->get_JSON_value("none"), JSON_object_key_not_found_exception);
    {
      // Read by typed getters and written only, then released as it was
      // read.
      const JSON_object unread("{\"inner\":{" + list + "}}");
      const auto bare = unread.get_JSON_object("inner");
      EXPECT_EQ(text_of(root), text_of(*bare));
      const std::string& name = root.members()[0].first;
      EXPECT_EQ(typed_reads(root, name), typed_reads(*bare, name));
    }

    // The members' values, once asked for, walked and looked up.
    std::size_t count = 0;
    for (auto it = inner->get_iterator(); it.next(); ++count) {
      const JSON_value_ptr& value = it.get_current_value();
      EXPECT_EQ(value, inner->get_JSON_value(it.get_current_key())) << "the values are made once";
      EXPECT_EQ(text_of(*root[it.get_current_key()]), text_of(*value));
    }
    EXPECT_EQ(root.size(), count);
    for (const auto& member : inner->members())
      EXPECT_EQ(member.second, (*inner)[member.first]);
  }
}

TEST(JSON_value_scalar_members, change_copy_and_outlive_their_tree)
{
  std::shared_ptr<JSON_object> read_late;
  std::shared_ptr<JSON_object> changed;
  std::shared_ptr<JSON_object> copied_from;
  JSON_value_ptr kept;
  {
    const JSON_object tree(
        std::string(R"({"a":{"id":7,"name":"a name longer than fifteen bytes","ok":true},)"
                    R"("b":{"id":8,"z":null,"list":[1,2]},"c":{"id":9,"s":"nine"}})"));
    read_late = tree.get_JSON_object("a");
    changed = tree.get_JSON_object("b");
    copied_from = tree.get_JSON_object("c");
    kept = copied_from->get_JSON_value("s");
  }
  // Read, and their shared pointers made, only after the tree is gone.
  EXPECT_EQ("a name longer than fifteen bytes", read_late->get_string("name"));
  const JSON_value_ptr name = read_late->get_JSON_value("name");
  const JSON_value_ptr id = (*read_late)["id"];

  changed->put_pair_string("z", "zed");
  changed->put_pair_int32("new", 1);
  EXPECT_EQ(8, std::static_pointer_cast<JSON_number>(changed->remove_pair("id"))->get_int32());
  EXPECT_EQ(R"({"z":"zed","list":[1,2],"new":1})", text_of(*changed));

  JSON_object copy(*copied_from);
  copy.put_pair_int32("id", -9);
  JSON_object assigned;
  assigned = *copied_from;
  EXPECT_EQ(9, copied_from->get_int32("id"));
  EXPECT_EQ(copied_from->get_JSON_value("id"), assigned.get_JSON_value("id"));

  read_late.reset();
  changed.reset();
  copied_from.reset();
  EXPECT_EQ("a name longer than fifteen bytes",
            std::static_pointer_cast<JSON_string>(name)->get_string());
  EXPECT_EQ(7, std::static_pointer_cast<JSON_number>(id)->get_int32());
  EXPECT_EQ("nine", std::static_pointer_cast<JSON_string>(kept)->get_string());
  EXPECT_EQ(R"({"id":-9,"s":"nine"})", text_of(copy));
  EXPECT_EQ(R"({"id":9,"s":"nine"})", text_of(assigned));
}
