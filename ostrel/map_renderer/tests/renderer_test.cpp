// Renderers made from the services' renderer JSON: the kind found by the
// object's own "type" member, the object kept as its exact text.
#include "map_renderer/renderer.h"

#include "common/exception.h"

#include <gtest/gtest.h>

namespace {

namespace mr = Wexo_ostrel::Map_renderer;

TEST(Renderer, kind_from_the_objects_own_type_member)
{
  // Where made is false the type is never compared, so simple there is only a filler.
  struct Case {
    const char* json;
    bool made;
    mr::Renderer_type type;
  } cases[] = {
      {R"({"type":"simple","symbol":{"type":"wexoSMS"}})", true, mr::Renderer_type::simple},
      {R"({"type":"UNIQUEVALUE","field1":"kind"})", true, mr::Renderer_type::unique_value},
      {R"({"field":"pop","type":"classBreaks"})", true, mr::Renderer_type::class_breaks},
      {R"({"type":"dictionary"})", true, mr::Renderer_type::dictionary},
      // A nested "type" is the symbol's, not the renderer's.
      {R"({"symbol":{"type":"simple"}})", false, mr::Renderer_type::simple},
      {R"({"type":"heatmap"})", false, mr::Renderer_type::simple},
      {R"({"type":7})", false, mr::Renderer_type::simple},
      {R"(["simple"])", false, mr::Renderer_type::simple},
      {R"({"type":"simple")", false, mr::Renderer_type::simple},
      {"", false, mr::Renderer_type::simple},
  };
  // A refused text must give a null pointer, not an exception, since a throw here would end the
  // test. The ASSERT stops at the first case that differs, and the streamed text tells which one
  // it was.
  for (const auto& c : cases) {
    const auto renderer = mr::Renderer::create_from_JSON(c.json);
    ASSERT_EQ(renderer != nullptr, c.made) << c.json;
    if (renderer) {
      EXPECT_EQ(renderer->renderer_type(), c.type) << c.json;
    }
  }
}

TEST(Renderer, keeps_its_object_text_through_clone_and_reload)
{
  const std::string json = R"({"type":"simple","label":"a","symbol":{"type":"wexoSLS","width":2}})";
  // The two spaces on each side must not come back: the kept text runs from the opening brace to
  // the closing one.
  const auto renderer = mr::Renderer::create_from_JSON("  " + json + "  ");
  ASSERT_TRUE(renderer);
  EXPECT_EQ(renderer->to_JSON(), json);

  // A renderer made from a kind alone has no source text, yet it still writes an object naming
  // that kind.
  EXPECT_EQ(mr::Renderer::create(mr::Renderer_type::class_breaks)->to_JSON(), R"({"type":"classBreaks"})");

  const auto copy = renderer->clone();
  EXPECT_NE(copy.get(), renderer.get());
  EXPECT_EQ(copy->to_JSON(), json);
  EXPECT_EQ(copy->renderer_type(), mr::Renderer_type::simple);

  // Reloading the copy must leave the original's text as it was, so a clone may not share text
  // that from_JSON changes.
  copy->from_JSON(R"({"type":"simple","label":"b"})");
  EXPECT_TRUE(copy->changed());
  EXPECT_EQ(renderer->to_JSON(), json);
  // An array is valid JSON but no renderer object. The throw must come before the copy is altered:
  // it still gives label "b" afterwards.
  EXPECT_THROW(copy->from_JSON("[1]"), Wexo_ostrel::Common::Invalid_argument_exception);
  EXPECT_EQ(copy->to_JSON(), R"({"type":"simple","label":"b"})");
}

}  // namespace
