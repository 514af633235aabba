// One table in registration order keeps the module's 228 rows in view; a
// row gets its call when its wrapper class is built, and the rows still
// waiting register nothing.
#include "qml_registration.h"

#include "qml_enums.h"
#include "qml_error.h"
#include "qml_identity_manager.h"
#include "qml_object.h"
#include "qml_torvik_runtime.h"
#include "qml_utils.h"

#include <TorvikRuntimeLib/CommonTypes/qml_data_source.h>
#include <TorvikRuntimeLib/CommonTypes/qml_drawing_info.h>
#include <TorvikRuntimeLib/CommonTypes/qml_dynamic_layer_info.h>
#include <TorvikRuntimeLib/CommonTypes/qml_edit_capabilities.h>
#include <TorvikRuntimeLib/CommonTypes/qml_edit_fields_info.h>
#include <TorvikRuntimeLib/CommonTypes/qml_edit_info.h>
#include <TorvikRuntimeLib/CommonTypes/qml_editor_tracking_info.h>
#include <TorvikRuntimeLib/CommonTypes/qml_feature_layer_info.h>
#include <TorvikRuntimeLib/CommonTypes/qml_feature_service_info.h>
#include <TorvikRuntimeLib/CommonTypes/qml_join_table_data_source.h>
#include <TorvikRuntimeLib/CommonTypes/qml_labeling_info.h>
#include <TorvikRuntimeLib/CommonTypes/qml_layer_data_source.h>
#include <TorvikRuntimeLib/CommonTypes/qml_layer_info.h>
#include <TorvikRuntimeLib/CommonTypes/qml_layer_legend_info.h>
#include <TorvikRuntimeLib/CommonTypes/qml_layer_map_source.h>
#include <TorvikRuntimeLib/CommonTypes/qml_layer_relationship.h>
#include <TorvikRuntimeLib/CommonTypes/qml_layer_time_options.h>
#include <TorvikRuntimeLib/CommonTypes/qml_legend_item_info.h>
#include <TorvikRuntimeLib/CommonTypes/qml_lod.h>
#include <TorvikRuntimeLib/CommonTypes/qml_map_service_info.h>
#include <TorvikRuntimeLib/CommonTypes/qml_map_service_layer_info.h>
#include <TorvikRuntimeLib/CommonTypes/qml_oauth_client_info.h>
#include <TorvikRuntimeLib/CommonTypes/qml_ownership_based_access_control_for_features.h>
#include <TorvikRuntimeLib/CommonTypes/qml_query.h>
#include <TorvikRuntimeLib/CommonTypes/qml_query_table_data_source.h>
#include <TorvikRuntimeLib/CommonTypes/qml_service_error.h>
#include <TorvikRuntimeLib/CommonTypes/qml_sync_capabilities.h>
#include <TorvikRuntimeLib/CommonTypes/qml_table.h>
#include <TorvikRuntimeLib/CommonTypes/qml_table_data_source.h>
#include <TorvikRuntimeLib/CommonTypes/qml_tile_info.h>
#include <TorvikRuntimeLib/CommonTypes/qml_time_extent.h>
#include <TorvikRuntimeLib/CommonTypes/qml_time_info.h>
#include <TorvikRuntimeLib/CommonTypes/qml_time_options.h>
#include <TorvikRuntimeLib/CommonTypes/qml_time_reference.h>
#include <TorvikRuntimeLib/CommonTypes/qml_user_credentials.h>
#include <TorvikRuntimeLib/Features/qml_domain.h>
#include <TorvikRuntimeLib/Features/qml_feature.h>
#include <TorvikRuntimeLib/Features/qml_feature_edit_error.h>
#include <TorvikRuntimeLib/Features/qml_feature_iterator.h>
#include <TorvikRuntimeLib/Features/qml_feature_result.h>
#include <TorvikRuntimeLib/Features/qml_feature_set.h>
#include <TorvikRuntimeLib/Features/qml_feature_table.h>
#include <TorvikRuntimeLib/Features/qml_feature_template.h>
#include <TorvikRuntimeLib/Features/qml_feature_type.h>
#include <TorvikRuntimeLib/Features/qml_field.h>
#include <TorvikRuntimeLib/Features/qml_out_statistics.h>
#include <TorvikRuntimeLib/Geodatabase/qml_geodatabase.h>
#include <TorvikRuntimeLib/Geodatabase/qml_geodatabase_attachment.h>
#include <TorvikRuntimeLib/Geodatabase/qml_geodatabase_edit_error.h>
#include <TorvikRuntimeLib/Geodatabase/qml_geodatabase_feature.h>
#include <TorvikRuntimeLib/Geodatabase/qml_geodatabase_feature_service_table.h>
#include <TorvikRuntimeLib/Geodatabase/qml_geodatabase_feature_table.h>
#include <TorvikRuntimeLib/Geodatabase/qml_geodatabase_feature_table_iterator.h>
#include <TorvikRuntimeLib/Geodatabase/qml_geodatabase_feature_table_edit_errors.h>
#include <TorvikRuntimeLib/Geodatabase/qml_geodatabase_sync_status_info.h>
#include <TorvikRuntimeLib/Geodatabase/qml_geodatabase_sync_task.h>
#include <TorvikRuntimeLib/Geodatabase/qml_generate_geodatabase_parameters.h>
#include <TorvikRuntimeLib/Geodatabase/qml_layer_query.h>
#include <TorvikRuntimeLib/Geodatabase/qml_layer_sync_info.h>
#include <TorvikRuntimeLib/Geodatabase/qml_relationship.h>
#include <TorvikRuntimeLib/Geodatabase/qml_sync_geodatabase_parameters.h>
#include <TorvikRuntimeLib/Geometry/qml_angular_unit.h>
#include <TorvikRuntimeLib/Geometry/qml_area_unit.h>
#include <TorvikRuntimeLib/Geometry/qml_coordinate_conversion.h>
#include <TorvikRuntimeLib/Geometry/qml_envelope.h>
#include <TorvikRuntimeLib/Geometry/qml_geodesic_distance_result.h>
#include <TorvikRuntimeLib/Geometry/qml_geodesic_ellipse_parameters.h>
#include <TorvikRuntimeLib/Geometry/qml_geodesic_sector_parameters.h>
#include <TorvikRuntimeLib/Geometry/qml_geometry.h>
#include <TorvikRuntimeLib/Geometry/qml_geometry_engine.h>
#include <TorvikRuntimeLib/Geometry/qml_line.h>
#include <TorvikRuntimeLib/Geometry/qml_linear_unit.h>
#include <TorvikRuntimeLib/Geometry/qml_multi_point.h>
#include <TorvikRuntimeLib/Geometry/qml_point.h>
#include <TorvikRuntimeLib/Geometry/qml_polygon.h>
#include <TorvikRuntimeLib/Geometry/qml_polyline.h>
#include <TorvikRuntimeLib/Geometry/qml_proximity_2d_result.h>
#include <TorvikRuntimeLib/Geometry/qml_spatial_reference.h>
#include <TorvikRuntimeLib/Layers/qml_dynamic_layer.h>
#include <TorvikRuntimeLib/Layers/qml_feature_layer.h>
#include <TorvikRuntimeLib/Layers/qml_group_layer.h>
#include <TorvikRuntimeLib/Layers/qml_graphics_layer.h>
#include <TorvikRuntimeLib/Layers/qml_open_street_map_layer.h>
#include <TorvikRuntimeLib/Layers/qml_position_layer.h>
#include <TorvikRuntimeLib/Layers/qml_torvik_dynamic_map_service_layer.h>
#include <TorvikRuntimeLib/Layers/qml_torvik_feature_layer.h>
#include <TorvikRuntimeLib/Layers/qml_torvik_image_service_layer.h>
#include <TorvikRuntimeLib/Layers/qml_torvik_local_tiled_layer.h>
#include <TorvikRuntimeLib/Layers/qml_torvik_tiled_map_service_layer.h>
#include <TorvikRuntimeLib/Layers/qml_wms_dynamic_map_service_layer.h>
#include <TorvikRuntimeLib/Map/qml_grid.h>
#include <TorvikRuntimeLib/Map/qml_position_display.h>
#include <TorvikRuntimeLib/Map/qml_map.h>
#include <TorvikRuntimeLib/Map/qml_resolution_list.h>
#include <TorvikRuntimeLib/Models/qml_geodatabase_attachment_model.h>
#include <TorvikRuntimeLib/Symbology/qml_class_break_info.h>
#include <TorvikRuntimeLib/Symbology/qml_class_breaks_renderer.h>
#include <TorvikRuntimeLib/Symbology/qml_picture_marker_symbol.h>
#include <TorvikRuntimeLib/Symbology/qml_renderer.h>
#include <TorvikRuntimeLib/Symbology/qml_simple_fill_symbol.h>
#include <TorvikRuntimeLib/Symbology/qml_simple_line_symbol.h>
#include <TorvikRuntimeLib/Symbology/qml_simple_marker_symbol.h>
#include <TorvikRuntimeLib/Symbology/qml_simple_renderer.h>
#include <TorvikRuntimeLib/Symbology/qml_symbol.h>
#include <TorvikRuntimeLib/Symbology/qml_symbol_image.h>
#include <TorvikRuntimeLib/Symbology/qml_text_symbol.h>
#include <TorvikRuntimeLib/Symbology/qml_unique_value_info.h>
#include <TorvikRuntimeLib/Symbology/qml_unique_value_renderer.h>
#include <TorvikRuntimeLib/TN/qml_attribute_parameter_value.h>
#include <TorvikRuntimeLib/TN/qml_closest_facility_task.h>
#include <TorvikRuntimeLib/TN/qml_closest_facility_task_parameters.h>
#include <TorvikRuntimeLib/TN/qml_local_route_task_parameters.h>
#include <TorvikRuntimeLib/TN/qml_network_description.h>
#include <TorvikRuntimeLib/TN/qml_route_task.h>
#include <TorvikRuntimeLib/TN/qml_route_task_parameters.h>
#include <TorvikRuntimeLib/TN/qml_route_values.h>
#include <TorvikRuntimeLib/TN/qml_service_area_task.h>
#include <TorvikRuntimeLib/TN/qml_service_area_task_parameters.h>
#include <TorvikRuntimeLib/TN/qml_stop_graphic.h>
#include <TorvikRuntimeLib/TN/qml_tn_features.h>
#include <TorvikRuntimeLib/TN/qml_tn_results.h>
#include <TorvikRuntimeLib/Tasks/qml_export_tile_cache_parameters.h>
#include <TorvikRuntimeLib/Tasks/qml_export_tile_cache_status.h>
#include <TorvikRuntimeLib/Tasks/qml_export_tile_cache_task.h>
#include <TorvikRuntimeLib/Portal/qml_portal.h>
#include <TorvikRuntimeLib/Portal/qml_portal_content_operations.h>
#include <TorvikRuntimeLib/Portal/qml_portal_downloads.h>
#include <TorvikRuntimeLib/Portal/qml_portal_parameters.h>
#include <TorvikRuntimeLib/Portal/qml_portal_search.h>
#include <TorvikRuntimeLib/Portal/qml_portal_task.h>
#include <TorvikRuntimeLib/Portal/qml_portal_values.h>
#include <TorvikRuntimeLib/Geocode/qml_locator.h>
#include <TorvikRuntimeLib/Geocode/qml_locator_values.h>
#include <TorvikRuntimeLib/Tasks/qml_find_parameters.h>
#include <TorvikRuntimeLib/Tasks/qml_find_result.h>
#include <TorvikRuntimeLib/Tasks/qml_find_task.h>
#include <TorvikRuntimeLib/Tasks/qml_identify_parameters.h>
#include <TorvikRuntimeLib/Tasks/qml_identify_result.h>
#include <TorvikRuntimeLib/Tasks/qml_identify_task.h>
#include <TorvikRuntimeLib/Tasks/qml_query_related_records_parameters.h>
#include <TorvikRuntimeLib/Tasks/qml_related_record_group.h>
#include <TorvikRuntimeLib/Tasks/qml_query_task.h>
#include <TorvikRuntimeLib/Tasks/qml_service_info_task.h>
#include <TorvikRuntimeLib/Tasks/qml_spatial_filter.h>

#include <QQmlEngine>
#include <QString>

namespace Qml_registration {
namespace {

constexpr int major_version = 10;
// Each type is introduced at this minor number, whichever row it comes from. A type meant to
// appear only from a later minor version could not take the shared constant; it would need a
// registration function of its own that passes another number. Raising the constant itself moves
// all the types at once, so documents that import 10.26 would lose them together.
constexpr int minor_version = 26;

// Builds the text that QML reports when a document tries to instantiate a type registered as
// uncreatable. Both uncreatable and enums_holder take it from here, so the wording is the same for
// classes and for the enum holder. It works from the QML name and not the C++ class name: the row
// for QmlGrid yields "MapGrid" in the message, which is the name the QML author typed.
QString reason_for(const char* qml_name)
{
  // The placeholder %1 is replaced by the name, so "Geometry" gives "The Torvik type Geometry is
  // not creatable". fromLatin1 maps each byte to one character, which is exact for the plain ASCII
  // names in the table; a name holding UTF-8 sequences would come out garbled. The result is a
  // QString returned by value, so it does not depend on the lifetime of the name.
  return QStringLiteral("The Torvik type %1 is not creatable").arg(QString::fromLatin1(qml_name));
}

// Registers T so that QML can write it as an element. Each instantiation is an ordinary function
// taking the module and the name, which is what lets &creatable<QmlPoint> sit in a table row
// beside functions that are not templates. Qt builds the object itself, through a class it derives
// from T, so T must be a QObject type with an accessible default constructor and no pure virtual
// methods left. A class that does not meet this fails to compile where the table names it.
template <typename T>
void creatable(const char* uri, const char* qml_name)
{
  // T supplies the C++ side and qml_name the QML side, and the two need not resemble each other.
  // Qt refuses element names that do not begin with an upper-case letter, so a new row has to
  // respect that. The type id returned by Qt is not kept: the table and its readers identify a
  // type by its name.
  qmlRegisterType<T>(uri, major_version, minor_version, qml_name);
}

// Registers T under a name that QML can use but not instantiate. The name still works as a
// property type, in a cast or type check, and for reaching enums declared in T, which is what base
// classes such as QmlGeometry and objects handed out by C++ need. As Qt does not construct T here,
// T may be abstract or may lack a default constructor; changing such a row to creatable puts those
// demands on the class.
template <typename T>
void uncreatable(const char* uri, const char* qml_name)
{
  // The reason is composed once for each type, at registration, and Qt holds on to it until a
  // document tries to create the type. The same qml_name goes in twice, first as the name to
  // register and then inside the message, so the two cannot drift apart when a row is renamed.
  qmlRegisterUncreatableType<T>(uri, major_version, minor_version, qml_name, reason_for(qml_name));
}

// Exposes the enums of QmlEnums under one QML name, so that a document reads a value as Enums
// followed by the enumerator. It is not a template because it registers a meta object and not a
// C++ type, which also works when the holder is a namespace or a gadget and not a QObject. Its
// signature matches the other registration functions, so the table can hold its address like
// theirs. Only enums declared to Qt's meta-object system, for example with Q_ENUM or Q_ENUM_NS,
// are visible this way.
void enums_holder(const char* uri, const char* qml_name)
{
  // The meta object is the source of the enumerators and has static storage, so it outlives the
  // registration that refers to it. Adding an enumerator to an enum already declared there makes
  // it readable from QML with no change in this function or in the table. An attempt to write
  // Enums as an element gets the message "The Torvik type Enums is not creatable".
  qmlRegisterUncreatableMetaObject(QmlEnums::staticMetaObject, uri, major_version, minor_version, qml_name,
                                   reason_for(qml_name));
}

// The row that follows the singleton registers nothing: an uncreatable type
// of the same name registered after the singleton hides it from QML
// ("TorvikRuntime.version" would read undefined). The singleton's
// registration already makes the type known to QML, and it is not creatable.
void runtime_type_behind_the_singleton(const char*, const char*) {}

// Registers the runtime object as a QML singleton, which documents use by name without creating
// it. It stands apart from the two templates because a singleton needs a provider function as well
// as a type. The QML name still arrives from the table, while the class and the provider are fixed
// here, so putting this function in another row would publish the same runtime class under a
// second name.
void runtime_singleton(const char* uri, const char* qml_name)
{
  // Registration only stores the provider's address and constructs nothing. The engine calls the
  // provider when QML first needs the singleton and then keeps that result, so a program with two
  // engines gets two provider calls. Unless C++ ownership has been set on the returned object, the
  // engine owns it and deletes it with itself; anything changed in the provider has to respect
  // that. The template argument tells Qt which properties, methods and enums the name offers.
  qmlRegisterSingletonType<QmlTorvikRuntime>(uri, major_version, minor_version, qml_name,
                                             &QmlUtils::torvikRuntimeProvider);
}

// Each row holds the QML name, its kind and the function that registers it. The kind is only data
// for readers of the table: register_all does not look at it, so a row's kind and function must be
// changed together. The trailing numbers count from 1, so row 3 is table[2], and inserting a row
// shifts all later numbers. The QML name can differ from the class name without its prefix:
// QmlObject is "RuntimeObject", QmlError is "RuntimeError" and QmlGrid is "MapGrid", whereas
// QmlObjectFactory::typeName would give "Object", "Error" and "Grid" for them.
const Row table[] = {
    {"RuntimeObject", Kind::uncreatable, &uncreatable<QmlObject>},                  // 1 QmlObject
    {"Enums", Kind::uncreatable, &enums_holder},                                    // 2 QmlEnums
    {"TorvikRuntime", Kind::singleton, &runtime_singleton},                         // 3 QmlTorvikRuntime
    {"TorvikRuntime", Kind::uncreatable, &runtime_type_behind_the_singleton},       // 4 QmlTorvikRuntime
    {"IdentityManager", Kind::uncreatable, &uncreatable<QmlIdentityManager>},       // 5 QmlIdentityManager
    {"RuntimeError", Kind::uncreatable, &uncreatable<QmlError>},                    // 6 QmlError
    {"UserCredentials", Kind::creatable, &creatable<QmlUserCredentials>},           // 7 QmlUserCredentials
    {"Query", Kind::creatable, &creatable<QmlQuery>},                               // 8 QmlQuery
    {"LOD", Kind::creatable, &creatable<QmlLOD>},                                   // 9 QmlLOD
    {"TimeInfo", Kind::creatable, &creatable<QmlTimeInfo>},                         // 10 QmlTimeInfo
    {"TileInfo", Kind::creatable, &creatable<QmlTileInfo>},                         // 11 QmlTileInfo
    {"TimeExtent", Kind::creatable, &creatable<QmlTimeExtent>},                     // 12 QmlTimeExtent
    {"Table", Kind::uncreatable, &uncreatable<QmlTable>},                           // 13 QmlTable
    {"FeatureLayerInfo", Kind::uncreatable, &uncreatable<QmlFeatureLayerInfo>},     // 14 QmlFeatureLayerInfo
    {"FeatureServiceInfo", Kind::creatable, &creatable<QmlFeatureServiceInfo>},     // 15 QmlFeatureServiceInfo
    {"EditorTrackingInfo", Kind::uncreatable, &uncreatable<QmlEditorTrackingInfo>}, // 16 QmlEditorTrackingInfo
    {"SyncCapabilities", Kind::uncreatable, &uncreatable<QmlSyncCapabilities>},     // 17 QmlSyncCapabilities
    {"MapServiceInfo", Kind::creatable, &creatable<QmlMapServiceInfo>},             // 18 QmlMapServiceInfo
    {"MapServiceLayerInfo", Kind::creatable, &creatable<QmlMapServiceLayerInfo>},   // 19 QmlMapServiceLayerInfo
    {"ServiceError", Kind::creatable, &creatable<QmlServiceError>},                 // 20 QmlServiceError
    {"EditCapabilities", Kind::creatable, &creatable<QmlEditCapabilities>},         // 21 QmlEditCapabilities
    {"EditFieldsInfo", Kind::creatable, &creatable<QmlEditFieldsInfo>},             // 22 QmlEditFieldsInfo
    {"EditInfo", Kind::creatable, &creatable<QmlEditInfo>},                         // 23 QmlEditInfo
    {"OwnershipBasedAccessControlForFeatures", Kind::creatable,
     &creatable<QmlOwnershipBasedAccessControlForFeatures>},            // 24 QmlOwnershipBasedAccessControlForFeatures
    {"ResolutionList", Kind::creatable, &creatable<QmlResolutionList>}, // 25 QmlResolutionList
    {"TimeOptions", Kind::creatable, &creatable<QmlTimeOptions>},       // 26 QmlTimeOptions
    {"TimeReference", Kind::creatable, &creatable<QmlTimeReference>},   // 27 QmlTimeReference
    {"LayerInfo", Kind::creatable, &creatable<QmlLayerInfo>},           // 28 QmlLayerInfo
    {"LayerRelationship", Kind::creatable, &creatable<QmlLayerRelationship>},           // 29 QmlLayerRelationship
    {"DynamicLayerInfo", Kind::creatable, &creatable<QmlDynamicLayerInfo>},             // 30 QmlDynamicLayerInfo
    {"LayerTimeOptions", Kind::creatable, &creatable<QmlLayerTimeOptions>},             // 31 QmlLayerTimeOptions
    {"DrawingInfo", Kind::creatable, &creatable<QmlDrawingInfo>},                       // 32 QmlDrawingInfo
    {"LabelingInfo", Kind::creatable, &creatable<QmlLabelingInfo>},                     // 33 QmlLabelingInfo
    {"OAuthClientInfo", Kind::creatable, &creatable<QmlOAuthClientInfo>},               // 34 QmlOAuthClientInfo
    {"GeometryEngine", Kind::uncreatable, &uncreatable<QmlGeometryEngine>},             // 35 QmlGeometryEngine
    {"CoordinateConversion", Kind::uncreatable, &uncreatable<QmlCoordinateConversion>}, // 36 QmlCoordinateConversion
    {"Unit", Kind::uncreatable, &uncreatable<QmlUnit>},                                 // 37 QmlUnit
    {"AngularUnit", Kind::creatable, &creatable<QmlAngularUnit>},                       // 38 QmlAngularUnit
    {"AreaUnit", Kind::creatable, &creatable<QmlAreaUnit>},                             // 39 QmlAreaUnit
    {"LinearUnit", Kind::creatable, &creatable<QmlLinearUnit>},                         // 40 QmlLinearUnit
    {"SpatialReference", Kind::creatable, &creatable<QmlSpatialReference>},             // 41 QmlSpatialReference
    {"Geometry", Kind::uncreatable, &uncreatable<QmlGeometry>},                         // 42 QmlGeometry
    {"MultiPath", Kind::uncreatable, &uncreatable<QmlMultiPath>},                       // 43 QmlMultiPath
    {"Segment", Kind::uncreatable, &uncreatable<QmlSegment>},                           // 44 QmlSegment
    {"Envelope", Kind::creatable, &creatable<QmlEnvelope>},                             // 45 QmlEnvelope
    {"Point", Kind::creatable, &creatable<QmlPoint>},                                   // 46 QmlPoint
    {"MultiPoint", Kind::creatable, &creatable<QmlMultiPoint>},                         // 47 QmlMultiPoint
    {"Polyline", Kind::creatable, &creatable<QmlPolyline>},                             // 48 QmlPolyline
    {"Polygon", Kind::creatable, &creatable<QmlPolygon>},                               // 49 QmlPolygon
    {"Line", Kind::creatable, &creatable<QmlLine>},                                     // 50 QmlLine
    {"Proximity2DResult", Kind::creatable, &creatable<QmlProximity2DResult>},           // 51 QmlProximity2DResult
    {"GeodesicSectorParameters", Kind::creatable,
     &creatable<QmlGeodesicSectorParameters>}, // 52 QmlGeodesicSectorParameters
    {"GeodesicEllipseParameters", Kind::creatable,
     &creatable<QmlGeodesicEllipseParameters>}, // 53 QmlGeodesicEllipseParameters
    {"GeodesicDistanceResult", Kind::creatable, &creatable<QmlGeodesicDistanceResult>}, // 54 QmlGeodesicDistanceResult
    {"Domain", Kind::uncreatable, &uncreatable<QmlDomain>},                             // 55 QmlDomain
    {"CodedValueDomain", Kind::creatable, &creatable<QmlCodedValueDomain>},             // 56 QmlCodedValueDomain
    {"RangeDomain", Kind::creatable, &creatable<QmlRangeDomain>},                       // 57 QmlRangeDomain
    {"InheritedDomain", Kind::creatable, &creatable<QmlInheritedDomain>},               // 58 QmlInheritedDomain
    {"Field", Kind::creatable, &creatable<QmlField>},                                   // 59 QmlField
    {"Feature", Kind::creatable, &creatable<QmlFeature>},                               // 60 QmlFeature
    {"FeatureSet", Kind::creatable, &creatable<QmlFeatureSet>},                         // 61 QmlFeatureSet
    {"FeatureResult", Kind::creatable, &creatable<QmlFeatureResult>},                   // 62 QmlFeatureResult
    {"FeatureIterator", Kind::uncreatable, &uncreatable<QmlFeatureIterator>},           // 63 QmlFeatureIterator
    {"FeatureTableIterator", Kind::uncreatable, &uncreatable<QmlFeatureTableIterator>}, // 64 QmlFeatureTableIterator
    {"AggregateFeatureIterator", Kind::creatable,
     &creatable<QmlAggregateFeatureIterator>},                                        // 65 QmlAggregateFeatureIterator
    {"FeatureQueryIterator", Kind::creatable, &creatable<QmlFeatureQueryIterator>},   // 66 QmlFeatureQueryIterator
    {"FeatureTemplate", Kind::creatable, &creatable<QmlFeatureTemplate>},             // 67 QmlFeatureTemplate
    {"FeatureType", Kind::creatable, &creatable<QmlFeatureType>},                     // 68 QmlFeatureType
    {"FeatureEditError", Kind::creatable, &creatable<QmlFeatureEditError>},           // 69 QmlFeatureEditError
    {"Graphic", Kind::creatable, &creatable<QmlGraphic>},                             // 70 QmlGraphic
    {"FeatureTable", Kind::uncreatable, &uncreatable<QmlFeatureTable>},               // 71 QmlFeatureTable
    {"Symbol", Kind::uncreatable, &uncreatable<QmlSymbol>},                           // 72 QmlSymbol
    {"SymbolImage", Kind::uncreatable, &uncreatable<QmlSymbolImage>},                 // 73 QmlSymbolImage
    {"MarkerSymbol", Kind::uncreatable, &uncreatable<QmlMarkerSymbol>},               // 74 QmlMarkerSymbol
    {"LineSymbol", Kind::uncreatable, &uncreatable<QmlLineSymbol>},                   // 75 QmlLineSymbol
    {"FillSymbol", Kind::uncreatable, &uncreatable<QmlFillSymbol>},                   // 76 QmlFillSymbol
    {"SimpleMarkerSymbol", Kind::creatable, &creatable<QmlSimpleMarkerSymbol>},       // 77 QmlSimpleMarkerSymbol
    {"PictureMarkerSymbol", Kind::creatable, &creatable<QmlPictureMarkerSymbol>},     // 78 QmlPictureMarkerSymbol
    {"TextSymbol", Kind::creatable, &creatable<QmlTextSymbol>},                       // 79 QmlTextSymbol
    {"SimpleLineSymbol", Kind::creatable, &creatable<QmlSimpleLineSymbol>},           // 80 QmlSimpleLineSymbol
    {"SimpleFillSymbol", Kind::creatable, &creatable<QmlSimpleFillSymbol>},           // 81 QmlSimpleFillSymbol
    {"Renderer", Kind::uncreatable, &uncreatable<QmlRenderer>},                       // 82 QmlRenderer
    {"ClassBreakInfo", Kind::creatable, &creatable<QmlClassBreakInfo>},               // 83 QmlClassBreakInfo
    {"ClassBreaksRenderer", Kind::creatable, &creatable<QmlClassBreaksRenderer>},     // 84 QmlClassBreaksRenderer
    {"SimpleRenderer", Kind::creatable, &creatable<QmlSimpleRenderer>},               // 85 QmlSimpleRenderer
    {"UniqueValueInfo", Kind::creatable, &creatable<QmlUniqueValueInfo>},             // 86 QmlUniqueValueInfo
    {"UniqueValueRenderer", Kind::creatable, &creatable<QmlUniqueValueRenderer>},     // 87 QmlUniqueValueRenderer
    {"Map", Kind::creatable, &creatable<QmlMap>},                                     // 88 QmlMap
    {"MapGrid", Kind::uncreatable, &uncreatable<QmlGrid>},                            // 89 QmlGrid
    {"PositionDisplay", Kind::uncreatable, &uncreatable<QmlPositionDisplay>},         // 90 QmlPositionDisplay
    {"InputEvent", Kind::uncreatable, &uncreatable<QmlInputEvent>},                   // 91 QmlInputEvent
    {"MouseEvent", Kind::uncreatable, &uncreatable<QmlMouseEvent>},                   // 92 QmlMouseEvent
    {"WheelEvent", Kind::uncreatable, &uncreatable<QmlWheelEvent>},                   // 93 QmlWheelEvent
    {"KeyEvent", Kind::uncreatable, &uncreatable<QmlKeyEvent>},                       // 94 QmlKeyEvent
    {"Layer", Kind::uncreatable, &uncreatable<QmlLayer>},                             // 95 QmlLayer
    {"GroupLayerBase", Kind::uncreatable, &uncreatable<QmlGroupLayerBase>},           // 96 QmlGroupLayerBase
    {"TiledMapServiceLayer", Kind::creatable, &creatable<QmlTiledMapServiceLayer>},   // 97 QmlTiledMapServiceLayer
    {"DynamicLayer", Kind::uncreatable, &uncreatable<QmlDynamicLayer>},               // 98 QmlDynamicLayer
    {"GraphicsLayer", Kind::creatable, &creatable<QmlGraphicsLayer>},                 // 99 QmlGraphicsLayer
    {"TorvikLocalTiledLayer", Kind::creatable, &creatable<QmlTorvikLocalTiledLayer>}, // 100 QmlTorvikLocalTiledLayer
    {"TorvikTiledMapServiceLayer", Kind::creatable,
     &creatable<QmlTorvikTiledMapServiceLayer>},                                // 101 QmlTorvikTiledMapServiceLayer
    {"OpenStreetMapLayer", Kind::creatable, &creatable<QmlOpenStreetMapLayer>}, // 102 QmlOpenStreetMapLayer
    {"GroupLayer", Kind::creatable, &creatable<QmlGroupLayer>},                 // 103 QmlGroupLayer
    {"FeatureLayer", Kind::creatable, &creatable<QmlFeatureLayer>},             // 104 QmlFeatureLayer
    {"TorvikDynamicMapServiceLayer", Kind::creatable,
     &creatable<QmlTorvikDynamicMapServiceLayer>}, // 105 QmlTorvikDynamicMapServiceLayer
    {"TorvikImageServiceLayer", Kind::creatable,
     &creatable<QmlTorvikImageServiceLayer>},                                   // 106 QmlTorvikImageServiceLayer
    {"TorvikFeatureLayer", Kind::creatable, &creatable<QmlTorvikFeatureLayer>}, // 107 QmlTorvikFeatureLayer
    {"WmsDynamicMapServiceLayer", Kind::creatable,
     &creatable<QmlWmsDynamicMapServiceLayer>},                                     // 108 QmlWmsDynamicMapServiceLayer
    {"PositionLayer", Kind::creatable, &creatable<QmlPositionLayer>},               // 109 QmlPositionLayer
    {"LayerSource", Kind::uncreatable, &uncreatable<QmlLayerSource>},               // 110 QmlLayerSource
    {"LayerDataSource", Kind::creatable, &creatable<QmlLayerDataSource>},           // 111 QmlLayerDataSource
    {"LayerMapSource", Kind::creatable, &creatable<QmlLayerMapSource>},             // 112 QmlLayerMapSource
    {"DataSource", Kind::uncreatable, &uncreatable<QmlDataSource>},                 // 113 QmlDataSource
    {"JoinTableDataSource", Kind::creatable, &creatable<QmlJoinTableDataSource>},   // 114 QmlJoinTableDataSource
    {"QueryTableDataSource", Kind::creatable, &creatable<QmlQueryTableDataSource>}, // 115 QmlQueryTableDataSource
    {"TableDataSource", Kind::creatable, &creatable<QmlTableDataSource>},           // 116 QmlTableDataSource
    {"LayerLegendInfo", Kind::uncreatable, &uncreatable<QmlLayerLegendInfo>},       // 117 QmlLayerLegendInfo
    {"LegendItemInfo", Kind::uncreatable, &uncreatable<QmlLegendItemInfo>},         // 118 QmlLegendItemInfo
    {"Geodatabase", Kind::creatable, &creatable<QmlGeodatabase>},                   // 119 QmlGeodatabase
    {"GeodatabaseAttachment", Kind::creatable, &creatable<QmlGeodatabaseAttachment>}, // 120 QmlGeodatabaseAttachment
    {"GeodatabaseFeature", Kind::creatable, &creatable<QmlGeodatabaseFeature>},       // 121 QmlGeodatabaseFeature
    {"GeodatabaseFeatureTable", Kind::creatable,
     &creatable<QmlGeodatabaseFeatureTable>}, // 122 QmlGeodatabaseFeatureTable
    {"GeodatabaseFeatureServiceTable", Kind::creatable,
     &creatable<QmlGeodatabaseFeatureServiceTable>}, // 123 QmlGeodatabaseFeatureServiceTable
    {"GeodatabaseSyncTask", Kind::creatable, &creatable<QmlGeodatabaseSyncTask>}, // 124 QmlGeodatabaseSyncTask
    {"GeodatabaseSyncStatusInfo", Kind::creatable,
     &creatable<QmlGeodatabaseSyncStatusInfo>}, // 125 QmlGeodatabaseSyncStatusInfo
    {"GenerateGeodatabaseParameters", Kind::creatable,
     &creatable<QmlGenerateGeodatabaseParameters>},             // 126 QmlGenerateGeodatabaseParameters
    {"LayerQuery", Kind::creatable, &creatable<QmlLayerQuery>}, // 127 QmlLayerQuery
    {"SyncGeodatabaseParameters", Kind::creatable,
     &creatable<QmlSyncGeodatabaseParameters>},                       // 128 QmlSyncGeodatabaseParameters
    {"LayerSyncInfo", Kind::creatable, &creatable<QmlLayerSyncInfo>}, // 129 QmlLayerSyncInfo
    {"Relationship", Kind::creatable, &creatable<QmlRelationship>},   // 130 QmlRelationship
    {"GeodatabaseFeatureTableIterator", Kind::creatable,
     &creatable<QmlGeodatabaseFeatureTableIterator>}, // 131 QmlGeodatabaseFeatureTableIterator
    {"GeodatabaseEditError", Kind::uncreatable, &uncreatable<QmlGeodatabaseEditError>}, // 132 QmlGeodatabaseEditError
    {"AttachmentEditResult", Kind::uncreatable, &uncreatable<QmlAttachmentEditResult>}, // 133 QmlAttachmentEditResult
    {"GeodatabaseFeatureTableEditErrors", Kind::uncreatable,
     &uncreatable<QmlGeodatabaseFeatureTableEditErrors>},     // 134 QmlGeodatabaseFeatureTableEditErrors
    {"QueryTask", Kind::creatable, &creatable<QmlQueryTask>}, // 135 QmlQueryTask
    {"ExportTileCacheTask", Kind::creatable, &creatable<QmlExportTileCacheTask>}, // 136 QmlExportTileCacheTask
    {"ExportTileCacheParameters", Kind::creatable,
     &creatable<QmlExportTileCacheParameters>}, // 137 QmlExportTileCacheParameters
    {"ExportTileCacheStatus", Kind::uncreatable,
     &uncreatable<QmlExportTileCacheStatus>},                                   // 138 QmlExportTileCacheStatus
    {"IdentifyResult", Kind::creatable, &creatable<QmlIdentifyResult>},         // 139 QmlIdentifyResult
    {"IdentifyParameters", Kind::creatable, &creatable<QmlIdentifyParameters>}, // 140 QmlIdentifyParameters
    {"IdentifyTask", Kind::creatable, &creatable<QmlIdentifyTask>},             // 141 QmlIdentifyTask
    {"FindResult", Kind::creatable, &creatable<QmlFindResult>},                 // 142 QmlFindResult
    {"FindParameters", Kind::creatable, &creatable<QmlFindParameters>},         // 143 QmlFindParameters
    {"FindTask", Kind::creatable, &creatable<QmlFindTask>},                     // 144 QmlFindTask
    {"SpatialFilter", Kind::creatable, &creatable<QmlSpatialFilter>},           // 145 QmlSpatialFilter
    {"ServiceInfoTask", Kind::creatable, &creatable<QmlServiceInfoTask>},       // 146 QmlServiceInfoTask
    {"RelatedRecordSet", Kind::creatable, &creatable<QmlRelatedRecordSet>},     // 147 QmlRelatedRecordSet
    {"RelatedRecordGroup", Kind::creatable, &creatable<QmlRelatedRecordGroup>}, // 148 QmlRelatedRecordGroup
    {"QueryRelatedRecordsParameters", Kind::creatable,
     &creatable<QmlQueryRelatedRecordsParameters>},                         // 149 QmlQueryRelatedRecordsParameters
    {"OutStatistics", Kind::creatable, &creatable<QmlOutStatistics>},       // 150 QmlOutStatistics
    {"Locator", Kind::uncreatable, &uncreatable<QmlLocator>},               // 151 QmlLocator
    {"LocalLocator", Kind::creatable, &creatable<QmlLocalLocator>},         // 152 QmlLocalLocator
    {"ServiceLocator", Kind::creatable, &creatable<QmlServiceLocator>},     // 153 QmlServiceLocator
    {"LocatorFieldInfo", Kind::creatable, &creatable<QmlLocatorFieldInfo>}, // 154 QmlLocatorFieldInfo
    {"LocatorSettings", Kind::creatable, &creatable<QmlLocatorSettings>},   // 155 QmlLocatorSettings
    {"LocatorFindParameters", Kind::creatable, &creatable<QmlLocatorFindParameters>}, // 156 QmlLocatorFindParameters
    {"LocatorGeocodeResult", Kind::creatable, &creatable<QmlLocatorGeocodeResult>},   // 157 QmlLocatorGeocodeResult
    {"LocatorReverseGeocodeResult", Kind::creatable,
     &creatable<QmlLocatorReverseGeocodeResult>},                               // 158 QmlLocatorReverseGeocodeResult
    {"BatchGeocodeResult", Kind::creatable, &creatable<QmlBatchGeocodeResult>}, // 159 QmlBatchGeocodeResult
    {"LocatorServiceInfo", Kind::creatable, &creatable<QmlLocatorServiceInfo>}, // 160 QmlLocatorServiceInfo
    {"TNMessage", Kind::creatable, &creatable<QmlTNMessage>},                   // 161 QmlTNMessage
    {"TNResult", Kind::uncreatable, &uncreatable<QmlTNResult>},                 // 162 QmlTNResult
    {"RoutingResult", Kind::creatable, &creatable<QmlRoutingResult>},           // 163 QmlRoutingResult
    {"ClosestFacilityResult", Kind::creatable, &creatable<QmlClosestFacilityResult>}, // 164 QmlClosestFacilityResult
    {"ServiceAreaResult", Kind::creatable, &creatable<QmlServiceAreaResult>},         // 165 QmlServiceAreaResult
    {"DirectionsString", Kind::creatable, &creatable<QmlDirectionsString>},           // 166 QmlDirectionsString
    {"DirectionsEvent", Kind::creatable, &creatable<QmlDirectionsEvent>},             // 167 QmlDirectionsEvent
    {"RoutingDirection", Kind::creatable, &creatable<QmlRoutingDirection>},           // 168 QmlRoutingDirection
    {"Route", Kind::creatable, &creatable<QmlRoute>},                                 // 169 QmlRoute
    {"AttributeParameter", Kind::creatable, &creatable<QmlAttributeParameter>},       // 170 QmlAttributeParameter
    {"AttributeParameterValue", Kind::creatable,
     &creatable<QmlAttributeParameterValue>},                                         // 171 QmlAttributeParameterValue
    {"CostAttribute", Kind::creatable, &creatable<QmlCostAttribute>},                 // 172 QmlCostAttribute
    {"RestrictionAttribute", Kind::creatable, &creatable<QmlRestrictionAttribute>},   // 173 QmlRestrictionAttribute
    {"NetworkDescription", Kind::creatable, &creatable<QmlNetworkDescription>},       // 174 QmlNetworkDescription
    {"StopGraphic", Kind::creatable, &creatable<QmlStopGraphic>},                     // 175 QmlStopGraphic
    {"SolveCondition", Kind::creatable, &creatable<QmlSolveCondition>},               // 176 QmlSolveCondition
    {"TNFeatures", Kind::uncreatable, &uncreatable<QmlTNFeatures>},                   // 177 QmlTNFeatures
    {"TNFeaturesAsFeature", Kind::creatable, &creatable<QmlTNFeaturesAsFeature>},     // 178 QmlTNFeaturesAsFeature
    {"TNFeaturesAsLayer", Kind::creatable, &creatable<QmlTNFeaturesAsLayer>},         // 179 QmlTNFeaturesAsLayer
    {"TNTaskParameters", Kind::uncreatable, &uncreatable<QmlTNTaskParameters>},       // 180 QmlTNTaskParameters
    {"RouteTaskParameters", Kind::uncreatable, &uncreatable<QmlRouteTaskParameters>}, // 181 QmlRouteTaskParameters
    {"LocalRouteTaskParameters", Kind::creatable,
     &creatable<QmlLocalRouteTaskParameters>}, // 182 QmlLocalRouteTaskParameters
    {"OnlineRouteTaskParameters", Kind::creatable,
     &creatable<QmlOnlineRouteTaskParameters>}, // 183 QmlOnlineRouteTaskParameters
    {"ClosestFacilityTaskParameters", Kind::creatable,
     &creatable<QmlClosestFacilityTaskParameters>}, // 184 QmlClosestFacilityTaskParameters
    {"ServiceAreaTaskParameters", Kind::creatable,
     &creatable<QmlServiceAreaTaskParameters>},                                   // 185 QmlServiceAreaTaskParameters
    {"RouteTask", Kind::uncreatable, &uncreatable<QmlRouteTask>},                 // 186 QmlRouteTask
    {"LocalRouteTask", Kind::creatable, &creatable<QmlLocalRouteTask>},           // 187 QmlLocalRouteTask
    {"OnlineRouteTask", Kind::creatable, &creatable<QmlOnlineRouteTask>},         // 188 QmlOnlineRouteTask
    {"ClosestFacilityTask", Kind::creatable, &creatable<QmlClosestFacilityTask>}, // 189 QmlClosestFacilityTask
    {"ServiceAreaTask", Kind::creatable, &creatable<QmlServiceAreaTask>},         // 190 QmlServiceAreaTask
    {"Portal", Kind::creatable, &creatable<QmlPortal>},                           // 191 QmlPortal
    {"PortalAddItem", Kind::creatable, &creatable<QmlPortalAddItem>},             // 192 QmlPortalAddItem
    {"PortalAddResource", Kind::creatable, &creatable<QmlPortalAddResource>},     // 193 QmlPortalAddResource
    {"PortalAddResourceParameters", Kind::creatable,
     &creatable<QmlPortalAddResourceParameters>},                     // 194 QmlPortalAddResourceParameters
    {"PortalAnalyze", Kind::creatable, &creatable<QmlPortalAnalyze>}, // 195 QmlPortalAnalyze
    {"PortalAnalyzeParameters", Kind::creatable,
     &creatable<QmlPortalAnalyzeParameters>},                               // 196 QmlPortalAnalyzeParameters
    {"PortalDeleteItem", Kind::creatable, &creatable<QmlPortalDeleteItem>}, // 197 QmlPortalDeleteItem
    {"PortalDownloadGroupInfo", Kind::creatable,
     &creatable<QmlPortalDownloadGroupInfo>},                                   // 198 QmlPortalDownloadGroupInfo
    {"PortalDownloadInfo", Kind::creatable, &creatable<QmlPortalDownloadInfo>}, // 199 QmlPortalDownloadInfo
    {"PortalDownloadItemData", Kind::creatable, &creatable<QmlPortalDownloadItemData>}, // 200 QmlPortalDownloadItemData
    {"PortalDownloadItemInfo", Kind::creatable, &creatable<QmlPortalDownloadItemInfo>}, // 201 QmlPortalDownloadItemInfo
    {"PortalDownloadItemThumbnail", Kind::creatable,
     &creatable<QmlPortalDownloadItemThumbnail>}, // 202 QmlPortalDownloadItemThumbnail
    {"PortalDownloadResourceData", Kind::creatable,
     &creatable<QmlPortalDownloadResourceData>}, // 203 QmlPortalDownloadResourceData
    {"PortalDownloadResources", Kind::creatable,
     &creatable<QmlPortalDownloadResources>}, // 204 QmlPortalDownloadResources
    {"PortalDownloadUserContent", Kind::creatable,
     &creatable<QmlPortalDownloadUserContent>}, // 205 QmlPortalDownloadUserContent
    {"PortalDownloadUserInfo", Kind::creatable, &creatable<QmlPortalDownloadUserInfo>}, // 206 QmlPortalDownloadUserInfo
    {"PortalDownloadUserThumbnail", Kind::creatable,
     &creatable<QmlPortalDownloadUserThumbnail>},                               // 207 QmlPortalDownloadUserThumbnail
    {"PortalFolderInfo", Kind::uncreatable, &uncreatable<QmlPortalFolderInfo>}, // 208 QmlPortalFolderInfo
    {"PortalGroupInfo", Kind::uncreatable, &uncreatable<QmlPortalGroupInfo>},   // 209 QmlPortalGroupInfo
    {"PortalInfo", Kind::uncreatable, &uncreatable<QmlPortalInfo>},             // 210 QmlPortalInfo
    {"PortalItemInfo", Kind::creatable, &creatable<QmlPortalItemInfo>},         // 211 QmlPortalItemInfo
    {"PortalProgressInfo", Kind::uncreatable, &uncreatable<QmlPortalProgressInfo>}, // 212 QmlPortalProgressInfo
    {"PortalPublishItem", Kind::creatable, &creatable<QmlPortalPublishItem>},       // 213 QmlPortalPublishItem
    {"PortalPublishItemParameters", Kind::creatable,
     &creatable<QmlPortalPublishItemParameters>}, // 214 QmlPortalPublishItemParameters
    {"PortalRemoveResource", Kind::creatable, &creatable<QmlPortalRemoveResource>},     // 215 QmlPortalRemoveResource
    {"PortalResourceInfo", Kind::uncreatable, &uncreatable<QmlPortalResourceInfo>},     // 216 QmlPortalResourceInfo
    {"PortalRestValue", Kind::creatable, &creatable<QmlPortalRestValue>},               // 217 QmlPortalRestValue
    {"PortalSearchGroups", Kind::creatable, &creatable<QmlPortalSearchGroups>},         // 218 QmlPortalSearchGroups
    {"PortalSearchItems", Kind::creatable, &creatable<QmlPortalSearchItems>},           // 219 QmlPortalSearchItems
    {"PortalSearchUsers", Kind::creatable, &creatable<QmlPortalSearchUsers>},           // 220 QmlPortalSearchUsers
    {"PortalSearchParameters", Kind::creatable, &creatable<QmlPortalSearchParameters>}, // 221 QmlPortalSearchParameters
    {"PortalServiceInfo", Kind::uncreatable, &uncreatable<QmlPortalServiceInfo>},       // 222 QmlPortalServiceInfo
    {"PortalShareItem", Kind::creatable, &creatable<QmlPortalShareItem>},               // 223 QmlPortalShareItem
    {"PortalShareItemParameters", Kind::creatable,
     &creatable<QmlPortalShareItemParameters>},                             // 224 QmlPortalShareItemParameters
    {"PortalTask", Kind::creatable, &creatable<QmlPortalTask>},             // 225 QmlPortalTask
    {"PortalUpdateItem", Kind::creatable, &creatable<QmlPortalUpdateItem>}, // 226 QmlPortalUpdateItem
    {"PortalUserInfo", Kind::uncreatable, &uncreatable<QmlPortalUserInfo>}, // 227 QmlPortalUserInfo
    {"GeodatabaseAttachmentModel", Kind::uncreatable,
     &uncreatable<QmlGeodatabaseAttachmentModel>}, // 228 QmlGeodatabaseAttachmentModel
};

} // namespace

// Gives code outside this file a read-only view of the table, which has internal linkage and
// cannot be named elsewhere. The count is written through the pointer without a test, so the
// caller must pass a valid address. It is computed from the array, so it follows the rows as they
// are added or removed; with the present rows it is 228. It counts rows and not registrations: the
// second "TorvikRuntime" row is included although its function registers nothing, and its non-null
// pointer does not reveal that.
const Row* rows(std::size_t* count)
{
  *count = sizeof(table) / sizeof(table[0]);
  // The array converts to a pointer to its first row, so valid indexes run from 0 to *count - 1,
  // and there is no terminating row to stop at. The size has to be taken in this file, where table
  // is still an array: applied to the returned pointer, the same sizeof division would not give
  // the number of rows. The storage is static, so the pointer stays valid for the rest of the
  // program and the caller must not free it.
  return table;
}

// Publishes the whole module under uri and then registers the enum types with Qt's meta-type
// system. It has to run before an engine loads QML that imports the module, since names are
// resolved while a document is compiled. The uri must be the same text that the import statement
// uses; it is passed unchanged to every row, so the types cannot end up split between modules.
// Failures are not reported to the caller, as the function returns nothing and the ids from Qt are
// dropped.
void register_all(const char* uri)
{
  // Rows run from first to last, which makes the table's order the registration order. A row
  // without a function is skipped, so a name can be listed with a null pointer and still be seen
  // through rows(); at present all rows have one. For example, {"Point", ...} becomes
  // creatable<QmlPoint>(uri, "Point"), which registers Point at 10.26. The third row registers the
  // singleton, and the fourth is called as well but leaves that registration as it was.
  for (const Row& row : table)
    if (row.register_type)
      row.register_type(uri, row.qml_name);
  // From here on, enums are registered by their C++ type name, which is separate from the QML
  // names above. Qt looks types up by this text when it handles a signal or method signature at
  // run time, for instance to copy an argument for a queued connection or to convert a value that
  // QML passes to a method. If a name cannot be resolved, such a call can fail at run time even
  // though the code compiles.
  qRegisterMetaType<QmlEnums::WexoUnit>("QmlEnums::WexoUnit");
  // The string must be spelled as the type appears in signatures, including the QmlEnums::
  // qualifier; "MgrsConversionMode" alone would be a different name to Qt. The compiler checks the
  // template argument but not the string, so a line copied for a new enum needs both halves
  // changed. Otherwise the name of one enum would be tied to the type of another.
  qRegisterMetaType<QmlEnums::MgrsConversionMode>("QmlEnums::MgrsConversionMode");
  // These registrations carry neither uri nor version, because meta types belong to the whole
  // process and not to a QML module. They would be the same whatever module name register_all is
  // given.
  qRegisterMetaType<QmlEnums::UtmConversionMode>("QmlEnums::UtmConversionMode");
  // Registering an enum here does not make its enumerators readable in QML; that comes from the
  // "Enums" row, through the meta object of QmlEnums. A new enum used both by name in QML and as
  // an argument type needs to be declared to the meta object, and may need a line here too.
  qRegisterMetaType<QmlEnums::GarsConversionMode>("QmlEnums::GarsConversionMode");
  // The template argument requires the full definition of the enum, which comes from qml_enums.h;
  // a forward declaration of the holder would not be enough. Removing or renaming an enum there
  // therefore breaks the build at its line here, but the string beside it has to be corrected by
  // hand.
  qRegisterMetaType<QmlEnums::ActionType>("QmlEnums::ActionType");
  // The order among these enum lines does not matter, since each one registers an independent
  // type. The returned ids are not needed, because later lookups go by type or by name.
  qRegisterMetaType<QmlEnums::SelectionMethod>("QmlEnums::SelectionMethod");
  // Repeating a registration with the same type and name gives back the existing id, so this enum
  // block tolerates being run again. New enum registrations can be added after this line, as
  // nothing in the function depends on which one comes last.
  qRegisterMetaType<QmlEnums::MarkerRotationMode>("QmlEnums::MarkerRotationMode");
}

} // namespace Qml_registration
