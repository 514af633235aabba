// Picture markers: sizes from pixels and dpi, offsets from the top-left
// corner, inline image data in and out, what may be fetched and decoded,
// and the stretch of the drawn picture.
#include "map_renderer/graphics_pipeline/picture_marker_symbol.h"

#include <gtest/gtest.h>

#include "cim_rasterizer/marker.h"
#include "cim_rasterizer/marker_layer.h"
#include "common/base64.h"
#include "common/exception.h"
#include "hal/image_argb_32.h"
#include "map_renderer/graphics_pipeline/symbol_conversion.h"

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
namespace cim = Wexo_ostrel::Cim_rasterizer;
namespace hal = Wexo_ostrel::HAL;
namespace common = Wexo_ostrel::Common;

std::string png_base64(int width, int height)
{
  auto image = hal::Image_ARGB_32::create(width, height);
  std::string text;
  EXPECT_TRUE(image->get_encoded_data(hal::Image_ARGB_32::png_encoder, text));
  return text;
}

// The picture is always 64 by 32 pixels, which is 48 by 24 points at 96 dpi; the expected sizes
// and offsets below rest on that. The members must be empty or begin with a comma, and an
// exception from the reader passes through to the test.
std::shared_ptr<mr::Picture_marker_symbol> read(const std::string& members)
{
  auto symbol = mr::Picture_marker_symbol::create();
  symbol->from_JSON(std::string(R"({"type":"wexoPMS","imageData":")") + png_base64(64, 32) + "\"" +
                    members + "}");
  return symbol;
}

// A PNG signature and header chunk claiming the size, with no pixels after.
std::string png_header(std::uint32_t width, std::uint32_t height)
{
  // The explicit length of 16 keeps the embedded zero bytes, at the first of which a plain C
  // string would end: 8 bytes of signature, 4 of chunk length (13) and 4 of chunk name.
  std::string b("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
  // PNG stores its numbers high byte first, so 4097 becomes 00 00 10 01.
  for (std::uint32_t v : {width, height})
    for (int shift = 24; shift >= 0; shift -= 8)
      b.push_back(static_cast<char>((v >> shift) & 0xFF));
  // Bit depth 8 and colour type 6 (RGBA), then zeros for compression, filter and interlace. With
  // the two sizes this makes the 13 bytes announced.
  b.append("\x08\x06\0\0\0", 5);
  // Zeros fill the checksum's place; none is computed.
  b.append(4, '\0');
  return b;
}

TEST(Picture_marker_symbol, SizesFollowThePictureUnlessGiven)
{
  // A width alone leaves the height at 24, whereas a height alone scales the width with it: 12 *
  // 64 / 32 = 24. With both given, the picture's proportions no longer count.
  struct Case {
    const char* members;
    float width, height;
  } cases[] = {{"", 48, 24},
               {R"(,"width":24)", 24, 24},
               {R"(,"height":12)", 24, 12},
               {R"(,"width":10,"height":7)", 10, 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.members);
    const auto symbol = read(c.members);
    EXPECT_FLOAT_EQ(symbol->width(), c.width);
    EXPECT_FLOAT_EQ(symbol->height(), c.height);
  }
  const auto symbol = read("");
  // With no size given, the size follows the dpi: 64 * 72 / 192 = 24 and 32 * 72 / 192 = 12.
  // Setting a width then ends this, and the dpi reads 0.
  symbol->set_dpi(192);
  EXPECT_FLOAT_EQ(symbol->width(), 24);
  EXPECT_FLOAT_EQ(symbol->height(), 12);
  symbol->set_width(30);
  EXPECT_FLOAT_EQ(symbol->dpi(), 0);
}

TEST(Picture_marker_symbol, TopLeftOffsetsBecomeCentreOffsets)
{
  // Half the symbol's size enters each offset: 48 / 2 - 10 = 14 across and 4 - 24 / 2 = -8 down.
  // The flag reads false afterwards, since the stored offsets already count from the centre.
  const auto symbol = read(R"(,"__offsetTopLeftRelative":1,"xoffset":10,"yoffset":4)");
  EXPECT_FLOAT_EQ(symbol->offset_x(), 14);
  EXPECT_FLOAT_EQ(symbol->offset_y(), -8);
  EXPECT_FALSE(symbol->offset_top_left_relative());
}

TEST(Picture_marker_symbol, JsonRoundTripAndErrors)
{
  const auto symbol =
      read(R"(,"contentType":"image/png","angle":12.345,"url":"http://127.0.0.1/p.png")");
  symbol->set_opacity(128);
  const auto text = symbol->to_JSON();
  // Searching backwards from position 0 can match only at the start, so this tests the prefix.
  EXPECT_EQ(text.rfind(R"({"type":"wexoPMS","url":"http://127.0.0.1/p.png","imageData":")", 0), 0u);
  // The opacity is written as the alpha of a white colour, and the angle is cut to one decimal.
  EXPECT_NE(
      text.find(R"(","contentType":"image/png","color":[255,255,255,128],"width":48,"height":24,)"
                R"("angle":12.3,"xoffset":0,"yoffset":0})"),
      std::string::npos);
  auto back =
      std::dynamic_pointer_cast<mr::Picture_marker_symbol>(mr::Symbol_2D::create_from_JSON(text));
  ASSERT_TRUE(back && back->image());
  EXPECT_EQ(back->image()->width(), 64);
  EXPECT_EQ(back->color().a, 128);
  EXPECT_EQ(back->opacity(), 255); // the colour's alpha is not the opacity

  symbol->set_content_type(mr::Picture_marker_symbol::jpeg);
  const auto jpeg = symbol->to_JSON();
  EXPECT_NE(jpeg.find(R"("contentType":"image/jpeg")"), std::string::npos);
  // 13 is the length of the searched key with its colon and opening quote, so the data starts
  // right behind it and runs to the next quote.
  const auto data_start = jpeg.find(R"("imageData":")") + 13;
  const auto bytes =
      common::base64_decode(jpeg.substr(data_start, jpeg.find('"', data_start) - data_start));
  // These bytes open every JPEG file: changing the content type encodes the picture anew and does
  // not just change the label.
  EXPECT_EQ(bytes.compare(0, 3, "\xFF\xD8\xFF"), 0);

  auto untouched = mr::Picture_marker_symbol::create();
  try {
    // The angle precedes the unknown content type and must still be 0 afterwards, as a failed read
    // changes nothing.
    untouched->from_JSON(std::string(R"({"angle":30,"contentType":"image/gif"})"));
    ADD_FAILURE();
  } catch (const common::Invalid_argument_exception& e) {
    EXPECT_STREQ(e.message(), "Invalid JSON. PictureMarker contentType unknown.");
  }
  EXPECT_DOUBLE_EQ(untouched->angle(), 0);
}

TEST(Picture_marker_symbol, OnlyWebAndRelativeUrlsAreFetched)
{
  // The scheme is matched whatever its case, and an address without a scheme counts as relative.
  // No case carries image data, so the address alone decides.
  struct Case {
    const char* url;
    bool fetched;
  } cases[] = {{"http://host/a.png", true},
               {"HTTPS://host/a.png", true},
               {"images/a.png", true},
               {"/rest/images/a.png", true},
               {"file:///etc/passwd", false},
               {"ftp://host/a.png", false},
               {"data:image/png;base64,AAAA", false},
               {"javascript:alert(1)", false},
               {"", false}};
  for (const auto& c : cases) {
    auto symbol = mr::Picture_marker_symbol::create();
    symbol->from_JSON(std::string(R"({"type":"wexoPMS","url":")") + c.url + "\"}");
    EXPECT_EQ(symbol->image_download_required(), c.fetched) << c.url;
  }
  // Once an image is there, nothing more is fetched.
  auto held = read(R"(,"url":"http://host/a.png")");
  EXPECT_FALSE(held->image_download_required());
}

TEST(Picture_marker_symbol, PicturesLargerThanTheCapAreNeverDecoded)
{
  EXPECT_FALSE(mr::Symbol_image::decode_image(png_header(4097, 10)));
  EXPECT_FALSE(mr::Symbol_image::decode_image(png_header(10, 100000)));
  EXPECT_FALSE(mr::Symbol_image::decode_image("not a picture"));
  // The decoder takes raw bytes, so the base64 has to come off first. A side of exactly 4096 is
  // still accepted.
  EXPECT_TRUE(mr::Symbol_image::decode_image(common::base64_decode(png_base64(4096, 1))));

  auto symbol = mr::Picture_marker_symbol::create();
  symbol->set_url("http://host/a.png");
  EXPECT_FALSE(symbol->take_downloaded_image(png_header(5000, 5000)));
  // A refused download leaves the symbol without an image, so it goes on asking for one.
  EXPECT_TRUE(symbol->image_download_required());
  auto inline_big = mr::Picture_marker_symbol::create();
  // Unlike the picture fill's reader, this one does not throw when the inline data gives no image;
  // the symbol ends up with no picture and no width.
  inline_big->from_JSON(std::string(R"({"imageData":")") +
                        common::base64_encode(png_header(8000, 8000)) + "\"}");
  EXPECT_FALSE(inline_big->image());
  EXPECT_FLOAT_EQ(inline_big->width(), 0);
}

TEST(Picture_marker_symbol, DrawnPictureIsStretchedToTheSymbolSize)
{
  auto image = hal::Image_ARGB_32::create(100, 50);
  const auto marker = mr::create_picture_marker(20, 20, 0, 0, 0, 255, image, 0, 0);
  ASSERT_TRUE(marker);
  // The marker's size is its height. At height 20 a 100 by 50 picture would be 40 wide, so a
  // factor of 0.5 brings it to 20.
  EXPECT_DOUBLE_EQ(marker->m_scale_x, 0.5);
  EXPECT_DOUBLE_EQ(marker->m_size, 20);
  // A zero width or an empty picture gives null instead of a marker.
  EXPECT_FALSE(mr::create_picture_marker(0, 20, 0, 0, 0, 255, image, 0, 0));
  EXPECT_FALSE(mr::create_picture_marker(20, 20, 0, 0, 0, 255, hal::Image_ARGB_32::create(), 0, 0));

  auto symbol = std::make_shared<mr::Picture_marker_symbol>(image);
  const auto built = symbol->get_internal_symbol(mr::Symbol::display);
  // Picking uses the same built object as display, where a picture fill has a separate opaque
  // form.
  EXPECT_EQ(symbol->get_internal_symbol(mr::Symbol::pick), built);
  auto layer = std::dynamic_pointer_cast<cim::Marker_layer>(built->get_layer(0));
  ASSERT_TRUE(layer && layer->m_marker);
  // The same pixels again keep what was built.
  symbol->set_image(hal::Image_ARGB_32::create(100, 50), true);
  // The image passed in was a new object with equal content, so the drawing form is kept by
  // content and not by pointer.
  EXPECT_EQ(symbol->get_internal_symbol(mr::Symbol::display), built);
  // Without a picture there is nothing to draw.
  EXPECT_EQ(mr::Picture_marker_symbol::create()
                ->get_internal_symbol(mr::Symbol::display)
                ->get_layer_count(),
            0u);
}

} // namespace
