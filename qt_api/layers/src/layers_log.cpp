// The public layers' log category.
#include "layers_log.h"

Q_LOGGING_CATEGORY(layers_log, "gavlin.layers")
