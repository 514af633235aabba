// Fuzz target: the layer definitions a feature service sends, stored for a
// table taken offline and read when the table's edit rules are asked for.
// Any text must read or be refused with an exception, never read outside
// it; the ownership checks then run on the settings read.
#include "geodatabase/catalog_database.h"
#include "geodatabase/binding.h"
#include "geodatabase/database.h"
#include "geodatabase/table.h"
#include "geodatabase/table_definition.h"
#include "geodatabase/table_schema.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>

using namespace Wexo_ostrel::Geodatabase;

namespace {

// A table with editor tracking, rows of two creators, and the service's
// table of definitions.
std::shared_ptr<Database>& database()
{
  static std::shared_ptr<Database> db = [] {
    std::shared_ptr<Database> made = create_memory_database();
    Table_definition wells;
    wells.set_name("Wells");
    wells.add_field(Field_definition("OBJECTID", Value_type::OID, 0), Create_option::fail_existing);
    wells.add_field(Field_definition("NAME", Value_type::text, Field_definition::nullable, 50),
                    Create_option::fail_existing);
    wells.enable_editor_tracking("Creator", "", "", "");
    Details::Table_schema::create(made, wells, Create_option::fail_existing);
    made->execute_sql_("insert into Wells (OBJECTID, NAME, Creator) values (1, 'a', 'someone'), "
                       "(2, 'b', '')");
    made->execute_sql_("create table GDB_ServiceItems (DatasetName text, ItemId integer, "
                       "ItemType integer, ItemInfo text)");
    made->execute_sql_("insert into GDB_ServiceItems values ('Owners', 7, 1, '{}')");
    made->execute_sql_("insert into GDB_ServiceItems values ('Wells', 1, 1, '{}')");
    return made;
  }();
  return db;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  std::shared_ptr<Database>& db = database();
  Command store = db->create_command("update GDB_ServiceItems set ItemInfo = ? where ItemId = 1");
  store.bind(1, std::string(reinterpret_cast<const char*>(data), size));
  store.execute();
  try {
    std::shared_ptr<Table> wells = Details::Table_schema::open(db, "Wells");
    wells->get_read_only_fields_();
    wells->allow_others_to_query_();
    wells->can_update(1);
    wells->can_delete(2);
  } catch (const std::exception&) {
    // A refused definition is a right answer; the fuzzer looks for crashes and leaks.
  }
  return 0;
}
