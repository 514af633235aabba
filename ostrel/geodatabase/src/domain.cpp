// What range and coded-value domains share: the catalog columns, taking
// over a new definition, equality of the common part and the head of both
// documents (name, type, policies, description).
#include "geodatabase/domain.h"

#include "geodatabase/gdb_utility.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/xml_serialization_utilities.h"

#include <cstring>

namespace Wexo_ostrel {
namespace Geodatabase {

namespace {

// The position of a text is the number of its policy: writing indexes the array with the enum's
// value and reading casts the index back. Reordering the entries would change what stored
// documents mean.
const char* const merge_policy_texts[] = {"wexoMPTSumValues", "wexoMPTAreaWeighted",
                                          "wexoMPTDefaultValue"};
const char* const split_policy_texts[] = {"wexoSPTGeometryRatio", "wexoSPTDuplicate",
                                          "wexoSPTDefaultValue"};

// Unknown texts read as the default policy, 2.
int policy_from_text(const std::string& text, const char* const (&texts)[3])
{
  // Only the first two texts need comparing, since the third and an unknown one give the same
  // result: "wexoSPTDuplicate" returns 1, "wexoSPTDefaultValue" falls through to 2.
  for (int i = 0; i < 2; ++i)
    if (text == texts[i])
      return i;
  return 2;
}

const char* policy_text(int value, const char* const (&texts)[3])
{
  // A value outside 0 to 2, such as -1 or 7, is written as the third text, so the index stays
  // inside the array and the document reads back as 2.
  return value >= 0 && value <= 2 ? texts[value] : texts[2];
}

} // namespace

Domain::Domain(const std::string& name, Value_type type) : field_type_(type)
{
  set_name(name);
}

void Domain::get_catalog_dataset_fields_(std::string& path, int& dataset_subtype1,
                                         int& dataset_subtype2, std::string& dataset_info1,
                                         std::string& dataset_info2, std::string& text1,
                                         std::string& text2, int& properties) const
{
  path.clear();
  dataset_subtype1 = -1;
  dataset_subtype2 = -1;
  dataset_info1.clear();
  dataset_info2.clear();
  text1.clear();
  text2.clear();
  properties = 1;
}

// Name and dataset id stay those of this object; the range or the codes are not taken over here
// either. The kind is checked first, so a refused definition changes nothing.
void Domain::assign_(const Domain& other)
{
  if (other.get_item_type() != get_item_type())
    throw Wrong_item_type_exception("", Common::component_geodatabase);
  field_type_ = other.field_type_;
  description_ = other.description_;
  merge_policy_ = other.merge_policy_;
  split_policy_ = other.split_policy_;
}

// The name takes no part in this comparison, nor does anything particular to one kind of domain.
bool Domain::base_equals_(const Domain& other) const
{
  return equal_dsid(get_dataset_id(), other.get_dataset_id()) && field_type_ == other.field_type_ &&
         description_ == other.description_ && merge_policy_ == other.merge_policy_ &&
         split_policy_ == other.split_policy_;
}

// The root element is left open after the head: the caller adds what its kind needs and must write
// the end tag.
void Domain::write_head_(Xml_writer& writer, const char* root, const char* type_name,
                         bool with_namespaces) const
{
  writer.begin_start_element(root);
  writer.add_attribute(Xml_types::XSITYPE, type_name);
  // Namespaces are attributes of the root, so they have to be added before its start tag is
  // closed.
  if (with_namespaces)
    add_namespaces(writer);
  writer.end_start_element();
  write_element(writer, "DomainName", get_name().c_str());
  writer.begin_start_element("FieldType");
  writer.end_start_element();
  write_fieldtype_text(writer, field_type_);
  writer.add_end_element("FieldType");
  write_element(writer, "MergePolicy",
                policy_text(static_cast<int>(merge_policy_), merge_policy_texts));
  write_element(writer, "SplitPolicy",
                policy_text(static_cast<int>(split_policy_), split_policy_texts));
  write_element(writer, "Description", description_.c_str());
  writer.begin_start_element("Owner");
  writer.end_empty_element();
}

// Reads the elements in the order write_head_ writes them and stops after Owner, still inside the
// root, where the caller goes on.
void Domain::read_head_(Xml_reader& reader, const char* root, const char* full_root)
{
  if (!reader.is_element_name_equals(root) && !reader.is_element_name_equals(full_root))
    throw Bad_xml_exception("", Common::component_geodatabase);
  if (!reader.move_to_inner())
    throw Bad_xml_exception("", Common::component_geodatabase);
  set_name(unqualify(reader.read_string("DomainName", true)));
  field_type_ = read_fieldtype_from_text(reader.read_string("FieldType", true));
  merge_policy_ = static_cast<Merge_policy>(
      policy_from_text(reader.read_string("MergePolicy", true), merge_policy_texts));
  // The cast needs no range check, as policy_from_text returns only 0, 1 or 2.
  split_policy_ = static_cast<Split_policy>(
      policy_from_text(reader.read_string("SplitPolicy", true), split_policy_texts));
  description_ = reader.read_string("Description", true);
  reader.skip_element("Owner", true);
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
