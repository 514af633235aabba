// The key texts of portal JSON objects, each held once for the process: a
// search page's records and every answer parsed after it share the same
// few dozen keys, so one string per key text replaces one per member.
// Read by every thread that parses answers; written only when a new key
// text comes.
#pragma once

#include <QString>

namespace Gavlin {

// Replaces each of the count keys by the table's string of the same text,
// entering texts the table does not hold yet. Keys outside the table's
// bounds (too long, or a table already full of the texts some odd answer
// made up) stay as they are.
void share_member_keys(QString* const* keys, int count);

} // namespace Gavlin
