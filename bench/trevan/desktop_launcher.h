// The launcher of the built-in desktop style over the evaluated leg, as the
// launcher's and the maneuvers' benchmarks both run it: the manager's
// evaluators over the attributes the leg's network has, no plugin (the
// leg's length is its minutes, which a plugin's distances cannot meet),
// the geometry keys as fixed tables and the facts that read them made over
// those tables. A benchmark may stand in evaluators of its own for others
// of the manager's.
#pragma once

#include "evaluated_leg.h"
#include "recognition_leg.h"

#include "directions_configuration.h"
#include "directions_evaluators.h"
#include "directions_record_evaluators.h"
#include "recognition_launcher.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace trevan_bench {

struct Desktop_launcher {
  using Evaluator_base = trevan::Recognition_data::Evaluator_base;
  using Units = trevan::Recognition_launcher::Attribute_units;

  std::unique_ptr<trevan::Directions_configuration::Style> style;
  // The manager's own copy, over the attributes the leg's network has.
  std::unique_ptr<trevan::Directions_configuration::Style> evaluated;
  std::unique_ptr<trevan::Evaluators_manager> manager;
  std::vector<std::unique_ptr<Evaluator_base>> tables;
  trevan::Recognition_data::Evaluators evaluators;
  std::unique_ptr<trevan::Recognition_data> data;
  trevan::Recognition_launcher launcher;

  // The evaluator to use instead of the manager's one given, or null to
  // keep it.
  using Stand_in = std::function<Evaluator_base*(Evaluator_base& made)>;

  explicit Desktop_launcher(const Stand_in& stand_in = nullptr)
      : style(trevan::Directions_configuration::create_by_id("TN Desktop")),
        evaluated(trevan::Directions_configuration::create_by_id("TN Desktop"))
  {
    using Attribute = trevan::Directions_configuration::Attribute;
    evaluated->network.attributes = {Attribute("LENGTH", ""), Attribute("TIME", ""),
                                     Attribute("NAME", "")};
    evaluated->network.plugins.clear();
    std::vector<trevan::Directions_configuration::Fact> geometry_facts;
    evaluated->facts.clear();
    for (const auto& fact : style->facts)
      (reads_geometry(fact.rule) ? geometry_facts : evaluated->facts).push_back(fact);
    manager = trevan::Evaluators_manager::create(*evaluated, leg().network(), leg().settings());
    manager->update(leg().traversal(), leg().settings(), 0, 1, {0, 1}, 0.0, 0.0, false);
    evaluators = manager->get_evaluators();
    for (auto& reference : evaluators) {
      const std::string& name = reference.get().get_name();
      if (is_angle_key(name)) {
        tables.push_back(std::make_unique<Angle_table>(name));
        reference = *tables.back();
      } else if (stand_in) {
        if (Evaluator_base* other = stand_in(reference.get()))
          reference = *other;
      }
    }
    for (const auto& fact : geometry_facts) {
      tables.push_back(
          std::make_unique<trevan::Rule_based_evaluator>(fact.id, fact.rule, evaluators));
      evaluators.emplace_back(*tables.back());
    }
    data = std::make_unique<trevan::Recognition_data>(evaluators, manager->get_road_names(),
                                                      std::vector<std::string>{});
    launcher.set_style(*style, *data, Units::miles);
  }

  trevan::Recognition_results execute()
  {
    trevan::Recognition_results lists;
    launcher.execute(*data, lists);
    return lists;
  }
};

} // namespace trevan_bench
