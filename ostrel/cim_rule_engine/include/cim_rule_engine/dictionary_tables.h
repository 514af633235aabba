// The tables and columns of a military symbol dictionary file, as every
// reader of the file names them. Statements are built from these names
// only, so a name is spelled once for the whole module.
#pragma once

namespace Wexo_ostrel {
namespace Cim_rule_engine {
namespace Dictionary_tables {

constexpr const char* items = "ITEMS";
constexpr const char* classes = "CLASSES";
constexpr const char* label_rules = "LabelRules";
constexpr const char* database_version = "DatabaseVersion";

// Columns of the symbol table.
constexpr const char* id = "ID";
constexpr const char* name = "NAME";
constexpr const char* key = "Key"; // the symbol identifier or symbol part key
constexpr const char* category = "CATEGORY";
constexpr const char* class_id = "CLASS";                // an ID of the class table
constexpr const char* tags = "TAGS";                     // keywords separated by ";"
constexpr const char* content = "CONTENT";               // the symbol model JSON
constexpr const char* label_rules_column = "LabelRules"; // label rule ids separated by ";"
// Columns of the class table ("ID" and "NAME" as above).
constexpr const char* class_name = "NAME";
// Columns of the label rule table ("ID" as above).
constexpr const char* label_symbol = "Symbol";
constexpr const char* label_expression = "Expression";
constexpr const char* label_placement = "Placement";
// Column of the version table.
constexpr const char* version = "Version";

} // namespace Dictionary_tables
} // namespace Cim_rule_engine
} // namespace Wexo_ostrel
