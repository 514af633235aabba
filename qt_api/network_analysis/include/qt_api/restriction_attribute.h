// A restriction attribute of a network: its name, the name of its usage
// parameter and its parameters. A value whose copies never share.
#pragma once

#include "qt_api/attribute_parameter.h"

#include <QList>

namespace Gavlin {

struct Restriction_attribute_impl;

class RestrictionAttribute {
public:
  RestrictionAttribute();
  RestrictionAttribute(const QString& name, const QString& restrictionUsageName,
                       const QList<AttributeParameter>& parameters);
  RestrictionAttribute(const RestrictionAttribute& other);
  RestrictionAttribute(RestrictionAttribute&& other) noexcept;
  RestrictionAttribute& operator=(const RestrictionAttribute& other);
  RestrictionAttribute& operator=(RestrictionAttribute&& other) noexcept;
  virtual ~RestrictionAttribute();

  QString name() const;
  QString restrictionUsageName() const;
  QList<AttributeParameter> parameters() const;
  bool isEmpty() const;
  void clear();

private:
  Value_record<Restriction_attribute_impl> impl_;
};

} // namespace Gavlin
