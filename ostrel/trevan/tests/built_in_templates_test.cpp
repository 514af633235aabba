// Every template the library carries builds: each string of each
// language document, over the style its document belongs to, becomes a
// generator tree without an error. A template that refers to itself, an
// unknown token or a malformed group in a shipped document would only show
// when a route first asks for that text, so all of them are built here.
#include "directions_configuration.h"
#include "directions_resources.h"
#include "embedded_resources.h"
#include "text_generator_factory.h"

#include "text_generator_fixture.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

using namespace text_generator_test;

TEST(Built_in_templates, every_string_of_every_document_builds_for_its_style)
{
  std::map<std::string, std::unique_ptr<Directions_configuration::Style>> styles;
  // Building reads no values; the keys only have to be looked up.
  Data_set set;
  set.add("RECORDS_COUNT");
  const std::string prefix = ":/routing/res/tn/";
  std::size_t documents = 0;
  std::size_t strings = 0;
  for (const Embedded_resource& resource : embedded_resources()) {
    if (resource.path.substr(0, prefix.size()) != prefix)
      continue;
    const std::string path(resource.path);
    SCOPED_TRACE(path);
    const auto language = Directions_resources::load_from_string(std::string(resource.text));
    ASSERT_NE(nullptr, language);
    auto& style = styles[language->style_id];
    if (!style)
      style = Directions_configuration::create_by_id(language->style_id);
    ASSERT_NE(nullptr, style) << language->style_id;
    Text_generator_factory factory(*style, *language);
    for (const auto& entry : language->strings) {
      try {
        EXPECT_NE(nullptr, factory.create(entry.first, set.data())) << entry.first;
      } catch (const std::runtime_error& error) {
        ADD_FAILURE() << entry.first << " = " << entry.second << ": " << error.what();
      }
      ++strings;
    }
    ++documents;
  }
  EXPECT_EQ(51u, documents);
  EXPECT_EQ(3u, styles.size());
  // 17 documents of each style, the English counts give the scale.
  EXPECT_GT(strings, 17u * (183u + 180u + 249u) - 100u);
}

} // namespace
