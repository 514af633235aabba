// Datum transformations between geographic coordinate systems: one engine
// transformation applied forwards or inverted, and ordered chains of them.
// A chain taken by a projection transformation is frozen: cached
// transformations share it, so it can no longer be changed.
#pragma once

#include <memory>
#include <string>

namespace Wexo_ostrel {
namespace Geometry {

class Geographic_transformation {
public:
  virtual ~Geographic_transformation() = default;
  virtual int get_ID() const = 0;
  virtual int get_latest_ID() const = 0;
  virtual int get_old_ID() const = 0;
  virtual std::string get_text() const = 0;
  virtual std::shared_ptr<Geographic_transformation> get_inverse() const = 0;
  virtual int get_hash_code() const = 0;
  virtual bool equals(const Geographic_transformation& other) const = 0;
  virtual bool is_inverted() const = 0;

  // Invalid_argument_exception "ID <= 0" or "!geog_tran".
  static std::shared_ptr<Geographic_transformation> create(int id, bool inverse);
  // Invalid_argument_exception "text.size() == 0" or "!geog_tran".
  static std::shared_ptr<Geographic_transformation> create(const std::string& text, bool inverse);
};

class Composite_geographic_transformation {
public:
  virtual ~Composite_geographic_transformation() = default;
  virtual int count() const = 0;
  // index 0..count-1, else Invalid_argument_exception.
  virtual std::shared_ptr<Geographic_transformation> get_geog_tran(int index) const = 0;
  // Invalid_call_exception when frozen, Invalid_argument_exception for a bad index.
  virtual void set_geog_tran(int index, const std::shared_ptr<Geographic_transformation>& step) = 0;
  // add, clear and remove throw Invalid_call_exception when frozen.
  virtual void add(const std::shared_ptr<Geographic_transformation>& step) = 0;
  virtual void clear() = 0;
  virtual void remove(int index) = 0;
  // Inverse steps in reverse order, not frozen.
  virtual std::shared_ptr<Composite_geographic_transformation> get_inverse() const = 0;
  virtual bool equals(const Composite_geographic_transformation& other) const = 0;
  virtual int get_hash_code() const = 0;
  virtual bool is_frozen() const = 0;

  static std::shared_ptr<Composite_geographic_transformation> create();
  static std::shared_ptr<Composite_geographic_transformation> create(int id, bool inverse);
  static std::shared_ptr<Composite_geographic_transformation> create(const std::string& text,
                                                                     bool inverse);
};

} // namespace Geometry
} // namespace Wexo_ostrel
