// Groups of line labels that would be drawn the same (text, size, font,
// colour) and whose lines meet end to end, so that a road made of many
// features carries one label: a member is attempted only when no settled or
// just placed member of its group has a longer line, and placing one makes
// the group's shown member give way. Only classes with a line placement
// take part. Members are plain references into label families, so a
// family leaves the groups before its labels change or go.
#pragma once

#include "common/points.h"
#include "common/ref_ptr.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Wexo_ostrel {
namespace Labeling {

class Feature_family;
class Label_2D;
class Label_family;

struct Connection_set_key {
  std::string m_text;
  float m_text_size = 0.0f;
  std::string m_font_name;
  std::uint32_t m_color = 0;

  // Colour, text, size (a NaN size after every number), font.
  bool operator<(const Connection_set_key& other) const;
};

Connection_set_key connection_key_of(const Label_family& family);

class Connection_set {
public:
  using End_points = std::pair<Geometry::Point_2D, Geometry::Point_2D>;

  bool connects_to(const Geometry::Point_2D& a, const Geometry::Point_2D& b) const;
  void add(Label_2D& label);
  void add_no_check(Label_2D& label);
  void add_no_check(Label_2D& label, const End_points& ends);
  bool has_member(const Label_2D& label) const;
  // The groups that remain when the family's labels leave this one.
  std::vector<Connection_set> split(const Label_family& family) const;

  std::vector<ref_ptr<Label_2D>> m_labels;
  std::vector<End_points> m_end_points;
};

class Connection {
public:
  void add_label(Label_family& family);
  void remove_label(Label_family& family);
  void remove_feature_family(const Feature_family& family);
  // Only families of line labels take part: for any other family these
  // answer true and null without a look-up.
  bool should_attempt_placement(const Label_family& family, const Label_2D& label,
                                const Points& points) const;
  // The group member that gives way once the label is placed; null for
  // none.
  Label_2D* label_to_remove(const Label_family& family, const Label_2D& label) const;
  void debug_log() const {}

  std::map<Connection_set_key, std::vector<Connection_set>> m_connection_sets;
};

} // namespace Labeling
} // namespace Wexo_ostrel
