// The process table: the parent field of stat texts whose process names hold
// spaces and parentheses, the descendant walk over a made table, and the
// /proc table seeing this test's own child process.
#include "platform/process_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Wexo_ostrel::Platform::descendants_of;
using Wexo_ostrel::Platform::left_over_of;
using Wexo_ostrel::Platform::Process_entry;
using Wexo_ostrel::Platform::read_stat_fields;

TEST(Process_table, parent_and_group_of_stat_texts)
{
  const struct {
    const char* text;
    bool read;
    std::int64_t parent;
    std::int64_t group;
  } cases[] = {
      {"1234 (bash) S 1200 1230 1234 0 -1", true, 1200, 1230},
      {"77 (a b) c) R 5 70 77", true, 5, 70}, // name with a space and a ')'
      {"9 ((x)) Z 1 9 9", true, 1, 9},        // nested parentheses
      {"9 (no parent", false, -1, -1},        // cut before the closing ')'
      {"9 (name) S 4", false, -1, -1},        // no group field
      {"", false, -1, -1},
  };
  for (const auto& c : cases) {
    std::int64_t parent = -1;
    std::int64_t group = -1;
    EXPECT_EQ(read_stat_fields(c.text, parent, group), c.read) << c.text;
    EXPECT_EQ(parent, c.parent) << c.text;
    EXPECT_EQ(group, c.group) << c.text;
  }
}

TEST(Process_table, descendants_depth_first_in_id_order)
{
  // 10 -> {12, 11}; 11 -> {30}; 12 -> {20}; 30 -> {10} closes a loop back
  // to the root, as a table read while ids are reused can show.
  const std::vector<Process_entry> table = {{1, 0, 1},    {10, 1, 10},  {12, 10, 10}, {11, 10, 10},
                                            {20, 12, 10}, {30, 11, 10}, {99, 1, 1},   {40, 40, 40}};
  EXPECT_EQ(descendants_of(table, 10), (std::vector<std::int64_t>{11, 30, 12, 20}));
  EXPECT_TRUE(descendants_of(table, 20).empty());
  EXPECT_TRUE(descendants_of(table, 40).empty()); // its own parent
  EXPECT_TRUE(descendants_of({}, 10).empty());
}

TEST(Process_table, left_overs_of_an_ended_leader_by_group)
{
  // The leader 10 has ended: its child 12 went to init but keeps group 10;
  // 13 is still a child of 11, which is in the group too; 50 is in another
  // group.
  const std::vector<Process_entry> table = {
      {1, 0, 1}, {12, 1, 10}, {11, 1, 10}, {13, 11, 10}, {50, 1, 50}};
  EXPECT_EQ(left_over_of(table, 10), (std::vector<std::int64_t>{11, 12, 13}));
  // A live leader: descendants first, then the other group members.
  const std::vector<Process_entry> live = {{10, 1, 10}, {14, 10, 10}, {12, 1, 10}};
  EXPECT_EQ(left_over_of(live, 10), (std::vector<std::int64_t>{14, 12}));
}

TEST(Process_table, proc_table_lists_a_child_of_this_process)
{
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    pause();
    _exit(0);
  }
  const auto table = Wexo_ostrel::Platform::make_proc_process_table();
  const std::vector<std::int64_t> found = descendants_of(table->snapshot(), getpid());
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  EXPECT_NE(std::find(found.begin(), found.end(), child), found.end());
}

} // namespace
