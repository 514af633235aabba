// The generic plugins over texts and values: NoOp passes its first value
// through, Concatenate joins the texts of its values, Substring cuts a
// text (negative positions count from the end), Translate maps characters
// one to one or drops them, and Compare compares two values as numbers
// where both are numbers, else as texts.
//
// calculate never changes a plugin's members.
#pragma once

#include "engine/plugins/plugin_method.h"

#include <array>
#include <cstdint>
#include <memory>

namespace Wexo_ostrel {
namespace Geocoding {

class Plugin_NOP final : public Plugin_method {
public:
  void initialize(Property_set& properties, std::vector<Equivalency_table*>* tables,
                  const Plugin_field_map& field_map) override;
  void calculate(Value_buffer* values, Property_set* properties, Variant& result) override;
};

class Plugin_concatenate final : public Plugin_method {
public:
  void initialize(Property_set& properties, std::vector<Equivalency_table*>* tables,
                  const Plugin_field_map& field_map) override;
  // Empty without values, else a text (possibly the empty text).
  void calculate(Value_buffer* values, Property_set* properties, Variant& result) override;
};

class Plugin_substring final : public Plugin_method {
public:
  void initialize(Property_set& properties, std::vector<Equivalency_table*>* tables,
                  const Plugin_field_map& field_map) override;
  // Text, start, length.
  void calculate(Value_buffer* values, Property_set* properties, Variant& result) override;
};

class Plugin_translate final : public Plugin_method {
public:
  // A map of the characters U+0000 to U+FFFF in blocks of 256 made as the
  // from characters need them. Characters beyond it are never mapped.
  class Table {
  public:
    static constexpr std::uint32_t keep = 0xFFFF;
    // Each from character maps to the to character at its position, or to
    // 0 (dropped) where to is shorter; a repeated character keeps its last.
    void initialize(const std::wstring& from, const std::wstring& to);
    // The entry of the character: a code, 0 (drop) or keep.
    std::uint32_t get(std::uint32_t ch) const;
    void reset();

  private:
    std::array<std::unique_ptr<std::array<std::uint32_t, 256>>, 256> blocks_;
    bool initialized_ = false;
  };

  // "Translate::From" and "Translate::To".
  void initialize(Property_set& properties, std::vector<Equivalency_table*>* tables,
                  const Plugin_field_map& field_map) override;
  // The text alone, or the text with from and to characters of its own.
  void calculate(Value_buffer* values, Property_set* properties, Variant& result) override;

  static std::wstring translate(const std::wstring& text, const Table& table);

private:
  Table table_;
};

class Plugin_compare final : public Plugin_method {
public:
  // "CaseSensitive" (true) and "AsText" (false).
  void initialize(Property_set& properties, std::vector<Equivalency_table*>* tables,
                  const Plugin_field_map& field_map) override;
  // Left, operator ("=", ">=", ">", "<", "<="), right; result is a boolean.
  void calculate(Value_buffer* values, Property_set* properties, Variant& result) override;

private:
  bool case_sensitive_ = true;
  bool as_text_ = false;
};

// The text with white space removed at both ends.
std::wstring trim_text(const std::wstring& text);

} // namespace Geocoding
} // namespace Wexo_ostrel
