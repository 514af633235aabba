// The segment buffer: which member is current after each fill, what copies
// and releases hand over, and that members keep their contents between uses.
#include "geometry/segment_buffer.h"

#include "geometry/geometry_exception.h"
#include "thrown_message.h"

#include <gtest/gtest.h>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geometry;
using Geom = Wexo_ostrel::Geometry::Geometry;

TEST(Segment_buffer, kinds_and_refused_types)
{
  Segment_buffer buffer;
  EXPECT_EQ(buffer.get(), nullptr);
  Line* line = buffer.create_line();
  line->set_start_xy(1, 2);
  line->set_end_xy(3, 4);
  buffer.create(Geom::enum_elliptic_arc);
  EXPECT_EQ(buffer.get()->get_geometry_type(), Geom::enum_elliptic_arc);
  // Back to the line: the same object, still holding the first fill.
  buffer.create(Geom::enum_line);
  EXPECT_EQ(buffer.get(), line);
  EXPECT_EQ(line->get_start_xy(), Point_2D(1, 2));
  buffer.create(Geom::enum_bezier);
  EXPECT_EQ(buffer.get()->get_geometry_type(), Geom::enum_bezier);

  for (Geom::Geometry_type t : {Geom::enum_polyline, Geom::enum_point, Geom::enum_unknown}) {
    SCOPED_TRACE(t);
    EXPECT_EQ(thrown_message([&] { buffer.create(t); }), "Segment_buffer::create");
    EXPECT_EQ(buffer.get()->get_geometry_type(), Geom::enum_bezier); // unchanged
  }
  EXPECT_THROW(buffer.create(Geom::enum_polyline), Common::Invalid_argument_exception);
}

TEST(Segment_buffer, copies_and_releases)
{
  Segment_buffer bezier;
  const Point_2D controls[] = {{0, 0}, {1, 2}, {3, 2}, {4, 0}};
  Cubic_bezier(controls).copy_to(*bezier.create_cubic_bezier());
  // A copy's current segment is its own member, equal and independent.
  Segment_buffer copy(bezier);
  ASSERT_NE(copy.get(), nullptr);
  EXPECT_NE(copy.get(), bezier.get());
  EXPECT_TRUE(copy.get()->equals(*bezier.get()));
  copy.get()->set_start_xy(-1, -1);
  EXPECT_EQ(bezier.get()->get_start_xy(), Point_2D(0, 0));

  // An empty source empties the destination, whose members stay as they were.
  Segment_buffer target;
  Line* line = target.create_line();
  line->set_start_xy(5, 5);
  Segment_buffer().copy_to(target);
  EXPECT_EQ(target.get(), nullptr);
  EXPECT_EQ(target.create_line()->get_start_xy(), Point_2D(5, 5));
  target = bezier;
  EXPECT_EQ(target.get()->get_geometry_type(), Geom::enum_bezier);
  // Self-assignment changes nothing.
  Segment_buffer& same = target;
  target = same;
  EXPECT_TRUE(target.get()->equals(*bezier.get()));

  // Released: the buffer is empty, and the released segment keeps its values
  // when the buffer is filled again.
  std::shared_ptr<Segment> released = bezier.release_segment();
  EXPECT_EQ(bezier.get(), nullptr);
  ASSERT_TRUE(released);
  EXPECT_EQ(released->get_geometry_type(), Geom::enum_bezier);
  bezier.create_cubic_bezier()->set_start_xy(9, 9);
  EXPECT_EQ(released->get_start_xy(), Point_2D(0, 0));
  EXPECT_EQ(released->get_end_xy(), Point_2D(4, 0));
  EXPECT_FALSE(Segment_buffer().release_segment());
}
