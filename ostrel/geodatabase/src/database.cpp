// The Database: owner of the storage connection and of the bookkeeping that
// spans transactions. Transactions report their start and end here; the
// outermost one drives the connection's clock, and its end also ends every
// nested transaction still open, as SQLite ends their savepoints with it.
#include "geodatabase/database.h"

#include "geodatabase/catalog_dataset.h"
#include "geodatabase/database_command.h"
#include "geodatabase/gdb_utility.h"
#include "geodatabase/item_cache.h"
#include "geodatabase/sqlite_database.h"
#include "geodatabase/table_schema.h"
#include "geodatabase/transaction.h"

#include "common/exception.h"

#include <boost/uuid/detail/random_provider.hpp>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Geodatabase {

const char Wexo_Anonymous[] = "Wexo_Anonymous";

namespace {

// A seed sequence handing out words of the system's random source, read
// in one request: the source's own sequence asks it once per 32-bit word,
// 624 system calls for one engine.
class Random_source_words {
public:
  template <typename Iterator>
  void generate(Iterator first, Iterator last)
  {
    std::vector<std::uint32_t> words(static_cast<std::size_t>(std::distance(first, last)));
    boost::uuids::detail::random_provider().get_random_bytes(words.data(),
                                                             words.size() * sizeof(words[0]));
    std::copy(words.begin(), words.end(), first);
  }
};

} // namespace

Database::Database(std::unique_ptr<Database_> connection)
    : connection_(std::move(connection)), guid_generator_(&guid_engine_)
{
  Random_source_words words;
  guid_engine_.seed(words);
}

Database::~Database()
{
  // The caches and the catalog go before the connection they may use.
  item_caches_.clear();
  catalog_.reset();
}

void Database::set_page_size(int page_size)
{
  execute_sql_("PRAGMA page_size = " + std::to_string(page_size));
}

void Database::set_cache_size(int cache_size)
{
  // The SQLite connection also keeps the size from its own growth.
  if (auto* sqlite = dynamic_cast<Sqlite_database*>(connection_.get())) {
    sqlite->set_cache_size(cache_size);
    return;
  }
  execute_sql_("PRAGMA cache_size = " + std::to_string(cache_size));
}

boost::uuids::uuid Database::create_guid()
{
  return guid_generator_();
}

void Database::execute_sql_(const std::string& sql)
{
  connection_->execute_sql(sql);
}

std::string Database::get_file() const
{
  return connection_->get_file();
}

int Database::get_database_type() const
{
  const auto* sqlite = dynamic_cast<const Sqlite_database*>(connection_.get());
  if (sqlite == nullptr || sqlite->is_closed())
    return 0;
  if (database_type_ != 0)
    return database_type_;
  if (catalog_ != nullptr)
    return database_type_ = catalog_->is_geodatabase() ? 1 : 2;
  // The geodatabase catalog keeps its items in GDB_Items; a GeoPackage
  // lists its contents in gpkg_contents. A file that has neither (one
  // whose catalog is being written, say) is told by the connection's
  // schema without compiling a statement each time a command is made.
  const auto has = [sqlite](const char* table) {
    return sqlite3_table_column_metadata(sqlite->handle(), "main", table, nullptr, nullptr, nullptr,
                                         nullptr, nullptr, nullptr) == SQLITE_OK;
  };
  if (!has("GDB_Items") && !has("gpkg_contents"))
    return 0;
  const Sqlite_statement statement(sqlite->handle(),
                                   "select name from sqlite_master where type = 'table' and "
                                   "name in ('GDB_Items', 'gpkg_contents') collate nocase "
                                   "order by name = 'gpkg_contents' collate nocase");
  if (statement.get() == nullptr || sqlite3_step(statement.get()) != SQLITE_ROW)
    return 0;
  const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0));
  database_type_ = sqlite3_stricmp(name, "GDB_Items") == 0 ? 1 : 2;
  return database_type_;
}

std::unique_ptr<Transaction> Database::create_transaction()
{
  std::shared_ptr<Database> self = shared_from_this();
  return connection_->create_transaction(self);
}

std::unique_ptr<Database_command> Database::create_database_command_()
{
  std::shared_ptr<Database> self = shared_from_this();
  return connection_->create_database_command(self);
}

Command Database::create_command(const std::string& sql)
{
  std::unique_ptr<Database_command> command = create_database_command_();
  command->set_sql(sql);
  command->prepare(Database_command::Type::plain, nullptr);
  return Command(command);
}

Cursor Database::query(const std::string& sql, const boost::optional<std::string>& oid_field,
                       const boost::optional<std::string>& global_id_field)
{
  std::unique_ptr<Database_command> command = create_database_command_();
  command->set_sql(sql);
  if (oid_field)
    command->set_oid_field(*oid_field);
  if (global_id_field)
    command->set_global_id_field(*global_id_field);
  command->prepare(Database_command::Type::query, nullptr);
  return Cursor(command);
}

// The item types that describe tables in the catalog: Table and Feature
// Class. Kept here until the item model gives them their place.
namespace {
constexpr const char* table_type_guids[] = {"{CD06BC3B-789D-4C51-AAFA-A467912B8965}",
                                            "{70737809-852C-4A03-9E22-2CECEA5B9BFA}"};
} // namespace

bool Database::exists_(std::int32_t item_type, const std::string& name)
{
  if (item_type != table_item_type)
    return exists_(static_cast<Item_type>(item_type), name);
  Cursor cursor = query("select 1 from sqlite_master where type in ('table', 'view') and "
                        "name = ? collate nocase");
  cursor.bind(1, unquote_name(name));
  return cursor.next();
}

std::vector<std::string> Database::list_(std::int32_t item_type)
{
  std::vector<std::string> names;
  if (item_type != table_item_type)
    return names;
  const int type = get_database_type();
  // A GeoPackage lists its feature tables in gpkg_contents, which its
  // catalog reads.
  if (type == 2 && catalog_) {
    for (const Catalog_item_reference& item : catalog_->list())
      if (item.type == Item_type::table_item_type)
        names.push_back(item.name);
    return names;
  }
  if (type != 1)
    return names;
  Cursor cursor = query("select Name from GDB_Items where Type collate nocase in (?, ?)");
  cursor.bind(1, std::string(table_type_guids[0]));
  cursor.bind(2, std::string(table_type_guids[1]));
  while (cursor.next())
    names.push_back(held_name(unqualify(cursor["Name"])));
  return names;
}

Catalog_dataset_base& Database::get_catalog_dataset_()
{
  if (!catalog_)
    throw Common::Internal_error_exception("database without a catalog",
                                           Common::component_geodatabase);
  return *catalog_;
}

void Database::set_catalog_dataset_(std::unique_ptr<Catalog_dataset_base> catalog)
{
  catalog_ = std::move(catalog);
}

Item_cache* Database::get_item_cache_(Item_type type)
{
  const auto found = item_caches_.find(type);
  return found == item_caches_.end() ? nullptr : found->second.get();
}

void Database::add_item_cache_(Item_type type, std::unique_ptr<Item_cache>& cache)
{
  std::swap(item_caches_[type], cache);
}

bool Database::exists_(Item_type type, const std::string& name)
{
  if (type == Item_type::table_item_type)
    return exists_(table_item_type, name);
  return catalog_ != nullptr && catalog_->item_exists({type, name});
}

template <>
Table_definition Database::describe<Table>(const std::string& name)
{
  std::shared_ptr<Database> self = shared_from_this();
  return Details::Table_schema::describe(self, name);
}

template <>
void Database::update<Table_definition>(const Table_definition& definition)
{
  std::shared_ptr<Database> self = shared_from_this();
  // A copy does not carry a pending rename: it is named again from the
  // name the catalog knows.
  Table_definition changed = definition;
  if (definition.get_original_name_() != definition.get_name()) {
    changed.set_name(definition.get_original_name_());
    changed.set_name(definition.get_name());
  }
  Details::Table_schema::update(self, changed);
}

void Database::transaction_starting_(Transaction* transaction, bool outermost)
{
  open_transactions_.push_back(transaction);
  if (outermost || !in_transaction_) {
    ++transaction_serial_;
    connection_->set_transaction_time(Common::Date_time::now());
    in_transaction_ = true;
  }
}

void Database::transaction_committing_(Transaction* transaction, bool outermost)
{
  transaction_ending_(transaction, outermost, true);
}

void Database::transaction_aborting_(Transaction* transaction, bool outermost)
{
  ++transaction_serial_;
  transaction_ending_(transaction, outermost, false);
}

void Database::transaction_ending_(Transaction* transaction, bool outermost, bool committed)
{
  open_transactions_.erase(
      std::remove(open_transactions_.begin(), open_transactions_.end(), transaction),
      open_transactions_.end());
  if (!outermost)
    return;
  in_transaction_ = false;
  connection_->clear_transaction_time(committed);
  for (Transaction* nested : open_transactions_)
    nested->outer_transaction_ended();
  open_transactions_.clear();
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
