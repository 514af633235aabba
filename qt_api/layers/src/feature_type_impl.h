// The private record of a feature type: its id, name, domains by field
// and templates.
#pragma once

#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>

#include "qt_api/feature_type.h"
#include "qt_api/object.h"

namespace Gavlin {

// Domains read from JSON and the clones a copy makes are its children.
class Feature_type_impl : public Object_impl {
  Q_OBJECT

public:
  QString id;
  QString name;
  // Guarded: a domain given to the constructor may be deleted by its owner.
  QMap<QString, QPointer<Domain>> domains;
  QList<FeatureTemplate> templates;
};

} // namespace Gavlin
