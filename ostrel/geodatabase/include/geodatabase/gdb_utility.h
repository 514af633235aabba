// The text helpers behind all the SQL the storage layer writes:
// identifier quoting, qualified names and placeholder aliases, name validity
// and shortening, the names change tracking reserves, spatial index names,
// GUID and byte texts, and the name order of the layer's maps.
//
// A name counts as quoted only when it is well formed: it opens and closes
// with the same quote character and every quote of that kind inside it is
// doubled. Anything else is plain text and gets quoted, so a caller's name
// can never end a quoted identifier early and smuggle SQL after it.
#pragma once

#include "geodatabase/spatial_operator.h"

#include <boost/optional.hpp>
#include <boost/uuid/uuid.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Geodatabase {

namespace Change_tracking {
extern const char* const GDB_FROM_DATE;
extern const char* const GDB_TO_DATE;
extern const char* const GDB_ARCHIVE_OID;
extern const char* const GDB_INFINITE_DATE;
extern const char* const GDB_MIN_FROM_DATE_ALIAS;
extern const char* const GDB_MIN_TO_DATE_ALIAS;
extern const char* const GDB_MAX_FROM_DATE_ALIAS;
extern const char* const GDB_MAX_TO_DATE_ALIAS;
extern const char* const GDB_ALIAS_QUALIFIER;
extern const char* const GDB_ORIGINAL_QUALIFIER;
// The tables behind edit views, one column "name": views named with the
// literal suffix "_evw" (a LIKE pattern would take its underscore for any
// character) whose table has both change-tracking dates, and the tables of
// names longer than 124 bytes, with both dates, that an edit view of a cut
// or numbered name reads.
extern const char* const GDB_TRACKED_TABLES_QUERY;
// The latest moment a version of the table (its exact name) began or
// ended, one column "last_write_time", null without versions.
std::string write_time_query(const std::string& table);
} // namespace Change_tracking

// How geometries of a column are stored; it decides the spatial index name.
enum class Geometry_storage { shape_record = 0, compressed_shape = 1, geopackage = 2 };

enum class Guid_option { digits_only = 0, braced = 1 };

// Quoting.
bool is_quoted_name(const std::string& name);
std::string quote_name(const std::string& name);
std::string unquote_name(const std::string& name);
// The name in double quotes whatever quotes it came with, for the
// identifiers of the SQL this layer writes: unquoted once, so a quoted
// form of a name that itself stands in quotes keeps them.
std::string requoted_name(const std::string& name);
std::string quote_only_if_required(const std::string& name);
// An exact name (as SQLite lists it, or as a service names a layer or
// field) as an SQL identifier: always in double quotes, its own doubled, so
// a name that itself stands in quotes keeps them.
std::string quote_identifier(const std::string& name);
// An exact name in the form a definition holds and every entry of this
// layer unquotes once: quoted once more when it would pass as quoted, so
// the unquoting gives back its own quotes; any other name reads as itself
// and is returned as it is, so the SQL and stored names made of it stay
// what they were.
std::string held_name(const std::string& name);
// A field's name as a definition document stores it, which unqualify reads
// back as the same name: plain when it has nothing to quote and reads as
// itself, else in double quotes with its own double quotes doubled, also
// when it already stands in quotes of either kind.
std::string document_field_name(const std::string& name);
std::string qualify(const std::string& first, const std::string& second);
// The last part of a dotted name (dots inside double quotes belong to the
// name), unquoted.
std::string unqualify(const std::string& name);
std::string unqualify(std::string&& name);
// The parts of a dotted name as written (quotes kept); one part without a
// dot.
std::vector<std::string> split_name_parts(const std::string& name);

// Placeholder aliases stand for table.column where SQL allows a single
// identifier; they are "_____" table "_____" column, quoted.
std::string make_placeholder(const std::string& table, const std::string& column);
bool is_placeholder(const std::string& name);
std::string read_placeholder(const std::string& alias);

// Names.
bool is_valid_name(const std::string& name);
std::string trim_name(const std::string& name, unsigned length);
// The edit view's name a table takes when it is free: the unquoted name
// with "_evw", the name cut at its 124th byte first when longer.
std::string construct_table_view_name(const std::string& table);
// The same name unchecked: a cut that ends in underscores makes a
// placeholder's mark with the suffix's, a name no view takes (the table's
// view is numbered instead), yet the name the table's view is sought by.
std::string cut_table_view_name(const std::string& table);
// Whether that name is cut, and whether the cut falls between characters
// (always so for a name that is not cut).
bool table_view_name_is_cut(const std::string& table);
bool table_view_cut_is_whole(const std::string& table);
// A distinct edit view's name for a long table whose cut name is taken or
// falls inside a character: the name cut before a character (and before
// the underscores it ends with) so that with "_<number>_evw" it keeps
// within 128 bytes.
std::string numbered_table_view_name(const std::string& table, unsigned number);
// The unquoted base with the suffix, the base cut (at a character, never
// inside one, and without the underscores the cut leaves at its end) so
// that the whole keeps within the name limit: the names of a table's
// companions, which must be made whatever the length of its own name. A
// name that fits comes back as base and suffix unchanged.
std::string fitted_name(const std::string& base, const std::string& suffix);

bool is_change_tracking_field(const std::string& name);
bool is_change_tracking_index(const std::string& name);
bool is_reserved_field_alias(const std::string& name);
bool is_reserved_field_name(const std::string& name);
bool is_reserved_index_name(std::string name);
bool is_reserved_table_name(const std::string& name);

// Quoted; two quote characters for a storage without a spatial index.
std::string create_spatial_index_name(const std::string& table, const std::string& field,
                                      Geometry_storage storage);
bool is_relation_true(char c);
bool is_spatial_indexable(const boost::optional<Spatial_operator>& op,
                          const boost::optional<std::string>& relation);

// GUIDs and bytes as text.
char byte_to_hex(unsigned char nibble);
unsigned char hex_to_byte(char digit);
std::string to_string(const boost::uuids::uuid& guid, Guid_option option);
// The same text appended, for names built over and over in one buffer.
void append_guid_text(const boost::uuids::uuid& guid, Guid_option option, std::string& out);
// The longest GUID text, braced with its dashes.
constexpr std::size_t guid_text_size = 38;
// The same text written at out, which has room for guid_text_size
// characters; no terminator. Answers the characters written.
std::size_t write_guid_text(const boost::uuids::uuid& guid, Guid_option option, char* out);
std::string to_string(const std::vector<unsigned char>& bytes);
std::vector<unsigned char> blob_from_string(const std::string& hex);
boost::uuids::uuid from_string(const std::string& text);
// The same over text that need not end in a terminator (a column's
// bytes). Every GUID this system writes has the braced form of 38
// characters, which is read without Boost's parser; other forms go to it.
boost::uuids::uuid from_string(const char* text, std::size_t size);
// Whether the text is exactly what writing a GUID gives (braced, upper
// case): reading it and writing it again would give the same bytes.
bool is_braced_guid_text(const char* text, std::size_t size);

// Orders names without regard to letter case, quoted names by their
// unquoted form, so Roads, ROADS and "roads" are one key.
struct iless {
  bool operator()(const std::string& a, const std::string& b) const;
};

// Reads a decimal number from the first length bytes of the text (no
// terminator needed), as the C library does in the C locale.
double extract_floating_pt_from_buffer(const char* text, const unsigned& length);

} // namespace Geodatabase
} // namespace Wexo_ostrel
