// Process-wide settings of the runtime library: GET or form POST for REST
// requests, the install directory and local-server binaries of a desktop
// install, the last error of those searches, the platform, and the one-time
// initialisation that hands the install directory to the core engine.
#pragma once

#include <QString>

namespace Gavlin {

class TorvikRuntime {
public:
  TorvikRuntime() = default;
  ~TorvikRuntime() = default;

  static bool initialize();
  static QString installDirectory();
  static void setInstallDirectory(const QString& directory);
  static bool isInstallOK();
  static QString runtimeDir();
  static QString runtimeBinaryPath(const QString& name);
  static QString runtimeBinariesDir();
  static QString runtimeBinaryLocationsSearched();
  static bool doPost();
  static void setDoPost(bool post);
  static bool isLinux();
  static QString error(const bool& clear);
  static void clearError();
};

// "Torvik.Runtime.Qt." followed by the runtime version: the User-Agent of
// every request of the library.
extern const char* const user_agent_text;
// Version in the runtime folder name and the settings application name; a
// constant of its own, not the User-Agent's version.
extern const char* const install_version_text;

} // namespace Gavlin
