// Symbols and renderers in the services' JSON: the kind chosen by "type",
// member values read and written back in the services' member order,
// values a kind does not know refused, and renderers kept as their JSON.
#include "picture_marker_core.h"
#include "qt_api/renderer.h"
#include "qt_api/symbol.h"

#include "map_renderer/renderer.h"
#include "map_renderer/symbol.h"

#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

#include <gtest/gtest.h>

namespace {

namespace mr = Wexo_ostrel::Map_renderer;

// Each row goes through Symbol::symbolFromJson, and a refusal must show in two ways: the type is
// Unknown and the symbol is null. The type name is matched with its case, so "WEXOSMS" is refused.
// One unknown value, such as the style "wexoSMSStar", refuses the whole symbol instead of falling
// back to a default.
TEST(Symbol_json, the_type_member_picks_the_kind)
{
  struct Case {
    const char* json;
    Gavlin::SymbolType type;
  } cases[] = {
      {R"({"type":"wexoSMS"})", Gavlin::SymbolType::SimpleMarker},
      {R"({"color":[1,2,3,4],"type":"wexoSLS"})", Gavlin::SymbolType::SimpleLine},
      {R"({"type":"wexoSFS","outline":{"type":"wexoSLS"}})", Gavlin::SymbolType::SimpleFill},
      {R"({"type":"wexoPMS"})", Gavlin::SymbolType::PictureMarker},
      {R"({"type":"WEXOSMS"})", Gavlin::SymbolType::Unknown},
      {R"({"type":"wexoTS"})", Gavlin::SymbolType::Unknown},
      {R"({"style":"wexoSMSCircle"})", Gavlin::SymbolType::Unknown},
      // Values the kind does not know.
      {R"({"type":"wexoSMS","style":"wexoSMSStar"})", Gavlin::SymbolType::Unknown},
      {R"({"type":"wexoSLS","style":"wexoSLSWavy"})", Gavlin::SymbolType::Unknown},
      {R"({"type":"wexoSFS","outline":{"color":[0,0,0,255]}})", Gavlin::SymbolType::Unknown},
      {R"({"type":"wexoSFS","outline":{"type":"wexoSMS"}})", Gavlin::SymbolType::Unknown},
      {R"({"type":"wexoPMS","contentType":"image/gif"})", Gavlin::SymbolType::Unknown},
      {"[]", Gavlin::SymbolType::Unknown},
      {"not json", Gavlin::SymbolType::Unknown},
  };
  for (const auto& c : cases) {
    const Gavlin::Symbol symbol = Gavlin::Symbol::symbolFromJson(c.json);
    EXPECT_EQ(symbol.type(), c.type) << c.json;
    EXPECT_EQ(symbol.isNull(), c.type == Gavlin::SymbolType::Unknown) << c.json;
  }
  // A null symbol writes an empty string, not an empty JSON object.
  EXPECT_TRUE(Gavlin::Symbol().toJson().isEmpty());
}

TEST(Symbol_json, a_simple_marker_reads_its_members_and_writes_them_in_order)
{
  // The members are given in the order the writer uses, so the text read and the text written can
  // be compared directly below.
  const Gavlin::Symbol read = Gavlin::create_symbol_from_json(
      R"({"type":"wexoSMS","style":"wexoSMSSquare","color":[0,255,0,128],"size":12,"angle":45})");
  const auto core = std::dynamic_pointer_cast<mr::Simple_marker_symbol>(read.core());
  // The cast gives null both for a refused symbol and for one of another kind; stopping here keeps
  // the lines below from dereferencing it.
  ASSERT_TRUE(core);
  EXPECT_EQ(core->style(), mr::Simple_marker_symbol::Style::square);
  EXPECT_EQ(read.color(), QColor(0, 255, 0, 128));
  // The JSON has a single "size", the core a width and a height: 12 sets both.
  EXPECT_EQ(core->width(), 12.0f);
  EXPECT_EQ(core->height(), 12.0f);
  EXPECT_EQ(core->angle(), 45.0);
  EXPECT_FALSE(core->outline());
  // The comparison is on the exact text, so member order and number format count: 12 must not
  // become 12.0. The offsets are written as 0 although the input had none, while the absent
  // outline is left out.
  EXPECT_EQ(read.toJson(),
            R"({"type":"wexoSMS","style":"wexoSMSSquare","color":[0,255,0,128],"size":12,"angle":45,)"
            R"("xoffset":0,"yoffset":0})");

  // Only the low 8 bits of a colour value; an outline is a line whatever
  // its own type says; an object with just its type keeps the defaults.
  const auto marker = std::dynamic_pointer_cast<mr::Simple_marker_symbol>(
      Gavlin::Symbol::symbolFromJson(
          R"({"type":"wexoSMS","color":[0,0,0,300],"outline":{"color":[0,0,0,255],"width":2}})")
          .core());
  ASSERT_TRUE(marker);
  // 300 is 256 + 44, so 44 remains of the alpha value.
  EXPECT_EQ(marker->color().a, 44);
  // This outline has no "type" and is still read. A fill is stricter: the table in the first test
  // expects a fill whose outline lacks the type, or names a marker, to be refused.
  ASSERT_TRUE(marker->outline());
  EXPECT_EQ(marker->outline()->width_points(), 2.0f);
  const auto plain =
      std::dynamic_pointer_cast<mr::Simple_marker_symbol>(Gavlin::Symbol::symbolFromJson(R"({"type":"wexoSMS"})").core());
  ASSERT_TRUE(plain);
  // The defaults of a marker that names only its type: red at 255, a circle, 8 wide.
  EXPECT_EQ(plain->color().r, 255);
  EXPECT_EQ(plain->style(), mr::Simple_marker_symbol::Style::circle);
  EXPECT_EQ(plain->width(), 8.0f);
}

TEST(Symbol_json, lines_and_fills_round_trip_through_their_json)
{
  // The width 1.5 has an exact binary value, so it is written as 1.5 without trailing digits and
  // the text can be compared as a whole.
  const Gavlin::SimpleFillSymbol fill(QColor(255, 0, 0, 200), Gavlin::SimpleFillSymbolStyle::Solid,
                                      Gavlin::SimpleLineSymbol(Qt::blue, 1.5f));
  const QString json = fill.toJson();
  EXPECT_EQ(json, R"({"type":"wexoSFS","style":"wexoSFSSolid","color":[255,0,0,200],)"
                  R"("outline":{"type":"wexoSLS","style":"wexoSLSSolid","color":[0,0,255,255],"width":1.5}})");
  const Gavlin::Symbol back = Gavlin::Symbol::symbolFromJson(json);
  EXPECT_EQ(back.type(), Gavlin::SymbolType::SimpleFill);
  // Writing what was read gives the same text again, so nothing is lost or added on the way
  // through the core symbol.
  EXPECT_EQ(back.toJson(), json);
  // symbolFromJson returns the general Symbol; wrapping its core in a FillSymbol gives access to
  // the outline.
  const Gavlin::FillSymbol read_fill(back.core());
  EXPECT_EQ(read_fill.outline().width(), 1.5f);
  EXPECT_EQ(read_fill.outline().color(), QColor(Qt::blue));

  // A colour whose first element is no integer falls back to black.
  EXPECT_EQ(Gavlin::Symbol::symbolFromJson(R"({"type":"wexoSLS","color":[]})").color(), QColor(0, 0, 0, 255));
}

TEST(Symbol_json, a_picture_marker_carries_its_image)
{
  // The sides differ on purpose: with a square picture, a swapped width and height would go
  // unnoticed.
  QImage image(4, 2, QImage::Format_ARGB32);
  image.fill(QColor(10, 20, 30));
  const Gavlin::PictureMarkerSymbol picture(image);
  // The JSON is parsed here instead of compared as text, because the encoded image bytes depend on
  // the PNG writer.
  const QJsonObject written = QJsonDocument::fromJson(picture.toJson().toUtf8()).object();
  EXPECT_EQ(written.value("type").toString(), "wexoPMS");
  EXPECT_EQ(written.value("contentType").toString(), "image/png");
  EXPECT_FALSE(written.value("imageData").toString().isEmpty());

  const Gavlin::Symbol back = Gavlin::Symbol::symbolFromJson(picture.toJson());
  ASSERT_EQ(back.type(), Gavlin::SymbolType::PictureMarker);
  const auto core = std::dynamic_pointer_cast<Gavlin::Picture_marker_core>(back.core());
  ASSERT_TRUE(core);
  ASSERT_EQ(core->image().size(), QSize(4, 2));
  // (3, 1) is the last pixel of the 4 by 2 picture. PNG is lossless, so the colour must come back
  // exactly.
  EXPECT_EQ(core->image().pixelColor(3, 1), QColor(10, 20, 30));
  EXPECT_EQ(core->width(), 4.0f);
  EXPECT_EQ(core->height(), 2.0f);

  // Only a height: the width follows the picture's aspect.
  QJsonObject sized = written;
  // Without "width" the reader has to derive it: height 10 times the aspect 4 / 2 gives 20. The
  // removal matters, since the written object carries a width of its own.
  sized.remove("width");
  sized.insert("height", 10);
  const auto scaled = std::dynamic_pointer_cast<mr::Marker_symbol>(
      Gavlin::Symbol::symbolFromJson(QJsonDocument(sized).toJson()).core());
  ASSERT_TRUE(scaled);
  EXPECT_EQ(scaled->width(), 20.0f);
  EXPECT_EQ(scaled->height(), 10.0f);
}

TEST(Renderer, the_class_follows_the_json_type_and_the_json_survives)
{
  // The parent of the renderers made by createFromJson: they are deleted with it when the test
  // ends. The clones are held by a unique_ptr instead and go at the end of each turn of the loop.
  QObject owner;
  struct Case {
    const char* json;
    Gavlin::RendererType type;
    // Kinds that do not choose symbols in the core yet keep their text as given.
    bool kept_as_given;
  } cases[] = {
      {R"({"type":"simple","symbol":{"type":"wexoSMS"},"label":"all"})", Gavlin::RendererType::Simple, false},
      {R"({"type":"UniqueValue","field1":"kind"})", Gavlin::RendererType::UniqueValue, false},
      {R"({"type":"classBreaks","field":"pop","minValue":0})", Gavlin::RendererType::ClassBreak, true},
  };
  for (const auto& c : cases) {
    Gavlin::Renderer* renderer = Gavlin::Renderer::createFromJson(c.json, &owner);
    ASSERT_NE(renderer, nullptr) << c.json;
    EXPECT_EQ(renderer->parent(), &owner);
    EXPECT_EQ(renderer->rendererType(), c.type);
    const QString written = renderer->toJson();
    // A kind not kept as given may be written differently from its input, so the test asks for a
    // stable form instead: reading the written text and writing it again must change nothing.
    if (c.kept_as_given)
      EXPECT_EQ(written, c.json);
    else
      EXPECT_EQ(Gavlin::Renderer::createFromJson(written, &owner)->toJson(), written);
    std::unique_ptr<Gavlin::Renderer> copy(renderer->clone());
    EXPECT_EQ(copy->rendererType(), c.type);
    EXPECT_EQ(copy->toJson(), written);
    // The clone needs a core renderer of its own; with a shared one, a change to either renderer
    // would reach the other.
    EXPECT_NE(copy->coreRenderer(), renderer->coreRenderer());
    // The clone is made through a base class pointer, so its dynamic class is checked as well as
    // its type value.
    EXPECT_STREQ(copy->metaObject()->className(), renderer->metaObject()->className());
  }
  // Dictionary renderers have no public class yet.
  for (const char* json : {R"({"type":"dictionary"})", R"({"type":"heatmap"})", "{}", "[]"})
    EXPECT_EQ(Gavlin::Renderer::createFromJson(json, &owner), nullptr) << json;

  // A new simple renderer already has a simple marker as its symbol, before any JSON is read.
  Gavlin::SimpleRenderer simple;
  EXPECT_TRUE(simple.toJson().startsWith(R"({"type":"simple","symbol":{"type":"wexoSMS")"));
  EXPECT_TRUE(simple.fromJson(R"({"type":"simple","label":"x"})"));
  const QString labelled = simple.toJson();
  EXPECT_TRUE(labelled.endsWith(R"(,"label":"x"})"));
  // An array is refused, and the refusal leaves the renderer as it was: the label read before is
  // still written.
  EXPECT_FALSE(simple.fromJson("[1]"));
  EXPECT_EQ(simple.toJson(), labelled);
}

}  // namespace
