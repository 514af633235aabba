// The conventions every wrapper shares live here once: enumeration values
// from QML text or numbers, property maps, errors, and the wrapper cache with
// its clean-up when either side goes first.
#include "qml_object.h"

#include "qml_logging.h"
#include "qml_numbers.h"

#include <TorvikRuntimeUtilityLib/Utility/json_utility.h>
#include <TorvikRuntimeUtilityLib/Utility/object_utility.h>
#include <TorvikRuntimeUtilityLib/Utility/qml_utility.h>

#include <QMutexLocker>

const QString S_FROM_JSON_PROPERTY_REQUIRED =
    QStringLiteral("The %1 property must be set before accessing the json WRITE property for this object.");

QMutex QmlObject::s_wrapperMutex;
QHash<QObject*, QPointer<QObject>> QmlObject::s_wrapperHashTable;
QHash<const QObject*, QmlObject::Recorded> QmlObject::s_recorded;

namespace {
const char qml_object_property[] = "_QmlObject";
}

QmlObject::QmlObject(QObject* parent) : QObject(parent) {}

QmlObject::QmlObject(QObject* parent, WrapperCaching caching) : QObject(parent), caching_(caching) {}

QmlObject::~QmlObject()
{
  if (QObject* rt = recorded_on_.data()) {
    if (rt->property(qml_object_property).value<QmlObject*>() == this)
      rt->setProperty(qml_object_property, QVariant());
    QMutexLocker lock(&s_wrapperMutex);
    auto it = s_wrapperHashTable.find(rt);
    if (it != s_wrapperHashTable.end() && (it.value().isNull() || it.value().data() == this))
      s_wrapperHashTable.erase(it);
    auto recorded = s_recorded.find(rt);
    if (recorded != s_recorded.end() && recorded.value().wrapper == this)
      s_recorded.erase(recorded);
  }
}

QString QmlObject::toText() const
{
  return QStringLiteral("Runtime Object=%1").arg(QString::fromLatin1(metaObject()->className()));
}

void QmlObject::classBegin() { declaring_ = true; }

void QmlObject::componentComplete() { declaring_ = false; }

QString QmlObject::toJsonString() const { return QString(); }

QVariantMap QmlObject::json() const
{
  const QString text = toJsonString();
  if (text.isEmpty()) {
    qCWarning(QML_CORE) << Q_FUNC_INFO << "Conversion to JSON is not supported for" << objectType(this);
    return {};
  }
  return JsonUtility::toVariantMap(text);
}

void QmlObject::setJson(const QVariantMap& json)
{
  qCWarning(QML_CORE) << Q_FUNC_INFO << "Assignment from JSON is not supported for" << objectType(this) << json;
}

QVariantMap QmlObject::properties() const
{
  QVariantMap map;
  const QMetaObject* meta = metaObject();
  for (int i = 0; i < meta->propertyCount(); ++i) {
    const QMetaProperty p = meta->property(i);
    if (!p.isReadable() || !p.isWritable() || !p.isScriptable(this) || !p.isDesignable(this) || !p.isStored(this))
      continue;
    const QVariant value = p.read(this);
    if (!value.isValid() || value.isNull())
      continue;
    if (p.isEnumType())
      map.insert(QString::fromLatin1(p.name()), QString::fromLatin1(p.enumerator().valueToKey(value.toInt())));
    else
      map.insert(QString::fromLatin1(p.name()), value);
  }
  return map;
}

void QmlObject::setProperties(const QVariantMap& properties)
{
  for (auto it = properties.constBegin(); it != properties.constEnd(); ++it) {
    const QMetaProperty p = metaProperty(it.key());
    if (!p.isValid() || !p.isWritable() || !p.isScriptable(this) || !p.isStored(this))
      continue;
    // A script's number for an int property is taken as the property takes
    // it from the script, truncated, not through Qt's conversion, which
    // rounds (4.9 read 5) and reads one no int holds as 0 or a wrapped
    // value: that one is refused and the property keeps its value.
    if (p.userType() == QMetaType::Int && isScriptNumber(it.value())) {
      const std::optional<int> number = scriptInt(it.value());
      if (number)
        setProperty(p.name(), *number);
      else
        qCWarning(QML_CORE).noquote() << Q_FUNC_INFO << QStringLiteral("Invalid %1:").arg(it.key())
                                      << it.value().toDouble();
      continue;
    }
    setProperty(p.name(), it.value());
  }
}

QVariantMap QmlObject::toVariantMap() const { return ObjectUtility::toVariantMap(this); }

const QObject* QmlObject::rtObject() const { return nullptr; }

QObject* QmlObject::rtObject() { return nullptr; }

void QmlObject::setPropertyNullWarning(const QString& propertyName)
{
  qCWarning(QML_CORE).noquote() << "Null value" << (declaring_ ? "declaration" : "assignment")
                                << ": objectType=" + objectType(this) << "propertyName=" + propertyName;
}

void QmlObject::dump() { QmlUtility::dumpObject(this); }

void QmlObject::setupNewRtPtr(QObject* rtObject)
{
  // Only the record: C++ ownership is given when getWrapper hands the
  // wrapper out. Setting it here, while QML may still be constructing the
  // wrapper, makes Qt build a record for the object that QML then replaces
  // and never frees.
  if (caching_ != WrapperCachingOn)
    return;
  setQmlObject(rtObject, this);
}

QString QmlObject::objectType(const QObject* object)
{
  if (!object)
    return QString();
  const QString name = QString::fromLatin1(object->metaObject()->className());
  return name.startsWith(QLatin1String("Qml")) ? name.mid(3) : name;
}

bool QmlObject::hasProperty(const QString& name) const { return metaProperty(name).isValid(); }

QMetaProperty QmlObject::metaProperty(const QString& name) const
{
  const int index = metaObject()->indexOfProperty(name.toUtf8().constData());
  return index < 0 ? QMetaProperty() : metaObject()->property(index);
}

bool QmlObject::isChildOf(const QObject* object) const { return object && parent() == object; }

bool QmlObject::isParentOf(const QObject* object) const { return object && object->parent() == this; }

QObject* QmlObject::ancestor(const char* className) const
{
  for (QObject* p = parent(); p; p = p->parent())
    if (p->qt_metacast(className))
      return p;
  return nullptr;
}

bool QmlObject::isSignalConnected(const char* signal) const { return receivers(signal) > 0; }

QMetaEnum QmlObject::enumerator(const QMetaObject* metaObject, const char* name)
{
  if (!metaObject)
    return QMetaEnum();
  for (int i = 0; i < metaObject->enumeratorCount(); ++i)
    if (qstrcmp(metaObject->enumerator(i).name(), name) == 0)
      return metaObject->enumerator(i);
  return QMetaEnum();
}

QMetaEnum QmlObject::enumerator(const char* name) const { return enumerator(metaObject(), name); }

int QmlObject::toEnumValue(const QMetaEnum& metaEnum, const QString& key, int defaultValue)
{
  if (!metaEnum.isValid())
    return defaultValue;
  for (int i = 0; i < metaEnum.keyCount(); ++i)
    if (key.compare(QLatin1String(metaEnum.key(i)), Qt::CaseInsensitive) == 0)
      return metaEnum.value(i);
  return defaultValue;
}

int QmlObject::toEnumValue(const QMetaEnum& metaEnum, const QVariant& value, int defaultValue)
{
  if (!metaEnum.isValid())
    return defaultValue;
  // Strings that hold numbers count as numbers, as QML passes either.
  bool isNumber = false;
  const int number = value.toInt(&isNumber);
  if (isNumber) {
    for (int i = 0; i < metaEnum.keyCount(); ++i)
      if (metaEnum.value(i) == number)
        return number;
    return defaultValue;
  }
  return toEnumValue(metaEnum, value.toString(), defaultValue);
}

int QmlObject::toEnumValue(const QMetaObject* metaObject, const char* name, const QString& key, int defaultValue)
{
  return toEnumValue(enumerator(metaObject, name), key, defaultValue);
}

int QmlObject::toEnumValue(const QMetaObject* metaObject, const char* name, const QVariant& value, int defaultValue)
{
  return toEnumValue(enumerator(metaObject, name), value, defaultValue);
}

int QmlObject::toEnumValue(const char* name, const QString& key, int defaultValue) const
{
  return toEnumValue(metaObject(), name, key, defaultValue);
}

int QmlObject::toEnumValue(const char* name, const QVariant& value, int defaultValue) const
{
  return toEnumValue(metaObject(), name, value, defaultValue);
}

QString QmlObject::enumValueName(const QMetaEnum& metaEnum, int value)
{
  if (!metaEnum.isValid())
    return QString();
  const char* key = metaEnum.valueToKey(value);
  return key ? QString::fromLatin1(key) : QString();
}

QString QmlObject::enumValueName(const QMetaObject* metaObject, const char* name, int value)
{
  return enumValueName(enumerator(metaObject, name), value);
}

QString QmlObject::enumValueName(const char* name, int value) const { return enumValueName(metaObject(), name, value); }

QString QmlObject::enumValueName(const char* name, const QString& key, int defaultValue) const
{
  const QMetaEnum e = enumerator(name);
  return enumValueName(e, toEnumValue(e, key, defaultValue));
}

QObject* QmlObject::globalLifetimeParent()
{
  static QObject parent;
  return &parent;
}

void QmlObject::raiseError(QmlEnums::Category category, const QString& description)
{
  qCWarning(QML_CORE) << Q_FUNC_INFO << metaObject()->className() << "Category:" << static_cast<int>(category)
                      << "Description:" << description;
  auto* record = new QmlError(category, description);
  // Nobody else keeps the record: the engine collects it once QML drops it.
  QQmlEngine::setObjectOwnership(record, QQmlEngine::JavaScriptOwnership);
  emit error(record);
}

QmlObject* QmlObject::qmlObject(const QObject* rtObject)
{
  if (!rtObject)
    return nullptr;
  {
    QMutexLocker lock(&s_wrapperMutex);
    auto it = s_recorded.constFind(rtObject);
    if (it != s_recorded.constEnd())
      return it.value().wrapper;
  }
  // Recorded by someone else through the property alone.
  QObject* object = rtObject->property(qml_object_property).value<QmlObject*>();
  return qobject_cast<QmlObject*>(object);
}

void QmlObject::setQmlObject(QObject* rtObject, QmlObject* wrapper)
{
  if (!rtObject) {
    qCWarning(QML_CORE) << Q_FUNC_INFO << "Null rtObject value";
    return;
  }
  rtObject->setProperty(qml_object_property, QVariant::fromValue(wrapper));
  QObject* previous = wrapper ? wrapper->recorded_on_.data() : nullptr;
  if (wrapper)
    wrapper->recorded_on_ = rtObject;
  bool first = false;
  {
    QMutexLocker lock(&s_wrapperMutex);
    // A wrapper that moves to a new runtime object leaves no record behind.
    if (previous && previous != rtObject && s_recorded.value(previous).wrapper == wrapper)
      s_recorded.remove(previous);
    first = !s_recorded.contains(rtObject);
    if (wrapper)
      s_recorded.insert(rtObject, Recorded{wrapper, nullptr});
    else
      s_recorded.remove(rtObject);
  }
  // A later object at the same address must not find this record.
  if (first && wrapper)
    QObject::connect(rtObject, &QObject::destroyed, [rtObject] {
      QMutexLocker lock(&s_wrapperMutex);
      s_recorded.remove(rtObject);
    });
}

void QmlObject::noteHandedOut_(const QObject* rtObject, QmlObject* wrapper, const QMetaObject* meta)
{
  QMutexLocker lock(&s_wrapperMutex);
  auto it = s_recorded.find(rtObject);
  // Only the record read a moment ago: a wrapper recorded since keeps its own.
  if (it != s_recorded.end() && it.value().wrapper == wrapper) {
    it.value().meta = meta;
  }
}

void QmlObject::hashWrapper(QObject* rtObject, QObject* wrapper)
{
  QMutexLocker lock(&s_wrapperMutex);
  s_wrapperHashTable.insert(rtObject, wrapper);
}

int QmlObject::wrapperHashSize()
{
  QMutexLocker lock(&s_wrapperMutex);
  return s_wrapperHashTable.size();
}

void QmlObject::deleteFromWrapperHash(QObject* rtObject)
{
  QPointer<QObject> wrapper;
  {
    QMutexLocker lock(&s_wrapperMutex);
    auto it = s_wrapperHashTable.find(rtObject);
    if (it == s_wrapperHashTable.end())
      return;
    wrapper = it.value();
    s_wrapperHashTable.erase(it);
  }
  if (wrapper)
    wrapper->deleteLater();
}

void QmlObject::keepInCppOwnership_()
{
  if (cppOwned_)
    return;
  giveOwnership(this, true);
  cppOwned_ = true;
}

void QmlObject::giveOwnership(QObject* wrapper, bool cpp)
{
  QQmlEngine::setObjectOwnership(wrapper, cpp ? QQmlEngine::CppOwnership : QQmlEngine::JavaScriptOwnership);
}
