// The catalog's operations on network datasets. Opening goes through the
// database's cache of networks so that every caller holding a network of a
// name shares it; a closed network is not handed out again, and a network
// whose constructor fails never reaches the cache.
#include "geodatabase/transportation_network.h"

#include "geodatabase/catalog_dataset.h"
#include "geodatabase/database.h"
#include "geodatabase/item_cache.h"

#include "common/exception.h"

namespace Wexo_ostrel {
namespace Geodatabase {
namespace Details {

namespace {

// Serves as both the catalog key's type and a template argument of get_cache, so it has to stay a
// compile-time constant.
constexpr Item_type network_type = Item_type::network_dataset_item_type;

} // namespace

std::vector<std::string> Transportation_network_schema::list(const std::shared_ptr<Database>& db)
{
  return db->get_catalog_dataset_().list(network_type);
}

bool Transportation_network_schema::exists(const std::shared_ptr<Database>& db,
                                           const std::string& name)
{
  return db->get_catalog_dataset_().item_exists({network_type, name});
}

// Reads the catalog on each call, in two steps: the first lookup finds the item by type and name,
// the second fills the local definition. The result is the caller's own copy, so changing it
// affects no open network.
Transportation_network_definition
Transportation_network_schema::describe(const std::shared_ptr<Database>& db,
                                        const std::string& name)
{
  Transportation_network_definition definition;
  db->get_catalog_dataset_()
      .get_item_definition({network_type, name})
      .get_item_definition(definition);
  return definition;
}

std::shared_ptr<Transportation_network>
Transportation_network_schema::open(const std::shared_ptr<Database>& db, const std::string& name)
{
  Cache<Transportation_network>& cache = get_cache<Transportation_network, network_type>(*db);
  // The cache holds weak references, so it keeps no network alive. Once the last caller lets go,
  // lock() yields null and a new network is built below.
  if (std::shared_ptr<Transportation_network> live = cache.get(name).lock()) {
    // A closed network can still be locked while some caller holds it; having no database is what
    // tells it apart from a usable one.
    if (live->get_database())
      return live;
    cache.erase(name);
  }
  auto network = std::make_shared<Transportation_network>(db, describe(db, name));
  cache.add(name, network);
  return network;
}

std::shared_ptr<Transportation_network>
Transportation_network_schema::create(const std::shared_ptr<Database>& db,
                                      const Transportation_network_definition& definition,
                                      Create_option)
{
  db->get_catalog_dataset_().create_item({network_type, definition.get_name()}, definition,
                                         nullptr);
  // The new network is built from the definition read back from the catalog, not from the
  // argument, and is shared through the cache like any other.
  return open(db, definition.get_name());
}

void Transportation_network_schema::update(const std::shared_ptr<Database>&,
                                           const Transportation_network_definition&)
{
  throw Common::Not_implemented_exception("", Common::component_geodatabase);
}

void Transportation_network_schema::delete_item(const std::shared_ptr<Database>&,
                                                const std::string&)
{
  throw Common::Not_implemented_exception("", Common::component_geodatabase);
}

// Closes the shared object itself, so it is closed for every holder of it. The cache entry stays
// until the next open of that name replaces it. The pointer must not be null.
void Transportation_network_schema::close(const std::shared_ptr<Transportation_network>& network)
{
  network->close_();
}

} // namespace Details
} // namespace Geodatabase
} // namespace Wexo_ostrel
