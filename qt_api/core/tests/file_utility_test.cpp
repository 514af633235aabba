// Path variables and their resolution, resource URLs, directory listings
// and whole-file writes.
#include "qt_api/file_utility.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Gavlin;

namespace {

// Keeps the tests apart from the user's own settings and from each other. Path variables live as
// properties on the application object, which outlasts a test, so they are emptied both before and
// after.
class Path_variables : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(settings_dir_.isValid());
    // Applies to QSettings objects made from now on, so it has to come before a test creates one.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings_dir_.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings_dir_.path());
    // Setting an empty value removes the variable.
    for (const QString& name : FileUtility::pathVariableNames())
      FileUtility::setPathVariable(name, QString());
  }
  void TearDown() override
  {
    // Removes the whole group, so a key below it such as SETTLED goes too.
    QSettings().remove("Torvik/Runtime/pathVariables");
    for (const QString& name : FileUtility::pathVariableNames())
      FileUtility::setPathVariable(name, QString());
  }
  // Deletes its directory when the fixture is destroyed, which is after TearDown() has used the
  // settings.
  QTemporaryDir settings_dir_;
};

} // namespace

TEST_F(Path_variables, paths_resolve_through_their_variables)
{
  FileUtility::setPathVariable("DATA", "/data/x");
  FileUtility::setPathVariable("name", "/named");
  // A backslash may be part of a name. With this variable set, "$DATA\a/b" gives "/odd/b", while
  // "$HOME\a", which has no such variable, ends the name at the backslash and keeps the rest.
  FileUtility::setPathVariable("DATA\\a", "/odd");
  const QString home = QDir::homePath();
  const struct {
    const char* path;
    QString resolved;
  } cases[] = {
      {"plain/path", "plain/path"},
      {"$DATA/a", "/data/x/a"},
      {"$DATA", "/data/x"},
      {"$NOPE/x", "/x"},
      {"~", home},
      {"~/a", home + "/a"},
      {"~name/a", "/named/a"},
      {"$HOME\\a", home + "\\a"},
      {"$DATA\\a/b", "/odd/b"},
      {"$", ""},
      {"$/x", "/x"},
  };
  // An unknown or empty name resolves to nothing and the rest of the path stays, so "$NOPE/x"
  // becomes "/x". "~name" looks up a variable, not a user's home directory.
  for (const auto& c : cases)
    EXPECT_EQ(FileUtility::resolvedPath(QString(c.path)), c.resolved) << c.path;
}

TEST_F(Path_variables, kinds_of_variables_and_the_settings_fallback)
{
  // The kinds seen here are 0 for not found, 1 for a property and 2 for a settings entry. This
  // check must come before homePath(), which stores HOME.
  EXPECT_EQ(FileUtility::pathVariableType("HOME", false), 0);
  EXPECT_FALSE(FileUtility::homePath().isEmpty());
  EXPECT_EQ(FileUtility::pathVariableType("HOME", false), 1); // the default became a property

  QSettings settings;
  settings.setValue("Torvik/Runtime/pathVariables/SETTLED", "  /from/settings ");
  settings.sync();
  // The second argument decides whether the settings are searched: the same name gives 2 with it
  // and 0 without.
  EXPECT_EQ(FileUtility::pathVariableType("SETTLED", true), 2);
  EXPECT_EQ(FileUtility::pathVariableType("SETTLED", false), 0);
  // The stored text has blanks around it, which are trimmed before "/a" is added.
  EXPECT_EQ(FileUtility::resolvedPath(QString("$SETTLED/a")), "/from/settings/a");
  // The names cover properties only; looking up a settings entry does not add it to them.
  EXPECT_FALSE(FileUtility::pathVariableNames().contains("SETTLED"));

  FileUtility::setPathVariable("GONE", "/g");
  EXPECT_TRUE(FileUtility::pathVariableNames().contains("GONE"));
  FileUtility::setPathVariable("GONE", "");
  EXPECT_FALSE(FileUtility::pathVariableNames().contains("GONE"));
  EXPECT_EQ(FileUtility::pathVariable("", "fallback"), "fallback");
  // The property name joins group and variable with a dot, where the settings key uses a slash.
  EXPECT_EQ(QCoreApplication::instance()->property("Torvik/Runtime/pathVariables.HOME").toString(), QDir::homePath());
}

TEST(Resource_urls, qrc_and_local_paths)
{
  EXPECT_EQ(FileUtility::resolvedPath(QUrl("qrc:/images/a.png")), ":/images/a.png");
  EXPECT_EQ(FileUtility::pathUrl(":/images/a.png"), QUrl("qrc:///images/a.png"));
  // The file need not exist to get a file URL.
  EXPECT_EQ(FileUtility::pathUrl("/no/such/file"), QUrl::fromLocalFile("/no/such/file"));
  EXPECT_TRUE(is_http_url(QUrl("https://h/x")));
  // The whole scheme has to match; starting with "http" is not enough.
  EXPECT_FALSE(is_http_url(QUrl("HTTPX://h/x")));
  EXPECT_TRUE(is_local_path_url(QUrl("$DATA/x")));
  EXPECT_TRUE(is_qrc_url(QUrl("qrc:/a")));
}

TEST(Directory_listing, lists_files_depth_first_and_never_follows_directory_links)
{
  QTemporaryDir dir;
  QDir root(dir.path());
  root.mkpath("a");
  ASSERT_TRUE(FileUtility::writeFile(dir.filePath("a/b.txt"), "b"));
  ASSERT_TRUE(FileUtility::writeFile(dir.filePath("c.txt"), "c"));
  // The link points back to the root, so following it would list the same files again under
  // a/loop. The link itself is not listed either.
  ASSERT_TRUE(QFile::link(dir.path(), dir.filePath("a/loop")));
  const QStringList list = FileUtility::dirEntryList(root);
  EXPECT_EQ(list, QStringList({"a/b.txt", "c.txt"}));
}

TEST(Whole_files, write_replaces_read_returns_null_for_missing)
{
  QTemporaryDir dir;
  const QString path = dir.filePath("f.bin");
  ASSERT_TRUE(FileUtility::writeFile(path, "first content"));
  // Shorter than the first content on purpose: without truncation the file would read "2ndst
  // content".
  ASSERT_TRUE(FileUtility::writeFile(path, "2nd"));
  EXPECT_EQ(FileUtility::readFile(path), "2nd");
  EXPECT_TRUE(FileUtility::readFile(dir.filePath("missing")).isNull());
  // writeFile() does not create missing parent directories; mkpath() below makes all three levels
  // at once.
  EXPECT_FALSE(FileUtility::writeFile(dir.filePath("no/such/dir/f"), "x"));
  EXPECT_TRUE(FileUtility::mkpath(dir.filePath("x/y/z")));
  EXPECT_TRUE(QDir(dir.filePath("x/y/z")).exists());
}
