// The spatial filter value: its defaults, and copies that stay apart when
// either side changes afterwards (also a moved-from filter, which reads as
// the defaults and takes new values).
#include "qt_api/spatial_filter.h"

#include "qt_api/geometry/point.h"

#include <gtest/gtest.h>

using Gavlin::Point;
using Gavlin::SpatialFilter;
using Gavlin::SpatialRelationship;

TEST(Spatial_filter, starts_empty_with_contains)
{
  const SpatialFilter filter;
  EXPECT_TRUE(filter.geometry().isEmpty());
  EXPECT_EQ(filter.spatialRelationship(), SpatialRelationship::Contains);
}

TEST(Spatial_filter, copies_keep_their_values_when_the_source_changes)
{
  Point point(1, 2);
  SpatialFilter filter(point, SpatialRelationship::Touches);
  point.setXY(5, 6); // the filter holds its own geometry
  SpatialFilter copy(filter);
  SpatialFilter assigned;
  assigned = filter;

  filter.setGeometry(Point(9, 9));
  filter.setSpatialRelationship(SpatialRelationship::Within);
  for (const SpatialFilter* other : {&copy, &assigned}) {
    EXPECT_EQ(Point(other->geometry()).x(), 1);
    EXPECT_EQ(Point(other->geometry()).y(), 2);
    EXPECT_EQ(other->spatialRelationship(), SpatialRelationship::Touches);
  }
  EXPECT_EQ(Point(filter.geometry()).x(), 9);
  EXPECT_EQ(filter.spatialRelationship(), SpatialRelationship::Within);

  SpatialFilter moved(std::move(copy));
  EXPECT_EQ(moved.spatialRelationship(), SpatialRelationship::Touches);
  EXPECT_TRUE(copy.geometry().isEmpty()); // NOLINT(bugprone-use-after-move): the defaults
  EXPECT_EQ(copy.spatialRelationship(), SpatialRelationship::Contains);
  copy.setSpatialRelationship(SpatialRelationship::Crosses);
  EXPECT_EQ(copy.spatialRelationship(), SpatialRelationship::Crosses);
  EXPECT_EQ(moved.spatialRelationship(), SpatialRelationship::Touches);
}
