// The dictionary renderer: its settings, JSON, clones, and attaching a
// dictionary that a message processor opened in this process.
#include "qt_api/symbols/dictionary_renderer.h"
#include "qt_api/symbols/message_processor.h"
#include "qt_api/symbols/symbol_dictionary.h"

#include "qt_api/internal/renderer_impl.h"

#include "qt_api/feature.h"
#include "qt_api/group_layer.h"

#include "common/exception.h"

#include "military_message_test_support.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include <sqlite3.h>

namespace {

using namespace Gavlin;

// Tests the dictionary renderer first without a dictionary, for defaults, bad input and cloning,
// and then with one attached through fromJson. The tests that attach one first open a dictionary
// of the same type in this process, and the JSON names only the type, not a path. That dictionary
// therefore has to be open before fromJson is called. The last test builds its own small database
// to control which label rule a feature meets.
TEST(Dictionary_renderer, a_new_renderer_has_the_defaults_and_writes_them)
{
  DictionaryRenderer renderer;
  EXPECT_EQ(renderer.rendererType(), RendererType::Dictionary);
  EXPECT_EQ(renderer.type(), RendererType::Dictionary);
  EXPECT_TRUE(renderer.labelsVisible());
  EXPECT_EQ(renderer.labelMinScale(), 0.0);
  EXPECT_EQ(renderer.labelMaxScale(), 0.0);
  EXPECT_EQ(renderer.symbolScaleFactor(), 1.0);
  EXPECT_EQ(renderer.toJson(), R"({"type":"dictionary","symbolScaleFactor":1,"labelsVisible":true,)"
                               R"("minLabelScale":0,"maxLabelScale":0})");
  EXPECT_TRUE(renderer.symbol(nullptr).isNull());
  Feature feature;
  // No dictionary is attached yet, so a real feature gets a null symbol just as a null pointer
  // does.
  EXPECT_TRUE(renderer.symbol(&feature).isNull());
}

TEST(Dictionary_renderer, text_that_is_no_object_raises_the_readers_error)
{
  DictionaryRenderer renderer;
  try {
    // An array is valid JSON, so this checks the demand for an object and not the parser's syntax
    // errors.
    renderer.fromJson("[]");
    FAIL() << "no error";
  } catch (const Wexo_ostrel::Common::Invalid_argument_exception& error) {
    EXPECT_STREQ(error.message(), "Invalid JSON. Current token is not a start object");
  }
}

TEST(Dictionary_renderer, a_clone_has_its_own_core_renderer)
{
  DictionaryRenderer renderer;
  renderer.setLabelMinScale(5000);
  // Cloned without a parent, so the unique_ptr is the sole owner.
  std::unique_ptr<Renderer> copy(renderer.clone());
  auto* clone = qobject_cast<DictionaryRenderer*>(copy.get());
  ASSERT_NE(clone, nullptr);
  EXPECT_NE(core_renderer_of(clone), core_renderer_of(&renderer));
  EXPECT_EQ(clone->labelMinScale(), 5000);
  // The original must keep its values after these calls, which would fail if both objects wrote to
  // one core renderer.
  clone->setLabelMinScale(1);
  clone->setLabelMaxScale(2);
  clone->setLabelsVisible(false);
  EXPECT_EQ(renderer.labelMinScale(), 5000);
  EXPECT_EQ(renderer.labelMaxScale(), 0.0);
  EXPECT_TRUE(renderer.labelsVisible());
}

TEST(Dictionary_renderer, a_dictionary_opened_by_a_processor_is_attached_from_json)
{
  map_renderer_test::Message_environment environment;
  map_renderer_test::Message_dictionary_folder folder;
  MessageGroupLayer group;
  // Locals are destroyed in reverse order, so the processor goes before the group, folder and
  // environment it was built with.
  MessageProcessor processor(SymbolDictionaryType::Mil2525C, &group, QString::fromStdString(folder.path()), 1.0);
  ASSERT_TRUE(processor.isValid());

  DictionaryRenderer renderer;
  renderer.fromJson(R"({"type":"dictionary","dictionaryType":"mil2525c","field":"sic","minLabelScale":250000,)"
                    R"("maxLabelScale":1000,"labelsVisible":false,"symbolScaleFactor":2})");
  EXPECT_EQ(renderer.labelMinScale(), 250000);
  EXPECT_EQ(renderer.labelMaxScale(), 1000);
  EXPECT_FALSE(renderer.labelsVisible());
  EXPECT_EQ(renderer.symbolScaleFactor(), 2);

  // Changing a setting after reading shows that toJson writes the present state and does not
  // repeat the text that was read.
  renderer.setLabelMinScale(500000);
  const QJsonObject json = QJsonDocument::fromJson(renderer.toJson().toUtf8()).object();
  EXPECT_EQ(json.value("type").toString(), "dictionary");
  EXPECT_EQ(json.value("dictionaryType").toString(), "mil2525c");
  EXPECT_EQ(json.value("field").toString(), "sic");
  EXPECT_EQ(json.value("minLabelScale").toDouble(), 500000);
  EXPECT_EQ(json.value("maxLabelScale").toDouble(), 1000);
  // The fallback is true, so a missing member fails the check as well.
  EXPECT_FALSE(json.value("labelsVisible").toBool(true));
}

// A standard dictionary whose one symbol labels its designation: the
// label's text is written from the feature's value.
TEST(Dictionary_renderer, a_feature_whose_label_value_has_no_text_gets_no_symbol)
{
  map_renderer_test::Message_environment environment;
  map_renderer_test::Message_dictionary_folder folder;
  const std::string path = folder.path() + "/mil2525c.dat";
  // Clears any dictionary file already at this path, so that the CREATE TABLE statements start on
  // an empty database and do not meet existing tables.
  std::remove(path.c_str());
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), SQLITE_OK);
  // The rows refer to each other by ID: the infantry item names label rule 1, and that rule points
  // to items 2 and 3 for its text and placement. Changing an ID means changing each reference to
  // it.
  EXPECT_EQ(sqlite3_exec(db,
                         "CREATE TABLE DatabaseVersion (Version TEXT); INSERT INTO DatabaseVersion VALUES ('1');"
                         "CREATE TABLE CLASSES (ID INTEGER, NAME TEXT); INSERT INTO CLASSES VALUES (1, 'Point Symbol');"
                         "CREATE TABLE ITEMS (ID INTEGER, NAME TEXT, Key TEXT, CATEGORY TEXT, CLASS INTEGER,"
                         " TAGS TEXT, CONTENT TEXT, LabelRules TEXT);"
                         "INSERT INTO ITEMS VALUES (1, 'Infantry', 'SFGPUCI---', 'Icon', 1, '',"
                         " '{\"type\":\"CIMPointSymbol\",\"symbolLayers\":[]}', '1'),"
                         " (2, 'Label text', NULL, 'Label', NULL, '', '{}', ''),"
                         " (3, 'Label placement', NULL, 'Label', NULL, '', '{}', '');"
                         "CREATE TABLE LabelRules (ID INTEGER, Symbol INTEGER, Expression TEXT, Placement INTEGER);"
                         "INSERT INTO LabelRules VALUES (1, 2, '[uniquedesignation]', 3);",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  // Closed before SymbolDictionary is pointed at the folder, so the test holds no connection of
  // its own to the file.
  sqlite3_close(db);
  SymbolDictionary dictionary(SymbolDictionaryType::Mil2525C, QString::fromStdString(folder.path()));
  ASSERT_TRUE(dictionary.isValid());
  DictionaryRenderer renderer;
  renderer.fromJson(R"({"type":"dictionary","dictionaryType":"mil2525c"})");

  // The control case: a text designation gives a symbol, which shows that the item and its rule
  // work and that the null symbol below comes from the date.
  Feature named(Point(0, 0), QVariantMap{{"sic", "SFGPUCI----"}, {"uniquedesignation", "A1"}});
  EXPECT_FALSE(renderer.symbol(&named).isNull());
  // A date has no text form in a label: the feature has no symbol, rather
  // than an exception reaching a caller that cannot take one.
  Feature dated(Point(0, 0),
                QVariantMap{{"sic", "SFGPUCI----"}, {"uniquedesignation", QDateTime::fromMSecsSinceEpoch(0)}});
  // Declared outside the macro so that the result can be checked after it.
  Symbol symbol;
  EXPECT_NO_THROW(symbol = renderer.symbol(&dated));
  EXPECT_TRUE(symbol.isNull());
}

} // namespace
