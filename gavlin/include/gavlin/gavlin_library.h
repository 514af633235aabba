#pragma once

namespace Gavlin {

// Version of the runtime library, "major.minor.patch".
const char* libraryVersion();

}  // namespace Gavlin
