// Reading a measure template's tree into steps, and running them the way
// the tree's generators run.
#include "text_measure_shape.h"

#include "attribute_units_converter.h"
#include "text_measure_numbers.h"
#include "text_tokens_measures.h"
#include "text_tokens_words.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <typeinfo>

namespace Wexo_ostrel {
namespace Trevan {

enum class Measure_kind : std::uint8_t {
  constant,
  allow_sequence,
  restrict_sequence,
  select,
  distance,
  min_distance,
  total_hours,
  rounded_minutes,
  units
};

struct Measure_shape::Node {
  Measure_kind kind = Measure_kind::constant;
  // Whether a sequence holding it counts it among its tokens.
  bool token = false;
  // Sequences and selections: their items' places in the item list.
  std::uint32_t first_item = 0;
  std::uint32_t item_count = 0;
  // A constant's text.
  std::string text;
  // The unit name: its text for each output unit, empty for none.
  std::array<std::string, 4> unit_texts;
};

struct Measure_shape::Piece {
  // A constant text, or the number a number kind writes. An hour or a
  // minute count stands with the constants of its group around it, all
  // left out when the count is none.
  Measure_kind kind = Measure_kind::constant;
  std::string text;
  std::string after;
  // The two texts again in room of a fixed length, when both fit there,
  // so that laying out a text copies them whole with a few moves.
  static constexpr std::size_t s_short = 16;
  bool short_texts = false;
  std::array<char, s_short> text_room{};
  std::array<char, s_short> after_room{};

  void make_short_texts()
  {
    short_texts = text.size() <= s_short && after.size() <= s_short;
    if (!short_texts)
      return;
    std::copy(text.begin(), text.end(), text_room.begin());
    std::copy(after.begin(), after.end(), after_room.begin());
  }
};

namespace {

using Node = Measure_shape::Node;
using Piece = Measure_shape::Piece;
using Kind = Measure_kind;

// Only the classes themselves: a class derived from one may word another
// text.
template <class T>
const T* exactly(const Text_generator& generator)
{
  return typeid(generator) == typeid(T) ? static_cast<const T*>(&generator) : nullptr;
}

struct Number_units {
  Distance_units distance;
  Text_generator::Attribute_units length;
  // The context's Text_generator::Context::global_locale_is_classic.
  bool global_classic;
};

// The text of a number token for value.
void append_number(Kind kind, double value, const Number_units& units, std::string& result)
{
  switch (kind) {
  case Kind::distance:
    append_distance_number(Attribute_units_converter(units.length, value).to(units.distance),
                           units.global_classic, result);
    break;
  case Kind::min_distance:
    append_distance_number(value, units.global_classic, result);
    break;
  case Kind::total_hours:
    append_total_hours(value, result);
    break;
  case Kind::rounded_minutes:
    append_rounded_minutes_of_hour(value, result);
    break;
  default:
    break;
  }
}

// Constants next to each other are one piece.
void add_constant(const std::string& text, std::vector<Piece>& pieces)
{
  if (!pieces.empty() && pieces.back().kind == Measure_kind::constant)
    pieces.back().text += text;
  else
    pieces.push_back({Measure_kind::constant, text, std::string()});
}

// The nodes of one shape run under one value and units, in calls of this
// file only, which the compiler is free to fold into one another.
struct Steps {
  const std::vector<Node>& nodes;
  const std::vector<std::uint32_t>& items;
  double value;
  Number_units units;

  bool run(std::uint32_t at, std::string& result) const
  {
    const Node& node = nodes[at];
    const std::size_t start = result.size();
    switch (node.kind) {
    case Kind::constant:
      result += node.text;
      return true;
    case Kind::allow_sequence:
    case Kind::restrict_sequence: {
      // The rule of Sequence_generator::generate over the shape's own
      // nodes: one function for both cost the sequences' own loop, the
      // hottest one of every text, its inlining; they share the token
      // rule (Sequence_tokens).
      const bool allow = node.kind == Kind::allow_sequence;
      Sequence_tokens tokens;
      for (std::uint32_t i = 0; i < node.item_count; ++i) {
        const std::uint32_t item = items[node.first_item + i];
        const std::size_t before = result.size();
        if (!run(item, result)) {
          cut_text(result, start);
          return allow;
        }
        if (nodes[item].token)
          tokens.token_gave(result.size() != before);
      }
      if (tokens.silent())
        cut_text(result, start);
      return allow || result.size() > start;
    }
    case Kind::select:
      if (run(items[node.first_item], result) && result.size() > start)
        return true;
      cut_text(result, start);
      return run(items[node.first_item + 1], result);
    case Kind::distance:
    case Kind::min_distance:
    case Kind::total_hours:
    case Kind::rounded_minutes:
      append_number(node.kind, value, units, result);
      break;
    case Kind::units: {
      const auto u = static_cast<std::size_t>(units.distance);
      if (u < node.unit_texts.size())
        result += node.unit_texts[u];
      break;
    }
    }
    // The tokens fail on empty text.
    return result.size() > start;
  }

  // A group of constants around one hour or minute count ("(#TotalHours(0)
  // { hr })"): the group's text when the count says something, else
  // nothing; it never fails.
  bool flatten_count_group(const Node& group, std::vector<Piece>& pieces) const
  {
    Piece piece;
    bool counted = false;
    for (std::uint32_t i = 0; i < group.item_count; ++i) {
      const Node& item = nodes[items[group.first_item + i]];
      if (item.kind == Kind::constant) {
        (counted ? piece.after : piece.text) += item.text;
      } else if (!counted &&
                 (item.kind == Kind::total_hours || item.kind == Kind::rounded_minutes)) {
        piece.kind = item.kind;
        counted = true;
      } else {
        return false;
      }
    }
    if (!counted)
      return false;
    pieces.push_back(std::move(piece));
    return true;
  }

  // The pieces in order, when the node's text under these units is its
  // constants and numbers as they stand: nothing in it can fail or fall
  // silent (a unit name, a restricted group, a whole hour that may be
  // none). non_empty tells whether that text always has a character.
  bool flatten(std::uint32_t at, std::vector<Piece>& pieces, bool& non_empty) const
  {
    const Node& node = nodes[at];
    non_empty = false;
    switch (node.kind) {
    case Kind::constant:
      add_constant(node.text, pieces);
      non_empty = !node.text.empty();
      return true;
    case Kind::allow_sequence:
    case Kind::restrict_sequence:
      if (node.kind == Kind::allow_sequence && flatten_count_group(node, pieces))
        return true;
      for (std::uint32_t i = 0; i < node.item_count; ++i) {
        bool item_non_empty = false;
        if (!flatten(items[node.first_item + i], pieces, item_non_empty))
          return false;
        non_empty = non_empty || item_non_empty;
      }
      // A restricted group that may say nothing fails: not plain.
      return non_empty || node.kind == Kind::allow_sequence;
    case Kind::select: {
      // The first text is taken whenever it says something.
      return flatten(items[node.first_item], pieces, non_empty) && non_empty;
    }
    case Kind::distance:
    case Kind::min_distance:
      // A number is never written as nothing.
      pieces.push_back({node.kind, std::string(), std::string()});
      non_empty = true;
      return true;
    case Kind::units: {
      const auto u = static_cast<std::size_t>(units.distance);
      if (u >= node.unit_texts.size() || node.unit_texts[u].empty())
        return false;
      add_constant(node.unit_texts[u], pieces);
      non_empty = true;
      return true;
    }
    case Kind::total_hours:
    case Kind::rounded_minutes:
      break;
    }
    return false;
  }
};

// Runs pieces flattened under the same units.
void run_pieces(const std::vector<Piece>& pieces, double value, const Number_units& units,
                std::string& result)
{
  for (const Piece& piece : pieces) {
    switch (piece.kind) {
    case Kind::constant:
      result += piece.text;
      break;
    case Kind::distance:
    case Kind::min_distance:
      append_number(piece.kind, value, units, result);
      break;
    case Kind::total_hours:
    case Kind::rounded_minutes: {
      const std::size_t start = result.size();
      result += piece.text;
      const std::size_t counted = result.size();
      append_number(piece.kind, value, units, result);
      if (result.size() == counted)
        cut_text(result, start);
      else
        result += piece.after;
      break;
    }
    default:
      break;
    }
  }
}

// Every piece needs at most its two texts whole and a number.
constexpr std::size_t s_piece_room = 2 * Piece::s_short + s_number_room;

// The pieces written into room of Measure_shape::s_room characters ("1.5
// mi" is a number and a constant, a time up to five pieces): the count
// written, or s_not_written where a piece needs more room than is left or a
// number takes the general path. With checked false, for pieces that
// always_fit: no piece is then turned away for its room.
template <bool checked = true>
std::size_t write_pieces_at_once(const std::vector<Piece>& pieces, double value,
                                 const Number_units& units, char* room)
{
  constexpr std::size_t room_size = Measure_shape::s_room;
  constexpr std::size_t none = Measure_shape::s_not_written;
  std::size_t size = 0;
  for (const Piece& piece : pieces) {
    if (checked && (!piece.short_texts || s_piece_room > room_size - size))
      return none;
    switch (piece.kind) {
    case Kind::constant:
      std::memcpy(room + size, piece.text_room.data(), Piece::s_short);
      size += piece.text.size();
      break;
    case Kind::distance:
    case Kind::min_distance: {
      const double number = piece.kind == Kind::distance
                                ? Attribute_units_converter(units.length, value).to(units.distance)
                                : value;
      const std::size_t written =
          Measure_numbers::write_distance(number, units.global_classic, room + size);
      if (written == 0)
        return none;
      size += written;
      break;
    }
    case Kind::total_hours:
    case Kind::rounded_minutes: {
      // The group's constants stand around the count only when it says
      // something.
      char* const text = room + size;
      std::memcpy(text, piece.text_room.data(), Piece::s_short);
      char* const count = text + piece.text.size();
      const std::size_t written = piece.kind == Kind::total_hours
                                      ? Measure_numbers::write_hours(value, count)
                                      : Measure_numbers::write_minutes(value, count);
      if (written == 0)
        break;
      std::memcpy(count + written, piece.after_room.data(), Piece::s_short);
      size += piece.text.size() + written + piece.after.size();
      break;
    }
    default:
      break;
    }
  }
  return size;
}

// Whether write_pieces_at_once finds room for every piece whatever the
// numbers: each short, and each piece's room left after the most the
// pieces before it can write (a number at most s_number_room).
bool always_fit(const std::vector<Piece>& pieces)
{
  std::size_t most = 0;
  for (const Piece& piece : pieces) {
    if (!piece.short_texts || s_piece_room > Measure_shape::s_room - most)
      return false;
    most += piece.text.size();
    if (piece.kind != Kind::constant)
      most += s_number_room + piece.after.size();
  }
  return true;
}

// The same text laid out in room on the stack and appended once: false,
// having appended nothing, when write_pieces_at_once cannot write it, for
// run_pieces to word it.
bool run_pieces_at_once(const std::vector<Piece>& pieces, double value, const Number_units& units,
                        std::string& result)
{
  char room[Measure_shape::s_room];
  const std::size_t size = write_pieces_at_once(pieces, value, units, room);
  if (size == Measure_shape::s_not_written)
    return false;
  result.append(room, size);
  return true;
}

} // namespace

Measure_shape::Measure_shape() = default;
Measure_shape::~Measure_shape() = default;

std::unique_ptr<const Measure_shape> Measure_shape::compile(const Text_generator_ptr& generator)
{
  auto shape = std::unique_ptr<Measure_shape>(new Measure_shape());
  if (!shape->add_(generator.get(), shape->m_root))
    return nullptr;
  for (std::size_t u = 0; u < shape->m_plain.size(); ++u) {
    const Steps steps{
        shape->m_nodes,
        shape->m_items,
        0.0,
        {static_cast<Distance_units>(u), Text_generator::Attribute_units::unknown, true}};
    std::vector<Piece> pieces;
    bool non_empty = false;
    if (steps.flatten(shape->m_root, pieces, non_empty)) {
      for (Piece& piece : pieces)
        piece.make_short_texts();
      Plain& plain = shape->m_plain[u];
      static_assert(sizeof(plain.before) == Piece::s_short, "a short constant's room");
      plain.always_fits = always_fit(pieces);
      // Constants next to one another are one piece: at most one stands
      // on either side of a lone number.
      std::size_t at = 0;
      const auto constant = [&](std::uint8_t& size, std::array<char, Piece::s_short>& room) {
        if (at < pieces.size() && pieces[at].kind == Kind::constant) {
          size = static_cast<std::uint8_t>(pieces[at].text.size());
          room = pieces[at].text_room;
          ++at;
        }
      };
      constant(plain.before_size, plain.before);
      if (at < pieces.size() &&
          (pieces[at].kind == Kind::distance || pieces[at].kind == Kind::min_distance)) {
        plain.converted = pieces[at].kind == Kind::distance;
        ++at;
        constant(plain.after_size, plain.after);
        plain.one_number = at == pieces.size() && plain.always_fits;
      }
      for (const Piece& piece : pieces)
        plain.converts = plain.converts || piece.kind == Kind::distance;
      // Hours then minutes: as write_pieces_at_once writes those two
      // pieces, which always fit.
      if (pieces.size() == 2 && pieces[0].kind == Kind::total_hours &&
          pieces[1].kind == Kind::rounded_minutes && plain.always_fits) {
        plain.hours_minutes = true;
        for (std::size_t k = 0; k < 4; ++k) {
          const Piece& piece = pieces[k / 2];
          const std::string& text = k % 2 == 0 ? piece.text : piece.after;
          plain.count_sizes[k] = static_cast<std::uint8_t>(text.size());
          plain.count_rooms[k] = k % 2 == 0 ? piece.text_room : piece.after_room;
        }
      }
      plain.pieces = std::move(pieces);
      plain.flat = true;
    }
  }
  return shape;
}

bool Measure_shape::add_(const Text_generator* generator, std::uint32_t& node)
{
  if (generator == nullptr || m_nodes.size() >= std::numeric_limits<std::uint32_t>::max() / 2)
    return false;
  Node made;
  made.token = true;
  std::vector<const Text_generator*> items;
  if (const auto* constant = exactly<Constant_generator>(*generator)) {
    made.kind = Kind::constant;
    made.token = false;
    made.text = constant->get_text();
  } else if (const auto* allow = exactly<Sequence_generator<Allow_empty>>(*generator)) {
    made.kind = Kind::allow_sequence;
    made.token = false;
    for (const Text_generator_ptr& item : allow->get_items())
      items.push_back(item.get());
  } else if (const auto* restrict = exactly<Sequence_generator<Restrict_empty>>(*generator)) {
    made.kind = Kind::restrict_sequence;
    made.token = false;
    for (const Text_generator_ptr& item : restrict->get_items())
      items.push_back(item.get());
  } else if (const auto* select = exactly<Select_token>(*generator)) {
    made.kind = Kind::select;
    items = {select->get_first().get(), select->get_second().get()};
  } else if (exactly<Distance_paramater>(*generator) != nullptr) {
    made.kind = Kind::distance;
  } else if (exactly<Min_distance_parameter>(*generator) != nullptr) {
    made.kind = Kind::min_distance;
  } else if (exactly<Total_hours>(*generator) != nullptr) {
    made.kind = Kind::total_hours;
  } else if (exactly<Rounded_minutes_of_hour>(*generator) != nullptr) {
    made.kind = Kind::rounded_minutes;
  } else if (const auto* units = exactly<Distance_units_token>(*generator)) {
    made.kind = Kind::units;
    // Each unit's name is a text of its own, the same for every value: it
    // is worded here once, and only a name of constants can be.
    for (std::size_t u = 0; u < made.unit_texts.size(); ++u) {
      const Text_generator_ptr& name = units->get_neutral_generator(static_cast<Distance_units>(u));
      if (name == nullptr)
        continue;
      const auto name_shape = compile(name);
      if (name_shape == nullptr)
        return false;
      for (const Node& part : name_shape->m_nodes)
        if (part.kind != Kind::constant && part.kind != Kind::allow_sequence &&
            part.kind != Kind::restrict_sequence && part.kind != Kind::select)
          return false;
      const Steps steps{name_shape->m_nodes,
                        name_shape->m_items,
                        0.0,
                        {Distance_units::miles, Text_generator::Attribute_units::unknown, true}};
      std::string text;
      if (steps.run(name_shape->m_root, text))
        made.unit_texts[u] = std::move(text);
    }
  } else {
    return false;
  }
  // The items first, then the node over them, its items in a run of their
  // own.
  std::vector<std::uint32_t> item_nodes(items.size());
  for (std::size_t i = 0; i < items.size(); ++i)
    if (!add_(items[i], item_nodes[i]))
      return false;
  made.first_item = static_cast<std::uint32_t>(m_items.size());
  made.item_count = static_cast<std::uint32_t>(items.size());
  m_items.insert(m_items.end(), item_nodes.begin(), item_nodes.end());
  node = static_cast<std::uint32_t>(m_nodes.size());
  m_nodes.push_back(std::move(made));
  return true;
}

bool Measure_shape::append(double value, const Text_generator::Context& context,
                           std::string& result) const
{
  const Number_units units{context.get_distance_units(), context.get_length_units(),
                           context.global_locale_is_classic()};
  const auto u = static_cast<std::size_t>(units.distance);
  if (u < m_plain.size() && m_plain[u].flat) {
    if (!run_pieces_at_once(m_plain[u].pieces, value, units, result))
      run_pieces(m_plain[u].pieces, value, units, result);
    return true;
  }
  const Steps steps{m_nodes, m_items, value, units};
  return steps.run(m_root, result);
}

std::size_t Measure_shape::write_plain_(const Plain& plain, double value,
                                        const Text_generator::Context& context, char* room)
{
  return write_pieces(plain, value,
                      {context.get_distance_units(), context.get_length_units(),
                       context.global_locale_is_classic()},
                      room);
}

std::size_t Measure_shape::write_pieces(const Plain& plain, double value, const Units& given,
                                        char* room)
{
  const Number_units units{given.distance, given.length, given.global_classic};
  return plain.always_fits ? write_pieces_at_once<false>(plain.pieces, value, units, room)
                           : write_pieces_at_once(plain.pieces, value, units, room);
}

bool Measure_shape::number_layout(Distance_units units, Number_layout& layout) const
{
  const auto u = static_cast<std::size_t>(units);
  if (u >= m_plain.size() || !m_plain[u].flat)
    return false;
  // Constants next to one another are one piece already: at most one
  // before the number and one after it.
  const std::vector<Piece>& pieces = m_plain[u].pieces;
  std::size_t at = 0;
  Number_layout made;
  if (at < pieces.size() && pieces[at].kind == Kind::constant)
    made.before = pieces[at++].text;
  if (at == pieces.size() ||
      (pieces[at].kind != Kind::distance && pieces[at].kind != Kind::min_distance))
    return false;
  made.converted = pieces[at++].kind == Kind::distance;
  if (at < pieces.size() && pieces[at].kind == Kind::constant)
    made.after = pieces[at++].text;
  if (at != pieces.size())
    return false;
  layout = std::move(made);
  return true;
}

} // namespace Trevan
} // namespace Wexo_ostrel
