// The download file that replaces its target only when committed: the target
// keeps its permissions, a link keeps pointing at the replaced file, an
// abandoned or cancelled part leaves nothing behind, and two parts of one
// target do not meet.
#include "replacing_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Gavlin::Replacing_file;

// A file that can't be opened gives the marker text instead of an empty array, so a missing file
// fails a comparison visibly and is not mistaken for an empty one.
QByteArray read_all(const QString& path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Creates the file or truncates an existing one. The bytes are on disk when this returns, because
// the local QFile closes in its destructor. A failed ASSERT_TRUE leaves only this helper, not the
// test that called it, and it needs the void return type.
void write_file(const QString& path, const QByteArray& bytes)
{
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

TEST(Replacing_file, replaces_its_target_only_when_committed)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString target = folder.filePath(QStringLiteral("data.bin"));
  // The old content is longer than the new so that a leftover tail would show: "new" written over
  // it in place without truncation would read "new bytes, longer than the new ones".
  write_file(target, "old bytes, longer than the new ones");
  const QFileDevice::Permissions odd = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
  ASSERT_TRUE(QFile::setPermissions(target, odd));
  // Read back instead of reusing `odd`, since Qt may report further flags, such as those of the
  // current user, beside the ones that were set.
  const QFileDevice::Permissions before = QFile::permissions(target);

  Replacing_file file(target);
  ASSERT_TRUE(file.open_for_writing()) << file.errorString().toStdString();
  file.write("new");
  EXPECT_EQ(read_all(target), QByteArray("old bytes, longer than the new ones")) << "untouched while written";
  ASSERT_TRUE(file.commit()) << file.errorString().toStdString();
  EXPECT_EQ(read_all(target), QByteArray("new"));
  EXPECT_EQ(QFile::permissions(target), before);
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("data.bin")});
}

TEST(Replacing_file, a_part_not_committed_leaves_the_target_and_no_part)
{
  // Crosses the two ways to end a part without a commit with a target that exists or doesn't;
  // `what` names the failing case in the output.
  const struct {
    const char* what;
    bool cancel; // else the file is just destroyed
    bool target_exists;
  } cases[] = {
      {"cancelled over a file", true, true},
      {"abandoned over a file", false, true},
      {"cancelled with no file yet", true, false},
      {"abandoned with no file yet", false, false},
  };
  for (const auto& c : cases) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString target = folder.filePath(QStringLiteral("data.bin"));
    if (c.target_exists)
      write_file(target, "kept");
    {
      // The inner block makes the destructor run before the folder is listed. In the abandoned
      // cases that destructor is the only thing that ends the part.
      Replacing_file file(target);
      ASSERT_TRUE(file.open_for_writing()) << c.what;
      file.write("dropped");
      if (c.cancel)
        file.cancel();
    }
    const QStringList left = QDir(folder.path()).entryList(QDir::Files);
    if (c.target_exists) {
      EXPECT_EQ(left, QStringList{QStringLiteral("data.bin")}) << c.what;
      EXPECT_EQ(read_all(target), QByteArray("kept")) << c.what;
    } else {
      EXPECT_TRUE(left.isEmpty()) << c.what;
    }
  }
}

TEST(Replacing_file, a_link_keeps_naming_the_file_it_replaced)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString real = folder.filePath(QStringLiteral("real.bin"));
  const QString link = folder.filePath(QStringLiteral("link.bin"));
  write_file(real, "old");
  ASSERT_TRUE(QFile::link(real, link));
  Replacing_file file(link);
  ASSERT_TRUE(file.open_for_writing());
  file.write("new");
  ASSERT_TRUE(file.commit());
  // Had the commit renamed the part over the link itself, link.bin would now be a plain file and
  // real.bin would still hold "old".
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  EXPECT_EQ(read_all(real), QByteArray("new"));
}

TEST(Replacing_file, two_parts_of_one_target_do_not_meet_and_the_last_commit_wins)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString target = folder.filePath(QStringLiteral("data.bin"));
  Replacing_file first(target);
  Replacing_file second(target);
  ASSERT_TRUE(first.open_for_writing());
  ASSERT_TRUE(second.open_for_writing());
  // Compared while both are open: with one shared name, the second writer would work on the first
  // one's bytes.
  EXPECT_NE(first.fileName(), second.fileName());
  first.write("first");
  second.write("second");
  ASSERT_TRUE(first.commit());
  ASSERT_TRUE(second.commit());
  // Both commits succeed, and the later one replaces what the earlier one put there.
  EXPECT_EQ(read_all(target), QByteArray("second"));
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("data.bin")});
}

TEST(Replacing_file, a_folder_that_is_not_there_refuses_the_part)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  Replacing_file file(folder.filePath(QStringLiteral("no/such/folder/data.bin")));
  EXPECT_FALSE(file.open_for_writing());
  EXPECT_FALSE(file.errorString().isEmpty());
  // A commit after a failed open must report failure too, so a caller that checks only the commit
  // still learns that nothing was written.
  EXPECT_FALSE(file.commit());
}

} // namespace
