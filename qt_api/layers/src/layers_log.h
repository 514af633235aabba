// The log category of the public layers, for failures of the core that a
// call of theirs cannot hand back (a setter, a removal, a tear-down).
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(layers_log)
