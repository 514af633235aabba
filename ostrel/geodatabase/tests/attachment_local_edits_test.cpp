// The local edits of a tracked table with attachments, in a database with a
// replica: a row counts as edited when one of its attachments changed since
// the attachment table's last upload, removing unedited rows spares the rows
// whose attachments were edited and takes the attachments of the rows that
// went, trimming reaches the attachment table, and the attachment table's
// own change queries name the changed attachments with their features.
#include "change_fixture.h"

#include "geodatabase/attachment.h"
#include "geodatabase/attachment_manager.h"
#include "geodatabase/query_filter.h"
#include "geodatabase/table_schema.h"

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase;
using change_test::at;
using Common::Date_time;

namespace {

class Attachment_local_edits : public change_test::Change_test {
protected:
  std::shared_ptr<Table> with_attachments() { return parcels("Parcels", true, true); }
  static Cursor row(const std::shared_ptr<Table>& table, long long id)
  {
    Query_filter filter;
    filter.set_where_clause("OBJECTID = " + std::to_string(id));
    Cursor cursor = table->query(filter);
    EXPECT_TRUE(cursor.next());
    return cursor;
  }
  static void attach(const std::shared_ptr<Table>& table, long long id, const std::string& name)
  {
    Attachment attachment = Attachment::create_placeholder(0, name, "image/jpeg", 0);
    attachment.set_data(std::vector<unsigned char>{1, 2, 3});
    row(table, id).add_attachment(attachment);
  }
  static void rename_attachment(const std::shared_ptr<Table>& table, long long id,
                                const std::string& name)
  {
    Cursor cursor = row(table, id);
    Attachment attachment = cursor.get_attachments().at(0);
    attachment.set_name(name);
    cursor.update_attachment(attachment);
  }
  static void detach(const std::shared_ptr<Table>& table, long long id)
  {
    Cursor cursor = row(table, id);
    Attachment attachment = cursor.get_attachments().at(0);
    cursor.delete_attachment(attachment);
  }
  // Rows 1 to 5 at 10:00, attachments on rows 1, 3 and 4; the replica's
  // uploads at 12:00.
  std::shared_ptr<Table> uploaded_rows()
  {
    std::shared_ptr<Table> table = with_attachments();
    edit_at(at(10), [&] {
      for (int i = 1; i <= 5; ++i)
        table->insert({{"NAME", "p" + std::to_string(i)}});
      for (long long id : {1, 3, 4})
        attach(table, id, "photo" + std::to_string(id));
    });
    store_replica("Field", at(12), at(12), {"Parcels", "Parcels__ATTACH"});
    return table;
  }
  std::vector<std::string> attachment_versions() const
  {
    return rows("select a.ATT_NAME || '|' || p.OBJECTID || '|' || (a.gdb_to_date = "
                "julianday('9999-12-31 23:59:59')) from Parcels__ATTACH a join Parcels p on "
                "p.GlobalID = a.REL_GLOBALID order by 1");
  }
};

TEST_F(Attachment_local_edits, a_row_is_edited_when_one_of_its_attachments_changed_since_the_upload)
{
  std::shared_ptr<Table> table = uploaded_rows();
  // At the upload moment itself: no edit.
  edit_at(at(12), [&] { rename_attachment(table, 4, "photo4 at the upload"); });
  edit_at(at(14), [&] {
    rename_attachment(table, 1, "photo1 renamed");
    attach(table, 2, "photo2");
    detach(table, 3);
  });
  const std::vector<std::pair<long long, bool>> cases = {
      {1, true}, {2, true}, {3, true}, {4, false}, {5, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    EXPECT_EQ(c.second, table->is_edited(c.first));
  }
  // The base rows themselves were not touched after the upload.
  EXPECT_FALSE(table->has_changes(Difference_from::default_moment));
}

TEST_F(Attachment_local_edits, the_edited_row_check_sees_attachments_switched_on_later)
{
  std::shared_ptr<Table> table = parcels();
  edit_at(at(10), [&] { table->insert({{"NAME", "p1"}}); });
  // Per replica, the attachment table made later shares the replica's moments.
  store_replica("Field", at(12), at(12), {"Parcels"});
  EXPECT_FALSE(table->is_edited(1));
  Table_definition definition = table->describe();
  definition.enable_attachments();
  Details::Table_schema::update(db_, definition);
  edit_at(at(14), [&] { attach(table, 1, "photo"); });
  EXPECT_TRUE(table->is_edited(1));
}

TEST_F(Attachment_local_edits, unedited_rows_go_with_their_attachments_and_edited_attachments_stay)
{
  std::shared_ptr<Table> table = uploaded_rows();
  edit_at(at(14), [&] { rename_attachment(table, 1, "photo1 renamed"); });
  EXPECT_EQ((std::vector<long long>{2, 3, 4, 5}), table->delete_non_edited_rows());
  EXPECT_EQ((std::vector<std::string>{"1"}), rows("select OBJECTID from Parcels"));
  // Row 1 keeps its attachment's version in force at the upload and the
  // newer one; the attachments of rows 3 and 4 went with their rows.
  EXPECT_EQ((std::vector<std::string>{"photo1 renamed|1|1", "photo1|1|0"}), attachment_versions());
  EXPECT_EQ("2", value("select count(*) from Parcels__ATTACH"));
}

TEST_F(Attachment_local_edits, trimming_reaches_the_attachment_table)
{
  std::shared_ptr<Table> table = with_attachments();
  edit_at(at(10), [&] {
    table->insert({{"NAME", "p1"}});
    attach(table, 1, "photo");
  });
  edit_at(at(11), [&] {
    table->update(1, {{"NAME", "p1 again"}});
    rename_attachment(table, 1, "photo again");
  });
  store_replica("Field", at(12), at(12), {"Parcels", "Parcels__ATTACH"});
  ASSERT_EQ("2", value("select count(*) from Parcels__ATTACH"));
  table->trim_history();
  EXPECT_EQ((std::vector<std::string>{"p1 again"}), rows("select NAME from Parcels"));
  EXPECT_EQ((std::vector<std::string>{"photo again"}),
            rows("select ATT_NAME from Parcels__ATTACH"));
}

TEST_F(Attachment_local_edits, the_attachment_table_lists_its_changes_since_the_upload)
{
  std::shared_ptr<Table> table = uploaded_rows();
  edit_at(at(14), [&] {
    rename_attachment(table, 1, "photo1 renamed");
    attach(table, 2, "photo2");
    detach(table, 3);
  });
  std::shared_ptr<Table> attachments = db_->open<Table>("Parcels__ATTACH");
  EXPECT_EQ(1, attachments->get_inserted_rows_count(Difference_from::default_moment));
  EXPECT_EQ(1, attachments->get_changed_rows_count(Difference_from::default_moment));
  EXPECT_EQ(1, attachments->get_deleted_rows_count(Difference_from::default_moment));
  const auto features = [&](Difference_cursor cursor) {
    std::vector<long long> ids;
    while (cursor.next())
      ids.push_back(cursor["REL_OBJECTID"]);
    return ids;
  };
  EXPECT_EQ(std::vector<long long>{2}, features(attachments->get_inserted_rows(
                                           Difference_from::default_moment, boost::none, true)));
  EXPECT_EQ(std::vector<long long>{1}, features(attachments->get_changed_rows(
                                           Difference_from::default_moment, boost::none, true)));
}

} // namespace
