// The recognition stage of directions generation: for the style set last
// it runs the style's recognizers over every record of a route part,
// reconciles their overlapping results, ties each survivor to its
// instruction, orders each record's results and makes every maneuver end
// where the next one begins. The output, one list per record, is what the
// maneuvers generator turns into directions.
#pragma once

#include "attribute_units_converter.h"
#include "conflict_resolver.h"
#include "directions_configuration.h"
#include "recognition_data.h"
#include "recognition_result.h"
#include "recognition_results_evaluator.h"
#include "recognition_run.h"
#include "recognizers_factory.h"

#include <string>

namespace Wexo_ostrel {
namespace Trevan {

class Recognition_launcher {
public:
  using Attribute_units = Attribute_units_converter::Attribute_units;

  Recognition_launcher();
  ~Recognition_launcher();
  Recognition_launcher(const Recognition_launcher&) = delete;
  Recognition_launcher& operator=(const Recognition_launcher&) = delete;

  // Builds the style's recognizers, conflict rules and instruction
  // evaluators over the data's evaluators; units is the unit of the
  // network's length attribute. A style whose names share an identifier
  // throws std::runtime_error "Identifier collision: " and the two names,
  // and a style the factory refuses throws its error; the launcher keeps
  // its previous style then.
  void set_style(const Directions_configuration::Style& style, const Recognition_data& data,
                 Attribute_units units);
  // The results of the route part, one sorted list per record (none at
  // all when no recognizer could start). The data must refer to the
  // evaluators given to set_style. Throws std::logic_error "Recognition
  // launcher has no style." before a style was set; on any exception out
  // keeps what it held. A style whose conflict rules or evaluators failed
  // to build counts as none.
  void execute(const Recognition_data& data, Recognition_results& out);

  // Throws as set_style does when two different names of the style (its
  // recognizers', instruction evaluators' and conflict rules' names)
  // share an identifier, or one shares the empty name's.
  static void check_identifiers(const Directions_configuration::Style& style);

  // The last stage of execute: orders each record's results by where they
  // begin (at one place by kind: a departure from a stop before the
  // arrival there) and makes every result but the point ones (route
  // start, stop departures, events) end where the next such one begins,
  // the last at the end of the route part.
  static void sort_results(Recognition_results& results);

private:
  Recognition_results recognize_(const Recognition_data& data);

  std::string m_current_style_name;
  Recognizers_factory m_recognizers_factory;
  Recognizers_factory::Recognizers m_recognizers;
  // The values the recognizers share over the route part being
  // recognized; its buffer is kept from part to part.
  Recognition_run m_run;
  Conflict_resolver m_conflict_resolver;
  Recognition_results_evaluator m_results_evaluator;
};

} // namespace Trevan
} // namespace Wexo_ostrel
