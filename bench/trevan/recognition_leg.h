// What the benchmarks that recognize maneuvers over the evaluated leg
// share: the keys a leg without shapes cannot give (headings, turn and
// curve angles, fork sides) as one fixed table, and one run of
// recognizers over the leg as the launcher drives them.
#pragma once

#include "evaluated_leg.h"
#include "maneuver_recognizer.h"
#include "recognition_data.h"

#include "geodatabase/row_value.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace trevan_bench {

// A geometry key as a fixed table: mostly straight on, a right or left
// turn every few records, a fork now and then, branches at 20 degrees
// either side or 100 to the right.
class Angle_table : public Wexo_ostrel::Trevan::Recognition_data::Evaluator_base {
public:
  explicit Angle_table(const std::string& name)
      : Evaluator_base(name, Wexo_ostrel::Geodatabase::Value_type::float64),
        kind_(name == "TURNANGLE"     ? Kind::turn
              : name == "CURVE_ANGLE" ? Kind::curve
                                      : Kind::heading)
  {
  }
  // The key's kind is settled once: the geometry evaluators it stands for
  // answer from their per-leg tables, not by looking at their names.
  void get_edge_info(std::int32_t record, double& value) const override
  {
    switch (kind_) {
    case Kind::turn:
      value = record % 7 == 0 ? 90.0 : record % 11 == 0 ? -90.0 : record % 13 == 0 ? 30.0 : 0.0;
      break;
    case Kind::curve:
      value = 0.0;
      break;
    case Kind::heading:
      value = (record * 10) % 360;
      break;
    }
  }
  void get_edge_info(std::int32_t record, std::int32_t& value) const override
  {
    value = record % 17 == 0 ? 1 : 4;
  }
  void get_adjacent_info(std::int32_t record, std::int32_t adjacent, double& value) const override
  {
    const double angles[] = {-20.0, 20.0, 100.0};
    value = angles[(record + adjacent) % 3];
  }
  using Evaluator_base::get_adjacent_info;
  using Evaluator_base::get_edge_info;

private:
  enum class Kind { turn, curve, heading };
  Kind kind_;
};

// Whether a fact's rule reads a geometry key, which the manager would
// bind to the leg's missing shapes: such facts are made over the tables.
inline bool reads_geometry(const std::string& rule)
{
  for (const char* key : {"TURNANGLE", "AZIMUTH", "CURVE_ANGLE", "FORK_SIDE"})
    if (rule.find(key) != std::string::npos)
      return true;
  return false;
}

// Whether the key is one the table stands in for.
inline bool is_angle_key(const std::string& name)
{
  return name == "TURNANGLE" || name == "FROMAZIMUTH" || name == "TOAZIMUTH" ||
         name == "CURVE_ANGLE" || name == "FORK_SIDE";
}

// Every recognizer that starts, one after the other over the records of
// the leg; with shared_run, in one run of shared values as the launcher
// runs them (passing over the records a recognizer says hold nothing for
// it), otherwise each reading the data itself at every record.
template <class Recognizers>
std::vector<trevan::Maneuver_recognizer::Result_list>
recognize_leg(Recognizers& recognizers, const trevan::Recognition_data& data,
              bool shared_run = true)
{
  // Kept from pass to pass, as the launcher keeps its run.
  static thread_local trevan::Recognition_run run;
  if (shared_run)
    run.begin(data);
  std::vector<trevan::Maneuver_recognizer*> active;
  for (auto& recognizer : recognizers)
    if (shared_run ? recognizer->start_in(data, run) : recognizer->start(data))
      active.push_back(recognizer.get());
  std::vector<trevan::Maneuver_recognizer::Result_list> lists(record_count);
  for (auto& list : lists)
    list.reserve(active.size());
  for (auto* recognizer : active) {
    for (int r = recognizer->get_next_record(); r < record_count;
         r = std::max(r + 1, recognizer->get_next_record()))
      recognizer->recognize_at(r, data, lists[static_cast<std::size_t>(r)]);
    recognizer->stop();
  }
  run.end();
  return lists;
}

} // namespace trevan_bench
