// The label text symbol over the map core's texture-font text symbol:
// clones share the text symbol, equality compares font and text settings
// but not the text, and measuring without a text symbol gives nothing.
#include "map_renderer/label_text_symbol.h"

#include <gtest/gtest.h>

namespace {

namespace mr = Wexo_ostrel::Map_renderer;

TEST(Label_text_symbol, clones_share_the_text_symbol_and_compare_equal)
{
  auto a = std::make_shared<mr::Label_text_symbol_impl>();
  EXPECT_TRUE(a->is_valid());
  // A symbol built without arguments already owns a text symbol, with no text in it.
  EXPECT_EQ(a->text_symbol()->text(), "");
  auto b = a->clone();
  EXPECT_TRUE(a->equal(b));
  // The size is set through the first symbol and read through its clone, which works only because
  // both hold the same text symbol. Whoever changes a clone's text symbol changes the original
  // too.
  a->text_symbol()->set_text_size(31);
  EXPECT_EQ(b->get_text_size(), 31.0f);
  EXPECT_FALSE(a->equal(nullptr));
}

TEST(Label_text_symbol, equality_looks_at_font_and_text_settings_only)
{
  mr::Text_symbol::Font_info font;
  font.family_name = "Serif";
  mr::Text_symbol::Text_info info;
  const auto base = std::make_shared<mr::Label_text_symbol_impl>(font, info);

  // Built apart from the same settings, so the two hold different text symbols and equality has to
  // compare values, not pointers.
  auto same_but_text = std::make_shared<mr::Label_text_symbol_impl>(font, info);
  same_but_text->text_symbol()->set_text("other text");
  EXPECT_TRUE(base->equal(same_but_text));

  mr::Text_symbol::Font_info other_case = font;
  // Family names are compared with case: "Serif" and "serif" are different fonts.
  other_case.family_name = "serif";
  EXPECT_FALSE(base->equal(std::make_shared<mr::Label_text_symbol_impl>(other_case, info)));
  mr::Text_symbol::Text_info other_halo = info;
  // One differing halo color is enough to make two symbols unequal.
  other_halo.outline_color = {1, 2, 3, 255};
  EXPECT_FALSE(base->equal(std::make_shared<mr::Label_text_symbol_impl>(font, other_halo)));
}

TEST(Label_text_symbol, measures_nothing_without_a_text_symbol)
{
  mr::Label_text_symbol_impl symbol;
  // Taking the text symbol away is allowed. It makes the symbol invalid, and measuring must then
  // answer without touching the null pointer.
  symbol.set_text_symbol(nullptr);
  EXPECT_FALSE(symbol.is_valid());
  const auto box = symbol.measure_text("abc");
  // Four exact zeros are asked for, not merely a box that calls itself empty.
  EXPECT_EQ(box.xmin, 0);
  EXPECT_EQ(box.ymin, 0);
  EXPECT_EQ(box.xmax, 0);
  EXPECT_EQ(box.ymax, 0);
}

} // namespace

#include "map_renderer/renderer_settings.h"

#include "common/json_parser.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace {

// Reads the JSON into a symbol built without arguments, so each call gives a symbol that shares
// nothing with an earlier one.
std::shared_ptr<mr::Label_text_symbol_impl> read_symbol(const std::string& json)
{
  auto symbol = std::make_shared<mr::Label_text_symbol_impl>();
  Wexo_ostrel::Common::JSON_parser parser(json);
  symbol->init_from_JSON(parser);
  return symbol;
}

// The fill color differs from the white halo color, so a test can replace the halo alone. The
// sizes, 12 and 1.5, are in points and turn into pixels below.
const char* const dejavu_json =
    R"({"type": "wexoTS", "color": [20, 30, 40, 255], "borderLineColor": [255, 255, 255, 255],)"
    R"( "borderLineSize": 1.5, "font": {"family": "DejaVu Sans", "size": 12}})";

TEST(Label_text_symbol, symbols_read_from_one_json_compare_equal)
{
  const auto before = std::make_shared<mr::Label_text_symbol_impl>();
  // Cloned before the reading, to show that init_from_JSON puts a new text symbol in place. Had it
  // written into the shared one, the clone would have changed as well.
  const auto kept = before->clone();
  Wexo_ostrel::Common::JSON_parser parser(dejavu_json);
  before->init_from_JSON(parser);
  EXPECT_TRUE(before->is_valid());
  EXPECT_EQ(before->get_font_name(), "DejaVu Sans");
  EXPECT_TRUE(before->equal(read_symbol(dejavu_json)));
  // The clone made before the reading keeps the old text symbol.
  EXPECT_NE(std::static_pointer_cast<mr::Label_text_symbol_impl>(kept)->text_symbol(),
            before->text_symbol());
  EXPECT_FALSE(kept->equal(before));

  std::string other_halo = dejavu_json;
  // The searched text occurs once, as the halo color, and 20 is its length in characters.
  other_halo.replace(other_halo.find("[255, 255, 255, 255]"), 20, "[255, 255, 0, 255]");
  EXPECT_FALSE(before->equal(read_symbol(other_halo)));

  // Another kind of label symbol is never equal.
  class Other : public Wexo_ostrel::Labeling::Label_symbol_interface {
  public:
    std::shared_ptr<Label_symbol_interface> clone() const override { return nullptr; }
    // This class claims to equal everything and has the same font name and size as the symbol read
    // above. The refusal must therefore come from the text symbol's own check of the other's type.
    bool equal(std::shared_ptr<const Label_symbol_interface>) const override { return true; }
    void init_from_JSON(Wexo_ostrel::Common::JSON_parser&) override {}
    bool is_valid() const override { return true; }
    float get_text_size() const override { return 12; }
    const std::string& get_font_name() const override { return name; }
    int get_horizontal_alignment() const override { return 1; }
    double get_line_spacing() const override { return 0; }
    double get_descender() const override { return 0; }
    double get_text_outline_width() const override { return 0; }
    std::uint32_t get_text_color_RGBA() const override { return 0; }
    Wexo_ostrel::Geometry::Envelope_2D measure_text(const std::string&) const override
    {
      return {};
    }
    Wexo_ostrel::Labeling::Grapheme_metrics calc_grapheme_metrics(const std::string&) const override
    {
      return {};
    }
    std::string name = "DejaVu Sans";
  };
  EXPECT_FALSE(before->equal(std::make_shared<Other>()));
}

// Line spacing and descender are those of the DejaVu face at the symbol's
// pixel size, as FreeType reads the face's own tables; the outline width is
// the halo in pixels.
TEST(Label_text_symbol, figures_come_from_the_face_at_the_symbols_pixel_size)
{
  // Both settings are global to the renderer, so they are kept here and put back at the end for
  // the tests that follow.
  const float ppi = mr::pixels_per_inch();
  const float factor = mr::points_conversion_factor();
  mr::set_pixels_per_inch(96);
  mr::set_points_conversion_factor(72);
  const auto symbol = read_symbol(dejavu_json);
  // 12 points at 96 pixels per inch and 72 points per inch are 16 pixels.
  const double pixels = 12.0 * 96 / 72;

  FT_Library library = nullptr;
  FT_Face face = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  const int opened =
      FT_New_Face(library, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, &face);
  if (opened == 0) {
    // Turns the face's design units into pixels: with 2048 units to the em, one unit would be 16 /
    // 2048, about 0.0078 pixels.
    const double scale = pixels / face->units_per_EM;
    EXPECT_NEAR(symbol->get_line_spacing(), face->height * scale, 0.05);
    // FreeType gives the descender with a sign, negative below the baseline, and the symbol must
    // keep that sign.
    EXPECT_NEAR(symbol->get_descender(), face->descender * scale, 0.05);
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  // Checked only after the library is released, and without ending the test, so a missing font
  // file still lets the settings be put back.
  EXPECT_EQ(opened, 0) << "the DejaVu face of the dependency script";
  // 1.5 points of halo are 1.5 * 96 / 72 = 2 pixels.
  EXPECT_NEAR(symbol->get_text_outline_width(), 1.5 * 96 / 72, 1e-6);
  // Red is in the highest byte and alpha in the lowest: 20, 30, 40, 255 are 14, 1e, 28, ff in hex.
  EXPECT_EQ(symbol->get_text_color_RGBA(), 0x141e28ffu);
  mr::set_pixels_per_inch(ppi);
  mr::set_points_conversion_factor(factor);
}

} // namespace

#include "labeling/label_class.h"

// Label-class JSON hands its "symbol" to the class's text symbol: a simple
// text symbol through its own reader, a layered one through its text
// layer, a layered one without text as the default label text; the class
// then measures with what it read.
TEST(Label_text_symbol, label_classes_carry_simple_and_layered_text_symbols)
{
  struct Case {
    const char* what;
    const char* symbol;
    const char* family;
    float size;
    std::uint32_t rgba;
  };
  // The last row has a fill color but no text, and its color must not leak into the label: the
  // expected family, size and color are the defaults, not 0x010203FF.
  const Case cases[] = {
      {"simple",
       R"({"type":"wexoTS","color":[20,30,40,255],"font":{"family":"DejaVu Sans","size":12}})",
       "DejaVu Sans", 12, 0x141E28FF},
      {"layered",
       R"({"type":"CIMTextSymbol","fontFamilyName":"DejaVu Serif","height":11,)"
       R"("symbol":{"type":"CIMPolygonSymbol","symbolLayers":[)"
       R"({"type":"CIMFill","pattern":{"type":"CIMSolidPattern","color":[20,40,60,255]}}]}})",
       "DejaVu Serif", 11, 0x14283CFF},
      {"layered without text",
       R"({"type":"CIMPointSymbol","symbolLayers":[{"type":"CIMFill",)"
       R"("pattern":{"type":"CIMSolidPattern","color":[1,2,3,255]}}]})",
       "sans", 8, 0x00000088},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The symbol is pasted in as raw JSON, so each row must hold one complete object; the last
    // brace closes the label class.
    const std::string json =
        std::string(
            R"({"labelExpression":"[NAME]","labelPlacement":"wexoServerPointLabelPlacementAboveCenter",)") +
        R"("symbol":)" + c.symbol + "}";
    auto prototype = std::make_shared<mr::Label_text_symbol_impl>();
    const auto cls = Wexo_ostrel::Labeling::Label_class::create(json, prototype);
    ASSERT_TRUE(cls);
    // The cast succeeds only if the class carries the same kind of symbol as the prototype it was
    // given.
    const auto symbol =
        std::dynamic_pointer_cast<mr::Label_text_symbol_impl>(cls->get_label_symbol());
    ASSERT_TRUE(symbol);
    ASSERT_TRUE(symbol->text_symbol());
    EXPECT_EQ(mr::Symbol_type::texture_font, symbol->text_symbol()->symbol_type())
        << "labels draw glyph by glyph";
    EXPECT_EQ(c.family, symbol->get_font_name());
    EXPECT_EQ(c.size, symbol->get_text_size());
    EXPECT_EQ(c.rgba, symbol->get_text_color_RGBA());
    const auto box = symbol->measure_text("Label");
    // The exact size depends on the font found, so the test asks only that something was measured.
    EXPECT_GT(box.get_width(), 0);
    EXPECT_GT(box.get_height(), 0);
  }
}
