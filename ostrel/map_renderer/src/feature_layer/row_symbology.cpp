// Row values as graphic attributes for the renderers.
#include "row_symbology.h"

#include "geodatabase/bound_row_value.h"
#include "geodatabase/row_value.h"

#include "common/date_time.h"

#include <cctype>
#include <locale>

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

class Row_graphic final : public Graphic_base {
public:
  const std::shared_ptr<Symbol>& symbol() const override { return no_symbol_; }
  void set_symbol(const std::shared_ptr<Symbol>&) override {}

private:
  std::shared_ptr<Symbol> no_symbol_;
};

Variant as_variant(const Geodatabase::Row_value& value)
{
  using Geodatabase::Value_type;
  switch (value.get_type()) {
  case Value_type::int16:
    return Variant(static_cast<short>(value));
  case Value_type::int32:
    return Variant(static_cast<int>(value));
  case Value_type::int64:
  case Value_type::OID:
    return Variant(static_cast<long long>(value));
  case Value_type::float32:
    return Variant(static_cast<float>(value));
  case Value_type::float64:
    return Variant(static_cast<double>(value));
  case Value_type::text:
  case Value_type::XML:
    return Variant(static_cast<std::string>(value));
  case Value_type::GUID:
  case Value_type::globalID:
    return Variant(static_cast<boost::uuids::uuid>(value));
  case Value_type::date:
    return Variant(Variant::Date_wrapper{
        double(static_cast<Common::Date_time>(value).to_unix_milliseconds())});
  default:
    return Variant(Variant::Null{});
  }
}

}  // namespace

std::string lower_case_field_name(const std::string& name)
{
  const std::locale locale;
  std::string lower(name);
  for (char& c : lower)
    c = std::tolower(c, locale);
  return lower;
}

Row_symbology::Row_symbology(std::shared_ptr<Renderer> renderer,
                             const std::unordered_set<std::string>& field_names)
    : renderer_(std::move(renderer)), graphic_(std::make_shared<Row_graphic>())
{
  std::vector<std::string> required;
  if (renderer_)
    renderer_->query_required_fields(required);
  std::unordered_set<std::string> seen;
  for (const std::string& name : required)
    if (field_names.count(lower_case_field_name(name)) && seen.insert(name).second)
      fields_.push_back(name);
}

void Row_symbology::read_row(const Geodatabase::Cursor& cursor)
{
  for (const std::string& name : fields_) {
    const Geodatabase::Bound_row_value& column = cursor[name];
    graphic_->set_attribute(name, column.is_null() ? Variant(Variant::Null{})
                                                   : as_variant(column.snapshot_()));
  }
}

std::shared_ptr<Symbol> Row_symbology::symbol() const
{
  return renderer_ ? renderer_->get_symbol(graphic_) : nullptr;
}

float Row_symbology::rotation() const
{
  return renderer_ ? renderer_->evaluate_rotation_expression(graphic_) : 0.0f;
}

}  // namespace Map_renderer
}  // namespace Wexo_ostrel
