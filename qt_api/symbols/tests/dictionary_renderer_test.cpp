// The dictionary renderer: its settings, JSON, clones, and attaching a
// dictionary that a message processor opened in this process.
#include "qt_api/symbols/dictionary_renderer.h"
#include "qt_api/symbols/message_processor.h"

#include "qt_api/internal/renderer_impl.h"

#include "qt_api/feature.h"
#include "qt_api/group_layer.h"

#include "common/exception.h"

#include "military_message_test_support.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace Gavlin;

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
  EXPECT_TRUE(renderer.symbol(&feature).isNull());
}

TEST(Dictionary_renderer, text_that_is_no_object_raises_the_readers_error)
{
  DictionaryRenderer renderer;
  try {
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
  std::unique_ptr<Renderer> copy(renderer.clone());
  auto* clone = qobject_cast<DictionaryRenderer*>(copy.get());
  ASSERT_NE(clone, nullptr);
  EXPECT_NE(core_renderer_of(clone), core_renderer_of(&renderer));
  EXPECT_EQ(clone->labelMinScale(), 5000);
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
  MessageProcessor processor(SymbolDictionaryType::Mil2525C, &group, QString::fromStdString(folder.path()), 1.0);
  ASSERT_TRUE(processor.isValid());

  DictionaryRenderer renderer;
  renderer.fromJson(R"({"type":"dictionary","dictionaryType":"mil2525c","field":"sic","minLabelScale":250000,)"
                    R"("maxLabelScale":1000,"labelsVisible":false,"symbolScaleFactor":2})");
  EXPECT_EQ(renderer.labelMinScale(), 250000);
  EXPECT_EQ(renderer.labelMaxScale(), 1000);
  EXPECT_FALSE(renderer.labelsVisible());
  EXPECT_EQ(renderer.symbolScaleFactor(), 2);

  renderer.setLabelMinScale(500000);
  const QJsonObject json = QJsonDocument::fromJson(renderer.toJson().toUtf8()).object();
  EXPECT_EQ(json.value("type").toString(), "dictionary");
  EXPECT_EQ(json.value("dictionaryType").toString(), "mil2525c");
  EXPECT_EQ(json.value("field").toString(), "sic");
  EXPECT_EQ(json.value("minLabelScale").toDouble(), 500000);
  EXPECT_EQ(json.value("maxLabelScale").toDouble(), 1000);
  EXPECT_FALSE(json.value("labelsVisible").toBool(true));
}

} // namespace
