// Names of the delta tables by the kind of change they hold.
#include "geodatabase/delta_database.h"

namespace Wexo_ostrel {
namespace Geodatabase {

const char* delta_table_suffix(DataChangesDelta_type type)
{
  switch (type) {
  case DataChangesDelta_type::inserts:
    return "inserts";
  case DataChangesDelta_type::updates:
    return "updates";
  case DataChangesDelta_type::deletes:
    return "deletes";
  case DataChangesDelta_type::data:
    return "data";
  }
  return "";
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
