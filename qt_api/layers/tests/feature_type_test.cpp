// Feature types and templates as a layer's "types" and "templates" give
// them: drawing tool names, prototypes read as feature attributes, domains
// per field and who owns them, and the written form, where "prototype",
// "domains" and "templates" are strings holding JSON text.
#include "qt_api/feature_type.h"
#include "qt_api/json_conversion.h"

#include <QPointer>

#include <gtest/gtest.h>

#include "layers_test_data.h"

namespace {

using namespace Gavlin;

using layers_test::map_of;

QVariantList fixture_types()
{
  return map_of(QString::fromUtf8(layers_test::read_data("feature_types.json"))).value("types").toList();
}

FeatureType fixture_type(int i)
{
  FeatureType type;
  type.fromJson(variant_to_json(fixture_types().value(i)));
  return type;
}

TEST(Drawing_tool, names_both_ways)
{
  const char* const names[] = {"AutoCompletePolygon", "Circle",     "DownArrow", "Ellipse",  "Freehand",
                               "LeftArrow",           "Line",       "None",      "Point",    "Polygon",
                               "Rectangle",           "RightArrow", "Text",      "Triangle", "UpArrow"};
  for (int i = 0; i < 15; ++i) {
    const QString name = QStringLiteral("wexoFeatureEditTool") + names[i];
    EXPECT_EQ(drawing_tool_name(static_cast<DrawingTool>(i)), name);
    EXPECT_EQ(static_cast<int>(drawing_tool_from_name(name)), i);
  }
  EXPECT_EQ(drawing_tool_from_name("wexofeatureedittoolfreehand"), DrawingTool::NoTool);
  EXPECT_EQ(drawing_tool_from_name(""), DrawingTool::NoTool);
  EXPECT_EQ(drawing_tool_name(static_cast<DrawingTool>(15)), "wexoFeatureEditToolNone");
  EXPECT_EQ(drawing_tool_name(static_cast<DrawingTool>(-1)), "wexoFeatureEditToolNone");
}

TEST(Feature_template, read_written_and_read_again)
{
  const FeatureType pier = fixture_type(1);
  ASSERT_EQ(pier.templates().size(), 2);
  const FeatureTemplate outline = pier.templates()[0];
  EXPECT_EQ(outline.name(), "Pier outline");
  EXPECT_EQ(outline.drawingTool(), DrawingTool::Freehand);
  EXPECT_EQ(outline.prototype().keys(), (QStringList{"KIND", "LENGTH"}));
  EXPECT_EQ(outline.prototype().value("KIND").toString(), "pier");
  EXPECT_DOUBLE_EQ(outline.prototype().value("LENGTH").toDouble(), 12.5);
  // A tool name in the wrong case is no tool, written back as "None".
  EXPECT_EQ(pier.templates()[1].drawingTool(), DrawingTool::NoTool);
  EXPECT_EQ(map_of(pier.templates()[1].toJson()).value("drawingTool").toString(), "wexoFeatureEditToolNone");

  const FeatureTemplate buoy = fixture_type(0).templates().value(0);
  EXPECT_EQ(buoy.prototype().size(), 1);
  EXPECT_EQ(buoy.prototype().value("COLOUR").toInt(), 2);
  const QString written = buoy.toJson();
  EXPECT_EQ(written, R"({"description":"A starboard-hand buoy","drawingTool":"wexoFeatureEditToolPoint",)"
                     R"("name":"Green buoy","prototype":"{\"COLOUR\":2}"})");

  // The written form reads back whole.
  FeatureTemplate again;
  again.fromJson(written);
  EXPECT_EQ(again.name(), "Green buoy");
  EXPECT_EQ(again.drawingTool(), DrawingTool::Point);
  EXPECT_EQ(again.prototype(), buoy.prototype());
  EXPECT_EQ(again.toJson(), written);

  // An empty prototype keeps the one held.
  again.fromJson(R"({"name": "n", "prototype": {}})");
  EXPECT_EQ(again.prototype(), buoy.prototype());
}

TEST(Feature_type, domains_per_field)
{
  const FeatureType buoy = fixture_type(0);
  EXPECT_EQ(buoy.featureTypeId(), "1");
  EXPECT_EQ(buoy.name(), "Buoy");
  const QMap<QString, Domain*> domains = buoy.domains();
  EXPECT_EQ(domains.keys(), (QStringList{"COLOUR", "DEPTH", "NOTE", "OWNER"}));
  ASSERT_NE(domains.value("COLOUR"), nullptr);
  EXPECT_EQ(domains.value("COLOUR")->domainType(), DomainType::CodedValue);
  EXPECT_EQ(domains.value("COLOUR")->domainName(), "Colours");
  ASSERT_NE(domains.value("DEPTH"), nullptr);
  EXPECT_EQ(domains.value("DEPTH")->domainType(), DomainType::Range);
  ASSERT_NE(domains.value("OWNER"), nullptr);
  EXPECT_EQ(domains.value("OWNER")->domainType(), DomainType::Inherited);
  // An empty domain object: the field is there, its domain is not.
  EXPECT_TRUE(domains.contains("NOTE"));
  EXPECT_EQ(domains.value("NOTE"), nullptr);

  EXPECT_EQ(buoy.toString(), "Type: [ id: 1, name: Buoy, domains: {COLOUR,Colours}{DEPTH,Depths}{NOTE,}{OWNER,}");
  EXPECT_EQ(fixture_type(1).featureTypeId(), "pier");
}

TEST(Feature_type, written_and_read_again)
{
  const FeatureType buoy = fixture_type(0);
  const QString written = buoy.toJson();
  const QVariantMap map = map_of(written);
  EXPECT_EQ(map.keys(), (QStringList{"domains", "id", "name", "templates"}));
  EXPECT_EQ(map.value("id").toString(), "1");
  // Each domain is written by its own writer, inside a string; a field
  // without a domain gets an empty object.
  ASSERT_EQ(map.value("domains").userType(), QMetaType::QString);
  const QVariantMap domains = map_of(map.value("domains").toString());
  EXPECT_EQ(domains.keys(), (QStringList{"COLOUR", "DEPTH", "NOTE", "OWNER"}));
  for (const QString& field : {QStringLiteral("COLOUR"), QStringLiteral("DEPTH"), QStringLiteral("OWNER")})
    EXPECT_EQ(domains.value(field).toMap(), map_of(buoy.domains().value(field)->toJson())) << field.toStdString();
  EXPECT_EQ(domains.value("NOTE").toMap(), QVariantMap());
  ASSERT_EQ(map.value("templates").userType(), QMetaType::QString);
  EXPECT_EQ(map.value("templates").toString(), "[" + buoy.templates()[0].toJson() + "]");

  // Read back: the template whole, and every domain with its kind, name
  // and values.
  FeatureType again;
  again.fromJson(written);
  EXPECT_EQ(again.featureTypeId(), "1");
  ASSERT_EQ(again.templates().size(), 1);
  EXPECT_EQ(again.templates()[0].toJson(), buoy.templates()[0].toJson());
  EXPECT_EQ(again.domains().keys(), buoy.domains().keys());
  for (const QString& field : {QStringLiteral("COLOUR"), QStringLiteral("DEPTH"), QStringLiteral("OWNER")}) {
    ASSERT_NE(again.domains().value(field), nullptr) << field.toStdString();
    EXPECT_EQ(again.domains().value(field)->domainType(), buoy.domains().value(field)->domainType());
    EXPECT_EQ(again.domains().value(field)->toJson(), buoy.domains().value(field)->toJson());
  }
  EXPECT_EQ(again.toJson(), written);
}

TEST(Feature_type, copies_clone_the_domains_they_hold)
{
  FeatureType source = fixture_type(0);
  QPointer<Domain> colours = source.domains().value("COLOUR");
  {
    const FeatureType copy = source;
    // Fields without a domain are left out of a copy.
    EXPECT_EQ(copy.domains().keys(), (QStringList{"COLOUR", "DEPTH", "OWNER"}));
    ASSERT_NE(copy.domains().value("COLOUR"), nullptr);
    EXPECT_NE(copy.domains().value("COLOUR"), colours.data());
    EXPECT_EQ(copy.domains().value("COLOUR")->toJson(), colours->toJson());
    EXPECT_EQ(copy.templates().size(), 1);
  }
  EXPECT_FALSE(colours.isNull());

  // A new reading leaves the old domains alive until the type goes.
  source.fromJson(R"({"id": 2})");
  EXPECT_TRUE(source.domains().isEmpty());
  EXPECT_FALSE(colours.isNull());
  source = FeatureType();
  EXPECT_TRUE(colours.isNull());

  // Domains handed to the constructor are held as they are.
  RangeDomain given("Given", 1, 2);
  const FeatureType made("3", "Made", QMap<QString, Domain*>{{"F", &given}});
  EXPECT_EQ(made.domains().value("F"), &given);
  EXPECT_EQ(given.parent(), nullptr);
}

TEST(Feature_types, empty_and_clear)
{
  FeatureTemplate tmpl;
  EXPECT_TRUE(tmpl.isEmpty());
  EXPECT_TRUE(FeatureTemplate(QString(), QString(), {}, DrawingTool::NoTool).isEmpty());
  EXPECT_FALSE(FeatureTemplate(QString(), QString(), {}, DrawingTool::Line).isEmpty());
  EXPECT_FALSE(FeatureTemplate(QString(), QString(), {{"A", 1}}, DrawingTool::NoTool).isEmpty());
  tmpl = FeatureTemplate("n", "d", {{"A", 1}}, DrawingTool::Circle);
  tmpl.clear();
  EXPECT_TRUE(tmpl.isEmpty());
  EXPECT_EQ(tmpl.drawingTool(), DrawingTool::NoTool);

  FeatureType type;
  EXPECT_TRUE(type.isEmpty());
  EXPECT_FALSE(FeatureType(QString(), QString(), QList<FeatureTemplate>{FeatureTemplate()}).isEmpty());
  type = fixture_type(0);
  EXPECT_FALSE(type.isEmpty());
  type.clear();
  EXPECT_TRUE(type.isEmpty());
  EXPECT_TRUE(type.domains().isEmpty());
  FeatureType taken = fixture_type(0);
  FeatureType moved = std::move(taken);
  EXPECT_TRUE(taken.isEmpty()); // NOLINT(bugprone-use-after-move)
  EXPECT_FALSE(moved.isEmpty());
}

} // namespace
