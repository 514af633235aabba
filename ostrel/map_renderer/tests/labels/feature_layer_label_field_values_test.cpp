// Field values of feature rows as label text reads them: defaults for
// nulls, coded-value descriptions (per subtype), the conversion of each
// stored type, and the domains read once per reader.
#include "feature_layer_label_support.h"

#include "map_renderer/label_field_values.h"

#include "geodatabase/query_filter.h"

using namespace feature_label_test;

namespace {

class Label_field_values_test : public Label_cache_test {
protected:
  // The value of the field in the row of that object id.
  M::Variant value_of(long long id, const std::string& field, bool coded)
  {
    gdb::Query_filter filter;
    filter.set_where_clause("OBJECTID = " + std::to_string(id));
    const auto connection = source_->lock_connection();
    gdb::Cursor cursor = source_->query(filter);
    EXPECT_TRUE(cursor.next());
    M::Variant out;
    values_.get_field_value_(*source_, cursor, field, coded, out);
    return out;
  }
  M::Label_field_values values_;
};

TEST_F(Label_field_values_test, nulls_take_the_fields_default_and_codes_their_description)
{
  open_layer("blocks_layer.json");
  // Noon on 1 March 2014 is 1393675200000 ms after the epoch, and Python's
  // datetime(2014, 3, 1, 12).isoformat(timespec="microseconds") writes it
  // as 2014-03-01T12:00:00.000000.
  import(R"({"attributes":{"OBJECTID":1,"NAME":"a","Use":1,"Surveyed":1393675200000,"Height":12.5,
                           "GlobalID":"{11111111-2222-4333-8444-555555555501}"},"geometry":{"x":1,"y":1}},
            {"attributes":{"OBJECTID":2,"Use":7,"Rooms":3,
                           "GlobalID":"{11111111-2222-4333-8444-555555555502}"},"geometry":{"x":2,"y":2}})");
  const struct {
    long long id;
    const char* field;
    bool coded;
    int kind;
    const char* text;
  } cases[] = {
      {1, "Floors", false, M::Variant::kind_int16, "5"}, // null, default 5
      {2, "NAME", false, M::Variant::kind_empty, ""},    // null, no default
      {1, "Use", true, M::Variant::kind_string, "Residential"},
      {2, "Use", true, M::Variant::kind_int32, "7"}, // not in the domain
      {1, "Use", false, M::Variant::kind_int32, "1"},
      {1, "Height", true, M::Variant::kind_double, "12.5"}, // a range domain maps nothing
      {2, "Rooms", true, M::Variant::kind_int16, "3"},      // a field without a domain
      {1, "Surveyed", false, M::Variant::kind_string, "2014-03-01T12:00:00.000000"},
      {1, "OBJECTID", false, M::Variant::kind_int64, "1"},
      {1, "NAME", true, M::Variant::kind_string, "a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + " " + c.field);
    const M::Variant v = value_of(c.id, c.field, c.coded);
    EXPECT_EQ(v.type(), c.kind);
    if (!v.is_empty()) {
      EXPECT_EQ(v.value_as_string(), c.text);
    }
  }
}

// A label pass refills one Variant per attribute row after row, reusing a
// held text's storage: no row may show an earlier row's value or kind.
TEST_F(Label_field_values_test, one_value_refilled_row_after_row_keeps_nothing_of_the_last)
{
  open_layer("blocks_layer.json");
  import(R"({"attributes":{"OBJECTID":1,"NAME":"a long name beyond any short string","Use":1},
             "geometry":{"x":1,"y":1}},
            {"attributes":{"OBJECTID":2,"Use":7},"geometry":{"x":2,"y":2}},
            {"attributes":{"OBJECTID":3,"NAME":"b","Use":2},"geometry":{"x":3,"y":3}},
            {"attributes":{"OBJECTID":4,"NAME":"","Floors":2},"geometry":{"x":4,"y":4}})");
  const struct {
    const char* field;
    bool coded;
    int kind[4];
    const char* text[4];
  } cases[] = {
      {"NAME",
       false,
       {M::Variant::kind_string, M::Variant::kind_empty, M::Variant::kind_string,
        M::Variant::kind_string},
       {"a long name beyond any short string", "", "b", ""}},
      {"NAME",
       true,
       {M::Variant::kind_string, M::Variant::kind_empty, M::Variant::kind_string,
        M::Variant::kind_string},
       {"a long name beyond any short string", "", "b", ""}},
      {"Use",
       true,
       {M::Variant::kind_string, M::Variant::kind_int32, M::Variant::kind_string,
        M::Variant::kind_empty},
       {"Residential", "7", "Commercial", ""}},
      {"Floors",
       false,
       {M::Variant::kind_int16, M::Variant::kind_int16, M::Variant::kind_int16,
        M::Variant::kind_int16},
       {"5", "5", "5", "2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.field) + (c.coded ? " coded" : ""));
    gdb::Query_filter filter;
    const auto connection = source_->lock_connection();
    gdb::Cursor cursor = source_->query(filter);
    // Start from a value of another kind than the first row's.
    M::Variant out(3.5);
    for (int row = 0; row < 4; ++row) {
      ASSERT_TRUE(cursor.next());
      values_.get_field_value_(*source_, cursor, c.field, cursor[c.field], c.coded, out);
      EXPECT_EQ(out.type(), c.kind[row]) << "row " << row + 1;
      if (!out.is_empty()) {
        EXPECT_EQ(out.value_as_string(), c.text[row]) << "row " << row + 1;
      }
    }
  }
}

TEST_F(Label_field_values_test, a_row_of_a_subtype_reads_that_subtypes_domain_and_default)
{
  open_layer("zoning_layer.json");
  import(R"({"attributes":{"OBJECTID":1,"Kind":2,"Use":1},"geometry":{"x":1,"y":1}},
            {"attributes":{"OBJECTID":2,"Kind":1,"Use":1},"geometry":{"x":2,"y":2}},
            {"attributes":{"OBJECTID":3,"Use":2},"geometry":{"x":3,"y":3}})");
  const struct {
    long long id;
    const char* field;
    const char* text;
  } cases[] = {
      {1, "Use", "Orchard"},     // subtype 2's own domain
      {1, "Floors", "1"},        // subtype 2's default
      {2, "Use", "Residential"}, // subtype 1 inherits the field's domain
      {2, "Floors", "5"},
      {3, "Use", "Commercial"}, // a null subtype is the default subtype 1
      {3, "Floors", "5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + " " + c.field);
    EXPECT_EQ(value_of(c.id, c.field, true).value_as_string(), c.text);
  }
}

TEST_F(Label_field_values_test, fields_without_a_text_form_are_refused)
{
  open_layer("blocks_layer.json");
  import(R"({"attributes":{"OBJECTID":1,"GlobalID":"{11111111-2222-4333-8444-555555555501}"},
             "geometry":{"x":1,"y":1}})");
  for (bool coded : {false, true}) {
    EXPECT_EQ(feature_cache_test::message_of([&] { value_of(1, "GlobalID", coded); }),
              "Geodatabase::Value_type default");
  }
  M::Variant out;
  EXPECT_THROW(M::row_value_to_variant(gdb::Row_value(std::vector<unsigned char>{1, 2}), out),
               Wexo_ostrel::Common::Not_implemented_exception);
  M::row_value_to_variant(gdb::Row_value(), out);
  EXPECT_TRUE(out.is_empty());
}

TEST_F(Label_field_values_test, a_coded_value_domain_is_read_once)
{
  open_layer("blocks_layer.json");
  import(R"({"attributes":{"OBJECTID":1,"Use":1},"geometry":{"x":1,"y":1}},
            {"attributes":{"OBJECTID":2,"Use":2},"geometry":{"x":2,"y":2}})");
  EXPECT_EQ(value_of(1, "Use", true).value_as_string(), "Residential");
  EXPECT_EQ(values_.domain_reads(), 1u);
  EXPECT_EQ(value_of(2, "Use", true).value_as_string(), "Commercial");
  EXPECT_EQ(values_.domain_reads(), 1u);
}

} // namespace
