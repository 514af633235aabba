// What every message processor shares: the graphics layers it makes in the
// client's group layer, the search for the layer of a graphic, the two id
// maps (kept inverse, behind a reader/writer lock so that look-ups from the
// client's threads never meet a map being changed), the spatial reference a
// message names, and control-point texts. Control points are read and
// written in the C locale: under a decimal-comma locale the process's own
// conversions would read "1.5" as 1 and write 1.5 as "1,5", which is the
// separator of the text.
#include "map_renderer/message_processor_keys.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <clocale>
#include <cstdint>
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

using U128 = unsigned __int128;

// The most digits the exact reading below takes: a significand of 36
// digits stays below 2^120, and 5^27 is the last power of five below 2^64.
constexpr int most_digits = 36;
constexpr int most_fraction_digits = 27;

struct Powers_of_five {
  std::uint64_t values[most_fraction_digits + 1] = {};
  constexpr Powers_of_five()
  {
    std::uint64_t power = 1;
    for (auto& value : values) {
      value = power;
      power *= 5;
    }
  }
};
constexpr Powers_of_five powers_of_five;

int bit_length(U128 value)
{
  const auto high = static_cast<std::uint64_t>(value >> 64);
  if (high != 0)
    return 128 - __builtin_clzll(high);
  const auto low = static_cast<std::uint64_t>(value);
  return low == 0 ? 0 : 64 - __builtin_clzll(low);
}

// (q + f) * 2^exponent rounded to the nearest double, ties to even, where
// 0 <= f < 1 is nonzero exactly when inexact is set. q must have at least
// 64 bits when inexact is set. The result must be a normal double.
double round_to_double(U128 q, bool inexact, int exponent)
{
  const int length = bit_length(q);
  std::uint64_t top = 0;
  if (length > 64) {
    const int shift = length - 64;
    inexact = inexact || (q & ((static_cast<U128>(1) << shift) - 1)) != 0;
    top = static_cast<std::uint64_t>(q >> shift);
    exponent += shift;
  } else {
    top = static_cast<std::uint64_t>(q);
  }
  // With 64 bits in hand, a set lowest bit stands below the rounding bit
  // of the 53 kept, so the conversion rounds as the exact value would.
  if (inexact)
    top |= 1;
  const std::uint64_t scale_bits = static_cast<std::uint64_t>(1023 + exponent) << 52;
  double scale = 0;
  std::memcpy(&scale, &scale_bits, sizeof scale);
  return static_cast<double>(top) * scale;
}

bool is_digit(char c)
{
  return c >= '0' && c <= '9';
}

// The eight characters at p as a number when all of them are digits;
// false otherwise. The first character is the lowest byte of the word.
bool read_eight_digits(const char* p, std::uint32_t& value)
{
#if !defined(__BYTE_ORDER__) || __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
  (void)p;
  (void)value;
  return false;
#else
  std::uint64_t word = 0;
  std::memcpy(&word, p, sizeof word);
  // A byte is a digit when its high half is 3 and adding 6 keeps it so.
  constexpr std::uint64_t high_halves = 0xF0F0F0F0F0F0F0F0u;
  if (((word & high_halves) | (((word + 0x0606060606060606u) & high_halves) >> 4)) !=
      0x3333333333333333u)
    return false;
  word -= 0x3030303030303030u;
  // Neighbouring digits joined into pairs, pairs into fours, fours into
  // the eight: each step leaves its numbers in the lower half of lanes
  // twice as wide.
  word = (word * 10 + (word >> 8)) & 0x00FF00FF00FF00FFu;
  word = (word * 100 + (word >> 16)) & 0x0000FFFF0000FFFFu;
  word = (word * 10000 + (word >> 32)) & 0xFFFFFFFFu;
  value = static_cast<std::uint32_t>(word);
  return true;
#endif
}

// The digits at p (to at most last) appended to significand, which holds
// count digits; returns where they end. The first 19 digits are taken in
// 64 bits, the rest in 128. Kept in locals: written through references,
// the significand and the position would go back to memory at every digit.
const char* read_digits(const char* p, const char* last, U128& significand, int& count)
{
  constexpr int digits_in_64_bits = 19;
  int taken = count;
  std::uint32_t eight = 0;
  if (taken < digits_in_64_bits) {
    auto small = static_cast<std::uint64_t>(significand);
    while (taken <= digits_in_64_bits - 8 && last - p >= 8 && read_eight_digits(p, eight)) {
      small = small * 100000000u + eight;
      p += 8;
      taken += 8;
    }
    while (taken < digits_in_64_bits && p < last && is_digit(*p)) {
      small = small * 10 + static_cast<unsigned>(*p - '0');
      ++p;
      ++taken;
    }
    significand = small;
  }
  if (p < last && is_digit(*p)) {
    U128 value = significand;
    while (last - p >= 8 && read_eight_digits(p, eight)) {
      value = value * 100000000u + eight;
      p += 8;
      taken += 8;
    }
    while (p < last && is_digit(*p)) {
      value = value * 10 + static_cast<unsigned>(*p - '0');
      ++p;
      ++taken;
    }
    significand = value;
  }
  count = taken;
  return p;
}

// Reads digits[.digits] at first, the form control-point texts mostly
// take, exactly as from_chars would: up to 36 digits, 27 of them after the
// point, the significand kept exact in 128 bits and divided once by the
// power of five, so that the rounding is decided on the exact quotient.
// False, with nothing read, for anything else (exponents, a point without
// digits on either side, longer numbers), which from_chars then reads.
bool read_plain_decimal(const char* first, const char* last, bool negative, double& value,
                        const char*& next)
{
  U128 significand = 0;
  int digits = 0;
  const char* p = read_digits(first, last, significand, digits);
  if (digits == 0)
    return false;
  int fraction_digits = 0;
  if (p < last && *p == '.') {
    const char* fraction = ++p;
    p = read_digits(p, last, significand, digits);
    fraction_digits = static_cast<int>(p - fraction);
    if (fraction_digits == 0 || fraction_digits > most_fraction_digits)
      return false;
  }
  // Past 36 digits the significand may have wrapped.
  if (digits > most_digits || (p < last && (*p == 'e' || *p == 'E')))
    return false;
  next = p;
  if (significand == 0) {
    value = negative ? -0.0 : 0.0;
    return true;
  }
  double magnitude = 0;
  if (fraction_digits == 0) {
    magnitude = round_to_double(significand, false, 0);
  } else {
    // significand / 10^k = (significand * 2^t / 5^k) * 2^(-t-k), with t
    // putting the significand's top bit at bit 126: the quotient then has
    // more than 63 bits for every k up to 27.
    const int t = 127 - bit_length(significand);
    const U128 scaled = significand << t;
    const std::uint64_t divisor = powers_of_five.values[fraction_digits];
    const U128 quotient = scaled / divisor;
    const bool inexact = scaled - quotient * divisor != 0;
    magnitude = round_to_double(quotient, inexact, -t - fraction_digits);
  }
  value = negative ? -magnitude : magnitude;
  return true;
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
  if (read_plain_decimal(digits, last, negative, value, next))
    return value;
  const auto result = std::from_chars(negative ? number : digits, last, value);
  next = result.ptr;
  if (result.ec == std::errc::result_out_of_range)
    return c_locale_strtod(number, last);
  if (result.ec != std::errc())
    return 0.0;
  return value;
}

void log_spatial_reference_failure(const Variant& wkid_value, const char* reason_format,
                                   const Common::Exception* e, const char* reason)
{
  const std::string wkid = wkid_value.value_as_string();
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
  const Id_entry* const found = m_graphic_to_message.find(graphic_id);
  if (!found)
    return false;
  message_id = found->first;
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
  // simply not seen. The copy goes to storage kept per thread, emptied on
  // the way out so that it holds no layer alive.
  thread_local std::vector<std::shared_ptr<Layer>> children;
  struct Emptied {
    std::vector<std::shared_ptr<Layer>>& list;
    ~Emptied() { list.clear(); }
  } emptied{children};
  m_group_layer->copy_layers_to(children);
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
  const auto to_graphic = m_message_to_graphic.try_emplace(message_id, graphic_id);
  Id_entry& entry = *to_graphic.first;
  if (!to_graphic.second) {
    if (entry.second == graphic_id)
      return;
    m_graphic_to_message.erase(entry.second);
    entry.second = graphic_id;
  }
  if (const Id_entry* other = m_graphic_to_message.erase(graphic_id))
    m_message_to_graphic.erase(m_message_to_graphic.find(other->first));
  m_graphic_to_message.insert(entry);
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

std::size_t Message_processor::Graphic_index::index_of_(std::int32_t graphic_id) const
{
  return slots_.find(static_cast<std::uint32_t>(graphic_id),
                     [graphic_id](const Id_entry* held) { return held->second == graphic_id; });
}

const Message_processor::Id_entry*
Message_processor::Graphic_index::find(std::int32_t graphic_id) const
{
  const std::size_t i = index_of_(graphic_id);
  return i == slots_.npos() ? nullptr : slots_.at(i);
}

void Message_processor::Graphic_index::insert(const Id_entry& entry)
{
  slots_.insert(&entry);
}

const Message_processor::Id_entry* Message_processor::Graphic_index::erase(std::int32_t graphic_id)
{
  const std::size_t i = index_of_(graphic_id);
  return i == slots_.npos() ? nullptr : slots_.erase(i);
}

std::shared_ptr<Spatial_reference>
Message_processor::get_spatial_reference_for_(const Variant& wkid, const Variant& wkt) const
{
  try {
    if (!wkid.is_empty() && wkid.value_as_int32() > 0)
      return Spatial_reference_factory::create(wkid.value_as_int32());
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
        wkid,
        "Geometry  Exception constructing spatial reference from %s: Error code=%d; Reason=%s", &e,
        e.message());
  } catch (...) {
    log_spatial_reference_failure(
        wkid, "Geometry  Exception constructing spatial reference from %s.", nullptr, nullptr);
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
