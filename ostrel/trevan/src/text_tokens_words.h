// The text tokens that put words into a direction text: the word for a
// turn angle or a compass bearing, for a fork side, road class, door
// transition, elevation course or landmark position; the names of a stop,
// an exit, a signpost's branches and destinations, the cross streets, a
// road attribute, a violated restriction and a landmark; the side of a
// stop and the number of a roundabout exit; and three structural tokens
// that choose between texts, capitalise a text and word a text at another
// place of the route.
//
// Choosing the words of a turn decides which maneuver it is: a sector or
// case with a maneuver type sets it on the result being worded. A token
// whose key or extra is missing says nothing (and so fails); only
// Stop_side never fails.
#pragma once

#include "directions_configuration.h"
#include "text_generator.h"
#include "text_token_values.h"

#include "geodatabase/transportation_network_definition.h"

#include <cstddef>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Trevan {

using Direction_maneuver_type = Route_result::Direction_maneuver_type;

// The first range [from, to) holding the feed value chooses the text;
// none chooses the other sector's text, if any.
class Sector_token : public Token_generator<Restrict_empty> {
public:
  struct Sector_description {
    Directions_configuration::Sector_type span_type =
        Directions_configuration::Sector_type::eSSTRange;
    double from = 0.0;
    double to = 0.0;
    Direction_maneuver_type maneuver_type = Direction_maneuver_type::unknown;
    Text_generator_ptr sector_text_generator;
  };

  // Ranges sorted by from; the last other sector kept; none sectors take
  // no part.
  explicit Sector_token(const std::vector<Sector_description>& descriptions);

protected:
  // The text of the sector holding feed, the feed value of the kind's own
  // token: each kind words its text through here with its feed worked out
  // in place, with no call for it. Defined where the kinds are, for a
  // string or a room (see Text_room).
  template <class Text>
  inline void append_sector_(double feed, const Context& context, Text& result) const;

private:
  // Two turns with a direction make a double turn; a ramp stays a ramp.
  bool calculate_maneuver_type_(Direction_maneuver_type first, Direction_maneuver_type second,
                                Direction_maneuver_type& output) const;
  // Whether the type turns, and then whether to the left.
  bool get_direction_(Direction_maneuver_type type, bool& left) const;

  // A range's bounds, read by the search for the feed's sector: the ranges
  // lie next to one another, two numbers each.
  struct Range {
    double from;
    double to;
  };
  // What a range's sector words and sets, in the ranges' order.
  struct Sector_words {
    // The sector's text when it is a constant (see fixed_text_of), else
    // null: most sectors word one action ("turn right").
    const std::string* fixed;
    const Text_generator* generator;
    Direction_maneuver_type maneuver_type;
  };

  std::vector<Sector_description> m_sectors;
  std::vector<Range> m_ranges;
  std::vector<Sector_words> m_words;
  Text_generator_ptr m_other_sector_generator;
};

// The result's turn angle; straight on after an elevator.
class Turn_angle_token : public Sector_token {
public:
  using Sector_token::Sector_token;

  // The token's text laid out in a room, as it appends it (the main
  // text's steps lay theirs out there).
  void append_to_room(const Context& context, Text_room& room) const;

protected:
  void append_text_(const Context& context, std::string& result) const override;

private:
  // Defined in the source, where only its own text reads it.
  inline double feed_(const Context& context) const;

  Text_token_values::Key_place m_road_class{Recognition_data::s_road_class_evaluator};
};

// The result's azimuth, unless the road carries a direction of its own.
class Azimuth_token : public Sector_token {
public:
  using Sector_token::Sector_token;

protected:
  void append_text_(const Context& context, std::string& result) const override;

private:
  // Defined in the source, where only its own text reads it.
  inline double feed_(const Context& context) const;

  Text_token_values::Key_place m_direction{Recognition_data::s_direction_component_evaluator};
};

// The first case equal to the feed value chooses the text.
class Switch_token : public Token_generator<Restrict_empty> {
public:
  struct Case_description {
    int value = 0;
    Direction_maneuver_type maneuver_type = Direction_maneuver_type::unknown;
    Text_generator_ptr case_text_generator;
  };

  explicit Switch_token(std::vector<Case_description> cases) : m_cases(std::move(cases)) {}

protected:
  void append_text_(const Context& context, std::string& result) const override;
  virtual int get_feed_value_(const Context& context) const = 0;

private:
  std::vector<Case_description> m_cases;
};

class Fork_side_token : public Switch_token {
public:
  using Switch_token::Switch_token;

protected:
  int get_feed_value_(const Context& context) const override;
};

class Road_class_token : public Switch_token {
public:
  Road_class_token(int road_class_key, std::vector<Case_description> cases)
      : Switch_token(std::move(cases)), m_road_class_key(road_class_key)
  {
  }

protected:
  int get_feed_value_(const Context& context) const override;

private:
  int m_road_class_key;
};

class Elevation_course_token : public Switch_token {
public:
  using Switch_token::Switch_token;

protected:
  int get_feed_value_(const Context& context) const override;
};

class Door_transition_token : public Switch_token {
public:
  using Switch_token::Switch_token;

protected:
  int get_feed_value_(const Context& context) const override;
};

class Landmark_position_token : public Switch_token {
public:
  using Switch_token::Switch_token;

protected:
  int get_feed_value_(const Context& context) const override;
};

// The first text, or the second when the first fails or says nothing. A
// token of its own kind: its success is the second text's, which may be
// empty, where a Token_generator's follows its policy.
class Select_token : public Text_generator {
public:
  Select_token(Text_generator_ptr first, Text_generator_ptr second)
      : m_first_generator(std::move(first)), m_second_generator(std::move(second))
  {
  }

  bool generate(const Context& context, std::string& result) const override;
  Result_type get_result_type() const override { return Result_type::eGRTToken; }
  const Text_generator_ptr& get_first() const { return m_first_generator; }
  const Text_generator_ptr& get_second() const { return m_second_generator; }

private:
  Text_generator_ptr m_first_generator;
  Text_generator_ptr m_second_generator;
};

// The text with its first byte upper-cased by the global locale.
class First_upper_token : public Token_generator<Restrict_empty> {
public:
  explicit First_upper_token(Text_generator_ptr text) : m_text_generator(std::move(text)) {}

  // The text capitalised.
  const Text_generator* text_generator() const { return m_text_generator.get(); }
  // Upper-cases the byte of text at start, which must be within it, as
  // the token does to its text. The classic locale's case is inline:
  // every main text is capitalised.
  static void capitalise(const Context& context, std::string& text, std::size_t start)
  {
    capitalise(context, text[start]);
  }
  static void capitalise(const Context& context, char& first)
  {
    // The classic locale upper-cases the letters a to z alone, every other
    // byte staying as it is: no call to its facet.
    if (context.global_locale_is_classic()) {
      if (first >= 'a' && first <= 'z')
        first = static_cast<char>(first - 'a' + 'A');
      return;
    }
    capitalise_by_global_locale_(first);
  }

protected:
  void append_text_(const Context& context, std::string& result) const override;

private:
  // Another global locale is asked for its own facet at each call, as it
  // may change between calls.
  static void capitalise_by_global_locale_(char& first);

  Text_generator_ptr m_text_generator;
};

// A text worded for another stretch of the route than the result's: up to
// the second turn, from the result's end, from the second turn, or where
// the result leads; the maneuver type chosen there comes back to the
// result.
class Position_token : public Token_generator<Restrict_empty> {
public:
  Position_token(Directions_configuration::Origin_type origin,
                 Directions_configuration::Position_type position, Text_generator_ptr text);
  Position_token(Directions_configuration::System_key system_key, Text_generator_ptr text);

protected:
  std::string get_text_(const Context& context) const override;

private:
  Directions_configuration::Origin_type m_origin;
  Directions_configuration::Position_type m_position;
  Text_generator_ptr m_text_generator;
  bool m_is_system_key;
  Directions_configuration::System_key m_system_key;
};

class Stop_name : public Token_generator<Restrict_empty> {
protected:
  std::string get_text_(const Context& context) const override;
};

// The side the result's stop lies on; no side says nothing and succeeds.
class Stop_side : public Token_generator<Allow_empty> {
public:
  Stop_side(Text_generator_ptr left, Text_generator_ptr right)
      : m_left_generator(std::move(left)), m_right_generator(std::move(right))
  {
  }

protected:
  std::string get_text_(const Context& context) const override;

private:
  Text_generator_ptr m_left_generator;
  Text_generator_ptr m_right_generator;
};

// Says nothing, always: early and late arrivals are not worded.
class Stop_arrival : public Token_generator<Restrict_empty> {
public:
  Stop_arrival(Text_generator_ptr early, Text_generator_ptr late)
      : m_early_generator(std::move(early)), m_late_generator(std::move(late))
  {
  }

protected:
  std::string get_text_(const Context& context) const override;

private:
  Text_generator_ptr m_early_generator;
  Text_generator_ptr m_late_generator;
};

// The roundabout exit to take: 1 plus the junctions passed with two ways
// out.
class Exit_number : public Token_generator<Restrict_empty> {
public:
  explicit Exit_number(int adjacencies_key) : m_adjacencies_key(adjacencies_key) {}

protected:
  std::string get_text_(const Context& context) const override;

private:
  int m_adjacencies_key;
};

class Signpost_exit_token : public Token_generator<Restrict_empty> {
public:
  explicit Signpost_exit_token(int exit_name_key) : m_exit_name_key(exit_name_key) {}
  bool silent_on_data(const Context& context) const override;

protected:
  void append_text_(const Context& context, std::string& result) const override;

private:
  int m_exit_name_key;
};

// A signpost's texts of one kind, handed to a text that joins them.
class Signpost_texts_token : public Token_generator<Restrict_empty> {
public:
  Signpost_texts_token(int key, Text_generator_ptr text)
      : m_key(key), m_text_generator(std::move(text))
  {
  }
  bool silent_on_data(const Context& context) const override;

protected:
  void append_text_(const Context& context, std::string& result) const override;

private:
  int m_key;
  Text_generator_ptr m_text_generator;
};

class Branch_token : public Signpost_texts_token {
public:
  using Signpost_texts_token::Signpost_texts_token;
};

class Destination_token : public Signpost_texts_token {
public:
  using Signpost_texts_token::Signpost_texts_token;
};

// The names of the roads crossing at the maneuver's junction, less the
// roads arrived and left on and repeats.
class Cross_names : public Token_generator<Restrict_empty> {
public:
  explicit Cross_names(Text_generator_ptr text);
  bool silent_on_data(const Context& context) const override;

protected:
  void append_text_(const Context& context, std::string& result) const override;

private:
  // The names of a junction where way first of the ways in the result
  // room is the first with a name, name.
  void append_named_(const Context& context, int junction, int name_key, std::size_t first,
                     std::string& name, std::string& result) const;

  Text_generator_ptr m_text_generator;
  // Whether the names' template says nothing, and runs no token but the
  // names themselves, when it is handed no name (as the usual
  // "#String(0) ({ / } #String(1))" does): most junctions add none, and
  // then it need not run. Never under Sequence_tree_form, whose trees run
  // as they are.
  bool m_silent_without_names = false;
  Text_token_values::Key_place m_adjacencies{Recognition_data::s_adjacencies_evaluator};
};

// An additional text handed down by the token running this text.
class String_paramater : public Token_generator<Restrict_empty> {
public:
  explicit String_paramater(int index) : m_index(index) {}

protected:
  void append_text_(const Context& context, std::string& result) const override;

private:
  int m_index;
};

// A field of the result's road, or of the junction where it starts (or
// ends, at the route's last road).
class Attribute_token : public Token_generator<Restrict_empty> {
public:
  using Element_type = Geodatabase::Transportation_network_definition::Element_type;

  Attribute_token(std::string key_name, Element_type element_type)
      : m_key(std::move(key_name)), m_element_type(element_type)
  {
  }
  bool silent_on_data(const Context& context) const override;
  // The text of an edge's field as the record holds it, for a caller that
  // takes the token's whole text from there rather than appending it: null
  // where the token words anything else (a junction's field, a field the
  // data lacks, a name whose first or last byte is not visible ASCII, which
  // the locale's trim decides), for the caller to run
  // it. An empty text is noted silent, as the token notes it. The text
  // lasts until the context reads the next record's text.
  const std::string* whole_edge_text(const Context& context) const;
  // The token's text laid out in a room, as it appends it.
  void append_to_room(const Context& context, Text_room& room) const;

protected:
  void append_text_(const Context& context, std::string& result) const override;

private:
  template <class Text>
  void word_(const Context& context, Text& result) const;

  Text_token_values::Key_place m_key;
  Element_type m_element_type;
};

class Restriction_token : public Token_generator<Restrict_empty> {
protected:
  std::string get_text_(const Context& context) const override;
};

class Landmark_name : public Token_generator<Restrict_empty> {
protected:
  std::string get_text_(const Context& context) const override;
};

} // namespace Trevan
} // namespace Wexo_ostrel
