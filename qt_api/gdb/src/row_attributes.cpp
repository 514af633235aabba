// A read row's values, kept for its feature in one allocation: the object,
// its values and their texts side by side, alone or behind the feature's
// graphic record.
#include "row_attributes.h"

#include "qt_api/internal/utf8_text.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <cstring>
#include <new>

namespace Gavlin {

namespace {

using Variant = Wexo_ostrel::Map_renderer::Variant;

class Row_attributes final : public Container_graphic::Pending_attributes {
public:
  // The bytes the object and what follows it take.
  static std::size_t size_for(const std::vector<std::string>& names, const Read_value* values)
  {
    const std::size_t count = names.size();
    std::size_t text_size = 0;
    for (std::size_t at = 0; at < count; ++at)
      if (values[at].kind == Read_value::text || values[at].kind == Read_value::bytes)
        text_size += values[at].text_size;
    return values_offset() + count * sizeof(Read_value) + text_size;
  }

  // In memory of size_for's bytes, aligned for any object; throws nothing.
  // Never deleted: the graphic record it lives behind ends it.
  static Row_attributes* make_at(void* memory, std::shared_ptr<const std::vector<std::string>> names,
                                 const Read_value* values, const std::string& texts) noexcept
  {
    const std::size_t count = names->size();
    auto* row = new (memory) Row_attributes(std::move(names));
    Read_value* kept = row->kept_();
    char* text = row->texts_();
    for (std::size_t at = 0; at < count; ++at) {
      Read_value& out = *new (kept + at) Read_value(values[at]);
      if (out.kind != Read_value::text && out.kind != Read_value::bytes)
        continue;
      // The text moves to this row's own texts, after the values.
      out.text_at = static_cast<std::size_t>(text - row->texts_());
      std::memcpy(text, texts.data() + values[at].text_at, out.text_size);
      text += out.text_size;
    }
    return row;
  }

  std::size_t size() const override { return names_->size(); }
  const std::string& name(std::size_t at) const override { return (*names_)[at]; }
  const std::string* names() const override { return names_->data(); }
  // The block's list, shared by its rows.
  const std::shared_ptr<const std::vector<std::string>>* shared_names() const override { return &names_; }
  // What from_core_value makes of value(at), made straight from the kept
  // value.
  QVariant application_value(std::size_t at) const override
  {
    const Read_value& kept = kept_()[at];
    switch (kept.kind) {
    case Read_value::int32:
      return QVariant(kept.int32_value);
    case Read_value::int64:
      return QVariant(static_cast<qlonglong>(kept.int64_value));
    case Read_value::float64:
      return QVariant(kept.float64_value);
    case Read_value::text:
      return QVariant(utf8_text({texts_() + kept.text_at, kept.text_size}));
    case Read_value::bytes:
      // No bytes are still a value, told from NULL: never a null array.
      return kept.text_size == 0 ? QVariant(QByteArray("", 0))
                                 : QVariant(QByteArray(texts_() + kept.text_at, static_cast<int>(kept.text_size)));
    case Read_value::null:
      break;
    }
    return QVariant();
  }
  // The attribute a feature holds for the value, without the detour
  // through QVariant and QString.
  Variant value(std::size_t at) const override
  {
    const Read_value& kept = kept_()[at];
    switch (kept.kind) {
    case Read_value::int32:
      return Variant(kept.int32_value);
    case Read_value::int64:
      return Variant(kept.int64_value);
    case Read_value::float64:
      return Variant(kept.float64_value);
    case Read_value::text:
      return Variant(std::string(texts_() + kept.text_at, kept.text_size));
    case Read_value::bytes: {
      const auto* bytes = reinterpret_cast<const unsigned char*>(texts_() + kept.text_at);
      return Variant(std::vector<unsigned char>(bytes, bytes + kept.text_size));
    }
    case Read_value::null:
      break;
    }
    return Variant();
  }

private:
  explicit Row_attributes(std::shared_ptr<const std::vector<std::string>> names) : names_(std::move(names)) {}

  // The values start at the first place after the object they may take.
  static std::size_t values_offset()
  {
    return (sizeof(Row_attributes) + alignof(Read_value) - 1) / alignof(Read_value) * alignof(Read_value);
  }

  // The values, each a text's range of the texts after them.
  Read_value* kept_() const
  {
    return reinterpret_cast<Read_value*>(reinterpret_cast<char*>(const_cast<Row_attributes*>(this)) + values_offset());
  }
  char* texts_() const { return reinterpret_cast<char*>(kept_() + names_->size()); }

  std::shared_ptr<const std::vector<std::string>> names_;
};

} // namespace

namespace {

// create(size, make) makes the record with size bytes of room, in which
// make puts the row's attributes.
template <typename Create>
std::shared_ptr<Container_graphic> with_row_in_room(std::shared_ptr<const std::vector<std::string>> names,
                                                    const Read_value* values, const std::string& texts, Create&& create)
{
  const std::size_t size = Row_attributes::size_for(*names, values);
  return create(size, [&](void* room) noexcept -> Container_graphic::Pending_attributes* {
    return Row_attributes::make_at(room, std::move(names), values, texts);
  });
}

} // namespace

std::shared_ptr<Container_graphic> graphic_of_row(std::shared_ptr<const std::vector<std::string>> names,
                                                  const Read_value* values, const std::string& texts,
                                                  std::shared_ptr<Wexo_ostrel::Geometry::Geometry> shape)
{
  return with_row_in_room(std::move(names), values, texts, [&shape](std::size_t size, auto&& make) {
    return Container_graphic::create_with_room(size, make, std::move(shape));
  });
}

std::shared_ptr<Container_graphic> graphic_of_point_row(std::shared_ptr<const std::vector<std::string>> names,
                                                        const Read_value* values, const std::string& texts, double x,
                                                        double y)
{
  return with_row_in_room(std::move(names), values, texts, [x, y](std::size_t size, auto&& make) {
    return Container_graphic::create_with_point_in_room(size, make, x, y);
  });
}

} // namespace Gavlin
