// The traversal result over the generated town whose sources are real
// feature classes: the editing protocol, the batched reads of the source
// features (counted in the statements SQLite runs), single reads for what
// the batches miss, the adjacent edges of a record, and cuts of record
// and adjacent edges.
#include "traversal_fixture.h"

#include <algorithm>
#include <stdexcept>
#include <tuple>
#include <vector>

namespace {

using namespace route_test;

TEST_F(Traversal_results, records_and_attribute_indexes)
{
  Traversal_result result(*view_);
  const Record plain;
  EXPECT_EQ(View::null_eid, plain.edge.eid);
  EXPECT_EQ(1.0, plain.edge.to_position);
  EXPECT_EQ(-1, plain.edge_source.source_object.source_index);
  EXPECT_EQ(-1, plain.junction_source.object_id);

  result.start_editing({"Minutes", "Scaled", "Minutes"});
  EXPECT_EQ(2, result.get_attribute_index("Minutes"));
  EXPECT_EQ(1, result.get_attribute_index("Scaled"));
  try {
    result.get_attribute_index("minutes");
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ("Invalid cost attribute name.", e.what());
  }
  result.add_record(street_record(20));
  result.stop_editing({4.5, 9.0, 4.5});
  EXPECT_EQ(1, result.get_record_count());
  EXPECT_EQ((std::vector<double>{4.5, 9.0, 4.5}), result.get_total_costs());
  // A new leg forgets the last one.
  result.start_editing({"Minutes"});
  EXPECT_EQ(0, result.get_record_count());
  EXPECT_THROW(result.get_attribute_index("Scaled"), std::runtime_error);
}

// The compact copy of each record answers the reads that skip the record
// itself, so every field must follow its record, through a new leg too.
TEST_F(Traversal_results, compact_records_follow_their_records_across_legs)
{
  Record cut = street_record(21, 7);
  cut.edge.from_position = 0.25;
  cut.edge.to_position = 0.75;
  Record broken = street_record(22, 9);
  broken.edge_restrictions = {"Oneway"};
  Record only_junction_breaks = street_record(23, 11);
  only_junction_breaks.junction_restrictions = {"Barrier"};
  only_junction_breaks.turn_restrictions = {"No turn"};
  const std::vector<Record> first_leg{Record(), cut, broken, only_junction_breaks};
  const std::vector<Record> second_leg{broken, Record()};

  Traversal_result result(*view_);
  for (const std::vector<Record>* leg : {&first_leg, &second_leg}) {
    result.start_editing({"Minutes"});
    for (const Record& record : *leg)
      result.add_record(record);
    result.stop_editing({1.0});
    ASSERT_EQ(static_cast<std::int32_t>(leg->size()), result.get_record_count());
    for (std::int32_t r = 0; r < result.get_record_count(); ++r) {
      SCOPED_TRACE(r);
      const Record& record = (*leg)[static_cast<std::size_t>(r)];
      const auto& ends = result.get_record_ends(r);
      const auto& feature = result.get_record_feature(r);
      const auto& span = result.get_record_span(r);
      EXPECT_EQ(record.edge.eid, ends.edge_eid);
      EXPECT_EQ(record.junction, ends.junction);
      EXPECT_EQ(record.edge.from_position, span.edge_from_position);
      EXPECT_EQ(record.edge.to_position, span.edge_to_position);
      EXPECT_EQ(record.edge_source.source_object.source_index, feature.edge_source_index);
      EXPECT_EQ(record.edge_source.source_object.object_id, feature.edge_object_id);
      EXPECT_EQ(!record.edge_restrictions.empty(), span.breaks_edge_restrictions);
    }
  }
}

// A walk that works something out once per feature goes back to the
// feature's first record, so that record must be the first on the leg of
// the same source and object, and a new leg must start afresh.
TEST_F(Traversal_results, each_record_names_the_first_record_of_its_feature)
{
  Record other_source = street_record(21);
  other_source.edge_source.source_object.source_index = streets + 1;
  struct Leg {
    std::vector<Record> records;
    std::vector<std::int32_t> firsts;
  };
  const Leg legs[] = {
      {{street_record(20), street_record(21), street_record(20), Record(), street_record(22),
        street_record(21), other_source, street_record(22)},
       {0, 1, 0, -1, 4, 1, 6, 4}},
      // Ids of the last leg, met first here.
      {{street_record(22), street_record(21), street_record(22)}, {0, 1, 0}},
  };
  Traversal_result result(*view_);
  for (const Leg& leg : legs) {
    result.start_editing({"Minutes"});
    for (const Record& record : leg.records)
      result.add_record(record);
    result.stop_editing({1.0});
    std::vector<std::int32_t> firsts;
    for (std::int32_t r = 0; r < result.get_record_count(); ++r)
      firsts.push_back(result.get_record_feature(r).first_of_feature);
    EXPECT_EQ(leg.firsts, firsts);
  }
}

TEST_F(Traversal_results, one_query_per_source_reads_every_record_feature)
{
  Traversal_result result(*view_);
  result.start_editing({"Minutes"});
  for (std::int64_t id : {20, 21, 20, 3, 22, 21})
    result.add_record(street_record(id));
  Record no_edge;
  no_edge.edge_source = {{-1, -1}, -1.0, -1.0};
  no_edge.junction_source = {junctions, 1};
  result.add_record(no_edge);
  const auto statements = traced([&] { result.stop_editing({1.0}); });
  ASSERT_EQ(1u, statements.size());
  EXPECT_NE(std::string::npos, statements[0].find("\"OBJECTID\" IN (20, 21, 3, 22)"))
      << statements[0];

  const auto reads = traced([&] {
    EXPECT_EQ("street 20", text_of(result.get_field_value({streets, 20}, "NAME")));
    EXPECT_EQ("street 22", text_of(result.get_field_value({streets, 22}, "NAME")));
    // Null reads as an empty text.
    const gdb::Row_value& unnamed = result.get_field_value({streets, 3}, "NAME");
    EXPECT_EQ(gdb::Value_type::text, unnamed.get_type());
    EXPECT_EQ("", text_of(unnamed));
  });
  EXPECT_TRUE(reads.empty());
}

TEST_F(Traversal_results, what_the_batches_did_not_read_is_read_alone)
{
  Traversal_result result(*view_);
  result.start_editing({"Minutes"});
  result.add_record(street_record(5));
  result.stop_editing({1.0});
  const auto statements = traced([&] {
    // A field outside the batch, and a junction source feature.
    EXPECT_FALSE(result.get_field_value({streets, 5}, "GlobalID").is_null());
    EXPECT_EQ("junction 1", text_of(result.get_field_value({junctions, 1}, "NAME")));
    EXPECT_EQ("street 6", text_of(result.get_field_value({streets, 6}, "NAME")));
  });
  EXPECT_EQ(3u, statements.size());
  for (const auto& sql : statements)
    EXPECT_NE(std::string::npos, sql.find("\"OBJECTID\" = ")) << sql;
  try {
    result.get_field_value({streets, 999}, "NAME");
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ("Unable to retrieve the requested source object information", e.what());
  }
}

TEST_F(Traversal_results, long_id_lists_are_split)
{
  const std::vector<std::int64_t> ids = {7, 8, 9, 10, 11};
  EXPECT_EQ(
      (std::vector<std::string>{"\"OID\" IN (7, 8)", "\"OID\" IN (9, 10)", "\"OID\" IN (11)"}),
      trevan::Details::in_list_where_clauses("OID", ids, 2));
  EXPECT_TRUE(trevan::Details::in_list_where_clauses("OID", {}, 2).empty());

  Traversal_result result(*view_);
  result.start_editing({"Minutes"});
  // Ids beyond the streets' 25 rows are asked for and not found.
  for (std::int64_t id = 600; id >= 1; --id)
    result.add_record(street_record(id));
  for (std::int64_t id = 1; id <= 200; ++id)
    result.add_adjacent_record({avenues, id});
  const auto statements = traced([&] { result.stop_editing({1.0}); });
  // 600 street ids in two statements, whose rows are merged, then the
  // avenues.
  ASSERT_EQ(3u, statements.size());
  EXPECT_NE(std::string::npos, statements[1].find("IN (100, 99, 98,")) << statements[1];
  EXPECT_EQ("street 1", text_of(result.get_field_value({streets, 1}, "NAME")));
  EXPECT_EQ("street 25", text_of(result.get_field_value({streets, 25}, "NAME")));
  EXPECT_EQ("avenue 25", text_of(result.get_field_value({avenues, 25}, "NAME")));
}

// A leg of two records, the way into a junction and the way out.
void edit_leg(Traversal_result& result, const Record& in, const Record& out)
{
  result.start_editing({"Minutes"});
  result.add_record(in);
  result.add_record(out);
  result.stop_editing({1.0});
}

TEST_F(Traversal_results, adjacent_edges_at_a_junction)
{
  // Street 1 (along, one-way) into junction 2, then street 2 (one-way)
  // out of it.
  Traversal_result result(*view_);
  edit_leg(result, street_record(1, 2), street_record(2, 3));

  const std::int32_t count = result.get_adjacent_edge_count(0);
  ASSERT_GT(count, 0);
  bool saw_next = false, saw_against_one_way = false;
  bool outgoing_first = true;
  for (std::int32_t a = 0; a < count; ++a) {
    const View::Edge_range edge = result.get_adjacent_edge_element_info(0, a);
    const bool outgoing = result.get_is_adjacent_edge_element_outgoing(0, a);
    if (!outgoing)
      outgoing_first = false;
    else
      EXPECT_TRUE(outgoing_first) << "outgoing edges come first";
    if (edge.eid == 763 && outgoing) {
      saw_next = true;
      EXPECT_FALSE(result.get_is_adjacent_edge_element_restricted(0, a, network_test::oneway));
    }
    if (edge.eid == 764 && !outgoing) {
      saw_against_one_way = true;
      EXPECT_TRUE(result.get_is_adjacent_edge_element_restricted(0, a, network_test::oneway));
    }
  }
  EXPECT_TRUE(saw_next);
  EXPECT_TRUE(saw_against_one_way);
  EXPECT_THROW(result.get_adjacent_edge_element_info(0, count), std::out_of_range);
  EXPECT_THROW(result.get_is_adjacent_edge_element_outgoing(0, count), std::out_of_range);
  try {
    result.get_is_adjacent_edge_element_restricted(0, 0, network_test::minutes);
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ("Invalid restriction attribute index.", e.what());
  }
  // The last record has no next edge: what enters its junction is listed
  // as seen from no edge, after what leaves it.
  const std::int32_t last = result.get_adjacent_edge_count(1);
  EXPECT_GT(last, 0);
  ASSERT_TRUE(result.get_is_adjacent_edge_element_outgoing(1, 0));
  bool entering = false;
  for (std::int32_t a = 0; a < last; ++a) {
    const bool outgoing = result.get_is_adjacent_edge_element_outgoing(1, a);
    EXPECT_FALSE(entering && outgoing) << a;
    entering = entering || !outgoing;
  }
  EXPECT_TRUE(entering);
  // A record without a junction meets no edges.
  result.start_editing({"Minutes"});
  result.add_record(street_record(3));
  result.stop_editing({1.0});
  EXPECT_EQ(0, result.get_adjacent_edge_count(0));
}

TEST_F(Traversal_results, leaving_edges_asked_alone_head_the_full_list)
{
  Traversal_result result(*view_);
  edit_leg(result, street_record(1, 2), street_record(2, 3));
  const auto key = [](const Traversal_result::Adjacent_edge& a) {
    return std::make_tuple(a.edge_range.eid, a.edge_range.from_position, a.edge_range.to_position,
                           a.turn_eid, a.outgoing, a.against);
  };
  const auto keys = [&](const std::vector<Traversal_result::Adjacent_edge>& list) {
    std::vector<decltype(key(list.front()))> out;
    for (const auto& a : list)
      out.push_back(key(a));
    return out;
  };
  const auto full = keys(result.get_adjacent_edges(0));
  result.get_adjacent_edges(1);

  // Asked alone, the leaving edges are the full list's head.
  const auto leaving = keys(result.get_leaving_adjacent_edges(0));
  ASSERT_FALSE(leaving.empty());
  ASSERT_LT(leaving.size(), full.size());
  EXPECT_TRUE(std::equal(leaving.begin(), leaving.end(), full.begin()));
  for (const auto& a : result.get_leaving_adjacent_edges(0))
    EXPECT_TRUE(a.outgoing);
  // An index past them brings the entering ones in at their places.
  const auto last = static_cast<std::int32_t>(full.size()) - 1;
  EXPECT_EQ(std::get<0>(full.back()), result.get_adjacent_edge_element_info(0, last).eid);
  EXPECT_EQ(full, keys(result.get_leaving_adjacent_edges(0)));
  EXPECT_EQ(full, keys(result.get_adjacent_edges(0)));
}

TEST_F(Traversal_results, record_and_adjacent_edges_are_cut_with_measures)
{
  Traversal_result result(*view_);
  result.start_editing({"Minutes"});
  Record record = street_record(20, 22);
  record.edge_source = {{streets, 20}, 0.25, 0.75};
  result.add_record(record);
  result.stop_editing({1.0});
  std::shared_ptr<Wexo_ostrel::Geometry::Polyline> cut;
  result.get_partial_edge_geometry(0, cut, true, 10.0, 20.0);
  ASSERT_TRUE(cut);
  ASSERT_EQ(2, cut->get_point_count());
  Wexo_ostrel::Geometry::Point p;
  cut->get_point_by_val(0, p);
  EXPECT_NEAR(2025.0, p.get_x(), 1e-6);
  EXPECT_EQ(10.0, p.get_m());
  cut->get_point_by_val(1, p);
  EXPECT_NEAR(2075.0, p.get_x(), 1e-6);
  EXPECT_EQ(20.0, p.get_m());

  // An avenue at the junction: a source no batch read, its geometry field
  // found from its table.
  const std::int32_t count = result.get_adjacent_edge_count(0);
  bool cut_an_avenue = false;
  for (std::int32_t a = 0; a < count && !cut_an_avenue; ++a) {
    if (result.get_adjacent_edge_source_info(0, a).source_index != avenues)
      continue;
    std::shared_ptr<Wexo_ostrel::Geometry::Polyline> avenue;
    result.get_partial_edge_geometry(0, a, avenue, false, 0.0, 1.0);
    ASSERT_TRUE(avenue);
    EXPECT_GE(avenue->get_point_count(), 2);
    cut_an_avenue = true;
  }
  EXPECT_TRUE(cut_an_avenue);
}

} // namespace
