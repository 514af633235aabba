// Each category is made on first use, so the rules installed when an engine
// starts apply to it.
#include "qml_logging.h"

#define TORVIK_QML_CATEGORY(function, name)                                                                            \
  const QLoggingCategory& function()                                                                                   \
  {                                                                                                                    \
    static const QLoggingCategory category(name);                                                                      \
    return category;                                                                                                   \
  }

TORVIK_QML_CATEGORY(QML_PLUGIN, "Torvik.Runtime.Plugin")
TORVIK_QML_CATEGORY(QML_CORE, "Torvik.Runtime.Core")
TORVIK_QML_CATEGORY(QML_GEOMETRY, "Torvik.Runtime.Geometry")
TORVIK_QML_CATEGORY(QML_FEATURE, "Torvik.Runtime.Feature")
TORVIK_QML_CATEGORY(QML_GEODATABASE, "Torvik.Runtime.Geodatabase")
TORVIK_QML_CATEGORY(QML_MAP, "Torvik.Runtime.Map")
TORVIK_QML_CATEGORY(QML_LAYER, "Torvik.Runtime.Layer")
TORVIK_QML_CATEGORY(QML_PORTAL, "Torvik.Runtime.Portal")
TORVIK_QML_CATEGORY(QML_TN, "Torvik.Runtime.TN")
TORVIK_QML_CATEGORY(QML_GEOCODE, "Torvik.Runtime.Geocode")
TORVIK_QML_CATEGORY(QML_UTILITY, "Torvik.Runtime.Utility")
TORVIK_QML_CATEGORY(QML_TASK, "Torvik.Runtime.Task")
TORVIK_QML_CATEGORY(QML_SYMBOLOGY, "Torvik.Runtime.Symbology")
TORVIK_QML_CATEGORY(QML_MODEL, "Torvik.Runtime.Model")
