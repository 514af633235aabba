// Turns a style's recognition list into configured maneuver recognizers:
// each entry's type picks its creator, which reads the entry's parameters
// and converts its distances (miles in a style) into the unit of the
// network's length attribute, so the recognizers compare them with the
// data's lengths directly.
#pragma once

#include "attribute_units_converter.h"
#include "directions_configuration.h"
#include "maneuver_recognizer.h"
#include "recognition_data.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace Wexo_ostrel {
namespace Trevan {

class Recognizers_factory {
public:
  using Config = Directions_configuration::Recognizer;
  using Attribute_units = Attribute_units_converter::Attribute_units;
  using Recognizer_entry =
      std::pair<Directions_configuration::Recognizer_type, std::shared_ptr<Maneuver_recognizer>>;
  using Recognizers = std::vector<Recognizer_entry>;

  Recognizers_factory();

  // The recognizers of the entries, in configuration order. An entry
  // whose type has no creator, or which lacks a required parameter or its
  // rule, yields none and no message. A double turn entry without
  // "Origin" or rule throws std::runtime_error; a distance given while
  // units is not a length unit throws std::invalid_argument "Unsupported
  // conversion". Nothing is returned then.
  Recognizers create(const std::vector<Config>& entries, const Recognition_data& data,
                     Attribute_units units) const;

  // The number at the start of text (white space skipped, "." as decimal
  // point, an exponent allowed); 0.0 when text does not begin with one.
  static double read_number(const std::string& text);

private:
  using Creator = std::shared_ptr<Maneuver_recognizer> (Recognizers_factory::*)(
      const Config&, const Recognition_data&, Attribute_units) const;

  std::shared_ptr<Maneuver_recognizer> create_stop_recognizer_(const Config& entry,
                                                               const Recognition_data& data,
                                                               Attribute_units units) const;
  std::shared_ptr<Maneuver_recognizer> create_depart_recognizer_(const Config& entry,
                                                                 const Recognition_data& data,
                                                                 Attribute_units units) const;
  std::shared_ptr<Maneuver_recognizer> create_simple_recognizer_(const Config& entry,
                                                                 const Recognition_data& data,
                                                                 Attribute_units units) const;
  std::shared_ptr<Maneuver_recognizer> create_sequence_recognizer_(const Config& entry,
                                                                   const Recognition_data& data,
                                                                   Attribute_units units) const;
  std::shared_ptr<Maneuver_recognizer> create_fork_recognizer_(const Config& entry,
                                                               const Recognition_data& data,
                                                               Attribute_units units) const;
  std::shared_ptr<Maneuver_recognizer> create_uturn_recognizer_(const Config& entry,
                                                                const Recognition_data& data,
                                                                Attribute_units units) const;
  std::shared_ptr<Maneuver_recognizer> create_event_recognizer_(const Config& entry,
                                                                const Recognition_data& data,
                                                                Attribute_units units) const;
  std::shared_ptr<Maneuver_recognizer> create_restriction_recognizer_(const Config& entry,
                                                                      const Recognition_data& data,
                                                                      Attribute_units units) const;
  std::shared_ptr<Maneuver_recognizer> create_double_turn_recognizer_(const Config& entry,
                                                                      const Recognition_data& data,
                                                                      Attribute_units units) const;
  std::shared_ptr<Maneuver_recognizer>
  create_door_transition_recognizer_(const Config& entry, const Recognition_data& data,
                                     Attribute_units units) const;
  std::shared_ptr<Maneuver_recognizer> create_elevation_recognizer_(const Config& entry,
                                                                    const Recognition_data& data,
                                                                    Attribute_units units) const;
  std::shared_ptr<Maneuver_recognizer> create_turning_arc_recognizer_(const Config& entry,
                                                                      const Recognition_data& data,
                                                                      Attribute_units units) const;
  std::shared_ptr<Maneuver_recognizer> create_time_zone_recognizer_(const Config& entry,
                                                                    const Recognition_data& data,
                                                                    Attribute_units units) const;

  std::map<Directions_configuration::Recognizer_type, Creator> m_creators;
};

} // namespace Trevan
} // namespace Wexo_ostrel
