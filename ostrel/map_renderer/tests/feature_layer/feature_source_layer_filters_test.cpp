// The display filter and the time filter of the feature source layer, as
// text and as rows kept by the drawing query.
#include "feature_layer_support.h"

#include "map_renderer/time_info.h"

#include <limits>

namespace feature_layer_test {
namespace {

// The two extreme values mark a bound as open. A clause leaves out the comparison for an open
// bound instead of comparing with a huge number.
constexpr std::int64_t open_start = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t open_end = std::numeric_limits<std::int64_t>::max();

// Instants and their Julian dates from Python:
//   int(datetime(2014,5,1,tzinfo=timezone.utc).timestamp()*1000) -> ms
//   ms / 86400000 + 2440587.5 -> day number
constexpr std::int64_t may_1 = 1398902400000; // 2456778.5
// Worked through: 1401580800000 / 86400000 is 16222 days, and 16222 + 2440587.5 gives 2456809.5.
constexpr std::int64_t jun_1 = 1401580800000; // 2456809.5

mr::Time_info time_info(const std::string& json_text)
{
  mr::Time_info info;
  info.initialize_(*json(json_text));
  return info;
}

// A row is kept when its span overlaps the extent, so the fields are compared crosswise: the row's
// end with the extent's start, and the row's start with the extent's end. Both comparisons are
// strict. A layer with a single time field uses it on both sides.
TEST(Feature_source_layer_filters, time_clause_texts)
{
  // Parentheses appear only when two comparisons are joined. A field name that is null or not a
  // string counts as absent, and with no field left the clause is empty. For the fractions, 11:59
  // is 43140000 ms into the day, or 0.4993055556 of it, which added to 2456778.5 gives
  // 2456778.9993055556.
  struct Case {
    const char* what;
    const char* info;
    std::int64_t start, end;
    const char* clause;
  } cases[] = {
      {"both fields", R"({"startTimeField":"START_T","endTimeField":"END_T"})", may_1, jun_1,
       "(END_T > 2456778.5) AND (START_T < 2456809.5)"},
      {"start field only", R"({"startTimeField":"TIME"})", may_1, jun_1,
       "(TIME > 2456778.5) AND (TIME < 2456809.5)"},
      {"end field only", R"({"endTimeField":"TIME","startTimeField":null})", may_1, jun_1,
       "(TIME > 2456778.5) AND (TIME < 2456809.5)"},
      {"lower bound only", R"({"startTimeField":"START_T","endTimeField":"END_T"})", may_1,
       open_end, "END_T > 2456778.5"},
      {"upper bound only", R"({"startTimeField":"START_T","endTimeField":"END_T"})", open_start,
       jun_1, "START_T < 2456809.5"},
      {"both bounds open", R"({"startTimeField":"START_T"})", open_start, open_end, ""},
      {"null field names", R"({"startTimeField":null,"endTimeField":7,"other":"X"})", may_1, jun_1,
       ""},
      // 11:59 and 12:01 on 1 May fall on two sides of a day's start.
      {"fractions of a day", R"({"startTimeField":"T"})", 1398945540000, 1398945660000,
       "(T > 2456778.9993055556) AND (T < 2456779.0006944444)"},
      {"names are quoted", R"({"startTimeField":"Start \"T\"","endTimeField":"end"})", may_1,
       open_end, "\"end\" > 2456778.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(time_info(c.info).get_time_extent_where(mr::Time_extent{c.start, c.end}), c.clause);
  }
  // A quote inside a field name is doubled and the whole name is then quoted, so Start "T" becomes
  // "Start ""T""".
  EXPECT_EQ(
      time_info(R"({"startTimeField":"Start \"T\""})").get_time_extent_where({open_start, jun_1}),
      "\"Start \"\"T\"\"\" < 2456809.5");
}

TEST(Feature_source_layer_filters, display_where_joins_the_time_part)
{
  Places places;
  auto layer = Feature_source_layer::create(nullptr);
  auto layer_json =
      places_with("timeInfo", R"({"startTimeField":"START_T","endTimeField":"END_T"})");
  // The time fields come from the layer's own JSON here, as the source was made from the plain
  // description.
  layer->initialize(places.source, layer_json, nullptr, nullptr);
  const mr::Time_extent may{may_1, jun_1};
  const std::string time = "(END_T > 2456778.5) AND (START_T < 2456809.5)";
  EXPECT_EQ(layer->get_display_where_(may), time);
  // A default time extent has both bounds open, so it adds no condition.
  EXPECT_EQ(layer->get_display_where_(mr::Time_extent{}), "");

  for (int round = 0; round < 2; ++round) {
    // Also the same text again asks for a redraw.
    layer->take_changed_();
    layer->set_display_where("POP > 1000");
    EXPECT_TRUE(layer->take_changed_());
  }
  EXPECT_EQ(layer->display_where(), "POP > 1000");
  // Each part gets its own parentheses, so an OR within the display filter could not change how
  // the time part applies.
  EXPECT_EQ(layer->get_display_where_(may), "(POP > 1000) AND (" + time + ")");
  EXPECT_EQ(layer->get_display_where_(mr::Time_extent{}), "POP > 1000");
  // Empty text removes the filter, and the time part then stands alone without the extra
  // parentheses.
  layer->set_display_where("");
  EXPECT_TRUE(layer->take_changed_());
  EXPECT_EQ(layer->display_where(), "");
  EXPECT_EQ(layer->get_display_where_(may), time);

  // Without time awareness the time part is left out.
  layer->set_time_aware(false);
  EXPECT_EQ(layer->get_display_where_(may), "");
}

TEST(Feature_source_layer_filters, rows_just_inside_and_outside_each_bound)
{
  // Row n lies at x = n; spans in Python milliseconds (see above).
  struct Row {
    long long id;
    std::int64_t start, end;
    bool kept;
  } rows[] = {
      {1, 1396310400000, 1398862800000, false}, // ends 30 Apr 13:00, before the extent
      {2, 1396310400000, 1398902460000, true},  // ends 1 May 00:01
      {3, 1401580740000, 1404172800000, true},  // starts 31 May 23:59
      {4, 1401580860000, 1404172800000, false}, // starts 1 Jun 00:01, after the extent
      {5, 1401541200000, 1404172800000, true},  // starts 31 May 13:00
      {6, 1398902400000, 1401580800000, true},  // the extent itself
  };
  // This time the source's description carries the time fields, and the layer is initialised
  // without JSON of its own.
  Places places(places_with("timeInfo", R"({"startTimeField":"START_T","endTimeField":"END_T"})"));
  std::vector<Place> page;
  for (const Row& r : rows)
    page.push_back(
        {r.id, double(r.id), 10,
         ", \"START_T\": " + std::to_string(r.start) + ", \"END_T\": " + std::to_string(r.end)});
  places.import(page);
  auto layer = Feature_source_layer::create(nullptr);
  layer->initialize(places.source, nullptr);

  Keeping_queue queue;
  auto drawing = std::make_shared<mr::Canvas_layer::Render_properties>();
  drawing->time_extent_start = may_1;
  drawing->time_extent_end = jun_1;
  // The envelope takes in all six points, x from 1 to 6 at y = 10, so a missing row can only have
  // been dropped by the time filter.
  layer->load_items_for_display_(queue, drawing, {geo::Envelope_2D(-100, -100, 100, 100)});
  std::vector<long long> drawn;
  for (const auto& item : queue.posted) {
    geo::Envelope_2D e;
    item->geometry->query_envelope(e);
    drawn.push_back(static_cast<long long>(e.xmin));
  }
  std::vector<long long> expected;
  for (const Row& r : rows)
    if (r.kept)
      expected.push_back(r.id);
  // The order of drawing is not under test, so the ids are sorted to match the ascending table.
  // Rows 2, 3, 5 and 6 are expected.
  std::sort(drawn.begin(), drawn.end());
  EXPECT_EQ(drawn, expected);
}

} // namespace
} // namespace feature_layer_test
