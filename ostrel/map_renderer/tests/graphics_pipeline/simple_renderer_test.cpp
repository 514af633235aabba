// The simple renderer: one symbol for everything, its JSON form, and
// readings that either succeed whole or change nothing.
#include "map_renderer/graphics_pipeline/simple_renderer.h"

#include "attribute_graphic.h"
#include "map_renderer/symbol.h"

#include "common/exception.h"

#include <gtest/gtest.h>

namespace {

namespace cm = Wexo_ostrel::Common;
namespace mr = Wexo_ostrel::Map_renderer;
using renderer_test::Attribute_graphic;

// The factory chooses the class from the "type" member, and the cast turns any other class into
// null. EXPECT_TRUE records the failure but still returns that null, so a caller's own ASSERT_TRUE
// is what stops a test before it dereferences.
std::shared_ptr<mr::Simple_renderer> read(const std::string& json)
{
  auto renderer = std::dynamic_pointer_cast<mr::Simple_renderer>(mr::Renderer::create(json));
  EXPECT_TRUE(renderer) << json;
  return renderer;
}

TEST(Simple_renderer, only_a_type_gives_the_default_marker_and_writes_type_and_symbol)
{
  const auto renderer = read(R"({"type":"simple"})");
  ASSERT_TRUE(renderer);
  ASSERT_TRUE(renderer->symbol());
  EXPECT_EQ(renderer->symbol()->symbol_type(), mr::Symbol_type::simple_marker);
  EXPECT_TRUE(renderer->label().empty());
  EXPECT_TRUE(renderer->description().empty());
  EXPECT_TRUE(renderer->rotation_expression().empty());
  // An exact match also proves that an empty label, description and rotation expression are left
  // out rather than written as "". The expected symbol text comes from a fresh marker, so changed
  // marker defaults do not break this test.
  EXPECT_EQ(renderer->to_JSON(),
            R"({"type":"simple","symbol":)" + mr::Simple_marker_symbol::create()->to_JSON() + "}");

  // A null symbol member is no symbol member.
  const auto with_null = read(R"({"type":"simple","symbol":null})");
  EXPECT_EQ(with_null->to_JSON(), renderer->to_JSON());
}

TEST(Simple_renderer, members_survive_a_write_and_a_second_read)
{
  // The members come in another order than the writer's, with "type" last. The unknown "other"
  // member must be skipped whole: its nested "type" of "x" must not be taken for the renderer's
  // own.
  const auto renderer = read(
      R"({"description":"roads","rotationExpression":"[dir]","symbol":{"type":"wexoSLS","width":2},)"
      R"("label":"Road","rotationType":"arithmetic","other":{"type":"x"},"type":"simple"})");
  ASSERT_TRUE(renderer);
  EXPECT_EQ(renderer->label(), "Road");
  EXPECT_EQ(renderer->description(), "roads");
  EXPECT_EQ(renderer->rotation_type(), mr::Renderer::Rotation_type::arithmetic);
  // Brackets mark a field inside the expression, so "[dir]" yields the single field dir.
  EXPECT_EQ(renderer->rotation_fields(), std::vector<std::string>{"dir"});
  EXPECT_EQ(renderer->symbol()->symbol_type(), mr::Symbol_type::simple_line);

  const std::string written = renderer->to_JSON();
  // The written order is fixed whatever the input order was, and the unknown "other" member is
  // gone.
  EXPECT_EQ(written, R"({"type":"simple","symbol":)" + renderer->symbol()->to_JSON() +
                         R"(,"label":"Road","description":"roads","rotationType":"arithmetic",)"
                         R"("rotationExpression":"[dir]"})");
  const auto again = read(written);
  EXPECT_EQ(again->to_JSON(), written);

  // Both rotation members go with a non-empty expression only.
  const auto type_only = read(R"({"type":"simple","rotationType":"arithmetic"})");
  // The type is held in the object although it is not written, so without an expression it does
  // not survive a write and a read.
  EXPECT_EQ(type_only->rotation_type(), mr::Renderer::Rotation_type::arithmetic);
  EXPECT_EQ(type_only->to_JSON().find("rotation"), std::string::npos);
}

TEST(Simple_renderer, a_failed_read_leaves_the_renderer_as_it_was)
{
  auto renderer = mr::Simple_renderer::create();
  renderer->from_JSON(R"({"label":"keep","rotationExpression":"[a]"})");
  // Keeps the symbol object itself, so the check in the loop compares identity and not just equal
  // content.
  const auto symbol = renderer->symbol();
  const std::string before = renderer->to_JSON();

  struct Case {
    const char* json;
    // A null message accepts any cm::Exception; text and component are checked only where a
    // message is given.
    const char* message;
  } cases[] = {
      {"[1]", "Invalid JSON. Current token is not a start object"},
      {R"({"label":"new","symbol":{"type":"noSuchSymbol"}})", nullptr},
      {R"({"label":"new","symbol":[]})", nullptr},
      {R"({"label":"new","rotationExpression":"[b"})", nullptr},
      {R"({"label":"new","description":"d")", nullptr},
  };
  // Four cases put a new label before the error, so a reader that stored members as it met them
  // would leave "new" behind. The last one breaks off before its closing brace, when label and
  // description have both been read already.
  for (const auto& c : cases) {
    try {
      renderer->from_JSON(c.json);
      ADD_FAILURE() << "no exception for " << c.json;
    } catch (const cm::Exception& e) {
      if (c.message) {
        EXPECT_STREQ(e.message(), c.message);
        EXPECT_EQ(e.component(), cm::component_map_renderer);
      }
    }
    EXPECT_EQ(renderer->to_JSON(), before) << c.json;
    EXPECT_EQ(renderer->symbol(), symbol) << c.json;
    // The field list is derived from the expression and does not show in the JSON, so it needs its
    // own check: a failed read of "[b" must not disturb it.
    EXPECT_EQ(renderer->rotation_fields(), std::vector<std::string>{"a"}) << c.json;
  }
}

TEST(Simple_renderer, gives_its_one_symbol_for_every_graphic)
{
  auto renderer = mr::Simple_renderer::create();
  const auto symbol = renderer->symbol();
  EXPECT_EQ(renderer->get_symbol(nullptr), symbol);
  EXPECT_EQ(renderer->get_symbol(Attribute_graphic::make({{"kind", "a"}})), symbol);
  EXPECT_EQ(renderer->query_symbol(Attribute_graphic::make({})), symbol);

  std::list<std::shared_ptr<mr::Symbol>> symbols;
  // Both calls append to the list without clearing it or dropping duplicates, which is why the
  // same symbol is expected twice.
  renderer->get_symbols_(symbols);
  renderer->query_symbols_(symbols);
  EXPECT_EQ(symbols, (std::list<std::shared_ptr<mr::Symbol>>{symbol, symbol}));

  // Only the rotation fields count as read attributes.
  EXPECT_FALSE(renderer->uses_attribute(""));

  const auto line = mr::Simple_line_symbol::create();
  line->set_width_points(4);
  renderer->set_symbol(line);
  const auto envelope = renderer->get_symbol_envelope();
  const auto expected = line->get_inflate_envelope();
  EXPECT_EQ(envelope.xmin, expected.xmin);
  EXPECT_EQ(envelope.xmax, expected.xmax);
  EXPECT_EQ(envelope.ymin, expected.ymin);
  EXPECT_EQ(envelope.ymax, expected.ymax);
}

TEST(Simple_renderer, set_symbol_shares_and_ignores_an_empty_pointer)
{
  auto renderer = mr::Simple_renderer::create();
  const auto marker = mr::Simple_marker_symbol::create();
  renderer->set_symbol(marker);
  renderer->set_symbol(nullptr);
  EXPECT_EQ(renderer->symbol(), marker);
  // The width changes after set_symbol, so the new value can reach the JSON only if the renderer
  // holds this very object and writes its current state.
  marker->set_width(21);
  EXPECT_NE(renderer->to_JSON().find(std::string("\"symbol\":") + marker->to_JSON()),
            std::string::npos);
}

TEST(Simple_renderer, copies_clone_the_symbol_and_assignment_keeps_the_rotation)
{
  auto source = mr::Simple_renderer::create();
  source->set_label("source");
  source->set_rotation_expression("[dir]");
  // symbol() hands out the renderer's own object, so this edit changes source itself. The static
  // cast relies on the default symbol being a simple marker.
  std::static_pointer_cast<mr::Simple_marker_symbol>(source->symbol())->set_width(30);

  const auto copy = std::dynamic_pointer_cast<mr::Simple_renderer>(source->clone());
  ASSERT_TRUE(copy);
  // A different pointer with equal JSON means a deep copy, rotation expression included.
  EXPECT_NE(copy->symbol(), source->symbol());
  EXPECT_EQ(copy->to_JSON(), source->to_JSON());

  // One simple kind on both sides: the target's symbol object takes the values.
  auto target = mr::Simple_renderer::create();
  const auto target_marker = target->symbol();
  *target = *source;
  // The object stays the same, so whoever already holds the target's symbol sees its width become
  // 30.
  EXPECT_EQ(target->symbol(), target_marker);
  EXPECT_EQ(std::static_pointer_cast<mr::Simple_marker_symbol>(target_marker)->width(), 30.0f);
  EXPECT_EQ(target->label(), "source");
  // Unlike clone(), assignment leaves the rotation alone: source has "[dir]" here, yet the
  // target's expression stays empty.
  EXPECT_TRUE(target->rotation_expression().empty());

  // Another kind: a clone of the source's symbol.
  source->set_symbol(mr::Simple_line_symbol::create());
  *target = *source;
  EXPECT_NE(target->symbol(), source->symbol());
  EXPECT_EQ(target->symbol()->symbol_type(), mr::Symbol_type::simple_line);
}

} // namespace
