// The records of an answer's list kept as the blocks the JSON reader made
// of them, as one member value of the answer: a page of search results is
// read, given its links and handed out as records without a map node for
// every member of every record, and freed as a few blocks. Every reader of
// the member sees the list of maps it stands for.
#pragma once

#include "qt_api/json_conversion.h"

#include <QMetaType>
#include <QVector>

namespace Gavlin {

struct Portal_record_blocks {
  QVector<Json_block> blocks;
};

// The value's type id, registered with its conversion to the list of maps
// the blocks stand for.
int record_blocks_type();

} // namespace Gavlin

// One pointer: the value sits in a QVariant without an allocation of its own.
Q_DECLARE_TYPEINFO(Gavlin::Portal_record_blocks, Q_MOVABLE_TYPE);
Q_DECLARE_METATYPE(Gavlin::Portal_record_blocks)
