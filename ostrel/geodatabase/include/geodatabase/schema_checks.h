// The tests every schema change of a stored table passes first: whether the
// definition may be edited at all, and whether an altered field keeps what
// the stored column cannot change. The storage layer's alter and the
// definitions' own edits share them, so both refuse the same changes.
#pragma once

namespace Wexo_ostrel {
namespace Geodatabase {

class Field_definition;
class Table;
class Table_definition;

// Table_not_editable_exception carrying the table's name.
void if_not_editable_throw(const Table_definition& table);
// The same test of the definition an open table holds now.
void if_not_editable_throw(const Table& table);
// The first of the Cannot_alter_* exceptions that applies: type, text
// width, nullable to not nullable, a lock lifted (editable, deletable), and
// the geometry properties of a geometry field.
void validate_field_update(const Field_definition& stored, const Field_definition& updated);

} // namespace Geodatabase
} // namespace Wexo_ostrel
