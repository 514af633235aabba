// The steps of the XML writer and reader on their own: what each writes for
// one element, and what each expat handler does to the parse context when
// driven without a parser.
#include "pe/pe_xml.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Collects the output; with stop_at set, the call of that number (1 first)
// answers 7 and the writer must stop there.
struct Sink {
  std::string text;
  // Counts the refused call too, so after a stop it equals stop_at.
  int calls = 0;
  // Zero never matches, because calls is raised to at least 1 before the comparison.
  int stop_at = 0;
};

// The piece of text is taken by its length and is not assumed to end in a null character. A
// refused piece is not added to the text. The 7 differs from the writer's own results 0 and -1, so
// a test can tell where a result came from.
int collect(void *handle, const char *text, int length, char *) {
  auto *s = static_cast<Sink *>(handle);
  if (++s->calls == s->stop_at) return 7;
  s->text.append(text, static_cast<size_t>(length));
  return 0;
}

struct Writer_fixture : ::testing::Test {
  Sink sink;
  char err[256] = "";
  // The writer points at the fixture's sink. Tests therefore reset the sink by assigning to it,
  // which keeps that address valid.
  pe_vxml_writer_t writer(int options, int depth = 0) { return {&sink, err, depth, options}; }
};

using VxmlSaveProlog = Writer_fixture;
TEST_F(VxmlSaveProlog, DeclarationEndsWithALineFeedOnlyWhenTheLayoutHasLines) {
  struct Case {
    int options;
    const char *text;
  };
  const Case cases[] = {{0, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"},
                        {1, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"},
                        {5, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"}};
  for (const Case &c : cases) {
    sink = Sink();
    pe_vxml_writer_t w = writer(c.options);
    EXPECT_EQ(pe_vxml_save_prolog(&w, collect), 0);
    EXPECT_EQ(sink.text, c.text) << c.options;
  }
  sink = Sink();
  sink.stop_at = 1;
  pe_vxml_writer_t w = writer(0);
  EXPECT_EQ(pe_vxml_save_prolog(&w, collect), 7);
  EXPECT_EQ(pe_vxml_save_epilog(), 0);
  // A missing writer or output function gives -1, distinct from the 7 that is passed through from
  // the output function.
  EXPECT_EQ(pe_vxml_save_prolog(nullptr, collect), -1);
  EXPECT_EQ(pe_vxml_save_prolog(&w, nullptr), -1);
}

// One start tag with its layout. In the rows below, option 1 indents by one blank per level, 2 by
// one tab, and 3 breaks lines without indenting. Bit 0x8 puts attributes on their own lines, but
// just where there is indentation: 0x9 does so, 0xB does not. Bit 0x10 forbids the self-closing
// form.
struct Tag_case {
  const char *what;
  int options;
  int depth;
  bool children;
  // Asks for a line feed after the tag; a layout without lines ignores it, as the rows with
  // options 0x40, 0x50 and 0 show.
  int newline;
  const char *text;
};

using VxmlSaveTag = Writer_fixture;
TEST_F(VxmlSaveTag, LayoutsAndClosingForms) {
  const Tag_case cases[] = {
      {"one line, self-closing", 0x40, 2, false, 1, "<A b=\"1\" c=\"&amp;\"/>"},
      {"always an end tag", 0x50, 0, false, 1, "<A b=\"1\" c=\"&amp;\">"},
      {"has children", 0, 0, true, 1, "<A b=\"1\" c=\"&amp;\">"},
      {"blanks by depth", 1, 2, false, 1, "  <A b=\"1\" c=\"&amp;\"/>\n"},
      {"no newline asked", 1, 2, false, 0, "  <A b=\"1\" c=\"&amp;\"/>"},
      {"tabs by depth", 2, 1, true, 1, "\t<A b=\"1\" c=\"&amp;\">\n"},
      {"lines without indentation", 3, 2, true, 1, "<A b=\"1\" c=\"&amp;\">\n"},
      {"attribute lines", 0x9, 2, false, 1, "  <A\n   b=\"1\"\n   c=\"&amp;\"\n   />\n"},
      {"attribute lines only when indenting", 0xB, 2, false, 1, "<A b=\"1\" c=\"&amp;\"/>\n"},
  };
  for (const Tag_case &c : cases) {
    pe_xd_t *a = pe_xd_new_grp("A");
    pe_xd_add_attr(a, "b", "1");
    // The tree holds the plain character; escaping to &amp; happens while writing.
    pe_xd_add_attr(a, "c", "&");
    // A child changes the tag to its open form, but is not itself written by pe_vxml_save_tag.
    if (c.children) pe_xd_add_item(a, pe_xd_new_item("B", ""));
    sink = Sink();
    pe_vxml_writer_t w = writer(c.options, c.depth);
    EXPECT_EQ(pe_vxml_save_tag(&w, collect, a, c.newline), 0) << c.what;
    EXPECT_EQ(sink.text, c.text) << c.what;
    // Writing a tag leaves the depth alone, so moving between levels is up to the caller.
    EXPECT_EQ(w.depth, c.depth) << c.what;
    pe_xd_free_list(a);
  }
  pe_vxml_writer_t w = writer(0);
  EXPECT_EQ(pe_vxml_save_tag(&w, collect, nullptr, 1), -1);
}

using Tree = std::unique_ptr<pe_xd_t, void (*)(pe_xd_t *)>;

Tree sample_tree() {
  // <A>t<B><C/><D>x</D></B><E/></A>
  pe_xd_t *a = pe_xd_new_grp("A");
  // A group can hold text besides children, so the text goes straight into the element's value
  // buffer.
  std::strcpy(a->value, "t");
  pe_xd_t *b = pe_xd_new_grp("B");
  pe_xd_add_item(b, pe_xd_new_item("C", ""));
  pe_xd_add_item(b, pe_xd_new_item("D", "x"));
  pe_xd_add_item(a, b);
  pe_xd_add_item(a, pe_xd_new_item("E", ""));
  return Tree(a, pe_xd_free_list);
}

using VxmlSaveList = Writer_fixture;
TEST_F(VxmlSaveList, WritesOneElementWithEverythingBelowItAtTheWritersDepth) {
  Tree tree = sample_tree();
  pe_xd_t *a = tree.get();
  pe_xd_t *sibling = pe_xd_new_item("Z", "");
  // Once appended, Z belongs to the list that tree frees, so it needs no release of its own.
  pe_xd_append(a, sibling);

  pe_vxml_writer_t w = writer(0x40);
  EXPECT_EQ(pe_vxml_save_list(&w, collect, a), 0);
  // The sibling is not part of the element.
  EXPECT_EQ(sink.text, "<A>t<B><C/><D>x</D></B><E/></A>");

  sink = Sink();
  w = writer(0x41, 1);
  EXPECT_EQ(pe_vxml_save_list(&w, collect, a), 0);
  // Starting at depth 1, A gets one blank, its text and children two, and the children of B three.
  // The text of the group A has its own line, while the item D keeps its text between its tags.
  EXPECT_EQ(sink.text, " <A>\n  t\n  <B>\n   <C/>\n   <D>x</D>\n  </B>\n  <E/>\n </A>\n");
  EXPECT_EQ(w.depth, 1);

  sink = Sink();
  w = writer(0x50);
  // Starting at B leaves out its sibling E, and bit 0x10 turns the empty C into a pair of tags.
  EXPECT_EQ(pe_vxml_save_list(&w, collect, a->child), 0);
  EXPECT_EQ(sink.text, "<B><C></C><D>x</D></B>");
  EXPECT_EQ(pe_vxml_save_list(&w, collect, nullptr), -1);
}

TEST_F(VxmlSaveList, StopsAtTheFirstRefusalAndReturnsIt) {
  Tree tree = sample_tree();
  pe_xd_t *a = tree.get();
  pe_vxml_writer_t w = writer(0x40);
  ASSERT_EQ(pe_vxml_save_list(&w, collect, a), 0);
  // The undisturbed run tells how many output calls there are, so the loop can refuse each of them
  // once.
  const int all_calls = sink.calls;
  for (int stop = 1; stop <= all_calls; ++stop) {
    sink = Sink();
    sink.stop_at = stop;
    w = writer(0x40, 0);
    EXPECT_EQ(pe_vxml_save_list(&w, collect, a), 7) << stop;
    EXPECT_EQ(sink.calls, stop) << "wrote on after call " << stop;
    // The depth must be back at its start value even when the writer gives up deep inside the
    // tree.
    EXPECT_EQ(w.depth, 0);
  }
}

// The handlers, fed by hand as expat would feed them.
struct VxmlHandlers : ::testing::Test {
  pe_vxml_parse_t p;
  // The handlers start from an all-zero context: no document, no pending element, no callback.
  void SetUp() override { std::memset(&p, 0, sizeof p); }
  void TearDown() override {
    // The pending element can be the document itself, right after the root opens, or an element
    // not yet linked into the tree. The second kind must be freed separately; the first would
    // otherwise be freed twice.
    if (p.pending && p.pending != p.doc) pe_xd_free_list(p.pending);
    pe_xd_free_list(p.doc);
  }
  void beg(const char *name, std::vector<const char *> attrs = {}) {
    // Expat passes names and values in turn and closes the array with a null pointer, which is
    // added here to the by-value copy.
    attrs.push_back(nullptr);
    pe_vxml_beg_elem(&p, name, attrs.data());
  }
  void text(const std::string &s) { pe_vxml_char_data(&p, s.data(), static_cast<int>(s.size())); }
  void end(const char *name) { pe_vxml_end_elem(&p, name); }
};

TEST_F(VxmlHandlers, BuildGroupsItemsAndText) {
  beg("A", {"name", "a"});
  ASSERT_NE(p.doc, nullptr);
  EXPECT_EQ(p.pending, p.doc);
  EXPECT_STREQ(pe_xd_get_attr(p.doc, "name", ""), "a");
  text(" x ");
  beg("B");
  // A became a group with its trailing blank gone; B waits for its end.
  EXPECT_EQ(p.doc->kind, PE_XD_GROUP);
  EXPECT_STREQ(p.doc->value, " x");
  EXPECT_EQ(p.parent, p.doc);
  EXPECT_STREQ(p.pending->name, "B");
  // An element joins its parent at its end tag, so until then B is reachable through pending
  // alone.
  EXPECT_EQ(p.doc->child, nullptr);
  text("b \n");
  end("B");
  EXPECT_EQ(p.pending, nullptr);
  ASSERT_NE(p.doc->child, nullptr);
  EXPECT_EQ(p.doc->child->kind, PE_XD_ITEM);
  // The end tag trims the trailing blank and line feed from "b \n".
  EXPECT_STREQ(p.doc->child->value, "b");
  // Text after a child has no pending element to go to.
  text(" y ");
  EXPECT_STREQ(p.doc->value, " x");
  EXPECT_EQ(p.done, 0);
  end("A");
  EXPECT_EQ(p.done, 1);
  EXPECT_EQ(p.depth, 0);
  EXPECT_EQ(p.failed, 0);
}

TEST_F(VxmlHandlers, RefuseWhatDoesNotFit) {
  struct Case {
    const char *what;
    void (*feed)(VxmlHandlers &);
    const char *error;
  };
  // The limit applies to the text collected so far, not to one piece: 1000 characters fit, and the
  // next 24 make 1024, which is refused. The lambdas capture nothing, so they convert to plain
  // function pointers and take the fixture as an argument.
  const Case cases[] = {
      {"long text",
       [](VxmlHandlers &h) {
         h.beg("A");
         h.text(std::string(1000, 'x'));
         h.text(std::string(24, 'x'));
       },
       "text too long"},
      {"long attribute",
       [](VxmlHandlers &h) {
         h.beg("A", {"v", std::string(1024, 'x').c_str()});
       },
       "attribute too long"},
      {"long name", [](VxmlHandlers &h) { h.beg(std::string(64, 'n').c_str()); }, "element name too long"},
  };
  for (const Case &c : cases) {
    // Each case needs a fresh context. Freeing comes first, because SetUp clears the pointers
    // without releasing what they refer to.
    TearDown();
    SetUp();
    c.feed(*this);
    EXPECT_EQ(p.failed, 1) << c.what;
    EXPECT_STREQ(p.error, c.error) << c.what;
    // Once refused, nothing more is taken.
    pe_xd_t *doc = p.doc;
    beg("More");
    EXPECT_EQ(p.doc, doc) << c.what;
  }
  TearDown();
  SetUp();
  beg("A");
  // One character less than the refused 1024 is the longest text accepted.
  text(std::string(1023, 'x'));
  EXPECT_EQ(p.failed, 0);
  EXPECT_EQ(std::strlen(p.doc->value), 1023u);
}

TEST_F(VxmlHandlers, NestingStopsAtTheBound) {
  for (int i = 0; i < PE_VXML_DEPTH_MAX; ++i) beg("L");
  EXPECT_EQ(p.failed, 0);
  EXPECT_EQ(p.depth, PE_VXML_DEPTH_MAX);
  // Closing one element lowers the depth by one, which makes room for exactly one more.
  end("L");
  beg("L");  // a sibling at the deepest level is fine
  EXPECT_EQ(p.failed, 0);
  beg("L");
  EXPECT_EQ(p.failed, 1);
  EXPECT_NE(std::strstr(p.error, "nested deeper than 256 levels"), nullptr) << p.error;
}

// The answer decides the element's fate: nonzero keeps it, 0 releases it. Sizes 1, 2 and 3 after
// the push give 1, 0 and 1, so the first and third elements stay.
int keep_odd(void *value, pe_xd_t *e) {
  auto *seen = static_cast<std::vector<std::string> *>(value);
  seen->push_back(e->name);
  return static_cast<int>(seen->size() % 2);
}

TEST_F(VxmlHandlers, CallbackDecidesWhichChildrenOfTheDocumentStay) {
  std::vector<std::string> seen;
  p.callback = keep_odd;
  p.value = &seen;
  beg("DOC");
  beg("ONE");
  end("ONE");  // kept
  beg("TWO");
  beg("DEEP");  // below a child: not offered
  end("DEEP");
  end("TWO");  // released
  beg("THREE");
  end("THREE");  // kept
  end("DOC");
  // Neither the root DOC nor the nested DEEP was offered, just the direct children, in the order
  // of their end tags.
  EXPECT_EQ(seen, (std::vector<std::string>{"ONE", "TWO", "THREE"}));
  ASSERT_EQ(pe_xd_count(p.doc->child), 2);
  EXPECT_STREQ(p.doc->child->name, "ONE");
  EXPECT_STREQ(p.doc->child->next->name, "THREE");
  // Releasing TWO must leave the links whole in both directions.
  EXPECT_EQ(p.doc->child->next->prev, p.doc->child);
}

TEST_F(VxmlHandlers, ProcessingInstructionsChangeNothing) {
  beg("A");
  // A plain byte copy, pointers included, so replacing the document or the pending element would
  // show as well.
  const pe_vxml_parse_t before = p;
  pe_vxml_proc_inst(&p, "target", "data");
  EXPECT_EQ(std::memcmp(&before, &p, sizeof p), 0);
}

TEST(VxmlTrim, RemovesTrailingWhiteSpaceOnly) {
  const char *cases[][2] = {{" a b \t\r\n", " a b"}, {"   ", ""}, {"", ""}, {"x", "x"}};
  for (const auto &c : cases) {
    pe_xd_t *e = pe_xd_new_item("E", c[0]);
    pe_vxml_trim(e);
    EXPECT_STREQ(e->value, c[1]) << '"' << c[0] << '"';
    pe_xd_free(e);
  }
  pe_vxml_trim(nullptr);
}

}  // namespace
