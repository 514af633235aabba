// The static meta-objects of the API classes built so far. A class that
// gains Q_OBJECT is added here and to data/meta_objects.csv together; the
// conformance test fails when either side misses it.
#include "meta_object_registry.h"

#include "portal_impl.h"
#include "portal_oauth.h"
#include "portal_publish_item_impl.h"
#include "portal_request_payload.h"
#include "portal_sign_in_requests.h"
#include "portal_task_impl.h"
#include "qt_api/portal_download_operations.h"
#include "qt_api/portal_item_operations.h"
#include "qt_api/portal_publish.h"
#include "qt_api/portal_resources.h"
#include "qt_api/portal_search.h"
#include "qt_api/connect_message_sm.h"
#include "qt_api/portal.h"
#include "qt_api/portal_task.h"
#include "qt_api/route_task.h"
#include "qt_api/route_task_parameters.h"
#include "qt_api/routing_result.h"
#include "qt_api/stop_graphic.h"
#include "qt_api/tn_features_as_feature.h"
#include "qt_api/tn_features_as_layer.h"
#include "route_impl.h"
#include "route_task_impl.h"
#include "qt_api/closest_facility_result.h"
#include "qt_api/closest_facility_task.h"
#include "qt_api/closest_facility_task_parameters.h"
#include "qt_api/local_route_task.h"
#include "qt_api/local_route_task_parameters.h"
#include "qt_api/local_feature_service.h"
#include "qt_api/local_geoprocessing_service.h"
#include "qt_api/local_map_service.h"
#include "qt_api/online_route_task.h"
#include "qt_api/online_route_task_parameters.h"
#include "qt_api/service_area_result.h"
#include "qt_api/service_area_task.h"
#include "qt_api/service_area_task_parameters.h"
#include "closest_facility_task_impl.h"
#include "local_route_task_impl.h"
#include "local_route_task_parameters_impl.h"
#include "online_route_task_impl.h"
#include "solve_condition_impl.h"
#include "service_area_task_impl.h"
#include "qt_api/dispatcher_thread.h"
#include "local_server_impl.h"
#include "qt_api/internal/local_feature_service_impl.h"
#include "qt_api/internal/local_geoprocessing_service_impl.h"
#include "qt_api/internal/local_map_service_impl.h"
#include "qt_api/internal/local_service_impl.h"
#include "qt_api/dynamic_layer.h"
#include "qt_api/dynamic_layer_info.h"
#include "qt_api/feature.h"
#include "qt_api/feature_iterator.h"
#include "qt_api/feature_layer.h"
#include "feature_layer_impl.h"
#include "qt_api/feature_layer_info.h"
#include "qt_api/feature_result.h"
#include "qt_api/feature_set.h"
#include "qt_api/torvik_feature_layer.h"
#include "torvik_feature_layer_impl.h"
#include "qt_api/find_task.h"
#include "qt_api/local_locator.h"
#include "qt_api/service_locator.h"
#include "locator_impl.h"
#include "qt_api/field.h"
#include "qt_api/export_tile_cache_task.h"
#include "qt_api/geoprocessor.h"
#include "qt_api/gp_job_resource.h"
#include "qt_api/gp_job_results.h"
#include "qt_api/gp_values.h"
#include "qt_api/service_info_task.h"
#include "qt_api/graphic.h"
#include "qt_api/graphics_layer.h"
#include "qt_api/grid.h"
#include "qt_api/group_layer.h"
#include "qt_api/identity_manager.h"
#include "qt_api/identity_manager_impl.h"
#include "qt_api/identify_task.h"
#include "qt_api/image_service_parameters.h"
#include "qt_api/layer.h"
#include "qt_api/layer_source.h"
#include "qt_api/layer_time_options.h"
#include "qt_api/map.h"
#include "qt_api/map_service_layer_info.h"
#include "qt_api/symbols/message_processor.h"
#include "qt_api/symbols/symbol_dictionary.h"
#include "symbol_dictionary_impl.h"
#include "qt_api/network_manager.h"
#include "qt_api/network_reply.h"
#include "qt_api/open_street_map_layer.h"
#include "qt_api/position_display.h"
#include "qt_api/position_layer.h"
#include "qt_api/file_gps_layer.h"
#include "qt_api/gps_layer.h"
#include "qt_api/serial_port_gps_layer.h"
#include "qt_api/query_task.h"
#include "qt_api/related_record_set.h"
#include "qt_api/symbols/renderers.h"
#include "class_breaks_renderer_impl.h"
#include "unique_value_renderer_impl.h"
#include "qt_api/server_file.h"
#include "qt_api/server_folder.h"
#include "qt_api/spatial_reference_impl.h"
#include "qt_api/tile_handler.h"
#include "qt_api/tiled_map_service_layer.h"
#include "qt_api/time_info.h"
#include "qt_api/torvik_dynamic_map_service_layer.h"
#include "qt_api/torvik_image_service_layer.h"
#include "qt_api/torvik_local_tiled_layer.h"
#include "qt_api/torvik_tiled_map_service_layer.h"
#include "qt_api/unit.h"
#include "qt_api/user_credentials.h"
#include "qt_api/user_credentials_impl.h"
#include "qt_api/wms_dynamic_map_service_layer.h"
#include "qt_api/wms_layer_info.h"

#include "export_tile_cache_task_impl.h"
#include "field_impl.h"
#include "geoprocessor_impl.h"
#include "qt_api/internal/gp_job_resource_impl.h"
#include "gp_parameter_impl.h"
#include "gp_result_resource.h"
#include "gp_service_info_impl.h"
#include "gp_task_info_impl.h"
#include "service_info_task_impl.h"
#include "time_info_impl.h"

#include "qt_api/internal/add_graphics_layer_request_callback.h"
#include "dynamic_layer_impl.h"
#include "qt_api/internal/feature_impl.h"
#include "feature_type_impl.h"
#include "qt_api/internal/feature_iterator_impl.h"
#include "find_task_impl.h"
#include "identify_task_impl.h"
#include "query_task_impl.h"
#include "qt_api/internal/feature_result_impl.h"
#include "qt_api/internal/feature_set_impl.h"
#include "graphics_layer_impl.h"
#include "qt_api/internal/grid_impl.h"
#include "image_service_parameters_impl.h"
#include "layer_info_impl.h"
#include "layer_source_impl.h"
#include "qt_api/internal/group_layer_impl.h"
#include "qt_api/internal/layer_impl.h"
#include "map_callbacks.h"
#include "map_graphics_scene.h"
#include "map_graphics_view_impl.h"
#include "map_impl.h"
#include "map_quick_item_impl.h"
#include "map_service_info_impl.h"
#include "map_service_layer_info_impl.h"
#include "open_street_map_layer_impl.h"
#include "position_display_impl.h"
#include "position_layer_impl.h"
#include "gps_layer_impl.h"
#include "tile_handler_impl.h"
#include "tiled_map_service_layer_impl.h"
#include "torvik_dynamic_map_service_impl.h"
#include "torvik_image_service_layer_impl.h"
#include "torvik_local_tiled_layer_impl.h"
#include "torvik_tiled_map_service_layer_impl.h"
#include "wms_dynamic_map_service_layer_impl.h"
#include "wms_layer_info_impl.h"

#include "qt_api/internal/feature_layer_info_impl.h"
#include "qt_api/internal/feature_table_impl.h"
#include "qt_api/internal/feature_table_iterator_impl.h"
#include "geodatabase_attachment_impl.h"
#include "geodatabase_edit_error_impl.h"
#include "geodatabase_feature_table_impl.h"
#include "geodatabase_feature_service_table_impl.h"
#include "request_data_callback_handler.h"
#include "geodatabase_impl.h"
#include "geodatabase_sync_task_impl.h"
#include "qt_api/geodatabase_sync_task.h"
#include "geodatabase_feature_impl.h"
#include "geodatabase_feature_table_iterator_impl.h"
#include "qt_api/geodatabase_feature.h"
#include "qt_api/geodatabase_feature_table_iterator.h"
#include "qt_api/geodatabase.h"
#include "qt_api/geodatabase_feature_table.h"
#include "qt_api/geodatabase_feature_service_table.h"
#include "qt_api/feature_table_iterator.h"
#include "qt_api/geodatabase_attachment.h"
#include "qt_api/geodatabase_feature_table_edit_errors.h"

namespace Gavlin_test {

// Builds the map on the first call and returns a reference to that same object on each later one,
// so a caller may keep the reference or an iterator into it. The key is what className() reports,
// which for a class inside a namespace includes the namespace: a class Map declared in Gavlin is
// found under "Gavlin::Map", not "Map". The map is const, so look up with find() or at():
// operator[] will not compile on it, and a name that is not listed gives end() or an exception,
// not a null pointer.
const std::map<QString, const QMetaObject*>& api_meta_objects()
{
  using namespace Gavlin;
  // The lambda is called on the spot and its result initializes the static, which lets the map be
  // filled step by step and still be const afterwards. The language runs this initializer once
  // even when several threads make the first call together; the others wait until it has finished.
  // If it throws, for example when memory runs out, the static stays uninitialized and the next
  // call tries again. Nothing inside the lambda may call api_meta_objects(), since entering the
  // initialization again from the same thread is undefined behaviour.
  static const std::map<QString, const QMetaObject*> objects = [] {
    // Only addresses of static members are taken, so no listed class is constructed. Each class
    // must be a complete type here, hence the include for every header, and its moc output must be
    // linked in. A class needs its own Q_OBJECT to be listed: without it the name staticMetaObject
    // resolves to the base class's member. A subclass of Layer without the macro would still
    // compile here, but would yield Layer's meta-object and no key of its own. The array takes its
    // length from the list, so adding an entry needs no count changed.
    const QMetaObject* all[] = {
        // core
        &Connect_message_sm::staticMetaObject,
        &Dispatcher_thread::staticMetaObject,
        &Domain::staticMetaObject,
        &RangeDomain::staticMetaObject,
        &CodedValueDomain::staticMetaObject,
        &InheritedDomain::staticMetaObject,
        &GPMapImage::staticMetaObject,
        &GP_map_image_impl::staticMetaObject,
        &IdentityManager::staticMetaObject,
        &Identity_manager_impl::staticMetaObject,
        &LocalServer::staticMetaObject,
        &Local_server_impl::staticMetaObject,
        &LocalService::staticMetaObject,
        &Local_service_impl::staticMetaObject,
        &LocalGeoprocessingService::staticMetaObject,
        &Local_geoprocessing_service_impl::staticMetaObject,
        &LocalMapService::staticMetaObject,
        &Local_map_service_impl::staticMetaObject,
        &LocalFeatureService::staticMetaObject,
        &Local_feature_service_impl::staticMetaObject,
        &Create_service_job::staticMetaObject,
        &Stop_service_job::staticMetaObject,
        &Network_manager::staticMetaObject,
        &Network_reply::staticMetaObject,
        &Server_file::staticMetaObject,
        &Server_folder::staticMetaObject,
        &Shutdown_job::staticMetaObject,
        &Startup_job::staticMetaObject,
        &TimeExtent::staticMetaObject,
        &TimeOptions::staticMetaObject,
        &TimeInfo::staticMetaObject,
        &UserCredentials::staticMetaObject,
        &User_credentials_impl::staticMetaObject,
        &Spatial_reference_impl::staticMetaObject,
        &Unit::staticMetaObject,
        &LinearUnit::staticMetaObject,
        &AngularUnit::staticMetaObject,
        &AreaUnit::staticMetaObject,
        &Time_extent_impl::staticMetaObject,
        &Time_options_impl::staticMetaObject,
        &Time_info_impl::staticMetaObject,
        &Field_impl::staticMetaObject,
        // layers, public
        &AggregateFeatureIterator::staticMetaObject,
        &DataSource::staticMetaObject,
        &DrawingInfo::staticMetaObject,
        &DynamicLayer::staticMetaObject,
        &DynamicLayerInfo::staticMetaObject,
        &Feature::staticMetaObject,
        &FeatureIterator::staticMetaObject,
        &FeatureLayer::staticMetaObject,
        &FeatureLayerInfo::staticMetaObject,
        &FeatureQueryIterator::staticMetaObject,
        &FeatureResult::staticMetaObject,
        &FeatureSet::staticMetaObject,
        &Graphic::staticMetaObject,
        &GraphicsLayer::staticMetaObject,
        &Grid::staticMetaObject,
        &GroupLayer::staticMetaObject,
        &GroupLayerBase::staticMetaObject,
        &ImageServiceParameters::staticMetaObject,
        &JoinTableDataSource::staticMetaObject,
        &Layer::staticMetaObject,
        &LayerDataSource::staticMetaObject,
        &LayerInfo::staticMetaObject,
        &LayerMapSource::staticMetaObject,
        &LayerSource::staticMetaObject,
        &LayerTimeOptions::staticMetaObject,
        &MapServiceLayerInfo::staticMetaObject,
        &LabelingInfo::staticMetaObject,
        &MessageGroupLayer::staticMetaObject,
        &MessageProcessor::staticMetaObject,
        &MosaicRule::staticMetaObject,
        &SymbolDictionary::staticMetaObject,
        &Symbol_dictionary_impl::staticMetaObject,
        &OpenStreetMapLayer::staticMetaObject,
        &PositionLayer::staticMetaObject,
        &FileGPSLayer::staticMetaObject,
        &GPSLayer::staticMetaObject,
        &SerialPortGPSLayer::staticMetaObject,
        &QueryTableDataSource::staticMetaObject,
        &RasterDataSource::staticMetaObject,
        &RasterFunction::staticMetaObject,
        &RelatedRecordSet::staticMetaObject,
        &TableDataSource::staticMetaObject,
        &TileHandler::staticMetaObject,
        &TiledMapServiceLayer::staticMetaObject,
        &TorvikDynamicMapServiceLayer::staticMetaObject,
        &TorvikFeatureLayer::staticMetaObject,
        &TorvikImageServiceLayer::staticMetaObject,
        &TorvikLocalTiledLayer::staticMetaObject,
        &TorvikTiledMapServiceLayer::staticMetaObject,
        &WmsDynamicMapServiceLayer::staticMetaObject,
        &WmsLayerInfo::staticMetaObject,
        // layers, private
        &Add_graphics_layer_request_callback::staticMetaObject,
        &Aggregate_feature_iterator_impl::staticMetaObject,
        &Callback_image_request::staticMetaObject,
        &Dynamic_layer_impl::staticMetaObject,
        &Feature_impl::staticMetaObject,
        &Feature_type_impl::staticMetaObject,
        &Feature_iterator_impl::staticMetaObject,
        &Feature_query_iterator_impl::staticMetaObject,
        &Feature_result_impl::staticMetaObject,
        &Feature_set_impl::staticMetaObject,
        &Graphic_impl::staticMetaObject,
        &Graphics_layer_impl::staticMetaObject,
        &Torvik_feature_layer_impl::staticMetaObject,
        &Grid_impl::staticMetaObject,
        &Group_layer_base_impl::staticMetaObject,
        &Group_layer_impl::staticMetaObject,
        &Layer_impl::staticMetaObject,
        &Layer_spatial_reference_status_callback::staticMetaObject,
        &Map_service_info_impl::staticMetaObject,
        &Map_service_layer_info_impl::staticMetaObject,
        &Message_group_layer_impl::staticMetaObject,
        &Open_street_map_layer_impl::staticMetaObject,
        &Position_layer_impl::staticMetaObject,
        &Gps_layer_impl::staticMetaObject,
        &Tile_handler_impl::staticMetaObject,
        &Tile_request_callback::staticMetaObject,
        &Tiled_map_service_layer_impl::staticMetaObject,
        &Torvik_dynamic_map_service_impl::staticMetaObject,
        &Torvik_image_service_layer_impl::staticMetaObject,
        &Torvik_local_tiled_layer_impl::staticMetaObject,
        &Torvik_tiled_map_service_layer_impl::staticMetaObject,
        &Wms_dynamic_map_service_layer_impl::staticMetaObject,
        &Wms_layer_info_impl::staticMetaObject,
        &Layer_source_impl::staticMetaObject,
        &Layer_map_source_impl::staticMetaObject,
        &Layer_data_source_impl::staticMetaObject,
        &Data_source_impl::staticMetaObject,
        &Table_data_source_impl::staticMetaObject,
        &Raster_data_source_impl::staticMetaObject,
        &Query_table_data_source_impl::staticMetaObject,
        &Join_table_data_source_impl::staticMetaObject,
        &Layer_info_impl::staticMetaObject,
        &Dynamic_layer_info_impl::staticMetaObject,
        &Drawing_info_impl::staticMetaObject,
        &Layer_time_options_impl::staticMetaObject,
        &Raster_function_impl::staticMetaObject,
        &Mosaic_rule_impl::staticMetaObject,
        &Image_service_parameters_impl::staticMetaObject,
        // map
        &Map::staticMetaObject,
        &PositionDisplay::staticMetaObject,
        &Map_graphics_scene::staticMetaObject,
        &Map_graphics_view_impl::staticMetaObject,
        &Map_impl::staticMetaObject,
        &Map_quick_item_impl::staticMetaObject,
        &Position_display_impl::staticMetaObject,
        &Draw_request_callback::staticMetaObject,
        &Callback_spatial_reference_initialized::staticMetaObject,
        &Resource_download_callback::staticMetaObject,
        &Renderer::staticMetaObject,
        &SimpleRenderer::staticMetaObject,
        &UniqueValueRenderer::staticMetaObject,
        &ClassBreaksRenderer::staticMetaObject,
        &DictionaryRenderer::staticMetaObject,
        &Renderer_impl::staticMetaObject,
        &Simple_renderer_impl::staticMetaObject,
        &Unique_value_renderer_impl::staticMetaObject,
        &Class_breaks_renderer_impl::staticMetaObject,
        // online tasks
        &QueryTask::staticMetaObject,
        &Query_task_impl::staticMetaObject,
        &IdentifyTask::staticMetaObject,
        &Identify_task_impl::staticMetaObject,
        &IdentifyResult::staticMetaObject,
        &FindTask::staticMetaObject,
        &Find_task_impl::staticMetaObject,
        &FindResult::staticMetaObject,
        &ExportTileCacheTask::staticMetaObject,
        &Export_tile_cache_task_impl::staticMetaObject,
        &ServiceInfoTask::staticMetaObject,
        &Service_info_task_impl::staticMetaObject,
        // locators
        &Locator::staticMetaObject,
        &Locator_impl::staticMetaObject,
        &ServiceLocator::staticMetaObject,
        &LocalLocator::staticMetaObject,
        &LocatorGeocodeResult::staticMetaObject,
        &LocatorReverseGeocodeResult::staticMetaObject,
        &BatchGeocodeResult::staticMetaObject,
        // portal
        &PortalTask::staticMetaObject,
        &Portal_task_impl::staticMetaObject,
        &Portal::staticMetaObject,
        &Portal_impl::staticMetaObject,
        &Portal_request_payload::staticMetaObject,
        &Portal_check_oauth_code::staticMetaObject,
        &Portal_generate_oauth_token::staticMetaObject,
        &Portal_check_root::staticMetaObject,
        &Portal_check_auth_info::staticMetaObject,
        &Portal_generate_token::staticMetaObject,
        &PortalDownloadInfo::staticMetaObject,
        &PortalDownloadUserInfo::staticMetaObject,
        &PortalAddItem::staticMetaObject,
        &PortalUpdateItem::staticMetaObject,
        &PortalDeleteItem::staticMetaObject,
        &PortalShareItem::staticMetaObject,
        &PortalDownloadGroupInfo::staticMetaObject,
        &PortalDownloadItemInfo::staticMetaObject,
        &PortalDownloadItemData::staticMetaObject,
        &PortalDownloadItemThumbnail::staticMetaObject,
        &PortalDownloadUserThumbnail::staticMetaObject,
        &PortalDownloadUserContent::staticMetaObject,
        &PortalSearchTask::staticMetaObject,
        &PortalSearchItems::staticMetaObject,
        &PortalSearchGroups::staticMetaObject,
        &PortalSearchUsers::staticMetaObject,
        &PortalPublishItem::staticMetaObject,
        &PortalAnalyze::staticMetaObject,
        &Portal_start_publish_item::staticMetaObject,
        &Portal_check_status::staticMetaObject,
        &Portal_publish_item_impl::staticMetaObject,
        &PortalAddResource::staticMetaObject,
        &PortalRemoveResource::staticMetaObject,
        &PortalDownloadResources::staticMetaObject,
        &PortalDownloadResourceData::staticMetaObject,
        // network analysis
        &TNTaskParameters::staticMetaObject,
        &RouteTaskParameters::staticMetaObject,
        &TNFeatures::staticMetaObject,
        &TNFeaturesAsFeature::staticMetaObject,
        &TNFeaturesAsLayer::staticMetaObject,
        &StopGraphic::staticMetaObject,
        &TNResult::staticMetaObject,
        &RoutingResult::staticMetaObject,
        &Route_impl::staticMetaObject,
        &RouteTask::staticMetaObject,
        &Route_task_impl::staticMetaObject,
        &OnlineRouteTaskParameters::staticMetaObject,
        &OnlineRouteTask::staticMetaObject,
        &Online_route_task_impl::staticMetaObject,
        &LocalRouteTaskParameters::staticMetaObject,
        &Local_route_task_parameters_impl::staticMetaObject,
        &LocalRouteTask::staticMetaObject,
        &Local_route_task_impl::staticMetaObject,
        &SolveCondition::staticMetaObject,
        &Solve_condition_impl::staticMetaObject,
        &ServiceAreaTaskParameters::staticMetaObject,
        &ServiceAreaResult::staticMetaObject,
        &ServiceAreaTask::staticMetaObject,
        &Service_area_task_impl::staticMetaObject,
        &ClosestFacilityTaskParameters::staticMetaObject,
        &ClosestFacilityResult::staticMetaObject,
        &ClosestFacilityTask::staticMetaObject,
        &Closest_facility_task_impl::staticMetaObject,
        // geoprocessing
        &GPParameter::staticMetaObject,
        &GPString::staticMetaObject,
        &GPLong::staticMetaObject,
        &GPDouble::staticMetaObject,
        &GPBoolean::staticMetaObject,
        &GPDate::staticMetaObject,
        &GPDataFile::staticMetaObject,
        &GPLinearUnit::staticMetaObject,
        &GPRasterData::staticMetaObject,
        &GPRasterDataLayer::staticMetaObject,
        &GPRecordSet::staticMetaObject,
        &GPFeatureRecordSetLayer::staticMetaObject,
        &GPJobResults::staticMetaObject,
        &Geoprocessor::staticMetaObject,
        &GP_parameter_impl::staticMetaObject,
        &GP_string_impl::staticMetaObject,
        &GP_long_impl::staticMetaObject,
        &GP_double_impl::staticMetaObject,
        &GP_boolean_impl::staticMetaObject,
        &GP_date_impl::staticMetaObject,
        &GP_data_file_impl::staticMetaObject,
        &GP_linear_unit_impl::staticMetaObject,
        &GP_raster_data_impl::staticMetaObject,
        &GP_raster_data_layer_impl::staticMetaObject,
        &GP_record_set_impl::staticMetaObject,
        &GP_feature_record_set_layer_impl::staticMetaObject,
        &GP_task_info_impl::staticMetaObject,
        &GP_service_info_impl::staticMetaObject,
        &GP_result_resource::staticMetaObject,
        &GP_job_results_impl::staticMetaObject,
        &Geoprocessor_impl::staticMetaObject,
        // feature tables and local geodatabases
        &Feature_layer_impl::staticMetaObject,
        &Feature_layer_info_impl::staticMetaObject,
        &FeatureTable::staticMetaObject,
        &Feature_table_impl::staticMetaObject,
        &FeatureTableIterator::staticMetaObject,
        &Feature_table_iterator_impl::staticMetaObject,
        &GeodatabaseAttachment::staticMetaObject,
        &Geodatabase_attachment_impl::staticMetaObject,
        &GeodatabaseFeatureTableEditErrors::staticMetaObject,
        &Geodatabase_feature_table_edit_errors_impl::staticMetaObject,
        &Geodatabase::staticMetaObject,
        &Geodatabase_impl::staticMetaObject,
        &GeodatabaseFeatureTable::staticMetaObject,
        &Geodatabase_feature_table_impl::staticMetaObject,
        &GeodatabaseFeature::staticMetaObject,
        &Geodatabase_feature_impl::staticMetaObject,
        &GeodatabaseFeatureTableIterator::staticMetaObject,
        &Geodatabase_feature_table_iterator_impl::staticMetaObject,
        &GeodatabaseFeatureServiceTable::staticMetaObject,
        &Geodatabase_feature_service_table_impl::staticMetaObject,
        &Request_data_callback_handler::staticMetaObject,
        &GeodatabaseSyncTask::staticMetaObject,
        &Geodatabase_sync_task_impl::staticMetaObject,
    };
    // Sorting by key makes the groups and the order of the list above irrelevant to callers.
    // QString compares by character code, so letter case counts and an underscore sorts after the
    // capitals but before the small letters: with the same prefix, "FeatureLayer" comes before
    // "Feature_impl" because 'L' is 0x4C and '_' is 0x5F. read_meta_object_table() returns a map
    // with the same key type and ordering, so the two can be walked side by side.
    std::map<QString, const QMetaObject*> by_name;
    // The loop sees the whole array because it has not decayed to a pointer. No entry can be null,
    // as each is the address of a static object, so meta is used unchecked. emplace() leaves an
    // existing key alone: if two entries report the same class name, the first stays, the second
    // is dropped without an error, and the map ends up smaller than the list. The name is
    // converted to a QString of its own, so the keys do not depend on the character data in the
    // meta-object.
    for (const QMetaObject* meta : all)
      by_name.emplace(QString::fromLatin1(meta->className()), meta);
    // The array ends with the lambda, but the map holds copies of its pointers, and these lead to
    // static meta-objects that outlive the call. The map itself is moved or built in place into
    // the static, so its entries are not copied.
    return by_name;
  }();
  // Nothing changes the map once it is built, so threads can read it at the same time without a
  // lock. The map does not own the meta-objects; callers must not delete them. It is destroyed
  // with the other statics at program exit, so a destructor that runs later than that must not use
  // the reference.
  return objects;
}

} // namespace Gavlin_test
