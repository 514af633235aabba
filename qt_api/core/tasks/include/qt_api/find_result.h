// One feature a find matched: the layer, the field the text was found in,
// the found value and the feature, which belongs to the result.
#pragma once

#include "qt_api/object.h"

#include <QString>

namespace Gavlin {

class Feature;
class Find_result_impl;

class FindResult : public Object {
  Q_OBJECT
public:
  explicit FindResult(QObject* parent = nullptr);
  ~FindResult() override;

  // One element of the reply's "results" array.
  void fromJson(const QString& json);

  // -1 until fromJson has run; a missing "layerId" reads 0.
  int layerId() const;
  QString layerName() const;
  QString displayFieldName() const;
  QString foundFieldName() const;
  QString value() const;
  Feature* feature() const;

private:
  Find_result_impl* impl_;
};

} // namespace Gavlin
