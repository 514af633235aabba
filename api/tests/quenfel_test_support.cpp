// The engine imports the plug-in from the build tree's import folder, the
// place installs and the demo share.
#include "quenfel_test_support.h"
#include "test_data_dir.h"

#include <TorvikRuntimeLib/Core/qml_debug.h>
#include <TorvikRuntimeLib/Core/qml_logging.h>
#include <TorvikRuntimeUtilityLib/Utility/file_utility.h>

#include <QCoreApplication>

#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QQmlContext>
#include <QQmlExpression>
#include <QUrl>

namespace Quenfel_test {
namespace {

// A Qt message handler is a plain function without a user pointer, so the lines sit in one
// process-wide list. The mutex guards it because worker threads can log while a test reads.
QMutex log_mutex;
QStringList log_lines;
// There is one slot, so captures must not overlap: a nested one would clear the outer one's lines
// and store capture itself as the handler to restore.
QtMessageHandler previous_handler = nullptr;

// Nothing is passed on to the previous handler, so messages written during a capture do not show
// in the test's output.
void capture(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
  {
    QMutexLocker lock(&log_mutex);
    log_lines.append(QString::fromLatin1(context.category ? context.category : "") + QLatin1Char('|') + text);
  }
  Q_UNUSED(type);
}

} // namespace

std::unique_ptr<QQmlEngine> make_engine()
{
  auto engine = std::make_unique<QQmlEngine>();
  engine->addImportPath(QStringLiteral(GAVLIN_QML_IMPORT_DIR));
  return engine;
}

QObject* create(QQmlEngine& engine, const QString& qml, QString* errors)
{
  QQmlComponent component(&engine);
  component.setData(qml.toUtf8(), QUrl());
  // Errors are read after this step, so they cover both text that does not compile and an object
  // that cannot be created. The caller owns the result, which outlives the local component.
  QObject* object = component.isError() ? nullptr : component.create();
  if (errors) {
    QStringList texts;
    for (const QQmlError& e : component.errors())
      texts.append(e.toString());
    *errors = texts.join(QLatin1Char('\n'));
  }
  return object;
}

void load_plugin_with_logging(QQmlEngine& engine)
{
  // The object is made just to force the import. Turning logging on before it would be undone when
  // the plug-in loads.
  delete create(engine, QStringLiteral("import Torvik.Runtime 10.26\nimport QtQml 2.15\nQtObject {}"));
  QmlDebug::setAllEnabled(true);
}

QVariant evaluate(QQmlEngine& engine, QObject* scope, const QString& script, QString* error)
{
  QQmlExpression expression(engine.rootContext(), scope, script);
  bool undefined = false;
  QVariant value = expression.evaluate(&undefined);
  if (error)
    *error = expression.hasError() ? expression.error().toString() : QString();
  return value;
}

Log_capture::Log_capture() : plugin_logging_was_on_(QML_CORE().isDebugEnabled())
{
  {
    QMutexLocker lock(&log_mutex);
    log_lines.clear();
    previous_handler = qInstallMessageHandler(capture);
  }
  QmlDebug::setAllEnabled(true);
}

Log_capture::~Log_capture()
{
  // Also drops rules a test installed on top while capturing.
  QmlDebug::setAllEnabled(plugin_logging_was_on_);
  qInstallMessageHandler(previous_handler);
}

QStringList Log_capture::messages() const
{
  QMutexLocker lock(&log_mutex);
  return log_lines;
}

bool Log_capture::contains(const QString& text) const { return count(text) > 0; }

int Log_capture::count(const QString& text) const
{
  int n = 0;
  // Counts lines, not occurrences, and the category part can match too.
  for (const QString& line : messages())
    if (line.contains(text))
      ++n;
  return n;
}

Path_variable::Path_variable(const QString& name, const QString& value) : name_(name)
{
  // Reads the property directly, as a look-up would store a default. Without an application
  // stored_ stays invalid, which the destructor turns into an empty value.
  if (const QCoreApplication* app = QCoreApplication::instance())
    stored_ = app->property(FileUtility::pathPropertyName(name).constData());
  FileUtility::setPathVariable(name, value);
}

// An empty value removes the variable, so that the next look-up takes its
// default again.
Path_variable::~Path_variable() { FileUtility::setPathVariable(name_, stored_.toString()); }

QList<Projected_corner> projected_corners()
{
  QList<Projected_corner> rows;
  QFile file(QStringLiteral(GAVLIN_TEST_DATA_DIR "/wgs84_to_web_mercator.csv"));
  // A file that cannot be opened gives an empty list, so callers should check for rows before
  // looping.
  if (!file.open(QIODevice::ReadOnly))
    return rows;
  for (const QByteArray& line : file.readAll().split('\n')) {
    const QList<QByteArray> f = line.split(',');
    // A final newline leaves an empty last piece with one field, which the size test drops.
    if (line.startsWith('#') || f.size() != 4 || f[0] == "lat")
      continue;
    rows.append({f[0].toDouble(), f[1].toDouble(), f[2].toDouble(), f[3].toDouble()});
  }
  return rows;
}

} // namespace Quenfel_test
