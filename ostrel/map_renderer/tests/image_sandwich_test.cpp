// Draw requests and their image sandwiches: the request states, merging a
// newer request into a waiting one, and slices that take a layer's opacity,
// fold as they finish and flatten to what pixman's OVER gives for the same
// premultiplied bitmaps composited in order.
#include <gtest/gtest.h>

#include <pixman.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "common/exception.h"
#include "map_renderer/canvas_layer.h"
#include "platform/sk_bitmap.h"

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
using Wexo_ostrel::Geometry::Envelope_2D;
using Wexo_ostrel::Geometry::Point_2D;
using Request = mr::Canvas_layer::Render_properties;
using Sandwich = Request::Image_sandwich;

// Small enough that a pixel-by-pixel comparison costs nothing. A row takes side * 4 = 28 bytes,
// the stride handed to pixman_over below, so bitmaps built at this size must have rows without
// padding.
constexpr int side = 7;

// Premultiplied pixels that differ per position and per seed, with partial
// alpha so OVER has something to blend.
std::shared_ptr<SkBitmap> pattern(unsigned seed)
{
  auto b = std::make_shared<SkBitmap>();
  b->setConfig(SkBitmap::kARGB_8888_Config, side, side);
  EXPECT_TRUE(b->allocPixels());
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      auto* p = reinterpret_cast<std::uint8_t*>(b->getAddr32(x, y));
      // The modulo lets alpha wrap, so neighbours may jump: seed 3 gives 111 at (0, 0) and 363 %
      // 256 = 107 at (6, 6).
      const unsigned a = (seed * 37 + unsigned(x) * 29 + unsigned(y) * 13) % 256;
      // The factor runs from 0 to 10 and is divided by 10, so no colour byte exceeds its alpha, as
      // premultiplied pixels require. With seed 3 at (0, 0), alpha 111 is multiplied by 3, 10 and
      // 6 tenths, giving 33, 111 and 66.
      for (int c = 0; c < 3; ++c)
        p[c] = std::uint8_t(a * ((seed + unsigned(c) * 7 + unsigned(x)) % 11) / 10);
      p[3] = std::uint8_t(a);
    }
  return b;
}

// Returns a copy, so a test can keep the pixels as they were before a call that changes the bitmap
// in place.
std::vector<std::uint8_t> bytes(const SkBitmap& b)
{
  const auto* p = static_cast<const std::uint8_t*>(b.getPixels());
  return std::vector<std::uint8_t>(p, p + b.getSize());
}

// The expected effect of an opacity, with k in 256ths and the fraction cut off. Alpha is scaled
// like the colours, which keeps the pixels premultiplied. With k = 1 every byte becomes 0, since
// 255 >> 8 is 0.
std::vector<std::uint8_t> scaled(std::vector<std::uint8_t> v, unsigned k)
{
  for (auto& byte : v)
    byte = std::uint8_t((byte * k) >> 8);
  return v;
}

// The layers composited by pixman directly, bottom first, onto transparent.
std::vector<std::uint8_t> pixman_over(const std::vector<std::vector<std::uint8_t>>& layers)
{
  std::vector<std::uint32_t> dst(side * side, 0);
  pixman_image_t* d = pixman_image_create_bits(PIXMAN_a8b8g8r8, side, side, dst.data(), side * 4);
  // Each layer is taken by value because pixman wants a pointer to non-const pixels. The source
  // image refers to that copy's storage and is therefore released before the copy goes out of
  // scope at the end of the pass.
  for (auto layer : layers) {
    pixman_image_t* s = pixman_image_create_bits(
        PIXMAN_a8b8g8r8, side, side, reinterpret_cast<std::uint32_t*>(layer.data()), side * 4);
    pixman_image_composite32(PIXMAN_OP_OVER, s, nullptr, d, 0, 0, 0, 0, 0, 0, side, side);
    pixman_image_unref(s);
  }
  // The image wraps the storage of dst without owning it, so the pixels can still be read after
  // the release.
  pixman_image_unref(d);
  std::vector<std::uint8_t> out(dst.size() * 4);
  std::memcpy(out.data(), dst.data(), out.size());
  return out;
}

TEST(Image_sandwich, opacity_scales_every_byte)
{
  // k is the opacity times 256, cut to an integer and kept at 1 or more: 0.999 gives 255.7 and so
  // 255. Zero, negative and NaN opacities all end at 1, which scales every byte to 0.
  struct Case {
    float opacity;
    unsigned k;
  } cases[] = {{0.5f, 128},   {0.0f, 1},  {0.25f, 64},
               {0.999f, 255}, {-3.0f, 1}, {std::numeric_limits<float>::quiet_NaN(), 1}};
  for (const Case& c : cases) {
    for (bool partial : {false, true}) {
      Sandwich s(side, side, 1);
      s.set_slice_opacity(0, c.opacity);
      auto image = pattern(3);
      // Copied before the slice is set, because a final slice has its opacity applied to the
      // caller's own bitmap.
      const auto before = bytes(*image);
      s.set_image_slice(image, 0, partial);
      const auto shown = s.slice(0).image;
      ASSERT_TRUE(shown);
      EXPECT_EQ(bytes(*shown), scaled(before, c.k)) << "opacity " << c.opacity;
      // A snapshot leaves the layer's own bitmap as it drew it.
      EXPECT_EQ(shown != image, partial);
      if (partial) {
        EXPECT_EQ(bytes(*image), before);
      }
    }
  }
  Sandwich s(1, 1, 1);
  s.set_slice_opacity(0, 0.5f);
  auto white = std::make_shared<SkBitmap>();
  white->setConfig(SkBitmap::kARGB_8888_Config, 1, 1);
  ASSERT_TRUE(white->allocPixels());
  white->eraseARGB(255, 255, 255, 255);
  s.set_image_slice(white, 0, false);
  // 255 * 128 >> 8 is 127, not 128: the scaling rounds down, in alpha as in the colours.
  EXPECT_EQ(bytes(*white), std::vector<std::uint8_t>(4, 127));
}

TEST(Image_sandwich, final_slices_fold_into_the_first_of_their_run)
{
  Sandwich s(side, side, 3);
  const auto a = pattern(1), b = pattern(2), c = pattern(5);
  // Must be computed before any slice is set: folding composites b and c into the pixels of a, so
  // a no longer holds its own layer afterwards.
  const auto expected = pixman_over({bytes(*a), bytes(*b), bytes(*c)});

  // The return value is the number of slices that are not final yet: of three, two remain after
  // this call.
  EXPECT_EQ(s.set_image_slice(a, 0, false), 2);
  EXPECT_EQ(s.set_image_slice(b, 1, false), 1);
  EXPECT_TRUE(s.slice(1).finished_empty);
  EXPECT_FALSE(s.slice(1).image);
  EXPECT_EQ(s.slice(0).image, a);
  EXPECT_FALSE(s.complete());

  // An empty layer in between does not break the run.
  Sandwich gap(side, side, 3);
  // This sandwich shares bitmap a with s, so the byte comparison at the end also shows that
  // setting it here left the pixels unchanged.
  gap.set_image_slice(a, 2, false);
  EXPECT_EQ(gap.set_image_slice(nullptr, 1, false), 1);
  EXPECT_EQ(gap.slice(2).image, a); // slice 0 still pending in front

  // Slice 1 is already empty from the previous fold, so c passes over it and lands in slice 0,
  // which ends up holding the entire run.
  EXPECT_EQ(s.set_image_slice(c, 2, false), 0);
  EXPECT_TRUE(s.complete());
  const auto flat = s.get_flattened_image();
  EXPECT_EQ(flat, a);
  EXPECT_EQ(bytes(*flat), expected);
}

TEST(Image_sandwich, flattening_composites_partial_and_final_slices_in_order)
{
  Sandwich s(side, side, 3);
  const auto a = pattern(4), b = pattern(9);
  // Slice 1 is left pending throughout: flattening passes over it and composites what the other
  // two hold.
  s.set_slice_opacity(2, 0.5f);
  s.set_image_slice(a, 0, true);
  s.set_image_slice(b, 2, false);
  EXPECT_FALSE(s.complete());
  const auto flat = s.get_flattened_image();
  ASSERT_TRUE(flat);
  EXPECT_NE(flat, a);
  // Slice 2 was final, so b has already been halved in place and its present bytes are the ones to
  // composite.
  EXPECT_EQ(bytes(*flat), pixman_over({bytes(*a), bytes(*b)}));

  Sandwich one(side, side, 2);
  one.set_image_slice(a, 1, true);
  // A lone image is handed out as it is, without a new bitmap, so the caller shares it with the
  // slice.
  EXPECT_EQ(one.get_flattened_image(), one.slice(1).image);
  EXPECT_EQ(Sandwich(side, side, 2).get_flattened_image(), nullptr);
}

TEST(Image_sandwich, all_empty_is_complete_without_an_image)
{
  // A null image marks a layer that finished with nothing to show. Completeness therefore doesn't
  // promise an image, and the flattened result has to be checked for null even then.
  Sandwich s(side, side, 2);
  EXPECT_EQ(s.set_image_slice(nullptr, 1, false), 1);
  EXPECT_EQ(s.set_image_slice(nullptr, 0, false), 0);
  EXPECT_TRUE(s.complete());
  EXPECT_EQ(s.get_flattened_image(), nullptr);
}

TEST(Image_sandwich, index_past_the_slices_changes_nothing)
{
  Sandwich s(side, side, 2);
  s.set_image_slice(pattern(1), 0, false);
  // With two slices, index 2 is the first one out of range. The call still reports the outstanding
  // count, which stays 1 because slice 1 is pending.
  EXPECT_EQ(s.set_image_slice(pattern(2), 2, false), 1);
  EXPECT_EQ(s.set_image_slice(nullptr, 7, false), 1);
  EXPECT_FALSE(s.slice(1).finished_empty);
  EXPECT_FALSE(s.slice(1).image);
}

TEST(Image_sandwich, only_one_drawing_layer_drives_progressive_refreshes)
{
  Sandwich s(side, side, 3);
  // The first snapshot makes slice 0 the one that drives refreshes and sets the skip flag on the
  // other slices, whether or not they have an image.
  s.set_image_slice(pattern(1), 0, true);
  EXPECT_FALSE(s.slice(0).skip_progressive_refresh);
  EXPECT_TRUE(s.slice(1).skip_progressive_refresh);
  EXPECT_TRUE(s.slice(2).skip_progressive_refresh);
  // Slice 1's snapshot clears its own flag and refreshes nothing.
  s.set_image_slice(pattern(2), 1, true);
  EXPECT_FALSE(s.slice(1).skip_progressive_refresh);
  EXPECT_FALSE(s.slice(0).skip_progressive_refresh);
}

TEST(Image_sandwich, failed_allocation_is_an_internal_error)
{
  // A bitmap whose configuration is refused has no pixels to copy into.
  Sandwich s(SkBitmap::kMaxDimension + 1, 1, 2);
  // Two images are needed to get to the allocation, since a lone one would be returned directly.
  // Setting the slices succeeds despite the refused size; the exception comes from flattening.
  s.set_image_slice(pattern(1), 0, true);
  s.set_image_slice(pattern(2), 1, true);
  try {
    s.get_flattened_image();
    FAIL() << "no exception";
  } catch (const Wexo_ostrel::Common::Internal_error_exception& e) {
    EXPECT_STREQ(e.message(), "Failed to allocate bitmap pixels.");
    EXPECT_EQ(e.component(), 11u);
  }
}

// Builds a request that has not started drawing. At the default resolution of 1, map units equal
// pixels, so the pixel margins in the tests below can be read straight off the envelopes. The last
// argument of set_envelope_information_, 0, turns world wrapping off. The sandwich stays side by
// side pixels whatever the extent, which is enough for tests that compare envelopes and slice
// states.
std::shared_ptr<Request> request(std::size_t slices, const Envelope_2D& extent,
                                 std::vector<Envelope_2D> redraw, double resolution = 1.0)
{
  auto r = std::make_shared<Request>();
  r->resolution = resolution;
  r->image_sandwich = std::make_shared<Sandwich>(side, side, slices);
  r->set_envelope_information_(std::move(redraw), extent, Point_2D(0, 0), 0);
  return r;
}

TEST(Render_properties, state_transitions)
{
  // States are compared as integers: 0 waiting, 1 drawing, 2 canceled, 3 finished. Passing true to
  // set_canceled spares a request that is already drawing, while a waiting one is canceled with
  // either argument.
  struct Case {
    const char* name;
    int from;
    bool cancel_arg;
    bool cancel_result;
    int after_cancel;
  } cases[] = {
      {"waiting cancels either way", 0, true, true, 2},
      {"waiting cancels either way", 0, false, true, 2},
      {"drawing keeps on with true", 1, true, false, 1},
      {"drawing cancels with false", 1, false, true, 2},
      {"finished stays", 3, false, false, 3},
  };
  for (const Case& c : cases) {
    Request r;
    // The starting state is reached through the real transitions. State 3 has to go through 1
    // first, because a waiting request refuses to finish.
    if (c.from >= 1) {
      ASSERT_TRUE(r.start_drawing_());
    }
    if (c.from == 3) {
      ASSERT_TRUE(r.set_finished_());
    }
    EXPECT_EQ(r.set_canceled(c.cancel_arg), c.cancel_result) << c.name;
    EXPECT_EQ(int(r.state()), c.after_cancel) << c.name;
    EXPECT_EQ(r.canceled(), c.after_cancel == 2) << c.name;
  }
  Request r;
  EXPECT_FALSE(r.set_finished_()); // never drawn
  ASSERT_TRUE(r.start_drawing_());
  EXPECT_TRUE(r.start_drawing_()); // a request drawing is drawn again
  EXPECT_TRUE(r.set_finished_());
  EXPECT_TRUE(r.set_finished_());
  EXPECT_FALSE(r.start_drawing_());
}

TEST(Render_properties, wrapped_pieces_land_in_the_central_world)
{
  Request r;
  // With a world 360 wide the central one spans -180 to 180. The first piece lies wholly in the
  // next world and moves by -360, to 10..20, its point going from 5 to -355. The second straddles
  // 180, so it is kept in place and also added a second time at -190..-160, making three pieces
  // out of two.
  r.set_envelope_information_({Envelope_2D(370, 0, 380, 1), Envelope_2D(170, 0, 200, 1)},
                              Envelope_2D(0, 0, 1, 1), Point_2D(5, 6), 360);
  ASSERT_EQ(r.wrapped_pieces.size(), 3u);
  EXPECT_EQ(r.wrapped_pieces[0].first, Envelope_2D(10, 0, 20, 1));
  EXPECT_EQ(r.wrapped_pieces[0].second, Point_2D(-355, 6));
  EXPECT_EQ(r.wrapped_pieces[1].first, Envelope_2D(170, 0, 200, 1));
  EXPECT_EQ(r.wrapped_pieces[2].first, Envelope_2D(-190, 0, -160, 1));
  EXPECT_EQ(r.wrapped_pieces[2].second, Point_2D(-355, 6));

  // A world width of 0 means no wrapping, so 370 stays where it is. The call also replaces the
  // earlier pieces instead of adding to them.
  r.set_envelope_information_({Envelope_2D(370, 0, 380, 1)}, Envelope_2D(0, 0, 1, 1),
                              Point_2D(5, 6), 0);
  ASSERT_EQ(r.wrapped_pieces.size(), 1u);
  EXPECT_EQ(r.wrapped_pieces[0].first, Envelope_2D(370, 0, 380, 1));
}

TEST(Render_properties, intersects_needs_overlap_beyond_the_margin)
{
  auto r = request(1, Envelope_2D(0, 0, 1000, 1000), {Envelope_2D(0, 0, 100, 100)});
  EXPECT_TRUE(r->intersects(Envelope_2D(40, 40, 100, 100)));
  EXPECT_FALSE(r->intersects(Envelope_2D(500, 500, 600, 600))); // outside every redraw area
  // Reaches 20 px into the extent: inside the 25.6 px margin.
  EXPECT_FALSE(r->intersects(Envelope_2D(-100, 0, 20, 100)));
  EXPECT_TRUE(r->intersects(Envelope_2D(-100, 0, 60, 100)));
}

TEST(Render_properties, merge_refusals)
{
  // The slice counts differ, 2 against 3, so the layers could not be matched one to one.
  auto waiting = request(2, Envelope_2D(0, 0, 1000, 1000), {});
  EXPECT_FALSE(waiting->merge_(*request(3, Envelope_2D(0, 0, 1000, 1000), {})));
  // The counts agree here, so it is the drawing state that causes the refusal, and the request
  // must keep its own extent and sandwich.
  auto drawing = request(2, Envelope_2D(0, 0, 1000, 1000), {Envelope_2D(0, 0, 500, 500)});
  ASSERT_TRUE(drawing->start_drawing_());
  auto newer = request(2, Envelope_2D(0, 0, 2000, 2000), {Envelope_2D(0, 0, 10, 10)});
  EXPECT_FALSE(drawing->merge_(*newer));
  EXPECT_EQ(drawing->extent, Envelope_2D(0, 0, 1000, 1000));
  EXPECT_NE(drawing->image_sandwich, newer->image_sandwich);
}

TEST(Render_properties, merge_keeps_sizeable_leftovers_and_redraws_fragmented_views_whole)
{
  const Envelope_2D view(0, 0, 1000, 1000);
  // What the waiting request still had to redraw is clipped to the newer extent, kept if it is
  // large enough, and placed ahead of the newer areas. A width of 128 is dropped even with a
  // height of 500, while 300 by 300 stays. In the last case 500,000 and 250,000 square units cover
  // 75% of the view, and the list collapses into the view itself.
  struct Case {
    const char* name;
    std::vector<Envelope_2D> mine, theirs, expected;
  } cases[] = {
      {"leftover kept, clipped to the new extent",
       {Envelope_2D(-200, 0, 300, 300)},
       {Envelope_2D(500, 500, 600, 600)},
       {Envelope_2D(0, 0, 300, 300), Envelope_2D(500, 500, 600, 600)}},
      {"leftover of 128 px dropped",
       {Envelope_2D(0, 0, 128, 500)},
       {Envelope_2D(500, 500, 600, 600)},
       {Envelope_2D(500, 500, 600, 600)}},
      {"leftover outside the new extent dropped",
       {Envelope_2D(2000, 2000, 2500, 2500)},
       {Envelope_2D(500, 500, 600, 600)},
       {Envelope_2D(500, 500, 600, 600)}},
      {"three quarters become one full redraw",
       {Envelope_2D(0, 0, 1000, 500)},
       {Envelope_2D(0, 500, 500, 1000)},
       {view}},
  };
  for (const Case& c : cases) {
    // The old extent differs from the view on purpose, so the checks can tell that the merged
    // request took over the newer one's extent.
    auto waiting = request(2, Envelope_2D(-500, 0, 500, 1000), c.mine);
    auto newer = request(2, view, c.theirs);
    newer->bitmap_width = 1000;
    ASSERT_TRUE(waiting->merge_(*newer)) << c.name;
    EXPECT_EQ(waiting->redraw_envelopes, c.expected) << c.name;
    EXPECT_EQ(waiting->extent, view) << c.name;
    EXPECT_EQ(waiting->bitmap_width, 1000) << c.name;
    EXPECT_EQ(waiting->image_sandwich, newer->image_sandwich) << c.name;
  }
}

TEST(Render_properties, merge_carries_opacity_and_empty_layers_over)
{
  auto waiting = request(2, Envelope_2D(0, 0, 10, 10), {});
  waiting->image_sandwich->set_slice_opacity(0, 0.5f);
  waiting->image_sandwich->set_image_slice(nullptr, 1, false);
  auto newer = request(2, Envelope_2D(0, 0, 10, 10), {});
  // After the merge the waiting request holds the newer sandwich, so that is where its old layer
  // states must arrive: the opacity of slice 0 and the empty mark of slice 1. Slice 0 was still
  // pending and must not be marked as finished.
  auto theirs = newer->image_sandwich;
  ASSERT_TRUE(waiting->merge_(*newer));
  EXPECT_EQ(theirs->slice(0).opacity, 0.5f);
  EXPECT_TRUE(theirs->slice(1).finished_empty);
  EXPECT_FALSE(theirs->slice(0).finished_empty);
}

} // namespace
