// The records synchronisation passes around: the stored codes of dataset
// and delta kinds, the delta table names, and the field order of a sync
// error, whose constructor takes its two texts the other way round.
#include "geodatabase/delta_database.h"

#include <boost/uuid/nil_generator.hpp>
#include <boost/uuid/string_generator.hpp>

#include <gtest/gtest.h>

using namespace Wexo_ostrel::Geodatabase;

TEST(Sync_records, stored_codes_and_delta_table_suffixes)
{
  EXPECT_EQ(1, static_cast<int>(DataChangesDatasets_type::table));
  EXPECT_EQ(2, static_cast<int>(DataChangesDatasets_type::feature_class));
  EXPECT_EQ(3, static_cast<int>(DataChangesDatasets_type::relationship_table));
  EXPECT_EQ(7, static_cast<int>(DataChangesDatasets_type::attachment_table));
  const char* suffixes[] = {"inserts", "updates", "deletes", "data"};
  for (int kind = 1; kind <= 4; ++kind)
    EXPECT_STREQ(suffixes[kind - 1], delta_table_suffix(static_cast<DataChangesDelta_type>(kind)));
  EXPECT_STREQ("", delta_table_suffix(static_cast<DataChangesDelta_type>(5)));
}

TEST(Sync_records, sync_error_puts_each_text_in_its_own_field)
{
  const auto guid = boost::uuids::string_generator()("{12345678-ABCD-ef01-2345-6789ABCDEF01}");
  const Sync_error error(guid, 3070, "Parcels", "pending edits", 42, 2, true);
  EXPECT_EQ(guid, error.global_id);
  EXPECT_EQ(3070, error.error_code);
  EXPECT_EQ("Parcels", error.table_name);
  EXPECT_EQ("pending edits", error.description);
  EXPECT_EQ(42, error.object_id);
  EXPECT_EQ(2, error.edit_type);
  EXPECT_TRUE(error.is_attachment);
  EXPECT_EQ(boost::uuids::nil_uuid(), error.parent_global_id);
  EXPECT_EQ(-1, error.parent_object_id);
  EXPECT_EQ("", error.parent_table_name);
}
