// The named, typed values a geoprocessing task takes and returns. Each data
// type of the services has its own subclass (gp_values.h), which holds the
// value in its private object, writes the form a request sends and reads
// the value from a response; createFromJson makes the subclass a response's
// "dataType" names. The public objects hold no data of their own.
#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include "qt_api/object.h"

namespace Gavlin {

class GP_parameter_impl;

class GPParameter : public Object {
  Q_OBJECT
public:
  explicit GPParameter(QObject* parent = nullptr);
  // Adopts impl as a Qt child.
  GPParameter(GP_parameter_impl* impl, QObject* parent);
  ~GPParameter() override;

  // A new object of the same class with a copy of the value.
  virtual GPParameter* clone(QObject* parent) const;
  // {"paramName", "dataType", "value"} and the extras of a subclass.
  virtual QVariantMap generateRequestParams() const;
  // The value as a request sends it; invalid when there is none.
  virtual QVariant generateValueParams() const;
  virtual void fromJson(const QString& json);

  QString paramName() const;
  void setParamName(const QString& name);
  QString dataType() const;

  // A response's parameter object {"paramName", "dataType", "value"}; null
  // when the data type is missing or none of ours (case-sensitive).
  static GPParameter* createFromJson(const QString& json, QObject* parent);

  GP_parameter_impl* getImpl() const { return impl_; }

protected:
  GP_parameter_impl* impl_;
};

} // namespace Gavlin

Q_DECLARE_METATYPE(Gavlin::GPParameter*)
Q_DECLARE_METATYPE(QList<Gavlin::GPParameter*>)
