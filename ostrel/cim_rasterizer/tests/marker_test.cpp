// Markers: how far each kind reaches round its insertion point (plain,
// rotated, offset, explicit), the vector marker's frame scaling and
// anchors, border colours, graphics index errors, copies across kinds,
// and pictures from data URLs, including ones too large to decode.
#include "cim_rasterizer/marker.h"
#include "cim_rasterizer/symbol.h"

#include "geometry/point.h"
#include "hal/image_argb_32.h"

#include "property_set_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace {

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Cim_rasterizer;
using Geometry::Envelope_2D;

// The limits come in the order xmin, ymin, xmax, ymax, as in the Envelope_2D constructor.
void expect_box(const Envelope_2D& e, double xmin, double ymin, double xmax, double ymax,
                double tolerance = 1e-12)
{
  EXPECT_NEAR(e.xmin, xmin, tolerance);
  EXPECT_NEAR(e.ymin, ymin, tolerance);
  EXPECT_NEAR(e.xmax, xmax, tolerance);
  EXPECT_NEAR(e.ymax, ymax, tolerance);
}

// A 2 x 1 red PNG.
const char* const two_by_one_png =
    "data:image/"
    "png;base64,iVBORw0KGgoAAAANSUhEUgAAAAIAAAABCAYAAAD0In+KAAAADklEQVR4nGP4z8DwH4QBEfcD/"
    "ePF9e8AAAAASUVORK5CYII=";
// Only a PNG signature and header chunk, claiming 5000 x 1 pixels.
const char* const too_wide_png =
    "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAE4gAAAABCAYAAAAAAAAA";

// A simple marker reaches half its size plus half its outline width: 5 + 1 = 6 each way. The
// offset of 1 then moves the box sideways, from -6..6 to -5..7, and leaves y alone.
TEST(Marker_envelope, simple_character_and_explicit)
{
  Simple_marker simple;
  simple.m_size = 10;
  simple.m_outline_width = 2;
  simple.m_offset_x = 1;
  expect_box(simple.get_envelope(), -5, -6, 7, 6);

  // An explicit envelope is taken as it is: no rotation, no offset.
  Simple_marker boxed;
  boxed.m_size = 10;
  boxed.m_rotation = 30;
  boxed.m_offset_x = 5;
  boxed.m_offset_y = 5;
  boxed.set_envelope(Envelope_2D(0, 0, 1, 1));
  expect_box(boxed.get_envelope(), 0, 0, 1, 1);

  // The size is the height, 8, and m_scale_x narrows only the width: 8 × 0.5 = 4, so 2 to each
  // side.
  Character_marker character;
  character.m_size = 8;
  character.m_scale_x = 0.5;
  expect_box(character.get_envelope(), -2, -4, 2, 4);

  // No size, no reach; still the origin.
  expect_box(Simple_marker().get_envelope(), 0, 0, 0, 0);
}

// Rotated boxes against the oracle in tests/data (turned corners, then the
// offset), both senses of rotation.
TEST(Marker_envelope, rotated_markers_match_the_oracle)
{
  const auto rows = cim_test::read_rows("rotated_marker_envelopes.tsv");
  // Without this check a table with no rows would let the loop, and so the test, pass without
  // comparing anything.
  ASSERT_FALSE(rows.empty());
  for (const auto& r : rows) {
    ASSERT_EQ(r.size(), 12u);
    std::unique_ptr<Marker> marker;
    if (r[0] == "simple") {
      auto simple = std::make_unique<Simple_marker>();
      simple->m_outline_width = std::stod(r[2]);
      marker = std::move(simple);
    } else {
      auto character = std::make_unique<Character_marker>();
      character->m_scale_x = std::stod(r[3]);
      marker = std::move(character);
    }
    marker->m_size = std::stod(r[1]);
    marker->m_rotation = std::stod(r[4]);
    marker->m_rotate_clockwise = r[5] == "1";
    marker->m_offset_x = std::stod(r[6]);
    marker->m_offset_y = std::stod(r[7]);
    SCOPED_TRACE(r[0] + " rotated " + r[4]);
    expect_box(marker->get_envelope(), std::stod(r[8]), std::stod(r[9]), std::stod(r[10]),
               std::stod(r[11]));
  }
}

// The resize factor is the size over the frame's height, 20 / 10 = 2, and stays 1 where there is
// no height to divide by.
TEST(Vector_marker, frame_scales_to_the_size_and_centres_the_anchor)
{
  Vector_marker marker;
  marker.m_size = 20;
  EXPECT_EQ(marker.get_resize_factor(), 1.0); // no frame
  marker.m_frame = Envelope_2D(0, 0, 10, 10);
  EXPECT_EQ(marker.get_resize_factor(), 2.0);
  // With the anchor left as constructed the result is the frame's centre, (5, 5), negated. It is
  // not multiplied by the resize factor, which would give -10.
  const auto anchor = marker.anchor_point();
  EXPECT_EQ(anchor.x, -5);
  EXPECT_EQ(anchor.y, -5);

  // A relative anchor is a fraction of the scaled frame width and of the size.
  marker.m_anchor_point_units = Marker::anchor_relative;
  marker.m_anchor_point = {0.25, 0.5};
  // The two axes use different bases: x is 0.25 of the scaled frame width, 20, giving 5, and y is
  // 0.5 of the marker size, giving 10.
  EXPECT_EQ(marker.anchor_point().x, 2 * 10 * 0.25);
  EXPECT_EQ(marker.anchor_point().y, 0.5 * 20);

  // A flat frame cannot be scaled to the size.
  marker.m_frame = Envelope_2D(0, 3, 10, 3);
  EXPECT_EQ(marker.get_resize_factor(), 1.0);
}

// A graphic may have a null symbol and still takes its place in the list, so geometry and symbol
// keep the same index.
TEST(Vector_marker, graphics_lists_stay_parallel_and_report_their_index_errors)
{
  Vector_marker marker;
  marker.add_graphic(std::make_shared<Geometry::Point>(0, 0), std::make_shared<Symbol>());
  marker.add_graphic(std::make_shared<Geometry::Point>(1, 1), std::make_shared<Symbol>());
  marker.add_graphic(std::make_shared<Geometry::Point>(2, 2), nullptr);
  // An insert position far past the end is accepted and the graphic is added, unlike the getters
  // and remove_graphic, which throw for a bad index.
  marker.insert_graphic(99, std::make_shared<Geometry::Point>(3, 3), nullptr);
  EXPECT_EQ(marker.get_graphic_count(), 4u);
  // EXPECT_THROW checks only the type, so the inner catch compares the text and throws the
  // exception on. Index 4 is the first invalid one with four graphics.
  EXPECT_THROW(
      {
        try {
          marker.get_graphic_geometry(4);
        } catch (const std::out_of_range& e) {
          EXPECT_STREQ(e.what(), "geometry index out of range");
          throw;
        }
      },
      std::out_of_range);
  EXPECT_THROW(
      {
        try {
          marker.get_graphic_symbol(4);
        } catch (const std::out_of_range& e) {
          EXPECT_STREQ(e.what(), "symbol index out of range");
          throw;
        }
      },
      std::out_of_range);
  marker.remove_graphics();
  // After remove_graphics the list is empty, so even index 0 is out of range.
  EXPECT_THROW(
      {
        try {
          marker.remove_graphic(0);
        } catch (const std::out_of_range& e) {
          EXPECT_STREQ(e.what(), "graphic index out of range");
          throw;
        }
      },
      std::out_of_range);
  // Graphics with no symbols to draw them give no envelope.
  marker.add_graphic(std::make_shared<Geometry::Point>(0, 0), nullptr);
  // An empty envelope differs from the zero-sized box at the origin that a simple marker without a
  // size gives.
  EXPECT_TRUE(marker.get_envelope().is_empty());
}

// Each component is judged by itself, and only for relative units: a magnitude above 1 is taken as
// a percentage and divided by 100. So (-1, -200) becomes (-1, -2), since -1 is not beyond the
// limit, while anchors in points stay as they are.
TEST(Marker, relative_anchors_in_percent_become_fractions)
{
  const struct {
    double x, y;
    int units;
    double want_x, want_y;
  } cases[] = {
      {50, 150, Marker::anchor_relative, 0.5, 1.5},
      {0.5, 0.5, Marker::anchor_relative, 0.5, 0.5},
      {-1, -200, Marker::anchor_relative, -1, -2},
      {50, 150, Marker::anchor_points, 50, 150},
  };
  for (const auto& c : cases) {
    Simple_marker m;
    m.m_anchor_point = {c.x, c.y};
    m.m_anchor_point_units = c.units;
    m.normalize_cim_anchor_point();
    EXPECT_EQ(m.m_anchor_point.x, c.want_x);
    EXPECT_EQ(m.m_anchor_point.y, c.want_y);
  }
}

// The outline colour counts when the outline has a width, otherwise the fill does. The chosen
// colour must have some alpha; if it has none, the other is not tried in its place.
TEST(Marker, border_colour_of_simple_markers)
{
  const Color_RGBA red{255, 0, 0, 255};
  const Color_RGBA clear_blue{0, 0, 255, 0};
  const struct {
    double outline_width;
    Color_RGBA fill, outline;
    bool found;
    Color_RGBA want;
  } cases[] = {
      {0, red, clear_blue, true, red},
      {0, clear_blue, red, false, {}},
      {1, clear_blue, red, true, red},
      {1, red, clear_blue, false, {}},
  };
  for (const auto& c : cases) {
    Simple_marker m;
    m.m_outline_width = c.outline_width;
    m.m_fill_color = c.fill;
    m.m_outline_color = c.outline;
    // A recognisable starting value shows that the output is left untouched when no colour is
    // found.
    Color_RGBA out{1, 2, 3, 4};
    EXPECT_EQ(m.get_border_color(out), c.found);
    EXPECT_EQ(out, (c.found ? c.want : Color_RGBA{1, 2, 3, 4}));
  }
  Color_RGBA out;
  EXPECT_FALSE(Character_marker().get_border_color(out));
}

// The copy gets its own symbol object, so changing one marker's symbol does not affect the
// other's.
TEST(Marker, copies_are_deep_and_refuse_another_kind)
{
  Character_marker source;
  source.m_size = 7;
  source.m_identifier = "M3";
  source.set_envelope(Envelope_2D(0, 0, 2, 2));
  source.m_symbol = std::make_shared<Symbol>();
  source.m_character_index = 65;
  const auto copy = source.clone();
  const auto& c = static_cast<const Character_marker&>(*copy);
  EXPECT_EQ(c.m_size, 7);
  EXPECT_EQ(c.m_identifier, "M3");
  EXPECT_EQ(c.m_character_index, 65);
  // The explicit envelope is copied too; otherwise the box would be worked out from the size of 7.
  expect_box(c.get_envelope(), 0, 0, 2, 2);
  ASSERT_NE(c.m_symbol, nullptr);
  EXPECT_NE(c.m_symbol, source.m_symbol);

  const struct {
    std::unique_ptr<Marker> from;
    const char* message;
  } cases[] = {
      {std::make_unique<Simple_marker>(), "not a simple marker"},
      {std::make_unique<Vector_marker>(), "not a vector marker"},
      {std::make_unique<Character_marker>(), "not a character marker"},
      {std::make_unique<Picture_marker>(), "not a picture marker"},
  };
  for (const auto& c2 : cases) {
    // The target must differ in kind from the source: a vector marker for the simple one, a simple
    // marker for the rest. The message names the source's kind, not the target's.
    std::unique_ptr<Marker> other =
        c2.from->get_marker_type() == Marker::marker_simple
            ? std::unique_ptr<Marker>(std::make_unique<Vector_marker>())
            : std::unique_ptr<Marker>(std::make_unique<Simple_marker>());
    try {
      c2.from->copy_to(*other);
      // Reached only if copy_to returns normally, which would otherwise let the case pass
      // unnoticed.
      ADD_FAILURE() << c2.message;
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), c2.message);
    }
  }
}

// The size sets the height and the image's aspect ratio the width: 2 × 1 pixels at size 10 give a
// box 20 wide and 10 high.
TEST(Picture_marker, image_of_a_data_url_sets_the_aspect_ratio)
{
  Picture_marker picture;
  picture.m_size = 10;
  picture.m_url = two_by_one_png;
  picture.m_color_substitutions.push_back({Color_RGBA{255, 0, 0, 255}, Color_RGBA{0, 0, 255, 255}});
  const auto& image = picture.get_image_data();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->width(), 2);
  expect_box(picture.get_envelope(), -10, -5, 10, 5);
  // A copy shares the decoded image.
  const auto copy = picture.clone();
  // The pointers are equal because the image was decoded before the clone was made, so there was
  // one to share.
  EXPECT_EQ(static_cast<Picture_marker&>(*copy).get_image_data(), image);

  // A file path is no data URL: no image, aspect ratio 1.
  Picture_marker path;
  path.m_size = 10;
  path.m_url = "/tmp/picture.png";
  // Without an image the marker still has a box, a square of its size.
  EXPECT_EQ(path.get_image_data(), nullptr);
  expect_box(path.get_envelope(), -5, -5, 5, 5);
}

// The pictures are judged by the dimensions in their headers. The smaller JPEG has little more
// than a header and is accepted, so true from decode_data_url does not promise that the picture
// can be decoded.
TEST(Picture_marker, images_larger_than_the_limit_are_never_decoded)
{
  std::string bytes;
  EXPECT_TRUE(decode_data_url(two_by_one_png, bytes));
  EXPECT_FALSE(decode_data_url(too_wide_png, bytes));
  // JPEG frame headers, after an application segment: 16 x 5000, 16 x 32.
  EXPECT_FALSE(decode_data_url(
      "data:image/jpeg;base64,/9j/4AAESkb/wAARCAAQE4gDAAAAAAAAAAAAAAAAAAAA", bytes));
  EXPECT_TRUE(decode_data_url("data:image/jpeg;base64,/9j/4AAESkb/wAARCAAQACADAAAAAAAAAAAAAAAAAAAA",
                              bytes));
  // The media type matters as well: a TIFF is refused whatever its size.
  EXPECT_FALSE(decode_data_url("data:image/tiff;base64,AAAA", bytes));
  Picture_marker picture;
  picture.m_url = too_wide_png;
  // The refusal carries through to the marker, which reports no image, as it does for a file path.
  EXPECT_EQ(picture.get_image_data(), nullptr);
}

} // namespace
