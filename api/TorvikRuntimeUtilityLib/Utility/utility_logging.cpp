// Made on first use, as every category of the plug-in is, so that filter
// rules installed before that use already apply to it.
#include "utility_logging.h"

const QLoggingCategory& CATEGORY_UTILITY()
{
  static const QLoggingCategory category("Torvik.Runtime.Utility");
  return category;
}
