// Military symbols through a dictionary: finding dictionaries by name (and
// refusing names that could steer a path), pieces and label layers built
// once and shared, images of the symbols, and the dictionary renderer with
// its JSON, its field and its label scale range.
#include "map_renderer/graphics_pipeline/dictionary_renderer.h"
#include "map_renderer/graphics_pipeline/symbol_draw_helper_dictionary.h"

#include "attribute_graphic.h"
#include "fake_rule_engine.h"

#include "cim_rasterizer/text_layer.h"
#include "common/exception.h"
#include "geometry/multi_point.h"
#include "geometry/polygon.h"
#include "hal/image_argb_32.h"
#include "map_renderer/graphics_pipeline/simple_renderer.h"
#include "platform/sk_bitmap.h"

#include <gtest/gtest.h>

namespace {

namespace cm = Wexo_ostrel::Common;
namespace mr = Wexo_ostrel::Map_renderer;
namespace ge = Wexo_ostrel::Geometry;
using renderer_test::Attribute_graphic;
using renderer_test::Dictionary_folder;
using renderer_test::Fake_rule_engine;
using Attributes = mr::Dictionary_adapter::Attributes;

// Smallest attribute set the tests build from: the symbol's name under SIDC and its kind. Tests
// add "frame", "label" or "labelId" on top to ask for further pieces or a label layer.
Attributes symbol_attributes(const std::string& sidc, const std::string& kind = "point")
{
  return {{"SIDC", std::string(sidc)}, {"kind", std::string(kind)}};
}

TEST(Dictionary_adapter, finds_dictionaries_by_name_and_keeps_the_folder_with_a_separator)
{
  // The folder holds a dictionary for mil2525c alone, which is why app6b gives null below.
  Dictionary_folder folder({"mil2525c"});
  const auto adapter = mr::Dictionary_adapter::create("mil2525c", folder.path());
  ASSERT_TRUE(adapter);
  // folder.path() has no trailing separator, so one is appended; code that joins a file name to
  // dictionary_path() can rely on it.
  EXPECT_EQ(adapter->dictionary_path(), folder.path() + "/");
  EXPECT_EQ(adapter->name(), "mil2525c");
  EXPECT_EQ(adapter->version(), "10.26");
  // Open dictionaries are found by name alone.
  EXPECT_EQ(mr::Dictionary_adapter::create("mil2525c", "/nowhere")->dictionary(),
            adapter->dictionary());
  EXPECT_EQ(mr::Dictionary_adapter::create("app6b", folder.path()), nullptr);

  const auto over = mr::Dictionary_adapter::create(adapter->dictionary());
  // An adapter made from an open dictionary gets no folder argument and takes it from
  // dictionary_database_path(), again with the separator added.
  EXPECT_EQ(over->dictionary_path(), adapter->dictionary()->dictionary_database_path() + "/");
  // The dictionary is already open, so this folder need not exist. A trailing backslash counts as
  // a separator, and no slash is put after it.
  const auto backslash = mr::Dictionary_adapter::create("mil2525c", "C:\\symbols\\");
  EXPECT_EQ(backslash->dictionary_path(), "C:\\symbols\\");
}

TEST(Dictionary_adapter, names_that_could_reach_other_files_are_refused_before_anything_opens)
{
  Dictionary_folder folder({"inside"});
  // A dictionary file one folder up, with an engine registered under the
  // very name that would reach it.
  const std::string outside =
      folder.path() + "/../" + "gavlin_outside_" + std::to_string(::getpid());
  // An empty file is enough here: together with the registered engine it leaves the check of the
  // name as the only thing that can refuse it.
  std::ofstream(outside + ".dat") << "";
  const std::string reaching = "../gavlin_outside_" + std::to_string(::getpid());
  renderer_test::rule::Symbol_dictionary::register_rule_engine(reaching, [] {
    ++Fake_rule_engine::made;
    return std::make_shared<Fake_rule_engine>();
  });
  // The count is taken before the loop and compared after it: a refusal that came only after an
  // engine had been made would raise it.
  const int made = Fake_rule_engine::made;
  // The explicit length 7 keeps the NUL inside the string: 2 characters, the NUL and 4 more.
  // Without it the constructor would stop at "in" and the case would test an ordinary name.
  for (const std::string& name : {reaching, std::string("a/b"), std::string("a\\b"),
                                  std::string("..x"), std::string("in\0side", 7), std::string()}) {
    EXPECT_EQ(mr::Dictionary_adapter::create(name, folder.path()), nullptr) << name;
  }
  // The folder is checked like the name: "inside" is present, yet a NUL in the path refuses the
  // call.
  EXPECT_EQ(mr::Dictionary_adapter::create("inside", std::string("/tmp\0/x", 7)), nullptr);
  EXPECT_EQ(Fake_rule_engine::made, made);
  // The file lies above folder.path(), so the test removes it itself.
  std::remove((outside + ".dat").c_str());

  // A name no rule engine serves opens nothing either.
  std::ofstream(folder.path() + "/unserved.dat") << "";
  EXPECT_EQ(mr::Dictionary_adapter::create("unserved", folder.path()), nullptr);
}

TEST(Dictionary_adapter, symbol_attributes_of_a_file_that_cannot_answer_are_none)
{
  using F = Wexo_ostrel::Cim_rule_engine::Symbol_dictionary;
  Dictionary_folder folder({"mil2525c"});
  const auto adapter = mr::Dictionary_adapter::create("mil2525c", folder.path());
  ASSERT_TRUE(adapter);
  // Seeding the output with "stale" shows that a failed call empties it and does not leave the
  // caller with old values.
  std::vector<std::string> values{"stale"};
  // Asking for no attributes counts as failure as well, and still clears the output.
  EXPECT_FALSE(adapter->get_symbol_attributes("Armour Friend", {}, values));
  EXPECT_TRUE(values.empty());
  // The folder's file is an empty database: the dictionary reports
  // absence, never an exception.
  values = {"stale"};
  EXPECT_FALSE(adapter->get_symbol_attributes("Armour Friend", {F::Key, F::Class}, values));
  EXPECT_TRUE(values.empty());
  std::string value = "stale";
  EXPECT_FALSE(adapter->get_symbol_attribute("Armour Friend", F::Key, value));
  EXPECT_TRUE(value.empty());
}

TEST(Dictionary_adapter, compatibility_is_the_lower_case_name_of_a_registered_engine)
{
  Dictionary_folder folder({"APP6B"});
  const auto adapter = mr::Dictionary_adapter::create("APP6B", folder.path());
  ASSERT_TRUE(adapter);
  // The dictionary was opened in upper case, so the match with a registered engine must ignore the
  // case of its name; a null dictionary is simply not compatible.
  EXPECT_TRUE(mr::Dictionary_adapter::is_compatible_dictionary(adapter->dictionary()));
  EXPECT_FALSE(mr::Dictionary_adapter::is_compatible_dictionary(nullptr));
}

TEST(Dictionary_adapter, parts_share_the_imported_pieces_and_carry_their_own_overrides)
{
  Dictionary_folder folder({"mil2525c"});
  const auto adapter = mr::Dictionary_adapter::create("mil2525c", folder.path());
  // Two pieces are asked for, the symbol itself and a frame, and both symbols are built from the
  // same attributes so that their parts can be compared pairwise.
  auto attributes = symbol_attributes("abc");
  attributes["frame"] = std::string("yes");
  const auto first = mr::CIM_symbol::create(mr::CIM_symbol::multi_part);
  const auto second = mr::CIM_symbol::create(mr::CIM_symbol::multi_part);
  EXPECT_TRUE(adapter->construct_cim_symbol(attributes, first, 1.5));
  EXPECT_TRUE(adapter->construct_cim_symbol(attributes, second, 1.5));
  ASSERT_EQ(first->parts().size(), 2u);
  ASSERT_EQ(second->parts().size(), 2u);
  // A part's id joins the piece's name and the dictionary's name with an underscore, so pieces of
  // two dictionaries do not share an id.
  EXPECT_EQ(first->parts()[0].id, "abc_mil2525c");
  EXPECT_EQ(first->parts()[1].id, "frame_abc_mil2525c");
  for (std::size_t i = 0; i < 2; ++i) {
    // The imported piece is one object for both symbols, while the overrides belong to each part,
    // so one graphic's values do not show up in another's symbol.
    EXPECT_EQ(first->parts()[i].symbol, second->parts()[i].symbol);
    EXPECT_NE(first->parts()[i].overrides, second->parts()[i].overrides);
    EXPECT_EQ(first->parts()[i].unscaled, 0);
    EXPECT_FLOAT_EQ(first->parts()[i].scale_factor, 1.5f);
  }
  // Four parts were made from two pieces, so the second build found both in the cache.
  EXPECT_EQ(adapter->symbol_cache_size(), 2u);

  const auto line = mr::CIM_symbol::create(mr::CIM_symbol::multi_part);
  adapter->construct_cim_symbol(symbol_attributes("abc", "line"), line, 1.5);
  ASSERT_EQ(line->parts().size(), 1u);
  // For the kind "line" the part is marked unscaled and keeps a factor of 1, although 1.5 was
  // passed in.
  EXPECT_EQ(line->parts()[0].unscaled, 1);
  EXPECT_FLOAT_EQ(line->parts()[0].scale_factor, 1.0f);

  // The target must take parts.
  EXPECT_THROW(adapter->construct_cim_symbol(attributes,
                                             mr::CIM_symbol::create(mr::CIM_symbol::standard), 1),
               cm::Internal_error_exception);
}

TEST(Dictionary_adapter, a_piece_that_does_not_read_is_remembered_and_skipped)
{
  Dictionary_folder folder({"mil2525c"});
  const auto adapter = mr::Dictionary_adapter::create("mil2525c", folder.path());
  auto attributes = symbol_attributes("BAD1");
  attributes["frame"] = std::string("yes");
  // The first round meets the unreadable piece, the second finds it remembered; both leave it out
  // and still add the frame.
  for (int i = 0; i < 2; ++i) {
    const auto symbol = mr::CIM_symbol::create(mr::CIM_symbol::multi_part);
    adapter->construct_cim_symbol(attributes, symbol, 1);
    ASSERT_EQ(symbol->parts().size(), 1u);
    EXPECT_EQ(symbol->parts()[0].id, "frame_BAD1_mil2525c");
  }
  // One entry is the frame, the other stands for the failed piece, so a null piece in the cache
  // must be read as "known bad", not as "not yet tried".
  EXPECT_EQ(adapter->symbol_cache_size(), 2u);
}

TEST(Dictionary_adapter, label_layers_follow_the_labels_each_symbol_comes_with)
{
  Dictionary_folder folder({"mil2525c"});
  const auto adapter = mr::Dictionary_adapter::create("mil2525c", folder.path());
  // Each call makes a new symbol through the one adapter, so whatever is equal between two results
  // came from its caches.
  const auto build = [&](Attributes attributes) {
    const auto symbol = mr::CIM_symbol::create(mr::CIM_symbol::multi_part);
    adapter->construct_cim_symbol(attributes, symbol, 1);
    return symbol;
  };
  // The first graphic of the name has no label; a later one still gets its
  // label layer.
  const auto plain = build(symbol_attributes("s1"));
  auto labelled_attributes = symbol_attributes("s1");
  labelled_attributes["label"] = std::string("A-1");
  const auto labelled = build(labelled_attributes);
  ASSERT_EQ(plain->parts().size(), 1u);
  ASSERT_EQ(labelled->parts().size(), 1u);
  // Checked after the labelled build on purpose: the piece of s1 is shared, and adding the label
  // layer to it in place would have given the plain symbol a second layer too.
  EXPECT_EQ(plain->parts()[0].symbol->get_layer_count(), 1u);
  const auto& with_label = *labelled->parts()[0].symbol;
  ASSERT_EQ(with_label.get_layer_count(), 2u);
  const auto* text =
      dynamic_cast<const Wexo_ostrel::Cim_rasterizer::Text_layer*>(with_label.get_layer(1).get());
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->m_identifier, "12");
  EXPECT_EQ(text->m_text, "[uniqueDesignation]");
  ASSERT_NE(text->m_text_placement, nullptr);
  // The text itself travels as the part's override.
  const auto& overrides = *labelled->parts()[0].overrides;
  ASSERT_EQ(overrides.size(), 1u);
  // The override's name equals the identifier of the text layer; that match leads the text to its
  // layer, so the two must change together.
  EXPECT_EQ(overrides.get(0).name, "12");
  EXPECT_EQ(overrides.get(0).key, -1);

  // " 12" is label 12 again: the very layer of the first symbol.
  auto blank_attributes = symbol_attributes("s2");
  blank_attributes["label"] = std::string("B");
  blank_attributes["labelId"] = std::string(" 12");
  const auto blank = build(blank_attributes);
  // Same pointer in symbols of different names: the layer is cached under the number read from the
  // label id, not under its text or the symbol's name.
  EXPECT_EQ(blank->parts()[0].symbol->get_layer(1), with_label.get_layer(1));
  EXPECT_EQ(adapter->label_layer_cache_size(), 1u);

  // A label without a number gets no layer (and no key to collide on).
  auto wordy = symbol_attributes("s3");
  wordy["label"] = std::string("C");
  wordy["labelId"] = std::string("name");
  EXPECT_EQ(build(wordy)->parts()[0].symbol->get_layer_count(), 1u);
  // The unnumbered label left no entry behind either.
  EXPECT_EQ(adapter->label_layer_cache_size(), 1u);
}

TEST(Dictionary_adapter, label_ids_read_as_leading_decimal_integers)
{
  // Leading blanks and a sign are accepted and reading stops at the first non-digit, so "+7x"
  // gives 7. A sign alone or no digit fails. 2147483647 is the largest 32-bit value; one more is
  // refused, not wrapped. The smallest is written as -2147483647 - 1 because the literal
  // 2147483648 does not fit an int.
  const struct {
    const char* text;
    bool read;
    std::int32_t value;
  } cases[] = {{"12", true, 12},         {" 12", true, 12},
               {"+7x", true, 7},         {"-3", true, -3},
               {"", false, 0},           {"x1", false, 0},
               {"-", false, 0},          {"2147483647", true, 2147483647},
               {"2147483648", false, 0}, {"-2147483648", true, -2147483647 - 1},
               {"99999999999", false, 0}};
  for (const auto& c : cases) {
    std::int32_t value = 0;
    EXPECT_EQ(mr::Dictionary_adapter::parse_label_id(c.text, value), c.read) << c.text;
    // After a failed read the value is not compared: callers may rely on the returned flag only.
    if (c.read) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

TEST(Dictionary_adapter, caches_keep_the_most_recently_used_within_their_bound)
{
  Dictionary_folder folder({"mil2525c"});
  const auto adapter = mr::Dictionary_adapter::create("mil2525c", folder.path());
  // Both caches are held to two entries, small enough for the third name to push one out.
  adapter->set_cache_capacity(2, 2);
  const auto build = [&](const char* sidc) {
    const auto symbol = mr::CIM_symbol::create(mr::CIM_symbol::multi_part);
    adapter->construct_cim_symbol(symbol_attributes(sidc), symbol, 1);
    return symbol->parts().at(0).symbol;
  };
  // Holding the piece keeps its address from being reused, so the pointer comparisons below really
  // mean the same object.
  const auto a = build("a");
  build("b");
  EXPECT_EQ(build("a"), a); // a is now the most recent
  build("c");               // b goes
  // The bound holds after the third name. Recency was a, b, then a again, so b was the oldest when
  // c came in.
  EXPECT_EQ(adapter->symbol_cache_size(), 2u);
  EXPECT_EQ(build("a"), a);
  // The counter tells a cache hit from a new build: b must cost exactly one construction, since
  // its entry is gone.
  const int before = Fake_rule_engine::constructed;
  EXPECT_NE(build("b"), nullptr); // read again
  EXPECT_EQ(Fake_rule_engine::constructed, before + 1);
}

TEST(Dictionary_symbol_image, sizes_outside_10_to_10000_and_other_types_give_no_image)
{
  mr::Symbol_draw_helper_dictionary helper;
  const auto symbol = mr::CIM_symbol::create(mr::CIM_symbol::multi_part);
  using G = ge::Geometry;
  // Both sides are checked, each just past its limit: 9 is one below the smallest, 10001 one above
  // the largest.
  EXPECT_EQ(helper.create_image(G::enum_point, symbol, 9, 10), nullptr);
  EXPECT_EQ(helper.create_image(G::enum_point, symbol, 10, 10001), nullptr);
  // The size is valid here, so the geometry type alone leads to null.
  EXPECT_EQ(helper.create_image(G::enum_multi_point, symbol, 20, 20), nullptr);
  EXPECT_EQ(helper.create_image(G::enum_envelope, symbol, 20, 20), nullptr);
  // 10 itself is allowed, and a symbol without parts still gives an image with its bitmap.
  const auto small = helper.create_image(G::enum_point, symbol, 10, 10);
  ASSERT_NE(small, nullptr);
  ASSERT_NE(small->sk_bitmap(), nullptr);
  EXPECT_EQ(small->sk_bitmap()->width(), 10);
  // The largest side passes the size rule; its pixels are counted before
  // any are allocated, and refused as an allocation failure.
  try {
    // 10000 by 10000 is 100 million pixels. Callers thus have two failures to handle: null for
    // arguments out of range, an exception when the pixels cannot be had.
    helper.create_image(G::enum_polygon, symbol, 10000, 10000);
    ADD_FAILURE() << "no exception";
  } catch (const cm::Internal_error_exception& e) {
    EXPECT_EQ(std::string(e.message()), "Unable to allocate bitmap pixels.");
  }
}

TEST(Dictionary_symbol_image, sample_geometries_stay_inside_the_image)
{
  // Returns the bounds of the sample ring, which is centred on the origin; the limits below are
  // therefore half the side less the inset.
  const auto corners = [](int w, int h) {
    const auto ring = std::static_pointer_cast<ge::Polygon>(
        mr::Symbol_draw_helper_dictionary::create_polygon_(w, h));
    ge::Envelope_2D e;
    ring->query_envelope(e);
    return e;
  };
  // The inset is 15 % of the width, 15 here, on both axes: 50 - 15 = 35 across and 20 - 15 = 5 up.
  const auto usual = corners(100, 40);
  EXPECT_EQ(usual.xmin, -35);
  EXPECT_EQ(usual.ymin, -5);
  EXPECT_EQ(usual.xmax, 35);
  EXPECT_EQ(usual.ymax, 5);
  // Too flat for an inset of 15 % of the width: 15 % of the height.
  const auto flat = corners(100, 20);
  // An inset of 15 would exceed the half height of 10 and turn the ring inside out. 15 % of the
  // height is 3, which leaves 10 - 3 = 7; the width keeps its own inset of 15.
  EXPECT_DOUBLE_EQ(flat.ymin, -7);
  EXPECT_DOUBLE_EQ(flat.ymax, 7);
  EXPECT_DOUBLE_EQ(flat.xmin, -35);

  // No extent on an axis sets no scale from it; none at all draws at the
  // map's own resolution.
  EXPECT_EQ(mr::Symbol_draw_helper_dictionary::drawing_dpi_({0, 0, 0, 0}, true, 64, 64), 0.0f);
  // Only the width of 10 points counts. It is 13.33 pixels at 96 dpi and should fill 64 * 0.7 =
  // 44.8, so the resolution is 44.8 / 13.33 * 96 = 322.56. The flat axis must be left out, as it
  // would divide by zero.
  EXPECT_NEAR(mr::Symbol_draw_helper_dictionary::drawing_dpi_({-5, 0, 5, 0}, true, 64, 64),
              64 * 0.7 / (10 * 96.0 / 72) * 96, 1e-3);
  // A 10-point marker fills 70 % of a 64-pixel image; a line that fits is
  // drawn at the map's resolution.
  EXPECT_NEAR(mr::Symbol_draw_helper_dictionary::drawing_dpi_({-5, -5, 5, 5}, true, 64, 64), 322.56,
              1e-2);
  // 50 points are about 67 pixels at 96 dpi, well within 200, so the line is not enlarged; 0
  // stands for the map's own resolution.
  EXPECT_EQ(mr::Symbol_draw_helper_dictionary::drawing_dpi_({-25, -25, 25, 25}, false, 200, 200),
            0.0f);
}

TEST(Dictionary_symbol_image, an_area_symbol_is_drawn_inside_its_sample_ring)
{
  Dictionary_folder folder({"mil2525c"});
  const auto adapter = mr::Dictionary_adapter::create("mil2525c", folder.path());
  const auto image = adapter->get_symbol_image(symbol_attributes("area1", "area"), 100, 40);
  ASSERT_NE(image, nullptr);
  const auto bitmap = image->sk_bitmap();
  ASSERT_NE(bitmap, nullptr);
  ASSERT_EQ(bitmap->width(), 100);
  ASSERT_EQ(bitmap->height(), 40);
  // Bytes R, G, B, A: alpha is the high byte of the word.
  const auto alpha = [&](int x, int y) { return *bitmap->getAddr32(x, y) >> 24; };
  // With the insets above, the ring for 100 by 40 covers x from 15 to 85 and y from 15 to 25: the
  // middle lies inside it and both probed corners far outside.
  EXPECT_GT(alpha(50, 20), 0u); // the middle is filled
  EXPECT_EQ(alpha(1, 1), 0u);   // the corners stay clear
  EXPECT_EQ(alpha(98, 38), 0u);
}

TEST(Dictionary_renderer, reads_and_writes_its_json)
{
  Dictionary_folder folder({"mil2525c"});
  // Opened first because the JSON read below names a dictionary but gives no folder, and only an
  // open one is found that way.
  const auto adapter = mr::Dictionary_adapter::create("mil2525c", folder.path());
  ASSERT_TRUE(adapter);

  // Without a dictionary the settings are still written.
  const auto empty = mr::Dictionary_renderer::create();
  // The dictionaryType key is left out when there is no dictionary, while scale factor and label
  // settings are written even at their defaults.
  EXPECT_EQ(empty->to_JSON(), R"({"type":"dictionary","symbolScaleFactor":1,"labelsVisible":true,)"
                              R"("minLabelScale":0,"maxLabelScale":0})");
  EXPECT_EQ(empty->get_symbol(Attribute_graphic::make({{"SIDC", "x"}})), nullptr);

  const auto read =
      mr::Renderer::create(std::string(R"({"type":"dictionary","dictionaryType":"mil2525c"})"));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->to_JSON(),
            R"({"type":"dictionary","dictionaryType":"mil2525c","symbolScaleFactor":1,)"
            R"("labelsVisible":true,"minLabelScale":0,"maxLabelScale":0})");
  // The keys stand in the order in which to_JSON writes them, so the round trip can be compared as
  // plain text.
  const std::string full =
      R"({"type":"dictionary","description":"units","dictionaryType":"mil2525c","field":"SIDC",)"
      R"("symbolScaleFactor":1.5,"labelsVisible":false,"minLabelScale":100000,"maxLabelScale":5000})";
  const auto again = mr::Renderer::create(full);
  EXPECT_EQ(again->to_JSON(), full);
  EXPECT_EQ(mr::Renderer::create(again->to_JSON())->to_JSON(), full);

  // Only the boolean false hides the labels. A number, a string or null is not converted and
  // leaves the default, true.
  const struct {
    const char* json;
    bool visible;
  } visibility[] = {{R"({"labelsVisible":0})", true},
                    {R"({"labelsVisible":"no"})", true},
                    {R"({"labelsVisible":false})", false},
                    {R"({"labelsVisible":null})", true}};
  for (const auto& c : visibility) {
    auto renderer = mr::Dictionary_renderer::create();
    renderer->from_JSON(c.json);
    EXPECT_EQ(renderer->labels_visible(), c.visible) << c.json;
  }

  // Names of no open or present dictionary, and names that could be paths,
  // leave the renderer without one; the name is written back as read until
  // a dictionary is set.
  for (const char* name : {"nothing", "../../x", "..\\\\x", "mil2525c/../mil2525c"}) {
    // The literal "..\\\\x" puts two backslashes into the JSON text, which reads as a name with a
    // single one.
    auto renderer = mr::Dictionary_renderer::create();
    const std::string json = std::string(R"({"dictionaryType":")") + name + "\"}";
    renderer->from_JSON(json);
    EXPECT_EQ(renderer->dictionary(), nullptr) << name;
    // dictionary_type() answers for a dictionary actually held, so it is empty here although
    // to_JSON still writes the name that was read.
    EXPECT_EQ(renderer->dictionary_type(), "") << name;
    const auto written = mr::Renderer::create(renderer->to_JSON());
    ASSERT_TRUE(written) << name;
    EXPECT_EQ(written->to_JSON(), renderer->to_JSON()) << name;
    // A later reading without a dictionaryType keeps the unresolved name.
    renderer->from_JSON(R"({"field":"SIDC"})");
    // substr strips the outer braces, so the bare key and value are searched for inside the longer
    // text.
    EXPECT_NE(renderer->to_JSON().find(json.substr(1, json.size() - 2)), std::string::npos) << name;
    renderer->set_dictionary(adapter);
    EXPECT_NE(renderer->to_JSON().find(R"("dictionaryType":"mil2525c")"), std::string::npos)
        << name;
    // Setting null after a real dictionary writes no name at all: the one remembered from the
    // reading was dropped when the dictionary was set and does not come back.
    renderer->set_dictionary(nullptr);
    EXPECT_EQ(renderer->to_JSON().find("dictionaryType"), std::string::npos) << name;
  }

  // A reading that fails changes nothing.
  auto kept = std::dynamic_pointer_cast<mr::Dictionary_renderer>(again);
  // The closing brace is missing, after a description and a field that could already have been
  // applied. Together with the array below, this covers text that does not parse and text that
  // parses to something other than an object.
  EXPECT_THROW(kept->from_JSON(R"({"description":"other","field":"F")"), cm::Exception);
  EXPECT_THROW(kept->from_JSON("[1]"), cm::Invalid_argument_exception);
  EXPECT_EQ(kept->to_JSON(), full);
}

TEST(Dictionary_renderer, builds_each_graphics_symbol_and_gives_it_to_the_graphic)
{
  Dictionary_folder folder({"mil2525c"});
  auto renderer = mr::Dictionary_renderer::create();
  renderer->set_dictionary(mr::Dictionary_adapter::create("mil2525c", folder.path()));
  renderer->set_value_attribute_field_name("SIDC");
  renderer->set_symbol_scale_factor(2);

  // Any symbol will do; it only marks that the graphic had one before the renderer was asked.
  const auto own = mr::Simple_renderer::create()->symbol();
  // The key differs from the field only in case and is not found. Without a name nothing is built,
  // and the graphic keeps the symbol it had.
  const auto without = Attribute_graphic::make({{"sidc", "abc"}});
  without->set_symbol(own);
  EXPECT_EQ(renderer->get_symbol(without), nullptr);
  EXPECT_EQ(without->symbol(), own);
  EXPECT_EQ(renderer->get_symbol(nullptr), nullptr);

  const auto with = Attribute_graphic::make({{"SIDC", "abc"}, {"kind", "point"}});
  const auto symbol = std::dynamic_pointer_cast<mr::CIM_symbol>(renderer->get_symbol(with));
  ASSERT_NE(symbol, nullptr);
  // get_symbol also stores its result in the graphic, so the call changes its argument.
  EXPECT_EQ(with->symbol(), symbol);
  ASSERT_EQ(symbol->parts().size(), 1u);
  EXPECT_FLOAT_EQ(symbol->parts()[0].scale_factor, 2.0f);
  // The same graphic gets a new symbol on each call; sharing happens below, in the adapter's
  // pieces. Callers must not take pointer equality as a sign of an unchanged symbol.
  const auto next = renderer->get_symbol(with);
  EXPECT_NE(next, symbol);

  // Symbols exist only per graphic, so the renderer has none of its own to list, and its envelope
  // is zero in spite of the symbols built above.
  std::list<std::shared_ptr<mr::Symbol>> symbols;
  renderer->get_symbols_(symbols);
  EXPECT_TRUE(symbols.empty());
  const auto e = renderer->get_symbol_envelope();
  EXPECT_EQ(e.xmin, 0);
  EXPECT_EQ(e.ymin, 0);
  EXPECT_EQ(e.xmax, 0);
  EXPECT_EQ(e.ymax, 0);
  // An empty list of attributes counts as used.
  EXPECT_TRUE(renderer->uses_attributes({}));
}

TEST(Dictionary_renderer, uses_every_prefix_of_its_field_ignoring_case)
{
  auto renderer = mr::Dictionary_renderer::create();
  renderer->set_value_attribute_field_name("abcd");
  // The empty name passes as well, being a prefix of every field.
  for (const char* used : {"abcd", "ABCD", "abc", ""})
    EXPECT_TRUE(renderer->uses_attribute(used)) << used;
  // A name longer than the field is not a prefix of it, so the match runs in one direction only.
  EXPECT_FALSE(renderer->uses_attribute("abcde"));
  EXPECT_FALSE(renderer->uses_attribute("heading"));
  renderer->set_rotation_expression("[heading]");
  // Names inside the rotation expression are matched by prefix too: "head" counts through
  // [heading], which was not used until the expression was set.
  EXPECT_TRUE(renderer->uses_attribute("head"));
}

TEST(Dictionary_renderer, labels_show_within_the_scale_range_and_assignment_keeps_it)
{
  auto renderer = mr::Dictionary_renderer::create();
  // Scales are denominators, so the maximum scale is the lower end of the range: 4000 is too close
  // in and 6000 is shown. The minimum is still 0 and sets no limit.
  renderer->set_max_label_scale(5000);
  EXPECT_FALSE(renderer->labels_visible_at_scale(4000));
  EXPECT_TRUE(renderer->labels_visible_at_scale(6000));
  renderer->set_min_label_scale(100000);
  // With both ends set, labels show between 5000 and 100000; 200000 is too far out.
  EXPECT_FALSE(renderer->labels_visible_at_scale(200000));
  EXPECT_TRUE(renderer->labels_visible_at_scale(50000));
  // The switch overrules the range: 50000 was visible a moment ago.
  renderer->set_labels_visible(false);
  EXPECT_FALSE(renderer->labels_visible_at_scale(50000));

  auto other = mr::Dictionary_renderer::create();
  other->set_description("other");
  other->set_symbol_scale_factor(3);
  other->set_rotation_expression("[a]");
  // Both sides get different expressions, so the checks can tell a kept value from a copied one.
  renderer->set_rotation_expression("[mine]");
  *renderer = *other;
  // Assignment takes over the description and the scale factor but leaves the rotation expression,
  // the label scales and the label switch of the target; the switch stays false although other's
  // is true by default.
  EXPECT_EQ(renderer->description(), "other");
  EXPECT_EQ(renderer->symbol_scale_factor(), 3);
  EXPECT_EQ(renderer->rotation_expression(), "[mine]");
  EXPECT_EQ(renderer->max_label_scale(), 5000);
  EXPECT_FALSE(renderer->labels_visible());

  // clone() goes further than assignment and carries the label scale and the rotation expression
  // along, so the two are not interchangeable.
  const auto copy = std::dynamic_pointer_cast<mr::Dictionary_renderer>(renderer->clone());
  EXPECT_EQ(copy->max_label_scale(), 5000);
  EXPECT_EQ(copy->rotation_expression(), "[mine]");
}

} // namespace
