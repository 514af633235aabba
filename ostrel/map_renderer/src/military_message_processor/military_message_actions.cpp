// What the military processor does with one message: check it, then
// insert, update, remove, select or un-select the message's graphic; and
// the message written back from a graphic. The rule engine turns control
// points into the geometry drawn and stamps both with the kind of that
// conversion; an update whose kind would change is refused, since the
// graphic would then stand for another kind of symbol.
#include "map_renderer/military_message_names.h"

#include <algorithm>
#include <vector>

#include "common/exception.h"
#include "geometry/multi_point.h"
#include "geometry/multi_vertex_geometry.h"
#include "geometry/point.h"
#include "geometry/vertex_description.h"
#include "map_renderer/graphics_layer.h"
#include "map_renderer/graphics_pipeline/dictionary_adapter.h"
#include "map_renderer/graphics_pipeline/graphic_2d.h"
#include "map_renderer/property_set.h"
#include "text_case.h"

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

constexpr std::uint32_t component = Common::component_map_renderer;
using Attributes = Dictionary_adapter::Attributes;

// Text written into text in place, so that a value of the length the
// last one had needs no allocation; any other value is copied.
void assign_value(boost::any& target, const Variant& value)
{
  if (value.type() == Variant::kind_string)
    if (auto* text = boost::any_cast<std::string>(&target)) {
      *text = value.value_as_const_string_ref();
      return;
    }
  target = value.any_value();
}

} // namespace

// What the actions reuse from one message to the next (only under the
// message mutex): the rule engine's copy of the message's properties, and
// the multipoint of its control points. Messages of a stream mostly have
// the same keys and as many points as the one before, so refilling these
// spares the map nodes, the value copies and the multipoint each message
// would otherwise build and free.
struct Military_message_processor::Message_scratch {
  // Every property of the message, plus extra_key (when not null) with
  // extra_text, for the rule engine. Entries of the last message under
  // the same keys are overwritten in place; the others are dropped.
  const Attributes& attributes_of(const Property_set& message,
                                  const std::string* extra_key = nullptr,
                                  const std::string& extra_text = std::string())
  {
    visited.clear();
    // The entry the last message's property at the same place went to is
    // tried first: messages of a stream bring the same keys in the same
    // order, so the map is searched only when a key is new there.
    order.swap(last_order);
    order.clear();
    message.for_each([&](const std::string& name, const Variant& value) {
      const std::size_t place = order.size();
      Attributes::iterator entry;
      if (place < last_order.size() && last_order[place]->first == name) {
        entry = last_order[place];
      } else {
        entry = attributes.find(name);
        if (entry == attributes.end())
          entry = attributes.emplace_hint(entry, name, boost::any());
      }
      assign_value(entry->second, value);
      visited.push_back(&*entry);
      order.push_back(entry);
    });
    // Entries dropped below may be among the last message's.
    last_order.clear();
    if (extra_key) {
      const auto entry = attributes.try_emplace(*extra_key).first;
      if (auto* text = boost::any_cast<std::string>(&entry->second))
        *text = extra_text;
      else
        entry->second = extra_text;
      if (std::find(visited.begin(), visited.end(), &*entry) == visited.end())
        visited.push_back(&*entry);
    }
    if (visited.size() != attributes.size()) {
      std::sort(visited.begin(), visited.end());
      for (auto entry = attributes.begin(); entry != attributes.end();)
        if (std::binary_search(visited.begin(), visited.end(), &*entry))
          ++entry;
        else
          entry = attributes.erase(entry);
    }
    return attributes;
  }

  Attributes attributes;
  std::vector<const Attributes::value_type*> visited;
  // Where this message's properties went, in the message's order; and the
  // last message's while this one is read.
  std::vector<Attributes::iterator> order, last_order;
  std::shared_ptr<Geometry::Multi_point> control_points;
  // The properties an update stores on its graphic.
  std::vector<std::pair<const std::string*, const Variant*>> stored;
  // The symbol id stored on the graphic of an update that brings none.
  std::string stored_sic;
};

namespace {

// Properties that describe how to apply a message, never kept on a graphic.
bool is_transient_property(const std::string& name)
{
  return equal_ascii_ignoring_case(name, Message_processor::msg_action) ||
         equal_ascii_ignoring_case(name, Military_message_processor::msg_controlpoints);
}

Geometry_type geometry_kind(const Geometry::Geometry& geometry)
{
  switch (geometry.get_dimension()) {
  case 1:
    return Military_message_processor::geometry_line;
  case 2:
    return Military_message_processor::geometry_area;
  default:
    return Military_message_processor::geometry_point;
  }
}

const std::string& text_of(const Variant* value)
{
  return (value ? *value : Property_set::m_empty).value_as_const_string_ref();
}

} // namespace

// Pointers into the message; null where it lacks the property. The
// message's keys are unique in any letter case, so each field matches at
// most one of them. The same pass notes, by place in the message's order,
// which properties are never stored (transient) and which are no user
// attributes (reserved), so that storing them compares no name again.
struct Military_message_processor::Message_fields {
  explicit Message_fields(const Property_set& message)
  {
    std::size_t place = 0;
    message.for_each([&](const std::string& name, const Variant& value) {
      const Places bit = place < places ? static_cast<Places>(1) << place : 0;
      ++place;
      if (name.empty() || name.size() > 15)
        return;
      if (equal_ascii_ignoring_case(name, Message_processor::msg_id)) {
        id = &value;
        reserved |= bit;
      } else if (equal_ascii_ignoring_case(name, Message_processor::msg_action)) {
        action = &value;
        transient |= bit;
      } else if (equal_ascii_ignoring_case(name, msg_type)) {
        type = &value;
        type_name = &name;
        reserved |= bit;
      } else if (equal_ascii_ignoring_case(name, msg_attr_sic)) {
        sic = &value;
        sic_name = &name;
      } else if (equal_ascii_ignoring_case(name, msg_controlpoints)) {
        control_points = &value;
        transient |= bit;
        reserved |= bit;
      } else if (equal_ascii_ignoring_case(name, Message_processor::msg_sr_WKID)) {
        wkid = &value;
        reserved |= bit;
      } else if (equal_ascii_ignoring_case(name, Message_processor::msg_sr_WKT)) {
        wkt = &value;
        reserved |= bit;
      }
    });
    counted = place <= places;
  }
  // Whether the property at this place in the message's order is never
  // stored on a graphic, and whether it is no user attribute.
  bool is_transient(std::size_t place, const std::string& name) const
  {
    return counted ? (transient >> place & 1) != 0 : is_transient_property(name);
  }
  bool is_reserved(std::size_t place, const std::string& name) const
  {
    return counted ? (reserved >> place & 1) != 0 : is_reserved_property(name);
  }

  const Variant* id = nullptr;
  const Variant* action = nullptr;
  const Variant* type = nullptr;
  const Variant* sic = nullptr;
  const Variant* control_points = nullptr;
  const Variant* wkid = nullptr;
  const Variant* wkt = nullptr;
  // The message's spellings of the keys.
  const std::string* type_name = nullptr;
  const std::string* sic_name = nullptr;
  // One bit per place, for messages of at most 64 properties (counted).
  using Places = std::uint64_t;
  static constexpr std::size_t places = 64;
  Places transient = 0;
  Places reserved = 0;
  bool counted = false;
};

// The message's properties as the rule engine sees them, read in place:
// every property under its spelling in the message, and extra_key (when
// not null) with extra_text over any property of exactly that name. The
// symbol id, which engines read from every message, is the one the pass
// over the message found. The map is made, in the scratch, only for an
// engine that asks for it.
class Military_message_processor::Message_attributes final
    : public Cim_rule_engine::Symbol_attribute_view {
public:
  Message_attributes(Message_scratch& scratch, const Property_set& message,
                     const Message_fields& fields, const std::string* extra_key = nullptr,
                     const std::string* extra_text = nullptr)
      : scratch_(scratch), message_(message), fields_(fields), extra_key_(extra_key),
        extra_text_(extra_text)
  {
  }

  const std::string* find_text(const std::string& name) const override
  {
    if (extra_key_ && *extra_key_ == name)
      return extra_text_;
    // The set's keys ignore letter case: the one entry it finds under the
    // name counts only when spelled exactly so.
    if (fields_.sic_name && *fields_.sic_name == name)
      return text_or_null(*fields_.sic);
    const Variant& value = message_.property(name);
    if (message_.name(name) != name)
      return nullptr;
    return text_or_null(value);
  }
  const Attributes& attributes() const override
  {
    if (!map_)
      map_ = extra_key_ ? &scratch_.attributes_of(message_, extra_key_, *extra_text_)
                        : &scratch_.attributes_of(message_);
    return *map_;
  }

private:
  static const std::string* text_or_null(const Variant& value)
  {
    return value.type() == Variant::kind_string ? &value.value_as_const_string_ref() : nullptr;
  }

  Message_scratch& scratch_;
  const Property_set& message_;
  const Message_fields& fields_;
  const std::string* extra_key_;
  const std::string* extra_text_;
  mutable const Attributes* map_ = nullptr;
};

Military_message_processor::Message_scratch& Military_message_processor::scratch_()
{
  if (!m_scratch)
    m_scratch = std::make_shared<Message_scratch>();
  return *m_scratch;
}

int Military_message_processor::get_geometry_conversion_type_(const Geometry::Geometry& geometry)
{
  constexpr auto semantics = Geometry::Vertex_description::enum_texture_3d;
  if (geometry.get_dimension() == 0 &&
      geometry.get_geometry_type() != Geometry::Geometry::enum_multi_point)
    return 0;
  const auto* vertices = dynamic_cast<const Geometry::Multi_vertex_geometry*>(&geometry);
  // An envelope or an empty geometry has no first vertex to carry one.
  if (!vertices || vertices->get_point_count() == 0 || !geometry.has_attribute(semantics))
    return 0;
  return vertices->get_attribute_as_int(semantics, 0, 0);
}

bool Military_message_processor::process_message(const Property_set& message)
{
  std::lock_guard<std::mutex> lock(m_message_mutex);
  if (!try_initialize_())
    throw Common::Internal_error_exception(
        "Group layer is not bound to map, or map not initialized", component);
  const Message_fields fields(message);
  const std::string& id = text_of(fields.id);
  const std::string& action = text_of(fields.action);
  if (action.empty())
    throw Common::Invalid_argument_exception("Missing _Action property", component);
  const std::string& type = text_of(fields.type);
  if (!type.empty() && m_message_types.count(type) == 0)
    throw Common::Internal_error_exception("Invalid _Type property", component);
  if (m_sic_key.empty() && fields.sic)
    m_sic_key = *fields.sic_name;

  if (is_action(action, msg_action_update))
    return update_message_(id, type, message, fields);
  if (is_action(action, msg_action_remove))
    return remove_message_(id, type);
  if (is_action(action, msg_action_select))
    return select_message_(id, type, true);
  if (is_action(action, msg_action_unselect))
    return select_message_(id, type, false);
  if (is_action(action, msg_action_none))
    return false;
  throw Common::Internal_error_exception("Invalid _Action property", component);
}

bool Military_message_processor::insert_message_(const std::string& id, const std::string& type,
                                                 const Property_set& message,
                                                 const Message_fields& fields)
{
  if (type.empty())
    throw Common::Invalid_argument_exception("_Type property is required for update _Action",
                                             component);
  // Only checked: the geometry is made in the default spatial reference.
  // A message that names none is checked against that very one, so with
  // a default set there is nothing to check.
  const auto sr = Message_processor::get_default_spatial_reference();
  if ((fields.wkid || fields.wkt || !sr) &&
      !get_spatial_reference_for_(fields.wkid ? *fields.wkid : Property_set::m_empty,
                                  fields.wkt ? *fields.wkt : Property_set::m_empty))
    throw Common::Invalid_argument_exception("Invalid spatial reference", component);
  Message_scratch& scratch = scratch_();
  const Message_attributes attributes(scratch, message, fields);
  const std::string& text = text_of(fields.control_points);
  if (text.empty())
    return false;
  auto& points = scratch.control_points;
  control_points_string_to_multi_points_(text, points);
  if (points->is_empty())
    return false;
  auto geometry =
      m_data.dictionary->get_derived_geometry_from_control_points(attributes, points, sr);
  if (!geometry)
    return false;
  const Geometry_type kind = geometry_kind(*geometry);
  auto graphic = Graphic_2D::create(nullptr, std::move(geometry));
  if (!graphic)
    return false;
  auto layer = get_layer_for_(type, kind, true);
  if (!layer)
    return false;
  set_graphic_attributes_(*graphic, message, fields);
  const std::int32_t graphic_id = m_update_callback
                                      ? m_update_callback->request_graphic_add(layer, graphic)
                                      : layer->add_graphic(graphic);
  if (!id.empty())
    add_to_id_map_(id, graphic_id);
  return true;
}

bool Military_message_processor::update_message_(const std::string& id, const std::string& type,
                                                 const Property_set& message,
                                                 const Message_fields& fields)
{
  std::int32_t graphic_id = -1;
  if (id.empty() || !get_graphic_id(id, graphic_id))
    return insert_message_(id, type, message, fields);
  auto layer = Message_processor::find_layer_containing_(graphic_id);
  if (!layer)
    return false;
  auto old_geometry = layer->get_geometry(graphic_id);
  const int old_conversion = old_geometry ? get_geometry_conversion_type_(*old_geometry) : 0;

  // The rule engine needs the symbol id even when the update leaves it out:
  // the stored one is handed on as text.
  Message_scratch& scratch = scratch_();
  static const std::string default_sic_key = msg_attr_sic;
  const std::string& sic_key = m_sic_key.empty() ? default_sic_key : m_sic_key;
  if (!fields.sic)
    layer->get_attribute_text(graphic_id, sic_key, scratch.stored_sic);
  const Message_attributes attributes =
      fields.sic ? Message_attributes(scratch, message, fields)
                 : Message_attributes(scratch, message, fields, &sic_key, &scratch.stored_sic);

  const auto sr = Message_processor::get_default_spatial_reference();
  std::shared_ptr<Geometry::Geometry> new_geometry;
  int new_conversion = 0;
  if (fields.control_points) {
    const std::string& text = text_of(fields.control_points);
    if (text.empty())
      return false;
    auto& points = scratch.control_points;
    control_points_string_to_multi_points_(text, points);
    if (points->is_empty())
      return false;
    new_geometry =
        m_data.dictionary->get_derived_geometry_from_control_points(attributes, points, sr);
    if (!new_geometry)
      return false;
    new_conversion = get_geometry_conversion_type_(*new_geometry);
  } else {
    const auto points = m_data.dictionary->get_control_points_from_geometry(attributes.attributes(),
                                                                            old_geometry, sr);
    new_conversion = points ? get_geometry_conversion_type_(*points) : 0;
  }
  if (new_conversion != old_conversion)
    return false;
  // A message cannot move its graphic to another type; names of graphic
  // attributes are case-sensitive, so the stored type is looked up as
  // this message spells the key.
  if (fields.type && layer->get_attribute(graphic_id, *fields.type_name).value_as_string() != type)
    return false;
  // Held here, the geometry would make the move below copy it first.
  old_geometry.reset();

  // All at once: one pass of the layer, one change reported. A message of
  // one stored property (an update that only moves) sets it directly,
  // which the layer reports the same way.
  bool user_attribute_set = false;
  std::vector<std::pair<const std::string*, const Variant*>>& stored = scratch.stored;
  stored.clear();
  std::size_t place = 0;
  message.for_each([&](const std::string& name, const Variant& value) {
    const std::size_t here = place++;
    if (fields.is_transient(here, name))
      return;
    user_attribute_set = user_attribute_set || !fields.is_reserved(here, name);
    stored.emplace_back(&name, &value);
  });
  if (stored.size() == 1) {
    layer->set_attribute(graphic_id, *stored[0].first, *stored[0].second,
                         Graphics_container::symbology_may_change);
  } else if (!stored.empty()) {
    Graphic_attributes changes;
    for (const auto& entry : stored)
      changes.emplace(*entry.first, *entry.second);
    layer->set_attributes(graphic_id, changes, Graphics_container::symbology_may_change, false);
  }

  if (m_update_callback) {
    if (new_geometry)
      layer->set_geometry(graphic_id, new_geometry);
    if (user_attribute_set)
      layer->set_symbol(graphic_id, nullptr);
    m_update_callback->request_graphic_change(Update_graphic_request_callback::update, layer,
                                              graphic_id, 0);
    return true;
  }
  // Only a point has the point type code: known by it, not by a cast.
  const auto* point =
      new_geometry && new_geometry->get_geometry_type() == Geometry::Geometry::enum_point
          ? static_cast<const Geometry::Point*>(new_geometry.get())
          : nullptr;
  if (!user_attribute_set && point) {
    layer->move_graphic(graphic_id, point->get_x(), point->get_y());
    return true;
  }
  if (new_geometry)
    layer->set_geometry(graphic_id, new_geometry);
  if (user_attribute_set)
    layer->set_symbol(graphic_id, nullptr);
  return true;
}

bool Military_message_processor::remove_message_(const std::string& id, const std::string& type)
{
  std::int32_t graphic_id = -1;
  if (!get_graphic_id(id, graphic_id))
    return false;
  if (auto layer = find_layer_containing_(type, graphic_id)) {
    if (m_update_callback)
      m_update_callback->request_graphic_change(Update_graphic_request_callback::remove, layer, -1,
                                                graphic_id);
    else
      layer->remove_graphic(graphic_id);
  }
  remove_from_id_map_(id);
  return true;
}

bool Military_message_processor::select_message_(const std::string& id, const std::string& type,
                                                 bool select)
{
  std::int32_t graphic_id = -1;
  if (!get_graphic_id(id, graphic_id))
    return false;
  auto layer = find_layer_containing_(type, graphic_id);
  if (!layer)
    return true;
  if (m_update_callback) {
    const auto kind = select ? Update_graphic_request_callback::select
                             : Update_graphic_request_callback::unselect;
    m_update_callback->request_graphic_change(kind, layer, -1, graphic_id);
    return true;
  }
  layer->select_graphic(graphic_id, select);
  // The graphic selected last draws above those selected before it.
  layer->set_graphic_draw_index(graphic_id, select ? m_selection_counter.fetch_add(1) : 0);
  return true;
}

bool Military_message_processor::set_graphic_attributes_(Graphic_base& graphic,
                                                         const Property_set& message,
                                                         const Message_fields& fields)
{
  bool user_attribute = false;
  std::size_t place = 0;
  message.for_each([&](const std::string& name, const Variant& value) {
    const std::size_t here = place++;
    if (fields.is_transient(here, name))
      return;
    graphic.set_attribute(name, value);
    user_attribute = user_attribute || !fields.is_reserved(here, name);
  });
  return user_attribute;
}

bool Military_message_processor::create_message_from(std::int32_t graphic_id, Property_set& message)
{
  std::lock_guard<std::mutex> lock(m_message_mutex);
  if (!try_initialize_())
    throw Common::Internal_error_exception(
        "Group layer is not bound to map, or map not initialized", component);
  message = Property_set();
  std::string message_id;
  if (!get_message_id(graphic_id, message_id))
    return false;
  const auto layer = Message_processor::find_layer_containing_(graphic_id);
  if (!layer)
    return false;
  Attributes attributes;
  for (const auto& entry : layer->get_attributes(graphic_id)) {
    message.set_property(entry.first, entry.second);
    attributes[entry.first] = entry.second.any_value();
  }
  if (message.property(msg_controlpoints).value_as_string().empty()) {
    const auto points = m_data.dictionary->get_control_points_from_geometry(
        attributes, layer->get_geometry(graphic_id),
        Message_processor::get_default_spatial_reference());
    if (!points)
      return false;
    message.set_property(msg_controlpoints, format_control_points(*points));
  }
  message.set_property(msg_action, msg_action_none);
  return true;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
