// The directions language resources of on-device routing: the supported
// languages and styles, the choice of a resource by the parameters' style
// and language, and its hand-over to the core route task before a solve.
// The resources are route solving's own language documents, compiled in as
// Qt resources below ":/routing/res/tn/<folder>/<code>.json".
#pragma once

#include <QString>
#include <QStringList>

#include <mutex>

namespace Wexo_ostrel {
namespace Trevan {
class Route_task;
} // namespace Trevan
} // namespace Wexo_ostrel

namespace Gavlin {

class RouteTaskParameters;

// The 17 codes and the 3 style names, in the order networkDescription
// reports them.
const QStringList& supported_directions_languages();
const QStringList& supported_directions_styles();

// The supported code the text names: an exact match ignoring case, else
// the last code the lower-case text begins with; empty for none.
QString resolve_directions_language(const QString& language);
// Not empty and one of the three names, ignoring case.
bool is_supported_directions_style(const QString& style);
// The resource of the style's folder in the code.
QString directions_resource_path(const QString& style, const QString& code);

// The resource a task handed to its core last. Shared by the task's solves,
// which may run at once: guarded by its own mutex.
class Loaded_directions {
public:
  // Hands the resource the parameters name to the core unless it was the
  // last one handed over. Nothing happens without directions, for an
  // unsupported language or style, or when the file cannot be read; a text
  // the core refuses is remembered all the same. Never throws.
  void update(Wexo_ostrel::Trevan::Route_task& task, const RouteTaskParameters& parameters);

  // How many resources were read so far.
  int load_count() const;

private:
  mutable std::mutex mutex_;
  QString language_;
  QString style_;
  int loads_ = 0;
};

} // namespace Gavlin
