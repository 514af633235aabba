// A download's file: written beside the named file under a name of its own
// and put in the named file's place by one rename once the download is
// complete, so a failed or restarted download leaves the old file whole and
// a reader never sees half of the new one. Unlike QSaveFile it does not force
// the bytes to disk before the rename: a download can be fetched again, and
// that sync cost a 100 MB download a quarter of a second and more.
#pragma once

#include <QFile>
#include <QString>

namespace Gavlin {

class Replacing_file : public QFile {
public:
  // `target` is the file to replace; a link is followed to the file it
  // names, which is the one replaced.
  explicit Replacing_file(const QString& target);
  // Removes the part written so far unless it was committed.
  ~Replacing_file() override;
  Replacing_file(const Replacing_file&) = delete;
  Replacing_file& operator=(const Replacing_file&) = delete;

  // Creates the part beside the target, with the target's permissions when
  // it exists; false (with errorString) when the folder takes no new file.
  bool open_for_writing();
  // Closes the part and renames it over the target; false when writing or
  // the rename failed, and then the target is as it was.
  bool commit();
  // Closes and removes the part; the target is as it was.
  void cancel();

private:
  QString target_;
  bool created_ = false; // the part under fileName() is this file's own
  bool committed_ = false;
};

} // namespace Gavlin
