// Landmarks in directions: after the maneuver recognizers have read a
// leg, the landmark recognizers add to the same result lists the
// landmark features of the network's landmark sources that make a turn
// or a stretch of route easier to recognize.
//
// - Guidance (a source's landmark maneuver sources): for each turn-like
//   maneuver, the one landmark nearest to the maneuver point, with its
//   corner relative to the traveller's heading.
// - Passage (a source's landmark event sources): every landmark along the
//   stretch a result list covers, with its side of the route.
//
// The style says whether each kind is used, its default search distance
// and its text; the factory builds one item recognizer per landmark
// source that asks for spatial search, and the landmarks recognizer runs
// them all, removes duplicates between neighbouring lists and appends the
// survivors.
//
// Not thread-safe: everything runs inside one directions generation on
// the solve's thread. Each item recognizer keeps its landmark table open
// for its life.
#pragma once

#include "directions_configuration.h"
#include "landmark_browser.h"
#include "recognition_data.h"
#include "recognition_result.h"

#include "geodatabase/transportation_network_definition.h"

#include "geometry/operators/operator_densify.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Geodatabase {
class Database;
class Transportation_network;
} // namespace Geodatabase

namespace Trevan {
struct Route_settings;

using Landmark_results = Result_list;

class Landmarks_item_recognizer {
public:
  // type_id: the identifier every result of the recognizer carries.
  Landmarks_item_recognizer(std::uint32_t type_id, Landmarks_context context,
                            std::string resource_id);
  virtual ~Landmarks_item_recognizer();
  Landmarks_item_recognizer(const Landmarks_item_recognizer&) = delete;
  Landmarks_item_recognizer& operator=(const Landmarks_item_recognizer&) = delete;

  // The data must stay alive until stop_recognition.
  virtual void start_recognition(const Recognition_data& data);
  // Appends the landmarks of one result list behind what landmarks
  // already holds; true when it appended any.
  virtual bool recognize(const Landmark_results& results, Landmark_results& landmarks) = 0;
  virtual void stop_recognition();

  const Landmarks_context& get_context() const { return m_context; }

protected:
  std::unique_ptr<Recognition_result> make_result_(const Recognition_result::Position& position,
                                                   int feature_id,
                                                   Recognition_result::Landmark_position side,
                                                   const std::string& label,
                                                   Recognition_result::Recognizer_type type) const;
  // The record's level from the "LEVEL" evaluator, -1 without one.
  int record_level_(int record) const;
  // Levels are compared when the data has levels and the source names
  // its level field.
  bool use_level_() const;

  std::uint32_t m_type_id;
  Landmarks_context m_context;
  std::string m_resource_id;
  const Recognition_data* m_recognition_data = nullptr;
  int m_level_evaluator_index = Recognition_data::s_invalid_key_index;
};

class Guidance_landmarks_recognizer : public Landmarks_item_recognizer {
public:
  using Landmarks_item_recognizer::Landmarks_item_recognizer;

  void start_recognition(const Recognition_data& data) override;
  bool recognize(const Landmark_results& results, Landmark_results& landmarks) override;

  // The corner of a landmark seen at angle degrees (heading minus the
  // azimuth to the landmark), reduced into [0, 360).
  static Recognition_result::Landmark_position get_position(double angle);

private:
  std::unique_ptr<Recognition_result> recognize_landmark_(const Recognition_result::Position& at);
  bool search_landmark_(const Recognition_result::Position& at, Landmark_location& location);

  int m_from_azimuth_evaluator_index = Recognition_data::s_invalid_key_index;
};

class Passage_landmarks_recognizer : public Landmarks_item_recognizer {
public:
  // Cuts the records a result list covers out of their edge shapes.
  class Route_segments_builder {
  public:
    Route_segments_builder();

    // The stretch from start to end (start not after end), one segment
    // per traversed record; the builder is left empty.
    std::vector<Route_segment> get_route_segments(const Recognition_data& data,
                                                  int level_evaluator_index,
                                                  const Recognition_result::Position& start,
                                                  const Recognition_result::Position& end);

  private:
    void convert_route_item_(const Recognition_data& data,
                             const Recognition_result::Position& start,
                             const Recognition_result::Position& end);
    void convert_single_road_(const Recognition_data& data, int record, double from, double to);

    std::vector<Route_segment> m_segments;
    std::shared_ptr<Geometry::Operator_sub_curve> m_sub_curve;
  };

  using Landmarks_item_recognizer::Landmarks_item_recognizer;

  bool recognize(const Landmark_results& results, Landmark_results& landmarks) override;

  // 1 (left) or 2 (right) of the section from vertex k of the segment;
  // 0 on its line.
  static Recognition_result::Landmark_position
  recognize_landmark_side(const Route_segment& segment, int section,
                          const Geometry::Point_2D& point);
  // Where along the segment's record the nearest point of section k lies.
  static Recognition_result::Position get_pos_on_route(const Route_segment& segment, int section,
                                                       const Geometry::Point_2D& nearest);

private:
  void search_nearest_landmarks_(const std::vector<Route_segment>& segments,
                                 Landmark_results& landmarks) const;

  Route_segments_builder m_builder;
};

class Landmarks_recognizer {
public:
  using Item_recognizers = std::vector<std::shared_ptr<Landmarks_item_recognizer>>;

  explicit Landmarks_recognizer(Item_recognizers recognizers);

  // Appends the landmarks of every list to it, duplicates between
  // neighbouring lists removed; true when any item recognizer found one.
  bool recognize(const Recognition_data& data, Recognition_results& results);

  const Item_recognizers& get_item_recognizers() const { return m_recognizers; }

private:
  Item_recognizers m_recognizers;
};

class Landmarks_recognizer_factory {
public:
  // The recognizers of the style's "landmarks" entries over the
  // network's landmark sources. Opening a landmark table that does not
  // exist fails with the geodatabase's exception.
  static std::unique_ptr<Landmarks_recognizer>
  create(const Directions_configuration::Style& style,
         const std::shared_ptr<Geodatabase::Transportation_network>& network,
         const Route_settings& settings);

private:
  using Landmark_sources =
      std::vector<Geodatabase::Transportation_network_definition::Directions::Landmark_source>;

  static const Directions_configuration::Landmark_recognizer*
  get_config_(const Directions_configuration::Style& style,
              Directions_configuration::Landmark_recognizer_type type);
  static Landmarks_recognizer::Item_recognizers
  create_item_recognizers_(const Directions_configuration::Style& style,
                           const std::shared_ptr<Geodatabase::Transportation_network>& network,
                           const Route_settings& settings);
  template <class T>
  static void append_recognizers_(const Landmark_sources& sources,
                                  const std::shared_ptr<Geometry::Spatial_reference>& reference,
                                  Geodatabase::Database& database,
                                  const Directions_configuration::Landmark_recognizer& config,
                                  Landmarks_recognizer::Item_recognizers& out);
};

} // namespace Trevan
} // namespace Wexo_ostrel
