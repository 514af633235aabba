// Property names every message carries, shared by all message processors,
// and the processors' request for a new graphics layer. Plain constant
// pointers: usable from any file's static initialisation.
#pragma once

#include <string>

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

  // The client's maker of the graphics layers a processor draws its
  // messages in: when it returns, the group layer holds a graphics layer of
  // that name at the position (or last when the position is past the end).
  class Add_graphics_layer_request_callback {
  public:
    virtual ~Add_graphics_layer_request_callback() = default;
    virtual void request_graphics_layer(const std::string& layer_name, int insert_at) = 0;
  };
};

}  // namespace Map_renderer
}  // namespace Wexo_ostrel
