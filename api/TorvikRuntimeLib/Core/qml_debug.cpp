// Thin on purpose: the utility library keeps the flags and builds the rules,
// so applications that use it directly see the same switches.
#include "qml_debug.h"

#include <TorvikRuntimeUtilityLib/Utility/debug_utility.h>

void QmlDebug::setAllEnabled(bool enabled) { DebugUtility::setAllEnabled(QStringLiteral("Torvik.Runtime"), enabled); }

void QmlDebug::loadFilterRules() { DebugUtility::loadLoggingFilterRules(QStringLiteral("Torvik.Runtime")); }
