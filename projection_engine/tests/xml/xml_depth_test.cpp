// Deep XML: the reader refuses nesting past its bound without crashing, and
// trees deeper than that (built by a program) are written, searched and
// freed without running out of stack.
#include "pe/pe.h"
#include "pe/pe_xml.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

std::string nested(int levels) {
  std::string s;
  s.reserve(static_cast<size_t>(levels) * 8);
  for (int i = 1; i < levels; ++i) s += "<E>";
  s += "<E/>";
  for (int i = 1; i < levels; ++i) s += "</E>";
  return s;
}

int depth_of(const pe_xd_t *t) {
  int d = 0;
  for (; t; t = t->child) ++d;
  return d;
}

TEST(XmlDepth, ReaderAcceptsTheBoundAndWritesItBack) {
  const std::string text = nested(PE_VXML_DEPTH_MAX);
  char err[256];
  pe_xd_t *t = pe_vxml_load_buf(text.c_str(), err);
  ASSERT_NE(t, nullptr) << err;
  EXPECT_EQ(depth_of(t), PE_VXML_DEPTH_MAX);
  std::string out(text.size() + 1, '\0');
  EXPECT_EQ(pe_vxml_save_buf(&out[0], static_cast<int>(out.size()), t, 0x40, err), 0) << err;
  EXPECT_STREQ(out.c_str(), text.c_str());
  pe_xd_free_list(t);
}

TEST(XmlDepth, ReaderRefusesDeeperNesting) {
  char err[256];
  for (int levels : {PE_VXML_DEPTH_MAX + 1, 200000}) {
    const std::string text = nested(levels);
    EXPECT_EQ(pe_vxml_load_buf(text.c_str(), err), nullptr) << levels;
    EXPECT_EQ(std::string(err).rfind("line 1: col ", 0), 0u) << err;
    EXPECT_NE(std::strstr(err, "elements nested deeper than 256 levels"), nullptr) << err;
  }
  // The same through the object reader: an error, not a crash.
  pe_errext_t e;
  const std::string text = nested(200000);
  EXPECT_EQ(pe_xml_str_to_object(0, text.c_str(), nullptr, &e), nullptr);
  EXPECT_EQ(e.number, 602);
  EXPECT_EQ(pe_geogcs_from_string(("<GEOGCS name=\"x\">" + text + "</GEOGCS>").c_str()), nullptr);
}

struct Counter {
  long bytes = 0;
  std::string head;
  std::string tail;
};

int count_bytes(void *handle, const char *text, int length, char *) {
  auto *c = static_cast<Counter *>(handle);
  c->bytes += length;
  if (c->head.size() < 16) c->head.append(text, static_cast<size_t>(length));
  c->tail.append(text, static_cast<size_t>(length));
  if (c->tail.size() > 64) c->tail.erase(0, c->tail.size() - 64);
  return 0;
}

TEST(XmlDepth, ProgramBuiltTreesPastTheBoundWriteFindAndFree) {
  // Far past the bound and past where writing or freeing by recursion ran
  // out of stack; the tree is one chain of groups ending in a named leaf.
  const int levels = 50000;
  std::unique_ptr<pe_xd_t, void (*)(pe_xd_t *)> tree(pe_xd_new_grp("E"), pe_xd_free_list);
  pe_xd_t *root = tree.get();
  pe_xd_t *cur = root;
  for (int i = 1; i < levels; ++i) {
    pe_xd_t *g = pe_xd_new_grp("E");
    ASSERT_NE(g, nullptr);
    pe_xd_add_item(cur, g);
    cur = g;
  }
  pe_xd_add_item(cur, pe_xd_new_item("LEAF", "v"));
  // A sibling after the chain, found only after the whole chain is searched.
  pe_xd_add_item(root, pe_xd_new_item("LAST", ""));

  Counter c;
  char err[256];
  ASSERT_EQ(pe_vxml_put(&c, count_bytes, root, 0x40, err), 0) << err;
  // levels start and end tags of three and four bytes, the leaf, the sibling.
  EXPECT_EQ(c.bytes, 7L * levels + static_cast<long>(std::strlen("<LEAF>v</LEAF><LAST/>")));
  EXPECT_EQ(c.head.substr(0, 6), "<E><E>");
  EXPECT_EQ(c.tail.substr(c.tail.size() - 15), "</E><LAST/></E>");

  EXPECT_EQ(pe_xd_find(root, "leaf"), cur->child);
  EXPECT_EQ(pe_xd_find(root, "LAST"), root->child->next);
  EXPECT_EQ(pe_xd_find(root, "none"), nullptr);
  pe_xd_free_list(tree.release());
}

}  // namespace
