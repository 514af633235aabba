// The private record behind the small REST value classes. A value owns its
// record outright: copying a value copies the record, moving hands it over
// and leaves the source without one, which then reads as the defaults.
// The special members of a value using it are defined where the record's
// type is complete.
#pragma once

#include <memory>

namespace Gavlin {

template <class Record>
class Value_record {
public:
  Value_record() : record_(std::make_shared<Record>()) {}
  Value_record(const Value_record& other) : record_(fresh(other)) {}
  Value_record(Value_record&& other) noexcept = default;
  Value_record& operator=(const Value_record& other)
  {
    if (this != &other)
      record_ = fresh(other);
    return *this;
  }
  Value_record& operator=(Value_record&& other) noexcept = default;
  ~Value_record() = default;

  bool has_record() const { return static_cast<bool>(record_); }
  // The record, or the defaults when a move took it.
  const Record& read() const { return record_ ? *record_ : defaults(); }
  // The record, made again when a move took it.
  Record& write()
  {
    if (!record_)
      record_ = std::make_shared<Record>();
    return *record_;
  }

private:
  static const Record& defaults()
  {
    static const Record record;
    return record;
  }
  static std::shared_ptr<Record> fresh(const Value_record& other) { return std::make_shared<Record>(other.read()); }

  std::shared_ptr<Record> record_;
};

} // namespace Gavlin
