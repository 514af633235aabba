// Texts of renderers and symbols that start with a byte order mark (U+FEFF):
// the core keeps them as UTF-8, and each reads back with the mark as its
// first character, never dropped as a header. A name read back is the one
// features answer to.
#include "qt_api/symbols/class_breaks_renderer.h"
#include "qt_api/symbols/simple_symbols.h"
#include "qt_api/symbols/text_symbol.h"
#include "qt_api/symbols/unique_value_renderer.h"

#include "qt_api/feature.h"
#include "qt_api/geometry/point.h"
#include "qt_api/json_conversion.h"

#include <gtest/gtest.h>

namespace {

using namespace Gavlin;

const QString mark(QChar(0xFEFF));

// Texts with one mark, two, a mark alone and one inside: each comes back as
// it went in.
const QString texts[] = {mark + "Kind", mark + mark + "Kind", mark, "Ki" + mark + "nd",
                         mark + QString::fromUtf8(u8"\u00e9")};

TEST(Leading_mark_texts, unique_value_renderers_keep_them_and_match_by_them)
{
  for (const QString& text : texts) {
    SCOPED_TRACE(text.size());
    const SimpleMarkerSymbol fallback(Qt::gray, 3);
    const SimpleMarkerSymbol red(Qt::red, 5);
    UniqueValueRenderer renderer({text}, fallback);
    renderer.setDefaultLabel(text);
    UniqueValueInfo info(QVariant(text), red);
    info.setLabel(text);
    info.setDescription(text);
    renderer.addValue(info);

    EXPECT_EQ(renderer.attributeNames(), QStringList{text});
    EXPECT_EQ(renderer.defaultLabel(), text);
    const QList<UniqueValueInfo> held = renderer.uniqueValues();
    ASSERT_EQ(held.size(), 1);
    EXPECT_EQ(held.at(0).value(), QList<QVariant>{text});
    EXPECT_EQ(held.at(0).label(), text);
    EXPECT_EQ(held.at(0).description(), text);
    // Read with our own reader: Qt's takes a leading mark off a string.
    QVariantMap json;
    ASSERT_TRUE(json_to_variant_map(json, renderer.toJson()));
    EXPECT_EQ(json.value("field1").toString(), text);
    EXPECT_EQ(json.value("defaultLabel").toString(), text);

    Feature matching(Point(0, 0), QVariantMap{{text, text}});
    EXPECT_TRUE(renderer.symbol(&matching) == red);
  }
}

TEST(Leading_mark_texts, class_breaks_renderers_keep_them)
{
  for (const QString& text : texts) {
    SCOPED_TRACE(text.size());
    ClassBreaksRenderer renderer(text, SimpleMarkerSymbol(Qt::gray, 3));
    renderer.setDefaultLabel(text);
    renderer.setNormalizeField(text);
    ClassBreakInfo info(0, 10, SimpleLineSymbol());
    info.setLabel(text);
    info.setDescription(text);
    EXPECT_EQ(info.label(), text);
    EXPECT_EQ(info.description(), text);
    renderer.addBreak(info);

    EXPECT_EQ(renderer.attributeName(), text);
    EXPECT_EQ(renderer.defaultLabel(), text);
    EXPECT_EQ(renderer.normalizationField(), text);
    const QList<ClassBreakInfo> held = renderer.classBreaks();
    ASSERT_EQ(held.size(), 1);
    EXPECT_EQ(held.at(0).label(), text);
    EXPECT_EQ(held.at(0).description(), text);
  }
}

TEST(Leading_mark_texts, text_symbols_keep_them)
{
  for (const QString& text : texts) {
    SCOPED_TRACE(text.size());
    TextSymbol symbol(text);
    symbol.setFontFamily(text);
    EXPECT_EQ(symbol.text(), text);
    EXPECT_EQ(symbol.fontFamily(), text);
  }
}

} // namespace
