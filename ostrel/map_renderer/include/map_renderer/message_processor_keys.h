// Message processors: messages (flat property sets naming an action, an id,
// a type, coordinates and attributes) shown as graphics in graphics layers
// of one group layer the client owns. The base keeps the property names
// every message carries, the client's callbacks, the default spatial
// reference and the one-to-one map between the client's message ids and
// the graphic ids the layers hand out; the military processor
// (military_message_names.h) applies the messages.
//
// Threading: the id maps have a reader/writer lock of their own, so the
// look-ups (get_message_id, get_graphic_id, get_graphic) may run on any
// thread while another processes messages. The name constants are plain
// constant pointers, usable from any file's static initialisation.
#pragma once

#include "map_renderer/open_address_table.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <memory>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {
class Multi_point;
}
namespace Map_renderer {

class Graphic;
class Graphics_layer;
class Layer;
class Group_layer;
class Property_set;
class Spatial_reference;
class Variant;

class Message_processor {
public:
  static constexpr const char* msg_id = "_ID";
  static constexpr const char* msg_action = "_Action";
  // The spatial reference of the message's coordinates, as a well-known
  // identifier or as well-known text.
  static constexpr const char* msg_sr_WKID = "_WKID";
  static constexpr const char* msg_sr_WKT = "_WKT";

  enum Processor_type : std::uint32_t {
    Mil_2525c = 0, // dictionary "mil2525c"
    App_6b = 1     // dictionary "app6b"
  };

  // The client's maker of the graphics layers a processor draws its
  // messages in: when it returns, the group layer holds a graphics layer of
  // that name at the position (or last when the position is past the end).
  // The renderer is the JSON of the layer's message type, possibly empty;
  // the processor applies it itself afterwards.
  class Add_graphics_layer_request_callback {
  public:
    virtual ~Add_graphics_layer_request_callback() = default;
    virtual void request_graphics_layer(const std::string& layer_name, int insert_at,
                                        std::string renderer_json) = 0;
  };

  // A client that applies graphic changes itself: the processor then hands
  // it additions, removals and selections instead of changing the layer,
  // and tells it of updates after it changed the layer.
  class Update_graphic_request_callback {
  public:
    enum Graphic_request_kind : std::int32_t { update = 1, remove = 2, select = 3, unselect = 4 };
    virtual ~Update_graphic_request_callback() = default;
    // update: (graphic id, 0); the others: (-1, graphic id).
    virtual void request_graphic_change(std::int32_t kind,
                                        const std::shared_ptr<Graphics_layer>& layer,
                                        std::int32_t first, std::int32_t second) = 0;
    // The id the client gave the graphic.
    virtual std::int32_t request_graphic_add(const std::shared_ptr<Graphics_layer>& layer,
                                             const std::shared_ptr<Graphic>& graphic) = 0;
  };

  // Types 0 and 1 make a military message processor (whose errors pass
  // through); any other type gives null.
  static std::shared_ptr<Message_processor>
  create(Processor_type type, const std::shared_ptr<Add_graphics_layer_request_callback>& add_layer,
         const std::shared_ptr<Update_graphic_request_callback>& update,
         const std::shared_ptr<Group_layer>& group_layer, const std::string& dictionary_path,
         double scale_factor);

  virtual ~Message_processor();
  Message_processor(const Message_processor&) = delete;
  Message_processor& operator=(const Message_processor&) = delete;

  virtual bool process_message(const Property_set& message) = 0;
  // False (and an empty id, or -1) for ids no message made.
  virtual bool get_message_id(std::int32_t graphic_id, std::string& message_id) const;
  virtual bool get_graphic_id(const std::string& message_id, std::int32_t& graphic_id) const;
  // Null when the id is unknown or no layer of the group holds its graphic.
  virtual std::shared_ptr<Graphic> get_graphic(const std::string& message_id) const;
  virtual const std::shared_ptr<Group_layer>& get_layer() const { return m_group_layer; }
  virtual void get_message_types(std::vector<std::string>& types) const = 0;
  virtual bool create_message_from(const std::string& message_id, Property_set& message);
  virtual bool create_message_from(std::int32_t graphic_id, Property_set& message) = 0;
  virtual std::shared_ptr<Spatial_reference> get_default_spatial_reference();
  virtual void set_default_spatial_reference(std::shared_ptr<Spatial_reference> sr);

  // The points of a control-point text: numbers separated by "," or ";" in
  // any mix (runs count as one), read two at a time as x and y; a number
  // is read as far as it goes (blanks before it skipped, 0 when there is
  // none) and a last x without y is dropped. Numbers are read in the C
  // locale whatever the process's locale is.
  static void parse_control_points(const char* text, std::size_t length,
                                   std::vector<double>& coordinates);
  // x,y;x,y... with 20 significant digits in the C locale.
  static std::string format_control_points(const Geometry::Multi_point& points);

protected:
  Message_processor(const std::shared_ptr<Group_layer>& group_layer,
                    const std::shared_ptr<Add_graphics_layer_request_callback>& add_layer,
                    const std::shared_ptr<Update_graphic_request_callback>& update,
                    Processor_type type);

  // A graphics layer of that name in the group: made by the client's
  // callback when there is one (Internal_error_exception "Graphics layer
  // not created by client." when it made none), else made here and put at
  // the index, or last when the index is past the end.
  std::shared_ptr<Graphics_layer> create_graphics_layer_(const std::string& name, int index,
                                                         const std::string& renderer_json);
  // Of the group's graphics layers holding the graphic, the one nearest
  // the end of the child list; null when none does.
  std::shared_ptr<Graphics_layer> find_layer_containing_(std::int32_t graphic_id) const;
  // The layer as a graphics layer, null when it is none; the same answer
  // as a dynamic_cast, remembered for the last few layers asked about.
  Graphics_layer* as_graphics_layer_(const std::shared_ptr<Layer>& layer) const;
  // Keeps the two maps inverse: pairs either id had before are dropped.
  void add_to_id_map_(const std::string& message_id, std::int32_t graphic_id);
  void remove_from_id_map_(const std::string& message_id);
  // The reference of the message's "_WKID" (above 0), else its "_WKT",
  // else the default, else 4326; null (logged) when building it fails. The
  // two values are found by the caller (an absent one as
  // Property_set::m_empty).
  std::shared_ptr<Spatial_reference> get_spatial_reference_for_(const Variant& wkid,
                                                                const Variant& wkt) const;
  // points becomes a multipoint of the text's points: the same one, its
  // points overwritten, when the caller is its only holder and it has as
  // many plain x, y points; else a new one.
  static void
  control_points_string_to_multi_points_(const std::string& text,
                                         std::shared_ptr<Geometry::Multi_point>& points);

  std::shared_ptr<Group_layer> m_group_layer;
  std::shared_ptr<Add_graphics_layer_request_callback> m_add_layer_callback;
  std::shared_ptr<Update_graphic_request_callback> m_update_callback;
  Processor_type m_processor_type;

private:
  // Clients may set it from any thread while messages are processed.
  mutable std::mutex default_sr_mutex_;
  std::shared_ptr<Spatial_reference> m_default_spatial_reference;
  mutable std::shared_mutex id_maps_mutex_;
  // Hashed: every message looks its id up, and nothing needs them in order.
  // Each pair is one entry of the message-id map; the graphic side finds
  // that entry (open addressing over pointers to it, which a map's rehash
  // leaves valid), so a pair costs one allocation and one copy of its id.
  using Id_entry = std::pair<const std::string, std::int32_t>;
  class Graphic_index {
  public:
    // The entry holding the graphic id, or null.
    const Id_entry* find(std::int32_t graphic_id) const;
    // The graphic id (the entry's) must not be held yet.
    void insert(const Id_entry& entry);
    // Forgets the graphic id; the entry that held it, or null.
    const Id_entry* erase(std::int32_t graphic_id);

  private:
    struct Slot_traits {
      static bool is_free(const Id_entry* entry) { return entry == nullptr; }
      // Graphic ids often count up; the table's hashing spreads them.
      static std::uint64_t hash(const Id_entry* entry)
      {
        return static_cast<std::uint32_t>(entry->second);
      }
    };
    std::size_t index_of_(std::int32_t graphic_id) const;
    Open_address_table<const Id_entry*, Slot_traits> slots_;
  };
  std::unordered_map<std::string, std::int32_t> m_message_to_graphic;
  Graphic_index m_graphic_to_message;
  // Layers already cast: casting across the layer classes' virtual base
  // costs more than anything else a look-up does. An entry is matched by
  // address and owner, so a layer freed and another made at its address
  // is never taken for it (the entry keeps the old owner's record alive).
  struct Cast_layer {
    std::weak_ptr<Layer> owner;
    const Layer* layer;
    Graphics_layer* graphics;
  };
  mutable std::mutex cast_layers_mutex_;
  mutable std::vector<Cast_layer> m_cast_layers;
  mutable std::size_t m_next_cast_layer = 0;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
