// History trimming of a tracked table: which versions survive the last
// upload moment, that a trim can run again, and that a failure between the
// delete and the re-insert keeps every version.
#include "gdb_fixture.h"

#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/table_history.h"

#include "common/sqlite_exception.h"

#include <gtest/gtest.h>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase;
using Strings = std::vector<std::string>;
using storage_test::at;
using storage_test::insert;

namespace {

class Table_history : public storage_test::Versions_test {
protected:
  void SetUp() override
  {
    Versions_test::SetUp();
    write_at(at(10), insert("a", 1) + insert("b", 2) + insert("c", 3));
    write_at(at(11, 59), "update Roads_evw set NAME = 'a2' where OBJECTID = 1");
    write_at(at(12), "update Roads_evw set NAME = 'b2' where OBJECTID = 2");
    write_at(at(13), "delete from Roads_evw where OBJECTID = 3");
  }
  Strings all_versions()
  {
    return rows("select OBJECTID, NAME, strftime('%H:%M', gdb_from_date), case gdb_to_date when "
                "julianday('9999-12-31 23:59:59') then 'INF' else strftime('%H:%M', gdb_to_date) "
                "end, gdb_archive_oid from Roads order by gdb_archive_oid");
  }
};

TEST_F(Table_history, versions_that_ended_before_the_last_upload_go)
{
  const Strings before = all_versions();
  ASSERT_EQ(before.size(), 5u);
  trim_table_history(db_, roads_, at(12));
  // a ended at 11:59 and goes; b ended at exactly 12:00 and stays; the
  // current versions and c's deletion stay, with their version ids.
  EXPECT_EQ(all_versions(), (Strings{"2|b|10:00|12:00|2", "3|c|10:00|13:00|3", "1|a2|11:59|INF|4",
                                     "2|b2|12:00|INF|5"}));
  EXPECT_EQ(rows("select count(*) from sqlite_master where name like 'Roads__temp%'"),
            Strings{"0"});
  EXPECT_EQ(rows("select count(*) from st_geometry_columns where f_table_name = 'Roads__temp'"),
            Strings{"0"});
  // The temporary table leaves nothing behind, so the next trim runs too.
  trim_table_history(db_, roads_, at(13));
  EXPECT_EQ(all_versions(), (Strings{"3|c|10:00|13:00|3", "1|a2|11:59|INF|4", "2|b2|12:00|INF|5"}));
  EXPECT_EQ("ok", value("pragma integrity_check"));
}

TEST_F(Table_history, nothing_is_trimmed_without_upload_history_or_tracking)
{
  const Strings before = all_versions();
  trim_table_history(db_, roads_);
  trim_table_history(db_, roads_, Common::Date_time::from_time_t(0));
  Table_definition untracked = roads_;
  untracked.set_change_tracked(false);
  trim_table_history(db_, untracked, at(12));
  EXPECT_EQ(all_versions(), before);
}

TEST_F(Table_history, a_name_up_to_the_limit_is_trimmed_through_a_temporary_cut_to_fit)
{
  const std::string name(128, 'h');
  const Table_definition long_named = storage_test::feature_class(name, true);
  track(long_named);
  const std::string view = std::string(124, 'h') + "_evw";
  write_at(at(10), "insert into " + view +
                       " (NAME, GlobalID) values ('a', '{10000009-0000-4000-8000-000000000000}')");
  write_at(at(11), "update " + view + " set NAME = 'a2'");
  trim_table_history(db_, long_named, at(12));
  // The version that ended at 11:00 goes, the current one stays.
  EXPECT_EQ(rows("select NAME from " + name), Strings{"a2"});
  EXPECT_EQ(rows("select count(*) from sqlite_master where name like '%\\_\\_temp%' escape '\\'"),
            Strings{"0"});
  EXPECT_EQ("ok", value("pragma integrity_check"));
}

TEST_F(Table_history, a_failed_re_insert_keeps_every_version)
{
  const Strings before = all_versions();
  db_->execute_sql_("create trigger refuse before insert on Roads begin select raise(abort, "
                    "'refused'); end");
  EXPECT_THROW(trim_table_history(db_, roads_, at(12)), Common::Sqlite_constraint_exception);
  db_->execute_sql_("drop trigger refuse");
  EXPECT_EQ(all_versions(), before);
  EXPECT_EQ(rows("select count(*) from sqlite_master where name like 'Roads__temp%'"),
            Strings{"0"});
}

} // namespace
