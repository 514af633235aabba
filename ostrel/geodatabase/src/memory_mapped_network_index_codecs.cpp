// Decoders of the network index records. The record formats leave no
// room for checks of their own (no lengths, no markers), so what is
// checked here is only what keeps a damaged file from reading past its
// bytes or past a table: every walk is bounded by the caller's end.
#include "memory_mapped_network_index_codecs.h"

#include "geodatabase/geodatabase_exception.h"

#include "common/exception.h"

#include <algorithm>
#include <cmath>

namespace Wexo_ostrel {
namespace Geodatabase {
namespace Memory_mapped_network_index {

namespace {

// Raised for arguments and definitions that cannot be accepted; damage found while walking a
// record goes to corrupt instead.
[[noreturn]] void invalid(const char* operation)
{
  throw Common::Invalid_argument_exception(operation, Common::component_geodatabase);
}

// Raised when the bytes are all there but contradict each other or a configured limit, such as
// unpaired brackets or more entries than the valence allows.
[[noreturn]] void internal_error(const char* operation)
{
  throw Common::Internal_error_exception(operation, Common::component_geodatabase);
}

[[noreturn]] void corrupt(const char* operation)
{
  throw Transportation_network_corrupt_exception(operation, Common::component_geodatabase);
}

// Position of the highest set bit counted from 1, so 5 gives 3 and 0 gives 0.
int bit_length(std::uint32_t value)
{
  int bits = 0;
  for (; value != 0; value >>= 1)
    ++bits;
  return bits;
}

std::size_t bytes_for_bits(std::size_t bits)
{
  return (bits + 7) / 8;
}

// The (offset, mask) pairs of the non-zero bytes of a bit set.
Restriction_mask mask_pairs(const std::vector<Byte>& bits)
{
  Restriction_mask pairs;
  for (std::size_t i = 0; i < bits.size(); ++i)
    if (bits[i] != 0)
      pairs.emplace_back(i, bits[i]);
  return pairs;
}

// Grows the set on demand with zero bytes, so callers need not know its final size: bit 13 makes
// two bytes and sets 0x20 in the second.
void set_bit(std::vector<Byte>& bits, std::size_t bit)
{
  if (bits.size() <= bit / 8)
    bits.resize(bit / 8 + 1, 0);
  bits[bit / 8] = static_cast<Byte>(bits[bit / 8] | (1u << (bit % 8)));
}

// Position of id in ids, or -1.
std::ptrdiff_t position_of(const std::vector<std::int32_t>& ids, std::int32_t id)
{
  const auto found = std::find(ids.begin(), ids.end(), id);
  return found == ids.end() ? -1 : found - ids.begin();
}

} // namespace

// ---------------------------------------------------------------- integers

void undo_max_relative(std::int32_t* begin, std::int32_t* end)
{
  // An empty range has no largest element to dereference.
  if (begin == end)
    return;
  const std::int32_t largest = *std::max_element(begin, end);
  // The largest value is stored as itself and the others as their distance below it, so 10, 3, 0
  // becomes 10, 7, 10. A stored 0 thus stands for another copy of the largest.
  for (std::int32_t* v = begin; v != end; ++v)
    if (*v < largest)
      *v = largest - *v;
}

// ---------------------------------------------------------------- lossy values

std::int32_t lossy_power(double max_value)
{
  // Written as a negation so that NaN gives 0 too.
  if (!(max_value > 0.0))
    return 0;
  int exponent = 0;
  std::frexp(max_value, &exponent);
  // frexp puts max_value below 2^exponent, and 15 is the highest exponent four bits can store. For
  // 100 the exponent is 7 and the power -8, so the top range ends just under 2^(15 - 8) = 128.
  return exponent - 15;
}

double decode_lossy(std::uint16_t stored, std::int32_t power)
{
  // Must come before the split into fields, which would turn the marker into the largest value of
  // the scale.
  if (stored == 0xFFFF)
    return -1.0;
  const int mantissa = stored & 0x0FFF;
  const int exponent = stored >> 12;
  // Exponent 0 has no implied leading half, which lets values run down to zero. The ranges join
  // without a jump: 0x0FFF gives 4095/4096 and 0x1000 gives 0.5 * 2 = 1, both times 2^power.
  const double x = exponent == 0 ? mantissa / 4096.0 : 0.5 + mantissa / 8192.0;
  return std::ldexp(x, exponent + power);
}

// ---------------------------------------------------------------- weight definitions

void Weight_def::decode(const Byte* bytes, std::size_t size)
{
  if (size < 1)
    invalid("Weight_def::decode_type");
  // Bits 0 to 2 hold the type, 3 and 4 the hint, 5 and 6 the boolean bounds; bit 7 is ignored.
  // 0x0A is an int32 definition with the coded hint.
  const Byte head = bytes[0];
  const int stored_type = head & 0x07;
  if (stored_type > 4)
    invalid("Weight_def::decode_type");
  type = static_cast<Weight_type>(stored_type);
  compression_hint = static_cast<Compression_hint>((head >> 3) & 0x03);
  min_boolean_val = (head & 0x20) != 0;
  max_boolean_val = (head & 0x40) != 0;
  // Cleared ahead of the early return, so an object decoded a second time keeps no values of its
  // former type.
  int32_vals.clear();
  float32_vals.clear();
  float64_vals.clear();
  if (type == Weight_type::none || type == Weight_type::boolean)
    return;
  if (size < 5)
    invalid("Weight_def::decode_type");
  const std::int32_t count = load_le<std::int32_t>(bytes + 1);
  const std::size_t width = type == Weight_type::float64 ? 8 : 4;
  // The sign is tested before the cast, and the room is divided rather than the count multiplied,
  // so no count can overflow the comparison. Bytes left over after the values are accepted.
  if (count < 0 || static_cast<std::size_t>(count) > (size - 5) / width)
    invalid("Weight_def::decode_type");
  const Byte* p = bytes + 5;
  for (std::int32_t i = 0; i < count; ++i, p += width) {
    if (type == Weight_type::int32)
      int32_vals.push_back(load_le<std::int32_t>(p));
    else if (type == Weight_type::float32)
      float32_vals.push_back(load_le<float>(p));
    else
      float64_vals.push_back(load_le<double>(p));
  }
}

// ---------------------------------------------------------------- weight codecs

std::int32_t Weight_codec::populate_weight_codecs(const std::vector<Weight_def>& definitions,
                                                  std::vector<Weight_codec>& codecs)
{
  using Type = Weight_def::Weight_type;
  using Hint = Weight_def::Compression_hint;
  // Starting from fresh codecs matters because the steps below set only the fields their storage
  // type needs. A width of 0 marks a weight that takes no code bits.
  codecs.assign(definitions.size(), Weight_codec());
  std::vector<int> code_widths(definitions.size(), 0);

  // A coded list picks a constant, a table of w-bit codes or, past 512
  // values, plain storage.
  const auto choose_coded = [](std::size_t count, Storage_type constant, Storage_type coded,
                               Storage_type plain, int& width) {
    if (count == 0)
      invalid("Weight_def::decode_type");
    // The width stays 0, so a constant takes no room in the record.
    if (count == 1)
      return constant;
    // 512 values need 9-bit codes, which with a shift of up to 7 end at bit 16, just within the
    // two mask bytes. A wider code could straddle three bytes, which read_code_ cannot read.
    if (count >= 513)
      return plain;
    // The highest code is count - 1, so 5 values need bit_length(4) = 3 bits.
    width = bit_length(static_cast<std::uint32_t>(count - 1));
    return coded;
  };
  const auto need_bounds = [](std::size_t count) {
    if (count < 2)
      invalid("Weight_def::decode_type");
  };

  for (std::size_t i = 0; i < definitions.size(); ++i) {
    const Weight_def& def = definitions[i];
    Weight_codec& codec = codecs[i];
    int& width = code_widths[i];
    switch (def.type) {
    case Type::none:
      break;
    case Type::boolean:
      // Equal bounds mean that elements cannot differ, so the value is kept in the codec and no
      // bit is spent.
      if (def.min_boolean_val == def.max_boolean_val) {
        codec.m_storage_type = Storage_type::constant_boolean;
        codec.constant_.boolean = def.min_boolean_val;
      } else {
        codec.m_storage_type = Storage_type::boolean;
      }
      break;
    case Type::int32:
      if (def.compression_hint == Hint::range) {
        need_bounds(def.int32_vals.size());
        // The bounds only choose the width. Nothing is subtracted from the stored value, so a
        // range of 300 to 310 still takes four bytes.
        codec.m_storage_type = def.int32_vals[0] >= 0 && def.int32_vals[1] <= 255
                                   ? Storage_type::byte
                                   : Storage_type::int32;
      } else {
        codec.m_storage_type = choose_coded(def.int32_vals.size(), Storage_type::constant_int32,
                                            Storage_type::coded_int32, Storage_type::int32, width);
        if (codec.m_storage_type == Storage_type::constant_int32)
          codec.constant_.int32 = def.int32_vals[0];
        else if (codec.m_storage_type == Storage_type::coded_int32)
          codec.m_coded_int32_vals = def.int32_vals;
      }
      break;
    case Type::float32:
      if (def.compression_hint == Hint::range) {
        need_bounds(def.float32_vals.size());
        codec.m_storage_type = Storage_type::float32;
      } else {
        codec.m_storage_type =
            choose_coded(def.float32_vals.size(), Storage_type::constant_float32,
                         Storage_type::coded_float32, Storage_type::float32, width);
        if (codec.m_storage_type == Storage_type::constant_float32)
          codec.constant_.float32 = def.float32_vals[0];
        else if (codec.m_storage_type == Storage_type::coded_float32)
          codec.m_coded_float32_vals = def.float32_vals;
      }
      break;
    case Type::float64:
      switch (def.compression_hint) {
      case Hint::range:
        need_bounds(def.float64_vals.size());
        codec.m_storage_type = Storage_type::float64;
        break;
      case Hint::coded:
        codec.m_storage_type =
            choose_coded(def.float64_vals.size(), Storage_type::constant_float64,
                         Storage_type::coded_float64, Storage_type::float64, width);
        if (codec.m_storage_type == Storage_type::constant_float64)
          codec.constant_.float64 = def.float64_vals[0];
        else if (codec.m_storage_type == Storage_type::coded_float64)
          codec.m_coded_float64_vals = def.float64_vals;
        break;
      case Hint::low_precision:
        need_bounds(def.float64_vals.size());
        codec.m_storage_type = Storage_type::lossy_float64;
        // The second value is the upper bound, and it alone fixes the scale; the lower bound is
        // required but not used.
        codec.lossy_max_ = def.float64_vals[1];
        codec.power_ = lossy_power(codec.lossy_max_);
        codec.scale_ = std::ldexp(1.0, codec.power_);
        break;
      default: {
        need_bounds(def.float64_vals.size());
        codec.m_storage_type = Storage_type::discrete_float64;
        const double min = def.float64_vals[0];
        const double max = def.float64_vals[1];
        // The range is cut into 65536 equal cells, and a stored number reads as the middle of its
        // cell, at most half a step from the original. With bounds 0 and 65536 the step is 1 and
        // the base 0.5, so 3 reads as 3.5.
        if (min < max) {
          codec.discrete_step_ = (max - min) / 65536.0;
          codec.discrete_base_ = min + codec.discrete_step_ / 2;
        } else {
          // With no width to divide, a stored 0 reads as the lower bound itself.
          codec.discrete_step_ = 1.0;
          codec.discrete_base_ = min;
        }
        break;
      }
      }
      break;
    // Weight_def::decode refuses such types, but the fields are public and may have been filled in
    // another way.
    default:
      invalid("Weight_codec::populate_weight_codecs");
    }
  }

  // The bit area (booleans, then codes), then the byte-aligned groups in
  // their fixed order.
  std::size_t booleans = 0;
  std::size_t code_bits = 0;
  // Both totals are needed before any offset can be given out, because the byte-aligned values
  // start after the whole bit area. Three booleans and one 3-bit code make 6 bits, so those values
  // start at byte 1.
  for (std::size_t i = 0; i < codecs.size(); ++i) {
    if (codecs[i].m_storage_type == Storage_type::boolean)
      ++booleans;
    code_bits += static_cast<std::size_t>(code_widths[i]);
  }
  std::size_t next = bytes_for_bits(booleans + code_bits);
  std::size_t boolean_index = 0;
  // Codes follow the last boolean directly, without rounding up to a byte.
  std::size_t bit = booleans;
  for (std::size_t i = 0; i < codecs.size(); ++i) {
    Weight_codec& codec = codecs[i];
    switch (codec.m_storage_type) {
    case Storage_type::boolean:
      codec.offset_ = static_cast<std::int32_t>(boolean_index / 8);
      codec.mask_low_ = static_cast<Byte>(1u << (boolean_index % 8));
      ++boolean_index;
      break;
    case Storage_type::coded_int32:
    case Storage_type::coded_float32:
    case Storage_type::coded_float64: {
      const int width = code_widths[i];
      codec.offset_ = static_cast<std::int32_t>(bit / 8);
      codec.shift_ = static_cast<std::int32_t>(bit % 8);
      // The mask is built over 16 bits and split. A 4-bit code at bit 6 gives 0x3C0, so low 0xC0
      // and high 0x03, and read_code_ moves the high part up by 8 - 6 = 2. When the high mask is 0
      // the second byte is not read, which keeps a code in the record's last byte from reaching
      // beyond it.
      const std::uint32_t mask = ((1u << width) - 1u) << codec.shift_;
      codec.mask_low_ = static_cast<Byte>(mask & 0xFF);
      codec.mask_high_ = static_cast<Byte>((mask >> 8) & 0xFF);
      bit += static_cast<std::size_t>(width);
      break;
    }
    default:
      break;
    }
  }
  struct Group {
    Storage_type type;
    std::size_t width;
  };
  // The order of this table is part of the stored format: moving a row would shift the offsets of
  // the values behind it.
  const Group groups[] = {{Storage_type::byte, 1},          {Storage_type::int32, 4},
                          {Storage_type::float32, 4},       {Storage_type::float64, 8},
                          {Storage_type::lossy_float64, 2}, {Storage_type::discrete_float64, 2}};
  // Types go outside and definitions inside, so values are grouped by type and keep definition
  // order within a group. A float64 defined before an int32 still lies behind it. There is no
  // padding; load_le copes with any alignment.
  for (const Group& group : groups)
    for (Weight_codec& codec : codecs)
      if (codec.m_storage_type == group.type) {
        codec.offset_ = static_cast<std::int32_t>(next);
        next += group.width;
      }
  // The size counts no constants, so it is 0 when every weight is constant or has no type.
  return static_cast<std::int32_t>(next);
}

// Gives the inline read_code_ in the header a way to the raiser, which is local to this file.
void Weight_codec::code_past_table_()
{
  corrupt("Weight_codec::read_code");
}

// ---------------------------------------------------------------- profiles

void Historical_profile_codec::initialize(double max_value, std::int32_t max_profile_id)
{
  // The short record form keeps an id in 15 bits, hence 32767. The negated comparison refuses NaN
  // as well.
  if (!(max_value > 0.0) || max_profile_id < 0 || max_profile_id > 32767)
    invalid("Historical_profile_codec::initialize");
  max_value_ = max_value;
  power_ = lossy_power(max_value);
  scale_ = std::ldexp(1.0, power_);
  m_max_profile_id = max_profile_id;
}

// A record is the 16-bit travel time followed either by one id shared by the whole week (4 bytes
// in all) or by seven ids, Sunday first (16 bytes). The outputs may already be written when an
// exception leaves, so callers must not use them then.
void Historical_profile_codec::decode(const Byte* record, std::size_t available,
                                      std::int32_t day_of_week, double& base_travel_seconds,
                                      std::int32_t& profile_id) const
{
  if (day_of_week < 0 || day_of_week > 6)
    invalid("Historical_profile_codec::decode");
  // Both forms have at least 4 bytes, and byte 3 has to be read to tell them apart.
  if (available < 4)
    corrupt("Historical_profile_codec::decode");
  base_travel_seconds = decode_lossy(load_le<std::uint16_t>(record), power_);
  // Byte 3 is the high byte of the first id, whose top bit no valid id uses, so it can mark the
  // short form. Bytes 0x2C 0x81 give 1 * 256 + 44 = 300.
  if ((record[3] & 0x80) != 0) {
    profile_id = (record[3] & 0x7F) * 256 + record[2];
  } else {
    // Only the requested day has to be within reach: Sunday ends at byte 4, day 6 at byte 16.
    const std::size_t at = 2 + 2 * static_cast<std::size_t>(day_of_week);
    if (available < at + 2)
      corrupt("Historical_profile_codec::decode");
    profile_id = load_le<std::uint16_t>(record + at);
  }
  // Callers use the id to look up a profile, so it is checked here for both forms.
  if (profile_id > m_max_profile_id)
    corrupt("Historical_profile_codec::decode");
}

// ---------------------------------------------------------------- sources

void Source_defs::add_source(const Source_def& source)
{
  // last_object_id may be one below the first, which gives a count of 0 below. Both limits also
  // keep the 64-bit count from being negative.
  if (source.element_type < 0 || source.element_type > 2 || source.first_object_id < 0 ||
      source.last_object_id < -1 || source.last_object_id < source.first_object_id - 1)
    invalid("Source_defs::add_source");
  const std::int64_t count =
      static_cast<std::int64_t>(source.last_object_id) - source.first_object_id + 1;
  // The maximum starts at -1, so a first source of 10 objects makes the highest handle 9. The sum
  // is taken in 64 bits so that an overflow is seen and not wrapped.
  const std::int64_t highest = max_handles_[source.element_type] + count;
  if (highest > INT32_MAX)
    invalid("Source_defs::add_source");
  // Changed only after every check, so a refused source leaves the numbering as it was.
  max_handles_[source.element_type] = static_cast<std::int32_t>(highest);
  m_sources.push_back(source);
}

bool Source_defs::get_handle(std::int32_t source_index, std::int32_t object_id,
                             std::int32_t& handle) const
{
  if (source_index < 0 || static_cast<std::size_t>(source_index) >= m_sources.size())
    return false;
  const Source_def& source = m_sources[static_cast<std::size_t>(source_index)];
  if (object_id < source.first_object_id || object_id > source.last_object_id)
    return false;
  // Handles are not stored but counted: the objects of earlier sources of the same type, plus the
  // position within this one. If edge sources hold objects 1 to 10 and 5 to 9, object 6 of the
  // second gets 10 + 1 = 11. Sources must therefore keep their order once handles are in use.
  std::int64_t before = 0;
  for (std::int32_t i = 0; i < source_index; ++i) {
    const Source_def& other = m_sources[static_cast<std::size_t>(i)];
    if (other.element_type == source.element_type)
      before += static_cast<std::int64_t>(other.last_object_id) - other.first_object_id + 1;
  }
  // The narrowing loses nothing, since add_source keeps the highest handle of each type within 32
  // bits.
  handle = static_cast<std::int32_t>(before + (object_id - source.first_object_id));
  return true;
}

// The inverse of get_handle: it walks the sources of the type and uses up the handle. With edge
// objects 1 to 10 and 5 to 9, handle 11 leaves 1 after the first source and gives object 6 of the
// second.
void Source_defs::get_source_object(std::int32_t element_type, std::int32_t handle,
                                    std::int32_t& source_index, std::int32_t& object_id) const
{
  source_index = -1;
  object_id = -1;
  if (handle < 0)
    return;
  std::int64_t left = handle;
  for (std::size_t i = 0; i < m_sources.size(); ++i) {
    const Source_def& source = m_sources[i];
    if (source.element_type != element_type)
      continue;
    // One less than the number of objects, so an empty source has -1: it never matches and takes
    // nothing from left.
    const std::int64_t span =
        static_cast<std::int64_t>(source.last_object_id) - source.first_object_id;
    if (left <= span) {
      source_index = static_cast<std::int32_t>(i);
      object_id = static_cast<std::int32_t>(source.first_object_id + left);
      return;
    }
    left -= span + 1;
  }
}

// ---------------------------------------------------------------- adjacency lists

void Jtopo_rec_list_decoder::initialize(std::int32_t max_valence,
                                        const std::vector<std::int32_t>& junction_restriction_ids,
                                        const std::vector<std::int32_t>& edge_restriction_ids)
{
  max_valence_ = max_valence;
  junction_count_ = junction_restriction_ids.size();
  edge_count_ = edge_restriction_ids.size();
  // An entry's flags open with five fixed bits: direction, end of edge group, end of list, and two
  // that tell which restriction bits follow. With 2 junction and 4 edge restrictions the three
  // forms take 7, 11 and 15 bits, so 1, 2 and 2 bytes.
  junction_only_size_ = bytes_for_bits(5 + junction_count_);
  one_set_size_ = bytes_for_bits(5 + junction_count_ + edge_count_);
  two_set_size_ = bytes_for_bits(5 + junction_count_ + 2 * edge_count_);
  junction_ids_ = junction_restriction_ids;
  edge_ids_ = edge_restriction_ids;
  // The masks hold bit positions worked out from the former id lists, so set_read_context has to
  // be called again after this.
  junction_mask_.clear();
  first_edge_mask_.clear();
  second_edge_mask_.clear();
  restrictions_in_use_ = false;
  flag_sizes_[0] = two_set_size_;
  // Bit 3 of the flags means no edge bits follow, whatever bit 4 says, so both indexes with it set
  // share one size.
  flag_sizes_[1] = flag_sizes_[3] = junction_only_size_;
  flag_sizes_[2] = one_set_size_;
}

void Jtopo_rec_list_decoder::set_read_context(const std::vector<std::int32_t>& junction_ids,
                                              const std::vector<std::int32_t>& edge_ids,
                                              std::vector<std::int32_t>& unmatched_junction_ids,
                                              std::vector<std::int32_t>& unmatched_edge_ids)
{
  std::vector<Byte> junction_bits, first_bits, second_bits;
  unmatched_junction_ids.clear();
  unmatched_edge_ids.clear();
  for (std::int32_t id : junction_ids) {
    const std::ptrdiff_t at = position_of(junction_ids_, id);
    if (at < 0)
      unmatched_junction_ids.push_back(id);
    else
      set_bit(junction_bits, 5 + static_cast<std::size_t>(at));
  }
  for (std::int32_t id : edge_ids) {
    const std::ptrdiff_t at = position_of(edge_ids_, id);
    if (at < 0) {
      unmatched_edge_ids.push_back(id);
      continue;
    }
    // A record with two edge sets keeps one for each search direction, and decode_ picks the mask
    // by direction, so an id is marked in both. With 2 junction and 4 edge ids, the edge id at
    // position 1 takes bits 8 and 12.
    set_bit(first_bits, 5 + junction_count_ + static_cast<std::size_t>(at));
    set_bit(second_bits, 5 + junction_count_ + edge_count_ + static_cast<std::size_t>(at));
  }
  junction_mask_ = mask_pairs(junction_bits);
  first_edge_mask_ = mask_pairs(first_bits);
  second_edge_mask_ = mask_pairs(second_bits);
  // Lets decode_ skip the mask tests for each entry when no restriction applies.
  restrictions_in_use_ =
      !junction_mask_.empty() || !first_edge_mask_.empty() || !second_edge_mask_.empty();
}

Jtopo_rec_list_decoder::Flag_word_masks Jtopo_rec_list_decoder::flag_word_masks() const
{
  // Bytes from offset 4 on do not fit the word and are dropped, so the result is complete only
  // while flag_words_fit() holds.
  const auto word_of = [](const Restriction_mask& mask) {
    std::uint32_t word = 0;
    for (const auto& pair : mask)
      if (pair.first < 4)
        word |= static_cast<std::uint32_t>(pair.second) << (8 * pair.first);
    return word;
  };
  return {word_of(junction_mask_), word_of(first_edge_mask_), word_of(second_edge_mask_)};
}

const Byte* Jtopo_rec_list_decoder::decode(const Byte* p, const Byte* end, bool forward,
                                           std::vector<Jtopo_read_rec>& out) const
{
  // Caps the allocation by the bytes at hand, so a large valence costs nothing on a short window.
  // An empty window gives 0 entries of room.
  const std::size_t fit = end > p ? static_cast<std::size_t>(end - p) / 3 : 0;
  const std::size_t capacity = std::min(static_cast<std::size_t>(std::max(0, max_valence_)), fit);
  out.resize(capacity);
  const Byte* after = nullptr;
  // Sized to the room first and then cut to the entries found. The careful form is used because
  // nothing is known here about bytes behind end.
  out.resize(decode(p, end, false, forward, out.data(), capacity, after));
  return after;
}

// Tells which limit was reached. With a valence of 20 and 12 bytes left the room is 4 entries; a
// list still open after the fourth has run out of bytes, not exceeded the valence.
void Jtopo_rec_list_decoder::too_many_entries_(std::size_t count) const
{
  // Below max_valence the room was cut to what fits before the end.
  if (static_cast<std::int64_t>(count) >= max_valence_)
    internal_error("Jtopo_rec_list_decoder::decode");
  corrupt_();
}

void Jtopo_rec_list_decoder::corrupt_()
{
  corrupt("Jtopo_rec_list_decoder::decode");
}

// ---------------------------------------------------------------- turns

void Jturn_rec_decoder::initialize(const std::vector<std::int32_t>& turn_restriction_ids)
{
  restriction_ids_ = turn_restriction_ids;
  // Three fixed flag bits come before the restriction bits, so five restrictions still fit one
  // byte and six need two.
  flag_size_ = bytes_for_bits(3 + turn_restriction_ids.size());
  mask_.clear();
}

void Jturn_rec_decoder::set_read_context(const std::vector<std::int32_t>& turn_ids,
                                         std::vector<std::int32_t>& unmatched_turn_ids)
{
  std::vector<Byte> bits;
  unmatched_turn_ids.clear();
  for (std::int32_t id : turn_ids) {
    const std::ptrdiff_t at = position_of(restriction_ids_, id);
    if (at < 0)
      unmatched_turn_ids.push_back(id);
    else
      set_bit(bits, 3 + static_cast<std::size_t>(at));
  }
  // Replaces the former selection as a whole. Positions come from restriction_ids_, so the mask
  // never points past the flag_size_ bytes that decode has checked.
  mask_ = mask_pairs(bits);
}

const Byte* Jturn_rec_decoder::decode(const Byte* p, const Byte* end, Jturn_read_rec& out) const
{
  p = Int32_codec::decode(p, end, out.turn_eid);
  if (p)
    p = Int32_codec::decode(p, end, out.first_edge_index_or_eid);
  if (p)
    p = Int32_codec::decode(p, end, out.last_edge_index);
  // p is null once an integer ran out, so it is tested before the subtraction. Some fields of out
  // may be filled by then.
  if (!p || static_cast<std::size_t>(end - p) < flag_size_)
    corrupt("Jturn_rec_decoder::decode");
  out.is_2part = (p[0] & 0x01) != 0;
  out.is_reverse = (p[0] & 0x02) != 0;
  out.first_edge_along = (p[0] & 0x04) != 0;
  out.is_restricted = hits(p, mask_);
  return p + flag_size_;
}

// ---------------------------------------------------------------- edge chains

const Byte* Edge_chain_decoder::decode(const Byte* record, const Byte* end,
                                       std::vector<Bracket_element>& elements,
                                       std::vector<std::int32_t>& junction_eids)
{
  constexpr const char* name = "Edge_chain_decoder::decode";
  elements.clear();
  junction_eids.clear();
  // The 4-byte handle is skipped, and at least one byte of element codes must follow it.
  if (end - record < 5)
    corrupt(name);
  const Byte* p = record + 4;

  // 1. Two bits per element, four per byte, up to the last-element code.
  std::size_t opens = 0;
  std::size_t closes = 0;
  int slot = 0;
  for (bool last = false; !last;) {
    if (p >= end)
      corrupt(name);
    const int code = (p[0] >> (2 * slot)) & 0x03;
    // Code 0 is a plain element, 1 opens and 2 closes a bracket, and 3 is a plain element that
    // ends the list, so there is always at least one element. The eids come later in the record
    // and are filled in then.
    elements.push_back({0, code == 1, code == 2});
    opens += code == 1;
    closes += code == 2;
    last = code == 3;
    // The position stays put on the last code, because the spare bits above it are read next.
    if (!last && ++slot == 4) {
      slot = 0;
      ++p;
    }
  }
  const std::size_t codes = elements.size();

  // 2. The junction count: in the last byte's spare bits, else after it.
  std::int32_t junctions = 0;
  // A last code in slot 3 leaves no spare bits. Otherwise the highest set bit gives the count:
  // spare 1 means 2 junctions and spare 4 means 1 + 3 = 4. Zero says that the count follows as an
  // integer.
  std::uint32_t spare = slot < 3 ? static_cast<std::uint32_t>(p[0] >> (2 * (slot + 1))) : 0;
  ++p;
  if (spare != 0) {
    junctions = 1 + bit_length(spare);
  } else {
    p = Int32_codec::decode(p, end, junctions);
    if (!p)
      corrupt(name);
    // Stored less two, the smallest count a chain can have, so a stored 0 means 2 junctions.
    junctions += 2;
  }
  // Each junction eid takes a byte at least: a count beyond the window is
  // damage, not a reason to allocate.
  if (junctions > end - p)
    corrupt(name);

  // 3. Brackets must pair, and the junctions must cover the elements.
  if (opens != closes)
    internal_error(name);
  // Without brackets or gaps a chain has one junction more than elements, and each bracket pair
  // lowers that by one. What the junctions still leave over are gaps: 5 elements with one pair and
  // 6 junctions give 6 - 1 + 1 - 5 = 1.
  const std::int64_t gaps = static_cast<std::int64_t>(junctions) - 1 +
                            static_cast<std::int64_t>(opens) - static_cast<std::int64_t>(codes);
  if (gaps < 0)
    internal_error(name);
  if (gaps > 0) {
    const std::size_t total = codes + static_cast<std::size_t>(gaps);
    const std::size_t mask_bytes = bytes_for_bits(total);
    if (static_cast<std::size_t>(end - p) < mask_bytes)
      corrupt(name);
    // The codes covered only the elements present, so the list is rebuilt with the gaps between
    // them. The mask has one bit for each final position: a set bit is a gap, a clear bit takes
    // the next element read.
    std::vector<Bracket_element> read(std::move(elements));
    elements.clear();
    elements.reserve(total);
    std::size_t taken = 0;
    for (std::size_t bit = 0; bit < total; ++bit) {
      if ((p[bit / 8] >> (bit % 8)) & 1) {
        elements.push_back({-1, false, false});
      } else {
        // Too few set bits in the mask would ask for more elements than were read; too many would
        // leave some over, which is checked after the loop.
        if (taken == read.size())
          internal_error(name);
        elements.push_back(read[taken++]);
      }
    }
    if (taken != read.size())
      internal_error(name);
    p += mask_bytes;
  }

  // 4 and 5. Element eids, then junction eids, each max-relative.
  std::int32_t largest = 0;
  for (Bracket_element& element : elements) {
    // Gaps have no eid in the record. -1 cannot be confused with a stored value, since Int32_codec
    // yields none below 0.
    if (element.eid_or_index == -1)
      continue;
    p = Int32_codec::decode(p, end, element.eid_or_index);
    if (!p)
      corrupt(name);
    largest = std::max(largest, element.eid_or_index);
  }
  // The rule of undo_max_relative, applied in place because the values sit inside structs and gaps
  // must stay out of it. Only after the loop above is the largest known.
  for (Bracket_element& element : elements)
    if (element.eid_or_index != -1 && element.eid_or_index < largest)
      element.eid_or_index = largest - element.eid_or_index;
  junction_eids.resize(static_cast<std::size_t>(junctions));
  for (std::int32_t& eid : junction_eids) {
    // The earlier test of the count came before the gap mask and the element eids used up bytes,
    // so each read is still checked against end.
    p = Int32_codec::decode(p, end, eid);
    if (!p)
      corrupt(name);
  }
  // Junction eids are relative to their own largest, not to that of the elements.
  undo_max_relative(junction_eids.data(), junction_eids.data() + junction_eids.size());
  return p;
}

} // namespace Memory_mapped_network_index
} // namespace Geodatabase
} // namespace Wexo_ostrel
