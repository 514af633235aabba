// Inputs on which a reader and its writer once disagreed, kept as files in
// tests/data/reader_round_trips (the README there says what the first byte
// of each picks). Each reader's result must be written, read back as the
// same type and written again to the same bytes, so that a stored geometry
// rewritten by an edit session does not change on every save; a refusal
// must be one of the engine's exceptions.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "common/exception.h"
#include "geometry/byte_buffer.h"
#include "geometry/geometry.h"
#include "geometry/map_geometry.h"
#include "geometry/operators/operator_export_to_json.h"
#include "geometry/operators/operator_import_from_json.h"
#include "geometry/operators/operator_vm_shape.h"
#include "geometry/operators/operator_wexo_shape.h"
#include "geometry/operators/operator_wkb.h"
#include "geometry/operators/operator_wkt.h"
#include "geometry/spatial_reference_precision_descriptor.h"
#include "test_data_dir.h"

namespace {

using namespace Wexo_ostrel::Geometry;
using Bytes = std::vector<char>;
using Descriptor = Spatial_reference_precision_descriptor;

Bytes fixture(const std::string& name)
{
  std::ifstream in(std::string(GAVLIN_TEST_DATA_DIR) + "/reader_round_trips/" + name,
                   std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

Bytes bytes_of(const Byte_buffer& b)
{
  return Bytes(b.data(), b.data() + b.size());
}

// What one round trip gave: the reader's refusal of the input, or the
// types of the two readings and the bytes of the two writes.
struct Round_trip {
  std::string refusal;
  Geometry::Geometry_type first_type = Geometry::enum_unknown, second_type = Geometry::enum_unknown;
  Bytes first, second;
};

// Runs the first reading; a refusal ends the trip there. Anything thrown
// later (a writer refusing what its own reader made, the reader refusing
// what its writer wrote) fails the test.
template <class Read, class Rest>
Round_trip trip(Read&& read, Rest&& rest)
{
  Round_trip r;
  std::shared_ptr<Geometry> g;
  try {
    g = read();
  } catch (const Wexo_ostrel::Common::Exception& e) {
    r.refusal = *e.message() ? e.message() : "(refused)";
    return r;
  }
  if (!g) {
    r.refusal = "(no geometry)";
    return r;
  }
  r.first_type = g->get_geometry_type();
  rest(*g, r);
  return r;
}

const Geometry::Geometry_type requested_types[] = {
    Geometry::enum_unknown,  Geometry::enum_point,   Geometry::enum_multi_point,
    Geometry::enum_polyline, Geometry::enum_polygon, Geometry::enum_envelope,
    Geometry::enum_unknown,  Geometry::enum_unknown};

Round_trip wkt(const Bytes& in)
{
  const int flags = (in[0] & 1) ? import_leave_simplicity_unknown : 0;
  const std::string text(in.begin() + 1, in.end());
  auto reader = Operator_import_from_WKT::local();
  auto writer = Operator_export_to_WKT::local();
  return trip([&] { return reader->execute(flags, Geometry::enum_unknown, text, nullptr); },
              [&](const Geometry& g, Round_trip& r) {
                const std::string t1 = writer->execute(0, g, nullptr);
                auto g2 = reader->execute(flags, Geometry::enum_unknown, t1, nullptr);
                r.second_type = g2->get_geometry_type();
                const std::string t2 = writer->execute(0, *g2, nullptr);
                r.first.assign(t1.begin(), t1.end());
                r.second.assign(t2.begin(), t2.end());
              });
}

Round_trip wkb(const Bytes& in)
{
  const unsigned char options = static_cast<unsigned char>(in[0]);
  const int flags = (options & 8) ? import_leave_simplicity_unknown : 0;
  Bytes record(in.begin() + 1, in.end());
  Byte_buffer buffer(static_cast<int>(record.size()), record.data());
  buffer.set_byte_order((options & 16) != 0);
  auto reader = Operator_import_from_WKB::local();
  auto writer = Operator_export_to_WKB::local();
  return trip([&] { return reader->execute(flags, requested_types[options & 7], buffer, nullptr); },
              [&](const Geometry& g, Round_trip& r) {
                auto b1 = writer->execute(0, g, nullptr);
                auto g2 = reader->execute(flags, Geometry::enum_unknown, *b1, nullptr);
                r.second_type = g2->get_geometry_type();
                r.first = bytes_of(*b1);
                r.second = bytes_of(*writer->execute(0, *g2, nullptr));
              });
}

std::string write_json(const Map_geometry& m)
{
  return Operator_export_to_JSON::local()->execute(0, m.get_geometry().get(),
                                                   m.get_spatial_reference().get(), nullptr);
}

Round_trip json(const Bytes& in)
{
  const std::string text(in.begin() + 1, in.end());
  auto reader = Operator_import_from_JSON::local();
  std::shared_ptr<Map_geometry> first;
  return trip(
      [&] {
        first = reader->execute(0, Geometry::enum_unknown, text, nullptr);
        return first->get_geometry();
      },
      [&](const Geometry&, Round_trip& r) {
        const std::string t1 = write_json(*first);
        auto second = reader->execute(0, Geometry::enum_unknown, t1, nullptr);
        r.second_type = second->get_geometry()->get_geometry_type();
        const std::string t2 = write_json(*second);
        r.first.assign(t1.begin(), t1.end());
        r.second.assign(t2.begin(), t2.end());
      });
}

Round_trip shape(const Bytes& in)
{
  const unsigned char options = static_cast<unsigned char>(in[0]);
  const int flags = (options >> 3) & 3;
  const int write_flags = (options & 64) ? Operator_export_to_wexo_shape::export_keep_nan : 0;
  Bytes record(in.begin() + 1, in.end());
  Byte_buffer buffer(static_cast<int>(record.size()), record.data());
  buffer.set_byte_order((options & 32) == 0);
  auto reader = Operator_import_from_wexo_shape::local();
  auto writer = Operator_export_to_wexo_shape::local();
  return trip([&] { return reader->execute(flags, requested_types[options & 7], buffer, nullptr); },
              [&](const Geometry& g, Round_trip& r) {
                auto b1 = writer->execute(write_flags, &g, nullptr);
                EXPECT_EQ(
                    writer->execute(write_flags, &g, static_cast<Byte_buffer*>(nullptr), nullptr),
                    b1->size())
                    << "the sizing call agrees with the record";
                auto g2 = reader->execute(0, Geometry::enum_unknown, *b1, nullptr);
                r.second_type = g2->get_geometry_type();
                r.first = bytes_of(*b1);
                r.second = bytes_of(*writer->execute(write_flags, g2.get(), nullptr));
              });
}

Descriptor vm_grid(unsigned char pick)
{
  static const double units[] = {1, 1000, 1e9, 0.5};
  static const double origin[] = {0, -400, -1e7, 12.5};
  Descriptor d;
  d.set_grid_params(origin[pick & 3], origin[pick & 3], units[(pick >> 2) & 3]);
  d.set_z_params(origin[(pick >> 4) & 3], units[(pick >> 2) & 3]);
  d.set_m_params(0, units[(pick >> 6) & 3]);
  d.set_precision(Descriptor::enum_integer_64);
  return d;
}

Round_trip vm(const Bytes& in)
{
  const Descriptor d = vm_grid(static_cast<unsigned char>(in[0]));
  Bytes blob(in.begin() + 1, in.end());
  Byte_buffer buffer(static_cast<int>(blob.size()), blob.data());
  auto reader = Operator_import_from_vm_shape::local();
  auto writer = Operator_export_to_vm_shape::local();
  return trip([&] { return reader->execute(d, buffer, nullptr); },
              [&](const Geometry& g, Round_trip& r) {
                auto b1 = writer->execute(&g, 0, d, nullptr, nullptr, nullptr);
                auto g2 = reader->execute(d, *b1, nullptr);
                r.second_type = g2->get_geometry_type();
                r.first = bytes_of(*b1);
                r.second = bytes_of(*writer->execute(g2.get(), 0, d, nullptr, nullptr, nullptr));
              });
}

TEST(Reader_round_trips, stored_inputs_settle_or_are_refused)
{
  const struct {
    const char* file;
    std::function<Round_trip(const Bytes&)> run;
    // Empty: the input reads, and its rewrites settle.
    const char* refusal;
  } cases[] = {
      // A polygon ring with a coordinate past the largest double: its
      // orientation cannot be decided, so the ring read back would be
      // another one.
      {"wkt_ring_with_overflowing_coordinate", wkt, "infinite coordinate in a polygon ring"},
      {"wkb_ring_with_infinite_coordinate", wkb, "infinite coordinate in a polygon ring"},
      // JSON has no infinity: the point is written as the empty point it
      // reads back as.
      {"json_point_with_overflowing_y", json, ""},
      // Stored arc parameters that disagree with the arc's ends.
      {"shape_arc_center_off_its_ends", shape, ""},
      {"vm_arc_center_off_its_ends", vm, ""},
      // An arc of a whole turn between two distinct ends: the path keeps
      // another arc than the one built from the stored parameters.
      {"shape_full_turn_arc_between_distinct_ends", shape, ""},
      {"vm_full_turn_arc_between_distinct_ends", vm, ""},
      // An m section whose first value is -2 cells, the encoding of "no
      // values".
      {"vm_first_m_value_minus_two_cells", vm, ""},
      // A z section whose values are all NaN.
      {"vm_z_all_nan", vm, ""},
      // Coordinates between 2^51 and 2^53 cells, where the reading and the
      // writing round apart.
      {"vm_header_envelope_far_from_vertices", vm, ""},
      {"vm_coordinate_near_2_53_cells", vm, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const Bytes in = fixture(c.file);
    ASSERT_GT(in.size(), 1u);
    const Round_trip r = c.run(in);
    EXPECT_EQ(r.refusal, c.refusal);
    if (!r.refusal.empty())
      continue;
    EXPECT_EQ(r.second_type, r.first_type);
    EXPECT_FALSE(r.first.empty());
    EXPECT_TRUE(r.second == r.first) << "the second write differs from the first ("
                                     << r.first.size() << " then " << r.second.size() << " bytes)";
  }
}

} // namespace
