// The settings object behind TorvikRuntime. Tests make their own objects to
// start from a clean state; the library uses the process-wide instance().
#pragma once

#include <QString>

#include <atomic>
#include <mutex>

namespace Gavlin {

class Torvik_runtime_impl {
public:
  // Platform codes of the build: 1/2 Windows 32/64-bit, 3/4 Linux, 7/8 macOS,
  // 9 Android; the Linux x86_64 build is 4.
  explicit Torvik_runtime_impl(int build_platform_code = default_platform_code());
  Torvik_runtime_impl(const Torvik_runtime_impl&) = delete;
  Torvik_runtime_impl& operator=(const Torvik_runtime_impl&) = delete;

  static Torvik_runtime_impl& instance();
  static int default_platform_code();
  static QString settings_application_name();
  static QString runtime_folder_name();

  static void set_error(const QString& text);
  static QString take_error(bool clear);
  // The setter of the static classes that keep an error text of their own
  // (the geometry engine, coordinate conversion): the text under its mutex
  // (a standard mutex, which ThreadSanitizer sees, unlike Qt's own).
  static void set_error(std::mutex* mutex, QString* target, const QString& text);

  int platform_code();
  bool is_linux()
  {
    int c = platform_code();
    return c == 3 || c == 4;
  }

  QString install_directory();
  void set_install_directory(const QString& directory);
  bool is_install_ok();
  QString runtime_dir();
  QString runtime_binary_path(const QString& name);
  QString runtime_binaries_dir();
  QString binary_locations_searched();
  // Directory the install search looks in first (the current directory when
  // never set).
  void set_search_base(const QString& directory);

  bool initialize();

  bool do_post() const { return do_post_.load(); }
  void set_do_post(bool post) { do_post_.store(post); }

private:
  QString folder_suffix_(int code) const;
  QString find_in_local_server_folder_(const QString& install, const QString& name, QString& searched);
  QString install_directory_locked_();

  // One mutex for every field but the atomic flag and the initialisation's
  // own below: the searches run from any thread that makes a map or a task.
  std::mutex mutex_;
  int platform_code_ = 0;
  const int build_platform_code_;
  QString search_base_;
  QString binaries_directory_;
  QString runtime_folder_name_;
  QString binaries_searched_text_;
  QString install_directory_;
  bool binaries_searched_ = false;
  bool install_known_ = false;
  bool install_ok_ = false;
  std::atomic<bool> do_post_{false};
  // Held through a whole initialisation (taken before mutex_, never inside
  // it): the environment's paths are not locked. initialised_ is its own.
  std::mutex initialise_mutex_;
  bool initialised_ = false;
  QString local_server64_;
  QString local_server32_;
  QString local_server_executable_;
};

} // namespace Gavlin
