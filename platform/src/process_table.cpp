// The /proc process table and the walk from a process to its descendants.
// A process can end between listing /proc and reading its stat file (the
// read then fails with "no such process"), so an entry that cannot be
// opened or read is skipped rather than failing the snapshot.
#include "platform/process_table.h"

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>

namespace Wexo_ostrel {
namespace Platform {

namespace {

bool all_digits(const char* text)
{
  if (*text == '\0')
    return false;
  for (; *text != '\0'; ++text) {
    if (*text < '0' || *text > '9')
      return false;
  }
  return true;
}

// The whole of a small file, or false when it cannot be opened or a read
// fails. Plain reads: a stream's buffer throws on a failed read.
bool read_small_file(const std::string& path, std::string& text)
{
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return false;
  text.clear();
  char buffer[1024];
  bool read = true;
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got > 0) {
      text.append(buffer, static_cast<std::size_t>(got));
    } else if (got == 0) {
      break;
    } else if (errno != EINTR) {
      read = false;
      break;
    }
  }
  ::close(fd);
  return read;
}

class Proc_process_table final : public Process_table {
public:
  explicit Proc_process_table(std::string root) : root_(std::move(root)) {}

  std::vector<Process_entry> snapshot() const override
  {
    std::vector<Process_entry> entries;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(root_.c_str()), closedir);
    if (!dir)
      return entries;
    std::string text;
    while (const dirent* entry = readdir(dir.get())) {
      if (!all_digits(entry->d_name))
        continue;
      if (!read_small_file(root_ + '/' + entry->d_name + "/stat", text))
        continue;
      Process_entry process;
      if (!read_stat_fields(text, process.parent_pid, process.group))
        continue;
      process.pid = std::strtoll(entry->d_name, nullptr, 10);
      entries.push_back(process);
    }
    return entries;
  }

private:
  const std::string root_;
};

using Children = std::map<std::int64_t, std::set<std::int64_t>>;

void collect_(const Children& children, std::int64_t parent, std::set<std::int64_t>& seen,
              std::vector<std::int64_t>& out)
{
  const auto found = children.find(parent);
  if (found == children.end())
    return;
  for (const std::int64_t child : found->second) {
    // A table read while processes come and go can show a loop; never walk
    // into an id that is already listed.
    if (!seen.insert(child).second)
      continue;
    out.push_back(child);
    collect_(children, child, seen, out);
  }
}

} // namespace

std::unique_ptr<Process_table> make_proc_process_table(const std::string& root)
{
  return std::make_unique<Proc_process_table>(root);
}

bool read_stat_fields(const std::string& stat_text, std::int64_t& parent_pid, std::int64_t& group)
{
  const std::string::size_type close = stat_text.rfind(')');
  if (close == std::string::npos)
    return false;
  std::istringstream fields(stat_text.substr(close + 1));
  std::string state;
  std::int64_t parent = 0;
  std::int64_t pgrp = 0;
  if (!(fields >> state >> parent >> pgrp))
    return false;
  parent_pid = parent;
  group = pgrp;
  return true;
}

std::vector<std::int64_t> descendants_of(const std::vector<Process_entry>& snapshot,
                                         std::int64_t root)
{
  Children children;
  for (const Process_entry& entry : snapshot) {
    if (entry.pid != entry.parent_pid)
      children[entry.parent_pid].insert(entry.pid);
  }
  std::set<std::int64_t> seen{root};
  std::vector<std::int64_t> out;
  collect_(children, root, seen, out);
  return out;
}

std::vector<std::int64_t> left_over_of(const std::vector<Process_entry>& snapshot,
                                       std::int64_t leader)
{
  std::vector<std::int64_t> out = descendants_of(snapshot, leader);
  std::set<std::int64_t> members;
  for (const Process_entry& entry : snapshot) {
    if (entry.group == leader && entry.pid != leader)
      members.insert(entry.pid);
  }
  for (const std::int64_t id : out)
    members.erase(id);
  out.insert(out.end(), members.begin(), members.end());
  return out;
}

} // namespace Platform
} // namespace Wexo_ostrel
