// A source stored in WGS 84 shown in a Web Mercator and in a Robinson map:
// where its rows are drawn (against PROJ's places in
// tests/data/feature_layer/projected_places.txt), which rows the map's
// areas find (across the 180th meridian, around a pole, off the earth),
// hit tests at projected places, the areas the layer redraws and bounds,
// the label side's rows, the systems the layer still refuses, and the
// projection replaced while other threads draw with it.
#include "feature_layer_support.h"

#include "../labels/labelable_fakes.h"

#include "feature_layer/source_projection.h"
#include "map_renderer/feature_layer_label_data_source.h"
#include "map_renderer/geometry_spatial_reference.h"
#include "map_renderer/hit_testable.h"
#include "map_renderer/label_extent_2d.h"
#include "map_renderer/map.h"

#include "labeling/feature_data.h"

#include "geometry/multi_path.h"
#include "geometry/point.h"
#include "geometry/spatial_reference_precision_descriptor.h"

#include <algorithm>
#include <cstdlib>
#include <future>
#include <map>

namespace feature_layer_test {
namespace {

using map_renderer_test::Fake_spatial_reference;
using mr::Feature_layer_label_data_source;
namespace Labeling = Wexo_ostrel::Labeling;

const char* const robinson_wkt =
    "PROJCS[\"World_Robinson\",GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\","
    "SPHEROID[\"WGS_1984\",6378137.0,298.257223563]],PRIMEM[\"Greenwich\",0.0],"
    "UNIT[\"Degree\",0.0174532925199433]],PROJECTION[\"Robinson\"],"
    "PARAMETER[\"False_Easting\",0.0],PARAMETER[\"False_Northing\",0.0],"
    "PARAMETER[\"Central_Meridian\",0.0],UNIT[\"Meter\",1.0]]";

enum class Projection { mercator, robinson };

struct Place {
  double lon, lat;
  geo::Point_2D mercator, robinson;
  geo::Point_2D in(Projection p) const { return p == Projection::mercator ? mercator : robinson; }
};

const std::map<std::string, Place>& places()
{
  static const std::map<std::string, Place> read = [] {
    std::map<std::string, Place> all;
    std::istringstream lines(read_fixture("projected_places.txt"));
    std::string line;
    while (std::getline(lines, line)) {
      if (line.empty() || line[0] == '#')
        continue;
      std::istringstream words(line);
      std::string name, mx, my;
      Place p{};
      words >> name >> p.lon >> p.lat >> mx >> my >> p.robinson.x >> p.robinson.y;
      p.mercator =
          mx == "-" ? geo::Point_2D(NAN, NAN) : geo::Point_2D(std::stod(mx), std::stod(my));
      all[name] = p;
    }
    return all;
  }();
  return read;
}

geo::Point_2D at(const std::string& name, Projection p)
{
  return places().at(name).in(p);
}

std::shared_ptr<mr::Spatial_reference> map_reference(Projection p)
{
  return mr::as_map_spatial_reference(p == Projection::mercator
                                          ? geo::Spatial_reference::create(3857)
                                          : geo::Spatial_reference::create(robinson_wkt));
}

std::string ring(double x0, double y0, double x1, double y1)
{
  auto corner = [](double x, double y) {
    return "[" + std::to_string(x) + ", " + std::to_string(y) + "]";
  };
  return "[[" + corner(x0, y0) + ", " + corner(x0, y1) + ", " + corner(x1, y1) + ", " +
         corner(x1, y0) + ", " + corner(x0, y0) + "]]";
}

// Europe, both sides of the 180th meridian in the south Pacific, and a cap
// around the south pole.
enum Region : long long { europe = 1, east = 2, west = 3, antarctic = 4 };

// A page for a source in WGS 84, or (named_reference false) in a system the
// page cannot name.
std::string regions_page(bool named_reference)
{
  const struct {
    Region id;
    const char* name;
    std::string rings;
  } rows[] = {{europe, "Europe", ring(10, 40, 20, 50)},
              {east, "East", ring(170, -20, 180, -10)},
              {west, "West", ring(-180, -20, -170, -10)},
              {antarctic, "Antarctic", ring(-180, -90, 180, -80)}};
  std::string text = std::string("{\"objectIdFieldName\": \"OBJECTID\", ") +
                     (named_reference ? "\"spatialReference\": {\"wkid\": 4326}, " : "") +
                     "\"features\": [";
  for (const auto& row : rows) {
    if (row.id != europe)
      text += ",";
    text += "{\"attributes\": {\"OBJECTID\": " + std::to_string(row.id) + ", \"NAME\": \"" +
            row.name + "\"}, \"geometry\": {\"rings\": " + row.rings + "}}";
  }
  return text + "], \"exceededTransferLimit\": false}";
}

// The regions' layer on a running map of the given system, the whole
// world in view.
struct Regions_on_map {
  explicit Regions_on_map(
      std::shared_ptr<mr::Spatial_reference> map_sr,
      std::shared_ptr<geo::Spatial_reference> source_sr = geo::Spatial_reference::create(4326))
      : running(std::move(map_sr))
  {
    const bool named = source_sr->get_coordinate_system_type() != geo::Spatial_reference::local;
    auto description = json(read_fixture("regions_layer.json"));
    if (!named)
      description->remove_pair("extent");
    cache->insert_feature_source(description, 0, std::move(source_sr));
    source = cache->get_feature_sources().at(0);
    common::JSON_parser parser(regions_page(named));
    source->import_rows(parser, false);
    layer->initialize(source, nullptr);
    running.map->add_layer(layer);
    // The whole world in view, at about 34 km a pixel.
    running.map->set_size(1280, 960);
    running.map->set_extent(geo::Envelope_2D(-2.2e7, -1.65e7, 2.2e7, 1.65e7));
    running.map->on_pulse_();
    layer->take_update_envelope_();
    layer->take_changed_();
  }
  explicit Regions_on_map(Projection p) : Regions_on_map(map_reference(p)) {}

  // The rows drawn for the map area, by id, with their drawn envelopes.
  std::map<long long, geo::Envelope_2D> drawn(const geo::Envelope_2D& area)
  {
    Keeping_queue queue;
    layer->load_items_for_display_(queue, std::make_shared<mr::Canvas_layer::Render_properties>(),
                                   {area});
    std::map<long long, geo::Envelope_2D> ids;
    for (const auto& item : queue.posted) {
      geo::Envelope_2D e;
      item->geometry->query_envelope(e);
      // The regions do not share a corner: the south-west one tells them apart.
      ids[id_of(e)] = e;
    }
    return ids;
  }
  long long id_of(const geo::Envelope_2D& e) const
  {
    for (const Region r : {europe, east, west, antarctic})
      if (std::abs(e.xmin - envelope_of(r).xmin) < 1e3 &&
          std::abs(e.ymax - envelope_of(r).ymax) < 1e3)
        return r;
    return -1;
  }
  geo::Envelope_2D envelope_of(Region r) const { return expected.at(r); }

  std::shared_ptr<Feature_cache> cache = Feature_cache::create();
  std::shared_ptr<Feature_cache::Feature_source> source;
  map_renderer_test::Running_map running;
  std::shared_ptr<Feature_source_layer> layer = Feature_source_layer::create(nullptr);
  std::map<long long, geo::Envelope_2D> expected;
};

// Where PROJ puts each region: the envelope of its projected corners
// (parallels are straight in both projections and the corners are the
// extreme points); for the cap its top edge and, in Robinson, the pole
// line, which has no place in Web Mercator.
std::map<long long, geo::Envelope_2D> expected_envelopes(Projection p)
{
  auto box = [p](std::initializer_list<const char*> names) {
    geo::Envelope_2D e;
    e.set_empty();
    for (const char* n : names)
      e.merge(at(n, p));
    return e;
  };
  std::map<long long, geo::Envelope_2D> e;
  e[europe] = box({"europe_sw", "europe_nw", "europe_se", "europe_ne"});
  e[east] = box({"east_sw", "east_nw", "east_se", "east_ne"});
  e[west] = box({"west_sw", "west_nw", "west_se", "west_ne"});
  e[antarctic] = p == Projection::robinson ? box({"antarctic_w", "antarctic_e", "south_pole"})
                                           : box({"antarctic_w", "antarctic_e"});
  return e;
}

struct Case {
  const char* name;
  Projection projection;
};

class Projected_regions : public ::testing::TestWithParam<Case> {
protected:
  Projected_regions() : m(GetParam().projection)
  {
    m.expected = expected_envelopes(GetParam().projection);
  }
  Projection p() const { return GetParam().projection; }
  geo::Envelope_2D world() const
  {
    // The whole world of either projection with room around it.
    return geo::Envelope_2D(-2.2e7, -2.2e7, 2.2e7, 2.2e7);
  }
  Regions_on_map m;
};

TEST_P(Projected_regions, the_layer_is_shown_projected)
{
  EXPECT_EQ(m.layer->spatial_reference_status(), mr::Layer::supported);
  EXPECT_TRUE(m.layer->draws_projected());
}

TEST_P(Projected_regions, rows_are_drawn_where_proj_puts_them)
{
  const auto drawn = m.drawn(world());
  ASSERT_EQ(drawn.size(), 4u);
  // A metre in Web Mercator. Robinson is a table of the projection's
  // author, and the engine's reading of it stretches y by 2.4e-5 against
  // PROJ's (200 m at the poles, 114 m at 45 degrees; x agrees to the
  // metre). The cap's pole side is clipped below the pole in Web Mercator.
  const double tolerance = p() == Projection::mercator ? 1.0 : 250.0;
  for (const Region r : {europe, east, west, antarctic}) {
    SCOPED_TRACE(r);
    ASSERT_EQ(drawn.count(r), 1u);
    const geo::Envelope_2D& got = drawn.at(r);
    const geo::Envelope_2D want = m.envelope_of(r);
    EXPECT_NEAR(got.xmin, want.xmin, tolerance);
    EXPECT_NEAR(got.xmax, want.xmax, tolerance);
    EXPECT_NEAR(got.ymax, want.ymax, tolerance);
    if (r == antarctic && p() == Projection::mercator)
      EXPECT_LT(got.ymin, at("near_pole", p()).y + 1e6);
    else
      EXPECT_NEAR(got.ymin, want.ymin, tolerance);
  }
}

TEST_P(Projected_regions, map_areas_find_the_rows_that_reach_into_them)
{
  auto around = [&](const char* name, double half) {
    const geo::Point_2D c = at(name, p());
    return geo::Envelope_2D(c.x - half, c.y - half, c.x + half, c.y + half);
  };
  const geo::Point_2D east_edge = at("east_ne", p());
  const struct {
    const char* what;
    geo::Envelope_2D area;
    std::vector<long long> must, must_not;
  } cases[] = {
      {"a small area in Europe", around("in_europe", 1e5), {europe}, {east, west, antarctic}},
      {"the Gulf of Guinea, in no region",
       around("gulf_of_guinea", 1e5),
       {},
       {europe, east, west, antarctic}},
      // Reaching past the world's eastern edge into the next copy.
      {"across the 180th meridian",
       geo::Envelope_2D(east_edge.x - 5e5, east_edge.y - 5e5, east_edge.x + 1.5e6,
                        east_edge.y + 1e5),
       {east},
       {europe, antarctic}},
      {"around the south pole", around("near_pole", 2e6), {antarctic}, {europe, east, west}},
      {"off the earth, beyond the north pole",
       geo::Envelope_2D(-1e6, 2.5e7, 1e6, 3e7),
       {},
       {europe, east, west, antarctic}},
      {"a view larger than the world", world(), {europe, east, west, antarctic}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::map<long long, geo::Envelope_2D> drawn;
    ASSERT_NO_THROW(drawn = m.drawn(c.area));
    for (long long id : c.must)
      EXPECT_EQ(drawn.count(id), 1u) << "row " << id << " missing";
    for (long long id : c.must_not)
      EXPECT_EQ(drawn.count(id), 0u) << "row " << id << " found";
  }
}

// A 10-pixel square around the map point.
std::shared_ptr<geo::Multi_path> square_at(const mr::Map& map, const geo::Point_2D& p)
{
  auto display = map.copy_display_properties();
  geo::Point_2D lo, hi;
  display->query_north_aligned_visible_bounds(lo, hi);
  const double upp = display->units_per_pixel();
  return mr::Hit_testable::construct_rect(geo::Point_2D((p.x - lo.x) / upp, (hi.y - p.y) / upp), 10,
                                          10);
}

TEST_P(Projected_regions, hit_tests_at_projected_places_answer_the_source_ids)
{
  const struct {
    const char* place;
    std::vector<std::int64_t> hits;
  } cases[] = {
      {"in_europe", {europe}},    {"in_east", {east}},    {"in_west", {west}},
      {"near_pole", {antarctic}}, {"gulf_of_guinea", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.place);
    EXPECT_EQ(m.layer->hit_test(square_at(*m.running.map, at(c.place, p())), 0), c.hits);
  }
  // The source's place itself, unprojected, is ocean in the map.
  const Place& europe_place = places().at("in_europe");
  EXPECT_EQ(m.layer->hit_test(
                square_at(*m.running.map, geo::Point_2D(europe_place.lon, europe_place.lat)), 0),
            std::vector<std::int64_t>{});
}

TEST_P(Projected_regions, bounds_and_redrawn_areas_are_in_map_coordinates)
{
  // The selection's bounds hold the projected region (and its outline).
  const geo::Envelope_2D bounds = [&] {
    const auto connection = m.source->lock_connection();
    return m.layer->get_bounds_(nullptr, {europe}, false);
  }();
  EXPECT_TRUE(bounds.contains(m.envelope_of(europe))) << bounds.xmin << " " << bounds.ymin;
  EXPECT_LT(bounds.get_width(), m.envelope_of(europe).get_width() * 1.1);

  // A row changed in the source redraws where the map shows it.
  m.layer->on_rows_changed_({{europe, Change_type::updated}}, geo::Envelope(10, 40, 20, 50));
  const geo::Envelope_2D redrawn = m.layer->take_update_envelope_();
  EXPECT_TRUE(redrawn.contains(at("in_europe", p())));
  EXPECT_FALSE(redrawn.contains(geo::Point_2D(15, 45)));
}

TEST_P(Projected_regions, labels_read_the_rows_of_a_map_area_in_map_coordinates)
{
  geo::Envelope_2D full;
  ASSERT_TRUE(m.layer->label_full_extent_(full));
  EXPECT_TRUE(full.contains(at("in_east", p())));
  EXPECT_TRUE(full.contains(at("in_west", p())));

  Feature_layer_label_data_source labels(m.layer);
  const auto cls = labelable_fakes::make_class("[NAME]");
  auto pass = [&](const geo::Envelope_2D& area) {
    labels.set_query(*cls, mr::Label_extent_2D(area, geo::Envelope_2D(), 1000, 1, 0, 0), {},
                     nullptr);
    std::vector<Labeling::Feature_parts<2>> out;
    Labeling::Feature_parts<2> feature;
    while (labels.get_next_feature(feature))
      out.push_back(feature);
    return out;
  };
  // A small map area in Europe: the European row, its ring where the map
  // draws it.
  const geo::Point_2D c = at("in_europe", p());
  const auto found = pass(geo::Envelope_2D(c.x - 1e5, c.y - 1e5, c.x + 1e5, c.y + 1e5));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].get_id().object_id, europe);
  EXPECT_EQ(found[0].get_text(), "Europe");
  geo::Envelope_2D ring;
  ring.set_empty();
  for (const auto& part : found[0].parts())
    for (const auto& point : part)
      ring.merge(point.x, point.y);
  const geo::Envelope_2D want = m.envelope_of(europe);
  EXPECT_NEAR(ring.xmin, want.xmin, 1.0);
  EXPECT_NEAR(ring.xmax, want.xmax, 1.0);
  // The same numbers read as longitudes and latitudes hold no row.
  EXPECT_TRUE(pass(geo::Envelope_2D(10, 40, 20, 50)).empty());
}

// What the layer asks its application for: the rows of the area in the
// source's own system, which is what a source fetches its rows in.
class Last_request : public Feature_source_layer::Request_data_callback {
public:
  void on_request_data(const std::deque<std::int64_t>& got_ids,
                       const geo::Envelope_2D& got_envelope, double) override
  {
    ids.assign(got_ids.begin(), got_ids.end());
    envelope = got_envelope;
    ++calls;
  }
  std::vector<std::int64_t> ids;
  geo::Envelope_2D envelope;
  int calls = 0;
};

TEST_P(Projected_regions, row_requests_name_the_area_in_the_source_system)
{
  auto requests = std::make_shared<Last_request>();
  m.layer->set_request_data_callback(requests);
  const geo::Point_2D c = at("in_europe", p());
  m.layer->request_rows_(geo::Envelope_2D(c.x - 1e5, c.y - 1e5, c.x + 1e5, c.y + 1e5), 1e6);
  ASSERT_EQ(requests->calls, 1);
  EXPECT_EQ(requests->ids, std::vector<std::int64_t>{europe});
  EXPECT_TRUE(requests->envelope.contains(geo::Point_2D(15, 45)));
  EXPECT_LT(requests->envelope.get_width(), 5.0);
  // An area off Robinson's earth asks for nothing. (Web Mercator's earth
  // goes on north towards the pole.)
  if (p() == Projection::robinson) {
    m.layer->request_rows_(geo::Envelope_2D(-1e6, 9e6, 1e6, 1e7), 1e6);
    EXPECT_EQ(requests->calls, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Feature_source_layer_projection, Projected_regions,
                         ::testing::Values(Case{"web_mercator", Projection::mercator},
                                           Case{"robinson", Projection::robinson}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return info.param.name;
                         });

TEST(Feature_source_layer_projection, an_equivalent_map_draws_the_rows_as_stored)
{
  Regions_on_map m(std::make_shared<Fake_spatial_reference>(4326, "GCS_WGS_1984"));
  EXPECT_EQ(m.layer->spatial_reference_status(), mr::Layer::equivalent);
  EXPECT_FALSE(m.layer->draws_projected());
  m.expected = {{europe, geo::Envelope_2D(10, 40, 20, 50)}};
  const auto drawn = m.drawn(geo::Envelope_2D(0, 30, 30, 60));
  ASSERT_EQ(drawn.size(), 1u);
  const geo::Envelope_2D& e = drawn.begin()->second;
  EXPECT_NEAR(e.xmin, 10, 1e-9);
  EXPECT_NEAR(e.ymin, 40, 1e-9);
  EXPECT_NEAR(e.xmax, 20, 1e-9);
  EXPECT_NEAR(e.ymax, 50, 1e-9);
}

// The map's reference reaches the projection as it is: a reference with a
// precision of its own (its code alone makes the plain one) and one under a
// superseded code are what the layer projects into and what the map hands
// back, never a reference rebuilt from the code or the text.
TEST(Feature_source_layer_projection, the_layer_projects_into_the_maps_own_reference)
{
  const auto mercator = geo::Spatial_reference::create(3857);
  geo::Spatial_reference_precision_descriptor precision;
  mercator->query_precision_descriptor(precision);
  precision.set_tolerance(geo::Vertex_description::enum_xy, 0.5);
  const auto own_precision =
      geo::Spatial_reference::create_with_new_precision(*mercator, precision);
  ASSERT_FALSE(own_precision->equals(*geo::Spatial_reference::create(own_precision->get_ID())));
  const std::shared_ptr<geo::Spatial_reference> cases[] = {own_precision,
                                                           geo::Spatial_reference::create(102100)};
  for (const auto& sr : cases) {
    SCOPED_TRACE(sr->get_ID());
    Regions_on_map m(mr::as_map_spatial_reference(sr));
    EXPECT_EQ(mr::geometry_reference_of(m.running.map->spatial_reference()), sr);
    ASSERT_TRUE(m.layer->draws_projected());
    const auto projection =
        std::dynamic_pointer_cast<const mr::Source_projection>(m.layer->row_projection());
    ASSERT_NE(projection, nullptr);
    EXPECT_EQ(projection->map_geometry_reference(), sr);
    m.expected = expected_envelopes(Projection::mercator);
    EXPECT_EQ(m.drawn(geo::Envelope_2D(0, 4e6, 3e6, 7e6)).count(europe), 1u);
  }
}

TEST(Feature_source_layer_projection, a_map_system_the_engine_cannot_reach_is_refused_as_before)
{
  // No id and a text that names no coordinate system: nothing to project
  // into, so the layer is not shown.
  Regions_on_map m(std::make_shared<Fake_spatial_reference>(0, "a sketch of the floor plan"));
  EXPECT_EQ(m.layer->spatial_reference_status(), mr::Layer::not_supported);
  EXPECT_FALSE(m.layer->draws_projected());
}

TEST(Feature_source_layer_projection, the_projection_is_replaced_while_rows_are_drawn_and_bounded)
{
  // Mesa's own worker threads stay out of the picture.
  setenv("LP_NUM_THREADS", "0", 0);
  Regions_on_map m(Projection::mercator);
  m.expected = expected_envelopes(Projection::mercator);
  constexpr int rounds = 40;
  // Each new binding verifies the layer again and makes a new projection.
  auto rebinding = [&] {
    for (int i = 0; i < rounds; ++i) {
      m.running.map->remove_layer(m.running.map->layer_count() - 1);
      m.running.map->add_layer(m.layer);
      m.running.map->on_pulse_();
    }
  };
  auto drawing = [&] {
    for (int i = 0; i < rounds; ++i) {
      const auto drawn = m.drawn(geo::Envelope_2D(-2.2e7, -2.2e7, 2.2e7, 2.2e7));
      // Drawn as stored only while unverified; never half of each.
      if (!drawn.empty() && drawn.count(-1) == 0) {
        EXPECT_EQ(drawn.size(), 4u);
      }
    }
  };
  auto bounding = [&] {
    for (int i = 0; i < rounds; ++i) {
      m.layer->select_rows({europe, east}, false);
      m.layer->unselect_all_rows();
      (void)m.layer->row_projection();
    }
  };
  std::vector<std::future<void>> runs;
  runs.push_back(std::async(std::launch::async, rebinding));
  runs.push_back(std::async(std::launch::async, drawing));
  runs.push_back(std::async(std::launch::async, bounding));
  for (auto& run : runs)
    ASSERT_EQ(run.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  m.running.map->on_pulse_();
  EXPECT_TRUE(m.layer->draws_projected());
}

} // namespace
} // namespace feature_layer_test
