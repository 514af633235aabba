// A route part drawn by hand for the recognizers' tests: every key is an
// evaluator over values set per record, per adjacency, per junction, per
// turn and per stop, answering only what was drawn (leaving the caller's
// preset otherwise), with the fourteen required keys in their places and
// the optional ones added by name. The recognizers' results read back as
// compact text ("maneuver 4:0-5:0 mt=30 destination_record=5").
#pragma once

#include "maneuver_recognizer.h"
#include "recognition_data.h"
#include "recognition_result.h"
#include "recognition_run.h"

#include "common/date_time.h"

#include "geometry/polyline.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace drawn_route {

using namespace Wexo_ostrel::Trevan;
using Wexo_ostrel::Common::Date_time;
using Value_type = Wexo_ostrel::Geodatabase::Value_type;
using Position = Recognition_result::Position;
using Extra = Recognition_result::Extra_data_type;

class Drawn_key : public Recognition_data::Evaluator_base {
public:
  explicit Drawn_key(std::string name) : Evaluator_base(std::move(name), Value_type::int32) {}

  void get_table_info(std::int32_t& value) const override { value = table_info; }
  bool get_fact(std::int32_t from, std::int32_t to) const override
  {
    return facts.count({from, to}) != 0;
  }
  void get_edge_info(std::int32_t r, std::int32_t& v) const override { read(ints, r, v); }
  void get_edge_info(std::int32_t r, double& v) const override { read(doubles, r, v); }
  void get_edge_info(std::int32_t r, std::string& v) const override { read(texts, r, v); }
  void get_edge_info(std::int32_t r, Date_time& v) const override { read(dates, r, v); }
  void get_edge_info(std::int32_t r, std::int64_t& v) const override { read(longs, r, v); }
  void get_edge_info(std::int32_t r, bool& v) const override { read(bools, r, v); }
  void get_edge_info(std::int32_t r, std::vector<std::int32_t>& v) const override
  {
    read(int_lists, r, v);
  }
  void get_edge_info(std::int32_t r, std::vector<std::string>& v) const override
  {
    read(text_lists, r, v);
  }
  void get_edge_info(std::int32_t r,
                     std::shared_ptr<Wexo_ostrel::Geometry::Polyline>& v) const override
  {
    read(shapes, r, v);
    // A copy of its own, which nothing else holds once the caller lets go.
    if (shapes_copied && v != nullptr)
      v = std::make_shared<Wexo_ostrel::Geometry::Polyline>(*v);
  }
  bool lend_edge_info(std::int32_t r, const Wexo_ostrel::Geometry::Polyline*& v) const override
  {
    if (!shapes_lent)
      return false;
    const auto found = shapes.find(r);
    if (found != shapes.end())
      v = found->second.get();
    return true;
  }
  void get_adjacent_info(std::int32_t r, std::int32_t a, std::int32_t& v) const override
  {
    read(adjacent_ints, {r, a}, v);
  }
  void get_adjacent_info(std::int32_t r, std::int32_t a, double& v) const override
  {
    read(adjacent_doubles, {r, a}, v);
  }
  void get_adjacent_info(std::int32_t r, std::int32_t a, std::string& v) const override
  {
    read(adjacent_texts, {r, a}, v);
  }
  // As any evaluator, the key does not say, unless the test draws one that
  // knows its adjacent texts: it then names adjacent edges where it has
  // some.
  bool may_name_adjacent_edges() const override
  {
    return !adjacent_texts_known || !adjacent_texts.empty();
  }
  void get_from_junction_info(std::int32_t r, std::string& v) const override
  {
    read(from_junction_texts, r, v);
  }
  void get_to_junction_info(std::int32_t r, std::string& v) const override
  {
    read(to_junction_texts, r, v);
  }
  void get_to_junction_info(std::int32_t r, std::vector<std::string>& v) const override
  {
    read(to_junction_lists, r, v);
  }
  void get_turn_info(std::int32_t r, std::vector<std::string>& v) const override
  {
    read(turn_lists, r, v);
  }
  void get_stop_info(std::int32_t s, std::int32_t& v) const override { read(stop_ints, s, v); }
  void get_stop_info(std::int32_t s, double& v) const override { read(stop_doubles, s, v); }
  void get_stop_info(std::int32_t s, Date_time& v) const override { read(stop_dates, s, v); }

  std::int32_t table_info = 0;
  std::set<std::pair<int, int>> facts;
  std::map<int, std::int32_t> ints;
  std::map<int, double> doubles;
  std::map<int, std::string> texts;
  std::map<int, Date_time> dates;
  std::map<int, std::int64_t> longs;
  std::map<int, bool> bools;
  std::map<int, std::vector<std::int32_t>> int_lists;
  std::map<int, std::vector<std::string>> text_lists;
  std::map<int, std::shared_ptr<Wexo_ostrel::Geometry::Polyline>> shapes;
  // How the shapes are handed out: lent, or as shares of the drawn ones
  // (the default) or of copies made per read.
  bool shapes_lent = false;
  bool shapes_copied = false;
  std::map<std::pair<int, int>, std::int32_t> adjacent_ints;
  std::map<std::pair<int, int>, double> adjacent_doubles;
  std::map<std::pair<int, int>, std::string> adjacent_texts;
  bool adjacent_texts_known = false;
  std::map<int, std::string> from_junction_texts;
  std::map<int, std::string> to_junction_texts;
  std::map<int, std::vector<std::string>> to_junction_lists;
  std::map<int, std::vector<std::string>> turn_lists;
  std::map<int, std::int32_t> stop_ints;
  std::map<int, double> stop_doubles;
  std::map<int, Date_time> stop_dates;

private:
  template <class Map, class T>
  static void read(const Map& values, const typename Map::key_type& key, T& value)
  {
    const auto found = values.find(key);
    if (found != values.end())
      value = found->second;
  }
};

// The drawn route: n edge records of length 10 (element id = record,
// position difference 1) unless redrawn, and the keys named.
class Drawn_route {
public:
  explicit Drawn_route(int records, const std::vector<std::string>& optional_keys = {})
  {
    const auto required = Recognition_data::get_required_keys();
    std::vector<std::string> names(required.size());
    for (const auto& key : required)
      names[static_cast<std::size_t>(key.second)] = key.first;
    for (const std::string& name : names)
      add_(name);
    for (const std::string& name : optional_keys)
      add_(name);
    key("RECORDS_COUNT").table_info = records;
    for (int r = 0; r < records; ++r) {
      key("EID").longs[r] = r;
      key("POSITION_DIFFERENCE").doubles[r] = 1.0;
      key("LENGTH").doubles[r] = 10.0;
    }
  }

  Drawn_key& key(const std::string& name)
  {
    for (auto& owned : keys_)
      if (owned->get_name() == name)
        return *owned;
    ADD_FAILURE() << "no key " << name;
    return *keys_.front();
  }
  bool has(const std::string& name) const
  {
    for (const auto& owned : keys_)
      if (owned->get_name() == name)
        return true;
    return false;
  }
  // Not a traversed edge (a junction or turn record).
  void no_edge(int record)
  {
    key("EID").longs[record] = -1;
    key("POSITION_DIFFERENCE").doubles[record] = 0.0;
  }
  void road_classes(const std::vector<int>& classes)
  {
    for (std::size_t r = 0; r < classes.size(); ++r)
      key("ROADGROUP").ints[static_cast<int>(r)] = classes[r];
  }
  void stops(int record, std::vector<std::int32_t> stops)
  {
    key("STOPS").int_lists[record] = stops;
  }
  void stop_type(int stop, int type) { key("STOP_TYPE").stop_ints[stop] = type; }

  // The data over the keys drawn, with these name keys (primary first).
  const Recognition_data& data(const std::vector<std::string>& name_keys = {})
  {
    data_ = std::make_unique<Recognition_data>(references_, name_keys, std::vector<std::string>{});
    return *data_;
  }
  const Recognition_data::Evaluators& evaluators() const { return references_; }

private:
  void add_(const std::string& name)
  {
    keys_.push_back(std::make_unique<Drawn_key>(name));
    references_.emplace_back(*keys_.back());
  }

  std::vector<std::unique_ptr<Drawn_key>> keys_;
  Recognition_data::Evaluators references_;
  std::unique_ptr<Recognition_data> data_;
};

inline const char* type_name(Recognition_result::Result_type type)
{
  switch (type) {
  case Recognition_result::Result_type::route_start:
    return "route_start";
  case Recognition_result::Result_type::stop_arrive:
    return "stop_arrive";
  case Recognition_result::Result_type::door_passage:
    return "door_passage";
  case Recognition_result::Result_type::stop_depart:
    return "stop_depart";
  case Recognition_result::Result_type::route_end:
    return "route_end";
  case Recognition_result::Result_type::depart_start:
    return "depart_start";
  case Recognition_result::Result_type::depart_continue:
    return "depart_continue";
  case Recognition_result::Result_type::maneuver:
    return "maneuver";
  case Recognition_result::Result_type::event:
    return "event";
  default:
    return "none";
  }
}

inline std::string position_text(const Position& position)
{
  std::ostringstream out;
  out << position.record_index << ':' << position.feature_position;
  return out.str();
}

// "type from-to [mt=N] [turn=A] [bearing=B] [time=S] key=value...", the
// extras in key order without recognizer_type (checked on every result
// by run).
inline std::string result_text(const Recognition_result& result)
{
  static const char* const names[] = {"fork_side",
                                      "",
                                      "junction_record",
                                      "sequence_end_record",
                                      "road_record",
                                      "restriction_name",
                                      "second_turn_record",
                                      "door_transition",
                                      "road_class",
                                      "turning_arc",
                                      "destination_record",
                                      "elevation",
                                      "elevation_course",
                                      "last_road_record",
                                      "keyed_string_id",
                                      "stop_index",
                                      "stop_info",
                                      "stop_side",
                                      "azimuth",
                                      "beginning_record",
                                      "second_turn_angle",
                                      "landmark_position",
                                      "landmark_id",
                                      "landmark_text",
                                      "landmark_name",
                                      "recognizer_type",
                                      "department_type"};
  std::ostringstream out;
  out << type_name(result.result_type) << ' ' << position_text(result.from) << '-'
      << position_text(result.to);
  if (result.maneuver_type != Route_result::Direction_maneuver_type::unknown)
    out << " mt=" << static_cast<int>(result.maneuver_type);
  if (result.turn_angle != 0.0)
    out << " turn=" << result.turn_angle;
  if (result.depart_bearing_angle != 0.0)
    out << " bearing=" << result.depart_bearing_angle;
  if (result.local_arrive_time.to_time_t() != 0)
    out << " time=" << result.local_arrive_time.to_time_t();
  for (int key = 0; key <= 26; ++key) {
    const auto type = static_cast<Extra>(key);
    if (type == Extra::recognizer_type)
      continue;
    int i = 0;
    double d = 0.0;
    std::string s;
    long long l = 0;
    if (result.get_extra(type, i))
      out << ' ' << names[key] << '=' << i;
    else if (result.get_extra(type, d))
      out << ' ' << names[key] << '=' << d;
    else if (result.get_extra(type, s))
      out << ' ' << names[key] << '=' << s;
    else if (result.get_extra(type, l))
      out << ' ' << names[key] << '=' << l;
  }
  return out.str();
}

// One route part as the launcher drives it: start, every record in
// order, stop; with shared, in that run of shared values, begun on data
// here as the launcher begins one, and skipping the records before the
// one the recognizer says it can next find anything at.
// "not started" when start refuses.
// Every result must lie within the records with from <= to, carry the
// recognizer's id and type, and sit in the list of a record at or before
// its start.
inline std::vector<std::string> run(Maneuver_recognizer& recognizer, const Recognition_data& data,
                                    Recognition_run* shared = nullptr)
{
  if (shared)
    shared->begin(data);
  if (!(shared ? recognizer.start_in(data, *shared) : recognizer.start(data)))
    return {"not started"};
  std::int32_t count = 0;
  data.get_evaluator(0).get_table_info(count);
  std::vector<Maneuver_recognizer::Result_list> lists(static_cast<std::size_t>(count));
  for (int r = 0; r < count; ++r)
    if (!shared || r >= recognizer.get_next_record())
      recognizer.recognize_at(r, data, lists[static_cast<std::size_t>(r)]);
  recognizer.stop();
  std::vector<std::string> texts;
  for (int r = 0; r < count; ++r)
    for (const auto& result : lists[static_cast<std::size_t>(r)]) {
      const std::string text = result_text(*result);
      EXPECT_LE(0, result->from.record_index) << text;
      EXPECT_LT(result->to.record_index, count) << text;
      EXPECT_TRUE(result->from <= result->to) << text;
      EXPECT_EQ(r, result->from.record_index) << text;
      EXPECT_EQ(recognizer.get_id(), result->recognizer_id) << text;
      int maker = 0;
      EXPECT_TRUE(result->get_extra(Extra::recognizer_type, maker)) << text;
      EXPECT_EQ(static_cast<int>(recognizer.get_recognizer_type()), maker) << text;
      texts.push_back(text);
    }
  return texts;
}

// The result texts without the words that start with any of the keys
// ("turn=", "time="), for values a test leaves to other tests.
inline std::vector<std::string> without(const std::vector<std::string>& texts,
                                        const std::vector<std::string>& keys)
{
  std::vector<std::string> kept;
  for (const std::string& text : texts) {
    std::istringstream words(text);
    std::string word;
    std::string out;
    while (words >> word) {
      bool dropped = false;
      for (const std::string& key : keys)
        dropped = dropped || word.rfind(key, 0) == 0;
      if (!dropped)
        out += (out.empty() ? "" : " ") + word;
    }
    kept.push_back(out);
  }
  return kept;
}

using Make = std::function<std::unique_ptr<Maneuver_recognizer>(Drawn_route&)>;

// One row of a recognizer table: the route part drawn over its optional
// keys and name keys, the recognizer made for it and its results.
struct Case {
  std::string name;
  int records;
  std::vector<std::string> keys;
  std::function<void(Drawn_route&)> draw;
  Make make;
  std::vector<std::string> expected;
  std::vector<std::string> name_keys = {};
};

// Each row alone and again in a run of shared values, where the
// launcher passes over the records a recognizer says hold nothing for it:
// both must give the row's results.
inline void run_cases(const std::vector<Case>& cases)
{
  Recognition_run shared;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Drawn_route route(c.records, c.keys);
    if (c.draw)
      c.draw(route);
    const Recognition_data& data = route.data(c.name_keys);
    auto recognizer = c.make(route);
    EXPECT_EQ(c.expected, run(*recognizer, data));
    auto in_run = c.make(route);
    EXPECT_EQ(c.expected, run(*in_run, data, &shared)) << "in a run";
  }
}

} // namespace drawn_route
