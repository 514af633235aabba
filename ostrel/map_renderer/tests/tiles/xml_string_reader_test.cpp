// Xml_string_reader: keys against a flattening of the same files by Python's
// xml.etree (written by the fixture generator), and the reader's own rules
// for repeats, entities, white space and structural stops.
#include "map_renderer/tiles/xml_string_reader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

#include "tile_cache_fixtures.h"

namespace {

using tile_cache_test::file_bytes;
using tile_cache_test::fixture;
using Wexo_ostrel::Map_renderer::Property_set;
using Wexo_ostrel::Map_renderer::Xml_string_reader;

std::map<std::string, std::string> as_map(const Property_set& set)
{
  std::map<std::string, std::string> out;
  const auto names = set.names();
  const auto values = set.values();
  for (std::size_t i = 0; i < names.size(); ++i)
    out[names[i]] = values[i].value_as_string();
  return out;
}

std::map<std::string, std::string> etree_keys(const std::string& path)
{
  std::map<std::string, std::string> out;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    const auto tab = line.find('\t');
    std::string value;
    for (std::size_t i = tab + 1; i < line.size(); ++i) {
      if (line[i] == '\\' && i + 1 < line.size()) {
        value += line[i + 1] == 'n' ? '\n' : line[i + 1];
        ++i;
      } else {
        value += line[i];
      }
    }
    out[line.substr(0, tab)] = value;
  }
  return out;
}

TEST(Xml_string_reader, CacheFilesMatchEtreeFlattening)
{
  for (const char* name : {"conf.xml", "conf.cdi"}) {
    const auto bytes = file_bytes(fixture(std::string("folder/Layers/") + name));
    Property_set set;
    EXPECT_TRUE(Xml_string_reader().parse_xml(std::string(bytes.begin(), bytes.end()), set))
        << name;
    const auto expected = etree_keys(fixture(std::string("expected/") + name + ".keys"));
    ASSERT_FALSE(expected.empty()) << name;
    EXPECT_EQ(as_map(set), expected) << name;
  }
}

TEST(Xml_string_reader, KeysValuesAndRepeats)
{
  struct Case {
    const char* text;
    bool result;
    std::map<std::string, std::string> keys;
  } cases[] = {
      {"<A><B>1</B><E>&quot;x y&quot;</E></A>", true, {{"/A/B", "1"}, {"/A/E", "\"x y\""}}},
      {"<?xml version=\"1.0\"?><A><L><V>1</V></L><L><V>2</V></L></A>",
       true,
       {{"/A/L/0/V", "1"}, {"/A/L/1/V", "2"}}},
      {"<A><L><V>1</V></L></A>", true, {{"/A/L/V", "1"}}},
      {"<A><D kind=\"n\">2</D></A>", true, {{"/A/D", "2"}}},
      {"<A><B> \n 1\t</B></A>", true, {{"/A/B", " \n 1\t"}}},
      {"<A><B>&amp;&lt;</B></A>", true, {{"/A/B", "&amp;&lt;"}}},
      // Stops keep what was read before them.
      {"<A><B>1</B><!-- note --><C>2</C></A>", false, {{"/A/B", "1"}}},
      {"<A><B>1</B><C/><D>3</D></A>", false, {{"/A/B", "1"}}},
      {"<A><B>1</B><C>2</A>", false, {{"/A/B", "1"}}},
      {"<A><B>1</B></A><C", false, {{"/A/B", "1"}}},
      {"<A><A>1</A></A>", false, {}},
  };
  for (const Case& c : cases) {
    Property_set set;
    set.set_property("/stale", "x");
    EXPECT_EQ(Xml_string_reader().parse_xml(c.text, set), c.result) << c.text;
    EXPECT_EQ(as_map(set), c.keys) << c.text;
  }
}

// Deep nesting stops with false instead of exhausting the stack.
TEST(Xml_string_reader, NestingIsBounded)
{
  auto nested = [](int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i)
      text += "<E" + std::to_string(i) + ">";
    text += "v";
    for (int i = depth; i-- > 0;)
      text += "</E" + std::to_string(i) + ">";
    return text;
  };
  Property_set set;
  EXPECT_TRUE(Xml_string_reader().parse_xml(nested(Xml_string_reader::max_depth), set));
  EXPECT_EQ(set.count(), 1u);
  EXPECT_FALSE(Xml_string_reader().parse_xml(nested(Xml_string_reader::max_depth + 1), set));
  EXPECT_FALSE(Xml_string_reader().parse_xml(nested(100000), set));
}

} // namespace
