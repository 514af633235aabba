// The compact records of a network's index files and the small decoders
// that read them: variable-length integers, weight definitions and the
// packed weight record they lay out, historical traffic profiles, source
// object handles, junction adjacency lists with their restriction bits,
// turn records and edge chains.
//
// Decoders work on bytes already in memory (a mapped section or a scratch
// copy) and never read files. The files come from outside, so every
// decoder that walks a record is given the end of the bytes it may read and
// raises Transportation_network_corrupt_exception, named after itself,
// rather than read past them; codes and profile ids are checked against
// their tables for the same reason. Decoders hold only what initialize and
// the read context set, allocate nothing per call beyond the caller's
// output vectors, and serve one thread at a time.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace Wexo_ostrel {
namespace Geodatabase {
namespace Memory_mapped_network_index {

using Byte = std::uint8_t;

// Little-endian fixed-width values at any alignment.
template <typename T>
T load_le(const Byte* p)
{
  static_assert(sizeof(T) <= 8, "fixed-width values only");
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  // The stored order is the host's: one load.
  T host;
  std::memcpy(&host, p, sizeof(T));
  return host;
#endif
  std::uint64_t bits = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i)
    bits |= static_cast<std::uint64_t>(p[i]) << (8 * i);
  T value;
  if constexpr (sizeof(T) == 1) {
    const auto narrow = static_cast<std::uint8_t>(bits);
    std::memcpy(&value, &narrow, 1);
  } else if constexpr (sizeof(T) == 2) {
    const auto narrow = static_cast<std::uint16_t>(bits);
    std::memcpy(&value, &narrow, 2);
  } else if constexpr (sizeof(T) == 4) {
    const auto narrow = static_cast<std::uint32_t>(bits);
    std::memcpy(&value, &narrow, 4);
  } else {
    std::memcpy(&value, &bits, 8);
  }
  return value;
}

// Non-negative integers of 1 to 4 bytes, most significant byte first; the
// first byte's top bits give the length (0: 1 byte of 7 bits, 10: 2 bytes
// of 14 bits, 110: 3 bytes of 21 bits, 111: 4 bytes of 29 bits).
struct Int32_codec {
  // For bytes known to hold the whole value.
  static const Byte* decode(const Byte* p, std::int32_t& value);
  // Null when the value would run past end.
  static const Byte* decode(const Byte* p, const Byte* end, std::int32_t& value);
};

// 16-bit values of 12 mantissa and 4 exponent bits under a scale 2^power
// fixed by the largest value to hold; 0xFFFF is -1.0.
std::int32_t lossy_power(double max_value);
double decode_lossy(std::uint16_t stored, std::int32_t power);

// One weight (attribute) definition as the schema file stores it.
struct Weight_def {
  enum class Weight_type : std::int32_t {
    none = 0,
    boolean = 1,
    int32 = 2,
    float32 = 3,
    float64 = 4
  };
  enum class Compression_hint : std::int32_t {
    range = 0,
    coded = 1,
    low_precision = 2,
    discrete = 3
  };

  Weight_type type = Weight_type::none;
  Compression_hint compression_hint = Compression_hint::range;
  bool min_boolean_val = false;
  bool max_boolean_val = false;
  std::vector<std::int32_t> int32_vals;
  std::vector<float> float32_vals;
  std::vector<double> float64_vals;

  // From the size bytes of one schema byte vector. Invalid_argument_exception
  // "Weight_def::decode_type" for types 5 to 7 and for counts the bytes do
  // not hold.
  void decode(const Byte* bytes, std::size_t size);
};

// Where and how one weight's value sits in the fixed-size weight record of
// an element: a constant, one bit, a code in the packed bit area, or a
// value at a fixed byte offset.
class Weight_codec {
public:
  // The kinds from boolean on are read from the record, the constants
  // before them are not: readers rely on that order.
  enum class Storage_type : std::int32_t {
    none = 0,
    constant_boolean = 1,
    constant_int32 = 2,
    constant_float32 = 3,
    constant_float64 = 4,
    boolean = 5,
    byte = 6,
    int32 = 7,
    float32 = 8,
    float64 = 9,
    coded_int32 = 10,
    coded_float32 = 11,
    coded_float64 = 12,
    lossy_float64 = 13,
    discrete_float64 = 14
  };

  // One codec per definition, in order, and the record size. Coded
  // definitions without values and bounds lists shorter than two are
  // refused (Invalid_argument_exception "Weight_def::decode_type"), types
  // outside 0 to 4 too ("Weight_codec::populate_weight_codecs").
  static std::int32_t populate_weight_codecs(const std::vector<Weight_def>& definitions,
                                             std::vector<Weight_codec>& codecs);

  // Each reads the weight of its value type from an element's record.
  // Codes past their table raise Transportation_network_corrupt_exception
  // "Weight_codec::read_code".
  bool read_boolean(const Byte* record) const;
  std::int32_t read_int32(const Byte* record) const;
  float read_float(const Byte* record) const;
  double read_double(const Byte* record) const;

  Storage_type get_storage_type() const { return m_storage_type; }
  std::int32_t get_offset() const { return offset_; }
  std::int32_t get_shift() const { return shift_; }
  // Low byte, high byte.
  std::pair<Byte, Byte> get_mask() const { return {mask_low_, mask_high_}; }
  std::int32_t get_power() const { return power_; }

private:
  std::size_t read_code_(const Byte* record, std::size_t table_size) const;
  [[noreturn]] static void code_past_table_();

  Storage_type m_storage_type = Storage_type::none;
  union {
    bool boolean;
    std::int32_t int32;
    float float32;
    double float64;
  } constant_{};
  std::int32_t offset_ = -1;
  std::int32_t shift_ = -1;
  Byte mask_low_ = 0;
  Byte mask_high_ = 0;
  std::vector<std::int32_t> m_coded_int32_vals;
  std::vector<float> m_coded_float32_vals;
  std::vector<double> m_coded_float64_vals;
  double lossy_max_ = 0.0;
  std::int32_t power_ = 0;
  double scale_ = 1.0;
  double discrete_base_ = 0.0;
  double discrete_step_ = 1.0;
};

// Base travel times and profile ids of the historical traffic records.
class Historical_profile_codec {
public:
  // Invalid_argument_exception "Historical_profile_codec::initialize" for a
  // largest value of 0 or less or a largest id outside 0 to 32767.
  void initialize(double max_value, std::int32_t max_profile_id);
  // One record's base travel seconds (-1.0 for none) and the profile id of
  // a day of week (0 Sunday to 6); available is how many record bytes may
  // be read. Transportation_network_corrupt_exception
  // "Historical_profile_codec::decode" for a record shorter than its form
  // or an id above the largest; Invalid_argument_exception of that name for
  // a day outside 0 to 6.
  void decode(const Byte* record, std::size_t available, std::int32_t day_of_week,
              double& base_travel_seconds, std::int32_t& profile_id) const;
  std::int32_t get_max_profile_id() const { return m_max_profile_id; }
  std::int32_t get_power() const { return power_; }

private:
  double max_value_ = 0.0;
  std::int32_t power_ = 0;
  double scale_ = 1.0;
  std::int32_t m_max_profile_id = 0;
};

// Element type 0 junction, 1 edge, 2 turn; object ids first to last
// (last = first - 1 is an empty source).
struct Source_def {
  std::int32_t element_type = 0;
  std::int32_t first_object_id = 0;
  std::int32_t last_object_id = -1;
};

// Source object handles: the objects of all sources of one element type
// numbered densely in source order.
class Source_defs {
public:
  // Invalid_argument_exception "Source_defs::add_source" for bad ranges,
  // element types and handle overflow.
  void add_source(const Source_def& source);
  // False when the index or the object id is out of range.
  bool get_handle(std::int32_t source_index, std::int32_t object_id, std::int32_t& handle) const;
  // Both -1 when no source holds the handle.
  void get_source_object(std::int32_t element_type, std::int32_t handle, std::int32_t& source_index,
                         std::int32_t& object_id) const;
  const std::vector<Source_def>& get_sources() const { return m_sources; }
  // -1 for an element type without objects (or none of the three).
  std::int32_t get_max_handle(std::int32_t element_type) const
  {
    return element_type >= 0 && element_type < 3 ? max_handles_[element_type] : -1;
  }

private:
  std::int32_t max_handles_[3] = {-1, -1, -1};
  std::vector<Source_def> m_sources;
};

// A restriction mask as the (byte offset, byte mask) pairs of its non-zero
// bytes.
using Restriction_mask = std::vector<std::pair<std::size_t, Byte>>;

// Whether a record's flag bytes have any bit of the mask set.
inline bool hits(const Byte* flags, const Restriction_mask& mask)
{
  for (const auto& pair : mask)
    if ((flags[pair.first] & pair.second) != 0)
      return true;
  return false;
}

struct Jtopo_read_rec {
  std::int32_t adjacent_junction_eid = 0;
  std::int32_t adjacent_edge_eid = 0;
  bool at_from_junction = false;
  bool ends_edge_group = false;
  bool junction_restricted = false;
  bool edge_restricted = false;
};

// The adjacency list of one junction.
class Jtopo_rec_list_decoder {
public:
  void initialize(std::int32_t max_valence,
                  const std::vector<std::int32_t>& junction_restriction_ids,
                  const std::vector<std::int32_t>& edge_restriction_ids);
  // The restrictions in use; ids the schema does not list are returned.
  void set_read_context(const std::vector<std::int32_t>& junction_ids,
                        const std::vector<std::int32_t>& edge_ids,
                        std::vector<std::int32_t>& unmatched_junction_ids,
                        std::vector<std::int32_t>& unmatched_edge_ids);
  // The entries from p (the list must end before end) and the position
  // after the list. Internal_error_exception "Jtopo_rec_list_decoder::decode"
  // for more than max_valence entries, Transportation_network_corrupt_exception
  // of the same name for a list that runs past end.
  const Byte* decode(const Byte* p, const Byte* end, bool forward,
                     std::vector<Jtopo_read_rec>& out) const;

  // How many bytes past end the fast form may read.
  static constexpr std::ptrdiff_t slack = 16;
  // The same into out, which has room for capacity entries: the count, and
  // the position after the list in after. capacity is max_valence, or less
  // when a list of more entries could not fit before end (each takes 3
  // bytes at least). When the caller's buffer holds slack more bytes after
  // end, integers are read without bounds checks and only each entry's end
  // is checked against end; the answers and errors are those of the careful
  // form.
  std::size_t decode(const Byte* p, const Byte* end, bool slack_after_end, bool forward,
                     Jtopo_read_rec* out, std::size_t capacity, const Byte*& after) const;
  // The same with the eids left as stored (relative to the list's
  // largest), and the two largest: for callers that resolve each eid on
  // their own pass over the entries.
  std::size_t decode_stored(const Byte* p, const Byte* end, bool slack_after_end, bool forward,
                            Jtopo_read_rec* out, std::size_t capacity, const Byte*& after,
                            std::int32_t& largest_edge, std::int32_t& largest_junction) const;
  // The careful form (eids resolved) that also gives each entry's flag
  // bytes as one little-endian word in words, for a table that applies the
  // restrictions in use later (flag_word_masks). Needs flag_words_fit().
  std::size_t decode_with_flag_words(const Byte* p, const Byte* end, Jtopo_read_rec* out,
                                     std::uint32_t* words, std::size_t capacity,
                                     const Byte*& after) const;
  // Whether every entry's flag bytes fit one 32-bit word.
  bool flag_words_fit() const { return two_set_size_ <= 4 && one_set_size_ <= 4; }
  // The restrictions in use as masks over those words.
  struct Flag_word_masks {
    std::uint32_t junction = 0;
    std::uint32_t first_edge = 0;
    std::uint32_t second_edge = 0;
  };
  Flag_word_masks flag_word_masks() const;
  // A stored eid of a list whose largest is given.
  static std::int32_t resolve(std::int32_t stored, std::int32_t largest)
  {
    // Which entry holds the largest is anyone's guess: a select, not a branch.
    return stored < largest ? largest - stored : stored;
  }
  static void resolve(Jtopo_read_rec* out, std::size_t n, std::int32_t largest_edge,
                      std::int32_t largest_junction)
  {
    for (std::size_t k = 0; k < n; ++k) {
      out[k].adjacent_edge_eid = resolve(out[k].adjacent_edge_eid, largest_edge);
      out[k].adjacent_junction_eid = resolve(out[k].adjacent_junction_eid, largest_junction);
    }
  }

private:
  template <bool unchecked, bool with_words = false>
  std::size_t decode_(const Byte* p, const Byte* end, bool forward, Jtopo_read_rec* out,
                      std::size_t capacity, const Byte*& after, std::int32_t& largest_edge,
                      std::int32_t& largest_junction, std::uint32_t* words = nullptr) const;
  [[noreturn]] void too_many_entries_(std::size_t count) const;
  [[noreturn]] static void corrupt_();

  std::int32_t max_valence_ = 0;
  std::vector<std::int32_t> junction_ids_;
  std::vector<std::int32_t> edge_ids_;
  std::size_t junction_count_ = 0;
  std::size_t edge_count_ = 0;
  std::size_t junction_only_size_ = 1;
  std::size_t one_set_size_ = 1;
  std::size_t two_set_size_ = 1;
  Restriction_mask junction_mask_;
  Restriction_mask first_edge_mask_;
  Restriction_mask second_edge_mask_;
  bool restrictions_in_use_ = false;
  // By the flag byte's bits 3 and 4: two sets, junction bits only, one set.
  std::size_t flag_sizes_[4] = {1, 1, 1, 1};
};

struct Jturn_read_rec {
  std::int32_t turn_eid = 0;
  std::int32_t first_edge_index_or_eid = 0;
  std::int32_t last_edge_index = 0;
  bool is_2part = false;
  bool is_reverse = false;
  bool first_edge_along = false;
  bool is_restricted = false;
};

class Jturn_rec_decoder {
public:
  void initialize(const std::vector<std::int32_t>& turn_restriction_ids);
  void set_read_context(const std::vector<std::int32_t>& turn_ids,
                        std::vector<std::int32_t>& unmatched_turn_ids);
  // Transportation_network_corrupt_exception "Jturn_rec_decoder::decode"
  // for a record that runs past end.
  const Byte* decode(const Byte* p, const Byte* end, Jturn_read_rec& out) const;

private:
  std::vector<std::int32_t> restriction_ids_;
  std::size_t flag_size_ = 1;
  Restriction_mask mask_;
};

struct Edge_chain_base {
  struct Bracket_element {
    std::int32_t eid_or_index = 0;
    bool is_open_bracket = false;
    bool is_close_bracket = false;
    bool operator==(const Bracket_element& other) const
    {
      return eid_or_index == other.eid_or_index && is_open_bracket == other.is_open_bracket &&
             is_close_bracket == other.is_close_bracket;
    }
  };
};

class Edge_chain_decoder : public Edge_chain_base {
public:
  // The elements (gaps as -1) and junction eids of the chain record at
  // record (its handle first), read within [record, end); returns where the
  // positions start. Internal_error_exception "Edge_chain_decoder::decode"
  // for unbalanced brackets, too few junctions or a gap mask that does not
  // match; Transportation_network_corrupt_exception of the same name for a
  // record that runs past end.
  static const Byte* decode(const Byte* record, const Byte* end,
                            std::vector<Bracket_element>& elements,
                            std::vector<std::int32_t>& junction_eids);
};

// The hot decoders are inline: route searches call them per adjacency.
inline const Byte* Int32_codec::decode(const Byte* p, std::int32_t& value)
{
  const Byte b0 = p[0];
  if ((b0 & 0x80) == 0) {
    value = b0;
    return p + 1;
  }
  if ((b0 & 0x40) == 0) {
    value = (b0 & 0x3F) << 8 | p[1];
    return p + 2;
  }
  if ((b0 & 0x20) == 0) {
    value = (b0 & 0x1F) << 16 | p[1] << 8 | p[2];
    return p + 3;
  }
  value = (b0 & 0x1F) << 24 | p[1] << 16 | p[2] << 8 | p[3];
  return p + 4;
}

inline const Byte* Int32_codec::decode(const Byte* p, const Byte* end, std::int32_t& value)
{
  if (p >= end)
    return nullptr;
  const Byte b0 = p[0];
  const std::ptrdiff_t length = (b0 & 0x80) == 0   ? 1
                                : (b0 & 0x40) == 0 ? 2
                                : (b0 & 0x20) == 0 ? 3
                                                   : 4;
  if (end - p < length)
    return nullptr;
  return decode(p, value);
}

template <bool unchecked, bool with_words>
inline std::size_t Jtopo_rec_list_decoder::decode_(const Byte* p, const Byte* end, bool forward,
                                                   Jtopo_read_rec* out, std::size_t capacity,
                                                   const Byte*& after, std::int32_t& largest_edge,
                                                   std::int32_t& largest_junction,
                                                   std::uint32_t* words) const
{
  // Held in locals: the stores to out would otherwise reload them.
  const std::size_t sizes[4] = {flag_sizes_[0], flag_sizes_[1], flag_sizes_[2], flag_sizes_[3]};
  const bool restricted = restrictions_in_use_;
  std::size_t n = 0;
  std::int32_t top_junction = 0;
  std::int32_t top_edge = 0;
  for (;;) {
    if (n >= capacity)
      too_many_entries_(n);
    Jtopo_read_rec& entry = out[n++];
    if constexpr (unchecked) {
      // Both integers end by p + 8, inside the slack even when the list is
      // damaged; the flag check below finds any overrun.
      p = Int32_codec::decode(p, entry.adjacent_edge_eid);
      p = Int32_codec::decode(p, entry.adjacent_junction_eid);
    } else {
      p = Int32_codec::decode(p, end, entry.adjacent_edge_eid);
      if (p)
        p = Int32_codec::decode(p, end, entry.adjacent_junction_eid);
      if (!p || p >= end)
        corrupt_();
    }
    const Byte flags = p[0];
    const std::size_t size = sizes[(flags >> 3) & 0x03];
    if (end - p < static_cast<std::ptrdiff_t>(size))
      corrupt_();
    top_edge = std::max(top_edge, entry.adjacent_edge_eid);
    top_junction = std::max(top_junction, entry.adjacent_junction_eid);
    entry.at_from_junction = (flags & 0x01) != 0;
    entry.ends_edge_group = (flags & 0x02) != 0;
    entry.junction_restricted = false;
    entry.edge_restricted = false;
    if (restricted) {
      const Restriction_mask* edge_mask = nullptr;
      if ((flags & 0x08) == 0)
        edge_mask = (flags & 0x10) != 0 || forward ? &first_edge_mask_ : &second_edge_mask_;
      entry.junction_restricted = hits(p, junction_mask_);
      entry.edge_restricted = edge_mask != nullptr && hits(p, *edge_mask);
    }
    if constexpr (with_words) {
      std::uint32_t word = 0;
      for (std::size_t b = 0; b < size && b < 4; ++b)
        word |= static_cast<std::uint32_t>(p[b]) << (8 * b);
      words[n - 1] = word;
    }
    p += size;
    if (flags & 0x04)
      break;
  }
  largest_edge = top_edge;
  largest_junction = top_junction;
  after = p;
  return n;
}

inline std::size_t Jtopo_rec_list_decoder::decode_stored(const Byte* p, const Byte* end,
                                                         bool slack_after_end, bool forward,
                                                         Jtopo_read_rec* out, std::size_t capacity,
                                                         const Byte*& after,
                                                         std::int32_t& largest_edge,
                                                         std::int32_t& largest_junction) const
{
  return slack_after_end
             ? decode_<true>(p, end, forward, out, capacity, after, largest_edge, largest_junction)
             : decode_<false>(p, end, forward, out, capacity, after, largest_edge,
                              largest_junction);
}

inline std::size_t Jtopo_rec_list_decoder::decode_with_flag_words(const Byte* p, const Byte* end,
                                                                  Jtopo_read_rec* out,
                                                                  std::uint32_t* words,
                                                                  std::size_t capacity,
                                                                  const Byte*& after) const
{
  std::int32_t largest_edge = 0, largest_junction = 0;
  const std::size_t n = decode_<false, true>(p, end, true, out, capacity, after, largest_edge,
                                             largest_junction, words);
  resolve(out, n, largest_edge, largest_junction);
  return n;
}

inline std::size_t Jtopo_rec_list_decoder::decode(const Byte* p, const Byte* end,
                                                  bool slack_after_end, bool forward,
                                                  Jtopo_read_rec* out, std::size_t capacity,
                                                  const Byte*& after) const
{
  std::int32_t largest_edge = 0, largest_junction = 0;
  const std::size_t n = decode_stored(p, end, slack_after_end, forward, out, capacity, after,
                                      largest_edge, largest_junction);
  resolve(out, n, largest_edge, largest_junction);
  return n;
}

inline std::size_t Weight_codec::read_code_(const Byte* record, std::size_t table_size) const
{
  std::size_t code = static_cast<std::size_t>((record[offset_] & mask_low_) >> shift_);
  if (mask_high_ != 0)
    code += static_cast<std::size_t>(record[offset_ + 1] & mask_high_) << (8 - shift_);
  // A width of w bits codes up to 2^w - 1; tables need not fill it.
  if (code >= table_size)
    code_past_table_();
  return code;
}

inline bool Weight_codec::read_boolean(const Byte* record) const
{
  if (m_storage_type == Storage_type::constant_boolean)
    return constant_.boolean;
  return (record[offset_] & mask_low_) != 0;
}

inline std::int32_t Weight_codec::read_int32(const Byte* record) const
{
  switch (m_storage_type) {
  case Storage_type::constant_int32:
    return constant_.int32;
  case Storage_type::int32:
    return load_le<std::int32_t>(record + offset_);
  case Storage_type::byte:
    return record[offset_];
  default:
    return m_coded_int32_vals[read_code_(record, m_coded_int32_vals.size())];
  }
}

inline float Weight_codec::read_float(const Byte* record) const
{
  switch (m_storage_type) {
  case Storage_type::constant_float32:
    return constant_.float32;
  case Storage_type::float32:
    return load_le<float>(record + offset_);
  default:
    return m_coded_float32_vals[read_code_(record, m_coded_float32_vals.size())];
  }
}

inline double Weight_codec::read_double(const Byte* record) const
{
  // Costs are mostly plain doubles: that case is tried first.
  if (m_storage_type == Storage_type::float64)
    return load_le<double>(record + offset_);
  switch (m_storage_type) {
  case Storage_type::constant_float64:
    return constant_.float64;
  case Storage_type::coded_float64:
    return m_coded_float64_vals[read_code_(record, m_coded_float64_vals.size())];
  case Storage_type::lossy_float64:
    return decode_lossy(load_le<std::uint16_t>(record + offset_), power_);
  default:
    return discrete_base_ + load_le<std::uint16_t>(record + offset_) * discrete_step_;
  }
}

// Replaces every value below the list's largest m by m - value.
void undo_max_relative(std::int32_t* begin, std::int32_t* end);

} // namespace Memory_mapped_network_index
} // namespace Geodatabase
} // namespace Wexo_ostrel
