// Domains stored as catalog items, one live object per name through the
// database's domain cache. Changes never touch a live object: the cache
// entry is dropped or replaced, so the next describe reads the stored
// document, and holders of the old object keep a consistent one.
#include "geodatabase/domain_schema.h"

#include "geodatabase/catalog_dataset.h"
#include "geodatabase/database.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/item_cache.h"

#include "common/exception.h"

namespace Wexo_ostrel {
namespace Geodatabase {

namespace {

constexpr auto component = Common::component_geodatabase;

Cache<Domain>& domain_cache(Database& db)
{
  return get_cache<Domain, Item_type::domain_item_type>(db);
}

template <typename Kind>
constexpr Item_type kind_type();
template <>
constexpr Item_type kind_type<Range_domain>()
{
  return Item_type::range_domain_item_type;
}
template <>
constexpr Item_type kind_type<Coded_value_domain>()
{
  return Item_type::coded_value_domain_item_type;
}

template <typename Kind>
std::shared_ptr<Domain> read_domain(Item_record& record)
{
  auto domain = std::make_shared<Kind>();
  record.get_item_definition(*domain);
  return domain;
}

// Refused before it is stored: a document without codes cannot be read.
void check_storable(const Range_domain&) {}
void check_storable(const Coded_value_domain& domain)
{
  if (domain.get_codes_and_values().empty())
    throw Invalid_argument_exception("", component);
}

std::vector<std::int32_t> subtype_codes(const Table_definition& table)
{
  std::vector<std::int32_t> codes;
  if (table.get_subtypes_enabled())
    for (const auto& subtype : table.get_subtypes())
      codes.push_back(subtype.first);
  return codes;
}

// Rewrites every field and subtype entry of the table that names the
// domain: renamed to replacement, or removed when it is empty. Domain
// names are matched as the catalog matches them, without letter case, so
// that no field is left naming a domain that is gone. True when a field
// changed.
bool rewrite_domain_uses(Table_definition& table, const std::string& domain,
                         const std::string& replacement)
{
  const std::vector<std::int32_t> codes = subtype_codes(table);
  bool table_changed = false;
  for (const Field_definition& stored : table.get_fields()) {
    Field_definition field = stored;
    bool changed = false;
    if (names_equal(field.get_domain(), domain)) {
      if (replacement.empty())
        field.remove_domain();
      else
        field.set_domain(replacement);
      changed = true;
    }
    for (std::int32_t code : codes)
      if (names_equal(field.get_domain_for_subtype(code), domain)) {
        if (replacement.empty())
          field.remove_domain_from_subtype(code);
        else
          field.set_domain_for_subtype(code, replacement);
        changed = true;
      }
    if (changed) {
      table.alter_field(field);
      table_changed = true;
    }
  }
  return table_changed;
}

std::vector<std::string> tables_using(Catalog_dataset_base& catalog, const std::string& domain)
{
  std::vector<std::string> tables;
  for (const Catalog_relationship_reference& related :
       catalog.get_related_items_destinations({Item_type::domain_item_type, domain}))
    if (related.item.type == Item_type::table_item_type)
      tables.push_back(related.item.name);
  return tables;
}

} // namespace

namespace Details {

std::shared_ptr<Domain> Domain_schema::create(std::shared_ptr<Database>& db,
                                              const Domain& definition, Create_option option)
{
  switch (definition.get_item_type()) {
  case Item_type::range_domain_item_type:
    return Range_domain_schema::create(db, static_cast<const Range_domain&>(definition), option);
  case Item_type::coded_value_domain_item_type:
    return Coded_value_domain_schema::create(db, static_cast<const Coded_value_domain&>(definition),
                                             option);
  default:
    throw Common::Internal_error_exception("", component);
  }
}

std::shared_ptr<Domain> Domain_schema::describe(std::shared_ptr<Database>& db,
                                                const std::string& name)
{
  Cache<Domain>& cache = domain_cache(*db);
  if (std::shared_ptr<Domain> live = cache.get(name).lock())
    return live;
  Item_record record =
      db->get_catalog_dataset_().get_item_definition({Item_type::domain_item_type, name});
  std::shared_ptr<Domain> domain;
  if (record.get_Item_Type() == Item_type::range_domain_item_type)
    domain = read_domain<Range_domain>(record);
  else if (record.get_Item_Type() == Item_type::coded_value_domain_item_type)
    domain = read_domain<Coded_value_domain>(record);
  else
    throw Wrong_item_type_exception("", component);
  cache.add(name, domain);
  return domain;
}

void Domain_schema::update(std::shared_ptr<Database>& db, const Domain& definition)
{
  Catalog_dataset_base& catalog = db->get_catalog_dataset_();
  const std::string original = definition.get_original_name_();
  const Catalog_item_reference stored{Item_type::domain_item_type, original};
  // The stored row keeps its kind; a definition of the other kind is
  // refused before anything is written.
  if (catalog.get_item_definition(stored).get_Item_Type() != definition.get_item_type())
    throw Wrong_item_type_exception("", component);
  const bool renamed = definition.get_name() != original;
  // The users are found through the relationships of the row, which are
  // looked up by its name: collected while the row still bears the old one.
  const std::vector<std::string> users =
      renamed ? tables_using(catalog, original) : std::vector<std::string>();
  catalog.update_item(stored, definition, nullptr);
  for (const std::string& name : users) {
    Table_definition table = db->describe<Table>(name);
    if (rewrite_domain_uses(table, original, definition.get_name()))
      db->update<Table_definition>(table);
  }
  Cache<Domain>& cache = domain_cache(*db);
  cache.erase(original);
  if (renamed)
    cache.erase(definition.get_name());
}

void Domain_schema::delete_item(std::shared_ptr<Database>& db, const std::string& name)
{
  Catalog_dataset_base& catalog = db->get_catalog_dataset_();
  const Catalog_item_reference domain{Item_type::domain_item_type, name};
  for (const Catalog_relationship_reference& related : catalog.get_related_items_origins(domain))
    catalog.delete_relationship_between_items(domain, related.item);
  for (const Catalog_relationship_reference& related :
       catalog.get_related_items_destinations(domain)) {
    if (related.item.type == Item_type::table_item_type) {
      // Stored whether or not a field changed: the update drops the table's
      // relationship to a domain it no longer names.
      Table_definition table = db->describe<Table>(related.item.name);
      rewrite_domain_uses(table, name, std::string());
      db->update<Table_definition>(table);
    } else {
      catalog.delete_relationship_between_items(related.item, domain);
    }
  }
  catalog.delete_item(domain);
  domain_cache(*db).erase(name);
}

template <typename Kind>
std::vector<std::string> Domain_kind_schema<Kind>::list(std::shared_ptr<Database>& db)
{
  return db->get_catalog_dataset_().list(kind_type<Kind>());
}

template <typename Kind>
bool Domain_kind_schema<Kind>::exists(std::shared_ptr<Database>& db, const std::string& name)
{
  return db->get_catalog_dataset_().item_exists({kind_type<Kind>(), name});
}

template <typename Kind>
std::shared_ptr<Kind> Domain_kind_schema<Kind>::describe(std::shared_ptr<Database>& db,
                                                         const std::string& name)
{
  Cache<Domain>& cache = domain_cache(*db);
  if (std::shared_ptr<Domain> live = cache.get(name).lock())
    if (live->get_item_type() == kind_type<Kind>())
      return std::static_pointer_cast<Kind>(live);
  Item_record record = db->get_catalog_dataset_().get_item_definition({kind_type<Kind>(), name});
  auto domain = std::make_shared<Kind>();
  record.get_item_definition(*domain);
  cache.add(name, domain);
  return domain;
}

template <typename Kind>
std::shared_ptr<Kind> Domain_kind_schema<Kind>::create(std::shared_ptr<Database>& db,
                                                       const Kind& definition, Create_option option)
{
  if (option != Create_option::fail_existing && exists(db, definition.get_name()))
    return option_exist_domain(db, definition, option);
  check_storable(definition);
  db->get_catalog_dataset_().create_item({kind_type<Kind>(), definition.get_name()}, definition,
                                         nullptr);
  return describe(db, definition.get_name());
}

template class Domain_kind_schema<Range_domain>;
template class Domain_kind_schema<Coded_value_domain>;

} // namespace Details

template <typename Kind>
std::shared_ptr<Kind> option_exist_domain(std::shared_ptr<Database>& db, const Kind& definition,
                                          Create_option option)
{
  std::shared_ptr<Kind> existing =
      Details::Domain_kind_schema<Kind>::describe(db, definition.get_name());
  if (option == Create_option::open_existing) {
    if (*existing == definition)
      return existing;
    throw Item_already_exists_exception("", component);
  }
  if (option != Create_option::overwrite_existing)
    throw Item_already_exists_exception("", component);
  // The replacement is checked before the stored domain goes.
  check_storable(definition);
  Details::Domain_schema::delete_item(db, definition.get_name());
  // The object create registers in the cache is the one returned, so that
  // every later describe reaches it.
  return Details::Domain_kind_schema<Kind>::create(db, definition, Create_option::fail_existing);
}

template std::shared_ptr<Range_domain> option_exist_domain(std::shared_ptr<Database>&,
                                                           const Range_domain&, Create_option);
template std::shared_ptr<Coded_value_domain>
option_exist_domain(std::shared_ptr<Database>&, const Coded_value_domain&, Create_option);

} // namespace Geodatabase
} // namespace Wexo_ostrel
