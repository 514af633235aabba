// The prepared command through which the geodatabase layers read and write
// rows. Its operations come with the command itself; the connection and the
// Database already hand commands out through this interface.
#pragma once

namespace Wexo_ostrel {
namespace Geodatabase {

class Database_command {
public:
  virtual ~Database_command();
};

} // namespace Geodatabase
} // namespace Wexo_ostrel
