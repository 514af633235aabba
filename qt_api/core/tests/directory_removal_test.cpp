// Removing folder trees the library made: hidden entries, the folder
// itself or only its contents, and links that must not be followed.
#include "qt_api/directory_removal.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Builds small folder trees in a temporary folder, removes them with remove_dir_recursively and
// looks at what is left on disk. touch makes a file along with its missing parent folders, so a
// single call can set up a nested tree. The second argument of the removal says whether the folder
// itself goes too.
void touch(const QString& path)
{
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("x");
}

} // namespace

TEST(Directory_removal, trees_and_the_folder_itself)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString tree = dir.filePath("job");
  touch(tree + "/a.txt");
  touch(tree + "/.hidden");
  touch(tree + "/sub/deeper/b.bin");
  touch(tree + "/sub/.also_hidden");

  EXPECT_TRUE(Gavlin::remove_dir_recursively(tree, false));
  EXPECT_TRUE(QDir(tree).exists()) << "kept when only its contents go";
  // Without QDir::Hidden a leftover .hidden would not be listed, and the folder would look empty.
  EXPECT_TRUE(QDir(tree).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());

  touch(tree + "/sub/c.txt");
  EXPECT_TRUE(Gavlin::remove_dir_recursively(tree, true));
  EXPECT_FALSE(QFileInfo::exists(tree));
  EXPECT_TRUE(Gavlin::remove_dir_recursively(tree, true)) << "a missing folder counts as done";
}

TEST(Directory_removal, links_are_removed_not_followed)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  touch(dir.filePath("outside/keep.txt"));
  touch(dir.filePath("outside_file.txt"));
  const QString tree = dir.filePath("job");
  touch(tree + "/a.txt");
  ASSERT_TRUE(QFile::link(dir.filePath("outside"), tree + "/folder_link"));
  ASSERT_TRUE(QFile::link(dir.filePath("outside_file.txt"), tree + "/file_link"));
  // This link has no target, so a removal that asks whether the path exists would miss it and then
  // fail on a folder that is not empty.
  ASSERT_TRUE(QFile::link(dir.filePath("nowhere"), tree + "/dangling"));

  EXPECT_TRUE(Gavlin::remove_dir_recursively(tree, true));
  EXPECT_FALSE(QFileInfo::exists(tree));
  EXPECT_TRUE(QFileInfo::exists(dir.filePath("outside/keep.txt")));
  EXPECT_TRUE(QFileInfo::exists(dir.filePath("outside_file.txt")));

  // A link given as the folder itself is removed as a link, or left alone.
  ASSERT_TRUE(QFile::link(dir.filePath("outside"), dir.filePath("top_link")));
  EXPECT_TRUE(Gavlin::remove_dir_recursively(dir.filePath("top_link"), false));
  // exists() follows links, so isSymLink() is used to ask about the link itself.
  EXPECT_TRUE(QFileInfo(dir.filePath("top_link")).isSymLink());
  EXPECT_TRUE(Gavlin::remove_dir_recursively(dir.filePath("top_link"), true));
  EXPECT_FALSE(QFileInfo(dir.filePath("top_link")).isSymLink());
  // Emptying through the link would have deleted this file.
  EXPECT_TRUE(QFileInfo::exists(dir.filePath("outside/keep.txt")));
}
