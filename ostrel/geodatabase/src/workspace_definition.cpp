// The workspace item: its document and the sync lock.
//
// Paths of the lock are kept as given and compared by their canonical
// form: the same file reached through "./", "..", a doubled separator or a
// link must not count as a moved copy.
#include "geodatabase/workspace_definition.h"

#include "geodatabase/gdb_utility.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/xml_serialization_utilities.h"

#include <filesystem>

namespace Wexo_ostrel {
namespace Geodatabase {

namespace {

// Each constructor in this file passes this name to the base, so a copy or a move does not take
// the base's name from its source.
const char* const workspace_name = "Workspace";

// Makes a path absolute and resolves its links as far as the file system allows. The error_code
// overloads report a failed lookup without an exception, so the result only gets weaker: the text
// as given if it cannot be made absolute, then a purely textual clean-up that still turns
// "a/./b/../c" into "a/c".
std::filesystem::path canonical_form(const std::string& text)
{
  std::error_code error;
  std::filesystem::path path = std::filesystem::absolute(text, error);
  if (error)
    path = text;
  // Only the leading part of the path has to exist for this call, so the path of a file that is
  // not there can still be compared.
  std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
  if (error)
    return path.lexically_normal();
  return canonical;
}

bool same_path(const std::string& first, const std::string& second)
{
  if (first == second)
    return true;
  // An empty path equals only another empty one, and that is settled before the file system is
  // asked.
  if (first.empty() || second.empty())
    return false;
  return canonical_form(first) == canonical_form(second);
}

} // namespace

Workspace_definition::Workspace_definition() : Item_definition(workspace_name) {}

Workspace_definition::Workspace_definition(const Workspace_definition& other)
    : Item_definition(workspace_name), major_version_(other.major_version_),
      minor_version_(other.minor_version_), bugfix_version_(other.bugfix_version_),
      user_(other.user_), realm_(other.realm_), path_(other.path_), device_id_(other.device_id_)
{
}

Workspace_definition::Workspace_definition(Workspace_definition&& other) noexcept
    : Item_definition(workspace_name), major_version_(other.major_version_),
      minor_version_(other.minor_version_), bugfix_version_(other.bugfix_version_),
      user_(std::move(other.user_)), realm_(std::move(other.realm_)), path_(std::move(other.path_)),
      device_id_(std::move(other.device_id_))
{
}

// The base part is left as it is; only the fields listed here are taken over. A new field has to
// be added to both constructors, both assignments and operator==, or copies lose it silently.
Workspace_definition& Workspace_definition::operator=(const Workspace_definition& other)
{
  if (this != &other) {
    major_version_ = other.major_version_;
    minor_version_ = other.minor_version_;
    bugfix_version_ = other.bugfix_version_;
    realm_ = other.realm_;
    user_ = other.user_;
    path_ = other.path_;
    device_id_ = other.device_id_;
  }
  return *this;
}

Workspace_definition& Workspace_definition::operator=(Workspace_definition&& other) noexcept
{
  if (this != &other) {
    major_version_ = other.major_version_;
    minor_version_ = other.minor_version_;
    bugfix_version_ = other.bugfix_version_;
    realm_ = std::move(other.realm_);
    user_ = std::move(other.user_);
    path_ = std::move(other.path_);
    device_id_ = std::move(other.device_id_);
  }
  return *this;
}

// Paths are compared as text here, not by canonical form as in can_sync: "a/x" and "a/./x" make
// two definitions unequal.
bool Workspace_definition::operator==(const Workspace_definition& other) const
{
  return major_version_ == other.major_version_ && minor_version_ == other.minor_version_ &&
         bugfix_version_ == other.bugfix_version_ && realm_ == other.realm_ &&
         user_ == other.user_ && path_ == other.path_ && device_id_ == other.device_id_;
}

void Workspace_definition::get_version(int& major, int& minor, int& bugfix) const
{
  major = major_version_;
  minor = minor_version_;
  bugfix = bugfix_version_;
}

void Workspace_definition::set_version(int major, int minor, int bugfix)
{
  major_version_ = major;
  minor_version_ = minor;
  bugfix_version_ = bugfix;
}

// Ties the workspace to one path and one device. The check comes before the first assignment, so a
// refused call leaves the old pair whole; with force the old pair is replaced.
void Workspace_definition::lock_for_sync(std::string path, std::vector<unsigned char> device_id,
                                         bool force)
{
  if (!force && is_locked_())
    throw Cannot_sync_copy_exception("", Common::component_geodatabase);
  path_ = std::move(path);
  device_id_ = std::move(device_id);
}

bool Workspace_definition::can_sync(const std::string& path,
                                    const std::vector<unsigned char>& device_id) const
{
  if (!is_locked_())
    return true;
  // An empty device id never matches, not even an empty stored one. The ids are compared first,
  // since same_path may have to ask the file system.
  return !device_id.empty() && !device_id_.empty() && device_id == device_id_ &&
         same_path(path, path_);
}

// A workspace has no values for these columns. Each output is overwritten all the same, so nothing
// the caller's variables held before gets through.
void Workspace_definition::get_catalog_dataset_fields_(
    std::string& path, int& dataset_subtype1, int& dataset_subtype2, std::string& dataset_info1,
    std::string& dataset_info2, std::string& text1, std::string& text2, int& properties) const
{
  path.clear();
  dataset_subtype1 = -1;
  dataset_subtype2 = -1;
  dataset_info1.clear();
  dataset_info2.clear();
  text1.clear();
  text2.clear();
  properties = 0;
}

namespace {

// An empty-element tag ("<Name ... />").
void write_empty_tag(Xml_writer& writer, const char* name, const char* attribute = nullptr,
                     const char* value = nullptr)
{
  // The value must not be null when an attribute is given, because add_attribute takes its length.
  writer.begin_start_element(name);
  if (attribute)
    writer.add_attribute(attribute, value);
  writer.end_empty_element();
}

} // namespace

// The order of the elements is part of the format: read_ expects the first eleven, up to
// BugfixVersion, in just this sequence and throws at any other name.
void Workspace_definition::write_(Xml_writer& writer, bool with_namespaces) const
{
  writer.begin_start_element(Xml_types::WORKSPACE);
  writer.add_attribute(Xml_types::XSITYPE, Xml_types::WORKSPACE_FULLNAME);
  if (with_namespaces)
    add_namespaces(writer);
  writer.end_start_element();
  write_element(writer, "CatalogPath", "\\");
  write_element(writer, "Name", std::string());
  write_element(writer, "ChildrenExpanded", "false");
  write_element(writer, "WorkspaceType", "wexoLocalDatabaseWorkspace");
  write_empty_tag(writer, "WorkspaceFactoryProgID");
  write_empty_tag(writer, "ConnectionString");
  write_empty_tag(writer, "ConnectionInfo", Xml_types::XSI_IS_NIL, "true");
  write_empty_tag(writer, "Domains", Xml_types::XSITYPE, "typens:ArrayOfDomain");
  write_element(writer, "MajorVersion", major_version_);
  write_element(writer, "MinorVersion", minor_version_);
  write_element(writer, "BugfixVersion", bugfix_version_);
  // An empty realm still gets its tag, while an empty user, path or device id leaves its element
  // out.
  if (realm_.empty())
    write_empty_tag(writer, "Realm");
  else
    write_element(writer, "Realm", realm_);
  if (!user_.empty())
    write_element(writer, "User", user_);
  if (!path_.empty())
    write_element(writer, "Path", path_);
  if (!device_id_.empty())
    write_element(writer, "DeviceID", to_string(device_id_));
  writer.add_end_element(Xml_types::WORKSPACE);
}

void Workspace_definition::read_(Xml_reader& reader)
{
  if (!reader.is_element_name_equals(Xml_types::WORKSPACE) &&
      !reader.is_element_name_equals(Xml_types::WORKSPACE_FULLNAME))
    throw Bad_xml_exception("", Common::component_geodatabase);
  if (!reader.move_to_inner())
    throw Bad_xml_exception("", Common::component_geodatabase);
  // Only the names are checked. Moving on from an element goes past its end tag, so whatever
  // Domains contains is passed over unread.
  for (const char* skipped :
       {"CatalogPath", "Name", "ChildrenExpanded", "WorkspaceType", "WorkspaceFactoryProgID",
        "ConnectionString", "ConnectionInfo", "Domains"})
    reader.skip_element(skipped, true);
  // Read into a copy: a document that fails half way changes nothing.
  Workspace_definition read(*this);
  read.major_version_ = reader.read_int32("MajorVersion", true);
  read.minor_version_ = reader.read_int32("MinorVersion", true);
  // This read must not advance: BugfixVersion may be the last element, and an advancing read
  // throws when nothing follows.
  read.bugfix_version_ = reader.read_int32("BugfixVersion", false);

  // The optional elements, each taken only in its place in this order.
  bool more = reader.move_next();
  const auto optional_text = [&](const char* name, std::string& field) {
    // A mismatch does not move the reader, so the next name is tried on the same element. With
    // Realm followed directly by DeviceID, the tries for User and Path fail and DeviceID is still
    // found.
    if (!more || !reader.is_element_name_equals(name))
      return false;
    if (reader.has_content())
      field = reader.get_content_as_string();
    more = reader.move_next();
    return true;
  };
  optional_text("Realm", read.realm_);
  optional_text("User", read.user_);
  optional_text("Path", read.path_);
  std::string device_id;
  if (optional_text("DeviceID", device_id) && !device_id.empty())
    read.device_id_ = blob_from_string(device_id);
  // Back to the Workspace element itself, so that the caller can go on with whatever follows it.
  reader.move_out_of_inner();
  *this = std::move(read);
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
