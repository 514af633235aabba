// The catalog document of a table or feature class. The writer emits every
// element of the layout in order; the reader walks the same order, taking
// some elements by name, stepping over others by position, and never
// searching, so a document written by another version with elements in
// other places fails instead of being half understood.
#include "geodatabase/table_definition.h"

#include "geodatabase/gdb_utility.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/schema_checks.h"
#include "geodatabase/xml_serialization_utilities.h"

#include "common/exception.h"

#include "geometry/geometry.h"

#include <boost/uuid/string_generator.hpp>

#include <algorithm>
#include <cstddef>

namespace Wexo_ostrel {
namespace Geodatabase {

namespace {

using Geometry_type = Geometry::Geometry::Geometry_type;

// The two values written under CLSID, chosen by whether the document describes a feature class or
// a table. The reader passes that element by position and decides the kind from the root element
// instead.
const char* const feature_class_clsid = "52353152-891A-11D0-BEC6-00805F7C4268";
const char* const table_clsid = "7A566981-C114-11D2-8A28-006097AFF44E";

// Pairs a geometry type with its text in the document. The tables of this struct are searched by
// type when writing, and shape_texts also by text when reading.
struct Shape_text {
  int type;
  const char* text;
};

// Written and read both ways.
const Shape_text shape_texts[] = {
    {Geometry_type::enum_point, "wexoGeometryPoint"},
    {Geometry_type::enum_multi_point, "wexoGeometryMultipoint"},
    {Geometry_type::enum_line, "wexoGeometryLine"},
    {Geometry_type::enum_polyline, "wexoGeometryPolyline"},
    {Geometry_type::enum_polygon, "wexoGeometryPolygon"},
    {Geometry_type::enum_envelope, "wexoGeometryEnvelope"},
};

// Written for the two curve kinds, and read as none (the cubic curve) or
// as nothing at all (the elliptic arc keeps the field's own type).
const Shape_text written_only[] = {
    {Geometry_type::enum_bezier, "wexoGeometryBezier3Curve"},
    {Geometry_type::enum_elliptic_arc, "wexoGeometryEllipticArc"},
};

// Texts for which read_ sets the shape type to 0. A text found neither here nor in shape_texts
// changes nothing, so the type that the field's own definition gave stays.
const char* const read_as_none[] = {
    "wexoGeometryNull",        "wexoGeometryCircularArc", "wexoGeometryBezier3Curve",
    "wexoGeometryPath",        "wexoGeometryRing",        "wexoGeometryAny",
    "wexoGeometryBag",         "wexoGeometryMultiPatch",  "wexoGeometryTriangleStrip",
    "wexoGeometryTriangleFan", "wexoGeometryRay",         "wexoGeometrySphere",
    "wexoGeometryTriangles"};

// Looks through both tables. A type in neither is written as wexoGeometryNull, which read_ turns
// into 0, so such a type does not come back as itself.
const char* shape_type_text(int type)
{
  for (const Shape_text& shape : shape_texts)
    if (shape.type == type)
      return shape.text;
  for (const Shape_text& shape : written_only)
    if (shape.type == type)
      return shape.text;
  return "wexoGeometryNull";
}

} // namespace

// Brings the kept field elements up to date and writes anew only from the first changed field on.
// ends_[i] is the offset in text_ just past the element of fields_[i], so the three members must
// always agree. With ends 100, 220 and 300 and a change in the third field, text_ is cut to 220; a
// new element of 90 bytes then ends at 310. The returned reference is to the member itself, so the
// next update changes what it shows.
const std::string& Field_elements::update(const std::vector<Field_definition>& fields)
{
  // Only a common prefix is reused. Inserting or changing a field at the front means that every
  // field after it is written again, even where its own text would be the same.
  std::size_t same = 0;
  const std::size_t kept = std::min(fields.size(), fields_.size());
  while (same < kept && fields[same].writes_as_(fields_[same]))
    ++same;
  // ends_ is cut before text_, so that ends_.back() is the end of the last field still kept. With
  // no field kept there is no back() to ask, hence the separate zero.
  fields_.resize(same);
  ends_.resize(same);
  text_.resize(same == 0 ? 0 : ends_.back());
  // A throw part way could leave text_ longer than ends_ and fields_ say. Clearing all three gives
  // a state that agrees again, and the next update simply writes every field.
  try {
    Xml_writer writer;
    // The new offsets are gathered apart from ends_. text_ does not grow inside the loop, so its
    // size plus the running length of the writer is the final offset of each element.
    std::vector<std::size_t> ends;
    ends.reserve(fields.size() - same);
    for (std::size_t i = same; i < fields.size(); ++i) {
      fields[i].write_(writer, false);
      ends.push_back(text_.size() + writer.get_byte_len());
    }
    text_.append(writer.get_bytes(), writer.get_byte_len());
    fields_.insert(fields_.end(), fields.begin() + static_cast<std::ptrdiff_t>(same), fields.end());
    ends_.insert(ends_.end(), ends.begin(), ends.end());
  } catch (...) {
    fields_.clear();
    ends_.clear();
    text_.clear();
    throw;
  }
  return text_;
}

void Table_definition::write_(Xml_writer& writer, bool with_namespaces) const
{
  write_document_(writer, with_namespaces, nullptr);
}

// Lays out the same document, but takes the field elements from kept. This pays off when the
// caller holds on to one Field_elements between writes of a table whose leading fields stay the
// same.
void Table_definition::write_(Xml_writer& writer, bool with_namespaces, Field_elements& kept) const
{
  write_document_(writer, with_namespaces, &kept);
}

// Both public overloads end here; a null kept means that each field is written straight to the
// writer. Most of the flags and field names in the document are worked out from fields_ at this
// point and not stored, so they cannot drift from the field list.
void Table_definition::write_document_(Xml_writer& writer, bool with_namespaces,
                                       Field_elements* kept) const
{
  // Both checks come before the first element, so a refused table leaves nothing in the writer.
  if_not_editable_throw(*this);
  if (get_name().empty())
    throw Common::Null_value_exception("", Common::component_geodatabase);
  // Where several fields share one of these types, the last one wins, since each match overwrites
  // the one before. read_ and get_catalog_dataset_fields_ choose the geometry field the same way
  // and must go on doing so.
  const Field_definition* geometry = nullptr;
  std::string oid_field;
  std::string global_id_field;
  std::string raster_field;
  for (const Field_definition& field : fields_) {
    switch (field.get_type()) {
    case Value_type::geometry:
      geometry = &field;
      break;
    case Value_type::OID:
      oid_field = field.get_name();
      break;
    case Value_type::globalID:
      global_id_field = field.get_name();
      break;
    case Value_type::raster:
      raster_field = field.get_name();
      break;
    default:
      break;
    }
  }
  // A geometry field without a name does not make a feature class: the document is then a plain
  // table and the whole shape block further down is left out.
  const bool feature_class = geometry && !geometry->get_name().empty();
  const char* root = feature_class ? Xml_types::FEATURE_CLASS : Xml_types::TABLE;
  // A table named roads gives the Name main.roads and the CatalogPath \main.roads. read_ takes the
  // qualifier and the quotes off again.
  const std::string qualified = "main." + quote_only_if_required(get_name());

  writer.begin_start_element(root);
  writer.add_attribute(Xml_types::XSITYPE, feature_class ? Xml_types::FEATURE_CLASS_FULLNAME
                                                         : Xml_types::TABLE_FULLNAME);
  if (with_namespaces)
    add_namespaces(writer);
  writer.end_start_element();
  write_element(writer, "CatalogPath", "\\" + qualified);
  write_element(writer, "Name", qualified);
  write_element(writer, "ChildrenExpanded", false);
  write_element(writer, "DatasetType", feature_class ? "wexoDTFeatureClass" : "wexoDTTable");
  write_element(writer, "DSID", get_dataset_id());
  write_element(writer, "Versioned", false);
  write_element(writer, "CanVersion", false);
  write_empty_element(writer, "ConfigurationKeyword");
  write_element(writer, "RequiredGeodatabaseClientVersion", "10.0");
  // The flag follows from the name, so an OID field with an empty name counts as none. HasGlobalID
  // is derived in the same way.
  write_element(writer, "HasOID", !oid_field.empty());
  write_element(writer, "OIDFieldName", oid_field);
  writer.begin_start_element("GPFieldInfoExs");
  writer.add_attribute(Xml_types::XSITYPE, "typens:ArrayOfGPFieldInfoEx");
  writer.end_start_element();
  if (kept) {
    const std::string& elements = kept->update(fields_);
    // The elements and the rest of the document, which is short beside
    // them, in one growth.
    writer.reserve(elements.size() + 4096);
    // The kept text is finished markup, so it goes in raw.
    writer.add_raw_content(elements);
  } else
    for (const Field_definition& field : fields_)
      field.write_(writer, false);
  writer.add_end_element("GPFieldInfoExs");
  write_element(
      writer, "CLSID",
      boost::uuids::string_generator()(feature_class ? feature_class_clsid : table_clsid));
  write_empty_element(writer, "EXTCLSID");
  write_empty_element(writer, "RelationshipClassNames", Xml_types::NAMES);
  write_element(writer, "AliasName", alias_);
  write_element(writer, "ModelName", model_name_);
  write_element(writer, "HasGlobalID", !global_id_field.empty());
  write_element(writer, "GlobalIDFieldName", global_id_field);
  write_element(writer, "RasterFieldName", raster_field);
  writer.begin_start_element("ExtensionProperties");
  writer.add_attribute(Xml_types::XSITYPE, "typens:PropertySet");
  writer.end_start_element();
  // Without stored properties the element still gets an empty PropertyArray child. This raw text
  // uses the xsi prefix, so when with_namespaces is false an enclosing element has to declare it.
  if (extension_properties_.empty())
    writer.add_raw_content("<PropertyArray xsi:type=\"typens:ArrayOfPropertySetProperty\"/>");
  else
    writer.add_content(extension_properties_);
  writer.add_end_element("ExtensionProperties");

  // The subtype field, the default code and the list appear together or not at all. read_ looks
  // for SubtypeFieldName to tell which, and then demands the other two.
  if (!subtypes_.empty()) {
    write_element(writer, "SubtypeFieldName", subtype_field_);
    write_element(writer, "DefaultSubtypeCode", default_subtype_);
    writer.begin_start_element("Subtypes");
    writer.add_attribute(Xml_types::XSITYPE, "typens:ArrayOfSubtype");
    writer.end_start_element();
    for (const auto& subtype : subtypes_) {
      writer.begin_start_element("Subtype");
      writer.add_attribute(Xml_types::XSITYPE, "typens:Subtype");
      writer.end_start_element();
      write_element(writer, "SubtypeName", subtype.second);
      write_element(writer, "SubtypeCode", subtype.first);
      writer.begin_start_element("FieldInfos");
      writer.add_attribute(Xml_types::XSITYPE, "typens:ArrayOfSubtypeFieldInfo");
      writer.end_start_element();
      for (const Field_definition& field : fields_) {
        const std::string domain = field.get_domain_for_subtype(subtype.first);
        Row_value value = field.get_default_value_for_subtype(subtype.first);
        // A field gets an entry only if this subtype gives it a domain or a default value. A
        // subtype that changes no field is still written, with an empty FieldInfos.
        if (domain.empty() && value.is_null())
          continue;
        writer.begin_start_element("SubtypeFieldInfo");
        writer.add_attribute(Xml_types::XSITYPE, "typens:SubtypeFieldInfo");
        writer.end_start_element();
        write_element(writer, "FieldName", field.get_name());
        // An entry with only a default value still carries an empty DomainName, which keeps the
        // order FieldName, DomainName, DefaultValue the same in every entry.
        if (domain.empty()) {
          writer.begin_start_element("DomainName");
          writer.end_empty_element();
        } else {
          write_element(writer, "DomainName", domain);
        }
        if (!value.is_null()) {
          // Dates go out as an OLE number and GUIDs as text in braces; 2.5, for example, is noon
          // on 1 January 1900. read_ turns both back by looking at the field's type, so a change
          // here needs its counterpart there.
          if (value.get_type() == Value_type::date)
            value = Row_value(static_cast<Common::Date_time>(value).to_ole());
          else if (value.get_type() == Value_type::GUID)
            value =
                Row_value(to_string(static_cast<boost::uuids::uuid>(value), Guid_option::braced));
          write_value_with_type(writer, "DefaultValue", value);
        }
        writer.add_end_element("SubtypeFieldInfo");
      }
      writer.add_end_element("FieldInfos");
      writer.add_end_element("Subtype");
    }
    writer.add_end_element("Subtypes");
  }

  writer.begin_start_element("ControllerMemberships");
  writer.add_attribute(Xml_types::XSITYPE, "typens:ArrayOfControllerMembership");
  writer.end_start_element();
  for (const auto& membership : controller_memberships_) {
    writer.begin_start_element("ControllerMembership");
    writer.add_attribute(Xml_types::XSITYPE, membership.first.c_str());
    writer.end_start_element();
    writer.add_content(membership.second);
    writer.add_end_element("ControllerMembership");
  }
  writer.add_end_element("ControllerMemberships");
  write_element(writer, "EditorTrackingEnabled", get_editor_tracking_enabled());
  // The positions in editor_fields_ have fixed meanings: 0 creator, 1 creation time, 2 editor, 3
  // edit time. read_ fills them by the same numbers.
  write_element(writer, "CreatorFieldName", editor_fields_[0]);
  write_element(writer, "CreatedAtFieldName", editor_fields_[1]);
  write_element(writer, "EditorFieldName", editor_fields_[2]);
  write_element(writer, "EditedAtFieldName", editor_fields_[3]);
  write_element(writer, "IsTimeInUTC", time_in_utc_);

  if (feature_class) {
    write_element(writer, "FeatureType", "wexoFTSimple");
    write_element(writer, "ShapeType", shape_type_text(geometry->get_shape_type()));
    write_element(writer, "ShapeFieldName", geometry->get_name());
    write_element(writer, "HasM", geometry->get_has_m());
    write_element(writer, "HasZ", geometry->get_has_z());
    // Derived from the name of the index. read_ steps over this element, so the document does not
    // bring the index name back.
    write_element(writer, "HasSpatialIndex", !get_spatial_index_name().empty());
    write_empty_element(writer, "AreaFieldName");
    write_empty_element(writer, "LengthFieldName");
    // A geometry field without a spatial reference is written with the one from
    // Spatial_ref::init(), because read_ expects a spatial reference at this place.
    const auto spatial_ref =
        geometry->get_spatial_ref() ? geometry->get_spatial_ref() : Spatial_ref::init();
    spatial_ref->write(writer);
  }
  write_element(writer, "ChangeTracked", get_change_tracked());
  // The presence of these elements carries field_filtering_, while the value says whether any
  // names are listed. With the flag set and no names, the document holds false and an empty
  // FilteredFieldNames.
  if (field_filtering_) {
    write_element(writer, "FieldFilteringEnabled", !filtered_field_names_.empty());
    writer.begin_start_element("FilteredFieldNames");
    writer.add_attribute(Xml_types::XSITYPE, Xml_types::NAMES);
    writer.end_start_element();
    writer.add_content(filtered_field_names_);
    writer.add_end_element("FilteredFieldNames");
  }
  writer.add_end_element(root);
}

namespace {

// The field of that name, by the table's field-name rule.
Field_definition& field_named(std::vector<Field_definition>& fields, const std::string& name)
{
  auto found = find_by_name(fields, name);
  // An entry that names a field the table does not have makes the whole document bad, rather than
  // being dropped.
  if (found == fields.end())
    throw_bad_xml();
  return *found;
}

} // namespace

// Fills the definition from a reader standing on the root element. Fields, subtypes and
// memberships are added to what is already held and nothing is cleared first, so it expects a
// fresh object. A throw leaves the object partly filled. Content that the writer could not
// reproduce in full, such as controller memberships, does not fail the read but clears editable_.
void Table_definition::read_(Xml_reader& reader)
{
  bool feature_class = false;
  // The root may carry either the short or the full type name. This choice alone decides whether a
  // shape block is looked for later.
  if (reader.is_element_name_equals(Xml_types::FEATURE_CLASS) ||
      reader.is_element_name_equals(Xml_types::FEATURE_CLASS_FULLNAME))
    feature_class = true;
  else if (!reader.is_element_name_equals(Xml_types::TABLE) &&
           !reader.is_element_name_equals(Xml_types::TABLE_FULLNAME))
    throw_bad_xml();
  if (!reader.move_to_inner())
    throw_bad_xml();

  reader.skip_element("CatalogPath", true);
  // Held as the caller handed it: unqualify gives the exact name, and one
  // that stands in quotes of its own keeps them only quoted once more.
  set_name(held_name(unqualify(reader.read_string("Name", true))));
  reader.skip_element("ChildrenExpanded", true);
  move_next_or_throw(reader); // DatasetType
  set_dataset_id_(reader.read_int64("DSID", true));
  // Six moves lead from Versioned over CanVersion, ConfigurationKeyword,
  // RequiredGeodatabaseClientVersion, HasOID and OIDFieldName onto GPFieldInfoExs. The name check
  // that follows catches a document with one element more or less, so the count must change along
  // with the writer.
  for (int i = 0; i < 6; ++i) // Versioned to OIDFieldName
    move_next_or_throw(reader);
  if (!reader.is_element_name_equals("GPFieldInfoExs"))
    throw_bad_xml();
  std::size_t geometry_index = fields_.size();
  if (reader.has_content() && reader.move_to_inner()) {
    do {
      if (!reader.is_element_name_equals(Xml_types::FIELDINFO))
        break;
      Field_definition field;
      field.read_(reader);
      // Taken before the push, the size is the position the field is about to get: 1 for the
      // second field. An index is kept because a pointer would not survive the vector growing.
      if (field.get_type() == Value_type::geometry)
        geometry_index = fields_.size();
      fields_.push_back(std::move(field));
      name_index_.invalidate();
    } while (reader.move_next());
    reader.move_out_of_inner();
  }
  for (int i = 0; i < 3; ++i) // CLSID, EXTCLSID, onto RelationshipClassNames
    move_next_or_throw(reader);
  reader.skip_element("RelationshipClassNames", true);
  alias_ = reader.read_string("AliasName", true);
  model_name_ = reader.read_string("ModelName", true);
  // These three are not kept, since the writer derives them again from the types of the fields.
  for (int i = 0; i < 3; ++i) // HasGlobalID, GlobalIDFieldName, RasterFieldName
    move_next_or_throw(reader);
  extension_properties_ = reader.read_string("ExtensionProperties", true);

  if (reader.is_element_name_equals("SubtypeFieldName")) {
    subtype_field_ = reader.read_string("SubtypeFieldName", true);
    default_subtype_ = reader.read_int32("DefaultSubtypeCode", true);
    if (!reader.is_element_name_equals("Subtypes") || !reader.move_to_inner())
      throw_bad_xml();
    do {
      if (!reader.is_element_name_equals("Subtype"))
        break;
      if (!reader.move_to_inner())
        throw_bad_xml();
      const std::string name = reader.read_string("SubtypeName", true);
      const std::int32_t code = reader.read_int32("SubtypeCode", true);
      // Subtype codes are keys. A second subtype with the same code is refused rather than ignored
      // or allowed to replace the first.
      if (!subtypes_.emplace(code, name).second)
        throw_bad_xml();
      if (!reader.is_element_name_equals("FieldInfos"))
        throw_bad_xml();
      if (reader.move_to_inner()) {
        do {
          // In a do-while loop, continue goes to the condition, so move_next() still runs and an
          // unknown element is stepped over without looping forever.
          if (!reader.is_element_name_equals("SubtypeFieldInfo"))
            continue;
          if (!reader.move_to_inner())
            throw_bad_xml();
          const std::string field_name = reader.read_string("FieldName", true);
          // An entry for the subtype field itself is passed over; neither its domain nor its
          // default value is taken.
          if (!names_equal(field_name, subtype_field_)) {
            std::string domain;
            if (reader.is_element_name_equals("DomainName"))
              domain = reader.get_content_as_string();
            Row_value value;
            // Without a DomainName the cursor may already stand on DefaultValue; otherwise it is
            // one element further on. If nothing follows, move_next() returns false and the value
            // stays null, so no default is set.
            if (reader.is_element_name_equals("DefaultValue") ||
                (reader.move_next() && reader.is_element_name_equals("DefaultValue")))
              value = read_value_with_type(reader);
            Field_definition& field = field_named(fields_, field_name);
            if (!domain.empty())
              field.set_domain_for_subtype(code, domain);
            if (!value.is_null()) {
              // The field's type decides, because the document holds a date only as a number. For
              // a GUID field just a text value is converted, and any other value is passed on as
              // it came.
              if (field.get_type() == Value_type::date)
                value = Row_value(Common::Date_time::from_ole(static_cast<double>(value)));
              else if (field.get_type() == Value_type::GUID && value.get_type() == Value_type::text)
                value = Row_value(from_string(value.get_text_()));
              field.set_default_value_for_subtype(code, value);
            }
          }
          reader.move_out_of_inner();
        } while (reader.move_next());
        reader.move_out_of_inner();
      }
      reader.move_out_of_inner();
    } while (reader.move_next());
    reader.move_out_of_inner();
    // Steps from Subtypes onto ControllerMemberships, where the cursor already stands when the
    // document has no subtypes.
    move_next_or_throw(reader);
  }

  if (!reader.is_element_name_equals("ControllerMemberships"))
    throw_bad_xml();
  if (reader.move_to_inner()) {
    do {
      if (!reader.is_element_name_equals("ControllerMembership"))
        throw_bad_xml();
      std::string type = reader.get_attribute_value(Xml_types::XSITYPE);
      if (type.empty())
        throw_bad_xml();
      // The type name and the content are kept as plain strings and not interpreted, so any kind
      // of membership can be held.
      controller_memberships_.emplace_back(std::move(type), reader.get_content_as_string());
    } while (reader.move_next());
    reader.move_out_of_inner();
  }
  if (!controller_memberships_.empty())
    editable_ = false;
  move_next_or_throw(reader);
  reader.skip_element("EditorTrackingEnabled", true);
  editor_fields_[0] = reader.read_string("CreatorFieldName", true);
  editor_fields_[1] = reader.read_string("CreatedAtFieldName", true);
  editor_fields_[2] = reader.read_string("EditorFieldName", true);
  editor_fields_[3] = reader.read_string("EditedAtFieldName", true);
  if (!reader.is_element_name_equals("IsTimeInUTC"))
    throw_bad_xml();
  // An empty element leaves time_in_utc_ at the value it had before.
  if (reader.has_content())
    time_in_utc_ = reader.get_content_as_bool();
  // Editor tracking with times that are not in UTC makes the table not editable. The test has to
  // come after both the editor fields and time_in_utc_ have been read.
  if (!time_in_utc_ && get_editor_tracking_enabled())
    editable_ = false;
  move_next_or_throw(reader);

  // Reads the field filtering elements if the cursor stands on them, and returns whether there is
  // still an element to look at. Only the presence of FieldFilteringEnabled counts; its value is
  // not read. With must_follow set, a document that ends after the names is refused.
  const auto read_field_filtering = [&](bool must_follow) {
    if (!reader.is_element_name_equals("FieldFilteringEnabled")) {
      field_filtering_ = false;
      return true;
    }
    field_filtering_ = true;
    move_next_or_throw(reader);
    if (reader.is_element_name_equals("FilteredFieldNames")) {
      filtered_field_names_ = reader.get_content_as_string();
      const bool more = reader.move_next();
      if (must_follow && !more)
        throw_bad_xml();
      return more;
    }
    return true;
  };
  // The filtering elements are accepted here, ahead of the shape block, as well as at the end,
  // where the writer puts them. At this point something must still follow.
  bool more = read_field_filtering(true);

  if (feature_class && geometry_index < fields_.size()) {
    Field_definition& geometry = fields_[geometry_index];
    const std::string feature_type = reader.read_string("FeatureType", true);
    // Reading goes on for any other feature type, so the table can still be looked at, only not
    // edited.
    if (feature_type != "wexoFTSimple")
      editable_ = false;
    if (!reader.is_element_name_equals("ShapeType"))
      throw_bad_xml();
    if (reader.has_content()) {
      const std::string text = reader.get_content_as_string();
      for (const Shape_text& shape : shape_texts)
        if (text == shape.text)
          geometry.set_shape_type(shape.type);
      for (const char* none : read_as_none)
        if (text == none)
          geometry.set_shape_type(0);
    }
    move_next_or_throw(reader); // ShapeFieldName
    move_next_or_throw(reader);
    if (!reader.is_element_name_equals("HasM"))
      throw_bad_xml();
    // The flags are only ever raised. A false here does not take back what the field's own
    // definition said, and the same holds for HasZ.
    if (reader.get_content_as_bool())
      geometry.set_has_m(true);
    move_next_or_throw(reader);
    if (!reader.is_element_name_equals("HasZ"))
      throw_bad_xml();
    if (reader.get_content_as_bool())
      geometry.set_has_z(true);
    move_next_or_throw(reader); // HasSpatialIndex
    move_next_or_throw(reader);
    reader.skip_element("AreaFieldName", true);
    reader.skip_element("LengthFieldName", true);
    // An optional element that the writer does not emit. It is stepped over so that the cursor
    // reaches the spatial reference.
    if (reader.is_element_name_equals("GeometryStorage"))
      move_next_or_throw(reader);
    geometry.read_spatial_ref(reader);
    move_next_or_throw(reader);
    // The move just made would have thrown at the end of the document, so there is certainly an
    // element to look at, whatever was noted before the shape block.
    more = true;
  }
  // May be absent. Since more turns false when nothing follows, the last call below does not look
  // at an element that was already dealt with.
  if (more && reader.is_element_name_equals("ChangeTracked")) {
    if (reader.get_content_as_bool())
      set_change_tracked(true);
    more = reader.move_next();
  }
  if (more)
    read_field_filtering(false);
  reader.move_out_of_inner();
}

// Gives the column values for the table's catalog row. A table without geometry gets -1 for both
// subtypes and empty texts. One with a polygon field named SHAPE gets 1, then 4, with SHAPE in
// dataset_info1. The outputs are filled step by step, so after a throw they must not be used.
void Table_definition::get_catalog_dataset_fields_(std::string& path, int& dataset_subtype1,
                                                   int& dataset_subtype2,
                                                   std::string& dataset_info1,
                                                   std::string& dataset_info2, std::string& text1,
                                                   std::string& text2, int& properties) const
{
  // Unlike CatalogPath in the document, this path has no main. qualifier and no quoting: \roads,
  // not \main.roads.
  path = "\\" + get_name();
  dataset_subtype1 = -1;
  dataset_subtype2 = -1;
  dataset_info1.clear();
  dataset_info2.clear();
  text1.clear();
  text2.clear();
  properties = 1;
  // The last geometry field, the one the document describes, so that the
  // row and its document never name two different shape fields.
  for (auto it = fields_.rbegin(); it != fields_.rend(); ++it) {
    const Field_definition& field = *it;
    if (field.get_type() != Value_type::geometry)
      continue;
    // Numbers stored in the row for each geometry type. They are distinct from the enum values, so
    // the type must always go through this table.
    static const std::pair<int, int> codes[] = {
        {Geometry_type::enum_point, 1},    {Geometry_type::enum_multi_point, 2},
        {Geometry_type::enum_polyline, 3}, {Geometry_type::enum_polygon, 4},
        {Geometry_type::enum_envelope, 5}, {Geometry_type::enum_line, 13},
        {Geometry_type::enum_bezier, 15},  {Geometry_type::enum_elliptic_arc, 16}};
    for (const auto& code : codes)
      if (code.first == field.get_shape_type())
        dataset_subtype2 = code.second;
    // A value of -1 means that no code matched. Where the document writer falls back to
    // wexoGeometryNull for an unknown type, the row is refused.
    if (dataset_subtype2 == -1)
      throw Invalid_shape_type_exception("", Common::component_geodatabase);
    dataset_subtype1 = 1;
    dataset_info1 = field.get_name();
    return;
  }
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
