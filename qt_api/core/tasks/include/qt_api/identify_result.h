// One feature an identify found: its layer, value, display field and the
// feature itself, which belongs to the result.
#pragma once

#include "qt_api/object.h"

#include <QString>
#include <QVariant>

namespace Gavlin {

class Feature;
class Identify_result_impl;

class IdentifyResult : public Object {
  Q_OBJECT
public:
  explicit IdentifyResult(QObject* parent = nullptr);
  ~IdentifyResult() override;

  // One element of the reply's "results" array.
  void fromJson(const QString& json);

  // -1 until fromJson has run.
  int layerId() const;
  QString layerName() const;
  QVariant value() const;
  QString displayFieldName() const;
  Feature* feature() const;

private:
  Identify_result_impl* impl_;
};

} // namespace Gavlin
