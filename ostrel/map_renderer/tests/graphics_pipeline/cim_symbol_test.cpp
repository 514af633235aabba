// Symbols given as layered parts: single and multi-part JSON, the order
// layers keep through a write and a read, turned and hit-test forms, the
// highlight kind, and the hash that names a single symbol's part.
#include "map_renderer/graphics_pipeline/cim_symbol.h"

#include <gtest/gtest.h>

#include <array>

#include "cim_rasterizer/fill_layer.h"
#include "cim_rasterizer/pattern.h"
#include "cim_rasterizer/property.h"
#include "cim_rasterizer/stroke_layer.h"
#include "cim_rasterizer/text_layer.h"
#include "common/exception.h"
#include "map_renderer/graphics_pipeline/symbol_conversion.h"

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
namespace cim = Wexo_ostrel::Cim_rasterizer;
namespace common = Wexo_ostrel::Common;

// Serves both as one entry of a part's content and as a whole document on its own, whose text is
// then hashed.
const std::string stroke_x =
    R"({"type":"CIMPointSymbol","symbolLayers":[{"type":"CIMSolidStroke","width":1}]})";
// Two layers of different kinds, so that a reader which kept the order of the JSON instead of
// reversing it would show in the list of types.
const std::string marker_y =
    R"({"type":"CIMPointSymbol","symbolLayers":[{"type":"CIMSimpleMarker","size":3},)"
    R"({"type":"CIMTextLayer","text":"t"}]})";

// Lists the kinds by layer index, where index 0 is the layer drawn first. A symbol without layers
// gives an empty list.
std::vector<int> layer_types(const cim::Symbol& symbol)
{
  std::vector<int> types;
  for (unsigned i = 0; i < symbol.get_layer_count(); ++i)
    types.push_back(symbol.get_layer(i)->get_symbol_layer_type());
  return types;
}

// The document is awkward on purpose: an unknown nested member comes before the content, one id
// follows its content, and the type stands last, so reading must not depend on member order. Two
// symbols in one content become the layers of a single part.
TEST(CIM_symbol, MultiPartDocumentsGiveOnePartPerEntry)
{
  const std::string text = R"({"parts":[{"id":"a","extra":{"x":[1,{"y":2}]},"content":[)" +
                           stroke_x + "," + marker_y + R"(]},{"content":[)" + stroke_x +
                           R"(],"id":"b"},{"id":"empty","content":[]}],)"
                           R"("type":"wexoMultiPartCIMSymbol"})";
  const auto symbol =
      std::dynamic_pointer_cast<mr::CIM_symbol>(mr::Symbol_2D::create_from_JSON(text));
  ASSERT_TRUE(symbol);
  // A multi-part document keeps all its parts when written back.
  EXPECT_EQ(symbol->cim_symbol_type(), mr::CIM_symbol::multi_part);
  // Three entries but two parts: the one whose content is empty leaves none.
  ASSERT_EQ(symbol->parts().size(), 2u);
  EXPECT_EQ(symbol->parts()[0].id, "a");
  // X's layers, then Y's (whose JSON lists the layer drawn last first).
  EXPECT_EQ(layer_types(*symbol->parts()[0].symbol),
            (std::vector<int>{cim::Symbol_layer::symbol_layer_stroke,
                              cim::Symbol_layer::symbol_layer_text,
                              cim::Symbol_layer::symbol_layer_marker}));
  EXPECT_EQ(symbol->parts()[1].id, "b");
  const auto back =
      std::dynamic_pointer_cast<mr::CIM_symbol>(mr::Symbol_2D::create_from_JSON(symbol->to_JSON()));
  ASSERT_TRUE(back);
  ASSERT_EQ(back->parts().size(), 2u);
  EXPECT_EQ(back->parts()[1].id, "b");
}

// Checks the order twice, by the positions of the type names in the written text and by the layers
// after reading it back. As the JSON of one symbol lists its layers in reverse, a mistake made
// alike in writing and reading would escape the second check alone.
TEST(CIM_symbol, WritingKeepsTheLayerOrder)
{
  auto symbol = std::make_shared<cim::Symbol>();
  symbol->m_symbol_type = cim::Symbol::symbol_polygon;
  mr::add_fill_layer(symbol, {255, 0, 0, 255}, mr::Simple_fill_symbol::Style::solid);
  // Placed between the fill and the stroke, so a writer that put the text before or after all
  // shapes would change the order.
  auto text = std::make_shared<cim::Text_layer>();
  symbol->add_layer(text);
  mr::add_stroke_layer(symbol, {0, 0, 0, 255}, 1, mr::Simple_line_symbol::Style::solid,
                       cim::Cap_type::Round);
  auto multi = mr::CIM_symbol::create(mr::CIM_symbol::multi_part);
  multi->append_symbol_part({"p", symbol, nullptr});
  const auto json = multi->to_JSON();
  // Three entries: the fill, the text on its own, the stroke.
  const auto fill_at = json.find("CIMFill"), text_at = json.find("CIMTextLayer"),
             stroke_at = json.find("Stroke\"");
  ASSERT_NE(fill_at, std::string::npos);
  ASSERT_NE(text_at, std::string::npos);
  ASSERT_NE(stroke_at, std::string::npos);
  EXPECT_LT(fill_at, text_at);
  EXPECT_LT(text_at, stroke_at);
  const auto back =
      std::dynamic_pointer_cast<mr::CIM_symbol>(mr::Symbol_2D::create_from_JSON(json));
  ASSERT_TRUE(back && back->parts().size() == 1u);
  EXPECT_EQ(
      layer_types(*back->parts()[0].symbol),
      (std::vector<int>{cim::Symbol_layer::symbol_layer_fill, cim::Symbol_layer::symbol_layer_text,
                        cim::Symbol_layer::symbol_layer_stroke}));
  // With no parts the result is an empty string, not a document with an empty list.
  EXPECT_EQ(mr::CIM_symbol::create(mr::CIM_symbol::multi_part)->to_JSON(), "");
}

// The id is computed from the whole text as given, with the reference wrapper included. The second
// text also shows that a symbol without layers still makes a part here, unlike an entry without
// content in a multi-part document.
TEST(CIM_symbol, SingleSymbolsAreNamedByTheHashOfTheirText)
{
  for (const std::string& text :
       {stroke_x, std::string(R"({"symbol":{"type":"CIMPointSymbol","symbolLayers":[]},)"
                              R"("type":"CIMSymbolReference"})")}) {
    SCOPED_TRACE(text);
    const auto symbol =
        std::dynamic_pointer_cast<mr::CIM_symbol>(mr::Symbol_2D::create_from_JSON(text));
    ASSERT_TRUE(symbol);
    EXPECT_EQ(symbol->cim_symbol_type(), mr::CIM_symbol::standard);
    ASSERT_EQ(symbol->parts().size(), 1u);
    EXPECT_EQ(symbol->parts()[0].id, mr::cim_part_id(text));
  }
  // Equal text in two separate strings must give equal ids: the characters count, not where they
  // are stored.
  EXPECT_EQ(mr::cim_part_id(stroke_x), mr::cim_part_id(std::string(stroke_x)));
  auto standard = mr::CIM_symbol::create(mr::CIM_symbol::standard);
  // A standard symbol gets its part from the document it is read from, so appending is refused,
  // and the check after it shows that nothing was added before the throw.
  EXPECT_THROW(standard->append_symbol_part({"x", std::make_shared<cim::Symbol>(), nullptr}),
               common::Internal_error_exception);
  EXPECT_TRUE(standard->parts().empty());
}

// The hash against the published verification procedure: keys {}, {0},
// {0, 1}, ... of up to 255 bytes, each hashed with seed 256 - length, the
// 256 results stored little-endian and hashed with seed 0.
TEST(CIM_symbol, HashMatchesThePublishedVerificationValue)
{
  std::array<unsigned char, 256> key{};
  std::array<unsigned char, 1024> hashes{};
  for (int i = 0; i < 256; ++i) {
    // Byte i is set before the call but hashed only from the next round on, since the length
    // passed is i. Round 0 hashes no bytes with seed 256, and round 2 hashes {0, 1} with seed 254.
    key[i] = static_cast<unsigned char>(i);
    const std::uint32_t h = mr::murmur_hash_2(key.data(), i, 256 - i);
    // Shifting the bytes out one by one stores them little-endian on any host. Round 1, for
    // example, fills bytes 4 to 7 of the 1024.
    for (int b = 0; b < 4; ++b)
      hashes[i * 4 + b] = static_cast<unsigned char>(h >> (8 * b));
  }
  EXPECT_EQ(mr::murmur_hash_2(hashes.data(), hashes.size(), 0), 0x27864C1Eu);
  // The state starts as the seed combined with the length, here 0, and the closing shifts and
  // multiplications leave a zero unchanged.
  EXPECT_EQ(mr::murmur_hash_2("", 0, 0), 0u);
}

// Asks for the same part twice: as it is drawn with no turn, then turned and for hit testing. The
// first must hand out the part's own objects, the second must work on copies, since the part is
// used again afterwards.
TEST(CIM_symbol, TurnedAndHitTestForms)
{
  auto hatched = std::make_shared<cim::Symbol>();
  mr::add_fill_layer(hatched, {255, 0, 0, 255}, mr::Simple_fill_symbol::Style::cross);
  mr::add_stroke_layer(hatched, {0, 0, 0, 255}, 2, mr::Simple_line_symbol::Style::dash,
                       cim::Cap_type::Round);
  auto overrides = std::make_shared<cim::Overrides>();
  // One override is there beforehand, so the turn has to be added behind it and not replace it:
  // the turned list has 1 + 1 = 2 entries, with the angle at index 1.
  overrides->add("m", 1, std::make_unique<cim::Property_val<double>>(3.0));
  auto multi = mr::CIM_symbol::create(mr::CIM_symbol::multi_part);
  multi->append_symbol_part({"a", hatched, overrides});

  mr::CIM_symbol::Part_list plain;
  multi->push_parts(plain, 0, mr::Symbol::display);
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_EQ(plain[0].first, hatched);
  EXPECT_EQ(plain[0].second, overrides);

  mr::CIM_symbol::Part_list turned;
  // The angle is brought into the full circle: -270 + 360 = 90, the value expected in the added
  // override.
  multi->push_parts(turned, -270, mr::Symbol::pick);
  ASSERT_EQ(turned.size(), 1u);
  ASSERT_NE(turned[0].second, overrides);
  ASSERT_EQ(turned[0].second->size(), 2u);
  EXPECT_EQ(turned[0].second->get(1).name, "");
  EXPECT_EQ(turned[0].second->get(1).key, 2);
  EXPECT_DOUBLE_EQ(*cim::property_value<double>(turned[0].second->get(1).value.get()), 90.0);
  // The part's own list still has its one entry, so repeated calls do not pile up turns.
  EXPECT_EQ(overrides->size(), 1u);
  // The hit form is a copy with plain opaque layers at the same places.
  ASSERT_NE(turned[0].first, hatched);
  ASSERT_EQ(turned[0].first->get_layer_count(), 2u);
  const auto fill = std::dynamic_pointer_cast<cim::Fill_layer>(turned[0].first->get_layer(0));
  ASSERT_TRUE(fill);
  cim::Color_RGBA c;
  ASSERT_TRUE(fill->m_pattern->get_color(c));
  EXPECT_EQ(fill->m_pattern->get_pattern_type(), cim::Pattern::pattern_solid);
  EXPECT_EQ(c.a, 255);
  const auto stroke = std::dynamic_pointer_cast<cim::Stroke_layer>(turned[0].first->get_layer(1));
  ASSERT_TRUE(stroke);
  // The dash is an effect on the stroke; without it the gaps can be hit too, while the width stays
  // at 2.
  EXPECT_EQ(stroke->get_effect_count(), 0u);
  EXPECT_DOUBLE_EQ(stroke->m_stroke->m_width, 2);
  // The part keeps its hatch and its dashes.
  EXPECT_TRUE(std::dynamic_pointer_cast<cim::Texture_pattern>(
      std::dynamic_pointer_cast<cim::Fill_layer>(hatched->get_layer(0))->m_pattern));
  EXPECT_EQ(hatched->get_layer(1)->get_effect_count(), 1u);
}

// Kind 1 comes out only for a visible fill whose stroke has no width. A stroke of width 1 or a
// fill of alpha 0 gives 2, and so does a symbol with no parts.
TEST(CIM_symbol, HighlightKinds)
{
  struct Case {
    cim::Color_RGBA fill;
    double stroke_width;
    int expected;
  } cases[] = {{{255, 0, 0, 255}, 0, 1}, {{255, 0, 0, 255}, 1, 2}, {{255, 0, 0, 0}, 0, 2}};
  for (const auto& c : cases) {
    auto symbol = std::make_shared<cim::Symbol>();
    symbol->add_layer(
        std::make_shared<cim::Fill_layer>(std::make_shared<cim::Solid_pattern>(c.fill)));
    auto stroke = std::make_shared<cim::Stroke_layer>();
    stroke->m_stroke = std::make_shared<cim::Stroke>(c.stroke_width, cim::Color_RGBA{0, 0, 0, 255},
                                                     cim::Cap_type::Round, cim::Join_type::Round);
    symbol->add_layer(stroke);
    auto multi = mr::CIM_symbol::create(mr::CIM_symbol::multi_part);
    multi->append_symbol_part({"a", symbol, nullptr});
    EXPECT_EQ(multi->highlight_type(), c.expected) << c.stroke_width;
  }
  EXPECT_EQ(mr::CIM_symbol::create(mr::CIM_symbol::multi_part)->highlight_type(), 2);
}

} // namespace
