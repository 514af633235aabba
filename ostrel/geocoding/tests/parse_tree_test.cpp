// Parser inputs, parse states and result nodes: trimming and growing the
// input, the normalised text of a node under a separator set, its
// dictionary lookups and synonym spellings, the result a copied state
// does not share, and the tree rebuilt from a small parse stack.
#include "engine/parse_tree.h"
#include "engine/parser.h"

#include "engine/charset.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Wexo_ostrel::Geocoding;

namespace {

// Stops at the first zero, so a test compares just the terminated text and not whatever the buffer
// holds behind it.
std::wstring text_of(Result_node& node)
{
  std::wstring out;
  for (std::uint32_t i = 0; node.text[i] != 0; ++i)
    out += node.text[i];
  return out;
}

std::unique_ptr<Charset> charset(const wchar_t* members)
{
  auto c = std::make_unique<Charset>();
  c->initialize(members, true);
  return c;
}

// A result node over input from begin to end, for a state of symbol.
Result_node node_over(Parser_input& input, std::uint32_t begin, std::uint32_t end,
                      const State& state)
{
  // Both offsets count from the start of input.text, where index 0 is the blank that set puts in
  // front, so the first character of the text is at 1. The range is half open: "MAIN.ST" has seven
  // characters and is passed as 1 and 8. The entry is a local, but the input and state it points
  // to belong to the caller and must outlive the node.
  Parse_state entry;
  entry.state = &state;
  entry.input = &input;
  entry.position = input.text.data() + begin;
  Result_node node(entry);
  // The constructor is given an entry that knows only where it starts, so the end has to be set
  // before initialize reads the text.
  node.end = input.text.data() + end;
  return node;
}

} // namespace

TEST(Parser_input, SetTrimsAndMarksNothing)
{
  struct Case {
    const wchar_t* text;
    bool trim;
    const wchar_t* kept;
  } cases[] = {
      {L"  MAIN ST  ", true, L"MAIN ST"},
      {L"  MAIN ST  ", false, L"  MAIN ST  "},
      {L"\t\n", true, L""},
      {L"", false, L""},
  };
  for (const Case& c : cases) {
    Parser_input input;
    // A stale mark left before set. The check below runs to index n + 1, so "MAIN ST" with n = 7
    // covers indices 0 to 8 and would catch a mark surviving at 3.
    input.flags[3] = 1;
    input.set(c.text, c.trim);
    EXPECT_EQ(input.text[0], L' ');
    EXPECT_EQ(std::wstring(input.characters()), c.kept) << c.text;
    const std::size_t n = std::wcslen(c.kept);
    EXPECT_EQ(input.text[static_cast<std::uint32_t>(n + 1)], 0);
    for (std::uint32_t i = 0; i <= n + 1; ++i)
      EXPECT_EQ(input.flags[i], 0) << i;
  }
  Parser_input input;
  input.set(L"MAIN", false);
  // Unlike set with an empty text, which leaves the blank at index 0, reset leaves a zero there as
  // well.
  input.reset();
  EXPECT_EQ(input.text[0], 0);
  EXPECT_EQ(input.text[1], 0);
}

TEST(Parser_input, BuffersGrowAndKeepTheirContents)
{
  Unbounded_array<wchar_t> a;
  EXPECT_EQ(a.capacity(), 256u);
  for (std::uint32_t i = 0; i < 256; ++i)
    a[i] = static_cast<wchar_t>(i);
  // Index 300 lies past the capacity of 256, so the access itself grows the block, here to twice
  // the index. The 256 values written before must survive the move to the larger block.
  a[300] = L'x';
  EXPECT_EQ(a.capacity(), 600u);
  for (std::uint32_t i = 0; i < 256; ++i)
    ASSERT_EQ(a[i], static_cast<wchar_t>(i));

  // Text longer than the blocks, also set from the input's own text.
  const std::wstring long_text(1000, L'A');
  Parser_input input;
  input.set(long_text, false);
  EXPECT_EQ(std::wstring(input.characters()), long_text);
  // The source points into the buffer that set is about to overwrite. From offset 990 of 1000
  // characters the last ten remain, so the expected text is ten letters; a set that cleared its
  // buffer before reading would lose them.
  input.set(input.characters() + 990, true);
  EXPECT_EQ(std::wstring(input.characters()), std::wstring(10, L'A'));
}

TEST(Result_node, TextCollapsesSeparatorsWithoutTrailingSpace)
{
  // The field index is what makes initialize fill in the text at all; with no dictionary and no
  // synonyms on the symbol, the lookups stay empty.
  Symbol field;
  field.data_field_index = 0;
  State state;
  state.symbol = &field;
  const auto dot = charset(L".");
  // A run of separators and blanks becomes one blank: the dot and two blanks of "A.  MAIN" shrink
  // to one. A run at the end disappears, while one at the front still leaves a blank. Without a
  // separator set the text is taken over as it is, double blanks included.
  struct Case {
    const wchar_t* text;
    const Charset* separators;
    const wchar_t* expected;
  } cases[] = {
      {L"A.  MAIN", dot.get(), L"A MAIN"},
      {L"MAIN ST..", dot.get(), L"MAIN ST"},
      {L" .MAIN", dot.get(), L" MAIN"},
      {L"A.  MAIN", nullptr, L"A.  MAIN"},
      {L"", dot.get(), L""},
  };
  for (const Case& c : cases) {
    Parser_input input;
    input.set(c.text, false);
    Result_node node =
        node_over(input, 1, 1 + static_cast<std::uint32_t>(std::wcslen(c.text)), state);
    node.initialize(c.separators);
    EXPECT_EQ(text_of(node), c.expected) << c.text;
    EXPECT_EQ(node.dictionary, nullptr);
    EXPECT_TRUE(node.variants.empty());
  }
}

TEST(Result_node, LooksUpItsDictionaryOrListsItsSynonyms)
{
  Symbol with_dictionary;
  with_dictionary.data_field_index = 1;
  auto dictionary = std::make_unique<Terminal_dictionary>();
  dictionary->add_string(L"MAIN ST", &with_dictionary);
  with_dictionary.dictionary = own(std::move(dictionary));
  Symbol linked;
  linked.data_field_index = 1;
  linked.linked_symbol = &with_dictionary;
  // This symbol gets both a dictionary and synonyms, so only its missing field index can explain
  // why the node below finds neither.
  Symbol no_field;
  no_field.dictionary = own(std::make_unique<Terminal_dictionary>());
  Synonym_dictionary saint;
  saint.whole_words = true;
  saint.start_group();
  saint.add_synonym(L"SAINT");
  saint.add_synonym(L"ST");
  Symbol with_synonyms;
  with_synonyms.data_field_index = 2;
  with_synonyms.synonyms = &saint;
  no_field.synonyms = &saint;

  Parser_input input;
  input.set(L"MAIN.ST", false);
  const auto dot = charset(L".");
  // The key has a blank where the input has a dot, so the match succeeds only on the normalised
  // text. The linked symbol has no dictionary of its own and must reach the one of the symbol it
  // links to; the match then names that symbol.
  for (const Symbol* symbol : {&with_dictionary, &linked}) {
    State state;
    state.symbol = symbol;
    Result_node node = node_over(input, 1, 8, state);
    node.initialize(dot.get());
    EXPECT_EQ(node.dictionary, with_dictionary.dictionary.get());
    ASSERT_NE(node.matches, nullptr);
    EXPECT_EQ(node.matches->item, &with_dictionary);
  }
  {
    // No data field: no text, no lookups.
    State state;
    state.symbol = &no_field;
    Result_node node = node_over(input, 1, 8, state);
    // A marker that shows initialize left the text untouched, rather than writing an empty one.
    node.text[0] = L'?';
    node.initialize(dot.get());
    EXPECT_EQ(node.text[0], L'?');
    EXPECT_EQ(node.dictionary, nullptr);
    EXPECT_EQ(node.matches, nullptr);
    EXPECT_TRUE(node.variants.empty());
  }
  {
    Parser_input louis;
    louis.set(L"ST. LOUIS", false);
    State state;
    state.symbol = &with_synonyms;
    Result_node node = node_over(louis, 1, 10, state);
    node.initialize(dot.get());
    // The normalised text is "ST LOUIS". Each spelling of the group gives a variant, in the order
    // added, including the one already present. The flags mark the characters that came from the
    // synonym: five ones for SAINT, then six zeros for the blank and LOUIS.
    ASSERT_EQ(node.variants.size(), 2u);
    EXPECT_EQ(node.variants[0].text, L"SAINT LOUIS");
    EXPECT_EQ(node.variants[0].flags, (std::vector<std::uint8_t>{1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(node.variants[1].text, L"ST LOUIS");
    EXPECT_EQ(node.variants[1].flags, (std::vector<std::uint8_t>{1, 1, 0, 0, 0, 0, 0, 0}));
  }
}

TEST(Parse_state, CopiesOwnNoResult)
{
  Parse_state a;
  a.parent = 4;
  a.make_result().value = Variant(7);
  Parse_state copy(a);
  EXPECT_EQ(copy.parent, 4u);
  EXPECT_EQ(copy.result, nullptr);
  Parse_state assigned;
  // The target holds a result of its own before the assignment, so this also checks that the old
  // result is dropped and not kept beside the copied fields.
  assigned.make_result();
  assigned = a;
  EXPECT_EQ(assigned.result, nullptr);
  Parse_state moved(std::move(a));
  ASSERT_NE(moved.result, nullptr);
  EXPECT_EQ(a.result, nullptr);
  // Filling the vector copies the state three times, so even a source that holds a result gives
  // entries without one.
  std::vector<Parse_state> stack(3, moved);
  for (const Parse_state& s : stack)
    EXPECT_EQ(s.result, nullptr);
}

TEST(Result_node, TreeFromAParseStack)
{
  // Stack: 0 root; 1 the start symbol's frame; 2 a house number; 3 a
  // street frame whose state has separators; 4 the street name inside it;
  // 5 the street frame's closing entry; 6 the start frame's closing entry.
  Symbol house, street_frame, street_name;
  house.data_field_index = 0;
  street_name.data_field_index = 1;
  State house_state, frame_state, name_state, closing;
  house_state.symbol = &house;
  frame_state.symbol = &street_frame;
  frame_state.separators = charset(L".");
  name_state.symbol = &street_name;

  Parser_input input;
  input.set(L"12 MAIN..ST", false);
  const wchar_t* t = input.text.data();
  std::vector<Parse_state> stack(7);
  // The offset at indexes input.text: the 1 of "12" is at 1, the blank after it at 3, M at 4, and
  // the end at 12. A frame's next is one past its closing entry, as with frame 3, which closes at
  // 5 and has next 6.
  auto entry = [&](std::uint32_t i, const State* s, std::uint32_t at, std::uint32_t parent,
                   std::uint32_t next, std::uint32_t first_child) {
    stack[i].state = s;
    stack[i].position = t + at;
    stack[i].parent = parent;
    stack[i].next = next;
    stack[i].first_child = first_child;
    stack[i].input = &input;
  };
  entry(1, nullptr, 1, 0, no_entry, 2);
  entry(2, &house_state, 1, 1, 3, no_entry);
  entry(3, &frame_state, 3, 1, 6, 4);
  entry(4, &name_state, 4, 3, 5, no_entry);
  entry(5, &closing, 12, 3, no_entry, no_entry);
  entry(6, &closing, 12, 1, no_entry, no_entry);
  // Replaces the no_entry given above: the start frame closes at entry 6, so its next is 7, which
  // equals the size of the stack.
  stack[1].next = 7;

  std::vector<Result_node> nodes;
  Parser::generate_parse_result_tree(stack, nodes);
  ASSERT_EQ(nodes.size(), 7u);
  EXPECT_EQ(nodes[3].index, 3u);
  EXPECT_EQ(nodes[1].first_child, &nodes[2]);
  EXPECT_EQ(nodes[2].next_sibling, &nodes[3]);
  EXPECT_EQ(nodes[3].first_child, &nodes[4]);
  EXPECT_EQ(nodes[4].parent, &nodes[3]);
  EXPECT_EQ(nodes[5].next_sibling, nullptr);
  // The frame's position moved over the space before it.
  EXPECT_EQ(nodes[3].parse.position, t + 4);
  // A node ends where its next sibling starts, before that one moved.
  EXPECT_EQ(text_of(nodes[2]), L"12");
  // Inside the frame its separators apply.
  EXPECT_EQ(text_of(nodes[4]), L"MAIN ST");
}
