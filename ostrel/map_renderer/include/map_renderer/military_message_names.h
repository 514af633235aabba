// Property names, action values and layer-name suffixes of the military
// message processor, with the rules that read them: actions and reserved
// property names ignore letter case, layer names join the message type and the
// suffix of its geometry.
#pragma once

#include <mutex>
#include <string>

namespace Wexo_ostrel {
namespace Map_renderer {

class Military_message_processor {
public:
  static constexpr const char* msg_type = "_Type";
  static constexpr const char* msg_controlpoints = "_control_points";
  static constexpr const char* msg_attr_sic = "SIC";

  static constexpr const char* msg_action_update = "update";
  static constexpr const char* msg_action_remove = "remove";
  static constexpr const char* msg_action_select = "select";
  static constexpr const char* msg_action_unselect = "un-select";
  static constexpr const char* msg_action_none = "None";

  static constexpr const char* layer_suffix_point = "";
  static constexpr const char* layer_suffix_line = "_Lines";
  static constexpr const char* layer_suffix_area = "_Areas";

  enum class Message_geometry { point, line, area };

  // Whether a message's "_Action" value asks for the given action value.
  static bool is_action(const std::string& action_value, const char* action);
  // Names that describe the message itself and are not copied onto its
  // graphic as attributes.
  static bool is_reserved_property(const std::string& name);
  // The processor's layer that holds the graphics of a message type.
  static std::string layer_name(const std::string& message_type, Message_geometry geometry);

  // std::mutex is constant-initialised, so it is usable during load.
  static std::mutex m_mutex;
};

}  // namespace Map_renderer
}  // namespace Wexo_ostrel
