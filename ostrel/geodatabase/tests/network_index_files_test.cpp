// The network index files: base paths, the schema file of each version,
// the three ways of opening the sections (all mapped, the upper hierarchy
// levels mapped, streams only) giving the same values, and files whose
// schema does not fit them refused before anything is mapped. The files
// are written here from a small description, with every section filled
// with a pattern that tells each element apart.
#include "network_index_fixture.h"

#include "geodatabase/geodatabase_exception.h"

#include <gtest/gtest.h>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase;
using namespace Wexo_ostrel::Geodatabase::Memory_mapped_network_index;
using Bytes = std::vector<Byte>;

using namespace network_index_test;

TEST(Network_index_files, base_paths_take_the_extension_of_the_file_name_only)
{
  struct Case {
    const char* geodatabase;
    const char* base;
  } cases[] = {{"/data/city.db", "/data/city.tn/Streets_ND"},
               {"C:\\data\\city.geodatabase", "C:\\data\\city.tn\\Streets_ND"},
               {"/data.v2/city.db", "/data.v2/city.tn/Streets_ND"},
               {"/data.v2/city", "/data.v2/citytn/Streets_ND"},
               {"city.db", "city.tn/Streets_ND"},
               {"/a/b.c.d", "/a/b.c.tn/Streets_ND"}};
  for (const Case& c : cases)
    EXPECT_EQ(c.base, network_index_base_path(c.geodatabase, "Streets_ND")) << c.geodatabase;
  // The network name becomes one path component, so an empty name, a separator of either kind,
  // dots that climb or an embedded zero byte are refused. The explicit length 3 keeps the zero
  // byte in the string, as the constructor from a plain literal would stop there and pass the
  // acceptable name a.
  for (const std::string& name :
       {std::string(""), std::string("../x"), std::string("a/b"), std::string("a\\b"),
        std::string(".."), std::string("."), std::string("a..b"), std::string("a\0b", 3)})
    expect_failure<Transportation_network_file_open_exception>(
        [&] { network_index_base_path("/data/city.db", name); }, "Network_index::open", name);
}

TEST(Network_index_files, schemas_of_each_version_open)
{
  // Version 0 and a negative version both take the branch for the older table, while 2 and 3 share
  // the newer one. Version 1 is not among them, as it is refused.
  for (std::int32_t version : {3, 2, 0, -4}) {
    Temp_dir dir;
    Index_files files;
    files.version = version;
    // Each section, or the pair 6 and 7 taken together, must fill whole units of 8 bytes here.
    // Section 6 is one int32 and section 7 four bytes, so the pair makes exactly one unit.
    if (version < 2) {
      files.section_count_field = 15;
      // The older table keeps lengths in units of 8 bytes and splits the
      // profile offsets at one int32 per block of eight edges.
      files.elements = {40, 6, 8, 8, 0, 32, 1, 4, 48, 4, 4, 4, 4, 2, 2, 2};
    }
    write_files(dir.base(), files);
    Schema schema;
    File_sections sections;
    ASSERT_NO_THROW(Network_index::open(dir.base(), schema, sections)) << version;
    EXPECT_EQ(version, schema.version);
    // These values do not depend on the version, so a field read at a wrong offset in one of the
    // layouts shows up here.
    EXPECT_EQ(4, schema.max_junction_eid);
    EXPECT_EQ(3, schema.max_valence);
    EXPECT_EQ(files.edge_ranges, schema.edge_hierarchy_ranges);
    EXPECT_EQ((std::vector<std::int32_t>{3, 4}), schema.edge_restriction_ids);
    EXPECT_EQ(1, schema.junction_record_bytes);
    EXPECT_EQ(1, schema.edge_record_bytes);
    EXPECT_EQ(0, schema.turn_record_bytes);
    EXPECT_EQ(Weight_codec::Storage_type::boolean,
              schema.junction_weight_codecs[0].get_storage_type());
    EXPECT_EQ(Weight_codec::Storage_type::byte, schema.edge_weight_codecs[0].get_storage_type());
    ASSERT_EQ(2u, schema.source_defs.get_sources().size());
    // Below version 3 sources start at object id 0.
    EXPECT_EQ(version == 3 ? 1 : 0, schema.source_defs.get_sources()[1].first_object_id);
    // Version 2 already lacks the sparse fields, so they come back as -1 and false there as well
    // as in the older versions.
    EXPECT_EQ(version == 3 ? 2 : -1, schema.edge_sparse_count);
    EXPECT_EQ(version == 3, schema.edge_sparse);
    // Below version 2 neither byte count comes from the description and the reader's defaults of
    // 1000 and -1 stand. The default of 1000 is larger than the 40 bytes of adjacency records
    // here, and the index must open all the same.
    EXPECT_EQ(version >= 2 ? 20 : 1000, schema.max_adjacency_record_bytes);
    EXPECT_EQ(version >= 2 ? 12 : -1, schema.mapped_edge_chain_bytes);
    EXPECT_EQ(40, schema.historical_profile_codec.get_max_profile_id());
    expect_all_patterns(sections, files);
  }
}

// Twenty edges are used because a single block of eight would not show that the split point
// follows the edge count.
TEST(Network_index_files, the_older_table_splits_and_moves_sections)
{
  Temp_dir dir;
  Index_files files;
  files.version = 0;
  files.section_count_field = 15;
  files.max_edge_eid = 20; // 3 blocks of 8 edges: section 6 of 12 bytes
  // The weight records and chain offsets of the twenty edges, in whole
  // units of 8 bytes as the older table keeps them.
  files.elements = {40, 6, 8, 24, 0, 32, 3, 4, 48, 20, 4, 4, 4, 2, 2, 2};
  // Lengths stored unrounded read as multiples of 8.
  files.length_adjustment[0] = -3;
  write_files(dir.base(), files);
  Schema schema;
  File_sections sections;
  Network_index::open(dir.base(), schema, sections);
  // The length is stored as 40 - 3 = 37 and must be rounded up to the next multiple of 8, which is
  // 40 again. Without the rounding this section would be short and the sections behind it would
  // start too early.
  EXPECT_EQ(40u, sections.adjacency_records.get_byte_length());
  // The two profile offset sections share 16 stored bytes. Twenty edges need 3 blocks of 8, so the
  // first 3 x 4 = 12 bytes go to the block offsets and the remaining 4 to the offsets by edge.
  EXPECT_EQ(12u, sections.profile_block_offsets.get_byte_length());
  EXPECT_EQ(4u, sections.edge_profile_offsets.get_byte_length());
  EXPECT_EQ(48u, sections.edge_chain_records.get_byte_length());
  EXPECT_EQ(16u, sections.junction_eids_by_handle.get_byte_length());
  expect_all_patterns(sections, files);
}

TEST(Network_index_files, versions_and_traffic_parameters_are_checked)
{
  // Version 1 is refused although 0 and 2 open, so the check is no plain range. The failure has to
  // be the unsupported exception, not the corrupt one, even where the rest of the schema would not
  // fit that version either.
  for (std::int32_t version : {1, 4, 7}) {
    Temp_dir dir;
    Index_files files;
    files.version = version;
    write_files(dir.base(), files);
    Schema schema;
    File_sections sections;
    expect_failure<Transportation_network_unsupported_exception>(
        [&] { Network_index::open(dir.base(), schema, sections); },
        "Network_index::read_schema_file_", std::to_string(version));
  }
  // An id of -1 stands for no traffic, and then the zero seconds beside it are not checked. From 0
  // on, the id may go up to 32767 and the seconds must be above zero, as the pairs with id 5 show.
  struct Case {
    std::int32_t max_id;
    double max_seconds;
    bool opens;
  } cases[] = {{-1, 0.0, true},     {0, 1.0, true},  {32767, 1.0, true},
               {32768, 1.0, false}, {5, 0.0, false}, {5, -2.0, false}};
  for (const Case& c : cases) {
    Temp_dir dir;
    Index_files files;
    files.max_profile_id = c.max_id;
    files.max_base_seconds = c.max_seconds;
    write_files(dir.base(), files);
    Schema schema;
    File_sections sections;
    if (c.opens) {
      EXPECT_NO_THROW(Network_index::open(dir.base(), schema, sections)) << c.max_id;
      // Without traffic the codec stays as made.
      EXPECT_EQ(c.max_id < 0 ? 0 : c.max_id, schema.historical_profile_codec.get_max_profile_id());
    } else {
      // The codec's own exception comes through open unchanged, so callers see an invalid argument
      // here and not one of the network exceptions.
      expect_failure<Common::Invalid_argument_exception>(
          [&] { Network_index::open(dir.base(), schema, sections); },
          "Historical_profile_codec::initialize", std::to_string(c.max_id));
    }
  }
}

TEST(Network_index_files, missing_and_short_files_fail_with_the_readers_names)
{
  {
    // In an empty directory the schema is the first file looked for, so the message names open
    // itself. Once a schema is there and only the chain file is gone, the failure comes from the
    // later step that opens the sections.
    Temp_dir dir;
    Schema schema;
    File_sections sections;
    expect_failure<Transportation_network_file_open_exception>(
        [&] { Network_index::open(dir.base(), schema, sections); }, "Network_index::open");
    write_files(dir.base(), Index_files());
    fs::remove(dir.base() + "_edge_chains");
    expect_failure<Transportation_network_file_open_exception>(
        [&] { Network_index::open(dir.base(), schema, sections); },
        "Network_index::open_file_sections_");
  }
  // A schema cut anywhere is a short read, named after the reader.
  const std::set<std::string> readers = {"Network_index::read_byte_", "Network_index::read_int32_",
                                         "Network_index::read_double_",
                                         "Network_index::read_byte_vector_"};
  const Bytes full = schema_bytes(Index_files());
  Temp_dir dir;
  write_files(dir.base(), Index_files());
  std::set<std::string> seen;
  // Every proper prefix of the schema is tried, from the empty file to one byte short. The stream
  // is a temporary that closes at the end of its statement, so the bytes are on file before open
  // reads them.
  for (std::size_t cut = 0; cut < full.size(); ++cut) {
    std::ofstream(dir.base() + "_schema", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(full.data()), static_cast<std::streamsize>(cut));
    Schema schema;
    File_sections sections;
    try {
      Network_index::open(dir.base(), schema, sections);
      ADD_FAILURE() << cut << ": opened";
    } catch (const Transportation_network_file_io_exception& e) {
      // The message must be one of the four readers. A cut that surfaced as a corrupt or
      // unsupported schema would land in the next handler and fail, so the reader may not judge
      // values it could not read in full.
      EXPECT_EQ(1u, readers.count(e.message())) << cut << " " << e.message();
      seen.insert(e.message());
    } catch (const std::exception& e) {
      ADD_FAILURE() << cut << ": " << e.what();
    }
  }
  // Equal sets mean that each of the four readers met at least one cut, so none of them can lose
  // its check for a short read unnoticed.
  EXPECT_EQ(readers, seen);
}

TEST(Network_index_files, the_three_ways_of_opening_read_the_same_values)
{
  Temp_dir dir;
  Index_files files;
  write_files(dir.base(), files);
  // The lengths tell which way of opening was taken, since the values read are the same in all of
  // them.
  const auto mapped_lengths = [](const File_sections& s) {
    std::vector<std::uint32_t> lengths;
    for (std::size_t i = 0; i < section_count; ++i)
      lengths.push_back(s.get_mapped_byte_length(i));
    return lengths;
  };
  {
    Schema schema;
    File_sections sections;
    Network_index::open(dir.base(), schema, sections);
    // Even without a cap only sections 0 to 9 are mapped; 10 to 15 are read through streams. The
    // lengths are bytes, so the five adjacency offsets count as 20 and the three chain offsets as
    // 12, and the total is 167.
    EXPECT_EQ((std::vector<std::uint32_t>{40, 20, 4, 3, 0, 30, 4, 6, 48, 12, 0, 0, 0, 0, 0, 0}),
              mapped_lengths(sections));
    // Section 4 has no elements in these files and expect_all_patterns passes over it, so its
    // length is checked here.
    EXPECT_EQ(0u, sections.turn_weight_records.get_byte_length());
    expect_all_patterns(sections, files);
  }
  {
    // Too little address space for everything: the upper levels only.
    // J = 2, E = 1: offsets (J + 1) x 4, J and E weight records, E x 2
    // profile offsets, E x 4 chain offsets, the schema's byte counts.
    Cap_guard cap(100);
    Schema schema;
    File_sections sections;
    Network_index::open(dir.base(), schema, sections);
    // These lengths add up to 53 bytes, which the cap of 100 allows while the full 167 do not fit.
    // With J = 2 the offsets take 3 x 4 = 12 bytes, one more than the junctions because a record
    // ends where the next one starts.
    EXPECT_EQ((std::vector<std::uint32_t>{10, 12, 2, 1, 0, 6, 4, 2, 12, 4, 0, 0, 0, 0, 0, 0}),
              mapped_lengths(sections));
    expect_all_patterns(sections, files);
  }
  {
    Cap_guard cap(0);
    Schema schema;
    File_sections sections;
    Network_index::open(dir.base(), schema, sections);
    EXPECT_EQ(std::vector<std::uint32_t>(section_count, 0), mapped_lengths(sections));
    expect_all_patterns(sections, files);
  }
  {
    // One hierarchy level: no reduced mapping, streams at once.
    Temp_dir flat;
    Index_files one_level = files;
    one_level.edge_ranges = {{3, 0}};
    write_files(flat.base(), one_level);
    // The cap is the one that allowed the reduced mapping above, so the zero lengths below come
    // from the single level and not from a tighter limit.
    Cap_guard cap(100);
    Schema schema;
    File_sections sections;
    Network_index::open(flat.base(), schema, sections);
    EXPECT_EQ(std::vector<std::uint32_t>(section_count, 0), mapped_lengths(sections));
    expect_all_patterns(sections, one_level);
  }
  {
    // Reduced mappings never pass a section's end, whatever the schema asks.
    Temp_dir wide;
    Index_files greedy = files;
    // With J at 1000 or more, the offsets would ask for over 4000 bytes and are cut to the
    // section's 20, and the junction weights to 4. The 1 << 30 adjacency bytes are cut to 40, and
    // -5 chain bytes must become 0 and not wrap to a huge unsigned length.
    greedy.junction_ranges = {{1000, 0}, {2000, 1}};
    greedy.mapped_adjacency_bytes = 1 << 30;
    greedy.mapped_edge_chain_bytes = -5;
    write_files(wide.base(), greedy);
    Cap_guard cap(150);
    Schema schema;
    File_sections sections;
    Network_index::open(wide.base(), schema, sections);
    EXPECT_EQ((std::vector<std::uint32_t>{40, 20, 4, 1, 0, 6, 4, 2, 0, 4, 0, 0, 0, 0, 0, 0}),
              mapped_lengths(sections));
    expect_all_patterns(sections, greedy);
  }
}

TEST(Network_index_files, runs_near_the_end_come_short_through_streams)
{
  Temp_dir dir;
  Index_files files;
  write_files(dir.base(), files);
  Cap_guard cap(0);
  Schema schema;
  File_sections sections;
  Network_index::open(dir.base(), schema, sections);
  std::vector<Byte> bytes;
  // Ten bytes are asked for from position 38 of 40, so two come back. The call returns only a
  // pointer, and the size of the scratch vector is what tells how many elements are valid.
  sections.adjacency_records.get_little_endian_data(38, 10, bytes);
  EXPECT_EQ(2u, bytes.size());
  std::vector<std::int32_t> values;
  const std::int32_t* run = sections.adjacency_offsets.get_little_endian_data(3, 5, values);
  // The run has to hold elements 3 and 4 before run[1] may be read, hence an assertion that ends
  // the test.
  ASSERT_EQ(2u, values.size());
  EXPECT_EQ(pattern(1, 4), run[1]);
}

// The mapped bytes come from memory and the rest from the stream: with the
// file cut behind the mapping, the first read past the boundary comes short.
TEST(Network_index_files, reads_at_the_mapped_boundary_go_to_the_stream)
{
  Temp_dir dir;
  Index_files files;
  write_files(dir.base(), files);
  Section_lengths lengths{};
  for (std::size_t i = 0; i < section_count; ++i)
    lengths[i] = files.byte_length(i);
  // Only the first 20 of the 40 adjacency bytes are mapped; the zeros leave the other sections to
  // their streams.
  Section_lengths mapped{};
  mapped[0] = 20;
  std::array<std::string, 5> paths;
  for (int f = 0; f < 5; ++f)
    paths[f] = dir.base() + suffixes[f];
  File_sections sections;
  Network_index::derive_file_sections_(paths, lengths, mapped, sections);
  // The file is cut only after the sections are made, so they still count 40 elements and only a
  // read can find the bytes gone. The cut falls exactly at the end of the mapping.
  fs::resize_file(paths[0], 20);

  // Element 19 is the last one mapped and 20 the first one behind it. An off-by-one in the
  // boundary test would either fail the first read or let the second one through.
  EXPECT_EQ(pattern(0, 19), sections.adjacency_records.get_value(19));
  expect_failure<Transportation_network_file_io_exception>(
      [&] { sections.adjacency_records.get_value(20); }, "Network_index::File_section::get_value");
  std::vector<Byte> scratch;
  // Elements 18 and 19 lie wholly in the mapping. One element more crosses the boundary and the
  // whole run fails, unlike a run past the end of a section, which just comes short.
  EXPECT_EQ(pattern(0, 18), sections.adjacency_records.get_little_endian_data(18, 2, scratch)[0]);
  expect_failure<Transportation_network_file_io_exception>(
      [&] { sections.adjacency_records.get_little_endian_data(18, 3, scratch); },
      "Network_index::File_section::get_data");
}

TEST(Network_index_files, schemas_that_do_not_fit_their_files_are_corrupt)
{
  struct Case {
    const char* label;
    Index_files files;
    // Handed on to write_files; it is zero in all but the first case.
    std::int64_t cut;
    // The message tells at which stage the refusal came. Lengths and counts that contradict each
    // other are found while the schema is read, and sections that pass the end of a file only when
    // the files are opened.
    const char* message;
  };
  std::vector<Case> cases;
  // Each case starts from a fresh default description, so nothing but its own change can cause the
  // refusal.
  const auto add = [&](const char* label, auto change, std::int64_t cut, const char* message) {
    Index_files files;
    change(files);
    cases.push_back({label, files, cut, message});
  };
  add(
      "section past the end", [](Index_files&) {}, 1, "Network_index::open_file_sections_");
  add(
      "longer than its file", [](Index_files& f) { f.length_adjustment[15] = 4; }, 0,
      "Network_index::open_file_sections_");
  // The sum 30 + 0x7FFFFF00 still fits in an int32, so the length reads as positive and gets past
  // the sign check. The comparison with the file's size has to catch it, without overflowing when
  // the length is added to an offset.
  add(
      "huge section", [](Index_files& f) { f.length_adjustment[5] = 0x7FFFFF00; }, 0,
      "Network_index::open_file_sections_");
  // Four bytes less ten gives a stored length of -6.
  add(
      "negative length", [](Index_files& f) { f.length_adjustment[2] = -10; }, 0,
      "Network_index::read_schema_file_");
  add(
      "fifteen sections", [](Index_files& f) { f.section_count_field = 15; }, 0,
      "Network_index::read_schema_file_");
  // The adjacency records take 40 bytes, so 41 here and in the next case is one more than the
  // whole section could supply.
  add(
      "valence beyond the records", [](Index_files& f) { f.max_valence = 41; }, 0,
      "Network_index::read_schema_file_");
  add(
      "record bytes beyond the records", [](Index_files& f) { f.max_adjacency_record_bytes = 41; },
      0, "Network_index::read_schema_file_");
  // Counts the sections cannot hold: a view would size its flags by them
  // and take ids past every record.
  add(
      "edges beyond their records",
      [](Index_files& f) { f.max_edge_eid = std::numeric_limits<std::int32_t>::max(); }, 0,
      "Network_index::read_schema_file_");
  // The files describe four junctions with five offsets. A fifth junction would need a sixth
  // offset, 24 bytes where the section has 20.
  add(
      "junctions beyond their records", [](Index_files& f) { f.max_junction_eid = 5; }, 0,
      "Network_index::read_schema_file_");
  add(
      "turns beyond their handles", [](Index_files& f) { f.max_turn_eid = 2; }, 0,
      "Network_index::read_schema_file_");
  // A negative count is refused here, whereas a maximum profile id of -1 is accepted as no
  // traffic.
  add(
      "negative edge count", [](Index_files& f) { f.max_edge_eid = -1; }, 0,
      "Network_index::read_schema_file_");
  // The reverse of the case with fifteen sections: the count must match the version's own table in
  // both directions.
  add(
      "old table of sixteen",
      [](Index_files& f) {
        f.version = 0;
        f.section_count_field = 16;
      },
      0, "Network_index::read_schema_file_");
  for (const Case& c : cases) {
    Temp_dir dir;
    write_files(dir.base(), c.files, c.cut);
    Schema schema;
    File_sections sections;
    expect_failure<Transportation_network_corrupt_exception>(
        [&] { Network_index::open(dir.base(), schema, sections); }, c.message, c.label);
  }
}
