// The renderer wrappers: declared records added as copies, record lists
// read through caches that every edit and JSON write empties, JSON of
// another kind refused, the simple renderer's symbol changed on the very
// renderer a layer holds, and the factory's choice of class.
#include "declaring_test.h"
#include "quenfel_test_support.h"
#include "signal_recorder.h"

#include <TorvikRuntimeLib/CommonTypes/qml_drawing_info.h>
#include <TorvikRuntimeLib/Core/qml_debug.h>
#include <TorvikRuntimeLib/Symbology/qml_class_breaks_renderer.h>
#include <TorvikRuntimeLib/Symbology/qml_renderer_factory.h>
#include <TorvikRuntimeLib/Symbology/qml_simple_line_symbol.h>
#include <TorvikRuntimeLib/Symbology/qml_simple_marker_symbol.h>
#include <TorvikRuntimeLib/Symbology/qml_simple_renderer.h>
#include <TorvikRuntimeLib/Symbology/qml_unique_value_renderer.h>
#include <TorvikRuntimeUtilityLib/Utility/json_utility.h>

#include <qt_api/symbols/class_breaks_renderer.h>
#include <qt_api/symbols/simple_symbols.h>
#include <qt_api/symbols/unique_value_renderer.h>

#include <QPointer>
#include <QQmlEngine>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

using namespace Quenfel_test;

namespace {

// One value with a label, a symbol and the default label "other". It is valid input for the unique
// value renderer, and the JSON of the wrong kind for the simple one. Neighbouring literals are
// joined into one text.
const char unique_json[] = R"({"type":"uniqueValue","field1":"KIND","defaultLabel":"other","uniqueValueInfos":[)"
                           R"({"value":"a","label":"A","symbol":{"type":"wexoSMS","color":[255,0,0,255],"size":5}}]})";
// A single break from 0 to 10 without a symbol. Its count of 1 tells a replaced list from the
// three declared breaks, and a unique value renderer must refuse it.
const char breaks_json[] = R"({"type":"classBreaks","field":"POP","minValue":0,"classBreakInfos":[)"
                           R"({"classMinValue":0,"classMaxValue":10,"label":"low"}]})";

// The text is read as Latin-1, so the JSON written in these tests should stay within ASCII.
QVariantMap map_of(const char* json) { return JsonUtility::toVariantMap(QString::fromLatin1(json)); }

// The breaks are nested without a property name, so they go to the renderer's default property.
// Their ranges join end to end, and only the last one has a symbol.
const char three_breaks[] = R"(
ClassBreaksRenderer {
  attributeName: "POP"
  ClassBreakInfo { minimum: 0; maximum: 10; label: "low" }
  ClassBreakInfo { minimum: 10; maximum: 20; label: "middle" }
  ClassBreakInfo { minimum: 20; maximum: 30; label: "high"; symbol: SimpleMarkerSymbol { color: "red" } }
})";

} // namespace

// The fixture adds nothing to Declaring_test. The tests build renderers in three ways: from
// declared QML, directly in C++, and through the factory. They then compare the wrapper's view
// with the runtime renderer behind it. Two questions run through them: whether a value handed over
// or read out is a copy, and which of the wrapper, the layer or the test has to delete the
// renderer.
class Quenfel_renderer_wrappers : public Quenfel_test::Declaring_test {};

TEST_F(Quenfel_renderer_wrappers, declared_breaks_are_copies_read_back_through_the_cache)
{
  auto renderer = declare<QmlClassBreaksRenderer>(QString::fromLatin1(three_breaks));
  ASSERT_TRUE(renderer);
  // Reading the length from script goes through the list property, and so through the cache that
  // the later edits must empty.
  EXPECT_EQ(eval(renderer.get(), "classBreaks.length").toInt(), 3);
  EXPECT_EQ(eval(renderer.get(), "classBreaks[0].label + classBreaks[1].label + classBreaks[2].label").toString(),
            QStringLiteral("lowmiddlehigh"));
  EXPECT_EQ(eval(renderer.get(), "classBreaks[2].symbol.color.toString()").toString(), QStringLiteral("#ff0000"));
  // Past the end: a record with default values, not null (script indexing
  // stops at the count, so the list is asked directly).
  QQmlListProperty<QmlClassBreakInfo> list = renderer->classBreaks();
  // Index 7 is beyond the three breaks. The record it gives belongs to no list, so the unique_ptr
  // deletes it.
  std::unique_ptr<QmlClassBreakInfo> past(list.at(&list, 7));
  ASSERT_TRUE(past);
  EXPECT_TRUE(past->label().isEmpty());
  EXPECT_EQ(QQmlEngine::objectOwnership(past.get()), QQmlEngine::JavaScriptOwnership);

  // The declared children were copied when they were added.
  const QString before = renderer->toJsonString();
  // children() gives direct children only, while findChild below also searches deeper. Together
  // they look for the declared records both directly under the renderer and further down.
  for (QObject* child : renderer->children())
    if (auto* info = qobject_cast<QmlClassBreakInfo*>(child))
      info->setLabel(QStringLiteral("changed"));
  auto* declared = renderer->findChild<QmlClassBreakInfo*>();
  if (declared)
    declared->setLabel(QStringLiteral("changed"));
  // Comparing the whole JSON text catches a change in any break, not only in the one whose label
  // was set.
  EXPECT_EQ(renderer->toJsonString(), before);
  // A record read out is a copy too.
  eval(renderer.get(), "classBreaks[0].label = 'other'");
  EXPECT_EQ(renderer->toJsonString(), before);

  // Edits go to the renderer and refresh the list.
  QSignalSpy changed(renderer.get(), &QmlClassBreaksRenderer::classBreaksChanged);
  // The range from 30 to 40 follows on from the declared ones, so the renderer has no reason to
  // refuse it.
  QmlClassBreakInfo extra(Gavlin::ClassBreakInfo(30, 40, Gavlin::SimpleLineSymbol()), nullptr);
  renderer->addBreak(&extra);
  EXPECT_EQ(eval(renderer.get(), "classBreaks.length").toInt(), 4);
  // The record is removed by means of the wrapper it was added from, although the renderer holds a
  // copy of it. The count goes from 3 to 4 and back to 3.
  renderer->removeBreak(&extra);
  EXPECT_EQ(eval(renderer.get(), "classBreaks.length").toInt(), 3);
  // An invalid range is refused with a warning, nothing thrown.
  Log_capture log;
  // The minimum of 50 is above the maximum of 40. The null below is refused on another ground,
  // with a warning that names the property.
  QmlClassBreakInfo crossed(Gavlin::ClassBreakInfo(50, 40, Gavlin::Symbol()), nullptr);
  renderer->addBreak(&crossed);
  renderer->addBreak(nullptr);
  EXPECT_TRUE(log.contains("Invalid range"));
  EXPECT_TRUE(log.contains("propertyName=classBreaks"));
  // One signal for the add and one for the remove. The two refused breaks send none, so QML is not
  // told to read an unchanged list again.
  EXPECT_EQ(changed.count(), 2);

  // A JSON write replaces the breaks: the cache follows.
  renderer->setJson(map_of(breaks_json));
  // One break, not four: the JSON write replaces the list and does not add to it. A stale cache
  // would still answer 3.
  EXPECT_EQ(eval(renderer.get(), "classBreaks.length").toInt(), 1);
  eval(renderer.get(), "classBreaks = []");
  EXPECT_EQ(eval(renderer.get(), "classBreaks.length").toInt(), 0);
}

TEST_F(Quenfel_renderer_wrappers, unique_values_keep_their_delimiters_and_settings_signal_only_on_change)
{
  auto renderer = declare<QmlUniqueValueRenderer>(QStringLiteral(R"(
UniqueValueRenderer {
  attributeNames: ["KIND"]
  UniqueValueInfo { value: ["a"]; label: "A"; symbol: SimpleMarkerSymbol { color: "red" } }
  UniqueValueInfo { value: ["b"]; label: "B"; symbol: SimpleMarkerSymbol { color: "blue" } }
})"));
  ASSERT_TRUE(renderer);
  EXPECT_EQ(eval(renderer.get(), "uniqueValues.length").toInt(), 2);
  EXPECT_EQ(eval(renderer.get(), "uniqueValues[1].label").toString(), QStringLiteral("B"));
  // A record read from the renderer has a tab as its delimiter, while a newly made one has a
  // comma. A record must therefore keep the delimiter it has and not fall back to the default when
  // it is read back.
  EXPECT_EQ(eval(renderer.get(), "uniqueValues[0].jsonDelimiter").toString(), QStringLiteral("\t"));
  QmlUniqueValueInfo fresh;
  EXPECT_EQ(fresh.jsonDelimiter(), QStringLiteral(","));

  Signal_recorder recorder(renderer.get());
  // An equal list counts as no change, even though it is a new list object. Adding "SIZE" below
  // makes it different and sends exactly one signal.
  renderer->setAttributeNames({QStringLiteral("KIND")});
  renderer->setDefaultLabel(renderer->defaultLabel());
  EXPECT_TRUE(recorder.names.isEmpty());
  renderer->setAttributeNames({QStringLiteral("KIND"), QStringLiteral("SIZE")});
  EXPECT_EQ(recorder.names, QStringList{"attributeNamesChanged"});

  // Writing JSON emits every signal in class order and refreshes the list.
  recorder.names.clear();
  renderer->setJson(map_of(unique_json));
  // The JSON names no default symbol, yet its signal is sent: a JSON write announces all four and
  // does not compare old with new.
  EXPECT_EQ(recorder.names, (QStringList{"attributeNamesChanged", "defaultLabelChanged", "defaultSymbolChanged",
                                         "uniqueValuesChanged"}));
  EXPECT_EQ(eval(renderer.get(), "uniqueValues.length").toInt(), 1);
  EXPECT_EQ(renderer->defaultLabel(), QStringLiteral("other"));

  // JSON of another kind: the warning and no change.
  Log_capture log;
  // Taken after the good write, so it already contains the label "other" and the one value that
  // the refused writes must leave alone.
  const QString before = renderer->toJsonString();
  renderer->setJson(map_of(breaks_json));
  EXPECT_TRUE(log.contains("Incompatible renderer for"));
  EXPECT_EQ(renderer->toJsonString(), before);
  renderer->setJson(map_of(R"({"type":"unknown"})"));
  EXPECT_EQ(renderer->toJsonString(), before);
}

TEST_F(Quenfel_renderer_wrappers, a_simple_renderer_changes_its_symbol_on_the_renderer_a_layer_holds)
{
  // The layer's renderer, which the layer keeps drawing with.
  QObject layer;
  // The layer owns the renderer as its parent. The QPointer turns null if the renderer is deleted,
  // so the check further down can tell a changed renderer from a replaced one.
  QPointer<Gavlin::SimpleRenderer> held = new Gavlin::SimpleRenderer(Gavlin::SimpleMarkerSymbol(Qt::red, 5), &layer);
  std::unique_ptr<QmlRenderer> wrapper(QmlRendererFactory::create(held, nullptr));
  ASSERT_TRUE(wrapper);
  auto* simple = qobject_cast<QmlSimpleRenderer*>(wrapper.get());
  ASSERT_TRUE(simple);
  EXPECT_EQ(QQmlEngine::objectOwnership(simple), QQmlEngine::JavaScriptOwnership);

  Signal_recorder recorder(simple);
  // Both signals write into one shared list, because two separate spies would give counts but not
  // which signal came first.
  QStringList order;
  QObject::connect(simple, &QmlSimpleRenderer::symbolChanged, [&] { order << "symbolChanged"; });
  QObject::connect(simple, &QmlObject::objectChanged, [&] { order << "objectChanged"; });
  QmlSimpleLineSymbol line(Gavlin::SimpleLineSymbol(Qt::green, 2), nullptr);
  simple->setSymbol(&line);
  EXPECT_EQ(order, (QStringList{"symbolChanged", "objectChanged"}));
  // The same renderer, alive, with the new symbol.
  ASSERT_TRUE(held);
  // The pointers are compared: the wrapper changed the symbol in place. A new renderer would leave
  // the layer drawing with the old one.
  EXPECT_EQ(simple->rtRenderer(), held.data());
  EXPECT_EQ(held->symbol(nullptr).symbolType(), Gavlin::SymbolType::SimpleLineSymbol);
  // The renderer took a copy: the QML symbol's later change stays out.
  line.setColor(Qt::blue);
  // Green is the colour the line had when it was set. Blue here would mean that the renderer still
  // shared the QML symbol.
  EXPECT_EQ(Gavlin::SimpleLineSymbol(held->symbol(nullptr)).color(), QColor(Qt::green));
  // A symbol read from the renderer is a copy as well.
  std::unique_ptr<QmlSymbol> read(simple->symbol());
  ASSERT_TRUE(read);
  // The static cast relies on the check above that the renderer now holds a line symbol.
  static_cast<QmlSimpleLineSymbol*>(read.get())->setColor(Qt::yellow);
  EXPECT_EQ(Gavlin::SimpleLineSymbol(held->symbol(nullptr)).color(), QColor(Qt::green));

  order.clear();
  simple->setSymbol(nullptr);
  // A null symbol is refused before anything is announced, so neither signal is sent.
  EXPECT_TRUE(order.isEmpty());

  // The layer deletes its renderer: the wrapper answers neutrally.
  delete held.data();
  // The wrapper outlives the renderer from here on, and each getter must test for that before it
  // reads: null, null and the type for no renderer.
  EXPECT_EQ(simple->rtRenderer(), nullptr);
  EXPECT_EQ(simple->symbol(), nullptr);
  EXPECT_EQ(simple->rendererType(), QmlEnums::RendererTypeNoType);
  // These last two writes have no expectation of their own. They pass if they return without
  // touching the deleted renderer.
  simple->setSymbol(&line);
  simple->setJson(map_of(R"({"type":"simple"})"));
}

TEST_F(Quenfel_renderer_wrappers, json_of_another_kind_leaves_a_simple_renderer_as_it_was)
{
  auto renderer = declare<QmlSimpleRenderer>(QStringLiteral("SimpleRenderer { SimpleMarkerSymbol { size: 7 } }"));
  ASSERT_TRUE(renderer);
  const QString before = renderer->toJsonString();
  Log_capture log;
  QSignalSpy changed(renderer.get(), &QmlSimpleRenderer::symbolChanged);
  renderer->setJson(map_of(unique_json));
  EXPECT_TRUE(log.contains("Torvik.Runtime.Symbology|"));
  EXPECT_TRUE(log.contains("Incompatible renderer for"));
  EXPECT_EQ(renderer->toJsonString(), before);
  // A refused write sends no signal. The same spy then counts the accepted write below, so the 1
  // there also proves that the spy was connected.
  EXPECT_EQ(changed.count(), 0);
  renderer->setJson(map_of(R"({"type":"simple","label":"new","symbol":{"type":"wexoSLS"}})"));
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(renderer->rendererType(), QmlEnums::RendererTypeSimple);
}

TEST_F(Quenfel_renderer_wrappers, the_factory_follows_the_json_and_gives_the_renderer_to_its_wrapper)
{
  // The name "Renderer" leaves the choice open, and the "type" in the JSON decides the class.
  std::unique_ptr<QmlRenderer> unique(
      QmlRendererFactory::create(QStringLiteral("Renderer"), map_of(unique_json), nullptr));
  ASSERT_TRUE(unique);
  // The class name is compared because it identifies the exact class, whereas a cast would also
  // accept a derived one.
  EXPECT_STREQ(unique->metaObject()->className(), "QmlUniqueValueRenderer");
  // The renderer made from JSON goes with its wrapper (the leak check).
  EXPECT_EQ(unique->rtRenderer()->parent(), unique.get());
  // A specific name must agree with the JSON. Asking for a simple renderer with unique value JSON
  // gives null and not a wrapper of the other class.
  EXPECT_EQ(QmlRendererFactory::create(QStringLiteral("SimpleRenderer"), map_of(unique_json), nullptr), nullptr);
  EXPECT_EQ(QmlRendererFactory::create(QStringLiteral("Renderer"), map_of(R"({"type":"x"})"), nullptr), nullptr);
  EXPECT_EQ(QmlRendererFactory::create(nullptr, nullptr), nullptr);

  struct Case {
    Gavlin::Renderer* renderer;
    const char* class_name;
  } cases[] = {
      {new Gavlin::SimpleRenderer(), "QmlSimpleRenderer"},
      {new Gavlin::UniqueValueRenderer(), "QmlUniqueValueRenderer"},
      {new Gavlin::ClassBreaksRenderer(), "QmlClassBreaksRenderer"},
  };
  for (const Case& c : cases) {
    // Declared before the two wrappers, so it is destroyed after them, and they never outlive the
    // renderer they refer to.
    std::unique_ptr<Gavlin::Renderer> owned(c.renderer);
    std::unique_ptr<QmlRenderer> first(QmlRendererFactory::create(c.renderer, nullptr));
    std::unique_ptr<QmlRenderer> second(QmlRendererFactory::create(c.renderer, nullptr));
    ASSERT_TRUE(first && second) << c.class_name;
    EXPECT_STREQ(first->metaObject()->className(), c.class_name);
    // Not cached: a new wrapper each time, neither owning the renderer.
    EXPECT_NE(first.get(), second.get());
    // A renderer passed in gets no parent, unlike one made from JSON, which belongs to its
    // wrapper. With a parent set, the wrapper and the unique_ptr above would both delete it.
    EXPECT_EQ(c.renderer->parent(), nullptr);
  }
}

TEST_F(Quenfel_renderer_wrappers, break_settings_follow_the_change_rule_and_records_rebuild_from_json)
{
  QmlClassBreaksRenderer renderer;
  // Set before the recorder exists, so that the 5 written next is the value already held.
  renderer.setMinimumValue(5);
  Signal_recorder recorder(&renderer);
  renderer.setMinimumValue(5);
  renderer.setAttributeName(renderer.attributeName());
  renderer.setNormalizationType(renderer.normalizationType());
  EXPECT_TRUE(recorder.names.isEmpty());
  renderer.setNormalizationType(QmlEnums::NormalizationTypeNormalizeByLog);
  EXPECT_EQ(recorder.names, QStringList{"normalizationTypeChanged"});

  QmlClassBreakInfo info;
  info.setMinimum(3);
  Signal_recorder info_signals(&info);
  info.setJson(map_of(R"({"classMaxValue":9,"label":"nine"})"));
  // All five signals are sent, with "minimumChanged" among them although the minimum keeps its 3.
  // A signal after a JSON write means "read again", not "is different".
  EXPECT_EQ(info_signals.names,
            (QStringList{"minimumChanged", "maximumChanged", "labelChanged", "descriptionChanged", "symbolChanged"}));
  // Without "classMinValue" the minimum stays.
  EXPECT_EQ(info.minimum(), 3);
  EXPECT_EQ(info.maximum(), 9);
  EXPECT_EQ(info.label(), QStringLiteral("nine"));
  info.setSymbol(nullptr);
  EXPECT_EQ(info.symbol(), nullptr);
}

TEST_F(Quenfel_renderer_wrappers, a_drawing_info_refers_to_its_renderer_and_signals_in_order)
{
  auto info = declare<QmlDrawingInfo>(
      QStringLiteral("DrawingInfo { renderer: SimpleRenderer { SimpleMarkerSymbol { size: 6 } } }"));
  ASSERT_TRUE(info);
  // The getter gives a wrapper that the caller must delete.
  std::unique_ptr<QmlRenderer> read(info->renderer());
  ASSERT_TRUE(read);
  EXPECT_STREQ(read->metaObject()->className(), "QmlSimpleRenderer");

  Signal_recorder recorder(info.get());
  info->setJson(JsonUtility::toVariantMap(QStringLiteral(
      R"({"renderer":{"type":"simple","symbol":{"type":"wexoSLS"}},"scaleSymbols":true,"showLabels":true,"transparency":50})")));
  EXPECT_EQ(recorder.names, (QStringList{"rendererChanged", "scaleSymbolsChanged", "showLabelsChanged",
                                         "opacityChanged", "labelingInfoChanged"}));
  recorder.names.clear();
  // The transparency of 50 in the JSON above has already made the opacity 1 - 50/100 = 0.5. The
  // two writes of 0.5 are therefore no change, the first 0.1 is one, and the second 0.1 is none: a
  // single signal in all.
  for (double opacity : {0.5, 0.5, 0.1, 0.1})
    info->setOpacity(opacity);
  EXPECT_EQ(recorder.names, (QStringList{"opacityChanged"}));
  // Compared as floats, so that a difference beyond float precision does not matter.
  EXPECT_FLOAT_EQ(static_cast<float>(info->opacity()), 0.1f);

  // The record refers to a renderer wrapper's renderer without owning it;
  // the renderer going leaves the record with none, not a dangling one.
  auto* replacement = new QmlUniqueValueRenderer;
  info->setRenderer(replacement);
  EXPECT_EQ(info->rtDrawingInfo()->renderer(), replacement->rtRenderer());
  // Deleting the wrapper takes its renderer with it. The record refers to that renderer, so it has
  // to notice the deletion.
  delete replacement;
  EXPECT_EQ(info->rtDrawingInfo()->renderer(), nullptr);
  EXPECT_EQ(info->renderer(), nullptr);
  Log_capture log;
  info->setRenderer(nullptr);
  EXPECT_TRUE(log.contains("propertyName=renderer"));
}
