// The on-device tests' network: route solving's located town (a 20 x 20
// street grid in Web Mercator metres, Minutes and two other costs, the
// Oneway and three avoid restrictions, the Level hierarchy, one-way
// streets in every third row), with its Scaled cost in metres as the
// directions length, stored in the catalog of a new geodatabase file, with
// the index files beside it, so that a LocalRouteTask opens it by path and
// name as an application would.
#pragma once

// Route solving's fixtures read their index files from their own module's
// data folder, which this program's paths name TREVAN_TEST_DATA.
#include "test_data_dir.h"
#undef GAVLIN_TEST_DATA_DIR
#define GAVLIN_TEST_DATA_DIR TREVAN_TEST_DATA

#include "located_network_fixture.h"

#include "qt_api/geometry/point.h"
#include "qt_api/local_route_task.h"
#include "qt_api/local_route_task_parameters.h"
#include "qt_api/spatial_reference.h"
#include "qt_api/stop_graphic.h"
#include "qt_api/tn_features_as_feature.h"

#include <QList>
#include <QString>

#include <memory>

namespace local_route_test {

class Local_network_test : public route_test::Located_network_test {
protected:
  void SetUp() override
  {
    Located_network_test::SetUp();
    copy_town_index("Town_ND");
    catalog().create_item({Wexo_ostrel::Geodatabase::Item_type::network_dataset_item_type, "Town_ND"},
                          town_with_lengths(), nullptr);
    database_ = QString::fromStdString(path("catalog.geodatabase"));
  }

  // The located town with a length for its directions (its evaluated
  // Scaled cost read as metres); the stored network document carries both,
  // so directions report distances.
  static route_test::Definition town_with_lengths()
  {
    using Definition = route_test::Definition;
    Definition definition = located_town(true, [](std::vector<Definition::Attribute>& attributes) {
      route_test::attribute_named(attributes, "Scaled").units = Definition::Attribute_units::meters;
    });
    Definition::Directions directions;
    directions.length_attribute_name = "Scaled";
    definition.set_directions(directions);
    return definition;
  }

  static Gavlin::SpatialReference mercator_sr() { return Gavlin::SpatialReference(route_test::network_code); }
  // A point in the network's reference at junction (row, column), moved
  // by (dx, dy) metres.
  static Gavlin::Point at_junction(int row, int column, double dx = 0.0, double dy = 0.0)
  {
    const auto xy = route_test::junction_xy(row, column);
    return Gavlin::Point(xy.first + dx, xy.second + dy, mercator_sr());
  }

  std::unique_ptr<Gavlin::LocalRouteTask> open_task(bool concurrent = true)
  {
    return std::make_unique<Gavlin::LocalRouteTask>(database_, QStringLiteral("Town_ND"), concurrent);
  }

  QString database_;
};

} // namespace local_route_test
