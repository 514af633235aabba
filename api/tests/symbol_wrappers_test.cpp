// The symbol wrappers: JSON writes that keep the wrapper's kind and emit
// every notify signal in class order, the change rule, outlines, the
// factory's choice of class, and symbol images served at capped sizes over
// the sample shapes.
#include "declaring_test.h"
#include "quenfel_test_support.h"
#include "signal_recorder.h"

#include <TorvikRuntimeLib/Core/qml_debug.h>
#include <TorvikRuntimeLib/Core/qml_image_provider.h>
#include <TorvikRuntimeLib/Symbology/qml_picture_marker_symbol.h>
#include <TorvikRuntimeLib/Symbology/qml_simple_fill_symbol.h>
#include <TorvikRuntimeLib/Symbology/qml_simple_line_symbol.h>
#include <TorvikRuntimeLib/Symbology/qml_simple_marker_symbol.h>
#include <TorvikRuntimeLib/Symbology/qml_symbol_factory.h>
#include <TorvikRuntimeLib/Symbology/qml_symbol_image.h>
#include <TorvikRuntimeLib/Symbology/qml_text_symbol.h>
#include <TorvikRuntimeUtilityLib/Utility/json_utility.h>

#include <qt_api/geometry/point.h>
#include <qt_api/geometry/polygon.h>
#include <qt_api/geometry/polyline.h>

#include <QQmlEngine>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

using namespace Quenfel_test;

namespace {

const char marker_json[] =
    R"({"type":"wexoSMS","style":"wexoSMSSquare","color":[10,20,30,255],"size":14,"angle":30,)"
    R"("xoffset":2,"yoffset":3,"outline":{"type":"wexoSLS","style":"wexoSLSDash","color":[1,2,3,255],"width":2}})";
const char line_json[] = R"({"type":"wexoSLS","style":"wexoSLSDot","color":[0,0,255,255],"width":3})";

QVariantMap map_of(const char* json) { return JsonUtility::toVariantMap(QString::fromLatin1(json)); }

} // namespace

class Quenfel_symbol_wrappers : public Quenfel_test::Declaring_test {};

TEST_F(Quenfel_symbol_wrappers, json_of_another_kind_is_refused_and_of_the_same_kind_replaces_everything)
{
  QmlSimpleMarkerSymbol marker;
  const QString before = marker.toJsonString();
  {
    Log_capture log;
    Signal_recorder recorder(&marker);
    marker.setJson(map_of(line_json));
    EXPECT_TRUE(log.contains("Torvik.Runtime.Symbology|"));
    EXPECT_TRUE(log.contains("Incompatible symbol for"));
    EXPECT_TRUE(recorder.names.isEmpty());
    EXPECT_EQ(marker.toJsonString(), before);
    // Text that names no kind is no symbol at all: refused the same way.
    marker.setJson(map_of(R"({"type":"nothing"})"));
    EXPECT_EQ(log.count("Incompatible symbol for"), 2);
    EXPECT_EQ(marker.toJsonString(), before);
  }

  Signal_recorder recorder(&marker);
  marker.setJson(map_of(marker_json));
  EXPECT_EQ(recorder.names, (QStringList{"angleChanged", "widthChanged", "heightChanged", "xOffsetChanged",
                                         "yOffsetChanged", "xAnchorChanged", "yAnchorChanged", "alignmentChanged",
                                         "sizeChanged", "styleChanged", "colorChanged", "outlineChanged"}));
  EXPECT_EQ(marker.style(), QmlEnums::SimpleMarkerSymbolStyleSquare);
  EXPECT_EQ(marker.size(), 14);
  EXPECT_EQ(marker.color(), QColor(10, 20, 30));
  EXPECT_EQ(marker.angle(), 30);
  std::unique_ptr<QmlSimpleLineSymbol> outline(marker.outline());
  ASSERT_TRUE(outline);
  EXPECT_EQ(outline->style(), QmlEnums::SimpleLineSymbolStyleDash);
  EXPECT_EQ(outline->color(), QColor(1, 2, 3));
  EXPECT_EQ(QQmlEngine::objectOwnership(outline.get()), QQmlEngine::JavaScriptOwnership);
  EXPECT_EQ(outline->parent(), nullptr);
}

TEST_F(Quenfel_symbol_wrappers, plain_properties_change_and_signal_only_for_a_new_value)
{
  struct Case {
    const char* qml;
    const char* property;
    QVariant value;
  } cases[] = {
      {"SimpleMarkerSymbol { color: \"red\" }", "color", QColor(Qt::red)},
      {"SimpleMarkerSymbol { size: 9 }", "size", 9},
      {"SimpleMarkerSymbol { angle: 45 }", "angle", 45.0},
      {"SimpleMarkerSymbol { style: Enums.SimpleMarkerSymbolStyleDiamond }", "style", 2},
      {"SimpleLineSymbol { width: 4 }", "width", 4.0},
      {"SimpleLineSymbol { style: Enums.SimpleLineSymbolStyleDot }", "style", 3},
      {"SimpleFillSymbol { color: \"blue\" }", "color", QColor(Qt::blue)},
      {"TextSymbol { text: \"Bergen\" }", "text", QStringLiteral("Bergen")},
      {"TextSymbol { bold: true }", "bold", true},
      {"TextSymbol { horizontalAlignment: Enums.HorizontalAlignmentRight }", "horizontalAlignment", 2},
      {"PictureMarkerSymbol { opacity: 0 }", "opacity", 0.0},
  };
  for (const Case& c : cases) {
    auto symbol = declare<QmlSymbol>(QString::fromLatin1(c.qml));
    ASSERT_TRUE(symbol) << c.qml;
    EXPECT_EQ(symbol->property(c.property).toString(), c.value.toString()) << c.qml;
    Signal_recorder recorder(symbol.get());
    ASSERT_TRUE(symbol->setProperty(c.property, c.value));
    EXPECT_TRUE(recorder.names.isEmpty()) << c.qml << " " << recorder.names.join(',').toStdString();
  }
  // A new value: the setter and one signal.
  QmlTextSymbol text;
  QSignalSpy changed(&text, &QmlTextSymbol::textChanged);
  text.setText(QStringLiteral("Oslo"));
  text.setText(QStringLiteral("Oslo"));
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(Gavlin::TextSymbol(text.rtSymbol()).text(), QStringLiteral("Oslo"));
  EXPECT_EQ(text.symbolTypeString(), QStringLiteral("SymbolTypeTextSymbol"));
}

TEST_F(Quenfel_symbol_wrappers, outlines_are_copies_and_null_gives_the_warning_and_a_default_line)
{
  auto marker = declare<QmlSimpleMarkerSymbol>(
      QStringLiteral("SimpleMarkerSymbol { color: \"red\"; SimpleLineSymbol { color: \"blue\"; width: 3 } }"));
  ASSERT_TRUE(marker);
  std::unique_ptr<QmlSimpleLineSymbol> outline(marker->outline());
  ASSERT_TRUE(outline);
  EXPECT_EQ(outline->color(), QColor(Qt::blue));
  EXPECT_EQ(outline->width(), 3);
  // The copy read out does not reach back into the marker.
  outline->setColor(Qt::green);
  EXPECT_EQ(std::unique_ptr<QmlSimpleLineSymbol>(marker->outline())->color(), QColor(Qt::blue));

  Log_capture log;
  QSignalSpy changed(marker.get(), &QmlSimpleMarkerSymbol::outlineChanged);
  marker->setOutline(nullptr);
  EXPECT_EQ(changed.count(), 1);
  EXPECT_TRUE(log.contains("Null value assignment"));
  EXPECT_TRUE(log.contains("propertyName=outline"));
  EXPECT_EQ(std::unique_ptr<QmlSimpleLineSymbol>(marker->outline())->style(), QmlEnums::SimpleLineSymbolStyleSolid);

  // A fill whose outline is no simple line reads null.
  QmlSimpleFillSymbol fill;
  fill.setOutline(nullptr);
  EXPECT_EQ(fill.outline(), nullptr);
  QmlSimpleLineSymbol line(Gavlin::SimpleLineSymbol(Qt::red, 2), nullptr);
  fill.setOutline(&line);
  std::unique_ptr<QmlLineSymbol> read(fill.outline());
  ASSERT_TRUE(read);
  EXPECT_STREQ(read->metaObject()->className(), "QmlSimpleLineSymbol");
  EXPECT_EQ(read->color(), QColor(Qt::red));
}

TEST_F(Quenfel_symbol_wrappers, the_factory_follows_the_kind_and_the_type_name_only_gates)
{
  struct Case {
    Gavlin::Symbol symbol;
    const char* class_name; // null: no wrapper
  } cases[] = {
      {Gavlin::SimpleMarkerSymbol(Qt::red, 5), "QmlSimpleMarkerSymbol"},
      {Gavlin::PictureMarkerSymbol(), "QmlPictureMarkerSymbol"},
      {Gavlin::TextSymbol(QStringLiteral("a")), "QmlTextSymbol"},
      {Gavlin::SimpleLineSymbol(), "QmlSimpleLineSymbol"},
      {Gavlin::SimpleFillSymbol(), "QmlSimpleFillSymbol"},
      {Gavlin::Symbol(), nullptr},
  };
  QObject owner;
  for (const Case& c : cases) {
    QmlSymbol* wrapper = QmlSymbolFactory::create(c.symbol, &owner);
    if (!c.class_name) {
      EXPECT_EQ(wrapper, nullptr);
      continue;
    }
    ASSERT_TRUE(wrapper) << c.class_name;
    EXPECT_STREQ(wrapper->metaObject()->className(), c.class_name);
    EXPECT_EQ(wrapper->parent(), &owner);
    EXPECT_EQ(QQmlEngine::objectOwnership(wrapper), QQmlEngine::JavaScriptOwnership);
    EXPECT_EQ(wrapper->toJsonString(), c.symbol.toJson()) << c.class_name;
  }

  std::unique_ptr<QmlSymbol> gated(
      QmlSymbolFactory::create(QStringLiteral("SimpleLineSymbol"), map_of(marker_json), nullptr));
  ASSERT_TRUE(gated);
  EXPECT_STREQ(gated->metaObject()->className(), "QmlSimpleMarkerSymbol");
  EXPECT_EQ(QmlSymbolFactory::create(QStringLiteral("TextSymbol"), map_of(marker_json), nullptr), nullptr);
  EXPECT_EQ(QmlSymbolFactory::symbolTypes(),
            (QStringList{"SimpleMarkerSymbol", "SimpleLineSymbol", "SimpleFillSymbol"}));
  // Colours as QML code writes them reach the symbol.
  std::unique_ptr<QmlSymbol> named(QmlSymbolFactory::create(
      QStringLiteral("SimpleFillSymbol"),
      QVariantMap{
          {"type", "wexoSFS"}, {"color", "#ff0000"}, {"outline", QVariantMap{{"type", "wexoSLS"}, {"color", "blue"}}}},
      nullptr));
  ASSERT_TRUE(named);
  auto* fill = qobject_cast<QmlSimpleFillSymbol*>(named.get());
  ASSERT_TRUE(fill);
  EXPECT_EQ(fill->color(), QColor(Qt::red));
  EXPECT_EQ(std::unique_ptr<QmlLineSymbol>(fill->outline())->color(), QColor(Qt::blue));
}

TEST_F(Quenfel_symbol_wrappers, symbol_images_are_engine_owned_and_drawn_at_capped_sizes_on_sample_shapes)
{
  auto line = declare<QmlSimpleLineSymbol>(QStringLiteral("SimpleLineSymbol { color: \"blue\"; width: 2 }"));
  ASSERT_TRUE(line);
  std::unique_ptr<QmlSymbolImage> image(line->symbolImage());
  ASSERT_TRUE(image);
  EXPECT_EQ(image->parent(), nullptr);
  EXPECT_EQ(QQmlEngine::objectOwnership(image.get()), QQmlEngine::JavaScriptOwnership);
  EXPECT_EQ(image->backgroundColor(), QColor(0, 0, 0, 0));
  // QUrl writes the host in lower case.
  EXPECT_TRUE(image->url().toString().startsWith("image://torvikruntimeimageprovider/", Qt::CaseInsensitive))
      << image->url().toString().toStdString();
  EXPECT_TRUE(image->url().toString().endsWith("/image"));

  // The zigzag: four vertices, as the line's own drawing over them shows.
  Gavlin::Polyline zigzag(QmlSymbol::defaultGeometry(QmlEnums::GeometryTypePolyline));
  ASSERT_EQ(zigzag.pointCount(), 4);
  const QPointF expected[] = {{0, 0}, {1, -2}, {2, 0}, {3, -2}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(zigzag.point(i).x(), expected[i].x()) << i;
    EXPECT_EQ(zigzag.point(i).y(), expected[i].y()) << i;
  }
  struct Case {
    QSize requested;
    QSize drawn;
  } cases[] = {
      {QSize(), QSize(72, 72)},       {QSize(0, 50), QSize(72, 50)},          {QSize(40, -3), QSize(40, 72)},
      {QSize(30, 20), QSize(30, 20)}, {QSize(5000, 9000), QSize(4096, 4096)},
  };
  for (const Case& c : cases) {
    QSize reported;
    const QImage served = image->requestImage(QStringLiteral("image"), &reported, c.requested);
    EXPECT_EQ(served.size(), c.drawn) << c.requested.width() << "x" << c.requested.height();
    EXPECT_EQ(reported, c.drawn);
  }
  const QImage served = image->requestImage(QStringLiteral("image"), nullptr, QSize(64, 32));
  EXPECT_EQ(served, line->rtSymbol().createSymbolImage(zigzag, 64, 32, QColor(0, 0, 0, 0)));
  // Drawn along the zigzag in the line's colour (edges blend with the
  // transparent background; the line's width in pixels follows the screen).
  int drawn = 0;
  for (int y = 0; y < served.height(); ++y)
    for (int x = 0; x < served.width(); ++x) {
      const QColor pixel = served.pixelColor(x, y);
      if (pixel.alpha() == 0)
        continue;
      ++drawn;
      EXPECT_EQ(pixel.red(), 0) << x << "," << y;
      EXPECT_EQ(pixel.green(), 0) << x << "," << y;
    }
  EXPECT_GT(drawn, 32);
  EXPECT_TRUE(image->requestImage(QStringLiteral("Image"), nullptr, QSize(8, 8)).isNull());

  // Changes: the background once per new colour, each with imageChanged.
  QSignalSpy imageChanged(image.get(), &QmlSymbolImage::imageChanged);
  image->setBackgroundColor(Qt::white);
  image->setBackgroundColor(Qt::white);
  image->setSymbol(nullptr);
  image->setDefaultSize(QSize(10, 12));
  EXPECT_EQ(imageChanged.count(), 2);
  EXPECT_EQ(image->requestImage(QStringLiteral("image"), nullptr, QSize()).size(), QSize(10, 12));
  EXPECT_EQ(image->requestImage(QStringLiteral("image"), nullptr, QSize()).pixelColor(0, 0), QColor(Qt::white));

  // Markers sit on a point and fills on the ring.
  QmlSimpleMarkerSymbol marker;
  EXPECT_EQ(marker.geometryType(), QmlEnums::GeometryTypePoint);
  QmlSimpleFillSymbol fill;
  EXPECT_EQ(fill.geometryType(), QmlEnums::GeometryTypePolygon);
  EXPECT_EQ(Gavlin::Polygon(QmlSymbol::defaultGeometry(QmlEnums::GeometryTypePolygon)).pointCount(), 5);
  Log_capture log;
  EXPECT_TRUE(QmlSymbol::defaultGeometry(QmlEnums::GeometryTypeGeometry).isEmpty());
  EXPECT_TRUE(log.contains("Default geometry"));
}

TEST_F(Quenfel_symbol_wrappers, a_picture_marker_serves_its_picture_and_reports_its_url)
{
  auto picture = declare<QmlPictureMarkerSymbol>(QStringLiteral("PictureMarkerSymbol {}"));
  ASSERT_TRUE(picture);
  const QUrl provided = picture->image();
  EXPECT_TRUE(provided.toString().endsWith("/picture")) << provided.toString().toStdString();
  QSignalSpy changed(picture.get(), &QmlPictureMarkerSymbol::imageChanged);
  picture->setImage(QUrl(QStringLiteral("https://tiles.invalid/pin.png")));
  EXPECT_EQ(picture->image(), QUrl(QStringLiteral("https://tiles.invalid/pin.png")));
  picture->setImage(QUrl());
  EXPECT_EQ(changed.count(), 2);
  EXPECT_EQ(picture->image(), provided);

  QImage pin(6, 4, QImage::Format_ARGB32_Premultiplied);
  pin.fill(Qt::red);
  Gavlin::PictureMarkerSymbol with_picture(pin);
  QmlPictureMarkerSymbol served(with_picture, nullptr);
  QSize size;
  EXPECT_EQ(served.requestImage(QStringLiteral("picture"), &size, QSize(100, 100)).size(), QSize(6, 4));
  EXPECT_EQ(size, QSize(6, 4));
  EXPECT_TRUE(served.requestImage(QStringLiteral("Picture"), nullptr, QSize()).isNull());
}
