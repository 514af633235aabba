// Symbols and renderers in the services' JSON: member values read and
// written back in the services' member order, pictures carried inline,
// and every renderer kind read, written and read again.
#include "qt_api/symbols/renderers.h"
#include "qt_api/symbols/symbols.h"

#include "qt_api/internal/renderer_impl.h"
#include "qt_api/internal/symbol_impl.h"

#include "map_renderer/symbol.h"

#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

#include <gtest/gtest.h>

namespace {

namespace mr = Wexo_ostrel::Map_renderer;

TEST(Symbol_json, a_simple_marker_reads_its_members_and_writes_them_in_order)
{
  const Gavlin::Symbol read = Gavlin::Symbol::symbolFromJson(
      R"({"type":"wexoSMS","style":"wexoSMSSquare","color":[0,255,0,128],"size":12,"angle":45})");
  // The cast gives null for any other kind, so the check after it guards the reads below as well
  // as testing the kind.
  const auto core = std::dynamic_pointer_cast<mr::Simple_marker_symbol>(Gavlin::core_symbol_of(read));
  ASSERT_TRUE(core);
  EXPECT_EQ(core->style(), mr::Simple_marker_symbol::Style::square);
  EXPECT_EQ(Gavlin::SimpleMarkerSymbol(read).color(), QColor(0, 255, 0, 128));
  // The one size member of the JSON sets both width and height of the core marker.
  EXPECT_EQ(core->width(), 12.0f);
  EXPECT_EQ(core->height(), 12.0f);
  EXPECT_EQ(core->angle(), 45.0);
  // No outline was given, so none is made up, and the text written below has no outline member.
  // The offsets, also not given, are written as 0.
  EXPECT_FALSE(core->outline());
  EXPECT_EQ(read.toJson(), R"({"type":"wexoSMS","style":"wexoSMSSquare","color":[0,255,0,128],"size":12,"angle":45,)"
                           R"("xoffset":0,"yoffset":0})");

  // Only the low 8 bits of a colour value; an outline is a line whatever
  // its own type says.
  const auto marker =
      std::dynamic_pointer_cast<mr::Simple_marker_symbol>(Gavlin::core_symbol_of(Gavlin::Symbol::symbolFromJson(
          R"({"type":"wexoSMS","color":[0,0,0,300],"outline":{"color":[0,0,0,255],"width":2}})")));
  ASSERT_TRUE(marker);
  // 300 is 256 + 44, so keeping the low 8 bits gives 44; clamping would have given 255.
  EXPECT_EQ(marker->color().a, 44);
  // The outline object above has no type member at all and is still read as a line.
  ASSERT_TRUE(marker->outline());
  EXPECT_EQ(marker->outline()->width_points(), 2.0f);
}

TEST(Symbol_json, every_kind_round_trips_through_its_json)
{
  QImage image(4, 2, QImage::Format_ARGB32);
  // A new QImage has undefined pixels, so it is filled before one of them can be compared at the
  // end.
  image.fill(QColor(10, 20, 30));
  // The order matters: the picture check after the loop takes the picture marker as kinds[3].
  const Gavlin::Symbol kinds[] = {
      Gavlin::SimpleMarkerSymbol(Qt::red, 10, Gavlin::SimpleMarkerSymbolStyle::Diamond,
                                 Gavlin::SimpleLineSymbol(Qt::black, 2.0f)),
      Gavlin::SimpleLineSymbol(QColor(1, 2, 3, 4), 3.0f, Gavlin::SimpleLineSymbolStyle::DashDot),
      Gavlin::SimpleFillSymbol(QColor(255, 0, 0, 200), Gavlin::SimpleFillSymbolStyle::Cross,
                               Gavlin::SimpleLineSymbol(Qt::blue, 1.5f)),
      Gavlin::PictureMarkerSymbol(image),
      Gavlin::TextSymbol(QColor(0, 0, 255), 12.0f, "text"),
  };
  for (const Gavlin::Symbol& symbol : kinds) {
    const QString json = symbol.toJson();
    ASSERT_FALSE(json.isEmpty()) << int(symbol.symbolType());
    EXPECT_TRUE(QJsonDocument::fromJson(json.toUtf8()).isObject()) << json.toStdString();
    const Gavlin::Symbol back = Gavlin::Symbol::symbolFromJson(json);
    EXPECT_EQ(back.symbolType(), symbol.symbolType()) << json.toStdString();
    // Writing, reading and writing again must give the same text, so a member that is written but
    // not read back shows up here unless it holds its default.
    EXPECT_EQ(back.toJson(), json);
  }
  // The picture itself survives.
  const Gavlin::PictureMarkerSymbol picture = Gavlin::Symbol::symbolFromJson(kinds[3].toJson());
  ASSERT_EQ(picture.image().size(), QSize(4, 2));
  // Pixel (3, 1) is the last one of the 4 by 2 image, so a cut or shifted picture would show here.
  // The size is asserted first to keep the position in range.
  EXPECT_EQ(picture.image().pixelColor(3, 1), QColor(10, 20, 30));
}

TEST(Renderer_json, every_kind_is_read_written_and_read_again)
{
  // Declared first so that it outlives the renderers created with it, which the loop never deletes
  // itself.
  QObject owner;
  const struct {
    const char* json;
    Gavlin::RendererType type;
  } cases[] = {
      {R"({"type":"simple","symbol":{"type":"wexoSMS"},"label":"all"})", Gavlin::RendererType::Simple},
      {R"({"type":"UniqueValue","field1":"kind"})", Gavlin::RendererType::UniqueValue},
      {R"({"type":"classBreaks","field":"pop","minValue":0,"classBreakInfos":[{"classMaxValue":10}]})",
       Gavlin::RendererType::ClassBreak},
      // Naming no dictionary, it still writes its settings.
      {R"({"type":"Dictionary"})", Gavlin::RendererType::Dictionary},
  };
  for (const auto& c : cases) {
    // The type is matched without regard to case: two of the rows spell it with a capital first
    // letter.
    Gavlin::Renderer* renderer = Gavlin::Renderer::createFromJson(c.json, &owner);
    ASSERT_NE(renderer, nullptr) << c.json;
    EXPECT_EQ(renderer->rendererType(), c.type);
    const QString written = renderer->toJson();
    EXPECT_TRUE(QJsonDocument::fromJson(written.toUtf8()).isObject()) << written.toStdString();
    const Gavlin::Renderer* again = Gavlin::Renderer::createFromJson(written, &owner);
    ASSERT_NE(again, nullptr) << written.toStdString();
    EXPECT_EQ(again->rendererType(), c.type);
    // Compared with the first written text and not with the input, because writing adds members
    // the input left out, such as the unused field names of a unique-value renderer.
    EXPECT_EQ(again->toJson(), written);
    // The clone is made without an owner, so the caller has to delete it.
    std::unique_ptr<Gavlin::Renderer> copy(renderer->clone());
    EXPECT_EQ(copy->rendererType(), c.type);
    EXPECT_EQ(copy->toJson(), written);
    // Unlike a copied symbol handle, a clone has its own core renderer from the start.
    EXPECT_NE(Gavlin::core_renderer_of(copy.get()), Gavlin::core_renderer_of(renderer));
    // Checks the run-time class too, since a clone of the wrong class could still report the right
    // kind.
    EXPECT_STREQ(copy->metaObject()->className(), renderer->metaObject()->className());
  }
  // Destroyed before owner, being declared later. A QObject deleted on its own leaves its parent's
  // list, so it is not deleted twice.
  std::unique_ptr<Gavlin::Renderer> dictionary(Gavlin::Renderer::createFromJson(R"({"type":"Dictionary"})", &owner));
  ASSERT_NE(dictionary, nullptr);
  EXPECT_STREQ(dictionary->metaObject()->className(), "Gavlin::DictionaryRenderer");
  // An unknown type, a missing type and an array each give a null pointer, not an exception.
  for (const char* json : {R"({"type":"heatmap"})", "{}", "[]"})
    EXPECT_EQ(Gavlin::Renderer::createFromJson(json, &owner), nullptr) << json;

  Gavlin::SimpleRenderer simple;
  simple.fromJson(R"({"type":"simple","label":"x"})");
  const QString labelled = simple.toJson();
  EXPECT_TRUE(labelled.endsWith(R"(,"label":"x"})"));
  // On an existing renderer a text that is no object throws instead, and the renderer keeps what
  // it held before.
  EXPECT_ANY_THROW(simple.fromJson("[1]"));
  EXPECT_EQ(simple.toJson(), labelled);
}

} // namespace
