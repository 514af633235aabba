// One text holding every value of a list of directions styles, so that a
// benchmark checks its peer's reading equal to the library's before timing.
#pragma once

#include "directions_configuration.h"

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace style_bench {

using namespace Wexo_ostrel::Trevan::Directions_configuration;

// Every value of the styles as one text, to check two readings equal.
inline std::string style_fingerprint(const std::vector<std::unique_ptr<Style>>& styles)
{
  std::ostringstream out;
  // Seventeen significant digits tell any two different doubles apart. At the default of six,
  // 0.1234567 and 0.1234568 would both print as 0.123457 and pass as equal.
  out.precision(17);
  // Styles and their parts are written in stored order, so the same items in another order give
  // another text. A member added to these types is compared only once it is written here too.
  for (const auto& s : styles) {
    out << s->name << s->is_default << '|';
    for (const auto& f : s->facts)
      out << f.id << f.rule << ';';
    for (const auto& a : s->network.attributes)
      out << a.name << a.default_value << a.origin_field << int(a.origin_type) << ';';
    for (const auto& p : s->network.plugins)
      out << p.id << p.sensitivity << ';';
    for (const auto& r : s->recognizers) {
      out << r.id << int(r.type) << r.rule;
      // The pairs come in the container's iteration order, so both readings must iterate alike to
      // match.
      for (const auto& [k, v] : r.parameters)
        out << int(k) << v;
      out << ';';
    }
    for (const auto& e : s->evaluators) {
      out << e.recognizer_id << int(e.type);
      for (const auto& i : e.instructions)
        out << int(i.type) << i.string_id << i.keyed_string_id << i.rule;
      out << ';';
    }
    for (const auto& c : s->conflicts)
      out << c.primary << c.secondary << int(c.action) << c.priority << c.result << c.origin << ';';
    // Writes to the same stream and ends a sector with a comma, since the semicolon closes the
    // whole token.
    auto sector = [&](const Sector& x) {
      out << int(x.span_type) << x.from << x.to << int(x.maneuver_type) << x.string_id << ',';
    };
    for (const auto& t : s->sector_tokens) {
      out << t.id << int(t.feed_type);
      // These two are written even when the list of sectors is empty, so a token with two listed
      // sectors writes four.
      sector(t.none_sector);
      sector(t.other_sector);
      for (const auto& x : t.sectors)
        sector(x);
      out << ';';
    }
    for (const auto& t : s->select_tokens) {
      out << t.id << int(t.feed_type);
      for (const auto& c : t.cases)
        out << c.value << int(c.maneuver_type) << c.string_id;
      out << ';';
    }
    for (const auto& t : s->system_tokens) {
      out << t.id;
      for (const auto& p : t.params)
        out << int(p.first) << p.second;
      for (const auto& r : t.resources)
        out << int(r.first) << r.second;
      out << ';';
    }
    for (const auto& t : s->position_tokens) {
      out << t.id;
      for (const auto& p : t.params)
        out << int(p.first) << p.second;
      out << ';';
    }
    for (const auto& u : s->formatting.units) {
      out << int(u.id) << int(u.base_unit) << u.ratio;
      for (const auto& r : u.resources)
        out << int(r.first) << r.second;
      out << ';';
    }
    // Groups are held by pointer, so their contents are written; addresses would differ between
    // two equal readings.
    for (const auto& g : s->formatting.groups) {
      out << int(g->type);
      for (const auto& r : g->resources)
        out << int(r.first) << r.second;
      out << ';';
    }
    for (const auto& l : s->landmarks)
      out << int(l.type) << l.distance_threshold << l.string_id << ';';
  }
  // An empty list gives an empty text, so two readings that both found no styles compare equal.
  return out.str();
}

} // namespace style_bench
