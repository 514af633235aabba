// Attribute streams: typed access, range operations and their bounds.
#include "geometry/attribute_stream.h"
#include "geometry/geometry_exception.h"
#include "geometry/point.h"
#include "geometry/transformation_2d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geometry;

namespace {

// Exercises attribute streams through small cases that build a stream, run one or two range
// operations and compare the result as doubles. The two helpers carry most cases: one fills a
// double stream from a list, the other reads a stream of whatever element type back into a vector.
// No stream is shared between cases, but inside a case the steps build on each other, so sizes and
// contents left by one call decide what the next should do. Refused calls are checked by exception
// type, often on a stream that is used again afterwards.
const double inf = std::numeric_limits<double>::infinity();
const double nan_value = std::numeric_limits<double>::quiet_NaN();

std::shared_ptr<Attribute_stream_of_dbl> doubles(std::vector<double> v)
{
  auto s = Attribute_stream_base::create_double_stream(static_cast<int>(v.size()));
  for (int i = 0; i < static_cast<int>(v.size()); ++i)
    s->write(i, v[i]);
  return s;
}

// Reads through read_as_dbl, so integer and float streams can be compared with the same expected
// vectors; a 64-bit integer beyond 2^53 may come back rounded.
std::vector<double> values(const Attribute_stream_base& s)
{
  std::vector<double> v;
  for (int i = 0; i < s.get_size(); ++i)
    v.push_back(s.read_as_dbl(i));
  return v;
}

} // namespace

TEST(Attribute_stream, reverse_range_by_tuples)
{
  auto s = doubles({0, 1, 10, 11, 20, 21});
  // With a stride of 2 the pairs swap places but keep their inner order: (0,1) (10,11) (20,21)
  // becomes (20,21) (10,11) (0,1). A stride of 1 below flips single elements.
  s->reverse_range(0, 6, 2);
  EXPECT_EQ(values(*s), (std::vector<double>{20, 21, 10, 11, 0, 1}));
  auto t = doubles({0, 1, 10, 11, 20, 21});
  t->reverse_range(0, 6, 1);
  EXPECT_EQ(values(*t), (std::vector<double>{21, 20, 11, 10, 1, 0}));
  // Six elements do not divide into tuples of 4, and a stride of 0 has no tuples.
  EXPECT_THROW(t->reverse_range(0, 6, 4), Common::Invalid_argument_exception);
  EXPECT_THROW(t->reverse_range(0, 6, 0), Common::Invalid_argument_exception);
}

TEST(Attribute_stream, plain_range_copies_are_checked)
{
  auto s = doubles({1, 2, 3, 4, 5, 6});
  double dst[8];
  EXPECT_THROW(s->read_range(0, 6, dst, false, 4), Common::Invalid_argument_exception);
  EXPECT_THROW(s->read_range(-1, 2, dst, true, 1), Common::Invalid_argument_exception);
  // Past the end would read beyond the stream.
  EXPECT_THROW(s->read_range(4, 4, dst, true, 1), Common::Invalid_argument_exception);
  // Writing 2 elements at 5 would end at 7, past the size of 6; a write from a plain buffer does
  // not grow the stream. It must be refused before dst is read, since nothing has been stored
  // there yet.
  EXPECT_THROW(s->write_range(5, 2, dst, true, 1), Common::Invalid_argument_exception);
  s->read_range(0, 6, dst, false, 2);
  EXPECT_EQ(std::vector<double>(dst, dst + 6), (std::vector<double>{5, 6, 3, 4, 1, 2}));
  EXPECT_THROW(s->set_range(0.0, 4, 3), Common::Invalid_argument_exception);
}

TEST(Attribute_stream, insert_with_and_without_spare_tail)
{
  auto s = doubles({0, 1, 2, 3, 9, 9, 9, 9});
  // The last argument is the number of live elements. Of 8 only 0..3 are live, so the four 9s are
  // spare room: 2 and 3 move to indexes 5 and 6, three 9s are overwritten and the size stays 8.
  s->insert_range(2, 0.5, 3, 4);
  EXPECT_EQ(s->size(), 8);
  EXPECT_EQ(values(*s), (std::vector<double>{0, 1, 0.5, 0.5, 0.5, 2, 3, 9}));
  auto t = doubles({0, 1, 2, 3, 4, 5, 6, 7});
  // Here -1 counts the whole stream as live, so there is no spare tail: the size grows from 8 to
  // 11 and the element at 2 moves to 5.
  t->insert_range(2, 0.5, 3, -1);
  EXPECT_EQ(t->size(), 11);
  EXPECT_EQ(t->read(5), 2);
  EXPECT_THROW(t->insert_range(12, 0.5, 1, -1), Common::Out_of_range_exception);
}

TEST(Attribute_stream, erase_range)
{
  auto s = doubles({0, 1, 2, 3, 4});
  s->erase_range(1, 2, -1);
  EXPECT_EQ(values(*s), (std::vector<double>{0, 3, 4}));
  EXPECT_THROW(s->erase_range(3, 1, -1), Common::Out_of_range_exception);
  // A range beyond the valid elements would move garbage in.
  EXPECT_THROW(s->erase_range(1, 5, -1), Common::Out_of_range_exception);
  // The refused calls must leave the size at 3, so that this value lands right behind the 4.
  s->add(7.0);
  EXPECT_EQ(values(*s), (std::vector<double>{0, 3, 4, 7}));
}

TEST(Attribute_stream, equality_rules)
{
  auto i32 = Attribute_stream_base::create_index_stream(3, 1);
  auto f32 = Attribute_stream_base::create_attribute_stream(Vertex_description::enum_float, 3, 1.0);
  // Both streams hold ones, yet a different element type alone makes them unequal.
  EXPECT_FALSE(i32->equals(*f32, 0, 3));
  auto a = doubles({1.0, nan_value, inf});
  auto b = doubles({1.4, nan_value, inf});
  EXPECT_FALSE(a->equals(*b, 0, 3));
  // The range runs from a start to an exclusive end. A NaN matches a NaN here, unlike with the ==
  // operator, and so do equal infinities when no tolerance is given.
  EXPECT_TRUE(a->equals(*b, 1, 3));
  EXPECT_TRUE(a->equals(*b, 0, 2, 0.5));
  EXPECT_FALSE(doubles({1.0})->equals(*doubles({1.6}), 0, 1, 0.5));
  // Infinity minus infinity is NaN, which is within no tolerance, so the same pair that matched
  // exactly above now fails.
  EXPECT_FALSE(a->equals(*b, 2, 3, 0.5)); // equal infinities under a tolerance
  // An empty range at the very end is equal, while an end of 4 on three elements gives false
  // instead of an exception.
  EXPECT_TRUE(a->equals(*b, 3, 3));
  EXPECT_FALSE(a->equals(*b, 0, 4));
  auto ints_a = Attribute_stream_base::create_index_stream(2, 10);
  auto ints_b = Attribute_stream_base::create_index_stream(2, 12);
  // The values differ by 2, inside 2.9 but outside 1.9; rounding the tolerance up to a whole
  // number would wrongly accept the second.
  EXPECT_TRUE(ints_a->equals(*ints_b, 0, 2, 2.9));
  EXPECT_FALSE(ints_a->equals(*ints_b, 0, 2, 1.9));
}

TEST(Attribute_stream, hash_covers_the_range_only)
{
  auto s = doubles({1, 2, 3, 4, 5, 6, 7});
  auto t = doubles({9, 9, 9, 9, 9, 6, 7});
  // The end of 100 is clipped to the size of 7, so just 6 and 7 are hashed. Starting at 4 brings
  // in the differing 5 and 9, and an empty range returns the seed.
  EXPECT_EQ(s->calculate_hash_impl(17, 5, 100), t->calculate_hash_impl(17, 5, 100));
  EXPECT_NE(s->calculate_hash_impl(17, 4, 100), t->calculate_hash_impl(17, 4, 100));
  EXPECT_EQ(s->calculate_hash_impl(17, 5, 5), 17);
  auto bytes = Attribute_stream_base::create_byte_stream(2, -1);
  // h·33 + v with v sign extended, masked to 31 bits after each element.
  unsigned h = 5;
  // Adding 0xFFFFFFFF wraps to subtracting 1: 5 * 33 - 1 = 164, then 164 * 33 - 1 = 5411.
  h = (h * 33u + 0xFFFFFFFFu) & 0x7FFFFFFFu;
  h = (h * 33u + 0xFFFFFFFFu) & 0x7FFFFFFFu;
  EXPECT_EQ(bytes->calculate_hash_impl(5, 0, 2), static_cast<int>(h));
}

TEST(Attribute_stream, conversions_from_double)
{
  const Vertex_description::Persistence integer_kinds[] = {Vertex_description::enum_int8,
                                                           Vertex_description::enum_int32,
                                                           Vertex_description::enum_int64};
  for (auto p : integer_kinds) {
    auto s = Attribute_stream_base::create_attribute_stream(p, 1);
    // Conversion truncates towards zero; rounding down would give -3.
    s->write_as_dbl(0, -2.7);
    EXPECT_EQ(s->read_as_dbl(0), -2.0);
  }
  // 2^53 + 1 has no exact double, so reading it gives the even neighbour 2^53.
  auto i64 = std::make_shared<Attribute_stream_of_int64>(1, (1LL << 53) + 1);
  EXPECT_EQ(i64->read_as_dbl(0), 9007199254740992.0);
  // An out-of-range value wraps instead of stopping at 127: 300 - 256 = 44.
  auto i8 = Attribute_stream_base::create_attribute_stream(Vertex_description::enum_int8, 1, 300.0);
  EXPECT_EQ(i8->read_as_dbl(0), 44.0); // the low byte of 300
  auto minus =
      Attribute_stream_base::create_attribute_stream(Vertex_description::enum_int32, 3, -1.9);
  EXPECT_EQ(values(*minus), (std::vector<double>{-1, -1, -1}));
  auto tenth =
      Attribute_stream_base::create_attribute_stream(Vertex_description::enum_float, 1, 0.1);
  EXPECT_EQ(tenth->read_as_dbl(0), static_cast<double>(0.1f));
}

TEST(Attribute_stream, stream_to_stream_copies)
{
  auto s = doubles({0, 1, 2, 3, 4, 5});
  // Inserting a stream into itself works at index 0, where the source range starts. Index 1 below
  // lies inside the source 0..2, which opening the gap would split, and is refused.
  s->insert_range(0, *s, 0, 3, true, 1, -1);
  EXPECT_EQ(values(*s), (std::vector<double>{0, 1, 2, 0, 1, 2, 3, 4, 5}));
  EXPECT_THROW(s->insert_range(1, *s, 0, 3, true, 1, -1), Common::Not_implemented_exception);
  auto other = Attribute_stream_base::create_index_stream(3);
  EXPECT_THROW(s->insert_range(0, *other, 0, 3, true, 1, -1), Common::Invalid_argument_exception);
  EXPECT_THROW(s->insert_range(0, *s, 9, 3, true, 1, -1), Common::Out_of_range_exception);

  auto w = doubles({10, 11, 12, 13, 14, 15}); // a b c d e f
  // Source 0..3 overlaps destination 2..5. The pairs go in reverse order, c d then a b, giving a b
  // c d a b.
  w->write_range(2, 4, *w, 0, false, 2);
  EXPECT_EQ(values(*w), (std::vector<double>{10, 11, 12, 13, 10, 11}));
  auto f = doubles({10, 11, 12, 13, 14, 15});
  // Copying this overlap upwards one by one would reread overwritten elements and end in 10, 11
  // instead of 12, 13.
  f->write_range(2, 4, *f, 0, true, 1);
  EXPECT_EQ(values(*f), (std::vector<double>{10, 11, 10, 11, 12, 13}));
  auto g = doubles({1, 2});
  g->write_range(3, 2, *f, 0, true, 1); // grows the destination
  EXPECT_EQ(g->size(), 5);
  EXPECT_EQ(g->read(4), 11);
  // Growth applies to the destination alone; a source of 6 elements cannot supply 7.
  EXPECT_THROW(g->write_range(0, 7, *f, 0, true, 1), Common::Invalid_argument_exception);
}

TEST(Attribute_stream, insert_attributes_from_a_point)
{
  Point p(1, 2);
  p.set_m(5);
  auto m = Attribute_stream_base::create_attribute_stream(Vertex_description::enum_m, 2);
  m->insert_attributes(1, p, Vertex_description::enum_m, -1);
  EXPECT_EQ(m->get_size(), 3);
  EXPECT_EQ(m->read_as_dbl(1), 5.0);
  auto z = Attribute_stream_base::create_attribute_stream(Vertex_description::enum_z, 1);
  z->insert_attributes(0, p, Vertex_description::enum_z, -1); // absent: the default
  EXPECT_EQ(z->read_as_dbl(0), 0.0);
  Point empty;
  // A missing attribute gets its default, but an empty point is an error, and the size stays at
  // the 2 left by the insertion before.
  EXPECT_THROW(z->insert_attributes(0, empty, Vertex_description::enum_z, -1),
               Empty_geometry_exception);
  EXPECT_EQ(z->get_size(), 2);
}

TEST(Attribute_stream, apply_transformation_over_blocks)
{
  const int pairs = 20000; // 40000 doubles span two blocks
  auto s = Attribute_stream_base::create_double_stream(2 * pairs);
  for (int i = 0; i < 2 * pairs; ++i)
    s->write(i, i);
  Transformation_2D t;
  t.set_shift(1, -1);
  // The start is an element index and must fall on an x, so it is even; the count is in points.
  EXPECT_THROW(s->apply_transformation(t, 1, 1), Common::Invalid_argument_exception);
  EXPECT_THROW(s->apply_transformation(t, 0, pairs + 1), Common::Invalid_argument_exception);
  s->apply_transformation(t, 0, 0);
  EXPECT_EQ(s->read(0), 0);
  // Skips the first point and shifts the rest: x at element 2 becomes 2 + 1 = 3, and the last y
  // becomes 39999 - 1 = 39998, which lies in the second block.
  s->apply_transformation(t, 2, pairs - 1);
  EXPECT_EQ(s->read(0), 0);
  EXPECT_EQ(s->read(2), 3);
  EXPECT_EQ(s->read(2 * pairs - 1), 2 * pairs - 2);
}

TEST(Attribute_stream, resize_rounded_and_factories)
{
  auto s = Attribute_stream_base::create_double_stream(0);
  // Rounds up to whole blocks of 32768 doubles; rounding 0 leaves no block at all.
  s->resize_rounded(1);
  EXPECT_EQ(s->size(), 32768);
  s->resize_rounded(0);
  EXPECT_EQ(s->size(), 0);
  EXPECT_EQ(s->block_array().block_count(), 0);

  struct Case {
    Vertex_description::Semantics semantics;
    int vertices;
    Vertex_description::Persistence persistence;
    int size;
    double value;
  };
  const Case cases[] = {
      {Vertex_description::enum_xy, 5, Vertex_description::enum_double, 10, 0.0},
      {Vertex_description::enum_m, 3, Vertex_description::enum_double, 3, nan_value},
      {Vertex_description::enum_normal, 2, Vertex_description::enum_float, 6, 0.0},
      {Vertex_description::enum_id, 4, Vertex_description::enum_int32, 4, 0.0},
  };
  for (const Case& c : cases) {
    auto st = Attribute_stream_base::create_attribute_stream(c.semantics, c.vertices);
    EXPECT_EQ(st->get_persistence(), c.persistence);
    ASSERT_EQ(st->get_size(), c.size);
    for (int i = 0; i < c.size; ++i) {
      // NaN never equals itself, so the default of m needs isnan.
      if (std::isnan(c.value))
        EXPECT_TRUE(std::isnan(st->read_as_dbl(i)));
      else
        EXPECT_EQ(st->read_as_dbl(i), c.value);
    }
  }
  EXPECT_THROW(Attribute_stream_base::create_attribute_stream(
                   static_cast<Vertex_description::Persistence>(5), 1),
               Common::Invalid_argument_exception);
  EXPECT_THROW(Attribute_stream_base::create_double_stream(-1), Common::Invalid_argument_exception);

  // An int block holds 65536 elements, twice as many as a double block. An exact fit opens no
  // second block; one more element does.
  auto one_block = Attribute_stream_base::create_index_stream(65536);
  EXPECT_EQ(one_block->block_array().block_count(), 1);
  auto two_blocks = Attribute_stream_base::create_index_stream(65537);
  EXPECT_EQ(two_blocks->block_array().block_count(), 2);
  EXPECT_EQ(two_blocks->block_array().block(1).size(), 1);
}

TEST(Attribute_stream, clones)
{
  const int b = 32768;
  auto s = Attribute_stream_base::create_double_stream(2 * b, 1.5);
  s->write(7, 3.0);
  auto c = std::static_pointer_cast<Attribute_stream_of_dbl>(s->clone());
  EXPECT_TRUE(c->equals(*s, 0, 2 * b));
  EXPECT_EQ(c->calculate_hash_impl(1, 0, 2 * b), s->calculate_hash_impl(1, 0, 2 * b));
  c->write(7, 4.0);
  EXPECT_EQ(s->read(7), 3.0);
  EXPECT_EQ(s->restricted_clone(0)->get_size(), 0);
  // A length beyond the source is clipped to its size, while b + 3 below keeps one full block and
  // 3 elements of the next.
  EXPECT_EQ(s->restricted_clone(5 * b)->get_size(), 2 * b);
  auto part = std::static_pointer_cast<Attribute_stream_of_dbl>(s->restricted_clone(b + 3));
  EXPECT_EQ(part->block_array().block_count(), 2);
  EXPECT_EQ(part->block_array().block(1).size(), 3);
  EXPECT_EQ(part->read(7), 3.0);
  // The elements alone take 8 bytes each, so the estimate has to count something on top of them.
  EXPECT_GT(s->estimate_memory_size(), 8 * 2 * b);
}

// An exact resize is one allocation; rounding still goes by the stream's own
// block size, not the widened one.
TEST(Attribute_stream, exact_resize_and_rounding)
{
  auto s = Attribute_stream_base::create_double_stream(4, 2.5);
  s->resize_exact(40000);
  ASSERT_EQ(s->size(), 40000);
  EXPECT_EQ(s->block_array().block_count(), 1);
  EXPECT_EQ(s->read(3), 2.5);
  s->write(39999, 7.0);
  // 70000 needs three blocks of 32768, or 98304 elements; rounding by a widened block of 65536
  // would give 131072. The value at 39999 lies past the first ordinary block, so it shows that the
  // move kept the later part too.
  s->resize_rounded(70000);
  EXPECT_EQ(s->size(), 3 * 32768);
  EXPECT_EQ(s->read(3), 2.5);
  EXPECT_EQ(s->read(39999), 7.0);
  auto part = std::static_pointer_cast<Attribute_stream_of_dbl>(s->restricted_clone(40000));
  EXPECT_TRUE(part->equals(*s, 0, 40000));
}
