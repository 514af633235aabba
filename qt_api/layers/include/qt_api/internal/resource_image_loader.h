// Finds the compiled-in image made for the primary screen's density: the
// size word ("small", "medium", "large") comes from the screen's dots per
// inch, with a large-screen set of thresholds three times the normal ones.
#pragma once

#include <QImage>
#include <QString>

namespace Gavlin {

// Null when no image was found. A large image missing falls back to the
// medium one.
QImage load_resource_image(const QString& name, const QString& type, const QString& folder,
                           bool large_screen_thresholds);
// The size word for dots per inch d.
QString resource_size_word(int dots_per_inch, bool large_screen_thresholds);

} // namespace Gavlin
