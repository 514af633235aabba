// The chain of sub-engines: points before lines before areas within an
// appendix, so that a graphic whose icon exists in several geometries is
// taken as the first, and the fallback last, to take every identifier.
#include "cim_rule_engine_plugin/dictionary_configurator.h"

#include "cim_rule_engine_plugin/appendix_rule_engines.h"

#include <functional>
#include <string>

namespace Wexo_ostrel {
namespace Cim_rule_engine_plugin {

namespace {

template <class Engine>
std::shared_ptr<Military_rule_engine> make_engine()
{
  return std::make_shared<Engine>();
}

using Engine_maker = std::shared_ptr<Military_rule_engine> (*)();

constexpr Engine_maker chain[] = {
    make_engine<Appendix_a_point_rule_engine>, make_engine<Appendix_e_point_rule_engine>,
    make_engine<Appendix_g_point_rule_engine>, make_engine<Appendix_d_point_rule_engine>,
    make_engine<Appendix_c_point_rule_engine>, make_engine<Appendix_c_line_rule_engine>,
    make_engine<Appendix_c_area_rule_engine>,  make_engine<Appendix_b_point_rule_engine>,
    make_engine<Appendix_b_line_rule_engine>,  make_engine<Appendix_b_area_rule_engine>,
    make_engine<Fallback_rule_engine>,
};

} // namespace

bool Dictionary_configurator::configure_dictionary_from_settings(
    const std::shared_ptr<Military_rule_engine>& engine)
{
  if (!engine || !engine->data_provider())
    return false;
  const std::string file_name = engine->data_provider()->database_file_name();
  if (file_name != "mil2525c" && file_name != "app6b")
    return true;
  for (const Engine_maker make : chain) {
    auto sub_engine = make();
    sub_engine->set_data_provider(engine->data_provider());
    sub_engine->populate_gct_(file_name);
    engine->rule_engines().push_back(std::move(sub_engine));
  }
  return true;
}

} // namespace Cim_rule_engine_plugin
} // namespace Wexo_ostrel
