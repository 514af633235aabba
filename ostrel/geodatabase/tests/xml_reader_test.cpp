// The definition document reader: the stepping of its pull interface, the
// subset of XML it accepts and refuses, the conversions of content, and its
// behaviour on documents from outside (an independent parser's reading of
// a generated corpus, truncated and mutated documents).
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/gdb_utility.h"
#include "geodatabase/xml_serialization_utilities.h"

#include "common/exception.h"
#include "test_data_dir.h"

#include <boost/uuid/string_generator.hpp>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase;

namespace {

// Keeps the bytes alive as long as the reader that walks them.
struct Loaded {
  // Taking the text by value lets tests pass literals and temporaries. A document that is refused
  // throws out of this constructor.
  explicit Loaded(std::string text) : document(std::move(text))
  {
    // The pointer goes to the member, since the parameter has been moved from. A Loaded is
    // therefore used where it was built and not copied.
    reader.load(document.data(), static_cast<int>(document.size()));
  }
  // Declared before the reader, so it is built first and destroyed last.
  std::string document;
  Xml_reader reader;
};

// True when loading alone refuses the document, before any step is taken. The exception's code and
// texts are checked on the way, and an exception of another type escapes and fails the calling
// test.
bool fails_as_bad_xml(const std::string& document)
{
  try {
    Loaded loaded(document);
    return false;
  } catch (const Bad_xml_exception& e) {
    EXPECT_EQ(3003, e.code());
    EXPECT_STREQ("Invalid XML.", e.what());
    EXPECT_STREQ("", e.message());
    return true;
  }
}

} // namespace

// A move_next that returns false does not leave the level: move_out_of_inner is still needed to
// get from c back to a.
TEST(Xml_reader, steps_through_children_as_listed)
{
  Loaded doc("<a><b/><c>1</c></a>");
  Xml_reader& r = doc.reader;
  EXPECT_EQ("a", r.get_current_element_name());
  ASSERT_TRUE(r.move_to_inner());
  EXPECT_EQ("b", r.get_current_element_name());
  EXPECT_FALSE(r.has_content());
  ASSERT_TRUE(r.move_next());
  EXPECT_EQ("c", r.get_current_element_name());
  EXPECT_EQ(1, r.get_content_as_int32());
  EXPECT_FALSE(r.move_next());
  r.move_out_of_inner();
  EXPECT_EQ("a", r.get_current_element_name());
  // Content with child elements comes back as their markup, and stepping through them has used up
  // none of it.
  EXPECT_EQ("<b/><c>1</c>", r.get_content_as_string());
}

// When move_to_inner returns false the reader stays on the element, so its text can be read right
// away. The walks further down depend on this. Blanks at both ends are kept and entities are
// decoded.
TEST(Xml_reader, text_content_has_no_child_and_is_read_whole)
{
  Loaded doc("<a> x &amp; y </a>");
  EXPECT_FALSE(doc.reader.move_to_inner());
  EXPECT_EQ("a", doc.reader.get_current_element_name());
  EXPECT_EQ(" x & y ", doc.reader.get_content_as_string());

  // A comment counts as content but is not a child to move to.
  Loaded comment("<a><!-- only --></a>");
  EXPECT_TRUE(comment.reader.has_content());
  EXPECT_FALSE(comment.reader.move_to_inner());
}

// The name given to move_to_inner is that of the element being entered, not of the child, and a
// wrong one throws without moving. A named move_next starts behind the current element: from the
// first x it passes over y and stops at 3.
TEST(Xml_reader, named_moves_check_names_and_pass_over_the_current_element)
{
  Loaded doc("<r><x>1</x><y>2</y><x>3</x></r>");
  Xml_reader& r = doc.reader;
  EXPECT_THROW(r.move_to_inner("q"), Bad_xml_exception);
  ASSERT_TRUE(r.move_to_inner("r"));
  ASSERT_TRUE(r.move_next("x"));
  EXPECT_EQ(3, r.get_content_as_int32());
  EXPECT_FALSE(r.move_next("x"));

  Loaded leaf("<r>text</r>");
  // Where move_to_inner would return false for an element without children, this variant throws.
  EXPECT_THROW(leaf.reader.move_to_nonempty_inner("r"), Bad_xml_exception);
}

// The name is checked before anything moves, so after the wrong name MajorVersion can still be
// read. With true, the reader then steps to the next sibling, which makes MinorVersion the current
// element.
TEST(Xml_reader, typed_reads_check_the_name_and_need_a_sibling_to_advance_to)
{
  Loaded doc("<v><MajorVersion>3</MajorVersion><MinorVersion>1</MinorVersion></v>");
  Xml_reader& r = doc.reader;
  ASSERT_TRUE(r.move_to_inner());
  EXPECT_THROW(r.read_int32("MinorVersion", true), Bad_xml_exception);
  EXPECT_EQ(3, r.read_int32("MajorVersion", true));
  // The value is read, but there is nothing to advance to.
  EXPECT_THROW(r.read_int32("MinorVersion", true), Bad_xml_exception);
}

// Ahead of the root, the reader passes over a byte order mark, the declaration, blanks, comments
// and processing instructions. A blank is also allowed between the name of an end tag and its ">".
TEST(Xml_reader, accepts_the_documents_of_its_subset)
{
  const std::string cases[] = {
      "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>1</a>",
      "  <!-- lead --><?pi?>\n<a/>",
      // An end tag is matched by its first name-length characters.
      "<a>x</ab>",
      "<a><b></b><c/></a >",
  };
  for (const std::string& text : cases)
    EXPECT_NO_THROW(Loaded{text}) << text;
}

// Loading itself finds these errors, before any step is taken. CDATA sections and document types
// are proper XML but lie outside the subset, as do documents in UTF-16 or UTF-32. A blank directly
// after "<" or "</" is refused.
TEST(Xml_reader, refuses_what_lies_outside_its_subset)
{
  // The first three strings hold NUL bytes and need their length spelled out, or they would end at
  // the first NUL.
  const std::string cases[] = {
      std::string("\xFF\xFE<\0a\0/\0>\0", 10),
      std::string("\xFE\xFF\0<\0a\0/\0>", 10),
      std::string("\0\0\xFE\xFF<a/>", 8),
      "",
      "<a>",
      "<a/",
      "text<a/>",
      "<a>x</b>",
      "<a><![CDATA[x]]></a>",
      "<!DOCTYPE a><a/>",
      "<a><!-- open </a>",
      "<a><?pi </a>",
      "<a>< b/></a>",
      "<a><></a>",
      "<a></ a>",
      "<a><b<c/></a>",
      "</a>",
      "<a><b></a>",
  };
  for (const std::string& text : cases)
    EXPECT_TRUE(fails_as_bad_xml(text)) << text;
}

// Names are compared whole, so "xsi" does not find xsi:type. An absent attribute and an empty one
// both give an empty string, and a caller cannot tell them apart this way.
TEST(Xml_reader, attributes_in_either_quote_and_absent_ones_empty)
{
  Loaded doc("<a k='v&amp;w' xsi:type = \"typens:X\" e=\"\"/>");
  EXPECT_EQ("v&w", doc.reader.get_attribute_value("k"));
  EXPECT_EQ("typens:X", doc.reader.get_attribute_value("xsi:type"));
  EXPECT_EQ("", doc.reader.get_attribute_value("e"));
  EXPECT_EQ("", doc.reader.get_attribute_value("xsi"));
  EXPECT_EQ("", doc.reader.get_attribute_value("missing"));

  // Loading does not look into attributes: these documents load, and the error appears only when
  // an attribute is asked for. None of them has a z, so the search has to get past the malformed
  // one.
  for (const char* text : {"<a k/>", "<a k=v/>", "<a k='v/>", "<a k=\"v'/>"}) {
    Loaded bad(text);
    EXPECT_THROW(bad.reader.get_attribute_value("z"), Bad_xml_exception) << text;
  }
}

// Moving out of the root is allowed once and leaves no current element. After that the calls below
// throw, a second move out included, and a reader that never loaded a document behaves the same
// way.
TEST(Xml_reader, operations_on_an_empty_stack_fail)
{
  Loaded doc("<a/>");
  Xml_reader& r = doc.reader;
  r.move_out_of_inner();
  EXPECT_THROW(r.get_current_element_name(), Bad_xml_exception);
  EXPECT_THROW(r.get_content_as_string(), Bad_xml_exception);
  EXPECT_THROW(r.get_attribute_value("a"), Bad_xml_exception);
  EXPECT_THROW(r.move_next(), Bad_xml_exception);
  EXPECT_THROW(r.move_to_inner(), Bad_xml_exception);
  EXPECT_THROW(r.move_out_of_inner(), Bad_xml_exception);
  Xml_reader fresh;
  EXPECT_THROW(fresh.has_content(), Bad_xml_exception);
}

// Conversion passes over leading blanks and stops at the first character that does not fit, so
// "4x" gives 4, "abc" gives 0 and "1.5e3" is 1 as an integer but 1500 as a double. Integers out of
// range are held at the limit: 99999999999 becomes 2147483647 in 32 bits and is kept in 64.
TEST(Xml_reader, numbers_and_truth_values_of_content)
{
  // The lowest int is written as -2147483647 - 1 in the cases, because 2147483648 does not fit an
  // int before the minus is applied.
  struct Case {
    const char* content;
    int int32;
    long long int64;
    double real;
  } cases[] = {
      {" 42 ", 42, 42, 42},
      {"abc", 0, 0, 0},
      {"4x", 4, 4, 4},
      {"-7", -7, -7, -7},
      {"99999999999", 2147483647, 99999999999LL, 99999999999.0},
      {"-99999999999999999999", -2147483647 - 1, INT64_MIN, -1e20},
      {"1.5e3", 1, 1, 1500},
  };
  for (const Case& c : cases) {
    Loaded doc(std::string("<n>") + c.content + "</n>");
    EXPECT_EQ(c.int32, doc.reader.get_content_as_int32()) << c.content;
    EXPECT_EQ(c.int64, doc.reader.get_content_as_int64()) << c.content;
    EXPECT_DOUBLE_EQ(c.real, doc.reader.get_content_as_double()) << c.content;
  }
  Loaded small("<n>-32768</n>");
  EXPECT_EQ(-32768, small.reader.get_content_as_int16());
  // A 16-bit value out of range is not cut to its low bits.
  Loaded large("<n>65537</n>");
  // The low 16 bits of 65537 are 1, which would look like a proper value. The 32-bit read clamps,
  // this one throws.
  EXPECT_THROW(large.reader.get_content_as_int16(), Bad_xml_exception);
  Loaded huge("<n>1e300</n>");
  // 1e300 fits a double but is far above the largest float, about 3.4e38, so narrowing gives
  // infinity and no exception.
  EXPECT_EQ(std::numeric_limits<float>::infinity(), huge.reader.get_content_as_float());

  // Only the exact text "true" counts. Anything else is false without an error, even "1", which
  // XML Schema allows as a truth value.
  for (const char* text : {"True", "1", " true", "TRUE", ""}) {
    Loaded doc(std::string("<b>") + text + "</b>");
    EXPECT_FALSE(doc.reader.get_content_as_bool()) << text;
  }
  Loaded yes("<b>true</b>");
  EXPECT_TRUE(yes.reader.get_content_as_bool());
}

TEST(Xml_reader, numbers_are_read_from_the_first_99_characters_only)
{
  // After 98 blanks the "1" is character 99 and the "2" is character 100, so only the 1 is read.
  Loaded doc("<n>" + std::string(98, ' ') + "12</n>");
  EXPECT_EQ(1, doc.reader.get_content_as_int32());
}

TEST(Xml_reader, guid_spellings_agree_with_the_string_generator)
{
  const boost::uuids::uuid expected =
      boost::uuids::string_generator()("{12345678-ABCD-ef01-2345-6789ABCDEF01}");
  for (const char* text :
       {"{12345678-ABCD-ef01-2345-6789ABCDEF01}", "12345678-ABCD-ef01-2345-6789ABCDEF01",
        "12345678ABCDef0123456789ABCDEF01",
        // What follows the 32 digits is not looked at.
        "{12345678-ABCD-ef01-2345-6789ABCDEF01 }"}) {
    Loaded doc(std::string("<g>") + text + "</g>");
    EXPECT_EQ(expected, doc.reader.get_content_as_guid()) << text;
  }
  // Hyphens come all or not at all: leaving out just one is refused. A leading line break is
  // refused as well, although numbers may have blanks in front.
  for (const char* text :
       {"\n{12345678-ABCD-ef01-2345-6789ABCDEF01}", "", "{", "{}", "12345678-ABCD-ef01-2345",
        "12345678-ABCDef01-2345-6789ABCDEF01", "12345678ABCD-ef01-2345-6789ABCDEF01",
        "1234567G-ABCD-ef01-2345-6789ABCDEF01"}) {
    Loaded doc(std::string("<g>") + text + "</g>");
    try {
      doc.reader.get_content_as_guid();
      ADD_FAILURE() << text;
    } catch (const std::runtime_error& e) {
      // The error arrives as a std::runtime_error with the text that Boost's own generator uses,
      // which is why load_and_walk has a separate handler for it.
      EXPECT_STREQ("invalid uuid string", e.what());
    }
  }
}

// Each guid row gives the bytes and several spellings of one value. All spellings must give these
// bytes in this order, and agree with Boost's reading of the same text.
TEST(Xml_reader, guids_of_the_python_fixture_read_in_every_spelling)
{
  std::ifstream in(std::string(GAVLIN_TEST_DATA_DIR) + "/guid_hex.csv");
  ASSERT_TRUE(in);
  std::string line;
  std::getline(in, line);
  int rows = 0;
  while (std::getline(in, line)) {
    std::vector<std::string> cells;
    std::stringstream split(line);
    for (std::string cell; std::getline(split, cell, ',');)
      cells.push_back(cell);
    if (cells[0] != "guid")
      continue;
    const std::vector<unsigned char> bytes = blob_from_string(cells[1]);
    // Skips the opening brace and takes 36 characters, the 32 digits and 4 hyphens.
    const std::string bare = cells[2].substr(1, 36);
    for (const std::string& text : {cells[2], bare, cells[3]}) {
      Loaded doc("<g>" + text + "</g>");
      const boost::uuids::uuid guid = doc.reader.get_content_as_guid();
      EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), guid.begin())) << text;
      EXPECT_EQ(boost::uuids::string_generator()(text), guid) << text;
    }
    ++rows;
  }
  // A file without guid rows would otherwise pass with nothing checked.
  EXPECT_GT(rows, 0);
}

namespace {

// Holds an element as the corpus lists it or as walk saw it. The text is filled only when there
// are no child elements, and the attributes only from the corpus.
struct Expected_element {
  int depth;
  std::string name;
  bool has_children;
  std::string text;
  std::vector<std::pair<std::string, std::string>> attributes;
};

// The elements stand in document order, the order in which walk visits them, so both lists can be
// compared index by index.
struct Corpus_document {
  std::string bytes;
  std::vector<Expected_element> elements;
};

// "=" stands for an empty value, since fields split at blanks cannot be empty themselves.
std::string from_hex(const std::string& hex)
{
  if (hex == "=")
    return std::string();
  const std::vector<unsigned char> bytes = blob_from_string(hex);
  return std::string(bytes.begin(), bytes.end());
}

// A D line starts a document, an E line adds an element to the latest document, and an A line adds
// an attribute to the latest element. The order matters, because back() needs an entry to exist.
// Lines of other kinds are passed over.
std::vector<Corpus_document> read_corpus()
{
  std::ifstream in(std::string(GAVLIN_TEST_DATA_DIR) + "/xml_reader_corpus.txt");
  std::vector<Corpus_document> corpus;
  std::string line;
  while (std::getline(in, line)) {
    std::stringstream fields(line);
    std::string kind;
    fields >> kind;
    if (kind == "D") {
      std::string hex;
      fields >> hex;
      corpus.push_back({from_hex(hex), {}});
    } else if (kind == "E") {
      Expected_element element;
      std::string name;
      std::string text;
      fields >> element.depth >> name >> text;
      element.name = from_hex(name);
      // "-" marks an element with children. It differs from "=", which means no children and empty
      // text.
      element.has_children = text == "-";
      if (!element.has_children)
        element.text = from_hex(text);
      corpus.back().elements.push_back(element);
    } else if (kind == "A") {
      std::string name;
      std::string value;
      fields >> name >> value;
      corpus.back().elements.back().attributes.emplace_back(name, from_hex(value));
    }
  }
  return corpus;
}

// Depth-first walk in document order, as the documents' readers step.
void walk(Xml_reader& reader, int depth, std::vector<Expected_element>& seen)
{
  // At depth 0 the loop runs once, since the root has no siblings to step to.
  do {
    Expected_element element{depth, reader.get_current_element_name(), false, "", {}};
    // An index is kept and not a reference, because the recursion appends to seen and may move its
    // elements.
    const std::size_t index = seen.size();
    seen.push_back(element);
    if (reader.move_to_inner()) {
      seen[index].has_children = true;
      walk(reader, depth + 1, seen);
      // The recursion ends on the last child. Without this step the loop would look for siblings
      // on the wrong level.
      reader.move_out_of_inner();
    } else {
      seen[index].text = reader.get_content_as_string();
    }
  } while (depth > 0 && reader.move_next());
}

} // namespace

TEST(Xml_reader, reads_a_generated_corpus_as_an_independent_parser_does)
{
  const std::vector<Corpus_document> corpus = read_corpus();
  // A missing or shortened corpus file fails here instead of passing with nothing compared.
  ASSERT_GE(corpus.size(), 100u);
  for (const Corpus_document& document : corpus) {
    Xml_reader reader;
    ASSERT_NO_THROW(reader.load(document.bytes.data(), static_cast<int>(document.bytes.size())))
        << document.bytes;
    std::vector<Expected_element> seen;
    walk(reader, 0, seen);
    ASSERT_EQ(document.elements.size(), seen.size()) << document.bytes;
    // Attributes are read by name; walk again to ask for them in place.
    Xml_reader again;
    again.load(document.bytes.data(), static_cast<int>(document.bytes.size()));
    for (std::size_t i = 0; i < seen.size(); ++i) {
      const Expected_element& expected = document.elements[i];
      EXPECT_EQ(expected.depth, seen[i].depth) << document.bytes;
      EXPECT_EQ(expected.name, seen[i].name) << document.bytes;
      EXPECT_EQ(expected.has_children, seen[i].has_children) << document.bytes;
      if (!expected.has_children) {
        EXPECT_EQ(expected.text, seen[i].text) << document.bytes;
      }
    }
    // Attributes, by a second walk that stops at each element.
    std::size_t index = 0;
    // A std::function, since the lambda has to call itself by name.
    std::function<void(int)> check = [&](int depth) {
      do {
        const Expected_element& expected = document.elements[index++];
        for (const auto& attribute : expected.attributes)
          EXPECT_EQ(attribute.second, again.get_attribute_value(attribute.first.c_str()))
              << document.bytes << " " << attribute.first;
        EXPECT_EQ("", again.get_attribute_value("absent"));
        if (again.move_to_inner()) {
          check(depth + 1);
          again.move_out_of_inner();
        }
      } while (depth > 0 && again.move_next());
    };
    check(0);
  }
}

namespace {

// Loads and walks everything, reading every content and attribute; false
// when it failed with Bad_xml_exception. Any other failure is a fault.
bool load_and_walk(const std::string& text)
{
  // A buffer of exactly the document's size (no terminator), so that the
  // address checker sees any read past its end.
  const std::unique_ptr<char[]> bytes(new char[text.size() + (text.empty() ? 1 : 0)]);
  std::copy(text.begin(), text.end(), bytes.get());
  try {
    Xml_reader reader;
    reader.load(bytes.get(), static_cast<int>(text.size()));
    std::function<void(int)> visit = [&](int depth) {
      do {
        reader.get_current_element_name();
        reader.get_content_as_string();
        reader.get_content_as_int64();
        reader.get_content_as_double();
        reader.get_attribute_value("xsi:type");
        // Most content is no GUID, so this failure is expected and the walk goes on.
        try {
          reader.get_content_as_guid();
        } catch (const std::runtime_error&) {
        }
        if (reader.move_to_inner()) {
          visit(depth + 1);
          reader.move_out_of_inner();
        }
      } while (depth > 0 && reader.move_next());
    };
    visit(0);
    return true;
  } catch (const Bad_xml_exception&) {
    return false;
  }
}

} // namespace

// Apart from the seed, whether a document loads does not matter, so the results are dropped. What
// counts is that no other exception gets out and no read leaves the buffer.
TEST(Xml_reader_fuzz, truncated_and_mutated_documents_load_or_fail_cleanly)
{
  const std::string seed =
      "\xEF\xBB\xBF<?xml version=\"1.0\"?><DETableInfo xsi:type='typens:DETableInfo' "
      "xmlns:typens=\"urn:x\"><Name>a&lt;b&amp;</Name><!-- c --><Fields><Field><Type>"
      "wexoFieldTypeGUID</Type><G>{12345678-ABCD-ef01-2345-6789ABCDEF01}</G><Empty/>"
      "</Field></Fields><V xsi:nil=\"true\" /></DETableInfo>";
  // The seed itself has to load, or the mutations would all start from a document that is refused
  // anyway.
  EXPECT_TRUE(load_and_walk(seed));
  for (std::size_t length = 0; length < seed.size(); ++length)
    load_and_walk(std::string(seed, 0, length));
  // A fixed seed gives the same mutations on each run, so a failure can be repeated.
  std::mt19937 random(104);
  const char specials[] = "<>/!?-&;'\"= \n{}x";
  for (int round = 0; round < 3000; ++round) {
    std::string mutated = seed;
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int e = 0; e < edits; ++e) {
      const std::size_t at = random() % mutated.size();
      switch (random() % 3) {
      case 0:
        // The 1 taken off leaves out the literal's terminating NUL.
        mutated[at] = specials[random() % (sizeof specials - 1)];
        break;
      case 1:
        // erase stops at the end of the string, so a count that reaches beyond it is fine.
        mutated.erase(at, 1 + random() % 8);
        break;
      default:
        mutated.insert(at, 1, specials[random() % (sizeof specials - 1)]);
        break;
      }
      // The next edit takes a remainder by the size, which must not be zero.
      if (mutated.empty())
        mutated = "<";
    }
    load_and_walk(std::string(mutated.data(), mutated.size()));
  }
}

// Documents come from services and files: 200,000 nested elements load and
// read as content without the call stack, and unbalanced ones are refused.
TEST(Xml_reader, elements_nested_200000_deep_load_or_fail_cleanly)
{
  const int depth = 200000;
  std::string open, close;
  for (int i = 0; i < depth; ++i) {
    open += "<a>";
    close += "</a>";
  }
  Loaded loaded("<Root>" + open + "x" + close + "</Root>");
  // The content is the markup itself, 200,000 times 7 characters plus the x, or 1,400,001 in all.
  EXPECT_EQ(open + "x" + close, loaded.reader.get_content_raw());
  ASSERT_TRUE(loaded.reader.move_to_inner());
  EXPECT_TRUE(loaded.reader.is_element_name_equals("a"));
  ASSERT_TRUE(loaded.reader.move_to_inner());
  EXPECT_FALSE(loaded.reader.move_next());

  // Here the end tag of Root meets an open a. In the next document the text ends with all 200,000
  // elements still open.
  EXPECT_TRUE(fails_as_bad_xml("<Root>" + open + "x</Root>"));
  EXPECT_TRUE(fails_as_bad_xml(open));
}
