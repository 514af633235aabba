// A copy of the value, so QML can keep it past the object it came from. The
// value types of field types are the public field's own table.
#include "qml_field.h"

#include "qml_domain_factory.h"

#include <TorvikRuntimeLib/Core/qml_logging.h>
#include <TorvikRuntimeLib/Core/qml_value_list.h>
#include <TorvikRuntimeUtilityLib/Utility/json_utility.h>

#include <QDateTime>

QmlField::QmlField(QObject* parent) : QmlObject(parent) {}

QmlField::QmlField(const Gavlin::Field& value, QObject* parent) : QmlObject(parent), value_(value) {}

QString QmlField::toJsonString() const { return value_.toJson(); }

void QmlField::setJson(const QVariantMap& json)
{
  // Read into a new value: reading over the held one keeps its domain when
  // the JSON names none.
  Gavlin::Field read;
  read.fromJson(JsonUtility::toString(json));
  value_ = read;
}

QmlDomain* QmlField::domain() const { return QmlDomainFactory::create(value_.domain(), nullptr); }

int QmlField::toVariantType(QmlEnums::FieldType type)
{
  return Gavlin::Field::toVariantType(static_cast<Gavlin::FieldType>(type));
}

int QmlField::toMetaType(QmlEnums::FieldType type)
{
  return Gavlin::Field::toMetaType(static_cast<Gavlin::FieldType>(type));
}

bool QmlField::convertValueType(QVariant& value, QmlEnums::FieldType type)
{
  const int target = toVariantType(type);
  if (static_cast<int>(value.type()) == target)
    return false;
  if (type == QmlEnums::FieldTypeDate) {
    // A missing date stays missing: writing the epoch over a null would
    // store a value nobody gave.
    if (value.isNull() || !value.isValid())
      return true;
    bool number = false;
    const qint64 ms = value.toLongLong(&number);
    value = QDateTime::fromMSecsSinceEpoch(number ? ms : 0);
    qCDebug(QML_FEATURE) << Q_FUNC_INFO << value.toDateTime();
    return true;
  }
  if (!value.canConvert(target))
    return false;
  return value.convert(target);
}

bool QmlField::convertValueType(QVariant& value, const Gavlin::Field& field)
{
  if (field.isEmpty())
    return false;
  qCDebug(QML_FEATURE) << Q_FUNC_INFO << static_cast<int>(field.fieldType()) << field.name();
  return convertValueType(value, static_cast<QmlEnums::FieldType>(field.fieldType()));
}

QVariantList QmlField::toVariantList(const QList<Gavlin::Field>& fields)
{
  QVariantList list;
  for (const Gavlin::Field& field : fields)
    list << JsonUtility::toVariantMap(field.toJson());
  return list;
}

int QmlField::listCount(QQmlListProperty<QmlField>* list)
{
  return qml_value_list_count<QmlField, Gavlin::Field>(list);
}

QmlField* QmlField::listAt(QQmlListProperty<QmlField>* list, int index)
{
  return qml_value_list_at<QmlField, Gavlin::Field>(list, index);
}
