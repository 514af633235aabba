// The expression nodes of a locator configuration: values computed on
// demand for the candidate at hand from the text under test, a record
// field, the record's geometry, a constant, a component property, a named
// search or a plugin call. A value keeps no candidate data; it asks the
// host it is bound to.
#pragma once

#include "engine/plugins/plugin_method.h"
#include "geocoding/variant.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Geocoding {

class Virtual_value_host_base;

class Virtual_value_host_client {
public:
  virtual ~Virtual_value_host_client() = default;
  virtual void set_host(Virtual_value_host_base* host) { host_ = host; }
  virtual Virtual_value_host_base* get_host() const { return host_; }

protected:
  Virtual_value_host_client() = default;
  Virtual_value_host_client(const Virtual_value_host_client&) = default;
  Virtual_value_host_client& operator=(const Virtual_value_host_client&) = default;

private:
  Virtual_value_host_base* host_ = nullptr;
};

class Virtual_value : public Virtual_value_host_client {
public:
  // Both forms return true when a value was produced. The text form is the
  // Variant's own text ("Variant casting issue" for pointer kinds).
  virtual bool get_value(Variant& v) = 0;
  // The stored value behind the node, not evaluated; empty unless the kind
  // keeps one.
  virtual const Variant& get_value_ex() const;
  virtual bool get_value(std::wstring& t) = 0;
  // The value as the arithmetic folds count it, a failed evaluation as
  // empty (0); scratch may be used to evaluate into.
  virtual Numeric_value read_number(Variant& scratch);
  virtual Virtual_value* clone() const = 0;
};

template <typename T>
class Virtual_value_impl : public Virtual_value {
public:
  Virtual_value* clone() const override { return new T(static_cast<const T&>(*this)); }
};

// The text under test, or the point of a reverse search.
class Virtual_value_input final : public Virtual_value_impl<Virtual_value_input> {
public:
  bool get_value(Variant& v) override;
  const Variant& get_value_ex() const override;
  bool get_value(std::wstring& t) override;
};

// A field of the bound record, by its zero-based number.
class Virtual_value_db final : public Virtual_value_impl<Virtual_value_db> {
public:
  explicit Virtual_value_db(std::uint32_t field) : field_(field) {}
  bool get_value(Variant& v) override;
  bool get_value(std::wstring& t) override;
  // Reads the record's text in place where the record keeps it.
  Numeric_value read_number(Variant& scratch) override;
  std::uint32_t field() const { return field_; }

private:
  std::uint32_t field_;
};

// The bound record's geometry; it has no text form.
class Virtual_value_geometry final : public Virtual_value_impl<Virtual_value_geometry> {
public:
  bool get_value(Variant& v) override;
  bool get_value(std::wstring& t) override;
};

class Virtual_value_variant final : public Virtual_value_impl<Virtual_value_variant> {
public:
  explicit Virtual_value_variant(Variant value) : value_(std::move(value)) {}
  bool get_value(Variant& v) override;
  bool get_value(std::wstring& t) override;

private:
  Variant value_;
};

// A property of the current component set; its default when the set lacks
// it, so it always succeeds. Copies start without a host.
class Virtual_value_component final : public Virtual_value_impl<Virtual_value_component> {
public:
  Virtual_value_component(std::string name, Variant default_value)
      : default_(std::move(default_value)), name_(std::move(name))
  {
  }
  Virtual_value_component(const Virtual_value_component& other);
  Virtual_value_component& operator=(const Virtual_value_component&) = delete;
  bool get_value(Variant& v) override;
  bool get_value(std::wstring& t) override;
  const std::string& name() const { return name_; }
  const Variant& default_value() const { return default_; }

private:
  Variant default_;
  std::string name_;
};

// The candidates of a named search, read from the current property set
// under ".name", or "..name" for the search's own values only. Fails when
// there is no such property. Copies start without a host.
class Virtual_value_search final : public Virtual_value_impl<Virtual_value_search> {
public:
  Virtual_value_search(const std::string& name, bool own_values_only);
  Virtual_value_search(const Virtual_value_search& other);
  Virtual_value_search& operator=(const Virtual_value_search&) = delete;
  bool get_value(Variant& v) override;
  bool get_value(std::wstring& t) override;
  const std::string& key() const { return key_; }

private:
  std::string key_;
};

// A plugin called with further values as its parameters.
//
// Evaluating it always reports success, also when the plugin could not
// compute its answer: the plugins write their own fallback value into the
// result (0, false, an empty text) and callers rely on reading it.
//
// Copies start without a host, clone every parameter and share the plugin.
class Virtual_value_method final : public Virtual_value_impl<Virtual_value_method>,
                                   public Value_buffer {
public:
  Virtual_value_method() = default;
  Virtual_value_method(const Virtual_value_method& other);
  Virtual_value_method& operator=(const Virtual_value_method&) = delete;
  ~Virtual_value_method() override;

  // Binds the whole parameter tree as well.
  void set_host(Virtual_value_host_base* host) override;
  using Virtual_value::get_value_ex;
  bool get_value(Variant& v) override;
  bool get_value(std::wstring& t) override;

  void set_method(std::shared_ptr<Plugin_method> plugin) { m_plugin = std::move(plugin); }
  const std::shared_ptr<Plugin_method>& get_method() const { return m_plugin; }
  // Takes ownership.
  void add_parameter(Virtual_value* value);

  std::uint32_t size() const override;
  // Out-of-range indexes throw std::out_of_range "Field index is out of range".
  bool get_value(std::uint32_t index, Variant& out) override;
  const Variant& get_value_ex(std::uint32_t index) const override;
  Numeric_value get_number(std::uint32_t index, Variant& scratch) override;

private:
  std::shared_ptr<Plugin_method> m_plugin;
  std::vector<Virtual_value*> parameters_;
};

} // namespace Geocoding
} // namespace Wexo_ostrel
