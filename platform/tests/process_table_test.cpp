// The process table: the parent field of stat texts whose process names hold
// spaces and parentheses, the descendant walk over a made table, the /proc
// table seeing this test's own child process, and entries that cannot be
// read left out of a made folder.
#include "platform/process_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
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

// A process that ends while its stat file is read makes the read fail ("no
// such process"); a stat that is a folder fails the read the same way, every
// time. Such entries are left out and the snapshot goes on.
TEST(Process_table, entries_that_cannot_be_read_are_left_out)
{
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("gavlin-proc-" + std::to_string(getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "10");
  std::ofstream(root / "10" / "stat") << "10 (server) S 1 10 10 0 -1\n";
  fs::create_directories(root / "11" / "stat"); // opens, but every read fails
  fs::create_directories(root / "12");          // no stat at all
  fs::create_directories(root / "13");
  std::ofstream(root / "13" / "stat") << "13 (cut"; // no fields
  fs::create_directories(root / "self");
  std::ofstream(root / "self" / "stat") << "1 (x) S 1 1 1"; // not a process id
  fs::create_directories(root / "14");
  std::ofstream(root / "14" / "stat") << "14 (child) S 10 10 10\n";

  const auto table = Wexo_ostrel::Platform::make_proc_process_table(root.string());
  std::vector<Process_entry> entries = table->snapshot();
  fs::remove_all(root);
  std::sort(entries.begin(), entries.end(),
            [](const Process_entry& a, const Process_entry& b) { return a.pid < b.pid; });
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].pid, 10);
  EXPECT_EQ(entries[0].parent_pid, 1);
  EXPECT_EQ(entries[1].pid, 14);
  EXPECT_EQ(entries[1].parent_pid, 10);
  EXPECT_EQ(entries[1].group, 10);
}

} // namespace
