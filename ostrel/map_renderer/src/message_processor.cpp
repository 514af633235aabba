// What every message processor shares: the graphics layers it makes in the
// client's group layer, the search for the layer of a graphic, the two id
// maps (kept inverse, behind a reader/writer lock so that look-ups from the
// client's threads never meet a map being changed), the spatial reference a
// message names, and control-point texts. Control points are read and
// written in the C locale: under a decimal-comma locale the process's own
// conversions would read "1.5" as 1 and write 1.5 as "1,5", which is the
// separator of the text.
#include "map_renderer/message_processor_keys.h"

#include <cctype>
#include <charconv>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <locale.h>

#include "common/exception.h"
#include "geometry/geometry_exception.h"
#include "geometry/multi_point.h"
#include "map_renderer/graphics_layer.h"
#include "map_renderer/group_layer.h"
#include "map_renderer/military_message_names.h"
#include "map_renderer/property_set.h"
#include "map_renderer/spatial_reference_factory.h"
#include "platform/system_log.h"

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

bool is_c_space(char c)
{
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_delimiter(char c)
{
  return c == ',' || c == ';';
}

bool ends_token(char c)
{
  return c == ',' || c == ';' || c == '\0';
}

// Beyond the range of a double from_chars gives up, where the C library
// gives an infinity or a denormal: those rare numbers take the C library's
// reading in the C locale.
double c_locale_strtod(const char* first, const char* last)
{
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", nullptr);
  const char* token_end = first;
  while (token_end < last && !ends_token(*token_end))
    ++token_end;
  const std::string token(first, token_end);
  return strtod_l(token.c_str(), nullptr, c_locale);
}

// The leading number of the text at first as the C library reads it in
// the C locale: blanks skipped, an optional sign, decimal or hexadecimal
// digits, infinities and NaNs; 0 when there is no number. Numbers never
// hold the separators, so reading stops before them by itself.
// next is where the reading stopped (at most last).
double read_number(const char* first, const char* last, const char*& next)
{
  next = first;
  while (first < last && is_c_space(*first))
    ++first;
  const char* number = first;
  const char* digits = first;
  bool negative = false;
  if (digits < last && (*digits == '+' || *digits == '-')) {
    negative = *digits == '-';
    ++digits;
  }
  double value = 0.0;
  if (last - digits > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    const auto result = std::from_chars(digits + 2, last, value, std::chars_format::hex);
    next = result.ptr;
    if (result.ec == std::errc::result_out_of_range)
      return c_locale_strtod(number, last);
    // "0x" without hexadecimal digits reads as the 0 before it.
    if (result.ec != std::errc())
      return negative ? -0.0 : 0.0;
    return negative ? -value : value;
  }
  // from_chars reads a minus itself, but no plus and no second sign.
  if (digits < last && (*digits == '+' || *digits == '-'))
    return 0.0;
  const auto result = std::from_chars(negative ? number : digits, last, value);
  next = result.ptr;
  if (result.ec == std::errc::result_out_of_range)
    return c_locale_strtod(number, last);
  if (result.ec != std::errc())
    return 0.0;
  return value;
}

void log_spatial_reference_failure(const Property_set& message, const char* reason_format,
                                   const Common::Exception* e, const char* reason)
{
  const std::string wkid = message.property(Message_processor::msg_sr_WKID).value_as_string();
  if (e)
    Platform::log_print(Platform::log_error, "Ostrel", reason_format, wkid.c_str(), e->code(),
                        reason);
  else
    Platform::log_print(Platform::log_error, "Ostrel", reason_format, wkid.c_str());
}

} // namespace

std::shared_ptr<Message_processor>
Message_processor::create(Processor_type type,
                          const std::shared_ptr<Add_graphics_layer_request_callback>& add_layer,
                          const std::shared_ptr<Update_graphic_request_callback>& update,
                          const std::shared_ptr<Group_layer>& group_layer,
                          const std::string& dictionary_path, double scale_factor)
{
  if (type != Mil_2525c && type != App_6b)
    return nullptr;
  return Military_message_processor::create(add_layer, update, group_layer, dictionary_path, type,
                                            scale_factor);
}

Message_processor::Message_processor(
    const std::shared_ptr<Group_layer>& group_layer,
    const std::shared_ptr<Add_graphics_layer_request_callback>& add_layer,
    const std::shared_ptr<Update_graphic_request_callback>& update, Processor_type type)
    : m_group_layer(group_layer), m_add_layer_callback(add_layer), m_update_callback(update),
      m_processor_type(type)
{
}

Message_processor::~Message_processor() = default;

bool Message_processor::get_message_id(std::int32_t graphic_id, std::string& message_id) const
{
  message_id.clear();
  std::shared_lock<std::shared_mutex> lock(id_maps_mutex_);
  const auto found = m_graphic_to_message.find(graphic_id);
  if (found == m_graphic_to_message.end())
    return false;
  message_id = found->second;
  return true;
}

bool Message_processor::get_graphic_id(const std::string& message_id,
                                       std::int32_t& graphic_id) const
{
  graphic_id = -1;
  std::shared_lock<std::shared_mutex> lock(id_maps_mutex_);
  const auto found = m_message_to_graphic.find(message_id);
  if (found == m_message_to_graphic.end())
    return false;
  graphic_id = found->second;
  return true;
}

std::shared_ptr<Graphic> Message_processor::get_graphic(const std::string& message_id) const
{
  std::int32_t graphic_id = -1;
  if (!get_graphic_id(message_id, graphic_id))
    return nullptr;
  const auto layer = find_layer_containing_(graphic_id);
  if (!layer)
    return nullptr;
  // The graphic may leave the layer between the two calls.
  try {
    return layer->graphic(graphic_id);
  } catch (const Common::Invalid_argument_exception&) {
    return nullptr;
  }
}

bool Message_processor::create_message_from(const std::string& message_id, Property_set& message)
{
  std::int32_t graphic_id = -1;
  if (!get_graphic_id(message_id, graphic_id))
    return false;
  return create_message_from(graphic_id, message);
}

std::shared_ptr<Spatial_reference> Message_processor::get_default_spatial_reference()
{
  std::lock_guard<std::mutex> lock(default_sr_mutex_);
  return m_default_spatial_reference;
}

void Message_processor::set_default_spatial_reference(std::shared_ptr<Spatial_reference> sr)
{
  std::lock_guard<std::mutex> lock(default_sr_mutex_);
  m_default_spatial_reference = std::move(sr);
}

std::shared_ptr<Graphics_layer>
Message_processor::create_graphics_layer_(const std::string& name, int index,
                                          const std::string& renderer_json)
{
  if (m_add_layer_callback) {
    m_add_layer_callback->request_graphics_layer(name, index, renderer_json);
    auto layer = std::dynamic_pointer_cast<Graphics_layer>(m_group_layer->get_layer_by_name(name));
    if (!layer)
      throw Common::Internal_error_exception("Graphics layer not created by client.",
                                             Common::component_map_renderer);
    return layer;
  }
  auto layer = Graphics_layer::create(nullptr);
  layer->initialize(nullptr, nullptr, nullptr);
  layer->set_name(name);
  if (index < m_group_layer->layer_count())
    m_group_layer->insert_layer(layer, index);
  else
    m_group_layer->add_layer(layer);
  return layer;
}

std::shared_ptr<Graphics_layer>
Message_processor::find_layer_containing_(std::int32_t graphic_id) const
{
  // One copy of the child list: children added or removed meanwhile are
  // simply not seen.
  const auto children = m_group_layer->get_layers();
  for (auto child = children.rbegin(); child != children.rend(); ++child) {
    // A shared pointer only for the layer returned, not one per child.
    auto* layer = as_graphics_layer_(*child);
    if (layer && layer->has_graphic(graphic_id))
      return std::shared_ptr<Graphics_layer>(*child, layer);
  }
  return nullptr;
}

Graphics_layer* Message_processor::as_graphics_layer_(const std::shared_ptr<Layer>& layer) const
{
  if (!layer)
    return nullptr;
  // A pointer without an owner has no lifetime to tell one object from a
  // later one at its address.
  if (layer.use_count() == 0)
    return dynamic_cast<Graphics_layer*>(layer.get());
  constexpr std::size_t capacity = 8;
  std::lock_guard<std::mutex> lock(cast_layers_mutex_);
  for (const Cast_layer& known : m_cast_layers)
    if (known.layer == layer.get() && !known.owner.owner_before(layer) &&
        !layer.owner_before(known.owner))
      return known.graphics;
  Graphics_layer* const graphics = dynamic_cast<Graphics_layer*>(layer.get());
  Cast_layer cast{layer, layer.get(), graphics};
  if (m_cast_layers.size() < capacity) {
    m_cast_layers.push_back(std::move(cast));
  } else {
    m_cast_layers[m_next_cast_layer] = std::move(cast);
    m_next_cast_layer = (m_next_cast_layer + 1) % capacity;
  }
  return graphics;
}

void Message_processor::add_to_id_map_(const std::string& message_id, std::int32_t graphic_id)
{
  std::unique_lock<std::shared_mutex> lock(id_maps_mutex_);
  // A message id moving to another graphic, or a graphic id given to
  // another message, leaves no pair behind that points back at the other.
  // Each map is searched once: a new pair is put in by that search, an
  // old one is overwritten where it is.
  const auto to_graphic = m_message_to_graphic.try_emplace(message_id, graphic_id);
  if (!to_graphic.second) {
    m_graphic_to_message.erase(to_graphic.first->second);
    to_graphic.first->second = graphic_id;
  }
  const auto to_message = m_graphic_to_message.try_emplace(graphic_id, message_id);
  if (!to_message.second && to_message.first->second != message_id) {
    m_message_to_graphic.erase(to_message.first->second);
    to_message.first->second = message_id;
  }
}

void Message_processor::remove_from_id_map_(const std::string& message_id)
{
  std::unique_lock<std::shared_mutex> lock(id_maps_mutex_);
  const auto found = m_message_to_graphic.find(message_id);
  if (found == m_message_to_graphic.end())
    return;
  m_graphic_to_message.erase(found->second);
  m_message_to_graphic.erase(found);
}

std::shared_ptr<Spatial_reference>
Message_processor::get_spatial_reference_for_(const Property_set& message) const
{
  try {
    const Variant& wkid = message.property(msg_sr_WKID);
    if (!wkid.is_empty() && wkid.value_as_int32() > 0)
      return Spatial_reference_factory::create(wkid.value_as_int32());
    const Variant& wkt = message.property(msg_sr_WKT);
    if (!wkt.is_empty()) {
      const std::string text = wkt.value_as_string();
      if (!text.empty())
        return Spatial_reference_factory::create(text.c_str());
    }
    {
      std::lock_guard<std::mutex> lock(default_sr_mutex_);
      if (m_default_spatial_reference)
        return m_default_spatial_reference;
    }
    return Spatial_reference_factory::create(4326);
  } catch (const Geometry::Geometry_exception& e) {
    log_spatial_reference_failure(
        message,
        "Geometry  Exception constructing spatial reference from %s: Error code=%d; Reason=%s", &e,
        e.message());
  } catch (...) {
    log_spatial_reference_failure(
        message, "Geometry  Exception constructing spatial reference from %s.", nullptr, nullptr);
  }
  return nullptr;
}

void Message_processor::parse_control_points(const char* text, std::size_t length,
                                             std::vector<double>& coordinates)
{
  coordinates.clear();
  // The text ends at its first NUL, as a C string would.
  const char* p = text;
  const char* end = text + length;
  for (;;) {
    while (p < end && is_delimiter(*p))
      ++p;
    if (p == end || *p == '\0')
      break;
    coordinates.push_back(read_number(p, end, p));
    while (p < end && !ends_token(*p))
      ++p;
  }
  if (coordinates.size() % 2 != 0)
    coordinates.pop_back();
}

std::string Message_processor::format_control_points(const Geometry::Multi_point& points)
{
  std::string text;
  char buffer[64];
  const int count = points.get_point_count();
  for (int i = 0; i < count; ++i) {
    const Geometry::Point_2D xy = points.get_xy(i);
    if (i > 0)
      text += ';';
    auto written =
        std::to_chars(buffer, buffer + sizeof buffer, xy.x, std::chars_format::general, 20);
    text.append(buffer, written.ptr);
    text += ',';
    written = std::to_chars(buffer, buffer + sizeof buffer, xy.y, std::chars_format::general, 20);
    text.append(buffer, written.ptr);
  }
  return text;
}

void Message_processor::control_points_string_to_multi_points_(
    const std::string& text, std::shared_ptr<Geometry::Multi_point>& points)
{
  // Buffers kept per thread: a message's few points cost no allocation
  // beyond the multipoint's own, which is built from them in one go.
  thread_local std::vector<double> coordinates;
  thread_local std::vector<Geometry::Point_2D> xy;
  parse_control_points(text.data(), text.size(), coordinates);
  xy.clear();
  for (std::size_t i = 0; i + 1 < coordinates.size(); i += 2)
    xy.push_back(Geometry::Point_2D{coordinates[i], coordinates[i + 1]});
  const int count = static_cast<int>(xy.size());
  // Building a multipoint costs several times what reading the text does,
  // and a stream of messages mostly brings the same number of points each
  // time: a multipoint the caller alone still holds, with plain x and y,
  // takes the new points in place.
  if (points && points.use_count() == 1 && count > 0 && points->get_point_count() == count &&
      points->get_description()->get_attribute_count() == 1) {
    for (int i = 0; i < count; ++i)
      points->set_xy(i, xy[static_cast<std::size_t>(i)]);
    return;
  }
  points = std::make_shared<Geometry::Multi_point>(xy.data(), count);
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
