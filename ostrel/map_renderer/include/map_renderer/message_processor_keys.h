// Property names every message carries, shared by all message processors.
// Plain constant pointers: usable from any file's static initialisation.
#pragma once

namespace Wexo_ostrel {
namespace Map_renderer {

class Message_processor {
public:
  static constexpr const char* msg_id = "_ID";
  static constexpr const char* msg_action = "_Action";
  // The spatial reference of the message's coordinates, as a well-known
  // identifier or as well-known text.
  static constexpr const char* msg_sr_WKID = "_WKID";
  static constexpr const char* msg_sr_WKT = "_WKT";
};

}  // namespace Map_renderer
}  // namespace Wexo_ostrel
