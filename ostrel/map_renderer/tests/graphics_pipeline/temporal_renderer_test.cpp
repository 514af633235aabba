// The temporal renderer: symbols of observations, latest observations and
// aged observations; its written JSON; its binding to a graphics layer,
// after which the layer's changes reach the engine until it is unbound.
#include "map_renderer/graphics_pipeline/temporal_renderer.h"

#include "attribute_graphic.h"
#include "test_graphics_container.h"

#include "map_renderer/graphics_layer.h"
#include "map_renderer/graphics_pipeline/simple_renderer.h"
#include "map_renderer/layer.h"
#include "map_renderer/temporal_renderer_engine.h"

#include <gtest/gtest.h>

#include <boost/uuid/nil_generator.hpp>

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
using renderer_test::Attribute_graphic;

// Each call makes a separate renderer. The tests below compare symbols by shared pointer, so
// equality means the very same symbol object, not one that looks alike.
std::shared_ptr<mr::Simple_renderer> simple()
{
  return mr::Simple_renderer::create();
}

// Records its calls and may replace the symbol.
struct Recording_ager : mr::Symbol_interpolator {
  // One entry per call, in call order, also when the symbol is left alone; the ager test reads
  // from it which graphics got this far.
  std::vector<std::int64_t> stamps;
  // Left null, the symbol passed in stays as it is and the ager just records.
  std::shared_ptr<mr::Symbol> replacement;
  void interpolate(const std::shared_ptr<mr::Graphic_base>&, std::shared_ptr<mr::Symbol>& symbol,
                   const mr::Time_extent& extent, std::int64_t stamp) override
  {
    stamps.push_back(stamp);
    // 100 is the start that the ager test gives to set_time_extent_, so this checks that the
    // renderer hands its extent on. Another test that lets this run needs the same start.
    EXPECT_EQ(extent.start, 100);
    if (replacement)
      symbol = replacement;
  }
  // Fixed text, which the JSON test expects word for word under "observationAger".
  std::string to_JSON() const override { return R"({"fade":true})"; }
};

// A layer that holds graphics, of the kind given.
class Graphics_test_layer : public mr::Layer, public mr::Testing::Test_graphics_container {
public:
  // The type decides what binding does: a canvas layer starts with nothing pending in the engine,
  // a graphics layer with everything pending.
  explicit Graphics_test_layer(Type type) { set_type_(type); }
};

TEST(Temporal_renderer, latest_marks_are_true_text_in_any_case_or_a_value_other_than_zero)
{
  // Text and numbers follow different rules: the text "1" is no mark, while the number 0.5 is. 0.5
  // also guards against cutting to an integer, which would give 0, and -2 against a test for
  // greater than zero.
  const struct {
    mr::Variant value;
    bool latest;
  } cases[] = {{mr::Variant(true), true},
               {mr::Variant(false), false},
               {mr::Variant("TRUE"), true},
               {mr::Variant("true"), true},
               {mr::Variant("yes"), false},
               {mr::Variant("1"), false},
               {mr::Variant(0.5), true},
               {mr::Variant(0), false},
               {mr::Variant(-2), true},
               {mr::Variant(), false},
               {mr::Variant(mr::Variant::Null{}), false},
               {mr::Variant(boost::uuids::nil_uuid()), false}};
  for (const auto& c : cases)
    EXPECT_EQ(mr::Temporal_renderer::is_latest_mark(c.value), c.latest)
        << c.value.value_as_string();
}

TEST(Temporal_renderer, chooses_observation_and_latest_symbols_without_changing_the_graphic)
{
  const auto renderer = mr::Temporal_renderer::create();
  const auto own = simple()->symbol();
  // The mark is there from the start, so one graphic passes through all three answers as renderers
  // are added: its own symbol, the observation symbol, the latest symbol.
  const auto graphic = Attribute_graphic::make({{"latest", "TRUE"}});
  graphic->set_symbol(own);
  // Without an observation renderer the graphic keeps its own symbol.
  EXPECT_EQ(renderer->get_symbol(graphic), own);
  // A null graphic gives a null symbol instead of a failure.
  EXPECT_EQ(renderer->get_symbol(nullptr), nullptr);

  const auto observation = simple(), latest = simple();
  renderer->set_observation_renderer(observation);
  // Marked as latest, but no latest renderer is set yet: the observation renderer serves it.
  EXPECT_EQ(renderer->get_symbol(graphic), observation->symbol());
  renderer->set_latest_observation_renderer(latest);
  // Every query answers alike: the mark stays for the engine to move.
  EXPECT_EQ(renderer->get_symbol(graphic), latest->symbol());
  // A query that used up the mark would answer with the observation symbol here.
  EXPECT_EQ(renderer->get_symbol(graphic), latest->symbol());
  // The text is still "TRUE" as written, not turned into a boolean or another spelling.
  EXPECT_EQ(graphic->get_attribute("latest").value_as_string(), "TRUE");
  EXPECT_EQ(renderer->get_symbol(Attribute_graphic::make({{"latest", "yes"}})),
            observation->symbol());
}

TEST(Temporal_renderer, the_ager_sees_observations_with_a_time_stamp_of_zero_or_more)
{
  const auto renderer = mr::Temporal_renderer::create();
  const auto observation = simple();
  renderer->set_observation_renderer(observation);
  auto ager = std::make_shared<Recording_ager>();
  ager->replacement = simple()->symbol();
  renderer->set_symbol_ager(ager);
  // The extent is passed to the ager and does not filter: stamps 0 and 5 lie before its start of
  // 100 and are aged all the same.
  renderer->set_time_extent_({100, 200});
  const auto at = [](const mr::Variant& stamp) { return Attribute_graphic::make({{"t", stamp}}); };

  // No time-stamp field yet: no call.
  EXPECT_EQ(renderer->get_symbol(at(150)), observation->symbol());
  // From here on the attribute "t" is read as the stamp. The query above had the same attribute,
  // but no field name led to it.
  renderer->set_time_stamp_field_("t");
  EXPECT_EQ(renderer->get_symbol(at(150)), ager->replacement);
  EXPECT_EQ(renderer->get_symbol(at(0)), ager->replacement);
  for (const mr::Variant& stamp : {mr::Variant(-1), mr::Variant(), mr::Variant("late")})
    EXPECT_EQ(renderer->get_symbol(at(stamp)), observation->symbol()) << stamp.value_as_string();
  // The latest observation is not aged.
  EXPECT_EQ(renderer->get_symbol(Attribute_graphic::make({{"t", 5}, {"latest", true}})),
            ager->replacement);
  // Until this line the marked graphic was aged like any other, as no latest renderer was there to
  // take it. Now that renderer answers and the ager is passed over.
  renderer->set_latest_observation_renderer(observation);
  EXPECT_EQ(renderer->get_symbol(Attribute_graphic::make({{"t", 5}, {"latest", true}})),
            observation->symbol());
  // Three calls in all: 150, 0 and the first query with 5. The query before the field was set, the
  // three unusable stamps and the last query add nothing.
  EXPECT_EQ(ager->stamps, (std::vector<std::int64_t>{150, 0, 5}));
}

TEST(Temporal_renderer, writes_its_renderers_in_a_fixed_order_and_reads_nothing)
{
  const auto renderer = mr::Temporal_renderer::create();
  // Parts that are not set are left out, not written as null.
  EXPECT_EQ(renderer->to_JSON(), "{}");
  auto observation = simple();
  // The label makes this renderer's JSON differ from the track renderer's, so a mix-up of the two
  // would show.
  observation->set_label("o");
  renderer->set_observation_renderer(observation);
  EXPECT_EQ(renderer->to_JSON(), "{\"renderer\":" + observation->to_JSON() + "}");

  const auto track = simple();
  renderer->set_track_renderer(track);
  // One renderer in two roles is written out in full under both keys.
  renderer->set_latest_observation_renderer(track);
  renderer->set_symbol_ager(std::make_shared<Recording_ager>());
  // The keys do not follow the order of the setters: the observation renderer was set first and is
  // written last.
  EXPECT_EQ(renderer->to_JSON(),
            "{\"observationAger\":{\"fade\":true},\"latestObservationRenderer\":" +
                track->to_JSON() + ",\"trackLinesRenderer\":" + track->to_JSON() +
                ",\"renderer\":" + observation->to_JSON() + "}");
  const std::string before = renderer->to_JSON();
  // Both well-formed and malformed input must leave the renderer as it was, and neither may throw.
  renderer->from_JSON(R"({"renderer":{"type":"simple"}})");
  renderer->from_JSON("not even JSON");
  EXPECT_EQ(renderer->to_JSON(), before);
  // The factory does not build this type from JSON; it answers null.
  EXPECT_EQ(mr::Renderer::create(std::string(R"({"type":"temporal"})")), nullptr);

  const auto copy = std::dynamic_pointer_cast<mr::Temporal_renderer>(renderer->clone());
  ASSERT_TRUE(copy);
  // The clone shares the inner renderers by pointer, so a change to one of them shows in both
  // temporal renderers.
  EXPECT_EQ(copy->observation_renderer(), observation);
  EXPECT_EQ(copy->track_renderer(), track);
  EXPECT_EQ(copy->engine(), nullptr);
  EXPECT_FALSE(copy->uses_attribute(""));
  EXPECT_FALSE(copy->uses_attributes({{"t", 1}}));
}

TEST(Temporal_renderer, changes_reach_the_engine_between_binding_and_unbinding)
{
  const auto layer = std::make_shared<Graphics_test_layer>(mr::Layer::Type::canvas);
  const auto renderer = mr::Temporal_renderer::create();
  renderer->on_bind_to_layer(layer);
  const auto engine = renderer->engine();
  ASSERT_NE(engine, nullptr);
  EXPECT_EQ(engine->layer(), layer);
  EXPECT_EQ(engine->renderer(), renderer);
  // take_pending also empties the record, so each later take sees what came after the one before
  // it.
  EXPECT_FALSE(engine->take_pending().all);

  const int first = layer->add_graphic(mr::Graphic_2D::create(nullptr, nullptr));
  layer->remove_graphic(first);
  auto pending = engine->take_pending();
  // This layer does not host the engine's pass, so changes are recorded. An add followed by a
  // remove does not cancel out: the id stands in both lists.
  EXPECT_EQ(pending.added, std::vector<int>{first});
  EXPECT_EQ(pending.removed, std::vector<int>{first});

  renderer->on_unbind_from_layer(layer);
  layer->add_graphic(mr::Graphic_2D::create(nullptr, nullptr));
  pending = engine->take_pending();
  EXPECT_TRUE(pending.added.empty());
  // Unbinding stops the notifications but keeps the engine object.
  EXPECT_EQ(renderer->engine(), engine);

  // A GPU graphics layer is re-symbolised whole at once.
  const auto gpu = std::make_shared<Graphics_test_layer>(mr::Layer::Type::graphics);
  renderer->on_bind_to_layer(gpu);
  EXPECT_TRUE(renderer->engine()->take_pending().all);
  renderer->on_unbind_from_layer(gpu);

  // Layers that hold no graphics bind nothing.
  const auto plain = std::make_shared<mr::Layer>();
  renderer->on_bind_to_layer(plain);
  // The bind to the plain layer neither made a new engine nor cleared the old one, which still
  // names the layer bound before, though that one is unbound by now.
  EXPECT_EQ(renderer->engine()->layer(), gpu);
}

TEST(Temporal_renderer, the_engine_does_not_keep_the_renderer_alive)
{
  const auto layer = std::make_shared<Graphics_test_layer>(mr::Layer::Type::canvas);
  auto renderer = mr::Temporal_renderer::create();
  renderer->on_bind_to_layer(layer);
  const auto engine = renderer->engine();
  std::weak_ptr<mr::Temporal_renderer> watch = renderer;
  // This must be the last owning pointer: a shared pointer held by the engine or by the layer's
  // callbacks would keep the renderer alive and fail the next check.
  renderer.reset();
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(engine->renderer(), nullptr);
  // The layer's notification still lands safely.
  layer->add_graphic(mr::Graphic_2D::create(nullptr, nullptr));
  // The engine outlives its renderer and goes on recording.
  EXPECT_EQ(engine->take_pending().added.size(), 1u);
}

TEST(Temporal_renderer, binding_needs_a_renderer_held_by_a_shared_pointer)
{
  const auto layer = std::make_shared<Graphics_test_layer>(mr::Layer::Type::canvas);
  // A copy on the stack: no shared pointer owns it, and copying does not carry over the ownership
  // of the temporary it came from.
  mr::Temporal_renderer loose(*mr::Temporal_renderer::create());
  EXPECT_THROW(loose.on_bind_to_layer(layer), std::bad_weak_ptr);
  // The throw comes before an engine is stored, so a failed bind leaves none behind.
  EXPECT_EQ(loose.engine(), nullptr);
}

} // namespace
