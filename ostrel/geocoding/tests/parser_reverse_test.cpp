// The reverse search over the generated search town (points in a metre
// projection), against a scan of its reference table: the nearest record
// within the distance, a record exactly at the distance included.
#include "parser_test_support.h"
#include "search_test_support.h"

#include "engine/database_record.h"

#include "geometry/point.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

namespace Wexo_ostrel {
namespace Geocoding {
namespace {

struct Town_locator {
  parser_test::Locator l;
  std::unique_ptr<Parser> parser;
  Town_locator()
  {
    l.config->mapping_schema().reverse_geocodings["Address"].searches_index = true;
    parser = std::make_unique<Parser>(l.config, search_test::open_town());
  }

  // The record id and distance of the answer; none when there is none.
  std::pair<std::uint32_t, double> nearest(double x, double y, double search, double max)
  {
    Candidate_list out;
    parser->find_location(Geometry::Point(x, y), search, max, "Address", out);
    if (out.empty())
      return {Parser::none, 0.0};
    EXPECT_EQ(out.size(), 1u);
    const auto& g = static_cast<const Geometry::Point&>(*out[0]->get_geometry());
    return {out[0]->get_record()->get_id(), std::hypot(g.get_x() - x, g.get_y() - y)};
  }
};

TEST(Parser_reverse, nearest_town_record_against_a_scan)
{
  Town_locator town;
  const auto& rows = search_test::town_rows();
  std::ifstream in(index_test::data_path("search_town_reverse.txt"));
  std::string line;
  int answered = 0;
  int queries = 0;
  while (std::getline(in, line)) {
    std::istringstream q(line);
    double x = 0, y = 0, radius = 0;
    q >> x >> y >> radius;
    // Only the nearest within the smaller distance counts, even though the
    // search reaches further.
    const double max = radius / 2;
    double best = std::numeric_limits<double>::infinity();
    for (const auto& row : rows)
      best = std::min(best, std::hypot(row.x - x, row.y - y));
    const auto found = town.nearest(x, y, radius, max);
    ++queries;
    if (best <= max) {
      ++answered;
      ASSERT_NE(found.first, Parser::none) << line;
      EXPECT_DOUBLE_EQ(found.second, best) << line;
      const auto& row = rows.at(found.first);
      EXPECT_DOUBLE_EQ(std::hypot(row.x - x, row.y - y), best) << line;
    } else {
      EXPECT_EQ(found.first, Parser::none) << line;
    }
  }
  EXPECT_GT(queries, 0);
  EXPECT_GT(answered, 0);
}

TEST(Parser_reverse, a_record_exactly_at_the_distance_is_found)
{
  Town_locator town;
  const auto& row = search_test::town_rows().at(10);
  // Straight east of the record by 3 m: the distance is exactly 3.
  const auto at = town.nearest(row.x + 3.0, row.y, 3.0, 3.0);

  if (at.first != Parser::none) {
    EXPECT_DOUBLE_EQ(at.second, 3.0);
  } else {
    ADD_FAILURE() << "the record at the distance was not found";
  }
  const auto beyond = town.nearest(row.x + 3.0, row.y, 3.0, 2.999);
  EXPECT_TRUE(beyond.first == Parser::none || beyond.second <= 2.999);
}

} // namespace
} // namespace Geocoding
} // namespace Wexo_ostrel
