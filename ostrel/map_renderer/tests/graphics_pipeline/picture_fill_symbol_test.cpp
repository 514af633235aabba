// Picture fills: tile sizes from the picture, what the JSON keeps, the
// errors of its reader, and the drawn and hit-test forms with the outline.
#include "map_renderer/graphics_pipeline/picture_fill_symbol.h"

#include <gtest/gtest.h>

#include "cim_rasterizer/fill_layer.h"
#include "cim_rasterizer/marker.h"
#include "cim_rasterizer/pattern.h"
#include "cim_rasterizer/stroke_layer.h"
#include "common/exception.h"
#include "hal/image_argb_32.h"

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
namespace cim = Wexo_ostrel::Cim_rasterizer;
namespace hal = Wexo_ostrel::HAL;
namespace common = Wexo_ostrel::Common;

// A failed encode is reported here but the text is still returned, because the ASSERT macros leave
// by a bare return and cannot be used in a function with a result.
std::string png_base64(int width, int height)
{
  std::string text;
  EXPECT_TRUE(hal::Image_ARGB_32::create(width, height)
                  ->get_encoded_data(hal::Image_ARGB_32::png_encoder, text));
  return text;
}

// The members are spliced in right after the closing quote of the image data, so they must be
// empty or begin with a comma. The cast gives null when the JSON makes another kind of symbol;
// callers must check the result before using it.
std::shared_ptr<mr::Picture_fill_symbol> read(int width, int height, const std::string& members)
{
  auto symbol = std::dynamic_pointer_cast<mr::Picture_fill_symbol>(mr::Symbol_2D::create_from_JSON(
      R"({"type":"wexoPFS","imageData":")" + png_base64(width, height) + "\"" + members + "}"));
  EXPECT_TRUE(symbol);
  return symbol;
}

TEST(Picture_fill_symbol, TileSizes)
{
  // Pixels become points at 96 to the inch: 32 * 72 / 96 = 24. A width given alone leaves the
  // height at the picture's own 24, while a height given alone carries the width along in
  // proportion: 12 * 64 / 32 = 24, not 48.
  struct Case {
    int pw, ph;
    const char* members;
    float width, height;
  } cases[] = {{32, 32, "", 24, 24},
               {64, 32, R"(,"width":96)", 96, 24},
               {64, 32, R"(,"height":12)", 24, 12}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.members);
    const auto symbol = read(c.pw, c.ph, c.members);
    ASSERT_TRUE(symbol);
    EXPECT_FLOAT_EQ(symbol->width(), c.width);
    EXPECT_FLOAT_EQ(symbol->height(), c.height);
  }
  auto symbol = read(32, 32, "");
  // A negative width does not take effect; the tile still measures 24.
  symbol->set_width(-5);
  EXPECT_FLOAT_EQ(symbol->width(), 24);
}

TEST(Picture_fill_symbol, JsonKeepsWhatDoesNotDraw)
{
  const auto symbol =
      read(32, 32,
           R"(,"angle":30,"xscale":2,"contentType":3,"color":[1,2,3,4],)"
           R"("outline":{"type":"wexoSLS","style":"wexoSLSSolid","color":[0,0,0,255],"width":2}})");
  ASSERT_TRUE(symbol);
  const auto text = symbol->to_JSON();
  // The content type went in as the number 3 and comes out as a name.
  EXPECT_NE(text.find(R"("contentType":"image/png","outline":{"type":"wexoSLS")"),
            std::string::npos);
  EXPECT_NE(
      text.find(
          R"("width":24,"height":24,"angle":30,"xoffset":0,"yoffset":0,"xscale":2,"yscale":1})"),
      std::string::npos);
  // The outline's own colour is also in the text, so the search includes the first component,
  // which only the fill's colour has.
  EXPECT_EQ(text.find("\"color\":[1"), std::string::npos);
  EXPECT_EQ(symbol->color().a, 255);
  // The drawn fill is the same as without angle and scale.
  const auto plain = read(32, 32, R"(,"outline":{"type":"wexoSLS","width":2}})");
  const auto& a = *symbol->get_internal_symbol(mr::Symbol::display);
  const auto& b = *plain->get_internal_symbol(mr::Symbol::display);
  ASSERT_EQ(a.get_layer_count(), b.get_layer_count());
  // The tile is the bottom layer, with the outline above it. The angle of 30 and the xscale of 2
  // written out above must not reach it: the pattern stays at 0 and the marker at 24.
  const auto texture = std::dynamic_pointer_cast<cim::Texture_pattern>(
      std::dynamic_pointer_cast<cim::Fill_layer>(a.get_layer(0))->m_pattern);
  ASSERT_TRUE(texture && texture->m_marker);
  EXPECT_DOUBLE_EQ(texture->m_angle, 0);
  EXPECT_DOUBLE_EQ(texture->m_marker->m_size, 24);
}

TEST(Picture_fill_symbol, ReaderErrors)
{
  // An outline without a type and one of a type that is no line symbol end in the same message.
  struct Case {
    std::string members;
    const char* message;
  } cases[] = {
      {R"("imageData":"bm90IGFuIGltYWdl")",
       "Invalid JSON. picturefillSymbol failed to create image"},
      {R"("contentType":"image/bmp")", "Invalid JSON. picturefillSymbol contentType unknown"},
      {R"("outline":{"width":1})",
       "Invalid JSON. picturefillSymbol failed to create outline symbol"},
      {R"("outline":{"type":"wexoSFS"})",
       "Invalid JSON. picturefillSymbol failed to create outline symbol"},
  };
  for (const auto& c : cases) {
    auto symbol = mr::Picture_fill_symbol::create();
    try {
      // The valid width comes before the bad member, so the zero checked after the catch shows
      // that a failed read leaves nothing half applied.
      symbol->from_JSON(R"({"width":50,)" + c.members + "}");
      ADD_FAILURE() << c.members;
    } catch (const common::Invalid_argument_exception& e) {
      EXPECT_STREQ(e.message(), c.message);
    }
    EXPECT_FLOAT_EQ(symbol->width(), 0);
  }
}

TEST(Picture_fill_symbol, HitTestFormIsOpaqueWhiteThenTheOutline)
{
  auto symbol = std::make_shared<mr::Picture_fill_symbol>(hal::Image_ARGB_32::create(16, 16));
  symbol->set_outline(
      mr::Simple_line_symbol::create({0, 0, 0, 100}, 1, mr::Simple_line_symbol::Style::dash));
  const auto picked = symbol->get_internal_symbol(mr::Symbol::pick);
  ASSERT_EQ(picked->get_layer_count(), 2u);
  cim::Color_RGBA c;
  ASSERT_TRUE(
      std::dynamic_pointer_cast<cim::Fill_layer>(picked->get_layer(0))->m_pattern->get_color(c));
  EXPECT_EQ(c.r, 255);
  EXPECT_EQ(c.a, 255);
  // The outline's layer is compared by pointer: the fill takes over the very layer that the line
  // symbol built for picking.
  EXPECT_EQ(picked->get_layer(1),
            symbol->outline()->get_internal_symbol(mr::Symbol::pick)->get_layer(0));
  // Every image set dirties, the same pixels included.
  const auto shown = symbol->get_internal_symbol(mr::Symbol::display);
  symbol->set_image(symbol->image(), false);
  EXPECT_NE(symbol->get_internal_symbol(mr::Symbol::display), shown);
  // Copies hold their own outline.
  const auto copy = std::static_pointer_cast<mr::Picture_fill_symbol>(symbol->clone());
  EXPECT_NE(copy->outline(), symbol->outline());
  // The image, unlike the outline, is shared between the original and its copy.
  EXPECT_EQ(copy->image(), symbol->image());
}

} // namespace
