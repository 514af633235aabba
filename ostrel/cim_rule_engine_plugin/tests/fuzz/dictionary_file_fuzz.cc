// A dictionary file is an SQLite database a user installs: the input is
// the SQL that writes one (any table may be missing, of another shape, or
// hold NULLs, numbers, blobs or hostile text), and every reader of the file
// then goes over it: the standard's rule engine and its sub-engines, the
// symbol's pieces with their labels, the symbol's fields, the searches and
// the keywords. A refusal is an empty answer, never a crash or a hang.
#include "cim_rule_engine/dictionary_search.h"
#include "cim_rule_engine/symbol_dictionary.h"
#include "cim_rule_engine_plugin/standard_rule_engines.h"

#include "geometry/multi_point.h"
#include "geometry/spatial_reference.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

namespace {

namespace rule = Wexo_ostrel::Cim_rule_engine;
namespace plugin = Wexo_ostrel::Cim_rule_engine_plugin;
namespace geo = Wexo_ostrel::Geometry;

// The writer's work is bounded: a recursive statement of the input must
// not make a file larger than the readers' run is worth.
int stop_writing(void* steps)
{
  return ++*static_cast<long*>(steps) > 200000;
}

bool write_dictionary(const std::string& path, const std::string& sql)
{
  std::remove(path.c_str());
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
    sqlite3_close(db);
    return false;
  }
  long steps = 0;
  sqlite3_progress_handler(db, 100, stop_writing, &steps);
  sqlite3_limit(db, SQLITE_LIMIT_LENGTH, 1 << 20);
  sqlite3_exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
  // Statement by statement, a failing one skipped, as a damaged file keeps
  // whatever its writer managed.
  const char* at = sql.c_str();
  while (at && *at && steps <= 200000) {
    sqlite3_stmt* statement = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db, at, -1, &statement, &tail) != SQLITE_OK) {
      sqlite3_finalize(statement);
      // Past the failing statement: to the next ";" or the end.
      const char* next = std::strchr(at, ';');
      at = next ? next + 1 : nullptr;
      continue;
    }
    if (statement)
      while (sqlite3_step(statement) == SQLITE_ROW) {
      }
    sqlite3_finalize(statement);
    if (tail == at)
      break;
    at = tail;
  }
  sqlite3_close(db);
  return true;
}

// The identifiers worth asking about: the file's own keys, a few of each
// scheme, and texts the input itself might hold.
std::vector<std::string> identifiers(const std::string& path)
{
  std::vector<std::string> ids = {"SFGPUCI----",
                                  "GFGPGLB----",
                                  "GFGPGAA----",
                                  "EFOPA------",
                                  "WAS-PL----P",
                                  "IFPPSCC----",
                                  "OFVPA------",
                                  "G*G*GAA---",
                                  "",
                                  "S",
                                  "'; DROP TABLE ITEMS; --"};
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT Key FROM ITEMS LIMIT 12", -1, &statement, nullptr) ==
        SQLITE_OK)
      while (sqlite3_step(statement) == SQLITE_ROW) {
        const auto* text = sqlite3_column_text(statement, 0);
        if (text)
          ids.emplace_back(reinterpret_cast<const char*>(text),
                           static_cast<std::size_t>(sqlite3_column_bytes(statement, 0)));
      }
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return ids;
}

void read_symbol(const rule::Symbol_dictionary& dictionary, const std::string& id)
{
  const rule::Symbol_attributes attributes = {{"sic", id}, {"UniqueDesignation", std::string("X")}};
  dictionary.symbol_attributes_to_geometry_type(attributes);
  dictionary.construct_cim_symbol(attributes);
  std::vector<std::string> values;
  dictionary.get_symbol_attributes(id,
                                   {rule::Symbol_dictionary::Name, rule::Symbol_dictionary::Key,
                                    rule::Symbol_dictionary::Category,
                                    rule::Symbol_dictionary::Tags, rule::Symbol_dictionary::Class},
                                   values);
  auto points = std::make_shared<geo::Multi_point>();
  points->add(10, 50);
  points->add(10.5, 50.5);
  points->add(11, 50);
  try {
    dictionary.get_derived_geometry_from_control_points(attributes, points,
                                                        geo::Spatial_reference::create(3857));
  } catch (const std::exception&) {
    // a refused conversion is an answer
  }
}

void search(const rule::Symbol_dictionary& dictionary)
{
  const auto finder = dictionary.create_search();
  std::vector<std::string> results;
  finder->search("", 0, 20, results);
  finder->search("a%_", 0, 20, results);
  for (const auto& filter : finder->available_filters()) {
    std::vector<std::string> values;
    finder->valid_values_for_filter(filter, values);
    for (std::size_t i = 0; i < values.size() && i < 3; ++i)
      finder->add_filter(filter, values[i]);
  }
  finder->available_keywords(0, 20);
  const auto keywords = finder->all_available_keywords();
  if (!keywords.empty())
    finder->add_keyword(keywords.front());
  finder->search("", 0, 5, results);
  finder->available_keywords(0, 5);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  // A folder of this run's own, removed when the run ends.
  static const struct Folder {
    Folder() : path("dictionary_fuzz_" + std::to_string(getpid()) + "/")
    {
      rule::Symbol_dictionary::register_rule_engine("mil2525c",
                                                    plugin::Mil2525c_rule_engine::create);
      mkdir(path.c_str(), 0700);
    }
    ~Folder() { rmdir(path.c_str()); }
    std::string path;
  } run_folder;
  const std::string& folder = run_folder.path;
  const std::string path = folder + "mil2525c.dat";
  if (!write_dictionary(path, std::string(reinterpret_cast<const char*>(data), size)))
    return 0;
  const auto ids = identifiers(path);
  {
    const auto dictionary = rule::Symbol_dictionary::get_instance_by_name("mil2525c", folder);
    if (dictionary) {
      dictionary->version();
      for (const auto& id : ids)
        read_symbol(*dictionary, id);
      search(*dictionary);
    }
  }
  std::remove(path.c_str());
  return 0;
}
