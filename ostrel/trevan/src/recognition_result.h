// One maneuver or event that a recognizer found on a route part: where it
// starts and ends along the records, what kind of result it is, which
// recognizer made it, the angles and time measured there, and an open set
// of typed extra values (the record of the road, the stop, the fork side)
// that later stages and the text tokens read by key.
//
// Results are made on the heap and held through unique pointers in one
// list per record of the route part; they are never copied. A result and
// its store belong to one directions run on one thread; either may be
// freed on another thread.
#pragma once

#include "directions_configuration.h"
#include "common/block_pool.h"

#include "common/date_time.h"

#include "trevan/route_settings.h"

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace Wexo_ostrel {
namespace Trevan {

class Recognition_result {
public:
  // A place along the records: a record and where on it (0.0 its start,
  // 1.0 its end). Places compare as the single number record + position,
  // so the end of one record is the start of the next.
  class Position {
  public:
    static constexpr double s_feature_begin = 0.0;
    static constexpr double s_feature_end = 1.0;

    Position() = default;
    Position(int record, double position) : record_index(record), feature_position(position) {}

    bool operator<(const Position& other) const { return value_() < other.value_(); }
    bool operator>(const Position& other) const { return value_() > other.value_(); }
    // The negations of > and <, so with a NaN both hold.
    bool operator<=(const Position& other) const { return !(*this > other); }
    bool operator>=(const Position& other) const { return !(*this < other); }
    bool operator==(const Position& other) const { return value_() == other.value_(); }
    bool operator!=(const Position& other) const { return !(*this == other); }

    int record_index = -1;
    double feature_position = s_feature_begin;

  private:
    double value_() const { return static_cast<double>(record_index) + feature_position; }
  };

  // 6 and 7 are not made; they keep the order between route_end and
  // depart_start.
  enum class Result_type : std::int32_t {
    none = 0,
    route_start = 1,
    stop_arrive = 2,
    door_passage = 3,
    stop_depart = 4,
    route_end = 5,
    depart_start = 8,
    depart_continue = 9,
    maneuver = 10,
    event = 11
  };

  // The kind of recognizer that made a result, kept as the extra value
  // recognizer_type; no recognizer is 0.
  enum class Recognizer_type : std::int32_t {
    none = 0,
    depart = 1,
    fork = 2,
    double_turn = 3,
    elevation = 4,
    restriction = 5,
    rule_based = 6,
    sequence = 7,
    stop = 8,
    uturn = 9,
    time_zone = 10,
    landmarks_guidance = 11,
    landmarks_passage = 12,
    door_transition = 13,
    turning_arc = 14
  };

  enum class Fork_side : std::int32_t { none = 0, left = 1, right = 2, center = 3 };
  enum class Elevation_course : std::int32_t { level = 0, up = 1, down = 2 };
  enum class Door_transition_type : std::int32_t { none = 0, enter = 1, exit = 2, pass = 3 };
  enum class Landmark_position : std::int32_t {
    none = 0,
    side_left = 1,
    side_right = 2,
    near_corner_left = 3,
    near_corner_right = 4,
    far_corner_left = 5,
    far_corner_right = 6
  };
  // Single bits: one stop combines them (the route's first stop is a
  // header and a departure).
  enum class Stop_type : std::int32_t { none = 0, header = 1, depart = 2, footer = 4, arrive = 8 };
  enum class Department_type : std::int32_t { none = 0, start = 1, continuation = 2 };

  // The keys of the extra values; 1 is not used. Each key is always
  // written with the same kind (int unless noted).
  enum class Extra_data_type : std::int32_t {
    fork_side = 0,
    junction_record = 2,
    sequence_end_record = 3,
    road_record = 4,
    restriction_name = 5, // text
    second_turn_record = 6,
    door_transition = 7,
    road_class = 8,
    turning_arc = 9,
    destination_record = 10,
    elevation = 11,
    elevation_course = 12,
    last_road_record = 13,
    keyed_string_id = 14, // text
    stop_index = 15,
    stop_info = 16,
    stop_side = 17,
    azimuth = 18, // double
    beginning_record = 19,
    second_turn_angle = 20, // double
    landmark_position = 21,
    landmark_id = 22,
    landmark_text = 23, // text
    landmark_name = 24, // text
    recognizer_type = 25,
    department_type = 26
  };

  // Values of four kinds by key. A key keeps the kind of its first value;
  // values are overwritten in place and never removed.
  class Extra_data {
  public:
    // Defined apart, so that making a store (value-initialised by
    // make_unique) does not clear its unused room first.
    Extra_data();

    // For int, long long, double and std::string. Setting a key held
    // under another kind is a programming error (asserted). Inline, as
    // the result's own reads and writes: recognizers write a few values
    // into nearly every result they make.
    template <class T>
    void set(Extra_data_type key, T value)
    {
      Slot* slot = find_(key);
      if (!slot) {
        slot = m_count < s_inline_keys ? &m_slots[m_count++] : &m_more_slots.emplace_back();
        slot->key = key;
        slot->kind = kind_of_<T>();
        if constexpr (std::is_same_v<T, std::string>) {
          slot->value.text = static_cast<std::uint32_t>(m_texts.size());
          m_texts.push_back(std::move(value));
        } else {
          value_of_<T>(*slot) = value;
        }
        return;
      }
      // No caller changes the kind of a key: the kind of a key's first
      // value is the one every reader uses.
      assert(slot->kind == kind_of_<T>());
      if constexpr (std::is_same_v<T, std::string>)
        m_texts[slot->value.text] = std::move(value);
      else
        value_of_<T>(*slot) = value;
    }
    // False, leaving value as it was, when the key is absent or held
    // under another kind.
    template <class T>
    bool get(Extra_data_type key, T& value) const
    {
      const Slot* slot = const_cast<Extra_data*>(this)->find_(key);
      if (!slot || slot->kind != kind_of_<T>())
        return false;
      if constexpr (std::is_same_v<T, std::string>)
        value = m_texts[slot->value.text];
      else
        value = value_of_<T>(*slot);
      return true;
    }

    // From the results' block pool (see Recognition_result).
    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size) noexcept;

    // Ends a store: one made in its result's own room is only destroyed,
    // any other is freed as well.
    struct Release {
      void operator()(Extra_data* store) const noexcept
      {
        if (store->m_in_result)
          store->~Extra_data();
        else
          delete store;
      }
    };

  private:
    friend class Recognition_result;
    struct In_result {};
    // A store in its result's room (see Recognition_result::set_extra).
    explicit Extra_data(In_result) : m_in_result(true) {}

    enum class Kind : std::uint8_t { int32 = 0, int64 = 1, real = 2, text = 3 };
    // One key and its value; a text is an index into m_texts.
    struct Slot {
      Extra_data_type key;
      Kind kind;
      union {
        std::int32_t int32;
        long long int64;
        double real;
        std::uint32_t text;
      } value;
    };

    template <class T>
    static constexpr Kind kind_of_()
    {
      static_assert(std::is_same_v<T, std::int32_t> || std::is_same_v<T, long long> ||
                        std::is_same_v<T, double> || std::is_same_v<T, std::string>,
                    "an extra value is an int, a long long, a double or a text");
      if constexpr (std::is_same_v<T, std::int32_t>)
        return Kind::int32;
      else if constexpr (std::is_same_v<T, long long>)
        return Kind::int64;
      else if constexpr (std::is_same_v<T, double>)
        return Kind::real;
      else
        return Kind::text;
    }
    // The slot's value of the kind T (the caller has checked the kind);
    // S is Slot, const or not.
    template <class T, class S>
    static auto& value_of_(S& slot)
    {
      if constexpr (std::is_same_v<T, std::int32_t>)
        return slot.value.int32;
      else if constexpr (std::is_same_v<T, long long>)
        return slot.value.int64;
      else
        return slot.value.real;
    }
    Slot* find_(Extra_data_type key)
    {
      for (std::size_t i = 0; i < m_count; ++i)
        if (m_slots[i].key == key)
          return &m_slots[i];
      if (m_count == s_inline_keys)
        for (Slot& slot : m_more_slots)
          if (slot.key == key)
            return &slot;
      return nullptr;
    }

    // A result carries a handful of keys, so a list searched from the
    // front beats an ordered index, and the usual count is held in the
    // store itself: a result's keys cost no allocation of their own. The
    // first keys fill a plain array (only its first m_count slots are
    // ever read, so a new store leaves it as it is), any further ones go
    // to a list of their own.
    static constexpr std::size_t s_inline_keys = 6;
    std::array<Slot, s_inline_keys> m_slots;
    std::size_t m_count = 0;
    std::vector<Slot> m_more_slots;
    // Texts are rare (restriction and landmark names).
    std::vector<std::string> m_texts;
    bool m_in_result = false;
  };

  // The identifier of the empty name, naming no recognizer or result (the
  // hash's starting value, which an empty name leaves as it is).
  static constexpr std::uint32_t s_none_id = 2166136261u;

  // The identifier of a recognizer or result name (a style's id text):
  // one fixed 32-bit hash of the name's bytes, which the recognizers, the
  // conflict rules and the instruction evaluators all compare.
  static constexpr std::uint32_t make_id(const char* name, std::size_t size)
  {
    // FNV-1a: fixed across builds and platforms, unlike std::hash.
    std::uint32_t hash = s_none_id;
    for (std::size_t i = 0; i < size; ++i) {
      hash ^= static_cast<unsigned char>(name[i]);
      hash *= 16777619u;
    }
    return hash;
  }
  static std::uint32_t make_id(const std::string& name)
  {
    return make_id(name.data(), name.size());
  }

  // Both positions (0, 0.0), no extra values, angles 0.0, default time.
  explicit Recognition_result(std::uint32_t id = s_none_id, Result_type type = Result_type::none)
      : recognizer_id(id), result_type(type)
  {
  }
  Recognition_result(const Recognition_result&) = delete;
  Recognition_result& operator=(const Recognition_result&) = delete;
  // A route part makes a result at nearly every record and drops them
  // all together when its directions are done: results and their stores
  // come from a per-thread list of freed blocks, so that making one costs
  // no general allocation once a route part has been through.
  // Inline: a call less for each of them.
  static void* operator new(std::size_t size) { return Common::Block_pool::take(size); }
  static void operator delete(void* block, std::size_t size) noexcept
  {
    Common::Block_pool::give(block, size);
  }

  // No check of order.
  void set_position(const Position& from_position, const Position& to_position)
  {
    from = from_position;
    to = to_position;
  }

  void set_extra(Extra_data_type key, int value) { extra_store_().set(key, value); }
  void set_extra(Extra_data_type key, long long value) { extra_store_().set(key, value); }
  void set_extra(Extra_data_type key, double value) { extra_store_().set(key, value); }
  void set_extra(Extra_data_type key, std::string value)
  {
    extra_store_().set(key, std::move(value));
  }
  // Whether the key holds a value of the output's kind; the output is
  // written only then. The only test of a key's presence.
  bool get_extra(Extra_data_type key, int& value) const { return load_(key, value); }
  bool get_extra(Extra_data_type key, long long& value) const { return load_(key, value); }
  bool get_extra(Extra_data_type key, double& value) const { return load_(key, value); }
  bool get_extra(Extra_data_type key, std::string& value) const { return load_(key, value); }

private:
  // Where the store of extra values is made at the first set_extra: a
  // result carries a few keys, and a store of its own would cost a block
  // taken and given back per result. Declared before extra_data, so that
  // the room outlives the store.
  alignas(Extra_data) unsigned char m_extra_room[sizeof(Extra_data)];
  // The store, made in the room when there is none.
  Extra_data& extra_store_()
  {
    if (!extra_data)
      make_extra_store_();
    return *extra_data;
  }
  void make_extra_store_()
  {
    // The class's own operator new would take a block: this one is made
    // in place.
    extra_data.reset(::new (static_cast<void*>(m_extra_room)) Extra_data(Extra_data::In_result{}));
  }
  template <class T>
  bool load_(Extra_data_type key, T& value) const
  {
    return extra_data && extra_data->get(key, value);
  }

public:
  std::uint32_t recognizer_id;
  Position from{0, Position::s_feature_begin};
  Position to{0, Position::s_feature_begin};
  // Null until the first set_extra; then the store in the result's room.
  std::unique_ptr<Extra_data, Extra_data::Release> extra_data;
  std::string string_id;
  Route_result::Direction_maneuver_type maneuver_type =
      Route_result::Direction_maneuver_type::unknown;
  Directions_configuration::Instruction_type instruction_type{};
  // Set by the constructor only.
  const Result_type result_type;
  double turn_angle = 0.0;
  double depart_bearing_angle = 0.0;
  Common::Date_time local_arrive_time;
};

// The results recognized at one record; their buffers come from the
// result blocks as the results do.
using Result_list = std::vector<std::unique_ptr<Recognition_result>,
                                Common::Block_pool_allocator<std::unique_ptr<Recognition_result>>>;

// The results of one route part: entry i holds those recognized at
// record i.
using Recognition_results = std::vector<Result_list>;

} // namespace Trevan
} // namespace Wexo_ostrel
