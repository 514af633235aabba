// The renderer base and the simple renderer: the class chosen from JSON,
// types, shared symbols, clones and the wrapping of core renderers.
#include "qt_api/symbols/renderers.h"
#include "qt_api/symbols/simple_symbols.h"

#include "qt_api/internal/renderer_impl.h"
#include "qt_api/internal/symbol_impl.h"

#include "qt_api/feature.h"
#include "qt_api/geometry/point.h"

#include "map_renderer/graphics_pipeline/simple_renderer.h"
#include "map_renderer/renderer.h"

#include <memory>

#include <gtest/gtest.h>

namespace {

using namespace Gavlin;
namespace mr = Wexo_ostrel::Map_renderer;

// The base class's own state: no core renderer.
struct Bare_renderer : Renderer {
  // Overrides nothing, so type(), symbol() and toJson() called on it are answered by the base
  // class itself.
  explicit Bare_renderer(QObject* parent = nullptr) : Renderer(parent) {}
};

TEST(Renderer, the_class_follows_the_json_type_without_regard_to_case)
{
  // Parent of the renderers made in the loop. Qt deletes children with their parent, so the loop
  // needs no delete.
  QObject owner;
  const struct {
    const char* json;
    RendererType type;
    const char* class_name;
  } cases[] = {
      {R"({"type":"SIMPLE"})", RendererType::Simple, "Gavlin::SimpleRenderer"},
      {R"({"type":"UniqueValue","field1":"KIND"})", RendererType::UniqueValue, "Gavlin::UniqueValueRenderer"},
      {R"({"type":"classbreaks"})", RendererType::ClassBreak, "Gavlin::ClassBreaksRenderer"},
  };
  // Both type getters have to agree, and the meta object names the class that was really built,
  // which the returned base pointer alone would not show.
  for (const auto& c : cases) {
    Renderer* renderer = Renderer::createFromJson(c.json, &owner);
    ASSERT_NE(renderer, nullptr) << c.json;
    EXPECT_EQ(renderer->parent(), &owner);
    EXPECT_EQ(renderer->type(), c.type);
    EXPECT_EQ(renderer->rendererType(), c.type);
    EXPECT_STREQ(renderer->metaObject()->className(), c.class_name);
  }
  // An unknown type, an empty one, none at all, an array and text that is not JSON all give a null
  // pointer instead of an exception.
  for (const char* json : {R"({"type":"heatmap"})", R"({"type":""})", "{}", "[]", "not json"})
    EXPECT_EQ(Renderer::createFromJson(json, &owner), nullptr) << json;

  // A text the core reader refuses still gives the class, unchanged.
  std::unique_ptr<Renderer> refused(Renderer::createFromJson(R"({"type":"simple","symbol":{"type":"none"}})"));
  // This renderer was made without a parent, so the unique_ptr is its only owner.
  ASSERT_NE(refused, nullptr);
  EXPECT_EQ(refused->rendererType(), RendererType::Simple);

  const Bare_renderer bare;
  EXPECT_EQ(bare.type(), RendererType::NoType);
  EXPECT_TRUE(bare.symbol(nullptr).isNull());
  EXPECT_TRUE(bare.toJson().isEmpty());
}

TEST(Simple_renderer, gives_every_feature_its_shared_symbol)
{
  // The braces matter: with parentheses this would declare a function, not a renderer. A renderer
  // over a null symbol writes its type and no symbol member.
  const SimpleRenderer empty{Symbol()};
  EXPECT_TRUE(empty.symbol(nullptr).isNull());
  EXPECT_EQ(empty.toJson(), R"({"type":"simple"})");

  SimpleMarkerSymbol marker(Qt::red, 9);
  const SimpleRenderer renderer(marker);
  Feature feature(Point(1, 2), QVariantMap{{"KIND", 3}});
  // The cast gives both list elements the type Feature*, without which the loop could not deduce
  // one. A null feature has to get the same symbol as a real one.
  for (Feature* f : {static_cast<Feature*>(nullptr), &feature}) {
    const Symbol got = renderer.symbol(f);
    EXPECT_EQ(got.symbolType(), SymbolType::SimpleMarkerSymbol);
    // Equal core pointers prove sharing, where equal colours would only prove a copy of the same
    // look.
    EXPECT_EQ(core_symbol_of(got), core_symbol_of(marker));
  }
  // The unshared marker changes what the renderer draws.
  marker.setColor(Qt::blue);
  EXPECT_EQ(SimpleMarkerSymbol(renderer.symbol(nullptr)).color(), QColor(Qt::blue));

  // Read from JSON, then written again.
  SimpleRenderer read;
  // Comparing the two texts checks reading and writing together: a property lost on the way in
  // would be absent from the second text.
  read.fromJson(renderer.toJson());
  EXPECT_EQ(read.toJson(), renderer.toJson());
  // An array throws here, while Renderer::createFromJson answers the same kind of text with a null
  // pointer.
  EXPECT_ANY_THROW(read.fromJson("[1]"));
}

TEST(Simple_renderer, clones_have_the_given_parent_and_their_own_core)
{
  QObject owner;
  const SimpleRenderer renderer(SimpleMarkerSymbol(Qt::red, 9));
  std::unique_ptr<Renderer> copy(renderer.clone(&owner));
  EXPECT_EQ(copy->parent(), &owner);
  // Takes the clone out of the owner's children, so that the unique_ptr alone owns it from here
  // on.
  copy->setParent(nullptr);
  EXPECT_STREQ(copy->metaObject()->className(), "Gavlin::SimpleRenderer");
  // The text is taken before the clone changes. The source has to match it afterwards and the
  // clone must not, which shows that the two do not share a core renderer.
  const QString before = renderer.toJson();
  copy->fromJson(R"({"type":"simple","label":"changed","symbol":{"type":"wexoSLS"}})");
  EXPECT_EQ(renderer.toJson(), before);
  EXPECT_NE(copy->toJson(), before);
}

TEST(Simple_renderer, a_new_symbol_changes_the_renderer_a_layer_holds)
{
  // The layer's own core renderer, seen through a public renderer.
  const auto layer_own = mr::Simple_renderer::create();
  std::unique_ptr<Renderer> wrapped(create_renderer_from_core(layer_own, nullptr));
  // The factory returns the base type. The cast succeeds only if the wrapper it built really is a
  // SimpleRenderer.
  auto* simple = qobject_cast<SimpleRenderer*>(wrapped.get());
  ASSERT_NE(simple, nullptr);

  SimpleLineSymbol line(Qt::green, 3);
  // Unlike the constructor, which shares the core symbol of the handle it is given, setSymbol
  // stores a copy of it.
  simple->setSymbol(line);
  // The core renderer is changed in place and not replaced. If it were replaced, the layer would
  // go on drawing with the old one.
  EXPECT_EQ(core_renderer_of(simple), layer_own);
  EXPECT_EQ(SimpleLineSymbol(simple->symbol(nullptr)).color(), QColor(Qt::green));
  // A copy: the handle's later change stays out of the renderer.
  EXPECT_NE(layer_own->symbol(), core_symbol_of(line));
  line.setColor(Qt::red);
  EXPECT_EQ(SimpleLineSymbol(simple->symbol(nullptr)).color(), QColor(Qt::green));

  const QString before = simple->toJson();
  // A null symbol is ignored: the green line stays and the JSON is the same as before the call.
  simple->setSymbol(Symbol());
  EXPECT_EQ(simple->toJson(), before);
}

TEST(Renderer, wrapping_a_core_renderer_shares_it)
{
  // No core renderer gives no wrapper, and neither does a temporal one, for which the factory also
  // answers a null pointer.
  EXPECT_EQ(create_renderer_from_core(nullptr, nullptr), nullptr);
  EXPECT_EQ(create_renderer_from_core(mr::Renderer::create(mr::Renderer_type::temporal), nullptr), nullptr);
  const auto dictionary = mr::Renderer::create(mr::Renderer_type::dictionary);
  std::unique_ptr<Renderer> wrapped_dictionary(create_renderer_from_core(dictionary, nullptr));
  ASSERT_NE(wrapped_dictionary, nullptr);
  EXPECT_EQ(wrapped_dictionary->rendererType(), RendererType::Dictionary);
  // The wrapper holds the very object it was given, so the pointers are compared and not the
  // content.
  EXPECT_EQ(core_renderer_of(wrapped_dictionary.get()), dictionary);

  const auto layer_own = mr::Simple_renderer::create();
  std::unique_ptr<Renderer> wrapped(create_renderer_from_core(layer_own, nullptr));
  ASSERT_NE(wrapped, nullptr);
  EXPECT_EQ(wrapped->rendererType(), RendererType::Simple);
  // fromJson writes into the shared core renderer. The label therefore appears on layer_own, and
  // the wrapper still points to the same object after the read.
  wrapped->fromJson(R"({"type":"simple","label":"from the api"})");
  EXPECT_EQ(layer_own->label(), "from the api");
  EXPECT_EQ(core_renderer_of(wrapped.get()), layer_own);
}

} // namespace
