// A graphic's attribute list must behave as the map of names it replaced:
// walked in the names' byte order whatever order they came in, one entry per
// name, the last value written kept. A std::map given the same changes is
// the reference.
#include "qt_api/internal/attribute_list.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using Gavlin::Attribute_list;
using Wexo_ostrel::Map_renderer::Variant;

struct Change {
  enum Kind { insert, assign, erase } kind;
  std::string name;
  int value;
};

void expect_same(const Attribute_list& list, const std::map<std::string, Variant>& reference)
{
  ASSERT_EQ(list.size(), reference.size());
  auto expected = reference.begin();
  for (const auto& entry : list) {
    EXPECT_EQ(entry.first, expected->first);
    EXPECT_EQ(entry.second.value_as_int64(), expected->second.value_as_int64()) << entry.first;
    ++expected;
  }
  for (const auto& entry : reference) {
    EXPECT_EQ(list.count(entry.first), 1u) << entry.first;
    ASSERT_NE(list.find(entry.first), list.end());
    EXPECT_EQ(list.find(entry.first)->second.value_as_int64(), entry.second.value_as_int64());
  }
}

TEST(Attribute_list, keeps_the_order_and_values_of_a_map)
{
  const std::vector<std::vector<Change>> sequences = {
      // As a service writes them: in order, then out of order.
      {{Change::insert, "OBJECTID", 1},
       {Change::insert, "NAME", 2},
       {Change::insert, "DEPTH", 3},
       {Change::insert, "ACTIVE", 4},
       {Change::insert, "ZONE", 5}},
      // Duplicates: the later value stays, in the first one's place.
      {{Change::insert, "b", 1},
       {Change::insert, "a", 2},
       {Change::insert, "b", 3},
       {Change::insert, "a", 4},
       {Change::insert, "c", 5},
       {Change::insert, "c", 6}},
      // Byte order, not case or code point order of wide text.
      {{Change::insert, "name", 1},
       {Change::insert, "NAME", 2},
       {Change::insert, "\xC3\xA9", 3},
       {Change::insert, "z", 4},
       {Change::insert, "", 5}},
      // Assignment makes missing names; erasing takes only the name asked for.
      {{Change::assign, "m", 1},
       {Change::assign, "a", 2},
       {Change::assign, "m", 3},
       {Change::erase, "x", 0},
       {Change::erase, "a", 0},
       {Change::insert, "a", 4},
       {Change::erase, "m", 0},
       {Change::erase, "a", 0}},
  };
  for (const auto& changes : sequences) {
    Attribute_list list;
    std::map<std::string, Variant> reference;
    for (const Change& change : changes) {
      switch (change.kind) {
      case Change::insert:
        list.insert_or_assign(change.name, Variant(change.value));
        reference.insert_or_assign(change.name, Variant(change.value));
        break;
      case Change::assign:
        list[change.name] = Variant(change.value);
        reference[change.name] = Variant(change.value);
        break;
      case Change::erase:
        EXPECT_EQ(list.erase(change.name), reference.erase(change.name)) << change.name;
        break;
      }
      SCOPED_TRACE(change.name);
      expect_same(list, reference);
    }
    EXPECT_EQ(list.count("not there"), 0u);
    EXPECT_EQ(list.find("not there"), list.end());
  }
}

// A reader gathers a feature's attributes as they come and sorts them once:
// the list ends as inserting each in turn leaves it, with duplicates, runs
// of equal names and lists longer than the sort's room on the stack.
TEST(Attribute_list, gathered_entries_end_as_inserted_ones)
{
  std::vector<std::string> long_list;
  for (int i = 0; i < 150; ++i)
    long_list.push_back("f" + std::to_string((i * 37) % 101));
  const std::vector<std::vector<std::string>> name_lists = {
      {},
      {"OBJECTID", "NAME", "DEPTH", "CODE", "KIND", "OWNER", "ACTIVE", "SURVEYED", "TEMP", "NOTE"},
      {"b", "a", "b", "a", "b", "c"},
      {"x", "x", "x"},
      {"z", "\xC3\xA9", "", "Z", "a", ""},
      long_list,
  };
  for (const auto& names : name_lists) {
    std::vector<Attribute_list::value_type> gathered;
    std::map<std::string, Variant> reference;
    for (std::size_t i = 0; i < names.size(); ++i) {
      gathered.emplace_back(names[i], Variant(static_cast<int>(i)));
      reference.insert_or_assign(names[i], Variant(static_cast<int>(i)));
    }
    Attribute_list list;
    list.insert_or_assign("left over", Variant(-1));
    list.assign_unsorted(gathered);
    SCOPED_TRACE(names.size());
    expect_same(list, reference);
  }
}

} // namespace
