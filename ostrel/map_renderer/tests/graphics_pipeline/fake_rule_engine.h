// A rule engine for the dictionary tests: a symbol's piece is the key of
// its "SIDC" attribute, whose JSON the test dictionary holds (a red fill
// for area1, a 10-point marker for the others, BAD1 a piece that does not
// read); "kind" "area" or "line" makes its geometry a polygon or a
// polyline. "label" adds the label with id "12" (or "labelId"); "frame"
// adds a second piece, a blue stroke. Its dictionaries are small SQLite
// files in a folder of the test's own.
#pragma once

#include "cim_rule_engine/symbol_dictionary.h"

#include <sqlite3.h>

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

  std::vector<std::string> get_symbol_names(const rule::Symbol_attributes& a) override
  {
    ++constructed;
    const std::string sidc = text_of(a, "SIDC");
    if (sidc.empty())
      return {};
    std::vector<std::string> names{sidc};
    if (a.count("frame"))
      names.push_back("frame_" + sidc);
    return names;
  }
  std::vector<std::string> symbol_attributes_to_label_ids(const rule::Symbol_attributes& a) override
  {
    if (!a.count("label"))
      return {};
    return {a.count("labelId") ? text_of(a, "labelId") : "12"};
  }
  std::shared_ptr<Wexo_ostrel::Geometry::Geometry> get_derived_geometry_from_control_points(
      const rule::Symbol_attributes&, const std::shared_ptr<Wexo_ostrel::Geometry::Geometry>&,
      const std::shared_ptr<Wexo_ostrel::Geometry::Spatial_reference>&) override
  {
    return nullptr;
  }
  std::shared_ptr<Wexo_ostrel::Geometry::Multi_point> get_control_points_from_geometry(
      const rule::Symbol_attributes&, const std::shared_ptr<Wexo_ostrel::Geometry::Geometry>&,
      const std::shared_ptr<Wexo_ostrel::Geometry::Spatial_reference>&) override
  {
    return nullptr;
  }
  Wexo_ostrel::Geometry::Geometry::Geometry_type
  get_geometry_type(const rule::Symbol_attributes& a) override
  {
    using G = Wexo_ostrel::Geometry::Geometry;
    const std::string kind = text_of(a, "kind");
    return kind == "area" ? G::enum_polygon : kind == "line" ? G::enum_polyline : G::enum_point;
  }
  void set_data_provider(const std::shared_ptr<rule::Dictionary_data_provider>&) override {}

  // The pieces of the tests' symbols by key: markers, the frames' strokes,
  // an area's fill and BAD1, a piece that does not read; label rules 12
  // (also written " 12" and "name") with their text symbol and placement.
  static void write_dictionary(const std::string& path)
  {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) ==
        SQLITE_OK) {
      std::string sql =
          "CREATE TABLE DatabaseVersion (Version TEXT); INSERT INTO DatabaseVersion VALUES "
          "('10.26'); CREATE TABLE ITEMS (ID INTEGER PRIMARY KEY, NAME TEXT, Key TEXT, CATEGORY "
          "TEXT, CLASS INTEGER, TAGS TEXT, CONTENT TEXT, LabelRules TEXT); CREATE TABLE CLASSES "
          "(ID INTEGER, NAME TEXT); CREATE TABLE LabelRules (ID TEXT, Symbol INTEGER, Expression "
          "TEXT, Placement INTEGER);";
      const auto item = [&sql](int id, const std::string& key, const std::string& json) {
        sql += "INSERT INTO ITEMS (ID, Key, CONTENT) VALUES (" + std::to_string(id) + ", '" + key +
               "', '" + json + "');";
      };
      int id = 0;
      for (const char* key : {"abc", "s1", "s2", "s3", "a", "b", "c", "x", "SFGPUCI"})
        item(++id, key, marker_json);
      item(++id, "BAD1", R"({"type":"CIMNothingKnown"})");
      item(++id, "frame_abc", stroke_json);
      item(++id, "frame_BAD1", stroke_json);
      item(++id, "area1", fill_json);
      item(100, "", text_json);
      item(101, "", placement_json);
      for (const char* label : {"12", " 12", "name"})
        sql += std::string("INSERT INTO LabelRules VALUES ('") + label +
               "', 100, '[uniqueDesignation]', 101);";
      sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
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
      Fake_rule_engine::write_dictionary((path_ / (std::string(name) + ".dat")).string());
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
