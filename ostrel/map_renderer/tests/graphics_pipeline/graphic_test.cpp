// The graphic model: attributes keyed by exact name, the state of a new
// graphic, deep copies, and the time span a graphic is filtered by.
#include "map_renderer/graphics_pipeline/graphic.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "common/json_parser.h"
#include "geometry/point.h"
#include "map_renderer/graphics_layer.h"
#include "map_renderer/symbol.h"

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
namespace geo = Wexo_ostrel::Geometry;

// The two ends of the time axis. As a start or an end they mean unbounded, and graphic_time must
// then leave them unshifted.
constexpr std::int64_t lo = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t hi = std::numeric_limits<std::int64_t>::max();

// Makes a new symbol on each call, so two graphics in a test do not share one by accident. Its
// kind is the 258 that the tests below expect.
std::shared_ptr<mr::Symbol> marker()
{
  return mr::Symbol_2D::create(mr::Symbol_2D::Symbol_type::simple_marker);
}

// The graphic is made without symbol, geometry or layer, so what is read here are the starting
// values themselves.
TEST(Graphic, NewGraphicHasTheLayerDefaults)
{
  auto g = mr::Graphic_2D::create(nullptr, nullptr);
  // -1 stands for no id, as the graphic has not been added to a layer.
  EXPECT_EQ(g->id(), -1);
  EXPECT_EQ(g->draw_index(), 0);
  EXPECT_TRUE(g->visible());
  EXPECT_TRUE(g->text_visible());
  EXPECT_FALSE(g->selected());
  EXPECT_FALSE(g->has_scale_dependent_sequences());
  EXPECT_EQ(g->alpha(), 255);
  EXPECT_EQ(g->orientation_angle(), 0.0f);
  EXPECT_EQ(g->scale_factor(), 1.0f);
  EXPECT_EQ(g->symbol(), nullptr);
  EXPECT_EQ(g->geometry(), nullptr);
  // The two "none" values differ: -1 for a missing symbol, but 0 for a missing geometry.
  EXPECT_EQ(g->symbol_type(), -1);
  EXPECT_EQ(g->geometry_type(), 0);
  EXPECT_TRUE(g->info_template_name().empty());
}

TEST(Graphic, SymbolAndGeometryTypesComeFromWhatIsHeld)
{
  auto point = std::make_shared<geo::Point>(1.0, 2.0);
  // The types are not stored by the caller: they follow from the symbol and the geometry handed
  // in.
  auto g = mr::Graphic_2D::create(marker(), point);
  EXPECT_EQ(g->symbol_type(), 258);
  EXPECT_EQ(g->geometry_type(), static_cast<int>(point->get_geometry_type()));
  EXPECT_EQ(g->geometry(), point); // shared, not copied
  // The copy must be another object of the same kind, so that changing it does not touch the
  // graphic's own symbol.
  auto copy = g->symbol_copy();
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, g->symbol());
  EXPECT_EQ(copy->kind(), 258);
}

// Graphics of a few attributes and of many find each name alike, and
// none of the names that differ from one only in a letter, in length or
// by a prefix.
TEST(Graphic, AttributesAreFoundByNameAmongFewAndMany)
{
  // The order counts: a graphic of count attributes holds the first count names, each with its
  // index as value. With count 3, "NAME", "NAMF" and "NAM" read 0, 1 and 2, while "NAMES" and
  // those after it must read as empty. The empty string is a name like the others.
  const std::vector<std::string> names{"NAME", "NAMF", "NAM", "NAMES", "name", "N", "", "NAME_2"};
  // These names are not set on any of the graphics. They are close to the ones above by last
  // letter, length, case or prefix, so a lookup that compares too little would find them.
  const std::vector<std::string> near{"NAMD", "NA", "NAMEZ", "nAME", "M", "NAME_", "NAME_3"};
  // Goes through each size from 1 to 8, so that a lookup which changes its method with the number
  // of attributes is tested on both sides of the change.
  for (std::size_t count = 1; count <= names.size(); ++count) {
    auto g = mr::Graphic_2D::create(nullptr, nullptr);
    for (std::size_t i = 0; i < count; ++i)
      g->set_attribute(names[i], mr::Variant(static_cast<int>(i)));
    for (std::size_t i = 0; i < names.size(); ++i) {
      // Reading a name that is not there gives a value of the empty kind and does not throw.
      const mr::Variant& value = g->get_attribute(names[i]);
      if (i < count)
        EXPECT_EQ(value.value_as_int32(), static_cast<int>(i)) << count << " '" << names[i] << "'";
      else
        EXPECT_EQ(value.type(), mr::Variant::kind_empty) << count << " '" << names[i] << "'";
    }
    for (const std::string& name : near)
      EXPECT_EQ(g->get_attribute(name).type(), mr::Variant::kind_empty)
          << count << " '" << name << "'";
  }
}

TEST(Graphic, AttributesAreKeyedByExactName)
{
  auto g = mr::Graphic_2D::create(nullptr, nullptr);
  // Names differing just in case are two attributes, so the size is 2 from here on.
  g->set_attribute("Name", mr::Variant("upper"));
  g->set_attribute("name", mr::Variant("lower"));
  EXPECT_EQ(g->get_attributes_const_ref().size(), 2u);
  EXPECT_EQ(g->get_attribute("Name").value_as_string(), "upper");
  EXPECT_EQ(g->get_attribute("name").value_as_string(), "lower");

  // Setting an existing name changes its value and its kind, here from string to int32, without
  // adding an entry.
  g->set_attribute("name", mr::Variant(7));
  EXPECT_EQ(g->get_attribute("name").type(), mr::Variant::kind_int32);
  EXPECT_EQ(g->get_attributes_const_ref().size(), 2u);
  // Back to a text, then texts over it, shorter and longer than the one
  // held: each reads back whole, of its own kind.
  for (const char* text : {"seven", "", "a text longer than any small-string buffer", "x"}) {
    g->set_attribute("name", mr::Variant(text));
    EXPECT_EQ(g->get_attribute("name").type(), mr::Variant::kind_string);
    EXPECT_EQ(g->get_attribute("name").value_as_string(), text);
  }
  // Null is a value: the attribute stays in place and reads as null, not as empty.
  g->set_attribute("name", mr::Variant(mr::Variant::Null{}));
  EXPECT_EQ(g->get_attribute("name").type(), mr::Variant::kind_null);
  g->set_attribute("name", mr::Variant(7));
  EXPECT_EQ(g->get_attribute("name").value_as_int32(), 7);
  EXPECT_EQ(g->get_attributes_const_ref().size(), 2u);

  // Reading a missing name must not insert it, as operator[] of a map would. The unchanged size
  // shows that.
  const mr::Variant& missing = g->get_attribute("NAME");
  EXPECT_EQ(missing.type(), mr::Variant::kind_empty);
  EXPECT_EQ(g->get_attributes_const_ref().size(), 2u);

  // Removing a name that is not there does nothing and does not throw.
  g->remove_attribute("NAME");
  EXPECT_EQ(g->get_attributes_const_ref().size(), 2u);
  g->remove_attribute("Name");
  EXPECT_EQ(g->get_attributes().count("Name"), 0u);
  EXPECT_EQ(g->get_attributes().count("name"), 1u);

  // Setting the whole collection replaces it: "name" is gone and "a" is the one entry.
  g->set_attributes({{"a", mr::Variant(1.5)}});
  EXPECT_EQ(g->get_attributes_const_ref().size(), 1u);
}

TEST(Graphic, CloneIsDeepAndCarriesTheState)
{
  // The test keeps its own pointer to the point, so that it can change the source's geometry
  // behind the graphic's back further down.
  auto point = std::make_shared<geo::Point>(1.0, 2.0);
  auto g = mr::Graphic_2D::create(marker(), point);
  g->set_attribute("kind", mr::Variant("tree"));
  // From here on the fields get values unlike their defaults, so one that the clone leaves out
  // would show its default and fail.
  g->set_id(42);
  g->set_draw_index(3);
  g->set_visible(false);
  g->set_text_visible(false);
  g->set_selected(true);
  g->set_alpha(17);
  // Without sequences these only store the angle and the factor.
  mr::Graphic_2D::Access::rotate_(g, 30.0f, {0, 0});
  mr::Graphic_2D::Access::scale_(g, 2.0f, {0, 0});
  g->set_info_template_name("tmpl");
  g->set_info_template_string("<b>{kind}</b>");

  // Symbol and geometry must be new objects with the same types, while the plain state is carried
  // over by value, the id included.
  auto c = g->clone();
  ASSERT_NE(c, nullptr);
  EXPECT_NE(c->symbol(), g->symbol());
  EXPECT_NE(c->geometry(), g->geometry());
  EXPECT_EQ(c->symbol_type(), 258);
  EXPECT_EQ(c->geometry_type(), g->geometry_type());
  EXPECT_EQ(c->id(), 42);
  EXPECT_EQ(c->draw_index(), 3);
  EXPECT_FALSE(c->visible());
  EXPECT_FALSE(c->text_visible());
  EXPECT_TRUE(c->selected());
  EXPECT_EQ(c->alpha(), 17);
  EXPECT_EQ(c->orientation_angle(), 30.0f);
  EXPECT_EQ(c->scale_factor(), 2.0f);
  EXPECT_EQ(c->info_template_name(), "tmpl");
  EXPECT_EQ(c->info_template_string(), "<b>{kind}</b>");
  EXPECT_EQ(c->get_attribute("kind").value_as_string(), "tree");

  // Changing the source afterwards leaves the copy alone.
  point->set_xy(9.0, 9.0);
  // The source now has another attribute value and, after the next line, no symbol. A clone that
  // shared either would show it below.
  g->set_attribute("kind", mr::Variant("bush"));
  g->set_symbol(nullptr);
  // A shared point would read 9.0 here, since the source's point was moved after the cloning.
  EXPECT_EQ(dynamic_cast<const geo::Point&>(*c->geometry()).get_x(), 1.0);
  EXPECT_EQ(c->get_attribute("kind").value_as_string(), "tree");
  EXPECT_EQ(c->symbol_type(), 258);
}

TEST(Graphic, SelfAssignmentChangesNothing)
{
  auto g = mr::Graphic_2D::create(marker(), std::make_shared<geo::Point>(1.0, 2.0));
  g->set_attribute("a", mr::Variant(1));
  // Both pointers are taken beforehand. Assignment between two graphics clones the symbol, so a
  // self-assignment that did the same would show as a changed pointer.
  const auto symbol = g->symbol();
  const auto geometry = g->geometry();
  mr::Graphic_2D& ref = *g;
  // The reference names the same object, so this assigns the graphic to itself.
  ref = *g;
  EXPECT_EQ(g->symbol(), symbol);
  EXPECT_EQ(g->geometry(), geometry);
  EXPECT_EQ(g->get_attribute("a").value_as_int32(), 1);
}

TEST(Graphic, AssignmentClonesTheSymbol)
{
  auto source = mr::Graphic_2D::create(marker(), nullptr);
  // The target starts with a geometry and no symbol, the reverse of the source, so the assignment
  // has to clear the one and fill in the other.
  auto target = mr::Graphic_2D::create(nullptr, std::make_shared<geo::Point>(0.0, 0.0));
  *target = *source;
  EXPECT_EQ(target->geometry(), nullptr); // the source had none
  ASSERT_NE(target->symbol(), nullptr);
  EXPECT_NE(target->symbol(), source->symbol());
  // First the source's symbol is changed in place, then it is exchanged for a line symbol. The
  // target must notice neither: its kind stays 258 and its red stays 255 instead of 1.
  source->symbol()->set_color({1, 2, 3, 4});
  source->set_symbol(mr::Symbol_2D::create(mr::Symbol_2D::Symbol_type::simple_line));
  EXPECT_EQ(target->symbol_type(), 258);
  EXPECT_EQ(target->symbol()->color().r, 255); // its own red, not the later change
}

TEST(Graphic, EveryWayOfChangingAttributesMovesTheirVersionOn)
{
  // Whoever keeps pointers into a graphic's attributes trusts them while
  // the version reads as before: each way of changing them, on the graphic
  // and through its layer, must move it on, and so must a copy, over a
  // graphic or into a new one.
  using Change = void (*)(mr::Graphics_layer&, mr::Graphic_2D&);
  // The lambdas capture nothing, so they convert to plain function pointers. Each gets the layer
  // and the graphic it holds, and uses the one it needs.
  const struct {
    const char* what;
    Change change;
  } cases[] = {
      {"a new name",
       [](mr::Graphics_layer&, mr::Graphic_2D& g) { g.set_attribute("b", mr::Variant(2)); }},
      {"a number over a number",
       [](mr::Graphics_layer&, mr::Graphic_2D& g) { g.set_attribute("a", mr::Variant(3)); }},
      {"a text over a text",
       [](mr::Graphics_layer&, mr::Graphic_2D& g) { g.set_attribute("t", mr::Variant("other")); }},
      {"all of them, copied",
       [](mr::Graphics_layer&, mr::Graphic_2D& g) {
         // A named constant can only be copied from, whereas the temporary of the next case can be
         // moved from. The two may take different overloads, and both must move the version on.
         const mr::Graphic_attributes attributes{{"a", mr::Variant(1)}};
         g.set_attributes(attributes);
       }},
      {"all of them, handed over",
       [](mr::Graphics_layer&, mr::Graphic_2D& g) {
         g.set_attributes(mr::Graphic_attributes{{"a", mr::Variant(1)}});
       }},
      {"one removed", [](mr::Graphics_layer&, mr::Graphic_2D& g) { g.remove_attribute("a"); }},
      {"read from JSON text",
       [](mr::Graphics_layer&, mr::Graphic_2D& g) { g.from_JSON(R"({"a":1})", {}); }},
      {"read from a JSON parser",
       [](mr::Graphics_layer&, mr::Graphic_2D& g) {
         // The parser is handed over before any token has been taken from it.
         Wexo_ostrel::Common::JSON_parser parser(R"({"a":1})");
         g.from_JSON(parser, {});
       }},
      {"a graphic with an older count assigned over it",
       [](mr::Graphics_layer&, mr::Graphic_2D& g) {
         // The source has had no attribute set, so a version simply copied from it could fall
         // behind the target's and repeat a value read earlier.
         const auto source = mr::Graphic_2D::create(nullptr, nullptr);
         g = *source;
       }},
      {"a graphic with a newer count assigned over it",
       [](mr::Graphics_layer&, mr::Graphic_2D& g) {
         // Fifty sets put the source well ahead of the target, which has had about a dozen, so
         // both directions of the comparison are covered.
         const auto source = mr::Graphic_2D::create(nullptr, nullptr);
         for (int i = 0; i < 50; ++i)
           source->set_attribute("a", mr::Variant(i));
         g = *source;
       }},
      {"the layer sets one",
       [](mr::Graphics_layer& layer, mr::Graphic_2D& g) {
         // The layer finds the graphic by its id, which it has because the loop below adds it to
         // the layer before the change is run.
         layer.set_attribute(g.id(), "a", mr::Variant(5), mr::Graphics_layer::symbology_unchanged);
       }},
      {"the layer sets several",
       [](mr::Graphics_layer& layer, mr::Graphic_2D& g) {
         // The final false keeps the attributes not named here. The next case passes true and
         // replaces the whole collection.
         layer.set_attributes(g.id(), {{"a", mr::Variant(5)}, {"c", mr::Variant(6)}},
                              mr::Graphics_layer::symbology_unchanged, false);
       }},
      {"the layer replaces them",
       [](mr::Graphics_layer& layer, mr::Graphic_2D& g) {
         layer.set_attributes(g.id(), {{"a", mr::Variant(5)}},
                              mr::Graphics_layer::symbology_unchanged, true);
       }},
      {"the layer removes one",
       [](mr::Graphics_layer& layer, mr::Graphic_2D& g) { layer.remove_attribute(g.id(), "t"); }},
      {"the layer removes several",
       [](mr::Graphics_layer& layer, mr::Graphic_2D& g) {
         layer.remove_attributes(g.id(), {"a", "t"});
       }},
  };
  // Each case gets a new layer and a new graphic, so one change cannot make up for another that
  // leaves the version alone.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto layer = mr::Graphics_layer::create(nullptr);
    auto g = mr::Graphic_2D::create(marker(), std::make_shared<geo::Point>(1.0, 2.0));
    g->set_attribute("a", mr::Variant(1));
    g->set_attribute("t", mr::Variant("text"));
    layer->add_graphic(g);
    // Ten further sets raise the version above that of a graphic just made, which the case with
    // the older count depends on.
    for (int i = 0; i < 10; ++i)
      g->set_attribute("a", mr::Variant(i));
    // Taken after the setup, so neither the sets above nor the adding to the layer can count as
    // the change.
    const std::uint64_t before = g->attributes_version();
    c.change(*layer, *g);
    // Greater, not just different: a version that went back could meet a value somebody still
    // remembers.
    EXPECT_GT(g->attributes_version(), before);
  }

  // A copy never reads as its source did: a keeper that saw the source's
  // count at one address must not trust a copy made at that address.
  auto g = mr::Graphic_2D::create(marker(), nullptr);
  g->set_attribute("a", mr::Variant(1));
  EXPECT_NE(g->clone()->attributes_version(), g->attributes_version());
}

// Attribute "t0" is the start field, "t1" the end field; a field holding
// lo/hi below is not set at all.
struct Time_case {
  const char* what;
  bool has_start;
  std::int64_t start;
  bool has_end;
  std::int64_t end;
  std::int64_t offset;
  mr::Time_extent extent;
  mr::Time_extent span;
  bool intersects;
};

TEST(Graphic, TimeSpanAgainstTimeExtents)
{
  // Both ends of a span and of an extent belong to it, so touching counts as meeting. A start of
  // 1000 with offset 500 is the instant 1500: it meets {0, 1500} and misses {0, 1499}. A single
  // time serves as both ends. An open start stays lo while the end 10 with offset 5 becomes 15. A
  // shift beyond the range stops at its edge: hi - 10 plus 100 gives hi.
  const Time_case cases[] = {
      {"no times: unbounded", false, 0, false, 0, 5000, {10, 20}, {lo, hi}, true},
      {"no times, any extent", false, 0, false, 0, -7, {lo, lo}, {lo, hi}, true},
      {"start only: instant ends extent", true, 1000, false, 0, 500, {0, 1500}, {1500, 1500}, true},
      {"start only: extent ends 1 ms early",
       true,
       1000,
       false,
       0,
       500,
       {0, 1499},
       {1500, 1500},
       false},
      {"start only: extent begins at it",
       true,
       1000,
       false,
       0,
       0,
       {1000, 2000},
       {1000, 1000},
       true},
      {"start only: extent begins 1 ms late",
       true,
       1000,
       false,
       0,
       0,
       {1001, 2000},
       {1000, 1000},
       false},
      {"end only takes end for start", false, 0, true, 300, 0, {300, 400}, {300, 300}, true},
      {"span covers extent", true, 0, true, 100, 0, {10, 20}, {0, 100}, true},
      {"span ends where extent starts", true, 0, true, 10, 0, {10, 20}, {0, 10}, true},
      {"span ends 1 ms before extent", true, 0, true, 9, 0, {10, 20}, {0, 9}, false},
      {"span starts 1 ms after extent", true, 21, true, 30, 0, {10, 20}, {21, 30}, false},
      {"open start is not shifted", true, lo, true, 10, 5, {lo, 0}, {lo, 15}, true},
      {"open end is not shifted", true, 10, true, hi, -5, {hi, hi}, {5, hi}, true},
      {"both open ends stay open", true, lo, true, hi, 99, {1, 2}, {lo, hi}, true},
      {"offset saturates, never wraps", true, hi - 10, false, 0, 100, {hi, hi}, {hi, hi}, true},
      {"negative offset saturates", true, lo + 10, true, lo + 20, -100, {lo, lo}, {lo, lo}, true},
  };
  for (const Time_case& c : cases) {
    SCOPED_TRACE(c.what);
    auto g = mr::Graphic_2D::create(nullptr, nullptr);
    if (c.has_start)
      g->set_attribute("t0", mr::Variant(static_cast<long long>(c.start)));
    if (c.has_end)
      g->set_attribute("t1", mr::Variant(static_cast<long long>(c.end)));
    // The span is checked by itself first, so a wrong answer from intersects_time_extent can be
    // traced to the span or to the comparison.
    const mr::Time_extent span = g->graphic_time("t0", "t1", c.offset);
    EXPECT_EQ(span.start, c.span.start);
    EXPECT_EQ(span.end, c.span.end);
    EXPECT_EQ(g->intersects_time_extent(c.extent, "t0", "t1", c.offset), c.intersects);
  }
}

TEST(Graphic, TimeValuesOfOtherKinds)
{
  auto g = mr::Graphic_2D::create(nullptr, nullptr);
  g->set_attribute("null", mr::Variant(mr::Variant::Null{}));
  g->set_attribute("date", mr::Variant(mr::Variant::Date_wrapper{86400000.0}));
  g->set_attribute("frac", mr::Variant(12.9));
  // Null counts as time 0, so the offset alone is left: 0 + 25. The end field has no name, and the
  // end follows the start.
  EXPECT_EQ(g->graphic_time("null", "", 25), (mr::Time_extent{25, 25}));
  // A date is taken as its milliseconds, and 12.9 is cut to 12, not rounded to 13. The end lies
  // before the start here, and the two are not swapped.
  EXPECT_EQ(g->graphic_time("date", "frac", 0), (mr::Time_extent{86400000, 12}));
  // An empty field name ignores an attribute of that name.
  g->set_attribute("", mr::Variant(5));
  // With both names empty the graphic has no times, and the result is the default, unbounded
  // extent, not the instant 5.
  EXPECT_EQ(g->graphic_time("", "", 0), mr::Time_extent{});
  // A named but missing attribute counts as unset.
  EXPECT_EQ(g->graphic_time("missing", "null", 1), (mr::Time_extent{1, 1}));
}

} // namespace
