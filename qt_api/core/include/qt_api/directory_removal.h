// Removing a folder tree that the library made (a job's recovery folder, a
// replica's download folder). Symbolic links are removed as links and
// never followed, so a link inside the tree cannot make it delete files
// elsewhere.
#pragma once

#include <QString>

namespace Gavlin {

// Removes every entry below path (hidden ones included, folders first) and,
// with remove_self, the folder itself. A missing folder counts as done.
// False at the first entry that cannot be removed.
bool remove_dir_recursively(const QString& path, bool remove_self);

} // namespace Gavlin
