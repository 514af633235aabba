// Objects by type name are compiled from a document that names only the
// type; their property values never enter the source but are set through the
// meta-object afterwards, so data from a service cannot run as script.
#include "qml_utility.h"

#include "debug_utility.h"
#include "json_utility.h"
#include "utility_logging.h"

#include <QHash>
#include <QJsonArray>
#include <QPair>
#include <QPointer>
#include <QJsonDocument>
#include <QMetaProperty>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QRegularExpression>

namespace {

QString quoted(const QString& text)
{
  // A one-element JSON array gives the string with JSON's escapes.
  const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
  return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// Compiled documents by engine, type name and imports, so that a type is
// checked and compiled once per engine; a component is a child of its
// engine and goes with it.
struct Compiled_document {
  QStringList imports;
  QPointer<QQmlComponent> component;
};

QHash<QPair<QQmlEngine*, QString>, Compiled_document>& compiled_documents()
{
  static QHash<QPair<QQmlEngine*, QString>, Compiled_document> cache;
  return cache;
}

// The index of a writable property by class and name, or -1; found once per
// pair, as objects of one type are made again and again.
int writable_property_index(const QMetaObject* meta, const QString& name)
{
  static QHash<QPair<const QMetaObject*, QString>, int> indexes;
  const auto key = qMakePair(meta, name);
  auto it = indexes.constFind(key);
  if (it != indexes.constEnd())
    return it.value();
  int index = meta->indexOfProperty(name.toUtf8().constData());
  if (index >= 0 && !meta->property(index).isWritable())
    index = -1;
  indexes.insert(key, index);
  return index;
}

bool is_integer_type(int type)
{
  return type == QMetaType::Int || type == QMetaType::UInt || type == QMetaType::LongLong ||
         type == QMetaType::ULongLong || type == QMetaType::Short || type == QMetaType::UShort;
}

// A number meant for a real-valued property (as QML's 1 for `width`), made
// that type here: the property write then stores it without a trip through
// QVariant's general conversion. Anything else is written as given.
QVariant typed_for(const QMetaProperty& property, const QVariant& value)
{
  const int target = property.userType(), source = value.userType();
  if (source == target)
    return value;
  const bool number = is_integer_type(source) || source == QMetaType::Double || source == QMetaType::Float;
  if (number && target == QMetaType::Double)
    return QVariant(value.toDouble());
  if (number && target == QMetaType::Float)
    return QVariant(value.toFloat());
  return value;
}

void log_errors(const QList<QQmlError>& errors)
{
  for (const QQmlError& e : errors)
    qCCritical(CATEGORY_UTILITY) << Q_FUNC_INFO << "Col:" << e.column() << "Line:" << e.line()
                                 << "Desc:" << e.description();
}

} // namespace

QString QmlUtility::toQmlString(const QVariant& value)
{
  if (!value.isValid())
    return QStringLiteral("undefined");
  const int type = value.userType();
  if (type == QMetaType::VoidStar || type == QMetaType::Nullptr)
    return QStringLiteral("null");
  if (value.isNull() && type != QMetaType::QString)
    return QStringLiteral("null");
  switch (type) {
  case QMetaType::Bool:
  case QMetaType::Int:
  case QMetaType::UInt:
  case QMetaType::LongLong:
  case QMetaType::ULongLong:
  case QMetaType::Double:
    return value.toString();
  case QMetaType::QVariantMap:
    return JsonUtility::toString(value.toMap());
  case QMetaType::QVariantList:
  case QMetaType::QStringList:
    return toQmlString(value.toList());
  case QMetaType::QString: {
    const QString text = value.toString();
    return text.isNull() ? QStringLiteral("null") : quoted(text);
  }
  case QMetaType::QObjectStar:
    return QStringLiteral("<QObject>");
  default:
    return quoted(value.toString());
  }
}

QString QmlUtility::toQmlString(const QVariantList& list)
{
  QStringList parts;
  for (const QVariant& v : list)
    parts.append(toQmlString(v));
  return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

QString QmlUtility::toQmlString(const QVariantMap& map)
{
  QString text = QStringLiteral("{\r\n");
  for (auto it = map.constBegin(); it != map.constEnd(); ++it)
    text += QStringLiteral("  ") + it.key() + QStringLiteral(": ") + toQmlString(it.value()) + QStringLiteral("\r\n");
  text += QStringLiteral("}\r\n");
  return text;
}

QObject* QmlUtility::createObject(QQmlEngine* engine, const QStringList& imports, const QString& typeName,
                                  const QVariant& properties, QObject* parent)
{
  if (!engine) {
    qCCritical(CATEGORY_UTILITY) << Q_FUNC_INFO << "Null QML engine";
    return nullptr;
  }
  Compiled_document& document = compiled_documents()[qMakePair(engine, typeName)];
  if (!document.component || document.imports != imports) {
    static const QRegularExpression type_pattern(QStringLiteral("\\A[A-Z][A-Za-z0-9_]*\\z"));
    static const QRegularExpression import_pattern(QStringLiteral("\\A[A-Za-z_][A-Za-z0-9_.]* [0-9]+\\.[0-9]+\\z"));
    if (!type_pattern.match(typeName).hasMatch()) {
      qCDebug(CATEGORY_UTILITY) << Q_FUNC_INFO << "Not a QML type name:" << typeName;
      compiled_documents().remove(qMakePair(engine, typeName));
      return nullptr;
    }
    QString source = QStringLiteral("\r\n");
    for (const QString& import : imports) {
      if (!import_pattern.match(import).hasMatch()) {
        qCCritical(CATEGORY_UTILITY) << Q_FUNC_INFO << "Not a module import:" << import;
        compiled_documents().remove(qMakePair(engine, typeName));
        return nullptr;
      }
      source += QStringLiteral("import ") + import + QStringLiteral("\r\n");
    }
    source += QStringLiteral("\r\n") + typeName + QStringLiteral(" {\r\n}\r\n");
    delete document.component.data();
    document.imports = imports;
    document.component = new QQmlComponent(engine, engine);
    document.component->setData(source.toUtf8(), engine->baseUrl());
  }
  QQmlComponent& component = *document.component;
  if (component.isError()) {
    qCDebug(CATEGORY_UTILITY) << Q_FUNC_INFO << "(" + imports.join(QStringLiteral(", ")) + ")" << typeName
                              << properties;
    qCDebug(CATEGORY_UTILITY) << "baseUrl:" << engine->baseUrl();
    log_errors(component.errors());
    return nullptr;
  }
  if (!component.isReady())
    qCCritical(CATEGORY_UTILITY) << Q_FUNC_INFO << "Component not ready";
  QObject* object = component.beginCreate(engine->rootContext());
  if (!object || component.isError()) {
    log_errors(component.errors());
    delete object;
    return nullptr;
  }
  // Values are set while the object is still being built, as a declaration
  // would set them, before componentComplete.
  const QVariantMap values = properties.toMap();
  const QMetaObject* meta = object->metaObject();
  for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
    const int index = writable_property_index(meta, it.key());
    if (index < 0) {
      qCDebug(CATEGORY_UTILITY) << Q_FUNC_INFO << "No writable property" << it.key() << "of" << typeName;
      continue;
    }
    const QMetaProperty property = meta->property(index);
    property.write(object, typed_for(property, it.value()));
  }
  component.completeCreate();
  if (parent)
    object->setParent(parent);
  else
    QQmlEngine::setObjectOwnership(object, QQmlEngine::JavaScriptOwnership);
  return object;
}

void QmlUtility::dumpObject(QObject* object)
{
  if (QQmlContext* context = QQmlEngine::contextForObject(object))
    qCDebug(CATEGORY_UTILITY) << "QmlContext:" + context->nameForObject(object);
  else
    qCDebug(CATEGORY_UTILITY) << "No QML engine object context";
  if (object && QQmlEngine::objectOwnership(object) == QQmlEngine::JavaScriptOwnership)
    qCDebug(CATEGORY_UTILITY) << "QmlEngine::JavaScript ownership";
  else
    qCDebug(CATEGORY_UTILITY) << "QmlEngine::C++ ownership";
  DebugUtility::dumpObject("QmlUtility", object);
}
