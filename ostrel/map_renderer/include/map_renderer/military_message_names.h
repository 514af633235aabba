// The military message processor: military messages shown as graphics
// symbolised from a military symbol dictionary. The dictionary's rule
// engine turns a message's control points and attributes into the geometry
// drawn; the catalogue of message types comes from the JSON files of the
// dictionary folder's "messagetypes" folder, and each type gets up to three
// graphics layers in the client's group layer (points, lines, areas), made
// when the first message of that kind arrives.
//
// Here too are the property names, action values and layer-name suffixes,
// with the rules that read them: actions and reserved property names
// ignore letter case, layer names join the type's layer name and the suffix
// of its geometry.
//
// Threading: process_message, create_message_from and
// get_default_spatial_reference are serialised by the processor's message
// mutex, which is not recursive: the client's callbacks run with it held
// and must not call back into those three. The catalogue is read once, at
// construction (under the class-wide mutex), and only read afterwards.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "map_renderer/geometry_type.h"
#include "map_renderer/message_processor_keys.h"

namespace Wexo_ostrel {
namespace Geometry {
class Geometry;
}
namespace Map_renderer {

class Dictionary_adapter;
class Graphic_base;
class Group_layer_2D;

class Military_message_processor : public Message_processor {
  struct Private_key {};

public:
  static constexpr const char* msg_type = "_Type";
  static constexpr const char* msg_controlpoints = "_control_points";
  static constexpr const char* msg_attr_sic = "SIC";
  // Offered to clients; the processor reads none of them itself.
  static constexpr const char* msg_attr_radius = "Radius";
  static constexpr const char* msg_attr_length = "length";
  static constexpr const char* msg_attr_width = "width";
  static constexpr const char* msg_attr_orientation = "Orientation";

  static constexpr const char* msg_action_update = "update";
  static constexpr const char* msg_action_remove = "remove";
  static constexpr const char* msg_action_select = "select";
  static constexpr const char* msg_action_unselect = "un-select";
  static constexpr const char* msg_action_none = "None";

  static constexpr const char* layer_suffix_point = "";
  static constexpr const char* layer_suffix_line = "_Lines";
  static constexpr const char* layer_suffix_area = "_Areas";

  // The geometry kinds of a type's layers, as graphics layers declare them.
  static constexpr Geometry_type geometry_point = Geometry_type(0x1000000);
  static constexpr Geometry_type geometry_area = Geometry_type(0x2000000);
  static constexpr Geometry_type geometry_line = Geometry_type(0x4000000);

  enum class Message_geometry { point, line, area };

  struct Military_message_processor_data {
    std::shared_ptr<Group_layer> group_layer;
    std::shared_ptr<Add_graphics_layer_request_callback> add_layer_callback;
    std::shared_ptr<Update_graphic_request_callback> update_callback;
    std::shared_ptr<Dictionary_adapter> dictionary;
    std::string dictionary_path;
    Processor_type processor_type = Mil_2525c;
    double scale_factor = 1.0; // 0.1 to 10
  };

  struct Message_type_info {
    std::string type;
    std::string layer_name;    // base name of the type's layers
    std::string renderer_json; // may be empty
  };

  // Null_ptr_exception "Group_layer is NULL"; Out_of_range_exception
  // "Global scale factor value out of range" outside 0.1 to 10;
  // Not_found_exception when no dictionary path can be formed (an empty
  // path means the runtime's symbol dictionary folder joined with the
  // dictionary's name); File_not_found_exception when nothing is at the
  // path; Internal_error_exception when the dictionary does not open.
  static std::shared_ptr<Military_message_processor>
  create(const std::shared_ptr<Add_graphics_layer_request_callback>& add_layer,
         const std::shared_ptr<Update_graphic_request_callback>& update,
         const std::shared_ptr<Group_layer>& group_layer, const std::string& dictionary_path,
         Processor_type type, double scale_factor);

  Military_message_processor(Private_key, const Military_message_processor_data& data);
  ~Military_message_processor() override;

  // Applies one message; see the actions in military_message_actions.cpp.
  bool process_message(const Property_set& message) override;
  // The names of the types in byte order.
  void get_message_types(std::vector<std::string>& types) const override;
  // The message that shows the graphic: its attributes, its control points
  // and the action "None". False (the set empty) for a graphic no message
  // made.
  bool create_message_from(std::int32_t graphic_id, Property_set& message) override;
  using Message_processor::create_message_from;
  // The map's once the group is bound to a map that has one, unless the
  // client set one before; null until then.
  std::shared_ptr<Spatial_reference> get_default_spatial_reference() override;

  const Military_message_processor_data& data() const { return m_data; }

  // Whether a message's "_Action" value asks for the given action value.
  static bool is_action(const std::string& action_value, const char* action);
  // Names that describe the message itself rather than the symbol: every
  // other property is a user attribute.
  static bool is_reserved_property(const std::string& name);
  // The layer of a type's layer name for the geometry.
  static std::string layer_name(const std::string& message_type, Message_geometry geometry);
  static Message_geometry message_geometry(Geometry_type type);
  // The rule engine's conversion kind stamped on a derived geometry or
  // control points; 0 for geometries that carry none.
  static int get_geometry_conversion_type_(const Geometry::Geometry& geometry);

  // Serialises the reading of message-type files across processors.
  // std::mutex is constant-initialised, so it is usable during load.
  static std::mutex m_mutex;

private:
  bool try_initialize_();
  bool load_message_type_info_files_();
  void read_message_info_file_(const std::string& path);
  std::shared_ptr<Graphics_layer> get_layer_for_(const std::string& type, Geometry_type geometry,
                                                 bool create);
  std::shared_ptr<Graphics_layer> get_layer_for_(const Message_type_info& info,
                                                 Geometry_type geometry, bool create);
  std::shared_ptr<Graphics_layer> create_layer_(const std::string& name, Geometry_type geometry,
                                                const Message_type_info& info);
  // All the group's layers for an empty type, else the type's own three.
  std::shared_ptr<Graphics_layer> find_layer_containing_(const std::string& type,
                                                         std::int32_t graphic_id);
  using Message_processor::find_layer_containing_;

  // The properties the actions read, found in one pass over a message.
  struct Message_fields;
  bool insert_message_(const std::string& id, const std::string& type, const Property_set& message,
                       const Message_fields& fields);
  bool update_message_(const std::string& id, const std::string& type, const Property_set& message,
                       const Message_fields& fields);
  bool remove_message_(const std::string& id, const std::string& type);
  bool select_message_(const std::string& id, const std::string& type, bool select);
  static bool set_graphic_attributes_(Graphic_base& graphic, const Property_set& message,
                                      const Message_fields& fields);
  // Buffers the actions refill message after message, under the message
  // mutex; made on first use.
  struct Message_scratch;
  // A message's properties as the rule engine reads them, in place.
  class Message_attributes;
  Message_scratch& scratch_();
  std::shared_ptr<Message_scratch> m_scratch;

  bool m_initialized = false;
  // The group as a 2D group (null when it is not one), cast once: the
  // group never changes and every message asks whether it has a map.
  Group_layer_2D* m_group_2d = nullptr;
  Military_message_processor_data m_data;
  std::string m_sic_key;
  std::mutex m_message_mutex;
  std::atomic<std::int32_t> m_selection_counter{1};
  std::map<std::string, Message_type_info> m_message_types;
  // The layer each type's messages of a kind went to last, under its
  // name; taken again while it is still the group's child of that name.
  struct Type_layer {
    bool named = false;
    std::string name;
    std::weak_ptr<Graphics_layer> layer;
  };
  std::unordered_map<const Message_type_info*, std::array<Type_layer, 3>> m_type_layers;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
