// The catalog document of a relationship class. Like the table document it
// carries many elements with fixed values that are only stepped over when
// read; the reader walks the stored order and fails on the first element
// that does not fit.
#include "geodatabase/relationship_class_definition.h"

#include "geodatabase/gdb_utility.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/xml_serialization_utilities.h"

#include "common/exception.h"

namespace Wexo_ostrel {
namespace Geodatabase {

namespace {

using Cardinality = Relationship_class_definition::Cardinality;

// The position in this array is the numeric value of Cardinality: write_ indexes it with the cast
// enum and read_ casts the matching index back. Value 1 stands for the one-to-many text, so
// reordering either the enum or this list would change the meaning of stored documents.
const char* const cardinality_texts[] = {
    "wexoRelCardinalityOneToOne", "wexoRelCardinalityOneToMany", "wexoRelCardinalityManyToMany"};

// Writes a name list that holds exactly one table, as a catalog path. A table called roads that
// needs no quoting becomes \main.roads, and read_names strips that qualification again.
void write_names(Xml_writer& writer, const char* element, const std::string& table)
{
  writer.begin_start_element(element);
  writer.add_attribute(Xml_types::XSITYPE, Xml_types::NAMES);
  writer.end_start_element();
  write_element(writer, "Name", "\\main." + quote_only_if_required(table));
  writer.add_end_element(element);
}

// The children must stay in this order, because read_keys steps through them by position: object
// key, class key, role. ClassKeyName is written empty and skipped on reading.
void write_key(Xml_writer& writer, const std::string& key, const char* role)
{
  writer.begin_start_element("RelationshipClassKey");
  writer.add_attribute(Xml_types::XSITYPE, "typens:RelationshipClassKey");
  writer.end_start_element();
  write_element(writer, "ObjectKeyName", key);
  write_empty_element(writer, "ClassKeyName");
  write_element(writer, "KeyRole", role);
  writer.add_end_element("RelationshipClassKey");
}

// Writes the primary and foreign key of one end as two sibling entries. The role text is what
// tells them apart on reading, so the roles passed here must equal those read_ passes to
// read_keys.
void write_keys(Xml_writer& writer, const char* element, const std::string& primary,
                const char* primary_role, const std::string& foreign, const char* foreign_role)
{
  writer.begin_start_element(element);
  writer.add_attribute(Xml_types::XSITYPE, "typens:ArrayOfRelationshipClassKey");
  writer.end_start_element();
  write_key(writer, primary, primary_role);
  write_key(writer, foreign, foreign_role);
  writer.add_end_element(element);
}

// The table named by the last "Name" child; the list must not be empty.
std::string read_names(Xml_reader& reader, const char* element)
{
  // The cursor has to stand on the list element already. Another element, or a list without
  // children, is treated as a malformed document.
  if (!reader.is_element_name_equals(element) || !reader.move_to_inner())
    throw_bad_xml();
  std::string table;
  do {
    if (reader.is_element_name_equals("Name"))
      table = held_name(unqualify(reader.get_content_as_string()));
  } while (reader.move_next());
  // Leaves the cursor on the list element itself and not on the one after it, so the caller has to
  // step on before it reads further.
  reader.move_out_of_inner();
  return table;
}

// Keys of one end: the two roles of that end, nothing else.
void read_keys(Xml_reader& reader, const char* element, const char* primary_role,
               std::string& primary, const char* foreign_role, std::string& foreign)
{
  // The results go to the two reference parameters, and a role that does not occur leaves its
  // parameter untouched. As with read_names, the cursor ends on the list element and the caller
  // advances.
  if (!reader.is_element_name_equals(element) || !reader.move_to_inner())
    throw_bad_xml();
  do {
    if (!reader.is_element_name_equals("RelationshipClassKey"))
      break;
    if (!reader.move_to_inner())
      throw_bad_xml();
    // The flag true moves on to the next sibling after reading. KeyRole is the last child and has
    // no sibling to move to, hence false there.
    const std::string key = reader.read_string("ObjectKeyName", true);
    reader.skip_element("ClassKeyName", true);
    const std::string role = reader.read_string("KeyRole", false);
    // The role decides where the key goes, so the two entries may come in either order. A role of
    // the other end, such as a destination role inside OriginClassKeys, is rejected.
    if (role == primary_role)
      primary = key;
    else if (role == foreign_role)
      foreign = key;
    else
      throw_bad_xml();
    // The cursor must climb back to the RelationshipClassKey element before move_next, otherwise
    // the loop would look for siblings among the children of the key.
    reader.move_out_of_inner();
  } while (reader.move_next());
  reader.move_out_of_inner();
}

} // namespace

// The sequence of elements below is a contract with read_, which consumes them in the same order.
// An element added, removed or moved here needs the matching change there.
void Relationship_class_definition::write_(Xml_writer& writer, bool with_namespaces) const
{
  // Checked before the first element is written, so a definition without a name leaves nothing
  // half written in the writer.
  if (get_name().empty())
    throw Common::Null_value_exception("", Common::component_geodatabase);
  const std::string qualified = "main." + quote_only_if_required(get_name());
  // Empty when no field has the global ID type; HasGlobalID is derived from that below.
  const std::string global_id = get_field_name(Value_type::globalID);
  writer.begin_start_element(Xml_types::RELATIONSHIP_CLASS);
  writer.add_attribute(Xml_types::XSITYPE, Xml_types::RELATIONSHIP_CLASS_FULLNAME);
  if (with_namespaces)
    add_namespaces(writer);
  writer.end_start_element();
  write_element(writer, "CatalogPath", "\\" + qualified);
  write_element(writer, "Name", qualified);
  write_element(writer, "ChildrenExpanded", false);
  write_element(writer, "DatasetType", "wexoDTRelationshipClass");
  write_element(writer, "DSID", get_dataset_id());
  write_element(writer, "Versioned", false);
  write_element(writer, "CanVersion", false);
  write_empty_element(writer, "ConfigurationKeyword");
  write_element(writer, "RequiredGeodatabaseClientVersion", "10.0");
  write_element(writer, "HasOID", false);
  write_empty_element(writer, "OIDFieldName");
  writer.begin_start_element("GPFieldInfoExs");
  writer.add_attribute(Xml_types::XSITYPE, "typens:ArrayOfGPFieldInfoEx");
  writer.end_start_element();
  // The list element is written even when there are no fields, because read_ insists on finding
  // GPFieldInfoExs.
  for (const Field_definition& field : fields_)
    field.write_(writer, false);
  writer.add_end_element("GPFieldInfoExs");
  write_empty_element(writer, "CLSID");
  write_empty_element(writer, "EXTCLSID");
  write_empty_element(writer, "RelationshipClassNames", Xml_types::NAMES);
  write_element(writer, "AliasName", alias_);
  write_element(writer, "ModelName", model_name_);
  write_element(writer, "HasGlobalID", !global_id.empty());
  write_element(writer, "GlobalIDFieldName", requires_table_() ? global_id : std::string());
  write_empty_element(writer, "RasterFieldName");
  writer.begin_start_element("ExtensionProperties");
  writer.add_attribute(Xml_types::XSITYPE, "typens:PropertySet");
  writer.end_start_element();
  writer.add_raw_content("<PropertyArray xsi:type=\"typens:ArrayOfPropertySetProperty\"/>");
  writer.add_end_element("ExtensionProperties");
  write_empty_element(writer, "ControllerMemberships", "typens:ArrayOfControllerMembership");
  write_element(writer, "EditorTrackingEnabled", false);
  write_empty_element(writer, "CreatorFieldName");
  write_empty_element(writer, "CreatedAtFieldName");
  write_empty_element(writer, "EditorFieldName");
  write_empty_element(writer, "EditedAtFieldName");
  write_element(writer, "IsTimeInUTC", true);
  const int cardinality = static_cast<int>(cardinality_);
  // The range check keeps the array index valid. A value outside 0 to 2 is written as empty text,
  // which matches none of the texts in read_ and so leaves the cardinality there unchanged.
  write_element(writer, "Cardinality",
                cardinality >= 0 && cardinality <= 2 ? cardinality_texts[cardinality] : "");
  write_element(writer, "Notification", notification_);
  // Derived from the field list and not stored on its own; read_ skips it and gets the same answer
  // from the fields it has loaded.
  write_element(writer, "IsAttributed", !fields_.empty());
  write_element(writer, "IsComposite", composite_);
  write_names(writer, "OriginClassNames", origin_table_);
  write_names(writer, "DestinationClassNames", destination_table_);
  write_element(writer, "KeyType", "wexoRelKeyTypeSingle");
  write_element(writer, "ClassKey", "wexoRelClassKeyUndefined");
  write_element(writer, "ForwardPathLabel", forward_label_);
  write_element(writer, "BackwardPathLabel", backward_label_);
  write_element(writer, "IsReflexive", false);
  write_keys(writer, "OriginClassKeys", origin_primary_key_, "wexoRelKeyRoleOriginPrimary",
             origin_foreign_key_, "wexoRelKeyRoleOriginForeign");
  // Without a relationship table the link is held by the origin keys alone, so there are no
  // destination keys to describe. The reader accepts the absence of this element.
  if (requires_table_())
    write_keys(writer, "DestinationClassKeys", destination_primary_key_,
               "wexoRelKeyRoleDestinationPrimary", destination_foreign_key_,
               "wexoRelKeyRoleDestinationForeign");
  writer.begin_start_element("RelationshipRules");
  writer.add_attribute(Xml_types::XSITYPE, "typens:ArrayOfRelationshipRule");
  writer.end_start_element();
  // The rules are carried as one piece of text that this class does not interpret: what read_ took
  // from the element is put back here.
  writer.add_content(rules_);
  writer.add_end_element("RelationshipRules");
  write_element(writer, "IsAttachmentRelationship", attachment_);
  write_element(writer, "ChangeTracked", get_change_tracked());
  // field_filtering_ records that the document has the filtering elements at all, while the
  // enabled flag is derived from the list of names. A class with filtering elements but no names
  // therefore writes false and an empty list.
  if (field_filtering_) {
    write_element(writer, "FieldFilteringEnabled", !filtered_field_names_.empty());
    writer.begin_start_element("FilteredFieldNames");
    writer.add_attribute(Xml_types::XSITYPE, Xml_types::NAMES);
    if (filtered_field_names_.empty()) {
      writer.end_empty_element();
    } else {
      writer.end_start_element();
      writer.add_content(filtered_field_names_);
      writer.add_end_element("FilteredFieldNames");
    }
  }
  writer.add_end_element(Xml_types::RELATIONSHIP_CLASS);
}

// Expects the cursor on the root element, under either its short or its full name, and returns it
// there at the end. Members are filled as the walk goes on, so an exception can leave the
// definition partly read.
void Relationship_class_definition::read_(Xml_reader& reader)
{
  if (!reader.is_element_name_equals(Xml_types::RELATIONSHIP_CLASS) &&
      !reader.is_element_name_equals(Xml_types::RELATIONSHIP_CLASS_FULLNAME))
    throw_bad_xml();
  if (!reader.move_to_inner())
    throw_bad_xml();
  reader.skip_element("CatalogPath", true);
  // The stored name is qualified, for example main.pipes, while the definition keeps the bare
  // pipes that write_ qualifies again.
  set_name(held_name(unqualify(reader.read_string("Name", true))));
  reader.skip_element("ChildrenExpanded", true);
  reader.skip_element("DatasetType", true);
  set_dataset_id_(reader.read_int64("DSID", true));
  for (const char* skipped : {"Versioned", "CanVersion", "ConfigurationKeyword",
                              "RequiredGeodatabaseClientVersion", "HasOID", "OIDFieldName"})
    reader.skip_element(skipped, true);
  if (!reader.is_element_name_equals("GPFieldInfoExs"))
    throw_bad_xml();
  // An empty list has no inner level to enter, and then there is none to leave either. Both paths
  // end on GPFieldInfoExs, so the single step after the block serves both.
  if (reader.move_to_inner()) {
    do {
      if (!reader.is_element_name_equals(Xml_types::FIELDINFO))
        break;
      Field_definition field;
      field.read_(reader);
      fields_.push_back(std::move(field));
    } while (reader.move_next());
    reader.move_out_of_inner();
  }
  move_next_or_throw(reader);
  for (const char* skipped : {"CLSID", "EXTCLSID", "RelationshipClassNames"})
    reader.skip_element(skipped, true);
  alias_ = reader.read_string("AliasName", true);
  model_name_ = reader.read_string("ModelName", true);
  const bool has_global_id = reader.read_bool("HasGlobalID", true);
  const std::string global_id = reader.read_string("GlobalIDFieldName", true);
  // The global ID field may be named only by this pair of elements. It is added when the field
  // list lacks it, and the lookup prevents a second entry when the list has it.
  if (has_global_id && find_by_name(fields_, global_id) == fields_.end())
    fields_.emplace_back(global_id, Value_type::globalID, 0);
  for (const char* skipped : {"RasterFieldName", "ExtensionProperties", "ControllerMemberships",
                              "EditorTrackingEnabled", "CreatorFieldName", "CreatedAtFieldName",
                              "EditorFieldName", "EditedAtFieldName", "IsTimeInUTC"})
    reader.skip_element(skipped, true);
  // The filtering elements are accepted in two places: here before Cardinality, or at the very end
  // where write_ puts them. Their presence sets the flag; the value of FieldFilteringEnabled is
  // not read.
  field_filtering_ = reader.is_element_name_equals("FieldFilteringEnabled");
  if (field_filtering_) {
    move_next_or_throw(reader);
    if (reader.is_element_name_equals("FilteredFieldNames"))
      filtered_field_names_ = reader.read_string("FilteredFieldNames", true);
  }
  const std::string cardinality = reader.read_string("Cardinality", true);
  for (int value = 0; value <= 2; ++value)
    if (cardinality == cardinality_texts[value])
      cardinality_ = static_cast<Cardinality>(value);
  // Must follow both the field list and the cardinality, since attributes or a many-to-many
  // cardinality are what call for a table. A many-to-many class stored without fields thus ends up
  // with RID as its one field.
  if (requires_table_() && find_by_name(fields_, "RID") == fields_.end())
    fields_.emplace_back("RID", Value_type::OID, 0);
  notification_ = reader.read_string("Notification", true);
  reader.skip_element("IsAttributed", true);
  composite_ = reader.read_bool("IsComposite", true);
  origin_table_ = read_names(reader, "OriginClassNames");
  move_next_or_throw(reader);
  destination_table_ = read_names(reader, "DestinationClassNames");
  move_next_or_throw(reader);
  reader.skip_element("KeyType", true);
  reader.skip_element("ClassKey", true);
  forward_label_ = reader.read_string("ForwardPathLabel", true);
  backward_label_ = reader.read_string("BackwardPathLabel", true);
  reader.skip_element("IsReflexive", true);
  read_keys(reader, "OriginClassKeys", "wexoRelKeyRoleOriginPrimary", origin_primary_key_,
            "wexoRelKeyRoleOriginForeign", origin_foreign_key_);
  move_next_or_throw(reader);
  // Present only for a class with a relationship table. When it is missing the cursor already
  // stands on RelationshipRules, so the extra step belongs inside the block.
  if (reader.is_element_name_equals("DestinationClassKeys")) {
    read_keys(reader, "DestinationClassKeys", "wexoRelKeyRoleDestinationPrimary",
              destination_primary_key_, "wexoRelKeyRoleDestinationForeign",
              destination_foreign_key_);
    move_next_or_throw(reader);
  }
  rules_ = reader.read_string("RelationshipRules", true);
  attachment_ = reader.read_bool("IsAttachmentRelationship", true);
  // Turns false when ChangeTracked is the last child. The check below then stops, as there is no
  // further element to look at.
  bool more = true;
  if (reader.is_element_name_equals("ChangeTracked")) {
    if (reader.get_content_as_bool())
      set_change_tracked(true);
    more = reader.move_next();
  }
  if (more && reader.is_element_name_equals("FieldFilteringEnabled")) {
    field_filtering_ = true;
    move_next_or_throw(reader);
    // Read without advancing, unlike the earlier place, because nothing has to follow the list
    // here.
    if (reader.is_element_name_equals("FilteredFieldNames"))
      filtered_field_names_ = reader.get_content_as_string();
  }
  reader.move_out_of_inner();
}

// Supplies the values for the class's row in the catalog. Subtype 1 is the cardinality counted
// from one, so one-to-many, with enum value 1, gives 2; subtype 2 is 1 when the class has fields
// and 0 otherwise. The text columns are cleared so that no earlier contents of the caller's
// strings remain.
void Relationship_class_definition::get_catalog_dataset_fields_(
    std::string& path, int& dataset_subtype1, int& dataset_subtype2, std::string& dataset_info1,
    std::string& dataset_info2, std::string& text1, std::string& text2, int& properties) const
{
  path = "\\" + get_name();
  dataset_subtype1 = static_cast<int>(cardinality_) + 1;
  dataset_subtype2 = fields_.empty() ? 0 : 1;
  dataset_info1.clear();
  dataset_info2.clear();
  text1.clear();
  text2.clear();
  properties = 1;
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
