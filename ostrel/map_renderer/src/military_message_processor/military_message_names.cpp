// Case-blind matching of military message actions and reserved property
// names, and the naming of the layers that hold each message type.
#include "map_renderer/military_message_names.h"

#include "map_renderer/message_processor_keys.h"
#include "text_case.h"

namespace Wexo_ostrel {
namespace Map_renderer {

std::mutex Military_message_processor::m_mutex;

// The names and actions are ASCII: compared byte by byte on their upper
// case forms, whatever the process's locale makes of other letters.
bool Military_message_processor::is_action(const std::string& action_value, const char* action)
{
  return equal_ascii_ignoring_case(action_value, action);
}

bool Military_message_processor::is_reserved_property(const std::string& name)
{
  // "_Action" is deliberately absent: it travels with the graphic.
  static constexpr const char* reserved[] = {Message_processor::msg_id, msg_type, msg_controlpoints,
                                             Message_processor::msg_sr_WKID,
                                             Message_processor::msg_sr_WKT};
  for (const char* r : reserved)
    if (equal_ascii_ignoring_case(name, r))
      return true;
  return false;
}

std::string Military_message_processor::layer_name(const std::string& message_type,
                                                   Message_geometry geometry)
{
  switch (geometry) {
  case Message_geometry::line:
    return message_type + layer_suffix_line;
  case Message_geometry::area:
    return message_type + layer_suffix_area;
  case Message_geometry::point:
    break;
  }
  return message_type + layer_suffix_point;
}

Military_message_processor::Message_geometry
Military_message_processor::message_geometry(Geometry_type type)
{
  if (type == geometry_area)
    return Message_geometry::area;
  if (type == geometry_line)
    return Message_geometry::line;
  return Message_geometry::point;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
