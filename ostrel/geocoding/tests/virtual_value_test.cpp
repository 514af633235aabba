// Virtual values over a real property set and a record built in code: what
// each kind gives with and without a record or property, the text forms,
// method calls and their parameter tree, copies and host switching between
// text and reverse input; and virtual rows: field texts, scores, geometry
// methods and their replacement.
#include "engine/virtual_row.h"
#include "engine/virtual_value.h"
#include "engine/virtual_value_host.h"
#include "engine/plugins/expression_plugins.h"
#include "plugin_test_support.h"

#include "geocoding/property_set.h"
#include "geometry/point.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

namespace Wexo_ostrel {
namespace Geocoding {
namespace {

using Geometry_ptr = std::shared_ptr<Geometry::Geometry>;

// Looks its texts up by field number and copies them into the caller's string. A missing field
// returns false and leaves that string as it was, which the tests rely on when they check for
// "untouched".
class Test_record final : public Database_record {
public:
  Test_record(std::uint32_t id, std::map<std::uint32_t, std::wstring> values, Geometry_ptr geometry)
      : id_(id), values_(std::move(values)), geometry_(std::move(geometry))
  {
  }
  std::uint32_t get_id() override { return id_; }
  bool get_value(std::uint32_t field, std::wstring& text) override
  {
    const auto it = values_.find(field);
    if (it == values_.end())
      return false;
    text = it->second;
    return true;
  }
  // A null geometry pointer stands for a record without geometry: the call returns false and does
  // not write to out.
  bool get_geometry(Geometry_ptr& out) override
  {
    if (!geometry_)
      return false;
    out = geometry_;
    return true;
  }

private:
  std::uint32_t id_;
  std::map<std::uint32_t, std::wstring> values_;
  Geometry_ptr geometry_;
};

// A record that hands its texts out where they lie, as the index's records do.
class Keeping_record final : public Database_record {
public:
  explicit Keeping_record(std::map<std::uint32_t, std::wstring> values) : values_(std::move(values))
  {
  }
  std::uint32_t get_id() override { return 1; }
  // Goes through get_value_view and copies the text only when one was found, so both ways of
  // reading agree. The caller's string is handed on as the second argument, which this view
  // ignores.
  bool get_value(std::uint32_t field, std::wstring& text) override
  {
    const std::wstring* kept = get_value_view(field, text);
    if (kept)
      text = *kept;
    return kept != nullptr;
  }
  // The returned pointer leads into values_, so it is good only while the record lives. A null
  // pointer means the field is missing; an empty text still gives a non-null pointer.
  const std::wstring* get_value_view(std::uint32_t field, std::wstring&) override
  {
    const auto it = values_.find(field);
    return it == values_.end() ? nullptr : &it->second;
  }
  bool get_geometry(Geometry_ptr&) override { return false; }

private:
  std::map<std::uint32_t, std::wstring> values_;
};

using plugin_test::Value_list;

// A plugin that records its calls and leaves a fallback value, as plugins
// do when they cannot compute their answer.
class Fallback_plugin final : public Plugin_method {
public:
  void initialize(Property_set&, std::vector<Equivalency_table*>*, const Plugin_field_map&) override
  {
  }
  // Notes how many parameters arrived but reads none of their values, so the answer is the same
  // whatever the record holds.
  void calculate(Value_buffer* parameters, Property_set* properties, Variant& result) override
  {
    ++calls;
    seen_properties = properties;
    seen_size = parameters->size();
    result = fallback;
  }
  Variant fallback{L"fallback"};
  int calls = 0;
  // Kept just to compare addresses with the set the host was given; it is not read through.
  Property_set* seen_properties = nullptr;
  std::uint32_t seen_size = 0;
};

Geometry_ptr point(double x, double y)
{
  return std::make_shared<Geometry::Point>(x, y);
}

// Fields 0 to 3 hold texts, even for numbers, so sums over them also exercise the text conversion.
// Field 9, used in several tests, is absent on purpose.
std::shared_ptr<Test_record> main_street()
{
  return std::make_shared<Test_record>(
      17, std::map<std::uint32_t, std::wstring>{{0, L"MAIN"}, {1, L"12"}, {2, L"30"}, {3, L"0.75"}},
      point(5, 6));
}

// The expectation is not fatal: after a failed read the test is marked as failed and whatever the
// string holds is still returned.
std::wstring text_of(Virtual_value& value)
{
  std::wstring t;
  EXPECT_TRUE(value.get_value(t));
  return t;
}

// Parameters are added in list order. Nothing here deletes them or the method, so callers pass
// freshly allocated values and hand the result on to a host.
Virtual_value_method* add_of(std::initializer_list<Virtual_value*> parameters)
{
  auto* method = new Virtual_value_method();
  method->set_method(std::make_shared<Plugin_op_add>());
  for (Virtual_value* p : parameters)
    method->add_parameter(p);
  return method;
}

// The host is given the address of properties, so properties is declared first and destroyed last.
// The three names differ in their leading dots, and each form is read by a different kind of
// value.
struct Virtual_value_kinds : ::testing::Test {
  Virtual_value_kinds()
  {
    properties.set_property("Zone", Variant(L"NORTH"));
    properties.set_property(".Streets", Variant(std::int32_t{3}));
    properties.set_property("..Streets", Variant(std::int32_t{4}));
  }
  Property_set_impl properties;
  Virtual_record_base host;
};

// Values are addressed by the order in which they were added, so the table's indexes 0 to 7 follow
// the add_value calls.
TEST_F(Virtual_value_kinds, each_kind_reads_its_part_of_the_host)
{
  host.add_value(new Virtual_value_db(0));
  host.add_value(new Virtual_value_db(9));
  host.add_value(new Virtual_value_component("Zone", Variant(L"none")));
  // There is no "Side" property, so the default L answers and the read counts as a success. "Zone"
  // above is present, so NORTH wins over its default.
  host.add_value(new Virtual_value_component("Side", Variant(L"L")));
  host.add_value(new Virtual_value_search("Streets", false));
  // With true the key is "..Streets", giving 4; with false it is ".Streets", giving 3. "Roads" has
  // neither entry and fails.
  host.add_value(new Virtual_value_search("Streets", true));
  host.add_value(new Virtual_value_search("Roads", false));
  host.add_value(new Virtual_value_geometry());
  host.set_data(main_street(), &properties);

  const struct {
    std::uint32_t index;
    bool ok;
    const wchar_t* text;
  } cases[] = {
      {0, true, L"MAIN"}, {1, false, L"untouched"}, {2, true, L"NORTH"},      {3, true, L"L"},
      {4, true, L"3"},    {5, true, L"4"},          {6, false, L"untouched"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    // Made anew for every case, so rows 1 and 6 show that a failed read leaves the caller's value
    // alone rather than keeping an earlier result.
    Variant v(L"untouched");
    EXPECT_EQ(host.get_value(c.index, v), c.ok);
    EXPECT_EQ(static_cast<std::wstring>(v), c.text);
  }
  Variant geometry;
  ASSERT_TRUE(host.get_value(7, geometry));
  EXPECT_EQ(geometry.type(), Variant_type::geometry);
  std::wstring t = L"untouched";
  // Bound straight to the host without being added to it. The geometry that can be read as a
  // variant has no text form here: the call returns false and keeps the string.
  Virtual_value_geometry shape;
  shape.set_host(&host);
  EXPECT_FALSE(shape.get_value(t));
  EXPECT_EQ(t, L"untouched");
  Variant v;
  // Eight values were added, so 8 is the first index past the end. It throws, whereas a missing
  // field or property just returns false.
  EXPECT_THROW(host.get_value(8, v), std::out_of_range);
}

TEST_F(Virtual_value_kinds, without_record_or_properties_only_components_still_answer)
{
  host.add_value(new Virtual_value_db(0));
  host.add_value(new Virtual_value_component("Zone", Variant(L"default")));
  host.add_value(new Virtual_value_search("Streets", false));
  host.add_value(new Virtual_value_geometry());
  host.set_data(nullptr, nullptr);
  Variant v(L"x");
  EXPECT_FALSE(host.get_value(0, v));
  EXPECT_TRUE(host.get_value(1, v));
  EXPECT_EQ(static_cast<std::wstring>(v), L"default");
  EXPECT_FALSE(host.get_value(2, v));
  EXPECT_FALSE(host.get_value(3, v));
  // The variant held "default" after index 1, so a failed read that followed has emptied it. That
  // differs from a property missing in a set that is present, where the old value stays.
  EXPECT_TRUE(v.is_empty());
}

// The text keeps six significant digits, so 1234567.0 reads 1.23457e+06 and cannot be turned back
// exactly. An empty variant gives an empty text and still reports success.
TEST(Virtual_value, constants_give_the_variant_text)
{
  const struct {
    Variant value;
    const wchar_t* text;
  } cases[] = {
      {Variant(true), L"true"},
      {Variant(2.5), L"2.5"},
      {Variant(1234567.0), L"1.23457e+06"},
      {Variant(std::int32_t{-12}), L"-12"},
      {Variant(), L""},
  };
  for (const auto& c : cases) {
    Virtual_value_variant constant(c.value);
    EXPECT_EQ(text_of(constant), c.text);
  }
  Virtual_value_variant geometry{Variant(point(1, 2))};
  std::wstring t;
  // Caught by hand instead of with EXPECT_THROW because the message is checked as well; FAIL
  // covers the case where nothing is thrown.
  try {
    geometry.get_value(t);
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Variant casting issue");
  }
}

TEST(Virtual_value, the_search_key_has_two_dots_for_own_values_only)
{
  EXPECT_EQ(Virtual_value_search("Zone", true).key(), "..Zone");
  EXPECT_EQ(Virtual_value_search("Zone", false).key(), ".Zone");
}

// The inner sum is 30 + 5 = 35 and the outer one 12 + 35 = 47. The result must stay an integer
// although two of the operands come from texts.
TEST_F(Virtual_value_kinds, a_method_sums_fields_through_its_bound_parameter_tree)
{
  // OpAdd(field 1, OpAdd(field 2, 5)): binding the outer method binds the inner one.
  host.add_value(add_of(
      {new Virtual_value_db(1),
       add_of({new Virtual_value_db(2), new Virtual_value_variant(Variant(std::int32_t{5}))})}));
  host.set_data(main_street(), &properties);
  Variant v;
  ASSERT_TRUE(host.get_value(0, v));
  ASSERT_EQ(v.type(), Variant_type::integer);
  EXPECT_EQ(static_cast<std::int32_t>(v), 47);
}

TEST_F(Virtual_value_kinds, sums_read_record_texts_as_the_values_holding_them_would_give)
{
  // OpAdd(field 0, field 1, 1) over records that copy their texts and over
  // records that hand them out in place, against the same fold over the
  // texts as values; a missing field counts as empty.
  const std::vector<std::wstring> texts = {
      L"12",   L" 2.5 ", L"abc",        L"",
      L"   ",  L"1e3",   L"-0.0",       L"+7",
      L"5.",   L".5",    L"2147483647", L"99999999999",
      L"1.5e", L"0x10",  L"- 3",        L"12345678901234567.5"};
  std::vector<Variant> as_values;
  for (const std::wstring& t : texts)
    as_values.emplace_back(t);
  as_values.emplace_back(); // the missing field
  // With 17 values, a takes each one while b takes 0, 3, 6, 9, 12 and 15. That gives 102 pairs,
  // each tried with both kinds of record.
  for (std::size_t a = 0; a < as_values.size(); ++a) {
    for (std::size_t b = 0; b < as_values.size(); b += 3) {
      std::map<std::uint32_t, std::wstring> fields;
      // Index 16 lies past the texts, so the field is left out of the map and the record reports
      // it missing, while the expected sum uses the empty variant.
      if (a < texts.size())
        fields[0] = texts[a];
      if (b < texts.size())
        fields[1] = texts[b];
      Variant expected;
      Value_list list({as_values[a], as_values[b], Variant(std::int32_t{1})});
      // The plugin is called directly with ready-made values, bypassing host and records, so it
      // serves as the reference for the sums below.
      Plugin_op_add().calculate(&list, nullptr, expected);
      const std::shared_ptr<Database_record> records[] = {
          std::make_shared<Test_record>(1, fields, nullptr),
          std::make_shared<Keeping_record>(fields)};
      for (const auto& record : records) {
        SCOPED_TRACE(testing::Message() << a << " " << b);
        Virtual_record_base sum;
        sum.add_value(add_of({new Virtual_value_db(0), new Virtual_value_db(1),
                              new Virtual_value_variant(Variant(std::int32_t{1}))}));
        sum.set_data(record, &properties);
        Variant got;
        ASSERT_TRUE(sum.get_value(0, got));
        ASSERT_EQ(got.type(), expected.type());
        // NaN is not equal to itself, so two NaN results are accepted as a match explicitly. The
        // types were already compared above.
        EXPECT_TRUE(got == expected || (std::isnan(static_cast<double>(got)) &&
                                        std::isnan(static_cast<double>(expected))))
            << static_cast<std::wstring>(got) << " against " << static_cast<std::wstring>(expected);
      }
    }
  }
  // Without a record every field counts as empty.
  Virtual_record_base sum;
  sum.add_value(add_of({new Virtual_value_db(0), new Virtual_value_variant(Variant(2.5))}));
  sum.set_data(nullptr, nullptr);
  Variant got;
  ASSERT_TRUE(sum.get_value(0, got));
  EXPECT_TRUE(got == Variant(2.5));
}

TEST_F(Virtual_value_kinds, a_method_reports_success_with_the_plugins_fallback)
{
  // Held by a shared pointer here as well as by the method, so the test can look at what the
  // plugin recorded after the call.
  auto plugin = std::make_shared<Fallback_plugin>();
  auto* method = new Virtual_value_method();
  method->set_method(plugin);
  // Field 9 is missing, yet it still takes its place in the parameter list: the plugin sees a size
  // of 1 and the call succeeds.
  method->add_parameter(new Virtual_value_db(9));
  host.add_value(method);
  host.set_data(main_street(), &properties);
  Variant v;
  EXPECT_TRUE(host.get_value(0, v));
  EXPECT_EQ(static_cast<std::wstring>(v), L"fallback");
  EXPECT_EQ(plugin->seen_properties, &properties);
  EXPECT_EQ(plugin->seen_size, 1u);
  // A method yields a single value at index 0, so index 1 throws from both get_value and
  // get_value_ex.
  EXPECT_THROW(method->get_value(1, v), std::out_of_range);
  try {
    method->get_value_ex(1);
    FAIL() << "no error";
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "Field index is out of range");
  }
}

TEST_F(Virtual_value_kinds, copies_keep_the_host_only_for_record_and_constant_kinds)
{
  Virtual_value_db db(0);
  Virtual_value_component component("Zone", Variant());
  Virtual_value_search search("Zone", false);
  Virtual_value_method method;
  method.set_method(std::make_shared<Fallback_plugin>());
  method.add_parameter(new Virtual_value_db(1));
  // Every original is bound before cloning; otherwise a null host in a copy would prove nothing.
  for (Virtual_value* v : std::initializer_list<Virtual_value*>{&db, &component, &search, &method})
    v->set_host(&host);
  const std::unique_ptr<Virtual_value> db_copy(db.clone());
  const std::unique_ptr<Virtual_value> component_copy(component.clone());
  const std::unique_ptr<Virtual_value> search_copy(search.clone());
  const std::unique_ptr<Virtual_value> method_copy(method.clone());
  EXPECT_EQ(db_copy->get_host(), &host);
  EXPECT_EQ(component_copy->get_host(), nullptr);
  EXPECT_EQ(search_copy->get_host(), nullptr);
  EXPECT_EQ(method_copy->get_host(), nullptr);
  auto& copied_method = static_cast<Virtual_value_method&>(*method_copy);
  // The copy shares the plugin object itself, while its parameters are cloned.
  EXPECT_EQ(copied_method.get_method(), method.get_method());
  ASSERT_EQ(copied_method.size(), 1u);
  // The parameter is a clone of its own: binding the copy leaves the original's parameter alone.
  Virtual_record_base other;
  other.set_data(main_street(), nullptr);
  copied_method.set_host(&other);
  EXPECT_EQ(method.get_host(), &host);
}

TEST(Virtual_value_host, reverse_input_gives_the_point_until_the_next_text)
{
  Virtual_record_base host;
  Virtual_value_input input;
  input.set_host(&host);
  // The two arguments are read back separately: get_value gives the text and get_value_ex the
  // variant that came with it.
  host.do_set_input_value(L"MAIN ST", Variant(std::int32_t{8}));
  EXPECT_EQ(text_of(input), L"MAIN ST");
  EXPECT_EQ(static_cast<std::int32_t>(input.get_value_ex()), 8);

  // Setting a point replaces the text and also empties the extra value, which held 8 until now.
  host.do_set_reverse_geometry_value(point(1, 2));
  Variant v;
  ASSERT_TRUE(input.get_value(v));
  EXPECT_EQ(v.type(), Variant_type::geometry);
  EXPECT_TRUE(input.get_value_ex().is_empty());

  host.do_set_input_value(L"ELM", Variant());
  EXPECT_EQ(text_of(input), L"ELM");
}

TEST(Virtual_value_host, giving_the_host_its_own_input_value_keeps_it)
{
  Virtual_record_base host;
  host.do_set_input_value(L"A", Variant(L"kept"));
  // The argument refers to the value the host already holds, so storing it amounts to a self-move.
  // A setter that cleared its member before assigning would lose "kept".
  host.do_set_input_value(L"B", const_cast<Variant&&>(std::move(host.get_input_value_ex())));
  EXPECT_EQ(static_cast<std::wstring>(host.get_input_value_ex()), L"kept");
}

// The answer does not depend on record, input or parameters, so rows can score without set_data.
// The caller owns the returned method.
Virtual_value_method* score_method(Variant answer)
{
  auto* method = new Virtual_value_method();
  auto plugin = std::make_shared<Fallback_plugin>();
  plugin->fallback = std::move(answer);
  method->set_method(plugin);
  return method;
}

// Texts that are not numbers and empty answers score 0.0, true scores 1.0, and in each of these
// cases score still returns true.
TEST(Virtual_row, scores_read_the_methods_value_as_a_number)
{
  const struct {
    Variant answer;
    double score;
  } cases[] = {
      {Variant(L"0.75"), 0.75}, {Variant(L"close"), 0.0},        {Variant(true), 1.0},
      {Variant(), 0.0},         {Variant(std::int32_t{2}), 2.0}, {Variant(0.5), 0.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<std::wstring>(c.answer));
    const std::unique_ptr<Virtual_value_method> method(score_method(c.answer));
    Virtual_row_impl row;
    row.add_data_field(new Real_field("Street", 0, method.get()));
    // Starts at -1, which no case expects, so a score of 0.0 must really have been written.
    double out = -1;
    EXPECT_TRUE(row.get_data_field(0)->score(L"MAIN", Variant(), out));
    EXPECT_EQ(out, c.score);
  }
  const std::unique_ptr<Virtual_value_method> geometry(score_method(Variant(point(0, 0))));
  Virtual_row_impl row;
  row.add_data_field(new Virtual_field("Street", geometry.get()));
  double out = -1;
  // A geometry has no number form and throws, unlike the text "close", which quietly becomes 0.
  EXPECT_THROW(row.get_data_field(0)->score(L"MAIN", Variant(), out), std::runtime_error);
}

TEST(Virtual_row, a_score_method_sees_the_text_under_test)
{
  Property_set_impl properties;
  auto* method = new Virtual_value_method();
  method->set_method(std::make_shared<Plugin_op_add>());
  method->add_parameter(new Virtual_value_input());
  method->add_parameter(new Virtual_value_db(1));
  // The field does not take over the method passed to it, so the test frees it through this
  // pointer and uses the raw one for access.
  const std::unique_ptr<Virtual_value_method> owned(method);
  Virtual_row_impl row;
  row.add_data_field(new Real_field("House", 1, method));
  row.set_data(main_street(), &properties);
  double out = 0;
  // The tested text reaches the method through its input parameter: 30 plus field 1, which is 12,
  // makes 42.
  EXPECT_TRUE(row.get_data_field(0)->score(L"30", Variant(), out));
  EXPECT_EQ(out, 42.0);
  // The field holds a clone: the caller's method stays unbound.
  EXPECT_EQ(method->get_host(), nullptr);
}

// A real field reads the record by number and a virtual one reads the property with its own name.
// Without a method, score returns false and does not touch the output.
TEST(Virtual_row, fields_without_a_method_or_a_property)
{
  Property_set_impl properties;
  properties.set_property("Zone", Variant(std::int32_t{7}));
  Virtual_row_impl row;
  row.add_data_field(new Real_field("Street", 0, nullptr));
  row.add_data_field(new Virtual_field("Zone", nullptr));
  row.add_data_field(new Virtual_field("Side", nullptr));
  row.set_data(main_street(), &properties);
  double out = -1;
  EXPECT_FALSE(row.get_data_field(0)->score(L"MAIN", Variant(), out));
  EXPECT_EQ(out, -1);
  std::wstring t = L"x";
  EXPECT_TRUE(row.get_value(0, t));
  EXPECT_EQ(t, L"MAIN");
  EXPECT_TRUE(row.get_value(1, t));
  EXPECT_EQ(t, L"7");
  // A missing property counts as a successful read of an empty text, so the "7" from the previous
  // call is overwritten.
  EXPECT_TRUE(row.get_value(2, t));
  EXPECT_EQ(t, L"");
  EXPECT_EQ(row.get_id(), 17u);
  EXPECT_THROW(row.get_value(3, t), std::out_of_range);
  // Taking the record away resets the id to 0 and makes the real field fail, though the row keeps
  // its fields.
  row.set_data(nullptr, nullptr);
  EXPECT_EQ(row.get_id(), 0u);
  EXPECT_FALSE(row.get_value(0, t));
}

TEST(Virtual_row, a_cloned_field_scores_through_its_own_method_on_the_same_host)
{
  auto* method = new Virtual_value_method();
  method->set_method(std::make_shared<Plugin_op_add>());
  method->add_parameter(new Virtual_value_input());
  method->add_parameter(new Virtual_value_db(1));
  const std::unique_ptr<Virtual_value_method> owned(method);
  Virtual_row_impl row;
  row.add_data_field(new Real_field("House", 1, method));
  row.set_data(main_street(), nullptr);
  // Cloned after set_data, so the copy starts out on the bound row. It can then read field 1 of
  // the record, and 8 + 12 gives 20 although the copy was not added to the row.
  const std::unique_ptr<Data_field> copy(row.get_data_field(0)->clone());
  double out = 0;
  EXPECT_TRUE(copy->score(L"8", Variant(), out));
  EXPECT_EQ(out, 20.0);
  std::wstring t;
  EXPECT_TRUE(copy->get_text(t));
  EXPECT_EQ(t, L"12");
}

// Counts its destruction, so a test sees the row delete a replaced method.
class Counted_geometry_method final : public Get_geometry_method_impl<Counted_geometry_method> {
public:
  explicit Counted_geometry_method(int* deleted) : deleted_(deleted) {}
  ~Counted_geometry_method() override { ++*deleted_; }
  bool get_geometry(Geometry_ptr& out) override
  {
    out = point(9, 9);
    return true;
  }

private:
  // The destructor writes through this pointer, so the counter has to outlive the method.
  int* deleted_;
};

TEST(Virtual_row, geometry_methods)
{
  int deleted = 0;
  Virtual_row_impl row;
  Geometry_ptr out;
  // With no method set the row has no geometry to give and returns false.
  EXPECT_FALSE(row.get_geometry(out));
  auto* first = new Counted_geometry_method(&deleted);
  row.set_get_geometry_method(first);
  // Setting the same method again must not delete it, or the row would be left with a dangling
  // pointer.
  row.set_get_geometry_method(first);
  EXPECT_EQ(deleted, 0);
  row.set_get_geometry_method(new Get_db_geometry_method());
  EXPECT_EQ(deleted, 1);

  // A reverse row keeps the record's own geometry, not the search point.
  const auto record = main_street();
  row.set_data(record, nullptr);
  row.set_reverse_geometry(point(100, 100));
  ASSERT_TRUE(row.get_geometry(out));
  Geometry_ptr own;
  record->get_geometry(own);
  // Compares the shared pointers, not coordinates: the row must hand out the very object the
  // record holds, the point at (5, 6) and not the one at (100, 100).
  EXPECT_EQ(out, own);
}

// The method's answer has to be a geometry already. A text such as "3 4" is not parsed into a
// point but raises an error.
TEST(Virtual_row, a_virtual_geometry_method_must_yield_a_geometry)
{
  const std::unique_ptr<Virtual_value_method> shape(score_method(Variant(point(3, 4))));
  const std::unique_ptr<Virtual_value_method> text(score_method(Variant(L"3 4")));
  Virtual_row_impl row;
  row.set_get_geometry_method(new Get_virtual_geometry_method(shape.get()));
  // Unlike the scoring fields, which work on a clone, this binds the caller's own method to the
  // row. The test keeps ownership, so both methods are declared before the row and outlive it.
  EXPECT_EQ(shape->get_host(), &row);
  Geometry_ptr out;
  ASSERT_TRUE(row.get_geometry2(out));
  EXPECT_NE(out, nullptr);
  row.set_get_geometry_method(new Get_virtual_geometry_method(text.get()));
  EXPECT_THROW(row.get_geometry2(out), std::runtime_error);
}

} // namespace
} // namespace Geocoding
} // namespace Wexo_ostrel
