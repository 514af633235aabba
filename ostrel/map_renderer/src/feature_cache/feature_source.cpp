// A source whose table has a geometry field: its geometry type and spatial
// reference, the replica extent that edits must stay within, and the
// renderer of its stored drawing info.
#include "map_renderer/feature_cache.h"

#include "map_renderer/renderer.h"

#include "geodatabase/gdb_utility.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/table_definition.h"

#include "geometry/operators/operator_import_from_json.h"

#include "common/exception.h"

namespace Wexo_ostrel {
namespace Map_renderer {

namespace gdb = Geodatabase;
using Common::component_map_renderer;

// The constructor only hands the cache to the base. The type, reference, table and replica data
// are filled by initialize_(), which create() and open() call right after construction.
Feature_cache::Feature_source::Feature_source(const std::shared_ptr<Feature_cache>& cache)
    : Data_source(cache)
{
}

Feature_cache::Feature_source::~Feature_source() = default;

std::shared_ptr<Feature_cache::Feature_source>
Feature_cache::Feature_source::Feature_cache_access::create(
    const std::shared_ptr<Feature_cache>& cache, const std::shared_ptr<Service_info>& info,
    const std::shared_ptr<Geometry::Spatial_reference>& spatial_reference)
{
  // The caller's reference has to be set before initialize_() runs: that method reads the
  // description's extent only while spatial_reference_ is empty. A given reference therefore wins
  // over the one in the JSON, and a null one falls back to it.
  auto source = std::make_shared<Feature_source>(cache);
  source->spatial_reference_ = spatial_reference;
  auto db = cache->get_database();
  source->initialize_(db, info, true);
  return source;
}

std::shared_ptr<Feature_cache::Feature_source>
Feature_cache::Feature_source::Feature_cache_access::open(
    const std::shared_ptr<Feature_cache>& cache, const std::shared_ptr<Service_info>& info)
{
  // No reference is set here, so it can come from the description's extent. Passing false as the
  // last argument makes initialize_() go on to look for a replica.
  auto source = std::make_shared<Feature_source>(cache);
  auto db = cache->get_database();
  source->initialize_(db, info, false);
  return source;
}

std::shared_ptr<Feature_cache::Feature_source>
Feature_cache::Feature_source::Feature_cache_access::attach(
    const std::shared_ptr<Feature_cache>& cache, const std::shared_ptr<gdb::Table>& table)
{
  // The table object serves only for its name. A description with id -1 is built around the
  // unquoted name, and the table is then opened through the same path as any other layer.
  auto info = std::make_shared<Service_info>(-1, gdb::unquote_name(table->describe().get_name()),
                                             "", "", Service_info::Type::feature_layer);
  return open(cache, info);
}

void Feature_cache::Feature_source::initialize_(std::shared_ptr<gdb::Database>& db,
                                                const std::shared_ptr<Service_info>& info,
                                                bool create)
{
  if (const Common::JSON_object* json = info->service_json.get()) {
    // A missing geometry type leaves the member as it was, but a name that cannot be mapped throws
    // before any table is set up.
    if (json->has_pair("geometryType")) {
      const auto type = find_geometry_type(json->get_string("geometryType"));
      if (!type)
        throw Common::Invalid_argument_exception("Invalid JSON.", component_map_renderer);
      geometry_type_ = *type;
    }
    if (!spatial_reference_ && json->has_pair("extent")) {
      const Common::JSON_value_ptr& extent = json->get_JSON_value("extent");
      // The extent may be absent, null or of another kind, and then the reference stays unset.
      // This test is also what makes the static_cast below valid.
      if (extent && extent->get_value_type() == Common::JSON_value::value_object) {
        const auto& object = static_cast<const Common::JSON_object&>(*extent);
        if (object.has_pair("spatialReference"))
          spatial_reference_ =
              Geometry::Operator_import_from_JSON::local()->import_spatial_reference(
                  *object.get_JSON_object("spatialReference"), nullptr);
      }
    }
  }
  // Both the geometry type and the reference are arguments here, so the JSON has to be read first.
  setup_table_(db, *info, create, geometry_type_, spatial_reference_);
  if (create)
    return;
  gdb::Sync_replica_definition replica;
  try {
    // Having no replica is an ordinary case, not an error: the exception ends the initialisation
    // quietly and the replica members keep their initial state.
    db->get_sync_replica_definition_(replica);
  } catch (const gdb::Replica_does_not_exist_exception&) {
    return;
  }
  if (replica.replica_id.is_nil())
    return;
  // Geometry and envelope are set together or not at all, so an envelope from here has its
  // geometry beside it.
  if (auto geometry = replica.query_geometry.get_geometry_()) {
    replica_geometry_ = geometry;
    geometry->query_envelope(replica_envelope_);
  }
}

void Feature_cache::Feature_source::load_renderer_() const
{
  std::string info, advanced;
  if (!query_schema_info(info, advanced))
    return;
  std::shared_ptr<Common::JSON_object> service, overrides;
  if (!info.empty())
    service = std::make_shared<Common::JSON_object>(info);
  if (!advanced.empty())
    overrides = std::make_shared<Common::JSON_object>(advanced);
  std::shared_ptr<Common::JSON_object> drawing;
  // The advanced description wins as a whole and nothing is merged: if its drawingInfo holds no
  // renderer, the one in the service description is not consulted and renderer_ stays as it is.
  if (overrides && overrides->has_pair("drawingInfo"))
    drawing = overrides->get_JSON_object("drawingInfo");
  else if (service && service->has_pair("drawingInfo"))
    drawing = service->get_JSON_object("drawingInfo");
  if (!drawing || !drawing->has_pair("renderer"))
    return;
  std::string text;
  drawing->get_JSON_object("renderer")->to_JSON_string(text);
  renderer_ = Renderer::create(text);
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
