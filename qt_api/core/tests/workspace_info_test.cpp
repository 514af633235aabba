// Workspace descriptions of a map service's dynamic layers: the normalised
// connection strings, the connection-file checks, the editable guard, the
// JSON texts the local server reads, and the set keyed by id that refuses
// changes while its service runs.
#include "qt_api/workspace_info.h"

#include "qt_api/service_error.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace Gavlin;

// Runs in a fresh current directory holding the folder "data" and the file
// "conn.sde", restored afterwards.
class Workspace_info : public ::testing::Test {
protected:
  void SetUp() override
  {
    // A fatal ASSERT failure in SetUp makes GoogleTest skip the test body, so no test runs against
    // a half-built folder.
    ASSERT_TRUE(dir_.isValid());
    ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("data")));
    // Opening for writing is enough to create the file; it stays empty and is closed when the
    // local QFile goes out of scope. The tests that accept "conn.sde" therefore depend on its
    // existence, not on its content.
    QFile file(dir_.filePath(QStringLiteral("conn.sde")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Must be read before setCurrent below, or TearDown would "restore" the temporary folder
    // itself.
    previous_ = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir_.path()));
    // Resolved paths have their symbolic links followed, so expectations are built from the
    // canonical form. Comparing with dir_.path() would fail on systems whose temporary folder is
    // reached through a link.
    canonical_ = QDir(dir_.path()).canonicalPath();
  }
  // Leaves the folder before the fixture's destruction lets dir_ delete it; some platforms refuse
  // to remove a process's current directory.
  void TearDown() override { QDir::setCurrent(previous_); }

  QTemporaryDir dir_;
  QString previous_;
  QString canonical_;
};

TEST_F(Workspace_info, default_value_is_empty_and_writes_nulls)
{
  const WorkspaceInfo info;
  EXPECT_TRUE(info.isEmpty());
  EXPECT_TRUE(info.isEditable());
  EXPECT_FALSE(info.isLockVersion());
  EXPECT_EQ(info.workspaceFactoryType(), WorkspaceFactoryType::Undefined);
  EXPECT_TRUE(info.connectionString().isNull());
  // The id and the factory are written as null, while the connection key is left out altogether.
  // lockVersion is the text "false", not a JSON boolean.
  EXPECT_EQ(info.toJson(), QStringLiteral(R"({"id":null,"lockVersion":"false","workspaceFactory":null})"));
}

// Table of given and stored strings. An absolute folder is kept even though it does not exist,
// whereas a relative one is resolved against the current directory and becomes an empty value when
// it is missing, with the other keys untouched. The lower-case "database" row shows that the key
// is matched by case: its slashes are turned, but a/b, which does not exist here, is not blanked.
TEST_F(Workspace_info, connection_strings_are_normalised_except_velm)
{
  const struct {
    WorkspaceFactoryType type;
    QString given;
    QString stored; // "@" stands for the current directory's canonical path
  } cases[] = {
      {WorkspaceFactoryType::FileGeodatabase, QStringLiteral(R"(DATABASE=\gdb\a.gdb;B=C:\x)"),
       QStringLiteral("DATABASE=/gdb/a.gdb;B=C:/x")},
      {WorkspaceFactoryType::Velm, QStringLiteral(R"(DATABASE=C:\gdb\a.gdb)"),
       QStringLiteral(R"(DATABASE=C:\gdb\a.gdb)")},
      {WorkspaceFactoryType::ShapeFile, QStringLiteral("DATABASE=/abs/shapes"), QStringLiteral("DATABASE=/abs/shapes")},
      {WorkspaceFactoryType::Raster, QStringLiteral("DATABASE=data"), QStringLiteral("DATABASE=@/data")},
      // Backslashes in a relative folder do not keep it relative.
      {WorkspaceFactoryType::Raster, QStringLiteral(R"(DATABASE=.\data)"), QStringLiteral("DATABASE=@/data")},
      {WorkspaceFactoryType::Undefined, QStringLiteral("A=1;DATABASE=data;B=2"),
       QStringLiteral("A=1;DATABASE=@/data;B=2")},
      {WorkspaceFactoryType::ShapeFile, QStringLiteral("DATABASE=missing;B=2"), QStringLiteral("DATABASE=;B=2")},
      {WorkspaceFactoryType::ShapeFile, QStringLiteral("DATABASE=;B=2"), QStringLiteral("DATABASE=;B=2")},
      {WorkspaceFactoryType::ShapeFile, QStringLiteral(R"(database=a\b)"), QStringLiteral("database=a/b")},
  };
  for (const auto& c : cases) {
    QString expected = c.stored;
    // For example, "DATABASE=@/data" becomes "DATABASE=" plus the fixture's folder plus "/data".
    // Each "@" is replaced, so a new row cannot use that character literally.
    expected.replace(QLatin1Char('@'), canonical_);
    EXPECT_EQ(WorkspaceInfo(QStringLiteral("w"), c.type, c.given).connectionString(), expected)
        << c.given.toStdString();
  }
}

TEST_F(Workspace_info, factories_set_type_connection_and_lock_version)
{
  // The factory takes a bare path, puts "DATABASE=" in front and applies the same normalisation:
  // \d\x.gdb is stored as DATABASE=/d/x.gdb.
  const WorkspaceInfo gdb =
      WorkspaceInfo::CreateFileGeoDatabaseConnection(QStringLiteral("g"), QStringLiteral(R"(\d\x.gdb)"));
  EXPECT_EQ(gdb.workspaceFactoryType(), WorkspaceFactoryType::FileGeodatabase);
  // Compares the whole text, so the alphabetical key order and the absence of spaces are part of
  // what is checked.
  EXPECT_EQ(
      gdb.toJson(),
      QStringLiteral(
          R"({"id":"g","lockVersion":"false","workspaceConnection":"DATABASE=/d/x.gdb","workspaceFactory":"FileGeodatabase"})"));
  EXPECT_EQ(
      WorkspaceInfo::CreateShapefileFolderConnection(QStringLiteral("s"), QStringLiteral("data")).connectionString(),
      QStringLiteral("DATABASE=") + canonical_ + QStringLiteral("/data"));
  EXPECT_EQ(
      WorkspaceInfo::CreateRasterFolderConnection(QStringLiteral("r"), QStringLiteral("/r")).workspaceFactoryType(),
      WorkspaceFactoryType::Raster);

  // A Velm connection string keeps its backslashes, doubled in the text.
  const WorkspaceInfo velm =
      WorkspaceInfo::CreateVelmConnection(QStringLiteral("v"), QStringLiteral(R"(SERVER=a\b)"), true);
  EXPECT_EQ(velm.toJson(),
            QStringLiteral(
                R"({"id":"v","lockVersion":"true","workspaceConnection":"SERVER=a\\b","workspaceFactory":"Velm"})"));

  // A description made from a file has a path in place of a connection string. The relative name
  // is stored as an absolute path, and the JSON carries it under workspaceConnectionPath, with no
  // workspaceConnection key.
  const WorkspaceInfo file =
      WorkspaceInfo::CreateVelmConnectionFromFilePath(QStringLiteral("f"), QStringLiteral("conn.sde"));
  EXPECT_TRUE(file.connectionString().isNull());
  EXPECT_FALSE(file.isLockVersion());
  EXPECT_EQ(file.velmConnectionFilePath(), canonical_ + QStringLiteral("/conn.sde"));
  EXPECT_EQ(file.toJson(), QStringLiteral(R"({"id":"f","lockVersion":"false","workspaceConnectionPath":")") +
                               canonical_ + QStringLiteral(R"(/conn.sde","workspaceFactory":"Velm"})"));
}

TEST_F(Workspace_info, connection_file_checks_leave_the_path_unchanged)
{
  const struct {
    QString path;
    const char* message;
  } cases[] = {
      {QStringLiteral("data"), "Velm Connection file cannot be a directory"},
      {QStringLiteral("none.sde"), "The specified Velm connection file does not exist."},
  };
  for (const auto& c : cases) {
    // Built anew for each case with a valid path, so the check after the catch can tell that a
    // refused path did not replace the earlier one.
    WorkspaceInfo info =
        WorkspaceInfo::CreateVelmConnectionFromFilePath(QStringLiteral("f"), QStringLiteral("conn.sde"));
    try {
      info.setVelmConnectionFilePath(c.path);
      ADD_FAILURE() << "no exception for " << c.path.toStdString();
    } catch (const Exception& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    EXPECT_EQ(info.velmConnectionFilePath(), canonical_ + QStringLiteral("/conn.sde"));
    // The factory applies the same checks, so a bad path yields an exception rather than an object
    // without a file.
    EXPECT_THROW(WorkspaceInfo::CreateVelmConnectionFromFilePath(QStringLiteral("f"), c.path, true), Exception);
  }
}

TEST_F(Workspace_info, guarded_setters_throw_while_not_editable)
{
  // Starts with lockVersion true so that the guarded setLockVersion(false) would show if it got
  // through; it is still true after clear() below.
  WorkspaceInfo info(QStringLiteral("w"), WorkspaceFactoryType::ShapeFile, QStringLiteral("DATABASE=/a"), true);
  info.setEditable(false);
  // The lambdas hold info by reference and run in the loop, after editing was switched off. A new
  // guarded setter needs a row here.
  const std::function<void()> guarded[] = {
      [&] { info.setWorkspaceFactoryType(WorkspaceFactoryType::Raster); },
      [&] { info.setConnectionString(QStringLiteral("DATABASE=/b")); },
      [&] { info.setLockVersion(false); },
  };
  for (const auto& call : guarded) {
    try {
      call();
      ADD_FAILURE() << "a guarded setter changed a value that is not editable";
    } catch (const Exception& e) {
      EXPECT_STREQ(e.what(), "Workspace info cannot be changed on a running service.");
    }
  }
  EXPECT_EQ(info.workspaceFactoryType(), WorkspaceFactoryType::ShapeFile);
  EXPECT_EQ(info.connectionString(), QStringLiteral("DATABASE=/a"));
  info.setVelmConnectionFilePath(QStringLiteral("conn.sde")); // never guarded

  // clear() works even while editing is off. It keeps both the editable flag and lockVersion, and
  // isEmpty() disregards them: the value counts as empty although lockVersion is still true.
  info.clear();
  EXPECT_TRUE(info.isEmpty());
  EXPECT_FALSE(info.isEditable());
  EXPECT_TRUE(info.isLockVersion());

  info.setEditable(true);
  info.setLockVersion(false);
  EXPECT_FALSE(info.isLockVersion());
}

TEST_F(Workspace_info, factory_type_texts)
{
  const struct {
    QString text;
    WorkspaceFactoryType type;
  } cases[] = {
      {QStringLiteral("Velm"), WorkspaceFactoryType::Velm},
      {QStringLiteral("ShapeFile"), WorkspaceFactoryType::ShapeFile},
      {QStringLiteral("FileGeodatabase"), WorkspaceFactoryType::FileGeodatabase},
      {QStringLiteral("Raster"), WorkspaceFactoryType::Raster},
      {QStringLiteral("shapefile"), WorkspaceFactoryType::Undefined},
      {QString(), WorkspaceFactoryType::Undefined},
  };
  // Names match by exact case, so "shapefile" gives Undefined, as does a null string, without an
  // exception.
  for (const auto& c : cases)
    EXPECT_EQ(WorkspaceInfo::StringToWorkspaceFactoryType(c.text), c.type) << c.text.toStdString();
  // Round trip for the values 0 to 3. The bound is a literal, so an enumerator numbered 4 or above
  // is not covered until it is raised.
  for (qint32 value = 0; value < 4; ++value)
    EXPECT_EQ(WorkspaceInfo::StringToWorkspaceFactoryType(
                  WorkspaceInfo::WorkspaceFactoryTypeToString(static_cast<WorkspaceFactoryType>(value))),
              static_cast<WorkspaceFactoryType>(value));
  EXPECT_TRUE(WorkspaceInfo::WorkspaceFactoryTypeToString(WorkspaceFactoryType::Undefined).isNull());
  // A value outside the enumeration gives a null string, like Undefined.
  EXPECT_TRUE(WorkspaceInfo::WorkspaceFactoryTypeToString(static_cast<WorkspaceFactoryType>(-1)).isNull());
}

TEST_F(Workspace_info, equality_copies_and_moves)
{
  // The two differ just in the case of one letter, "A" against "a", which is enough to make them
  // unequal.
  const WorkspaceInfo a(QStringLiteral("w"), WorkspaceFactoryType::Velm, QStringLiteral("Server=A"));
  WorkspaceInfo b(QStringLiteral("w"), WorkspaceFactoryType::Velm, QStringLiteral("Server=a"));
  EXPECT_FALSE(a == b);
  b.setConnectionString(QStringLiteral("Server=A"));
  // Comes after setConnectionString, which would throw once editing is off. The equality that
  // follows shows that the editable flag is not compared.
  b.setEditable(false);
  EXPECT_TRUE(a == b);

  // A copy has its own state.
  WorkspaceInfo copy = a;
  copy.setLockVersion(true);
  EXPECT_FALSE(a.isLockVersion());
  // Self-assignment must not lose the state, hence the check that lockVersion is still true.
  copy = copy;
  EXPECT_TRUE(copy.isLockVersion());

  WorkspaceInfo moved = std::move(copy);
  EXPECT_TRUE(moved.isLockVersion());
  EXPECT_TRUE(copy.isEmpty()); // NOLINT(bugprone-use-after-move): a moved-from value answers isEmpty
}

TEST_F(Workspace_info, set_is_keyed_by_id)
{
  WorkspaceInfoSet set;
  EXPECT_EQ(set.toJson(), QStringLiteral("[]"));
  const WorkspaceInfo first(QStringLiteral("w"), WorkspaceFactoryType::ShapeFile, QStringLiteral("DATABASE=/one"));
  const WorkspaceInfo second(QStringLiteral("w"), WorkspaceFactoryType::Raster, QStringLiteral("DATABASE=/two"));
  // Both carry the id "w", so the later one replaces the earlier: the count is 1 and the JSON is
  // that of second.
  EXPECT_TRUE(set.addAll({first, second}));
  EXPECT_EQ(set.count(), 1);
  EXPECT_EQ(set.toJson(), QLatin1Char('[') + second.toJson() + QLatin1Char(']'));

  const WorkspaceInfo other(QStringLiteral("x"));
  EXPECT_TRUE(set.add(other));
  // True although the stored "w" is second and not first, because membership looks at the id
  // alone.
  EXPECT_TRUE(set.containsAll({first, other}));
  // An empty list is contained in any set.
  EXPECT_TRUE(set.containsAll({}));
  EXPECT_FALSE(set.containsAll({first, WorkspaceInfo(QStringLiteral("y"))}));

  WorkspaceInfoSet copy = set;
  EXPECT_TRUE(copy == set);
  // Same id, other fields: still the member removed.
  EXPECT_TRUE(copy.remove(WorkspaceInfo(QStringLiteral("w"))));
  EXPECT_FALSE(copy.remove(WorkspaceInfo(QStringLiteral("w"))));
  // The removal from the copy left the original with both "w" and "x".
  EXPECT_EQ(set.count(), 2);
  EXPECT_FALSE(copy == set);
  // Returns how many members were really removed: three are given, "y" is absent, so 2.
  EXPECT_EQ(set.removeAll({first, other, WorkspaceInfo(QStringLiteral("y"))}), 2);
  EXPECT_TRUE(set.isEmpty());
}

TEST_F(Workspace_info, set_refuses_changes_while_contents_not_editable)
{
  WorkspaceInfoSet set;
  const WorkspaceInfo member(QStringLiteral("w"), WorkspaceFactoryType::ShapeFile, QStringLiteral("DATABASE=/one"));
  ASSERT_TRUE(set.add(member));
  // Copied before the flag changes, to compare with later. The two still compare equal afterwards,
  // so the flag takes no part in set equality.
  WorkspaceInfoSet held = set;
  set.setContentsEditable(false);

  const WorkspaceInfo other(QStringLiteral("x"));
  // Unlike the setters of a single description, a closed set does not throw: add, addAll and
  // remove return false, removeAll returns 0, and clear() does nothing without reporting it.
  EXPECT_FALSE(set.add(other));
  EXPECT_FALSE(set.addAll({other}));
  EXPECT_FALSE(set.remove(member));
  EXPECT_EQ(set.removeAll({member}), 0);
  set.clear();
  EXPECT_EQ(set.count(), 1);
  EXPECT_TRUE(set.contains(member));
  // A copy taken before keeps its own contents-editable flag.
  EXPECT_TRUE(set == held);
  EXPECT_TRUE(held.add(other));

  // The refusal is reversible: the same add and clear calls now take effect.
  set.setContentsEditable(true);
  EXPECT_TRUE(set.add(other));
  set.clear();
  EXPECT_TRUE(set.isEmpty());
}

} // namespace
