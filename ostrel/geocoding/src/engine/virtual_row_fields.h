// The data fields of a virtual row: what a field's text is for the bound
// candidate, and how well a text under test matches it. A real field reads
// the candidate's record, a virtual field its component properties; either
// may score texts with a plugin call.
#pragma once

#include "engine/virtual_value.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Wexo_ostrel {
namespace Geocoding {

class Symbol;

class Data_field {
public:
  virtual ~Data_field() = default;
  virtual void get_name(std::string& s) const = 0;
  virtual bool get_text(std::wstring& t) = 0;
  // False, out untouched, when the field has no score method.
  virtual bool score(const wchar_t* text, Variant&& value, double& out) = 0;
  virtual Symbol* get_mapped_symbol() const = 0;
  virtual void set_mapped_symbol(Symbol* symbol) = 0;
  virtual void reset() = 0;
  virtual Data_field* clone() const = 0;

protected:
  Data_field() = default;
  Data_field(const Data_field&) = default;
  Data_field& operator=(const Data_field&) = default;
};

class Data_field_base : public Data_field, public Virtual_value_host_client {
public:
  void get_name(std::string& s) const override { s = name_; }
  Symbol* get_mapped_symbol() const override { return symbol_; }
  void set_mapped_symbol(Symbol* symbol) override { symbol_ = symbol; }
  void reset() override {}

protected:
  explicit Data_field_base(std::string name) : name_(std::move(name)) {}
  Data_field_base(const Data_field_base&) = default;
  const std::string& name_ref_() const { return name_; }

private:
  std::string name_;
  Symbol* symbol_ = nullptr;
};

template <typename T>
class Data_field_impl : public Data_field_base {
public:
  // The copy's score method is a clone of its own; binding the copy to this
  // field's host keeps field and method reading the same host.
  Data_field* clone() const override
  {
    T* copy = new T(static_cast<const T&>(*this));
    copy->set_host(get_host());
    return copy;
  }

protected:
  using Data_field_base::Data_field_base;
};

// Holds a clone of a score method and binds it with the field.
class Scored_field_method {
public:
  Scored_field_method() = default;
  explicit Scored_field_method(const Virtual_value_method* method);
  Scored_field_method(const Scored_field_method& other);
  Scored_field_method& operator=(const Scored_field_method&) = delete;
  ~Scored_field_method();

  void set_host(Virtual_value_host_base* host);
  // The number the method gives for the text under test (see score()).
  bool score(Virtual_value_host_base* host, const wchar_t* text, Variant&& value, double& out);

private:
  Virtual_value_method* method_ = nullptr;
};

class Real_field final : public Data_field_impl<Real_field> {
public:
  // Keeps a clone of method (which may be null).
  Real_field(std::string name, std::uint32_t index, const Virtual_value_method* method);
  bool get_text(std::wstring& t) override;
  // Sets the host's text under test, then reads the method's value as a
  // number: texts by their leading number (0 without one), booleans as 1 or
  // 0; pointer kinds throw "Variant casting issue".
  bool score(const wchar_t* text, Variant&& value, double& out) override;
  void set_host(Virtual_value_host_base* host) override;
  std::uint32_t index() const { return index_; }

private:
  std::uint32_t index_;
  Scored_field_method method_;
};

// Reads its text from the current component property of its name; empty
// (and still successful) when there is none.
class Virtual_field final : public Data_field_impl<Virtual_field> {
public:
  Virtual_field(std::string name, const Virtual_value_method* method);
  bool get_text(std::wstring& t) override;
  bool score(const wchar_t* text, Variant&& value, double& out) override;
  void set_host(Virtual_value_host_base* host) override;

private:
  Scored_field_method method_;
};

} // namespace Geocoding
} // namespace Wexo_ostrel
