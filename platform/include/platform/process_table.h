// A snapshot of the processes of the system with their parents, so that a
// program can find the processes a child of its own left running after the
// child ended. Read from /proc on this system; the interface lets a test hand
// in a table of its own.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Platform {

struct Process_entry {
  std::int64_t pid = 0;
  std::int64_t parent_pid = 0;
  std::int64_t group = 0; // process group id
};

class Process_table {
public:
  virtual ~Process_table() = default;
  // Every process of the system at one moment; a process that ends while
  // the table is read may be missing.
  virtual std::vector<Process_entry> snapshot() const = 0;
};

// The system's table: one entry per numeric folder of /proc, the parent
// and the process group taken from the fourth and fifth fields of
// /proc/<pid>/stat; a folder whose stat cannot be read is left out. `root`
// lets a test read a made folder in the same layout.
std::unique_ptr<Process_table> make_proc_process_table(const std::string& root = "/proc");

// Every descendant of root in the snapshot (children, their children and so
// on, depth first, children in ascending id); root itself is not listed.
std::vector<std::int64_t> descendants_of(const std::vector<Process_entry>& snapshot,
                                         std::int64_t root);

// What a process left running: its descendants, then (ascending) the other
// members of the process group the process led. A child whose parent ended
// is handed to init and is no descendant any more, but keeps its group.
std::vector<std::int64_t> left_over_of(const std::vector<Process_entry>& snapshot,
                                       std::int64_t leader);

// Reads the parent and group ids from the text of a /proc/<pid>/stat file
// ("pid (name) state ppid pgrp ..."); the name may hold spaces and
// parentheses, so the fields are counted after its last ')'. False when
// the text has no such fields.
bool read_stat_fields(const std::string& stat_text, std::int64_t& parent_pid, std::int64_t& group);

} // namespace Platform
} // namespace Wexo_ostrel
