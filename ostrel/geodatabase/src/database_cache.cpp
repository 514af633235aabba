// The per-thread registry of open databases. Each thread owns its entries
// through a thread-local holder, which takes them out of the registry when
// the thread ends; the mutex guards only the registry of threads, and each
// thread's entries are used by that thread alone. A file's identity is
// taken when its database registers and when a path is not found as
// written, one stat() each.
#include "geodatabase/database_cache.h"

#include "geodatabase/database.h"

#include <sys/stat.h>

#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace Wexo_ostrel {
namespace Geodatabase {

using File_identity = std::pair<std::uint64_t, std::uint64_t>;

struct Database_cache::Thread_entries {
  Db_map by_path;
  std::map<File_identity, std::weak_ptr<Database>> by_file;
};

namespace {

struct Registry {
  std::mutex mutex;
  std::map<std::thread::id, Database_cache::Thread_entries*> threads;
};

// Never destroyed: threads (a pool's among them) can end after the exit
// handlers ran, and their holders still take their entries out.
Registry& registry()
{
  static Registry* const instance = new Registry;
  return *instance;
}

// Owns the calling thread's entries and unregisters them as it ends.
struct Thread_holder {
  std::unique_ptr<Database_cache::Thread_entries> entries;
  ~Thread_holder()
  {
    if (!entries)
      return;
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.threads.erase(std::this_thread::get_id());
  }
};

thread_local Thread_holder holder;

// Keys are absolute; nothing else of the path is normalised.
std::string absolute_key(const std::string& path)
{
  if (!path.empty() && path.front() == '/')
    return path;
  std::error_code error;
  const std::filesystem::path cwd = std::filesystem::current_path(error);
  if (error)
    return path;
  return cwd.string() + "/" + path;
}

bool identity_of(const std::string& path, File_identity& identity)
{
  struct stat status;
  if (path.empty() || ::stat(path.c_str(), &status) != 0)
    return false;
  identity = {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
  return true;
}

} // namespace

Database_cache::Database_cache()
{
  if (!holder.entries) {
    auto entries = std::make_unique<Thread_entries>();
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.threads[std::this_thread::get_id()] = entries.get();
    holder.entries = std::move(entries);
  }
  entries_ = holder.entries.get();
}

Database_cache& Database_cache::operator=(const Database_cache& other)
{
  if (entries_ != other.entries_)
    *entries_ = *other.entries_;
  return *this;
}

std::size_t Database_cache::registered_threads_()
{
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  return r.threads.size();
}

void Database_cache::add_database(std::shared_ptr<Database>& db)
{
  const std::string file = db->get_file();
  File_identity identity;
  const bool has_identity = identity_of(file, identity);
  if (has_identity) {
    const auto found = entries_->by_file.find(identity);
    if (found != entries_->by_file.end() && !found->second.expired())
      return; // the file is registered under another spelling
  }
  // An expired entry of the path gives way; a live one stays.
  std::weak_ptr<Database>& entry = entries_->by_path[absolute_key(file)];
  if (!entry.expired())
    return;
  entry = db;
  if (has_identity)
    entries_->by_file[identity] = db;
}

std::weak_ptr<Database> Database_cache::get_database(const std::string& path)
{
  const auto found = entries_->by_path.find(absolute_key(path));
  if (found != entries_->by_path.end()) {
    if (!found->second.expired())
      return found->second;
    entries_->by_path.erase(found);
  }
  File_identity identity;
  if (!identity_of(path, identity))
    return {};
  const auto same_file = entries_->by_file.find(identity);
  if (same_file == entries_->by_file.end())
    return {};
  if (same_file->second.expired()) {
    entries_->by_file.erase(same_file);
    return {};
  }
  return same_file->second;
}

void Database_cache::remove_database(std::shared_ptr<Database>& db)
{
  const std::string file = db->get_file();
  const auto found = entries_->by_path.find(absolute_key(file));
  if (found != entries_->by_path.end() && found->second.lock() == db)
    entries_->by_path.erase(found);
  File_identity identity;
  if (!identity_of(file, identity))
    return;
  const auto same_file = entries_->by_file.find(identity);
  if (same_file != entries_->by_file.end() && same_file->second.lock() == db)
    entries_->by_file.erase(same_file);
}

void Database_cache::clear()
{
  entries_->by_path.clear();
  entries_->by_file.clear();
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
