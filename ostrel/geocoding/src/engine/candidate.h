// One geocoding result: its score and rank, its match text, the reference
// record it came from, the candidates it was made from, the score of each
// matched address component, and its own property set of computed values.
// A candidate shares the virtual row the parser gave it and binds that row
// to a record while values are read.
//
// The candidate is a property set itself, so that formatters, plugins and
// the locator's output fields read its built-in values by name: "Score"
// (in percent), "Match_addr", "X", "Y", "Z" and "component_score.<name>",
// all names ignoring case; every other name lives in its own properties.
// It is also a value buffer over its record's fields.
#pragma once

#include "engine/database_record.h"
#include "engine/plugins/plugin_method.h"
#include "geocoding/property_set.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {
class Geometry;
} // namespace Geometry

namespace Geocoding {

class Virtual_row;
class Variant;

// What one address component contributed to a candidate's score.
struct Component_score_info {
  const char* name = nullptr; // a symbol's name, not owned
  std::wstring text;
  double score = 0.0; // between 0 and 1
  double weight = 0.0;
};

class Candidate final : public Value_buffer, public Property_set {
public:
  Candidate() = default;
  Candidate(const Candidate&) = delete;
  Candidate& operator=(const Candidate&) = delete;

  // Between 0 and 1.
  double get_score() const { return score_; }
  void set_score(double score) { score_ = score; }
  double get_rank() const { return rank_; }
  void set_rank(double rank) { rank_ = rank; }
  const std::wstring& get_text() const { return text_; }
  void set_text(std::wstring text) { text_ = std::move(text); }

  // The geometry set on the candidate, else its record's (null when it has
  // neither), shared: what the parser compares and filters.
  std::shared_ptr<Geometry::Geometry> get_geometry() const;
  // The same geometry by reference: the candidate's own pointer, the
  // record's (see Database_record::get_geometry_view) or scratch holding
  // a share; never null, but it may point at a null geometry.
  const std::shared_ptr<Geometry::Geometry>&
  get_geometry_view(std::shared_ptr<Geometry::Geometry>& scratch) const;
  // A new copy of the candidate's geometry, which is read from the record
  // through the bound virtual row on first demand and then kept, so that
  // callers may change what they get. Internal error without a virtual row
  // (unless the original values are used) or when the record has no
  // geometry.
  std::shared_ptr<Geometry::Geometry> get_geometry_copy();
  // The path ends kept beside the geometry get_geometry_view lends: the
  // record's (see Database_record::get_kept_path_ends) when the candidate
  // has no geometry of its own; false otherwise.
  bool get_kept_path_ends(Geometry::Point_2D& first, Geometry::Point_2D& last) const
  {
    return !geometry_ && record_ && record_->get_kept_path_ends(first, last);
  }
  void set_geometry(std::shared_ptr<Geometry::Geometry> geometry)
  {
    geometry_ = std::move(geometry);
  }

  // The value buffer over the record: the field's value as text, or with
  // the field number 4294967295 the geometry. The virtual row is bound for
  // the read unless the original values are used. Internal error without a
  // record.
  std::uint32_t size() const override { return 0; }
  bool get_value(std::uint32_t field, Variant& out) override;
  // Nothing is prepared: callers read through get_value.
  const Variant& get_value_ex(std::uint32_t index) const override;

  const std::shared_ptr<Database_record>& get_record() const { return record_; }
  void set_record(std::shared_ptr<Database_record> record) { record_ = std::move(record); }
  // The record as the index gave it; the virtual row reads it.
  const std::shared_ptr<Database_record>& get_original_record() const { return original_record_; }
  void set_original_record(std::shared_ptr<Database_record> record)
  {
    original_record_ = std::move(record);
  }
  void set_virtual_row(std::shared_ptr<Virtual_row> row) { row_ = std::move(row); }
  bool use_original_values() const { return use_original_values_; }
  void set_use_original_values(bool on) { use_original_values_ = on; }

  std::vector<Component_score_info>& get_component_scores() { return component_scores_; }

  void add_source_candidate(std::shared_ptr<Candidate> source)
  {
    sources_.push_back(std::move(source));
  }
  // Throws std::out_of_range "Candidate index is out of range".
  const std::shared_ptr<Candidate>& get_source_candidate(std::uint32_t index) const;
  std::uint32_t get_source_candidates_count() const
  {
    return static_cast<std::uint32_t>(sources_.size());
  }

  // The property set side, as virtual rows and plugins receive it.
  Property_set* get_properties() { return this; }

  // Own properties first, then the built-in names. Every name is known:
  // one that is neither leaves value as given and answers true, except
  // "Shape", which answers false.
  bool get_property(const std::string& name, Variant& value) const override;

  // A property name examined once, so that the same name is read from many
  // candidates (a locator's output fields) without comparing it with the
  // built-in names each time.
  class Property_name {
  public:
    explicit Property_name(std::string name);
    const std::string& name() const { return name_; }
    // "Match_addr": the candidate's text, which no own property can hide.
    bool is_text() const { return kind_ == Kind::text; }
    // "Score": the candidate's score, which no own property can hide.
    bool is_score() const { return kind_ == Kind::score; }

  private:
    friend class Candidate;
    enum class Kind { own, component_score, shape, text, score, axis };
    static Kind kind_of(const std::string& name);
    std::string name_;
    Kind kind_;
  };
  // The same answer as get_property(name.name(), value).
  bool get_property(const Property_name& name, Variant& value) const;
  // For a name whose value is a stored property, the score or a
  // coordinate, the text get_property(name, value) and then
  // value.utf8_text() give, written without a Variant between; number gets
  // the score or coordinate (a stored property leaves it). False for any
  // other name, whose value the caller asks get_property for.
  bool get_property_utf8(const Property_name& name, std::string& text, double& number) const;
  // "Match_addr" sets the text and "Score" the score, written in percent
  // as it is read; any other name goes to the own properties. A value that
  // is no scalar or text for those two throws "Variant casting issue".
  void set_property(const std::string& name, const Variant& value) override;
  void set_property(const std::string& name, Variant&& value) override;
  // The own properties' keys only.
  void get_property_keys(std::vector<std::string>& keys) const override;

  // Bind the virtual row (when there is one) to this candidate's original
  // record, to the original record of a source, or to nothing; always with
  // this candidate's property set side.
  void set_data();
  void set_data(const Candidate& source);
  void reset_data();

private:
  bool built_in_property_(Property_name::Kind kind, const std::string& name, Variant& value) const;

  double score_ = 0.0;
  double rank_ = 0.0;
  bool use_original_values_ = false;
  std::wstring text_;
  std::shared_ptr<Geometry::Geometry> geometry_;
  std::shared_ptr<Database_record> record_;
  std::shared_ptr<Database_record> original_record_;
  std::shared_ptr<Virtual_row> row_;
  std::vector<std::shared_ptr<Candidate>> sources_;
  std::vector<Component_score_info> component_scores_;
  Property_set_impl properties_;
};

} // namespace Geocoding
} // namespace Wexo_ostrel
