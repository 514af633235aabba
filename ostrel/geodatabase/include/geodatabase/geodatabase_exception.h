// The geodatabase exception family: one class per condition the geodatabase
// modules detect themselves, each with a fixed description and a code of its
// own. Every class derives directly from Geodatabase_exception, so a handler
// catches the whole family or exactly one condition, never a subgroup.
//
// The family is one table (class, code, description). The header and the
// source expand it, and so can tests, so a class cannot gain a code or
// lose its description without the table showing it.
#pragma once

#include "common/exception.h"

namespace Wexo_ostrel {
namespace Geodatabase {

OSTREL_DECLARE_EXCEPTION_WITH_CODE(Geodatabase_exception, Common::Exception)

#define GEODATABASE_EXCEPTION_BASE_CODE 3000
#define GEODATABASE_EXCEPTION_BASE_TEXT "Geodatabase exception"

// X(class, code, description), in code order without a gap.
#define GEODATABASE_EXCEPTIONS(X)                                                                  \
  X(Value_out_of_range_exception, 3001, "value falls outside a range of allowable values.")        \
  X(Data_type_mismatch_exception, 3002, "The data types are not compatible.")                      \
  X(Bad_xml_exception, 3003, "Invalid XML.")                                                       \
  X(Database_already_exists_exception, 3004,                                                       \
    "Database create was called with fail_existing and found an existing database.")               \
  X(Database_does_not_exist_exception, 3005, "Database was not found at this path.")               \
  X(Name_longer_than_128_characters_exception, 3006,                                               \
    "Table, index and field names cannot be longer than 128 characters.")                          \
  X(Invalid_shape_type_exception, 3007, "Shape type not supported in runtime geodatabase.")        \
  X(Raster_not_supported_exception, 3008,                                                          \
    "Raster fields are not supported in the runtime geodatabase.")                                 \
  X(Relationship_class_one_to_one_exception, 3009,                                                 \
    "Cannot create a second relationship for the same row in a one-to-one relationship class.")    \
  X(Item_not_found_exception, 3010,                                                                \
    "Item not found in the database. (Table, domain, relationship class, etc.)")                   \
  X(Duplicate_code_exception, 3011, "Value is already present in the coded value domain.")         \
  X(Missing_code_exception, 3012, "Value is not present in the coded value domain.")               \
  X(Wrong_item_type_exception, 3013, "The wrong item type was passed to a polymorphic function.")  \
  X(Id_field_not_nullable_exception, 3014, "OID and GlobalID fields cannot be nullable.")          \
  X(Default_value_not_supported_exception, 3015,                                                   \
    "Default value not supported for this field type.")                                            \
  X(Table_not_editable_exception, 3016, "This table is not editable.")                             \
  X(Field_not_found_exception, 3017, "The requested field was not found.")                         \
  X(Field_exists_exception, 3018, "The field already exists.")                                     \
  X(Cannot_alter_field_type_exception, 3019, "Cannot alter the type of an existing field.")        \
  X(Cannot_alter_field_width_exception, 3020, "Cannot alter the width of an existing field.")      \
  X(Cannot_alter_field_to_nullable_exception, 3021, "Cannot make nullable field not-nullable.")    \
  X(Cannot_alter_field_to_editable_exception, 3022, "Cannot make not-editable field editable.")    \
  X(Cannot_alter_field_to_deletable_exception, 3023, "Cannot make not-deletable field deletable.") \
  X(Cannot_alter_geometry_properties_exception, 3024, "Cannot change geometry properties.")        \
  X(Unnamed_table_exception, 3025, "The table must be named to generate index names.")             \
  X(Invalid_type_for_domain_exception, 3026, "The type is not support by the domain.")             \
  X(Min_max_reversed_exception, 3027,                                                              \
    "The minimum of a range domain cannot be greater than the maximum.")                           \
  X(Field_not_supported_on_relationship_class_exception, 3028,                                     \
    "Attributed relationship classes cannot have geometry or raster fields.")                      \
  X(Relationship_class_key_exception, 3029, "Cannot delete a key field of a relationship class.")  \
  X(Value_is_null_exception, 3030, "Cannot extract a null row value. Call is_null to check.")      \
  X(No_sql_statements_exception, 3031, "No SQL statements were found in the command.")             \
  X(Multiple_sql_statements_exception, 3032,                                                       \
    "Cannot execute multiple SQL statements in the same command.")                                 \
  X(Geometry_field_missing_exception, 3033,                                                        \
    "A query with a search geometry must specify geometry in the sub-fields.")                     \
  X(Transaction_started_exception, 3034, "This transaction was already started.")                  \
  X(Transaction_not_started_exception, 3035, "This transaction has not been started.")             \
  X(Shape_requires_z_exception, 3036, "The shape must have a Z value.")                            \
  X(Shape_requires_m_exception, 3037, "The shape must have a M value.")                            \
  X(Shape_no_z_exception, 3038, "The shape must not have a Z value.")                              \
  X(Shape_no_m_exception, 3039, "The shape must not have a M value.")                              \
  X(Shape_wrong_type_exception, 3040, "The shape has the wrong type for the field.")               \
  X(Cannot_update_field_type_exception, 3041, "This field type cannot be updated.")                \
  X(No_rows_affected_exception, 3042, "The update or delete statement did not affect any rows.")   \
  X(Subtype_invalid_exception, 3043, "The field has an invalid subtype.")                          \
  X(Subtype_must_be_interger_exception, 3044, "The subtype field must be an integer field.")       \
  X(Subtypes_not_enabled_exception, 3045, "Subtypes are not enabled on this table.")               \
  X(Subtype_exists_exception, 3046, "The subtype already exists.")                                 \
  X(Duplicate_field_not_allowed_exception, 3047,                                                   \
    "A table can only have on each of OID, GlobalID and Geometry.")                                \
  X(Cannot_delete_field_exception, 3048,                                                           \
    "Cannot delete OID, GlobalID, Geometry fields, the subtype field, and fields that are marked " \
    "not deletable.")                                                                              \
  X(Index_exists_exception, 3049, "The index already exists.")                                     \
  X(Index_not_found_exception, 3050, "The requested index was not found.")                         \
  X(Cursor_not_on_row_exception, 3051, "The cursor is not on a row, and cannot extract values.")   \
  X(Internal_error_exception, 3052, "An internal geodatabase error.")                              \
  X(Cannot_write_geodatabase_managed_fields_exception, 3053,                                       \
    "Geodatabase managed fields, such as editor tracking fields, cannot be assigned to.")          \
  X(Item_already_exists_exception, 3054, "The item to be created already exists in the database.") \
  X(Invalid_spatial_index_name_exception, 3055,                                                    \
    "The spatial index name is invalid. The spatial index name may be a duplicate name. Rename "   \
    "the table to ensure a unique name.")                                                          \
  X(Requires_spatial_index_exception, 3056, "The operation requires a spatial index.")             \
  X(Reserved_name_exception, 3057, "The name of the field is invalid as it is a reserved name.")   \
  X(Cannot_update_schema_if_change_tracking_exception, 3058,                                       \
    "Schema modifications are not supported for change tracking enabled tables.")                  \
  X(Invalid_date_exception, 3059, "The date is invalid.")                                          \
  X(Database_does_not_have_changes_exception, 3060, "The database does not have changes.")         \
  X(Replica_does_not_exist_exception, 3061,                                                        \
    "There is no sync replica associated with this database.")                                     \
  X(Storage_type_not_supported_exception, 3062, "The storage type is not supported;")              \
  X(Replica_model_error_exception, 3063,                                                           \
    "The operation is not supported by the sync replica model.")                                   \
  X(Replica_client_gen_error_exception, 3064,                                                      \
    "There is an error with the replica client generation number(s). Check that the value has "    \
    "been initialized.")                                                                           \
  X(Replica_no_upload_to_acknowledge_exception, 3065,                                              \
    "There are no uploads waiting to be acknowledged.")                                            \
  X(Last_write_time_in_the_future_exception, 3066,                                                 \
    "Cannot to the database because its last write time is in the future.")                        \
  X(Invalid_argument_exception, 3067, "An invalid argument was passed in.")                        \
  X(Transportation_network_corrupt_exception, 3068, "The transportation network data is corrupt.") \
  X(Transportation_network_file_io_exception, 3069, "Could not read transportation network data.") \
  X(Feature_has_pending_edits_exception, 3070,                                                     \
    "There are pending edits on the feature. This feature will not be synchronized.")              \
  X(Change_tracking_not_enabled_exception, 3071, "Change tracking is not enabled on this table.")  \
  X(Transportation_network_file_open_exception, 3072,                                              \
    "The transportation network data files could not be opened, and may be missing.")              \
  X(Transportation_network_unsupported_exception, 3073,                                            \
    "The transportation network data format is not supported by the current implementation.")      \
  X(Cannot_sync_copy_exception, 3074,                                                              \
    "The database is on a different device or at a different location than it was locked to. "     \
    "Cannot sync without re-registering first.")                                                   \
  X(Access_control_denied, 3075,                                                                   \
    "Ownership-based access control does not permit this operation on this feature.")              \
  X(Geometry_outside_replica_extent, 3076, "The geometry cannot fall outside the replica extent.")

#define GEODATABASE_DECLARE_EXCEPTION_(Name, Code, Text)                                           \
  OSTREL_DECLARE_EXCEPTION_WITH_CODE(Name, Geodatabase_exception)
GEODATABASE_EXCEPTIONS(GEODATABASE_DECLARE_EXCEPTION_)
#undef GEODATABASE_DECLARE_EXCEPTION_

} // namespace Geodatabase
} // namespace Wexo_ostrel
