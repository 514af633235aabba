// Fuzz target: geometry blobs of GeoPackage files other programs wrote,
// read from a column of a memory database as the tables read them (the
// whole geometry, and the first point a scan takes alone), into a column
// of no spatial reference and one of WGS 84. What reads is stored again,
// as an edit would store it, and read back. Any bytes must read or be
// refused with an exception, never read outside the blob.
#include "geodatabase/database.h"
#include "geodatabase/database_command.h"
#include "geodatabase/geometry_convert.h"
#include "geodatabase/sqlite_database.h"

#include "geometry/point.h"
#include "geometry/spatial_reference.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>
#include <vector>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase;

namespace {

std::shared_ptr<Database>& database()
{
  static std::shared_ptr<Database> db = [] {
    std::shared_ptr<Database> made = Sqlite::create_temp_database(true, 4096);
    made->execute_sql_("create table T(oid integer primary key, shape blob)");
    return made;
  }();
  return db;
}

std::unique_ptr<Database_command> command(const char* sql, Database_command::Type type, int wkid)
{
  auto c = database()->create_database_command_();
  c->set_sql(sql);
  c->set_geometry_storage(Geometry_storage::geopackage);
  if (wkid != 0)
    c->set_spatial_ref(Spatial_ref::initialize(Geometry::Spatial_reference::create(wkid)));
  c->prepare(type, nullptr);
  return c;
}

void read_and_store_again(int wkid)
{
  std::shared_ptr<Geometry::Geometry> geometry;
  try {
    auto read = command("select shape from T where oid = 1", Database_command::Type::query, wkid);
    if (!read->next())
      std::abort();
    Geometry::Point_2D first;
    read->get_first_point_if_set(0, first);
    auto again = command("select shape from T where oid = 1", Database_command::Type::query, wkid);
    again->next();
    geometry = again->get_as_geometry(0);
  } catch (const std::exception&) {
    // A refused blob is a right answer; the fuzzer looks for crashes and leaks.
    return;
  }
  if (!geometry)
    return;
  try {
    auto store =
        command("insert or replace into T values (2, ?)", Database_command::Type::insert, wkid);
    store->bind_geometry(1, geometry, false);
    store->execute();
    auto back = command("select shape from T where oid = 2", Database_command::Type::query, wkid);
    back->next();
    back->get_as_geometry(0);
  } catch (const std::exception&) {
    // Geometry the engine reads but cannot store (outside its bounds) is refused.
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  auto put = database()->create_database_command_();
  put->set_sql("insert or replace into T values (1, ?)");
  put->prepare(Database_command::Type::insert, nullptr);
  put->bind(1, std::vector<unsigned char>(data, data + size));
  put->execute();
  for (int wkid : {0, 4326})
    read_and_store_again(wkid);
  return 0;
}
