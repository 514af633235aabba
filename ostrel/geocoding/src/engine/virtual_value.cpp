// The kinds of virtual value and how each asks its host.
#include "engine/virtual_value.h"

#include "engine/virtual_value_host.h"

#include <stdexcept>

namespace Wexo_ostrel {
namespace Geocoding {
namespace {

[[noreturn]] void field_out_of_range()
{
  throw std::out_of_range("Field index is out of range");
}

// Serves the kinds whose text is simply the text of their Variant. The evaluation's own result is
// not consulted: v starts empty, so a value that wrote nothing is converted from the empty
// Variant.
bool text_of_value(Virtual_value& value, std::wstring& t)
{
  Variant v;
  value.get_value(v);
  t = static_cast<std::wstring>(v);
  return true;
}

} // namespace

const Variant& Virtual_value::get_value_ex() const
{
  return s_null;
}

Numeric_value Virtual_value::read_number(Variant& scratch)
{
  // scratch may still hold the value of an earlier parameter, so a failed evaluation has to empty
  // it before it is read as a number.
  if (!get_value(scratch))
    scratch = Variant();
  return read_numeric(scratch);
}

bool Virtual_value_input::get_value(Variant& v)
{
  // An unbound input succeeds with an empty text, whereas an unbound record field fails.
  if (get_host() == nullptr) {
    v = Variant(L"");
    return true;
  }
  return get_host()->get_input_value(v);
}

const Variant& Virtual_value_input::get_value_ex() const
{
  // The reference points at the host's own Variant, so what it shows changes when the host is
  // given another input.
  return get_host() != nullptr ? get_host()->get_input_value_ex() : s_null;
}

bool Virtual_value_input::get_value(std::wstring& t)
{
  return text_of_value(*this, t);
}

bool Virtual_value_db::get_value(Variant& v)
{
  Virtual_value_host_base* host = get_host();
  if (host == nullptr)
    return false;
  // Straight into v's text storage; records write nothing when they fail.
  return v.read_text([host, this](std::wstring& t) { return host->get_db_value(field_, t); });
}

Numeric_value Virtual_value_db::read_number(Variant& scratch)
{
  Virtual_value_host_base* host = get_host();
  if (host == nullptr)
    return Numeric_value{};
  // A record that does not keep its texts reads into scratch's text storage;
  // with other contents that storage could move, so they are dropped first.
  if (scratch.type() > Variant_type::text)
    scratch.set_integer(0);
  // The text may lie in the record rather than in t, so its address is carried out of the lambda.
  // It stays null when the read failed, and that counts as an empty number. It may also point into
  // scratch, which must therefore not change before the number is read.
  const std::wstring* text = nullptr;
  scratch.read_text([host, this, &text](std::wstring& t) {
    text = host->get_db_value_view(field_, t);
    return text != nullptr;
  });
  return text != nullptr ? read_numeric(*text) : Numeric_value{};
}

bool Virtual_value_db::get_value(std::wstring& t)
{
  return get_host() != nullptr && get_host()->get_db_value(field_, t);
}

bool Virtual_value_geometry::get_value(Variant& v)
{
  // Emptied first, so that a failure leaves no earlier value behind in v.
  v = Variant();
  std::shared_ptr<Geometry::Geometry> geometry;
  if (get_host() == nullptr || !get_host()->get_db_geometry(geometry))
    return false;
  v = Variant(std::move(geometry));
  return true;
}

bool Virtual_value_geometry::get_value(std::wstring&)
{
  return false;
}

bool Virtual_value_variant::get_value(Variant& v)
{
  v = value_;
  return true;
}

bool Virtual_value_variant::get_value(std::wstring& t)
{
  t = static_cast<std::wstring>(value_);
  return true;
}

Virtual_value_component::Virtual_value_component(const Virtual_value_component& other)
    : Virtual_value_impl<Virtual_value_component>(other), default_(other.default_),
      name_(other.name_)
{
  // The base copy took over the other value's host; the copy must be bound again before it reads
  // properties, and gives its default until then.
  set_host(nullptr);
}

bool Virtual_value_component::get_value(Variant& v)
{
  Virtual_value_host_base* host = get_host();
  // A missing host, a missing property set and a missing property all end in the default.
  if (host == nullptr || !host->get_component(name_, v))
    v = default_;
  return true;
}

bool Virtual_value_component::get_value(std::wstring& t)
{
  return text_of_value(*this, t);
}

Virtual_value_search::Virtual_value_search(const std::string& name, bool own_values_only)
    : key_((own_values_only ? ".." : ".") + name)
{
}

Virtual_value_search::Virtual_value_search(const Virtual_value_search& other)
    : Virtual_value_impl<Virtual_value_search>(other), key_(other.key_)
{
  set_host(nullptr);
}

bool Virtual_value_search::get_value(Variant& v)
{
  Virtual_value_host_base* host = get_host();
  return host != nullptr && host->get_component(key_, v);
}

bool Virtual_value_search::get_value(std::wstring&)
{
  return false;
}

Virtual_value_method::Virtual_value_method(const Virtual_value_method& other)
    : Virtual_value_impl<Virtual_value_method>(other), Value_buffer(other), m_plugin(other.m_plugin)
{
  Virtual_value_host_client::set_host(nullptr);
  // With the room reserved, push_back cannot reallocate and throw while a fresh clone is held only
  // by a raw pointer.
  parameters_.reserve(other.parameters_.size());
  for (const Virtual_value* parameter : other.parameters_) {
    Virtual_value* copy = parameter->clone();
    // Input, field and geometry values keep their host when cloned, so each clone is detached here
    // to match its new parent. The next set_host binds them together again.
    copy->set_host(nullptr);
    parameters_.push_back(copy);
  }
}

Virtual_value_method::~Virtual_value_method()
{
  for (Virtual_value* parameter : parameters_)
    delete parameter;
}

void Virtual_value_method::set_host(Virtual_value_host_base* host)
{
  Virtual_value_host_client::set_host(host);
  // A parameter that is itself a plugin call passes the host on to its own parameters, so one call
  // binds the tree to any depth.
  for (Virtual_value* parameter : parameters_)
    parameter->set_host(host);
}

bool Virtual_value_method::get_value(Variant& v)
{
  // The plugin receives this object as its parameter buffer and pulls the parameters by index, so
  // they are evaluated only when it asks for them. Without a host it gets null properties. A
  // plugin must have been set before the first evaluation.
  Virtual_value_host_base* host = get_host();
  // The plugin's own fallback stands as the value: see the class comment.
  m_plugin->calculate(this, host != nullptr ? host->get_current_properties() : nullptr, v);
  return true;
}

bool Virtual_value_method::get_value(std::wstring& t)
{
  return text_of_value(*this, t);
}

void Virtual_value_method::add_parameter(Virtual_value* value)
{
  // Owned until the list holds it, so that a failed push_back frees it.
  std::unique_ptr<Virtual_value> owned(value);
  parameters_.push_back(owned.get());
  (void)owned.release();
}

std::uint32_t Virtual_value_method::size() const
{
  return static_cast<std::uint32_t>(parameters_.size());
}

bool Virtual_value_method::get_value(std::uint32_t index, Variant& out)
{
  // A wrong index throws instead of returning false, because false already means that the
  // parameter has no value.
  if (index >= parameters_.size())
    field_out_of_range();
  // Every kind that fails has left out untouched or empty; out is emptied
  // only then, which saves an assignment per parameter.
  if (parameters_[index]->get_value(out))
    return true;
  out = Variant();
  return false;
}

Numeric_value Virtual_value_method::get_number(std::uint32_t index, Variant& scratch)
{
  if (index >= parameters_.size())
    field_out_of_range();
  // Goes through the parameter's own read_number, which lets a record field be counted without
  // copying its text.
  return parameters_[index]->read_number(scratch);
}

const Variant& Virtual_value_method::get_value_ex(std::uint32_t index) const
{
  if (index >= parameters_.size())
    field_out_of_range();
  return parameters_[index]->get_value_ex();
}

} // namespace Geocoding
} // namespace Wexo_ostrel
