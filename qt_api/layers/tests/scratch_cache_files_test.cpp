// Where the tiled layers' scratch caches go: only into a temporary folder
// that exists and is writable, never the file system root; released files
// and their journals go, and so does whatever is left when the process
// ends.
#include "scratch_cache_files.h"

#include "death_test_folder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace {

// Sets TMPDIR for one test and puts the old value back.
class Temporary_folder_setting {
public:
  explicit Temporary_folder_setting(const QByteArray& value)
      : old_(qgetenv("TMPDIR")), had_(qEnvironmentVariableIsSet("TMPDIR"))
  {
    qputenv("TMPDIR", value);
  }
  ~Temporary_folder_setting()
  {
    if (had_)
      qputenv("TMPDIR", old_);
    else
      qunsetenv("TMPDIR");
  }

private:
  QByteArray old_;
  bool had_;
};

void touch(const QString& path)
{
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("x");
}

TEST(Scratch_cache_files, a_cache_goes_only_into_a_usable_temporary_folder)
{
  QTemporaryDir base;
  ASSERT_TRUE(base.isValid());
  const QString file = base.filePath("plain-file");
  touch(file);
  const struct {
    QByteArray tmpdir;
    bool usable;
  } cases[] = {
      {base.path().toUtf8(), true},
      {base.filePath("missing").toUtf8(), false},
      {"/", false},
      {file.toUtf8(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tmpdir.toStdString());
    Temporary_folder_setting setting(c.tmpdir);
    const QString path = Gavlin::Scratch_cache_files::acquire();
    if (!c.usable) {
      EXPECT_TRUE(path.isEmpty()) << path.toStdString();
      continue;
    }
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(base.path()).absolutePath());
    EXPECT_TRUE(path.endsWith(".db"));
    Gavlin::Scratch_cache_files::release(path);
  }
}

TEST(Scratch_cache_files, a_released_cache_takes_its_journal_with_it)
{
  QTemporaryDir base;
  Temporary_folder_setting setting(base.path().toUtf8());
  const QString path = Gavlin::Scratch_cache_files::acquire();
  ASSERT_FALSE(path.isEmpty());
  touch(path);
  touch(path + "-journal");
  Gavlin::Scratch_cache_files::release(path);
  EXPECT_FALSE(QFile::exists(path));
  EXPECT_FALSE(QFile::exists(path + "-journal"));
  Gavlin::Scratch_cache_files::release(QString());
}

TEST(Scratch_cache_files_DeathTest, caches_nobody_released_go_when_the_process_ends)
{
  testing::FLAGS_gtest_death_test_style = "threadsafe";
  // The child runs this test again from the start: it works in the
  // parent's folder, so that the check below sees what the child left.
  std::optional<QTemporaryDir> base;
  QString folder = QString::fromStdString(gavlin_test::death_test_parent_folder());
  if (folder.isEmpty()) {
    base.emplace();
    ASSERT_TRUE(base->isValid());
    folder = base->path();
    gavlin_test::hand_folder_to_death_tests(folder.toStdString());
  }
  EXPECT_EXIT(
      {
        qputenv("TMPDIR", folder.toUtf8());
        const QString path = Gavlin::Scratch_cache_files::acquire();
        touch(path);
        std::exit(QFile::exists(path) ? 0 : 3);
      },
      testing::ExitedWithCode(0), "");
  EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty()) << QDir(folder).entryList().join(' ').toStdString();
}

} // namespace
