// Dumps go through the secret-name rule of the runtime library's redaction,
// so credentials never reach a log; logging rules are installed as one set,
// since each QLoggingCategory::setFilterRules call replaces the last.
#include "debug_utility.h"

#include "utility_logging.h"

#include <qt_api/redacted_text.h>

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QMetaProperty>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

// Does two separate jobs: writing an object's properties to the debug log with secrets masked, and
// turning two logging switches into Qt filter rules. In a dump, shown() masks a value by its
// property's name first, and redactedValue() then searches what is left by content, going down
// into maps and lists. The switches are static and shared by the whole process.
// loadLoggingFilterRules() adds to the rule text setAllEnabled() saved, so it has to run after it:
// a later setAllEnabled() installs the switches' rules alone.
bool DebugUtility::m_RuntimeLogging = false;
bool DebugUtility::m_ExtrasLogging = false;

namespace {
// The rules of the two switches, kept so that rules read from the file are
// added to them instead of replacing them.
QString& switch_rules()
{
  static QString rules;
  return rules;
}
} // namespace

namespace {

// Each prefix serves twice: as the category name setAllEnabled() compares with, and as the start
// of the rule it writes.
const char runtime_prefix[] = "Torvik.Runtime";
const char extras_prefix[] = "Torvik.Extras";
const char runtime_property[] = "Torvik.Runtime.loggingEnabled";
const char extras_property[] = "Torvik.Extras.loggingEnabled";

QVariant shown(const QString& name, const QVariant& value)
{
  // An empty secret stays visible as empty, so a dump tells "not set" from "hidden". Maps and
  // lists are tested by type because their toString() is empty even when they hold something.
  const bool secret = DebugUtility::isSecretName(name) &&
                      (!value.toString().isEmpty() || value.type() == QVariant::Map || value.type() == QVariant::List);
  return secret ? QVariant(QStringLiteral("***")) : DebugUtility::redactedValue(value);
}

} // namespace

QString DebugUtility::redactedText(const QString& text)
{
  // A match ends at white space, a quote or an angle bracket, so a URL inside JSON or markup
  // doesn't swallow the text after it.
  static const QRegularExpression url_pattern(QStringLiteral("https?://[^\\s\"'<>]+"),
                                              QRegularExpression::CaseInsensitiveOption);
  const QString members = Gavlin::redacted_body(text.toUtf8());
  // Only text opening with a brace, after any white space, is taken from redacted_body(); other
  // text reaches the URL pass as it came.
  const QString& source = text.trimmed().startsWith(QLatin1Char('{')) ? members : text;
  QString shown;
  int from = 0;
  QRegularExpressionMatchIterator it = url_pattern.globalMatch(source);
  while (it.hasNext()) {
    const QRegularExpressionMatch match = it.next();
    // Copies the text between matches unchanged. For a match from 4 to 19, characters 0 to 3 are
    // copied, the redacted URL is added and the next copy starts at 19.
    shown += source.midRef(from, match.capturedStart() - from);
    shown += Gavlin::redacted_url(QUrl(match.captured()));
    from = match.capturedEnd();
  }
  shown += source.midRef(from);
  return shown;
}

QVariant DebugUtility::redactedValue(const QVariant& value)
{
  switch (value.userType()) {
  case QMetaType::QUrl:
    return Gavlin::redacted_url(value.toUrl());
  case QMetaType::QString:
    return redactedText(value.toString());
  case QMetaType::QVariantMap: {
    QVariantMap map = value.toMap();
    // Unlike in shown(), a secret key is masked here even when its value is empty. Other values
    // recurse, so nested maps get the same name test.
    for (auto it = map.begin(); it != map.end(); ++it)
      it.value() = isSecretName(it.key()) ? QVariant(QStringLiteral("***")) : redactedValue(it.value());
    return map;
  }
  case QMetaType::QVariantList: {
    QVariantList list = value.toList();
    // Elements have no name of their own, so only their content can give them away.
    for (QVariant& element : list)
      element = redactedValue(element);
    return list;
  }
  default: {
    // Values of the library's own types that read as text (a portal
    // thumbnail link becomes its URL, token and all).
    if (!value.canConvert<QString>())
      return value;
    const QString text = value.toString();
    const QString shown = redactedText(text);
    // The original variant is returned when nothing was masked, so the number 42 is still logged
    // as a number and not as text.
    return shown == text ? value : QVariant(shown);
  }
  }
}

bool DebugUtility::isSecretName(const QString& name)
{
  if (Gavlin::is_secret_parameter(name))
    return true;
  // camelCase property names of the same secrets (clientSecret, refreshToken)
  QString folded = name.toLower();
  // With case and underscores gone, one spelling covers several: "refresh_token" and
  // "refreshToken" both become "refreshtoken", and "userPassword" is caught by its ending.
  folded.remove(QLatin1Char('_'));
  return folded == QLatin1String("clientsecret") || folded == QLatin1String("refreshtoken") ||
         folded.endsWith(QLatin1String("password")) || folded.endsWith(QLatin1String("token"));
}

void DebugUtility::dumpProperties(const QObject* object)
{
  if (!object)
    return;
  const QMetaObject* meta = object->metaObject();
  qCDebug(CATEGORY_UTILITY) << "Properties:" << meta->className();
  // Counting from 0 includes inherited properties. Reading a property runs its getter, so a getter
  // that makes a new wrapper makes one for each dump.
  for (int i = 0; i < meta->propertyCount(); ++i) {
    const QMetaProperty property = meta->property(i);
    qCDebug(CATEGORY_UTILITY).nospace() << "  " << property.name() << "="
                                        << shown(QString::fromLatin1(property.name()), property.read(object));
  }
}

void DebugUtility::dumpDynamicProperties(const QObject* object)
{
  if (!object || object->dynamicPropertyNames().isEmpty())
    return;
  qCDebug(CATEGORY_UTILITY) << "Dynamic properties:" << object->objectName() << object->metaObject()->className();
  for (const QByteArray& name : object->dynamicPropertyNames())
    qCDebug(CATEGORY_UTILITY).nospace() << "  " << name << "="
                                        << shown(QString::fromUtf8(name), object->property(name.constData()));
}

void DebugUtility::dumpObject(const char* prefix, const QObject* object)
{
  // A null object leaves a line here, while dumpProperties() returns silently.
  if (!object) {
    qCDebug(CATEGORY_UTILITY) << prefix << "NULL object";
    return;
  }
  qCDebug(CATEGORY_UTILITY) << prefix << "objectName:" << object->objectName();
  qCDebug(CATEGORY_UTILITY) << prefix << "className:" << object->metaObject()->className();
  if (const QObject* parent = object->parent()) {
    qCDebug(CATEGORY_UTILITY) << prefix << "parent->objectName:" << parent->objectName();
    qCDebug(CATEGORY_UTILITY) << prefix << "parent->className:" << parent->metaObject()->className();
  } else {
    qCDebug(CATEGORY_UTILITY) << prefix << "NULL parent object";
  }
  dumpProperties(object);
  dumpDynamicProperties(object);
}

void DebugUtility::setAllEnabled(const QString& category, const bool& enabled)
{
  QCoreApplication* app = QCoreApplication::instance();
  if (app) {
    if (category == QLatin1String(runtime_prefix))
      app->setProperty(runtime_property, enabled);
    else if (category == QLatin1String(extras_prefix))
      app->setProperty(extras_property, enabled);
    // Both properties are read back whatever the category, so a value other code set on the
    // application takes effect at the next call. An invalid property was never set and leaves its
    // switch as it was, which preserves a switch set before the application existed.
    const QVariant runtime = app->property(runtime_property);
    if (runtime.isValid() && runtime.canConvert<bool>())
      m_RuntimeLogging = runtime.toBool();
    const QVariant extras = app->property(extras_property);
    if (extras.isValid() && extras.canConvert<bool>())
      m_ExtrasLogging = extras.toBool();
  } else if (category == QLatin1String(runtime_prefix)) {
    m_RuntimeLogging = enabled;
  } else if (category == QLatin1String(extras_prefix)) {
    m_ExtrasLogging = enabled;
  }
  // Gives a line such as "Torvik.Runtime*=true", which covers each category starting with that
  // prefix.
  const QString rule = QStringLiteral("*=%1\n");
  QString rules = QLatin1String(runtime_prefix) + rule.arg(m_RuntimeLogging ? "true" : "false");
  rules += QLatin1String(extras_prefix) + rule.arg(m_ExtrasLogging ? "true" : "false");
  // Placed last because later rules win: critical messages stay on even with both switches off.
  rules += QStringLiteral("*.critical=true");
  switch_rules() = rules;
  QLoggingCategory::setFilterRules(rules);
}

void DebugUtility::loadLoggingFilterRules(const QString& filter)
{
  const QString path =
      QStandardPaths::locate(QStandardPaths::GenericConfigLocation, QStringLiteral("QtProject/qtlogging.ini"));
  if (path.isEmpty())
    return;
  QSettings settings(path, QSettings::IniFormat);
  settings.beginGroup(QStringLiteral("rules"));
  QStringList keys = settings.childKeys();
  // Order matters where two rules match one category: sorted, "*.debug" comes before
  // "Torvik.Runtime.debug", so the narrower rule wins.
  keys.sort();
  QStringList rules;
  for (const QString& key : keys)
    if (key.contains(filter, Qt::CaseInsensitive))
      rules.append(key + QStringLiteral(" = ") + settings.value(key).toString());
  // With no matching rule, the rules already installed stay in force.
  if (rules.isEmpty())
    return;
  // Later rules win, so the file's rules go after the switches'.
  QString all = switch_rules();
  // The saved text has no newline at its end, so without this one its last rule would run into the
  // file's first. It is empty when setAllEnabled() hasn't run.
  if (!all.isEmpty())
    all += QLatin1Char('\n');
  // The file's rules aren't saved in switch_rules(), so a second call with another filter replaces
  // those of the first.
  QLoggingCategory::setFilterRules(all + rules.join(QLatin1Char('\n')));
}
