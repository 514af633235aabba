// Choosing and handing over a directions language resource. The settings
// keep the caller's language and style texts; the core takes its phrasing
// from the resource text alone, so only a new (style, language) pair reads
// a file. The resource is read up to its first NUL byte.
#include "route_directions_resources.h"

#include "qt_api/route_task_parameters.h"

#include "trevan/route_task.h"

#include <QFile>

#include <exception>

// Picks a compiled-in language document by style and language and passes its text to the core
// route task. Loaded_directions::update() drives this: it resolves the language to a supported
// code, checks the style, then compares the pair with the last one under the mutex before it reads
// anything. This function stands outside the namespace because Q_INIT_RESOURCE does not work
// inside one.
static void register_directions_resources() { Q_INIT_RESOURCE(directions_resources); }

namespace Gavlin {

const QStringList& supported_directions_languages()
{
  static const QStringList codes = {QStringLiteral("ar"),    QStringLiteral("de"),    QStringLiteral("en"),
                                    QStringLiteral("es"),    QStringLiteral("fr"),    QStringLiteral("he"),
                                    QStringLiteral("it"),    QStringLiteral("ja"),    QStringLiteral("ko"),
                                    QStringLiteral("lt"),    QStringLiteral("nl"),    QStringLiteral("pl"),
                                    QStringLiteral("pt-BR"), QStringLiteral("pt-PT"), QStringLiteral("ru"),
                                    QStringLiteral("sv"),    QStringLiteral("zh-CN")};
  return codes;
}

const QStringList& supported_directions_styles()
{
  static const QStringList styles = {QStringLiteral("TN Desktop"), QStringLiteral("TN Campus"),
                                     QStringLiteral("TN Navigation")};
  return styles;
}

QString resolve_directions_language(const QString& language)
{
  if (language.isEmpty())
    return QString();
  const QString lower = language.toLower();
  QString prefix;
  // "PT-br" matches "pt-BR" exactly and returns at once; "en-US" begins with "en" and gives that.
  // "pt" gives nothing, because the code must be the start of the text and not the reverse.
  for (const QString& code : supported_directions_languages()) {
    if (code.compare(language, Qt::CaseInsensitive) == 0)
      return code;
    if (lower.startsWith(code.toLower()))
      prefix = code;
  }
  return prefix;
}

bool is_supported_directions_style(const QString& style)
{
  return !style.isEmpty() && supported_directions_styles().contains(style, Qt::CaseInsensitive);
}

QString directions_resource_path(const QString& style, const QString& code)
{
  // Any other style, supported or not, falls to the desktop folder, so update() checks the style
  // beforehand.
  const QString folder = style.compare(QLatin1String("TN Campus"), Qt::CaseInsensitive) == 0 ? QStringLiteral("campus")
                         : style.compare(QLatin1String("TN Navigation"), Qt::CaseInsensitive) == 0
                             ? QStringLiteral("navigation")
                             : QStringLiteral("desktop");
  return QStringLiteral(":/routing/res/tn/") + folder + QLatin1Char('/') + code + QStringLiteral(".json");
}

void Loaded_directions::update(Wexo_ostrel::Trevan::Route_task& task, const RouteTaskParameters& parameters)
{
  // A static local is initialised once even when solves run at the same time, and it has to happen
  // before the first ":/" path is opened.
  static const bool registered = (register_directions_resources(), true);
  (void)registered;
  if (!parameters.isReturnDirections())
    return;
  const QString code = resolve_directions_language(parameters.directionsLanguage());
  const QString style = parameters.directionsStyleName();
  if (code.isEmpty() || !is_supported_directions_style(style))
    return;
  // Held through the read and the hand-over, so that two solves cannot mix one's resource with the
  // other's remembered pair.
  const std::lock_guard<std::mutex> lock(mutex_);
  // The code is already normalised, so "en-US" after "en" reads nothing new; the style is compared
  // with case. The task is not part of the comparison, so one Loaded_directions belongs to one
  // core task.
  if (!style_.isEmpty() && style_ == style && !language_.isEmpty() && language_ == code)
    return;
  QFile file(directions_resource_path(style, code));
  // Returns before the pair is remembered, so the next solve tries the file again.
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
    return;
  QByteArray bytes = file.readAll();
  file.close();
  ++loads_;
  const int nul = bytes.indexOf('\0');
  if (nul >= 0)
    bytes.truncate(nul);
  try {
    task.set_directions_json_content(bytes.toStdString());
  } catch (const std::exception&) {
    // The core keeps the resource it had; the solve goes on with it.
    (void)bytes;
  }
  // Set after a refusal too, which keeps the same text from being read and refused on every solve.
  language_ = code;
  style_ = style;
}

int Loaded_directions::load_count() const
{
  const std::lock_guard<std::mutex> lock(mutex_);
  return loads_;
}

} // namespace Gavlin
