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
      // A run begins at the first child whose tag, or name and a space,
      // comes again anywhere later in the parent, a descendant's included,
      // and from there every child is numbered.
      {"<A><X>0</X><L>1</L><L k=\"2\">2</L></A>",
       true,
       {{"/A/X", "0"}, {"/A/L/0", "1"}, {"/A/L/1", "2"}}},
      {"<A><L k=\"1\">1</L><M>2</M><L k=\"1\">3</L></A>",
       true,
       {{"/A/L/0", "1"}, {"/A/M/1", "2"}, {"/A/L/2", "3"}}},
      {"<A><B>1</B><C><B>2</B></C></A>", true, {{"/A/B/0", "1"}, {"/A/C/1/B", "2"}}},
      {"<A><B>1</B><C>2</C><C>3</C></A>", true, {{"/A/B", "1"}, {"/A/C/0", "2"}, {"/A/C/1", "3"}}},
      {"<A><D kind=\"n\">2</D></A>", true, {{"/A/D", "2"}}},
      {"<A><B> \n 1\t</B></A>", true, {{"/A/B", " \n 1\t"}}},
      {"<A><B>&amp;&lt;</B></A>", true, {{"/A/B", "&amp;&lt;"}}},
      // Stops keep what was read before them.
      {"<A><B>1</B><!-- note --><C>2</C></A>", false, {{"/A/B", "1"}}},
      {"<A><B>1</B><C/><D>3</D></A>", false, {{"/A/B", "1"}}},
      {"<A><B>1</B><C>2</A>", false, {{"/A/B", "1"}}},
      {"<A><B>1</B></A><C", false, {{"/A/B", "1"}}},
      {"<A><A>1</A></A>", false, {}},
      // A child that stops the reading still begins a run before it.
      {"<A><B>1</B><C>2</C><D>3</D><C>4</A>",
       false,
       {{"/A/B", "1"}, {"/A/C/0", "2"}, {"/A/D/1", "3"}}},
  };
  for (const Case& c : cases) {
    Property_set set;
    set.set_property("/stale", "x");
    EXPECT_EQ(Xml_string_reader().parse_xml(c.text, set), c.result) << c.text;
    EXPECT_EQ(as_map(set), c.keys) << c.text;
  }
}

// A description may be as large as 16 MiB: one of many children of distinct
// names is read in time in proportion to its size, not to its size squared
// (which took hours for a file of that size).
TEST(Xml_string_reader, ManyDistinctChildrenAreReadInOnePass)
{
  const int children = 200000;
  const std::string last = "E" + std::to_string(children - 1);
  std::string text = "<A>";
  for (int i = 0; i < children; ++i)
    text += "<E" + std::to_string(i) + ">" + std::to_string(i) + "</E" + std::to_string(i) + ">";
  text += "<" + last + ">again</" + last + "></A>";
  Property_set set;
  ASSERT_TRUE(Xml_string_reader().parse_xml(text, set));
  EXPECT_EQ(set.count(), std::size_t(children) + 1);
  // Only the last comes again: every child before it looked to the end.
  EXPECT_EQ(set.property("/A/E0").value_as_string(), "0");
  EXPECT_EQ(set.property("/A/E" + std::to_string(children - 2)).value_as_string(),
            std::to_string(children - 2));
  EXPECT_EQ(set.property("/A/" + last + "/0").value_as_string(), std::to_string(children - 1));
  EXPECT_EQ(set.property("/A/" + last + "/1").value_as_string(), "again");
}

// Past a few children the run's start is settled in one pass; there a
// child's name and a space (a later sibling written with other attributes)
// still begins the run, a longer name of the same start does not, and the
// keys are those the direct searches of a few children give.
TEST(Xml_string_reader, RunsOfChildrenWithAttributesInOnePass)
{
  struct Case {
    std::string later; // written after the children E0 to E11
    int first;         // the child the run begins at, or -1
  };
  const Case cases[] = {
      {"<E5 k=\"x\">again</E5>", 5},
      {"<E3 k=\"x y\">again</E3>", 3},
      {"<F><E9 k=\"x\">again</E9></F>", 9},
      {"<E1x k=\"x\">1x</E1x><E10x>10x</E10x>", -1},
  };
  for (const Case& c : cases) {
    std::string text = "<A>";
    for (int i = 0; i < 12; ++i) {
      const std::string name = "E" + std::to_string(i);
      text +=
          "<" + name + " k=\"" + std::to_string(i) + "\">" + std::to_string(i) + "</" + name + ">";
    }
    text += c.later + "</A>";
    Property_set set;
    ASSERT_TRUE(Xml_string_reader().parse_xml(text, set)) << text;
    const auto keys = as_map(set);
    for (int i = 0; i < 12; ++i) {
      std::string key = "/A/E" + std::to_string(i);
      if (c.first >= 0 && i >= c.first)
        key += "/" + std::to_string(i - c.first);
      EXPECT_EQ(keys.count(key), 1u) << c.later << ": " << key;
    }
    EXPECT_EQ(keys.size(), 12u + (c.first < 0 ? 2u : 1u)) << c.later;
  }
}

// Names of equal hashes under a base known in advance can be computed ahead
// (these two are such a pair for one); a file of many children named after
// them must still be read in time in proportion to its size, which it is
// only when the base cannot be known.
TEST(Xml_string_reader, ChildrenOfCollidingNamesAreReadInOnePass)
{
  const int pairs = 100000;
  std::string text = "<R>";
  for (const char* stem : {"mmtmsmpqomsnmmmmq", "ormumpmmmqmmpqooq"})
    for (int i = 0; i < pairs; ++i) {
      const std::string name = stem + std::to_string(i);
      text += "<" + name + ">1</" + name + ">";
    }
  text += "</R>";
  Property_set set;
  ASSERT_TRUE(Xml_string_reader().parse_xml(text, set));
  EXPECT_EQ(set.count(), std::size_t(2 * pairs));
  EXPECT_EQ(set.property("/R/mmtmsmpqomsnmmmmq0").value_as_string(), "1");
  EXPECT_EQ(set.property("/R/ormumpmmmqmmpqooq" + std::to_string(pairs - 1)).value_as_string(),
            "1");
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
