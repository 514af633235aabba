// Attachments of service rows: a page of attachment descriptions becomes
// placeholders, an empty list marks the row as having none, and the bytes
// of a listed attachment are stored when they arrive; refusals store
// nothing.
#include "feature_cache_fixture.h"

#include "geodatabase/attachment.h"
#include "geodatabase/catalog_database.h"

#include "common/json_parser.h"

using namespace feature_cache_test;
using namespace Wexo_ostrel;
namespace gdb = Wexo_ostrel::Geodatabase;

namespace {

// Each test gets a fresh cache file with a wells layer, whose rows are imported, and an
// inspections table, which gets none here. Attachments go through the wells except in the last
// test.
class Data_source_attachments : public Cache_test {
protected:
  void SetUp() override
  {
    Cache_test::SetUp();
    file_ = path("attachments.geodatabase");
    cache_ = Feature_cache::create(file_, false);
    cache_->insert_feature_source(json_fixture("wells_layer.json"), 0, nullptr);
    cache_->insert_data_source(json_fixture("inspections_table.json"), 0);
    wells_ = cache_->get_feature_sources().at(0);
    Common::JSON_parser page(read_fixture("wells_page.json"));
    wells_->import_rows(page, false);
  }
  void TearDown() override
  {
    close();
    Cache_test::TearDown();
  }
  // Run by a test that wants to read the file afterwards and again by TearDown, so a second call
  // finds no cache and returns.
  void close()
  {
    if (!cache_)
      return;
    // The database is taken while the cache still exists, because it is closed only after the
    // source and the cache have been let go.
    auto db = cache_->get_database();
    wells_.reset();
    cache_.reset();
    gdb::close(db);
  }
  void import_infos(long long id, const std::string& text)
  {
    Common::JSON_parser parser(text);
    wells_->import_attachment_infos(parser, id);
  }
  std::vector<gdb::Attachment> attachments_of(long long id)
  {
    // Declared before the cursor, so it is destroyed after it and the lock covers the cursor's
    // whole life.
    const auto connection = wells_->lock_connection();
    gdb::Cursor cursor = wells_->query(std::vector<long long>{id});
    EXPECT_TRUE(cursor.next());
    return cursor.get_attachments();
  }
  std::string file_;
  std::shared_ptr<Feature_cache> cache_;
  std::shared_ptr<Feature_cache::Feature_source> wells_;
};

TEST_F(Data_source_attachments, descriptions_become_placeholders_and_data_fills_them)
{
  // Added after SetUp has imported the rows, so it can only record what the attachment imports
  // below cause.
  auto recorder = std::make_shared<Recorder>();
  wells_->add_data_changed_callback(recorder);
  import_infos(1, read_fixture("attachment_infos_page.json"));
  auto listed = attachments_of(1);
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0].get_id(), 11);
  EXPECT_EQ(listed[0].get_name(), "photo.jpg");
  EXPECT_EQ(listed[1].get_type(), "text/plain");
  // A description brings ID, name and type; the bytes are missing until import_attachment_data
  // delivers them.
  EXPECT_FALSE(listed[0].has_data());

  wells_->import_attachment_data(1, 11, std::vector<unsigned char>{1, 2, 3});
  // Two refusals with their own messages: row 1 lists no attachment 99, and for row 42 the row
  // itself is missing, although 11 is a listed ID.
  EXPECT_EQ(
      message_of([&] { wells_->import_attachment_data(1, 99, std::vector<unsigned char>{9}); }),
      "Attachment not found.");
  EXPECT_EQ(
      message_of([&] { wells_->import_attachment_data(42, 11, std::vector<unsigned char>{9}); }),
      "Row not found.");
  // Read again, as the first list dates from before the import. Attachment 11 holds 1, 2, 3 and
  // the other is still empty, so neither refused 9 was stored in them.
  listed = attachments_of(1);
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0].get_data(), (std::vector<unsigned char>{1, 2, 3}));
  EXPECT_FALSE(listed[1].has_data());
  // Attachment imports send no notification.
  EXPECT_TRUE(recorder->seen().empty());
  close();
  EXPECT_EQ(rows_of(file_, "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
}

TEST_F(Data_source_attachments, an_empty_list_marks_the_row_and_a_page_without_one_does_not)
{
  // An empty list says that the row has no attachments. A page without the list is accepted too,
  // but says nothing about the row, so row 3 stays unmarked.
  import_infos(2, "{\"attachmentInfos\": []}");
  import_infos(3, "{\"other\": [1, 2]}");
  {
    // One lock serves both cursors, and the block ends them and the lock before the next imports.
    const auto connection = wells_->lock_connection();
    gdb::Cursor marked = wells_->query(std::vector<long long>{2});
    ASSERT_TRUE(marked.next());
    EXPECT_TRUE(marked.has_no_attachments());
    gdb::Cursor unmarked = wells_->query(std::vector<long long>{3});
    ASSERT_TRUE(unmarked.next());
    EXPECT_FALSE(unmarked.has_no_attachments());
  }
  // The list has to be an array and the page an object; either fault is refused with the same
  // message.
  EXPECT_EQ(message_of([&] { import_infos(2, "{\"attachmentInfos\": {}}"); }), "Invalid JSON.");
  EXPECT_EQ(message_of([&] { import_infos(2, "[]"); }), "Invalid JSON.");
}

TEST_F(Data_source_attachments, a_table_without_attachments_refuses_them)
{
  auto inspections = cache_->get_data_sources().at(0);
  Common::JSON_parser parser(read_fixture("attachment_infos_page.json"));
  // SetUp imports rows only into the wells, yet the answer is the table's refusal and not "Row not
  // found."
  EXPECT_EQ(message_of([&] { inspections->import_attachment_infos(parser, 1); }),
            "Attachments are not enabled for this data source.");
}

} // namespace
