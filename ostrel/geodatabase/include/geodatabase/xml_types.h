// The vocabulary of the definition documents: root element names and their
// "typens:" type names, the type names of typed values, the texts of the
// field types and the namespaces a stored document declares. Every writer
// and reader of a document takes its names from here, so a stored name
// cannot drift between the side that writes it and the side that reads it.
#pragma once

namespace Wexo_ostrel {
namespace Geodatabase {

namespace Xml_namespaces {
constexpr const char* XSI = "http://www.w3.org/2001/XMLSchema-instance";
constexpr const char* XS = "http://www.w3.org/2001/XMLSchema";
// The one namespace of the definition schema; the same in every document.
constexpr const char* TYPENS = "urn:wexo:gavlin:geodatabase:definitions:1.0";
} // namespace Xml_namespaces

namespace Xml_types {
constexpr const char* XSITYPE = "xsi:type";
constexpr const char* XSI_IS_NIL = "xsi:nil";
constexpr const char* WORKSPACE = "DEWorkspace";
constexpr const char* WORKSPACE_FULLNAME = "typens:DEWorkspace";
constexpr const char* TABLE = "DETableInfo";
constexpr const char* TABLE_FULLNAME = "typens:DETableInfo";
constexpr const char* FEATURE_CLASS = "DEFeatureClassInfo";
constexpr const char* FEATURE_CLASS_FULLNAME = "typens:DEFeatureClassInfo";
constexpr const char* RELATIONSHIP_CLASS = "DERelationshipClassInfo";
constexpr const char* RELATIONSHIP_CLASS_FULLNAME = "typens:DERelationshipClassInfo";
constexpr const char* CODED_VALUE_DOMAIN = "GPCodedValueDomain2";
constexpr const char* CODED_VALUE_DOMAIN_FULLNAME = "typens:GPCodedValueDomain2";
constexpr const char* RANGE_DOMAIN = "GPRangeDomain2";
constexpr const char* RANGE_DOMAIN_FULLNAME = "typens:GPRangeDomain2";
constexpr const char* HISTORICAL_MARKER = "GPHistoricalMarker";
constexpr const char* HISTORICAL_MARKER_FULLNAME = "typens:GPHistoricalMarker";
constexpr const char* SYNC_REPLICA = "GPSyncReplica";
constexpr const char* SYNC_REPLICA_FULL_NAME = "typens:GPSyncReplica";
constexpr const char* SYNC_DATASET = "GPSyncDataset";
constexpr const char* SYNC_DATASET_FULL_NAME = "typens:GPSyncDataset";
constexpr const char* SYNC_DATASETS = "GPSyncDatasets";
constexpr const char* SYNC_DATASETS_FULL_NAME = "typens:ArrayOfGPSyncDataset";
constexpr const char* TRANSPORTATION_NETWORK = "DENetworkDataset";
constexpr const char* TRANSPORTATION_NETWORK_FULLNAME = "typens:DENetworkDataset";
constexpr const char* FIELDINFO = "GPFieldInfoEx";
constexpr const char* FIELDINFO_FULLNAME = "typens:GPFieldInfoEx";
constexpr const char* NAMES = "typens:Names";
} // namespace Xml_types

// The xsi:type values of typed-value elements.
namespace simple_xs_types {
constexpr const char* XS_SHORT = "xs:short";
constexpr const char* XS_INT = "xs:int";
constexpr const char* XS_LONG = "xs:long";
constexpr const char* XS_FLOAT = "xs:float";
constexpr const char* XS_DOUBLE = "xs:double";
constexpr const char* XS_STRING = "xs:string";
constexpr const char* XS_DATETIME = "xs:dateTime";
} // namespace simple_xs_types

// The field type texts, indexed by Value_type (1 to 14).
namespace Field_type_name {
constexpr const char* INT16 = "wexoFieldTypeSmallInteger";
constexpr const char* INT32 = "wexoFieldTypeInteger";
constexpr const char* INT64 = "wexoFieldTypeInteger64";
constexpr const char* GUID = "wexoFieldTypeGUID";
constexpr const char* FLOAT32 = "wexoFieldTypeSingle";
constexpr const char* FLOAT64 = "wexoFieldTypeDouble";
constexpr const char* DATE = "wexoFieldTypeDate";
constexpr const char* STRING = "wexoFieldTypeString";
constexpr const char* OID = "wexoFieldTypeOID";
constexpr const char* GLOBID = "wexoFieldTypeGlobalID";
constexpr const char* BLOB = "wexoFieldTypeBlob";
constexpr const char* SHAPE = "wexoFieldTypeGeometry";
constexpr const char* RASTER = "wexoFieldTypeRaster";
constexpr const char* XML = "wexoFieldTypeXML";
constexpr const char* const by_type[15] = {nullptr, INT16,   INT32, INT64,  GUID,
                                           FLOAT32, FLOAT64, DATE,  STRING, OID,
                                           GLOBID,  BLOB,    SHAPE, RASTER, XML};
} // namespace Field_type_name

} // namespace Geodatabase
} // namespace Wexo_ostrel
