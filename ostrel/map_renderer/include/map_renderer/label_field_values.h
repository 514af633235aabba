// Attribute values of feature rows as label expressions read them. A null
// takes the field's default value (its subtype's default in a table with
// subtypes); when the label class shows coded values, a code becomes its
// description from the field's coded-value domain (again per subtype).
// Dates become ISO text, so a label shows them the same everywhere.
//
// The reader keeps the coded-value domains it has read, and the field
// definitions it has looked at, for as long as it lives: a label pass over
// many rows reads each domain from the database once. It takes no lock;
// one label pass uses it at a time.
#pragma once

#include "map_renderer/feature_cache.h"
#include "map_renderer/variant.h"

#include "geodatabase/binding.h"
#include "geodatabase/field_definition.h"
#include "geodatabase/row_value.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Wexo_ostrel {
namespace Map_renderer {

// Replaces the Variant's content by the value: nothing for a null, the
// integer of its width, float, double, text, and dates as
// "YYYY-MM-DDTHH:MM:SS.ffffff". A type without a text form (GUID, global
// id, blob, geometry, raster) throws Not_implemented_exception
// "Geodatabase::Value_type default".
void row_value_to_variant(const Geodatabase::Row_value& value, Variant& out);

class Label_field_values {
public:
  using Codes = std::vector<std::pair<Geodatabase::Row_value, std::string>>;

  // The row's value of the field, with its default for a null and, when
  // use_coded_values holds, the description of its code. `out` is
  // replaced. A domain that is missing, not a coded-value domain, or lacks
  // the code leaves the value itself.
  void get_field_value_(const Feature_cache::Feature_source& source,
                        const Geodatabase::Cursor& cursor, const std::string& field,
                        bool use_coded_values, Variant& out);
  // The same with the field's column of the cursor already looked up, as
  // a loop over the cursor's rows keeps it.
  void get_field_value_(const Feature_cache::Feature_source& source,
                        const Geodatabase::Cursor& cursor, const std::string& field,
                        const Geodatabase::Bound_row_value& column, bool use_coded_values,
                        Variant& out);

  // The value of a text column straight into `text`, when it is set and
  // no code can stand for it. False when the value needs the full read of
  // get_field_value_ (a NULL, another kind, coded values); `text` is
  // unspecified then.
  static bool read_plain_text_(const Geodatabase::Bound_row_value& column, bool use_coded_values,
                               std::string& text);

  // How many coded-value domains have been read from the database.
  std::size_t domain_reads() const { return domain_reads_; }

private:
  // Past the in-place read: defaults, subtypes and coded values.
  void read_field_value_(const Feature_cache::Feature_source& source,
                         const Geodatabase::Cursor& cursor, const std::string& field,
                         const Geodatabase::Bound_row_value& column, bool use_coded_values,
                         Variant& out);
  const Codes* coded_values_(const Feature_cache::Feature_source& source,
                             const std::string& domain);

  struct Field_entry {
    const Geodatabase::Table_definition* table;
    Geodatabase::Field_definition definition;
    // The codes of the field's domain in a table without subtypes, looked
    // up on the first coded read: later rows skip the domain's name.
    bool codes_looked_up = false;
    const Codes* codes = nullptr;
  };
  // The field's entry, kept per name for the table it was read from.
  Field_entry& field_entry_(const Geodatabase::Table_definition& table, const std::string& field);
  std::unordered_map<std::string, Field_entry> fields_;
  std::unordered_map<std::string, Codes> domains_;
  std::size_t domain_reads_ = 0;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
