// The class-breaks renderer: range checks, the break list, overlaps, the
// minimum value, break values and their JSON, and features classed.
#include "qt_api/symbols/class_breaks_renderer.h"
#include "qt_api/symbols/simple_symbols.h"

#include "qt_api/internal/symbol_impl.h"

#include "qt_api/feature.h"
#include "qt_api/geometry/point.h"
#include "qt_api/service_error.h"
#include "test_data_dir.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace Gavlin;

// Tests the class-breaks renderer through its public calls: breaks go in with addBreak, come back
// from classBreaks, and are reduced to pairs of bounds by the ranges helper for comparison. Each
// test builds its own renderer, so the tests do not depend on their order. Symbols are checked by
// classing features, and JSON both by parsing it and by comparing exact text. The last test covers
// ClassBreakInfo by itself, including its copies and moves.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Keeps the renderer's order, so comparing the result checks the sorting as well as the bounds.
std::vector<std::pair<double, double>> ranges(const ClassBreaksRenderer& renderer)
{
  std::vector<std::pair<double, double>> out;
  for (const ClassBreakInfo& info : renderer.classBreaks())
    out.emplace_back(info.minimum(), info.maximum());
  return out;
}

TEST(Class_breaks_renderer, ranges_must_run_upwards)
{
  ClassBreaksRenderer renderer;
  // Covers an empty range, a falling one, and NaN on either side. Each comparison with NaN is
  // false, so a check that only asks whether the maximum is at or below the minimum would let the
  // last two through.
  for (const auto& bad :
       {std::make_pair(10.0, 10.0), std::make_pair(10.0, 5.0), std::make_pair(nan, 5.0), std::make_pair(0.0, nan)}) {
    try {
      renderer.addBreak(bad.first, bad.second, Symbol());
      // Reached only when addBreak did not throw. The failure is recorded without leaving the
      // test, so the remaining pairs are still tried.
      ADD_FAILURE() << bad.first << " " << bad.second;
    } catch (const Exception& e) {
      EXPECT_STREQ(e.what(), "Invalid range");
    }
  }
  // A refused range must leave nothing behind in the list.
  EXPECT_TRUE(renderer.classBreaks().isEmpty());
  renderer.addBreak(0, 10, Symbol());
  EXPECT_EQ(renderer.classBreaks().size(), 1);
}

TEST(Class_breaks_renderer, breaks_come_back_sorted_and_one_per_minimum)
{
  ClassBreaksRenderer renderer;
  renderer.addBreak(20, 30, Symbol());
  renderer.addBreak(0, 10, Symbol());
  renderer.addBreak(10, 20, Symbol());
  using R = std::vector<std::pair<double, double>>;
  EXPECT_EQ(ranges(renderer), (R{{0, 10}, {10, 20}, {20, 30}}));
  // A second break at minimum 0 is dropped and does not replace the first, so 0 to 10 stays and 0
  // to 5 never appears.
  renderer.addBreak(0, 5, Symbol());
  EXPECT_EQ(ranges(renderer), (R{{0, 10}, {10, 20}, {20, 30}}));

  // Only a break with both bounds of the info goes.
  renderer.removeBreak(ClassBreakInfo(0, 20, Symbol()));
  EXPECT_EQ(ranges(renderer), (R{{0, 10}, {10, 20}, {20, 30}}));
  renderer.removeBreak(ClassBreakInfo(0, 10, Symbol()));
  EXPECT_EQ(ranges(renderer), (R{{10, 20}, {20, 30}}));
  renderer.removeAll();
  EXPECT_TRUE(renderer.classBreaks().isEmpty());
}

TEST(Class_breaks_renderer, an_added_record_keeps_its_label_and_description)
{
  ClassBreaksRenderer renderer;
  ClassBreakInfo info(0, 10, SimpleLineSymbol());
  info.setLabel(QStringLiteral("low"));
  info.setDescription(QStringLiteral("up to ten"));
  renderer.addBreak(info);
  const QList<ClassBreakInfo> held = renderer.classBreaks();
  ASSERT_EQ(held.size(), 1);
  EXPECT_EQ(held.at(0).label(), QStringLiteral("low"));
  EXPECT_EQ(held.at(0).description(), QStringLiteral("up to ten"));
  EXPECT_EQ(held.at(0).symbol().symbolType(), SymbolType::SimpleLineSymbol);
  // A copy: the record's later change stays out of the renderer.
  info.setLabel(QStringLiteral("changed"));
  EXPECT_EQ(renderer.classBreaks().at(0).label(), QStringLiteral("low"));
}

TEST(Class_breaks_renderer, overlaps)
{
  // Ranges that only touch, such as 0 to 10 and 10 to 20, do not overlap. The last two cases have
  // minimums that differ by 1e-13 and 1e-30: they must count as two breaks, since treating them as
  // equal would drop the second one and report no overlap.
  const struct {
    std::vector<std::pair<double, double>> breaks;
    bool overlaps;
  } cases[] = {
      {{}, false},
      {{{0, 10}}, false},
      {{{0, 10}, {10, 20}}, false},
      {{{0, 10}, {5, 15}}, true},
      {{{1.0, 2.0}, {1.0 + 1e-13, 3.0}}, true},
      {{{0, 1}, {1e-30, 2}}, true},
  };
  for (const auto& c : cases) {
    ClassBreaksRenderer renderer;
    for (const auto& b : c.breaks)
      renderer.addBreak(b.first, b.second, Symbol());
    EXPECT_EQ(renderer.hasOverlaps(), c.overlaps) << c.breaks.size();
  }
}

TEST(Class_breaks_renderer, settings_symbols_and_clones)
{
  ClassBreaksRenderer renderer("POP", SimpleMarkerSymbol(Qt::gray, 4));
  EXPECT_EQ(renderer.attributeName(), "POP");
  // An empty name is ignored, so the field set in the constructor stays.
  renderer.setAttributeName("");
  EXPECT_EQ(renderer.attributeName(), "POP");
  EXPECT_TRUE(std::isnan(renderer.minimumValue()));
  // Only the first minimum is taken: it is NaN until set, and the later 7 does not replace the 5.
  renderer.setMinimumValue(5);
  renderer.setMinimumValue(7);
  EXPECT_EQ(renderer.minimumValue(), 5.0);
  // With this type the attribute is divided by the normalization field before it is classed, so
  // POP 16 with AREA 2 is classed as 8 and falls between 5 and 10.
  renderer.setNormalizeType(NormalizationType::NormalizeByField);
  renderer.setNormalizeField("AREA");
  EXPECT_EQ(renderer.normalizationType(), NormalizationType::NormalizeByField);
  EXPECT_EQ(renderer.normalizationField(), "AREA");

  const SimpleMarkerSymbol low(Qt::green, 5), high(Qt::red, 5);
  renderer.addBreak(5, 10, low);
  renderer.addBreak(10, 20, high);
  const struct {
    QVariantMap attributes;
    QColor expected;
  } cases[] = {
      {{{"POP", 16}, {"AREA", 2}}, Qt::green}, // 8
      {{{"POP", 30}, {"AREA", 2}}, Qt::red},   // 15
      {{{"POP", 50}, {"AREA", 2}}, Qt::gray},  // 25
      {{{"OTHER", 8}}, Qt::gray},
  };
  // The value 25 lies above the last maximum of 20, and the last feature has no POP at all; both
  // get the default gray symbol.
  for (const auto& c : cases) {
    Feature feature(Point(0, 0), c.attributes);
    EXPECT_EQ(SimpleMarkerSymbol(renderer.symbol(&feature)).color(), c.expected);
  }
  EXPECT_EQ(SimpleMarkerSymbol(renderer.symbol(nullptr)).color(), QColor(Qt::gray));
  // The breaks' symbols are the renderer's own.
  EXPECT_EQ(core_symbol_of(renderer.classBreaks().first().symbol()), core_symbol_of(low));

  // Parent of the clone, which it deletes when the test ends.
  QObject owner;
  Renderer* copy = renderer.clone(&owner);
  // The class name shows that clone kept the derived type behind the Renderer pointer.
  EXPECT_STREQ(copy->metaObject()->className(), "Gavlin::ClassBreaksRenderer");
  const QJsonObject written = QJsonDocument::fromJson(copy->toJson().toUtf8()).object();
  EXPECT_FALSE(written.contains("backgroundFillSymbol"));
  EXPECT_EQ(written.value("field").toString(), "POP");
  EXPECT_EQ(copy->toJson(), renderer.toJson());
  ClassBreaksRenderer read;
  // Reading the text back and writing it again must give the same text, so no written setting may
  // be lost on the way.
  read.fromJson(renderer.toJson());
  EXPECT_EQ(read.toJson(), renderer.toJson());
}

TEST(Class_breaks_renderer, labels_with_control_characters_stay_json)
{
  ClassBreaksRenderer renderer("POP", SimpleMarkerSymbol(Qt::gray, 4));
  renderer.setDefaultLabel(QStringLiteral("line\nnext\ttab\u0001\"quoted\"\\"));
  renderer.setMinimumValue(0);
  // 0.1 has no exact binary form, so the comparison with the fixture also fixes how such a number
  // is printed.
  renderer.addBreak(0, 0.1, SimpleLineSymbol());
  const QString json = renderer.toJson();
  // Text that does not parse gives an empty object, so the label check below would fail on invalid
  // JSON too.
  const QJsonObject object = QJsonDocument::fromJson(json.toUtf8()).object();
  EXPECT_EQ(object.value("defaultLabel").toString(), QStringLiteral("line\nnext\ttab\u0001\"quoted\"\\"));
  // The same text as committed, which Python's json reader accepts
  // (tests/data/class_breaks_renderer.json, see the README there).
  QFile fixture(QStringLiteral(SYMBOLS_TEST_DATA_DIR "/class_breaks_renderer.json"));
  ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
  EXPECT_EQ(json, QString::fromUtf8(fixture.readAll()).trimmed());
}

TEST(Class_break_info, json_minimum_given_emptiness_and_equality)
{
  const ClassBreakInfo made(1, 2, SimpleMarkerSymbol(Qt::red, 4));
  const QString json = made.toJson();
  // Only the start is compared, which fixes the members and their order but leaves the symbol's
  // own content open.
  EXPECT_TRUE(json.startsWith(R"({"classMaxValue":2,"classMinValue":1,"description":"","label":"","symbol":{)"))
      << json.toStdString();
  // Only the maximum is set, so the unset minimum and the missing symbol are left out of the JSON,
  // not written as null.
  ClassBreakInfo plain;
  plain.setMaximum(2);
  EXPECT_EQ(plain.toJson(), R"({"classMaxValue":2,"description":"","label":""})");
  ClassBreaksRenderer renderer;
  renderer.addBreak(1, 2, Symbol());
  EXPECT_FALSE(renderer.classBreaks().first().toJson().contains("classMinValue"));

  ClassBreakInfo empty;
  EXPECT_TRUE(empty.isEmpty());
  // Zero counts as a given minimum, so the entry is no longer empty.
  empty.setMinimum(0);
  EXPECT_FALSE(empty.isEmpty());

  ClassBreakInfo read;
  // The second argument is the minimum to use when the text has none: it gives 3 here, while the
  // "classMinValue" of 4 in the next text wins over it.
  read.fromJson(R"({"classMaxValue":9,"label":"x"})", 3);
  EXPECT_EQ(read.minimum(), 3.0);
  EXPECT_EQ(read.maximum(), 9.0);
  EXPECT_EQ(read.label(), "x");
  read.fromJson(R"({"classMinValue":4})", 3);
  EXPECT_EQ(read.minimum(), 4.0);
  // Reading starts afresh: the maximum of 9 from the previous text is not kept.
  EXPECT_EQ(read.maximum(), 0.0);
  read.fromJson(made.toJson(), 0);
  EXPECT_EQ(read.symbol().symbolType(), SymbolType::SimpleMarkerSymbol);

  // NaN never equals; missing symbols equal only missing symbols.
  EXPECT_FALSE(ClassBreakInfo() == ClassBreakInfo());
  EXPECT_TRUE(ClassBreakInfo(1, 2, Symbol()) == ClassBreakInfo(1, 2, Symbol()));
  EXPECT_FALSE(ClassBreakInfo(1, 2, Symbol()) == made);
  EXPECT_TRUE(ClassBreakInfo(1, 2, SimpleMarkerSymbol(Qt::red, 4)) == made);
  // The move is made from a copy, so made stays intact for the last comparison.
  ClassBreakInfo moved = ClassBreakInfo(made);
  ClassBreakInfo target = std::move(moved);
  EXPECT_TRUE(moved.isEmpty());
  EXPECT_TRUE(target == made);
}

} // namespace
