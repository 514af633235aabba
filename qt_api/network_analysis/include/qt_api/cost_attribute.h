// A cost attribute of a network: its name, units and parameters. A value
// whose copies never share.
#pragma once

#include "qt_api/attribute_parameter.h"
#include "qt_api/attribute_units.h"

#include <QList>

namespace Gavlin {

struct Cost_attribute_impl;

class CostAttribute {
public:
  CostAttribute();
  CostAttribute(const QString& name, const AttributeUnits& units, const QList<AttributeParameter>& parameters);
  CostAttribute(const CostAttribute& other);
  CostAttribute(CostAttribute&& other) noexcept;
  CostAttribute& operator=(const CostAttribute& other);
  CostAttribute& operator=(CostAttribute&& other) noexcept;
  virtual ~CostAttribute();

  QString name() const;
  AttributeUnits units() const;
  QList<AttributeParameter> parameters() const;
  bool isEmpty() const;
  void clear();

private:
  Value_record<Cost_attribute_impl> impl_;
};

} // namespace Gavlin
