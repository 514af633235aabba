// The record cursor over the search town: field texts and geometries
// against the table the town was written from, the envelope filter, the
// layout's answers for odd fields, the record caches, and indexes that
// lack a geometry storage or a reverse relationship.
#include "engine/record_cursor.h"
#include "engine/result_browsers.h"

#include "geometry/point.h"
#include "search_test_support.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geocoding;
using namespace search_test;

namespace {

std::shared_ptr<Record_cursor_impl> cursor_over(const std::shared_ptr<Data_manager>& dm)
{
  auto cursor = std::make_shared<Record_cursor_impl>();
  cursor->initialize(dm);
  return cursor;
}

} // namespace

TEST(Record_cursor, RecordsReadTheirFieldsAndPointsFromTheIndex)
{
  auto cursor = cursor_over(open_town());
  const auto& rows = town_rows();
  ASSERT_EQ(rows.size(), 19892u);
  EXPECT_EQ(cursor->field_count(), 6u);
  EXPECT_EQ(cursor->geometry_field(), 3u);

  std::mt19937 rng(213);
  std::vector<std::uint32_t> ids;
  for (int k = 0; k < 300; ++k)
    ids.push_back(static_cast<std::uint32_t>(rng() % rows.size()));
  cursor->set_search_result(Search_browser_vector::create(ids));
  std::shared_ptr<Database_record> record;
  std::size_t seen = 0;
  while (cursor->next(record)) {
    const Town_row& row = rows[record->get_id()];
    std::wstring text;
    ASSERT_TRUE(record->get_value(street, text));
    EXPECT_EQ(text, row.street);
    ASSERT_TRUE(record->get_value(city, text));
    EXPECT_EQ(text, row.city);
    ASSERT_TRUE(record->get_value(zip, text));
    EXPECT_EQ(text, row.zip);
    // A field stored as text, without a dictionary.
    ASSERT_TRUE(record->get_value(side, text));
    EXPECT_EQ(text, row.side);
    // A point has no path ends; asking makes the geometry the record then
    // keeps.
    Geometry::Point_2D first, last;
    EXPECT_FALSE(record->get_path_ends(first, last));
    std::shared_ptr<Geometry::Geometry> g;
    ASSERT_TRUE(record->get_geometry(g));
    const auto& point = dynamic_cast<const Geometry::Point&>(*g);
    EXPECT_EQ(point.get_x(), row.x);
    EXPECT_EQ(point.get_y(), row.y);
    // The in-place reads answer the same texts and geometry from the
    // record's own storage, leaving the scratch values alone.
    std::wstring scratch = L"unused";
    const std::wstring* view = record->get_value_view(street, scratch);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(*view, row.street);
    EXPECT_EQ(record->get_value_view(street, scratch), view);
    ASSERT_NE(record->get_value_view(side, scratch), nullptr);
    EXPECT_EQ(*record->get_value_view(side, scratch), row.side);
    EXPECT_EQ(scratch, L"unused");
    std::shared_ptr<Geometry::Geometry> unused;
    const std::shared_ptr<Geometry::Geometry>* held = record->get_geometry_view(unused);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->get(), g.get());
    EXPECT_FALSE(unused);
    ++seen;
  }
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(seen, static_cast<std::size_t>(std::unique(ids.begin(), ids.end()) - ids.begin()));
}

TEST(Record_cursor, OddFieldsAnswerByTheLayout)
{
  auto cursor = cursor_over(open_town());
  cursor->set_search_result(Search_browser_vector::create(std::vector<std::uint32_t>{7}));
  std::shared_ptr<Database_record> record;
  ASSERT_TRUE(cursor->next(record));
  struct Case {
    std::uint32_t field;
    bool answer;
    const wchar_t* text;
  } cases[] = {
      {shape, false, L"kept"}, // the geometry field has no text
      {alias, true, L""},      // inside the layout, no column holds it
      {6, false, L"kept"},     // past the layout
      {4000000000u, false, L"kept"},
  };
  for (const Case& c : cases) {
    std::wstring text = L"kept";
    EXPECT_EQ(record->get_value(c.field, text), c.answer) << c.field;
    EXPECT_EQ(text, c.text) << c.field;
    std::wstring scratch = L"kept";
    const std::wstring* view = record->get_value_view(c.field, scratch);
    EXPECT_EQ(view != nullptr, c.answer) << c.field;
    if (view) {
      EXPECT_EQ(*view, c.text) << c.field;
    }
    EXPECT_EQ(scratch, L"kept") << c.field;
  }
  std::shared_ptr<Geometry::Geometry> g;
  EXPECT_FALSE(cursor->get_geometry(19892, g));
  EXPECT_FALSE(g);
}

TEST(Record_cursor, RecordsReadEachFieldOnceAndOutliveTheirSearch)
{
  auto dm = std::make_shared<Partial_data_manager>(open_town());
  auto cursor = cursor_over(dm);
  cursor->set_search_result(Search_browser_vector::create(std::vector<std::uint32_t>{11, 12}));
  std::shared_ptr<Database_record> first, second;
  ASSERT_TRUE(cursor->next(first));
  ASSERT_TRUE(cursor->next(second));
  // The geometry number of each record was read by next().
  const int after_next = dm->reverse_->reads;
  std::wstring a, b;
  ASSERT_TRUE(first->get_value(street, a));
  ASSERT_TRUE(first->get_value(street, b));
  EXPECT_EQ(a, b);
  EXPECT_EQ(dm->reverse_->reads, after_next + 1);
  ASSERT_TRUE(first->get_value(side, a));
  ASSERT_TRUE(first->get_value(side, b));
  EXPECT_EQ(dm->reverse_->reads, after_next + 2);
  // The in-place read shares the one cache: once before, once after.
  ASSERT_NE(first->get_value_view(side, a), nullptr);
  ASSERT_NE(first->get_value_view(city, a), nullptr);
  ASSERT_TRUE(first->get_value(city, b));
  EXPECT_EQ(*first->get_value_view(city, a), b);
  EXPECT_EQ(dm->reverse_->reads, after_next + 3);

  std::shared_ptr<Geometry::Geometry> g0, g1, g2;
  const std::shared_ptr<Geometry::Geometry>* held = second->get_geometry_view(g0);
  ASSERT_NE(held, nullptr);
  ASSERT_TRUE(second->get_geometry(g1));
  ASSERT_TRUE(second->get_geometry(g2));
  EXPECT_EQ(g1.get(), g2.get());
  EXPECT_EQ(held->get(), g1.get());

  // A new search, and even the cursor's owner gone, leave the records able
  // to read.
  cursor->set_search_result(Search_browser_vector::create(std::vector<std::uint32_t>{1}));
  std::weak_ptr<Record_cursor_impl> alive = cursor;
  cursor.reset();
  EXPECT_FALSE(alive.expired());
  ASSERT_TRUE(second->get_value(city, a));
  EXPECT_EQ(a, town_rows()[12].city);
  first.reset();
  second.reset();
  EXPECT_TRUE(alive.expired());
}

TEST(Record_cursor, EnvelopeSkipsRecordsOutsideSilently)
{
  auto dm = open_town();
  auto cursor = cursor_over(dm);
  std::vector<std::uint32_t> all(town_rows().size());
  for (std::uint32_t i = 0; i < all.size(); ++i)
    all[i] = i;
  const auto storage = dm->get_geometry_storage(0);

  // A window over part of the town: exactly the records whose stored
  // extent meets it come back, in order, and next() is false only once the
  // ids are exhausted.
  const Geometry::Envelope window(502000.0, 4001000.0, 503000.0, 4002500.0);
  cursor->set_search_result(Search_browser_vector::create(all), window);
  const std::vector<std::uint32_t> inside = ids_of(*cursor);
  std::vector<std::uint32_t> expected;
  for (std::uint32_t i : all)
    if (storage->is_geometry_intersects(i, window))
      expected.push_back(i);
  EXPECT_EQ(inside, expected);
  EXPECT_GT(inside.size(), 100u);
  EXPECT_LT(inside.size(), all.size() / 2);

  // Far away: nothing, without an error.
  cursor->set_search_result(Search_browser_vector::create(all),
                            Geometry::Envelope(0.0, 0.0, 1.0, 1.0));
  EXPECT_TRUE(ids_of(*cursor).empty());

  // The plain form of set_search_result turns the filter off again.
  cursor->set_search_result(Search_browser_vector::create(all));
  EXPECT_EQ(ids_of(*cursor).size(), all.size());
  // reset() starts the same ids over.
  cursor->reset();
  EXPECT_EQ(ids_of(*cursor).size(), all.size());
}

TEST(Record_cursor, WithoutGeometryStorageNothingIsFilteredAndThereIsNoSpatialReference)
{
  auto town = open_town();
  EXPECT_TRUE(cursor_over(town)->get_spatial_reference());

  auto dm = std::make_shared<Partial_data_manager>(town);
  dm->hide_storages = true;
  auto cursor = cursor_over(dm);
  cursor->set_search_result(Search_browser_vector::create(std::vector<std::uint32_t>{3, 4, 5}),
                            Geometry::Envelope(0.0, 0.0, 1.0, 1.0));
  EXPECT_EQ(ids_of(*cursor), (std::vector<std::uint32_t>{3, 4, 5}));
  // No geometry to number, so nothing is read for it.
  EXPECT_EQ(dm->reverse_->reads, 0);
  EXPECT_EQ(what_of([&] { cursor->get_spatial_reference(); }), "Spatial reference is not defined");
  std::shared_ptr<Geometry::Geometry> g;
  EXPECT_FALSE(cursor->get_geometry(0, g));
  // Nor are there path ends to tell, for the cursor or its records.
  Geometry::Point_2D first, last;
  EXPECT_FALSE(cursor->get_polyline_ends(0, first, last));
  cursor->reset();
  std::shared_ptr<Database_record> record;
  ASSERT_TRUE(cursor->next(record));
  EXPECT_FALSE(record->get_path_ends(first, last));
}

TEST(Record_cursor, IndexWithoutReverseRelationshipIsRefused)
{
  auto dm = std::make_shared<Partial_data_manager>(open_town());
  dm->hide_reverse = true;
  EXPECT_EQ(what_of([&] { cursor_over(dm); }), "Cannot find geometry ID via reverse relationship");
}

TEST(Record_cursor, IdWithoutGeometryNumberIsAnError)
{
  auto cursor = cursor_over(open_town());
  // Past the reverse relationship's records: no geometry number to read.
  cursor->set_search_result(Search_browser_vector::create(std::vector<std::uint32_t>{0, 19892}));
  std::shared_ptr<Database_record> record;
  ASSERT_TRUE(cursor->next(record));
  EXPECT_EQ(what_of([&] { cursor->next(record); }),
            "Cannot find geometry ID via reverse relationship");
}
