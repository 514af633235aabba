// A rule engine for the dictionary tests: symbols named by their "SIDC"
// attribute, drawn as a red fill ("kind" "area"), a blue stroke ("line")
// or a 10-point marker (anything else); an identifier starting with BAD
// gives a piece that does not read. "label" adds a label with id "12" (or
// "labelId") carrying the text; "frame" adds a second piece. Its
// dictionaries are empty files in a folder of the test's own.
#pragma once

#include "cim_rule_engine/symbol_dictionary.h"

#include <atomic>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

namespace renderer_test {

namespace rule = Wexo_ostrel::Cim_rule_engine;

inline std::string text_of(const rule::Symbol_attributes& attributes, const std::string& name)
{
  const auto found = attributes.find(name);
  if (found == attributes.end())
    return {};
  const auto* text = boost::any_cast<std::string>(&found->second);
  return text ? *text : std::string();
}

class Fake_rule_engine final : public rule::Rule_engine {
public:
  static std::atomic<int> made;
  static std::atomic<int> constructed;

  static constexpr const char* fill_json =
      R"({"type":"CIMPolygonSymbol","symbolLayers":[{"type":"CIMFill","pattern":{"type":"CIMSolidPattern","color":[255,0,0,255]}}]})";
  static constexpr const char* stroke_json =
      R"({"type":"CIMLineSymbol","symbolLayers":[{"type":"CIMSolidStroke","width":2,"color":[0,0,255,255]}]})";
  static constexpr const char* marker_json =
      R"({"type":"CIMPointSymbol","symbolLayers":[{"type":"CIMSimpleMarker","size":10}]})";
  static constexpr const char* text_json = R"({"type":"CIMTextSymbol","text":"x","height":10})";
  static constexpr const char* placement_json =
      R"({"type":"CIMQuorinLabelPlacementProperties","featureType":"Point"})";

  bool open(const std::string&) override { return true; }
  std::string version() const override { return "10.26"; }
  Wexo_ostrel::Geometry::Geometry::Geometry_type
  geometry_type(const rule::Symbol_attributes& a) const override
  {
    using G = Wexo_ostrel::Geometry::Geometry;
    const std::string kind = text_of(a, "kind");
    return kind == "area" ? G::enum_polygon : kind == "line" ? G::enum_polyline : G::enum_point;
  }
  rule::Symbol_pieces construct_cim_symbol(const rule::Symbol_attributes& a) const override
  {
    ++constructed;
    const std::string sidc = text_of(a, "SIDC");
    const std::string kind = text_of(a, "kind");
    std::string json = kind == "area" ? fill_json : kind == "line" ? stroke_json : marker_json;
    if (sidc.rfind("BAD", 0) == 0)
      json = R"({"type":"CIMNothingKnown"})";
    std::vector<rule::Cim_rule_symbol::Label> labels;
    if (a.count("label")) {
      const std::string id = a.count("labelId") ? text_of(a, "labelId") : "12";
      labels.push_back({id, text_json, "[uniqueDesignation]", placement_json, text_of(a, "label")});
    }
    rule::Symbol_pieces pieces;
    pieces.emplace_back(sidc, std::make_shared<rule::Cim_rule_symbol>(json, std::move(labels)));
    if (a.count("frame"))
      pieces.emplace_back("frame_" + sidc,
                          std::make_shared<rule::Cim_rule_symbol>(
                              stroke_json, std::vector<rule::Cim_rule_symbol::Label>{}));
    return pieces;
  }
};

inline std::atomic<int> Fake_rule_engine::made{0};
inline std::atomic<int> Fake_rule_engine::constructed{0};

// A folder holding empty dictionary files of the names, with the fake
// engine registered under each name in lower case.
class Dictionary_folder {
public:
  explicit Dictionary_folder(std::initializer_list<const char*> names)
  {
    path_ = std::filesystem::temp_directory_path() /
            ("gavlin_dictionaries_" + std::to_string(::getpid()) + "_" + std::to_string(++count_));
    std::filesystem::create_directories(path_);
    for (const char* name : names) {
      std::ofstream(path_ / (std::string(name) + ".dat")) << "";
      std::string engine = name;
      for (char& c : engine)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      rule::Symbol_dictionary::register_rule_engine(engine, [] {
        ++Fake_rule_engine::made;
        return std::make_shared<Fake_rule_engine>();
      });
    }
  }
  ~Dictionary_folder()
  {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string path() const { return path_.string(); }

private:
  static inline int count_ = 0;
  std::filesystem::path path_;
};

} // namespace renderer_test
