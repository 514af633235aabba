// The catalog of a SQLite file without a geodatabase catalog, read as a
// GeoPackage: a read-only view over gpkg_contents, gpkg_geometry_columns
// and gpkg_spatial_ref_sys that presents feature tables as tables with a
// geometry field, spatial reference and extent, and answers for a fixed
// workspace. It has no documents, domains, relationship classes or
// replicas; every writer fails with Common::Not_implemented_exception.
// Nothing is cached: every call reads the file afresh.
#pragma once

#include "geodatabase/catalog_dataset.h"

#include "geometry/geometry.h"

#include <memory>
#include <string>

namespace Wexo_ostrel {
namespace Geodatabase {

class Geopackage_catalog : public Catalog_dataset_base {
public:
  Geopackage_catalog() = default;
  ~Geopackage_catalog() override;

  bool is_geodatabase() const override { return false; }
  // Item_not_found_exception ("gpkg_contents") for a file without the
  // contents table.
  void open_catalog_dataset(std::shared_ptr<Database>& db) override;
  void create_catalog_dataset(std::shared_ptr<Database>& db) override;
  void upgrade() override {}

  std::vector<Catalog_item_reference> list() override;
  // Feature tables and tile sets only; Item_not_found_exception for any
  // other type.
  std::vector<std::string> list(const Item_type& type) override;
  // Feature tables only, their names without regard to letter case.
  bool item_exists(const Catalog_item_reference& item) override;
  // The workspace, or a feature or attribute table described from the
  // SQLite schema and the geometry columns table.
  Item_record get_item_definition(const Catalog_item_reference& item) override;
  void create_item(const Catalog_item_reference& item, const Item_definition& definition,
                   const std::vector<unsigned char>* documentation) override;
  void update_item(const Catalog_item_reference& item, const Item_definition& definition,
                   const std::vector<unsigned char>* documentation) override;
  void delete_item(const Catalog_item_reference& item) override;

  bool relationship_exists(const Relationship_type&, const Catalog_item_reference&,
                           const Catalog_item_reference&) override
  {
    return false;
  }
  std::vector<Catalog_relationship_reference>
  get_related_items_origins(const Catalog_item_reference&) override
  {
    return {};
  }
  std::vector<Catalog_relationship_reference>
  get_related_items_destinations(const Catalog_item_reference&) override
  {
    return {};
  }
  void for_each_relationship_class(Catalog_item_reference&,
                                   std::function<bool(Relationship_class_definition&)>) override
  {
  }
  void create_relationship_between_items(const Relationship_type& type,
                                         const Catalog_item_reference& origin,
                                         const Catalog_item_reference& destination) override;
  void delete_relationship_between_items(const Catalog_item_reference& origin,
                                         const Catalog_item_reference& destination) override;
  bool get_replica_definition(Sync_replica_definition&) override { return false; }
  void update_replica_definition(Sync_replica_definition& definition) override;

private:
  std::shared_ptr<Database> database_() const;

  std::weak_ptr<Database> database_weak_;
};

// "features" is a table, "tiles" a tile set, anything else unknown.
Item_type Item_type_from_gpkg_type(const std::string& data_type);
// Item_not_found_exception for types other than tables and tile sets.
std::string Gpkg_type_from_item_type(Item_type type);
// Letter case ignored; unknown (0) for GEOMETRY, GEOMETRYCOLLECTION and
// names it does not know.
Geometry::Geometry::Geometry_type Geometry_type_from_gpkg_type(const std::string& name);

// The document of the workspace a GeoPackage answers for.
const std::string& geopackage_workspace_document();

} // namespace Geodatabase
} // namespace Wexo_ostrel
