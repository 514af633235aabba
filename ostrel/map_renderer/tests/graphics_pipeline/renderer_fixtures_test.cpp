// Renderer JSON of service layers, read, written and read again: the second
// writing is the first, and the first is the text kept beside each fixture,
// which tests/data/renderers/check_expected.py checks against the fixture
// with Python's json reader. A renderer inside a layer's drawing
// information leaves the parser on its own closing brace.
#include "map_renderer/renderer.h"

#include "fake_rule_engine.h"
#include "map_renderer/graphics_pipeline/dictionary_adapter.h"

#include "common/json_parser.h"
#include "test_data_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

namespace cm = Wexo_ostrel::Common;
namespace mr = Wexo_ostrel::Map_renderer;

std::string data_file(const std::string& name)
{
  std::ifstream file(std::string(GAVLIN_MAP_RENDERER_TEST_DATA) + "/renderers/" + name);
  std::ostringstream text;
  text << file.rdbuf();
  std::string out = text.str();
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
    out.pop_back();
  return out;
}

TEST(Renderer_fixtures, each_kind_reads_writes_and_reads_back_unchanged)
{
  renderer_test::Dictionary_folder folder({"mil2525c"});
  // The dictionary renderer finds dictionaries already open by name.
  const auto open = mr::Dictionary_adapter::create("mil2525c", folder.path());
  ASSERT_TRUE(open);
  const struct {
    const char* name;
    mr::Renderer_type type;
  } fixtures[] = {{"simple", mr::Renderer_type::simple},
                  {"unique_value_one_field", mr::Renderer_type::unique_value},
                  {"unique_value_two_fields", mr::Renderer_type::unique_value},
                  {"unique_value_three_fields", mr::Renderer_type::unique_value},
                  {"class_breaks_plain", mr::Renderer_type::class_breaks},
                  {"class_breaks_by_field", mr::Renderer_type::class_breaks},
                  {"class_breaks_by_log", mr::Renderer_type::class_breaks},
                  {"class_breaks_by_percent", mr::Renderer_type::class_breaks},
                  {"dictionary", mr::Renderer_type::dictionary}};
  for (const auto& f : fixtures) {
    const auto read = mr::Renderer::create(data_file(std::string(f.name) + ".json"));
    ASSERT_TRUE(read) << f.name;
    EXPECT_EQ(read->renderer_type(), f.type) << f.name;
    const std::string written = read->to_JSON();
    EXPECT_EQ(written, data_file(std::string(f.name) + ".expected.json")) << f.name;
    const auto again = mr::Renderer::create(written);
    ASSERT_TRUE(again) << f.name;
    EXPECT_EQ(again->to_JSON(), written) << f.name;
  }
}

// Renderers read as the public API reads them (the "type" ignoring case)
// are written whatever this process can attach: a dictionary renderer
// whose dictionary is not open here keeps its settings and the name it
// read, so that what it writes reads back as the same renderer.
TEST(Renderer_fixtures, fuzzed_renderers_read_back_as_they_were_written)
{
  const struct {
    std::string json;
    mr::Renderer_type type;
    std::string written;
  } cases[] = {
      {data_file("round_trips/dictionary_type_only.json"), mr::Renderer_type::dictionary,
       R"({"type":"dictionary","symbolScaleFactor":1,"labelsVisible":true,"minLabelScale":0,"maxLabelScale":0})"},
      {R"({"type":"dictionary","description":"units","dictionaryType":"no_such_dictionary","field":"SIDC",)"
       R"("symbolScaleFactor":1.5,"labelsVisible":false,"minLabelScale":100000,"maxLabelScale":5000})",
       mr::Renderer_type::dictionary,
       R"({"type":"dictionary","description":"units","dictionaryType":"no_such_dictionary","field":"SIDC",)"
       R"("symbolScaleFactor":1.5,"labelsVisible":false,"minLabelScale":100000,"maxLabelScale":5000})"},
  };
  for (const auto& c : cases) {
    const auto read = mr::Renderer::create_from_JSON(c.json);
    ASSERT_TRUE(read) << c.json;
    EXPECT_EQ(read->renderer_type(), c.type) << c.json;
    const std::string written = read->to_JSON();
    EXPECT_EQ(written, c.written) << c.json;
    const auto again = mr::Renderer::create_from_JSON(written);
    ASSERT_TRUE(again) << written;
    EXPECT_EQ(again->renderer_type(), c.type) << written;
    EXPECT_EQ(again->to_JSON(), written);
  }
}

TEST(Renderer_fixtures, a_renderer_inside_a_layers_drawing_information_ends_on_its_own_brace)
{
  cm::JSON_parser parser(data_file("layer_unique_value.json"));
  parser.next_token();
  std::shared_ptr<mr::Renderer> renderer;
  std::string after;
  // Walk to drawingInfo.renderer, read it, and note the member after it.
  while (parser.next_token() == cm::JSON_iterator::field_name) {
    const std::string name = parser.current_string();
    parser.next_token();
    if (name != "drawingInfo") {
      parser.skip_children();
      continue;
    }
    while (parser.next_token() == cm::JSON_iterator::field_name) {
      const std::string member = parser.current_string();
      parser.next_token();
      if (member == "renderer") {
        renderer = mr::Renderer::create(parser);
        ASSERT_EQ(parser.current_token(), cm::JSON_iterator::end_object);
      } else {
        if (renderer && after.empty())
          after = member;
        parser.skip_children();
      }
    }
  }
  ASSERT_TRUE(renderer);
  EXPECT_EQ(renderer->renderer_type(), mr::Renderer_type::unique_value);
  EXPECT_EQ(after, "transparency");
}

} // namespace
