// The shared vertex storage: streams, caches and their invalidation.

#include <gtest/gtest.h>

#include <climits>
#include <memory>

#include "geometry/line.h"
#include "geometry/multi_point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "multi_vertex_storage_fixture.h"

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geometry;

using MVG = Multi_vertex_geometry_impl;
using Geom = Wexo_ostrel::Geometry::Geometry;

// Drives the vertex storage objects directly, and in the last test through the public geometry
// types. An edit writes the attribute streams and makes cached facts (simplicity verdict,
// envelope) stale; a query makes them again and keeps them. The flags word records which facts are
// stale, so several tests compare it whole to show that two routes leave the same state. Order
// matters within a test, because a read such as get_state_flag or query_envelope can itself settle
// what the edits before it left open.
TEST(Multi_vertex_storage, new_object_state)
{
  Multi_point_impl mp;
  // Starts at 1 so that the 0 expected below proves the call writes the tolerance even when it has
  // no verdict to give.
  double stored = 1;
  EXPECT_EQ(mp.get_is_simple(0, stored), -1);
  EXPECT_EQ(stored, 0);
  EXPECT_TRUE(mp.is_empty());
  EXPECT_EQ(mp.get_state_flag(), 0);
  EXPECT_EQ(mp.get_flags_(), 0xFFDFu);
  Envelope_2D e;
  mp.query_envelope(e);
  EXPECT_TRUE(e.is_empty());
  // The query above settles the intervals though there are no vertices to measure.
  EXPECT_FALSE(
      mp.has_dirty_flag_protected_(MVG::dirty_exact_intervals | MVG::dirty_loose_intervals));
}

TEST(Multi_vertex_storage, simplicity_verdicts)
{
  Multi_point_impl mp;
  fill(mp, 3);
  double stored;
  // A positive verdict holds for its own tolerance and smaller ones: stored at 0.5 it answers for
  // 0.5 and 0.1, but 0.6 gives -1, unknown.
  mp.set_is_simple(2, 0.5, true);
  EXPECT_EQ(mp.get_is_simple(0.5, stored), 2);
  EXPECT_EQ(stored, 0.5);
  EXPECT_EQ(mp.get_is_simple(0.1, stored), 2);
  EXPECT_EQ(mp.get_is_simple(0.6, stored), -1);
  mp.set_is_simple(0, 0.5, true);
  // Being not simple at 0.5 does not settle the finer tolerance 0.1, so the answer is unknown
  // rather than 0.
  EXPECT_EQ(mp.get_is_simple(0.1, stored), -1);
  // With false as the last argument the verdict is stored but the OGC part stays marked as not
  // known.
  mp.set_is_simple(1, 0.3, false);
  EXPECT_EQ(mp.get_is_simple(0.3, stored), 1);
  EXPECT_TRUE(mp.has_dirty_flag_protected_(MVG::dirty_ogc_flags));
  EXPECT_THROW(mp.set_is_simple(3, 0, true), Common::Internal_error_exception);
  // The refused verdict 3 left the earlier one in place.
  EXPECT_EQ(mp.get_is_simple(0.3, stored), 1);
  // Moving a vertex drops the verdict, and the envelope asked for next must include the new
  // position.
  mp.set_xy(0, Point_2D(9, 9));
  EXPECT_EQ(mp.get_is_simple(0, stored), -1);
  Envelope_2D e;
  mp.query_envelope(e);
  EXPECT_EQ(e.xmax, 9);
}

// A reader marks what it has just made without taking the writer's turn:
// the state left must be set_is_simple(1, 0, false)'s from any earlier
// verdict, and appending afterwards must make the verdict stale again.
TEST(Multi_vertex_storage, weak_simple_mark_of_a_builder_matches_the_published_verdict)
{
  struct Earlier {
    const char* name;
    int verdict; // -2: none
    double tolerance;
    bool ogc_known;
  };
  const Earlier earlier[] = {{"no verdict", -2, 0, false},
                             {"strongly simple, OGC known", 2, 0.5, true},
                             {"not simple", 0, 0.25, true},
                             {"unknown", -1, 0, false}};
  for (const Earlier& e : earlier) {
    SCOPED_TRACE(e.name);
    Multi_point_impl published, marked;
    fill(published, 3);
    fill(marked, 3);
    // The verdict -2 makes no call at all, unlike -1, which is itself published as unknown.
    if (e.verdict >= -1) {
      published.set_is_simple(e.verdict, e.tolerance, e.ogc_known);
      marked.set_is_simple(e.verdict, e.tolerance, e.ogc_known);
    }
    published.set_is_simple(1, 0.0, false);
    marked.set_weak_simple_unshared_();
    EXPECT_EQ(marked.get_flags_(), published.get_flags_());
    double published_tolerance = -1, marked_tolerance = -1;
    EXPECT_EQ(marked.get_is_simple(0, marked_tolerance), 1);
    EXPECT_EQ(published.get_is_simple(0, published_tolerance), 1);
    EXPECT_EQ(marked_tolerance, published_tolerance);
    // A verdict published later still takes and still holds.
    marked.set_is_simple(2, 0.125, true);
    EXPECT_EQ(marked.get_is_simple(0.125, marked_tolerance), 2);
    // Brings both objects back to the same weak verdict, so that the append is the only thing left
    // to compare; it must make the verdict stale in each.
    marked.set_weak_simple_unshared_();
    published.add(7, 7);
    marked.add(7, 7);
    EXPECT_EQ(marked.get_flags_(), published.get_flags_());
    EXPECT_EQ(marked.get_is_simple(0, marked_tolerance), -1);
  }
}

TEST(Multi_vertex_storage, growth_rule_of_the_streams)
{
  Multi_point_impl mp;
  // Each count is one past the previous reservation, the point where the streams must grow again.
  // From 4 to 79 the reservation is twice the count; at 159 it is a third more, 159 + 53 = 212.
  const std::pair<int, int> steps[] = {{1, 3},   {4, 8},    {9, 18},   {19, 38},
                                       {39, 78}, {79, 158}, {159, 212}};
  int n = 0;
  for (const auto& s : steps) {
    while (n < s.first)
      mp.resize(++n);
    EXPECT_EQ(mp.get_reserved_point_count_(), s.second) << "at " << s.first;
  }
  // One jump follows the same rule from the size asked for, not from the steps taken to it: 129 +
  // 43 = 172.
  Multi_point_impl jump;
  jump.resize(129);
  EXPECT_EQ(jump.get_reserved_point_count_(), 172);
}

TEST(Multi_vertex_storage, set_empty_keeps_the_description)
{
  Vertex_description_ref d(Vertex_description_designer::get_vertex_description(0b111));
  Multi_point_impl mp(d.get());
  fill(mp, 10);
  mp.set_empty_impl_();
  EXPECT_EQ(mp.get_description(), d.get());
  EXPECT_EQ(mp.get_point_count(), 0);
  // Emptying also brings the reservation down to that of a first vertex.
  EXPECT_EQ(mp.get_reserved_point_count_(), 3);
  mp.add(1, 2);
  // The stream is sized by the reservation, not by the vertices: one vertex, but three z values.
  EXPECT_EQ(mp.get_attribute_stream_ref(VD::enum_z)->get_size(), 3);
}

TEST(Multi_vertex_storage, added_attributes_take_defaults)
{
  Multi_point_impl mp;
  fill(mp, 5);
  mp.add_attribute(VD::enum_m);
  mp.add_attribute(VD::enum_id);
  for (int i = 0; i < 5; ++i) {
    // Vertices that were there before the attribute read its default, which is NaN for M but 0 for
    // the id.
    EXPECT_TRUE(std::isnan(mp.get_attribute_as_dbl(VD::enum_m, i, 0)));
    EXPECT_EQ(mp.get_attribute_as_int(VD::enum_id, i, 0), 0);
    EXPECT_EQ(mp.get_xy(i), Point_2D(i, 2.0 * i));
  }
  mp.drop_attribute(VD::enum_m);
  EXPECT_EQ(mp.get_xy(4), Point_2D(4, 8));
  // The index is checked even though M has just been dropped; so is the ordinate in the next line,
  // for a normal that was never added.
  EXPECT_THROW(mp.get_attribute_as_dbl(VD::enum_m, 5, 0), Common::Out_of_range_exception);
  EXPECT_THROW(mp.get_attribute_as_dbl(VD::enum_normal, 0, 3), Common::Out_of_range_exception);
}

TEST(Multi_vertex_storage, state_flag_counts_intervals)
{
  Multi_point_impl mp;
  fill(mp, 2);
  int n = mp.get_state_flag();
  mp.set_xy(0, Point_2D(5, 5));
  mp.set_xy(1, Point_2D(6, 6));
  mp.add_attribute(VD::enum_z);
  // Three edits since the last read count as one change, and a second read with no edit between
  // adds nothing.
  EXPECT_EQ(mp.get_state_flag(), n + 1);
  EXPECT_EQ(mp.get_state_flag(), n + 1);
}

TEST(Multi_vertex_storage, copy_equality_and_hash)
{
  Multi_path_impl line(false), ring(true);
  line.start_path(0, 0);
  line.line_to(1, 1);
  // The constructor's flag fixes the kind of path, and a copy into the other kind is refused
  // rather than converted.
  EXPECT_THROW(line.copy_to(ring), Common::Invalid_argument_exception);
  Multi_path_impl copy(false);
  line.copy_to(copy);
  EXPECT_TRUE(copy.equals(line));
  EXPECT_EQ(copy.get_hash_code(), line.get_hash_code());
  // Growing the copy must not reach the original; if they still shared their vertices, the two
  // would compare equal.
  copy.line_to(2, 2);
  EXPECT_FALSE(copy.equals(line));
  Multi_point_impl a, b;
  EXPECT_TRUE(a.equals(b));
  fill(a, 3);
  fill(b, 4);
  // The first three vertices agree, so the counts have to be compared as well.
  EXPECT_FALSE(a.equals(b));
}

TEST(Multi_vertex_storage, query_coordinates_ranges)
{
  Multi_point_impl empty;
  Point_2D out[8];
  // An empty storage has no vertex to check a range against, so the begins and ends below are
  // accepted although no such vertices exist.
  EXPECT_EQ(empty.query_coordinates(out, 8, 0, -1), 0);
  // The end of an empty range is summed without wrapping.
  EXPECT_EQ(empty.query_coordinates(out, 8, INT_MAX - 1, INT_MAX), INT_MAX);
  // Here the capacity is the large term: 5 + INT_MAX would overflow an int.
  EXPECT_EQ(empty.query_coordinates(out, INT_MAX, 5, INT_MAX), INT_MAX);
  Multi_point_impl mp;
  fill(mp, 5);
  // The result is the index after the last vertex copied, not how many were copied: vertices 1 to
  // 4 give 5, and vertex 4 lands in out[3].
  EXPECT_EQ(mp.query_coordinates(out, 8, 1, -1), 5);
  EXPECT_EQ(out[3], Point_2D(4, 8));
  // With room for two only vertices 1 and 2 are written, and the 3 returned is where a next call
  // would begin.
  EXPECT_EQ(mp.query_coordinates(out, 2, 1, -1), 3);
  EXPECT_THROW(mp.query_coordinates(out, 8, -1, -1), Common::Invalid_argument_exception);
  // A begin equal to the count is refused too, even though it would leave nothing to read.
  EXPECT_THROW(mp.query_coordinates(out, 8, 5, -1), Common::Invalid_argument_exception);
  EXPECT_THROW(mp.query_coordinates(out, 8, 3, 2), Common::Invalid_argument_exception);
  // An end past the last vertex would read beyond the streams.
  EXPECT_THROW(mp.query_coordinates(out, 8, 0, 7), Common::Invalid_argument_exception);
  Point_3D out3[5];
  EXPECT_EQ(mp.query_coordinates(out3, 5, 0, -1), 5);
  // The storage has no z, so a 3D query fills in the default 0.
  EXPECT_EQ(out3[2].z, 0);
}

TEST(Multi_vertex_storage, interpolate_and_points_by_value)
{
  Multi_point_impl mp;
  Point a(0, 0);
  a.set_m(10);
  Point b(4, 8);
  b.set_m(20);
  mp.add(a);
  mp.add(b);
  Point out;
  mp.interpolate_two_vertices_(0, 1, 0.0, out);
  EXPECT_TRUE(out.equals(a));
  mp.interpolate_two_vertices_(0, 1, 1.0, out);
  EXPECT_TRUE(out.equals(b));
  // A quarter of the way along, position and M are both interpolated: x = 4 / 4 = 1, y = 8 / 4 =
  // 2, M = 10 + 10 / 4 = 12.5.
  mp.interpolate_two_vertices_(0, 1, 0.25, out);
  EXPECT_EQ(out.get_xy(), Point_2D(1, 2));
  EXPECT_EQ(out.get_m(), 12.5);
  EXPECT_THROW(mp.set_point_by_val(0, Point()), Common::Invalid_argument_exception);
  EXPECT_THROW(mp.get_point_by_val(2, out), Common::Out_of_range_exception);
}

TEST(Multi_vertex_storage, stream_references)
{
  Multi_point_impl mp;
  EXPECT_THROW(mp.get_attribute_stream_ref(VD::enum_xy), Empty_geometry_exception);
  fill(mp, 4);
  // Caught by hand because the message is checked as well as the type.
  try {
    mp.get_attribute_stream_ref(VD::enum_m);
    FAIL();
  } catch (const Common::Invalid_argument_exception& e) {
    EXPECT_STREQ(e.message(), "AttributeStream : Geometry does not have the attribute");
  }
  // M is held as doubles, so a stream of indices is refused even though its length matches the
  // four vertices.
  EXPECT_THROW(
      mp.set_attribute_stream_ref(VD::enum_m, Attribute_stream_base::create_index_stream(4)),
      Common::Invalid_argument_exception);
  // A stream shorter than the vertices would be read past its end.
  EXPECT_THROW(
      mp.set_attribute_stream_ref(VD::enum_m, Attribute_stream_base::create_double_stream(3)),
      Common::Invalid_argument_exception);
  mp.set_attribute_stream_ref(VD::enum_m, Attribute_stream_base::create_double_stream(4, 7.0));
  EXPECT_EQ(mp.get_attribute_as_dbl(VD::enum_m, 3, 0), 7.0);
  mp.add(9, 9); // grows the exactly sized stream
  // The point was added without an M, so its slot holds NaN and not the 7.0 the stream was filled
  // with.
  EXPECT_TRUE(std::isnan(mp.get_attribute_as_dbl(VD::enum_m, 4, 0)));
  EXPECT_TRUE(mp.attribute_stream_is_allocated_(VD::enum_m));
  // Built from the storage's own description, M included; the default Envelope at the end has no M
  // and is refused.
  Envelope imported(mp.get_description());
  imported.set_envelope(Envelope_2D(-100, -100, 100, 100));
  mp.SetEnvelopeForImport(imported);
  Envelope_2D e;
  mp.query_envelope(e);
  // The vertices span 0 to 9, so -100 can only come from the imported envelope, which is served
  // without measuring them.
  EXPECT_EQ(e.xmin, -100);
  EXPECT_THROW(mp.SetEnvelopeForImport(Envelope()), Common::Invalid_argument_exception);
}

// Asking for a geometry's storage to come into the cache reads it as a const
// query does: for every kind and state of storage, each level (and levels
// there are none of) leaves the geometry as it was, its cached facts and its
// change count included. The states cover no storage at all (moved from),
// streams not yet made, vertices in more than one block, storage made in
// one block with its polygon, and a stream a caller holds.
TEST(Multi_vertex_storage, prefetching_the_storage_changes_nothing)
{
  Polygon moved_from;
  moved_from.add_envelope(Envelope_2D(0, 0, 1, 1), false);
  // The move leaves moved_from without storage. Nothing is compared for it; the calls only have to
  // return.
  const Polygon taker(std::move(moved_from));
  for (int level = -1; level <= 3; ++level)
    moved_from.prefetch_storage(level); // NOLINT(bugprone-use-after-move): what is left
  std::vector<std::shared_ptr<Geom>> cases;
  cases.push_back(std::make_shared<Polygon>());
  cases.push_back(std::make_shared<Multi_point>());
  auto grown = std::make_shared<Polygon>();
  grown->start_path(0, 0);
  for (int i = 1; i < 40000; ++i) // past one block of positions
    grown->line_to(i, (i * 7919) % 1000);
  cases.push_back(grown);
  const Point_2D ring[] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {1, 1}, {1, 2}, {2, 2}};
  const int starts[] = {0, 4};
  cases.push_back(Polygon::make_shared_polygon(ring, 7, starts, 2));
  auto line = std::make_shared<Polyline>();
  line->set_path(ring, 7);
  // Keeps a second reference to the position stream alive through the loop below.
  const auto held = line->get_attribute_stream_ref(VD::enum_xy);
  ASSERT_NE(held, nullptr);
  cases.push_back(line);
  auto with_z = std::make_shared<Polyline>();
  with_z->add_attribute(VD::enum_z);
  with_z->add_path(ring, 3, true);
  cases.push_back(with_z);
  cases.push_back(std::make_shared<Multi_point>(ring, 7));
  cases.push_back(std::make_shared<Point>(1, 2));
  cases.push_back(std::make_shared<Envelope>(0, 0, 1, 1));
  cases.push_back(std::make_shared<Line>(0, 0, 1, 1));
  for (std::size_t c = 0; c < cases.size(); ++c) {
    SCOPED_TRACE(c);
    const Geom& g = *cases[c];
    // Null for kinds that do not keep their vertices in this storage; for those only the change
    // count and equality are compared.
    const auto* storage = dynamic_cast<const MVG*>(g.get_impl_());
    // Read before the change count and the clone, so the comparison below covers those const calls
    // as well as the prefetching.
    const unsigned flags = storage ? storage->get_flags_() : 0u;
    const int count = g.get_state_flag();
    const std::unique_ptr<Geom> before = g.is_empty() ? nullptr : g.clone();
    for (int level = -1; level <= 3; ++level)
      g.prefetch_storage(level);
    EXPECT_EQ(g.get_state_flag(), count);
    if (storage != nullptr) {
      EXPECT_EQ(storage->get_flags_(), flags);
    }
    if (before != nullptr) {
      EXPECT_TRUE(g.equals(*before));
    }
  }
}
