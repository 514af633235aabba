// The per-thread registry of open databases. The mutex guards only the
// registry of maps; each thread's map is used by that thread alone.
#include "geodatabase/database_cache.h"

#include "geodatabase/database.h"

#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>

namespace Wexo_ostrel {
namespace Geodatabase {

namespace {

struct Registry {
  std::mutex mutex;
  std::map<std::thread::id, std::unique_ptr<Database_cache::Db_map>> maps;
};

Registry& registry()
{
  static Registry instance;
  return instance;
}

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

} // namespace

Database_cache::Database_cache()
{
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto& map = r.maps[std::this_thread::get_id()];
  if (!map)
    map = std::make_unique<Db_map>();
  map_ = map.get();
}

Database_cache& Database_cache::operator=(const Database_cache& other)
{
  if (map_ != other.map_)
    *map_ = *other.map_;
  return *this;
}

void Database_cache::add_database(std::shared_ptr<Database>& db)
{
  map_->emplace(absolute_key(db->get_file()), db);
}

std::weak_ptr<Database> Database_cache::get_database(const std::string& path)
{
  const auto found = map_->find(absolute_key(path));
  if (found == map_->end())
    return {};
  if (found->second.expired()) {
    map_->erase(found);
    return {};
  }
  return found->second;
}

void Database_cache::remove_database(std::shared_ptr<Database>& db)
{
  map_->erase(absolute_key(db->get_file()));
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
