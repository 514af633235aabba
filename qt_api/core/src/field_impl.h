// The private record of a field: name, alias, type, flags and its domain,
// a child of the record.
#pragma once

#include <QPointer>
#include <QString>

#include "qt_api/field.h"
#include "qt_api/object.h"

namespace Gavlin {

class Field_impl : public Object_impl {
  Q_OBJECT

public:
  QString name;
  QString alias;
  QString type_name;
  FieldType field_type = FieldType::NoType;
  bool editable = false;
  int length = 0;
  QPointer<Domain> domain;

  void copy_from(const Field_impl& other)
  {
    name = other.name;
    alias = other.alias;
    type_name = other.type_name;
    field_type = other.field_type;
    editable = other.editable;
    length = other.length;
    domain = other.domain ? other.domain->clone(this) : nullptr;
  }
};

} // namespace Gavlin
