#pragma once

namespace Gavlin {

// Version of the runtime library, "major.minor.patch".
const char* libraryVersion();

// The folder of the installed runtime data (share/gavlin of the prefix the
// library was installed into, wherever that prefix has been moved since);
// empty when the library does not run from an installation.
const char* dataDirectory();

} // namespace Gavlin
