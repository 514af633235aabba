// Pull tokenizer of well-known text for geometries. Its states are member
// functions on an explicit stack, so parenthesis matching and coordinate
// order follow from the stack alone and deep nesting costs no recursion.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

class WKT_parser {
public:
  enum WKT_token : std::uint32_t {
    end = 0,
    point = 1,
    line_string = 2,
    polygon = 3,
    multi_point = 4,
    multi_line_string = 5,
    multi_polygon = 6,
    geometry_collection = 7,
    empty = 50,
    left_paren = 51,
    right_paren = 52,
    attribute_z = 1000,
    attribute_m = 2000,
    attribute_zm = 3000,
    x_literal = 0x80000000u,
    y_literal = 0x40000000u,
    z_literal = 0x20000000u,
    m_literal = 0x10000000u
  };
  static constexpr std::uint32_t numeric_literal_bits = 0xF0000000u;

  WKT_parser() = default;
  explicit WKT_parser(std::shared_ptr<const std::string> text) { reset_parser(std::move(text)); }
  void reset_parser(std::shared_ptr<const std::string> text);

  std::uint32_t next_token();
  std::uint32_t current_token() const { return m_token; }
  bool has_zs() const { return m_has_z; }
  bool has_ms() const { return m_has_m; }
  // The value of the current numeric token; Invalid_argument_exception for
  // any other token.
  double current_numeric_literal() const;
  // Reads x, y and, as the dimension has them, z and m; returns the token
  // after the coordinate.
  std::uint32_t read_point(double& x, double& y, double& z, double& m);

private:
  using State = void (WKT_parser::*)();

  void reset_();
  void push_(State s) { m_stack.push_back(s); }
  void run_top_();
  [[noreturn]] static void fail_();

  bool at_end_() const { return m_position >= m_text->size(); }
  char peek_() const { return (*m_text)[m_position]; }
  void skip_white_space_();
  bool match_word_(const char* word);
  bool empty_();
  bool left_paren_();
  bool right_paren_();
  bool comma_();
  void signed_numeric_literal_();
  void digits_(bool required);
  void need_more_() const;

  void accept_();
  void geometry_();
  void attributes_();
  void point_start_();
  void point_start_alt_();
  void line_string_start_();
  void polygon_start_();
  void multi_point_start_();
  void multi_line_string_start_();
  void multi_polygon_start_();
  void geometry_collection_start_();
  void x_literal_();
  void y_literal_();
  void z_literal_();
  void m_literal_();
  void point_end_();
  void line_string_end_();
  void polygon_end_();
  void multi_point_end_();
  void multi_line_string_end_();
  void multi_polygon_end_();
  void geometry_collection_end_();
  void list_end_(State element);

  std::shared_ptr<const std::string> m_text;
  std::size_t m_token_start = static_cast<std::size_t>(-1);
  std::size_t m_position = 0;
  std::uint32_t m_token = end;
  bool m_has_z = false;
  bool m_has_m = false;
  bool m_in_collection = false;
  bool m_dimension_known = false;
  bool m_nan = false;
  int m_inf = 0; // +1 or −1 for an infinity literal
  std::vector<State> m_stack;
};

} // namespace Geometry
} // namespace Wexo_ostrel
