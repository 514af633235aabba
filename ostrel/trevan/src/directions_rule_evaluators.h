// The leaf nodes of a compiled directions rule: fact checks;
// value checks over an accessor that reads one evaluator at a record; key
// checks over the judged recognition result's extras; the turn-angle sum
// and the source-type check. Each answers for a span F..T of records.
#pragma once

#include "directions_rule.h"
#include "recognition_data.h"
#include "recognition_result.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <utility>

namespace Wexo_ostrel {
namespace Trevan {
namespace Details {
namespace Rule_nodes {

using Node = std::unique_ptr<Directions_rule::Evaluator_base>;
using Context = Directions_rule::Context;
using Data_evaluator = Recognition_data::Evaluator_base;

// "@Name": the fact over the whole span.
class Fact_evaluator : public Directions_rule::Evaluator_base {
public:
  explicit Fact_evaluator(const Data_evaluator& evaluator) : evaluator_(evaluator) {}
  const Data_evaluator& evaluator() const { return evaluator_; }
  bool evaluate(const Context& c) const override
  {
    return evaluator_.get_fact(c.from_index, c.to_index);
  }

private:
  const Data_evaluator& evaluator_;
};

// "checkFact(Name)": the fact between the span's first record and the next.
class Check_fact_evaluator : public Directions_rule::Evaluator_base {
public:
  explicit Check_fact_evaluator(const Data_evaluator& evaluator) : evaluator_(evaluator) {}
  const Data_evaluator& evaluator() const { return evaluator_; }
  bool evaluate(const Context& c) const override
  {
    return evaluator_.get_fact(c.from_index, c.from_index + 1);
  }

private:
  const Data_evaluator& evaluator_;
};

// Record accessors: one evaluator's value at a record.
template <class Value>
class Access_edge {
public:
  using Value_type = Value;
  explicit Access_edge(const Data_evaluator& evaluator) : evaluator_(evaluator) {}
  const Data_evaluator& evaluator() const { return evaluator_; }
  Value get_value(std::int32_t record) const
  {
    Value value{};
    evaluator_.get_edge_info(record, value);
    return value;
  }

private:
  const Data_evaluator& evaluator_;
};
using Access_integer = Access_edge<std::int32_t>;
using Access_string = Access_edge<std::string>;

// Road classes read as integers and compare as numbers.
class Access_road_class : public Access_integer {
public:
  using Access_integer::Access_integer;
};

// Doubles compare as whole numbers: a turn angle of 2.7 is 2.
class Access_double {
public:
  using Value_type = double;
  explicit Access_double(const Data_evaluator& evaluator) : evaluator_(evaluator) {}
  double get_value(std::int32_t record) const
  {
    double value = 0.0;
    evaluator_.get_edge_info(record, value);
    const double whole = std::trunc(value);
    constexpr double low = std::numeric_limits<std::int32_t>::min();
    constexpr double high = std::numeric_limits<std::int32_t>::max();
    if (std::isnan(whole))
      return 0.0;
    return whole < low ? low : whole > high ? high : whole;
  }

private:
  const Data_evaluator& evaluator_;
};

template <class Access>
class Check_value_evaluator : public Directions_rule::Evaluator_base {
public:
  using Value = typename Access::Value_type;
  Check_value_evaluator(Access access, Value value) : access_(access), value_(std::move(value)) {}
  const Access& access() const { return access_; }
  const Value& value() const { return value_; }
  bool evaluate(const Context& c) const override { return access_.get_value(c.to_index) == value_; }

private:
  Access access_;
  Value value_;
};

template <class Access>
class Check_range_evaluator : public Directions_rule::Evaluator_base {
public:
  using Value = typename Access::Value_type;
  Check_range_evaluator(Access access, Value minimum, Value maximum)
      : access_(access), minimum_(std::move(minimum)), maximum_(std::move(maximum))
  {
  }
  bool evaluate(const Context& c) const override
  {
    const Value value = access_.get_value(c.to_index);
    return minimum_ <= value && value <= maximum_;
  }

private:
  Access access_;
  Value minimum_;
  Value maximum_;
};

template <class Access>
class Changed_evaluator : public Directions_rule::Evaluator_base {
public:
  explicit Changed_evaluator(Access access) : access_(access) {}
  bool evaluate(const Context& c) const override
  {
    const auto from = access_.get_value(c.from_index);
    return from != access_.get_value(c.to_index);
  }

private:
  Access access_;
};

// The second record is read only when the first one holds the value.
template <class Access>
class Changed_from_evaluator : public Directions_rule::Evaluator_base {
public:
  using Value = typename Access::Value_type;
  Changed_from_evaluator(Access access, Value value) : access_(access), value_(std::move(value)) {}
  bool evaluate(const Context& c) const override
  {
    return access_.get_value(c.from_index) == value_ && access_.get_value(c.to_index) != value_;
  }

private:
  Access access_;
  Value value_;
};

template <class Access>
class Changed_to_evaluator : public Directions_rule::Evaluator_base {
public:
  using Value = typename Access::Value_type;
  Changed_to_evaluator(Access access, Value value) : access_(access), value_(std::move(value)) {}
  bool evaluate(const Context& c) const override
  {
    return access_.get_value(c.to_index) == value_ && access_.get_value(c.from_index) != value_;
  }

private:
  Access access_;
  Value value_;
};

// Result accessors: an integer extra (0 when the result has none, so no
// bit is set), or whether an extra is there at all.
template <Recognition_result::Extra_data_type Type>
struct Access_result_bits {
  using Value_type = int;
  int get_value(const Recognition_result& result) const
  {
    int value = 0;
    result.get_extra(Type, value);
    return value;
  }
};
template <Recognition_result::Extra_data_type Type>
struct Access_result_presence {
  using Value_type = bool;
  bool get_value(const Recognition_result& result) const
  {
    int ignored = 0;
    return result.get_extra(Type, ignored);
  }
};
using Access_stop_info = Access_result_bits<Recognition_result::Extra_data_type::stop_info>;
using Access_department_type =
    Access_result_bits<Recognition_result::Extra_data_type::department_type>;
using Access_recognition_result_last_road =
    Access_result_presence<Recognition_result::Extra_data_type::last_road_record>;
using Access_recognition_result_destination =
    Access_result_presence<Recognition_result::Extra_data_type::destination_record>;

template <class Access>
class Check_key_evaluator : public Directions_rule::Evaluator_base {
public:
  using Value = typename Access::Value_type;
  explicit Check_key_evaluator(Value expected) : expected_(expected) {}
  bool evaluate(const Context& c) const override
  {
    if (!c.has_recognition_result())
      return false;
    const Value value = Access().get_value(*c.recognition_result);
    return (value & expected_) == expected_;
  }

private:
  Value expected_;
};

// The angle turned from the end of the span's first record to the start
// of its last, in [min, max] degrees; where the path goes on for two more
// records, also with the turns into and along the first record and into
// the next one added.
class Check_turn_angle : public Directions_rule::Evaluator_base {
public:
  Check_turn_angle(const Data_evaluator& turn_angle, const Data_evaluator& curve_angle,
                   const Data_evaluator& records_count, double minimum, double maximum);
  bool evaluate(const Context& c) const override;

private:
  double turn_(std::int32_t record) const;
  double curve_(std::int32_t record) const;
  static double normalize_angle_(double angle);

  const Data_evaluator& turn_angle_;
  const Data_evaluator& curve_angle_;
  std::int32_t records_count_ = 0;
  double minimum_;
  double maximum_;
};

// The kind of source of the road at the span's last record, from its
// road class.
class Check_source : public Directions_rule::Evaluator_base {
public:
  Check_source(const Data_evaluator& road_class, Recognition_data::Source_type type)
      : road_class_(road_class), type_(type)
  {
  }
  bool evaluate(const Context& c) const override;

private:
  const Data_evaluator& road_class_;
  Recognition_data::Source_type type_;
};

} // namespace Rule_nodes
} // namespace Details
} // namespace Trevan
} // namespace Wexo_ostrel
