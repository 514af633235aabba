// A read row's values, kept for its feature in one allocation: the object,
// its values and their texts side by side.
#include "row_attributes.h"

#include <cstring>
#include <new>

namespace Gavlin {

namespace {

using Variant = Wexo_ostrel::Map_renderer::Variant;

class Row_attributes final : public Container_graphic::Pending_attributes {
public:
  static std::unique_ptr<Row_attributes> make(std::shared_ptr<const std::vector<std::string>> names,
                                              const Read_value* values, const std::string& texts)
  {
    const std::size_t count = names->size();
    std::size_t text_size = 0;
    for (std::size_t at = 0; at < count; ++at)
      if (values[at].kind == Read_value::text)
        text_size += values[at].text_size;
    void* memory = ::operator new(values_offset() + count * sizeof(Kept) + text_size);
    auto* row = new (memory) Row_attributes(std::move(names));
    Kept* kept = row->kept_();
    char* text = row->texts_();
    for (std::size_t at = 0; at < count; ++at) {
      const Read_value& value = values[at];
      Kept& out = *new (kept + at) Kept;
      out.kind = value.kind;
      switch (value.kind) {
      case Read_value::int32:
        out.int32 = value.int32_value;
        break;
      case Read_value::int64:
        out.int64 = value.int64_value;
        break;
      case Read_value::float64:
        out.float64 = value.float64_value;
        break;
      case Read_value::text:
        out.text_at = static_cast<std::size_t>(text - row->texts_());
        out.text_size = value.text_size;
        std::memcpy(text, texts.data() + value.text_at, value.text_size);
        text += value.text_size;
        break;
      case Read_value::null:
        break;
      }
    }
    return std::unique_ptr<Row_attributes>(row);
  }

  // The object and what follows it are one block.
  static void operator delete(void* memory) { ::operator delete(memory); }

  std::size_t size() const override { return names_->size(); }
  const std::string& name(std::size_t at) const override { return (*names_)[at]; }
  // The attribute a feature holds for the value, without the detour
  // through QVariant and QString.
  Variant value(std::size_t at) const override
  {
    const Kept& kept = kept_()[at];
    switch (kept.kind) {
    case Read_value::int32:
      return Variant(kept.int32);
    case Read_value::int64:
      return Variant(kept.int64);
    case Read_value::float64:
      return Variant(kept.float64);
    case Read_value::text:
      return Variant(std::string(texts_() + kept.text_at, kept.text_size));
    case Read_value::null:
      break;
    }
    return Variant();
  }

private:
  // A value in place, a text as its range of the texts after the values.
  struct Kept {
    Read_value::Kind kind = Read_value::null;
    union {
      int int32;
      long long int64;
      double float64;
      std::size_t text_at;
    };
    std::size_t text_size = 0;
  };

  explicit Row_attributes(std::shared_ptr<const std::vector<std::string>> names)
      : names_(std::move(names))
  {
  }

  // The values start at the first place after the object they may take.
  static std::size_t values_offset()
  {
    return (sizeof(Row_attributes) + alignof(Kept) - 1) / alignof(Kept) * alignof(Kept);
  }

  Kept* kept_() const
  {
    return reinterpret_cast<Kept*>(reinterpret_cast<char*>(const_cast<Row_attributes*>(this)) +
                                   values_offset());
  }
  char* texts_() const { return reinterpret_cast<char*>(kept_() + names_->size()); }

  std::shared_ptr<const std::vector<std::string>> names_;
};

} // namespace

std::unique_ptr<Container_graphic::Pending_attributes>
pending_row_attributes(std::shared_ptr<const std::vector<std::string>> names,
                       const Read_value* values, const std::string& texts)
{
  return Row_attributes::make(std::move(names), values, texts);
}

} // namespace Gavlin
