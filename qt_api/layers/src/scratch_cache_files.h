// Where the tiled layers put their scratch tile caches, and the promise that
// none outlives the process. A cache goes in the system's temporary folder
// only when that folder exists and is writable (never in the file system
// root when TMPDIR names a missing folder); otherwise the layer runs
// without one. Every path handed out is remembered until its owner
// releases it, and whatever is still remembered when the process ends (a
// map or layer the application never deleted) is removed then.
#pragma once

#include <QString>

namespace Gavlin {
namespace Scratch_cache_files {

// A new path for a cache file, remembered; empty when there is no writable
// temporary folder.
QString acquire();
// Removes the file (and its journal) and forgets the path; an empty path
// does nothing.
void release(const QString& path);

} // namespace Scratch_cache_files
} // namespace Gavlin
