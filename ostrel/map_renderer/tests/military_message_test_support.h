// What the message processor tests share: a dictionary folder in a scratch
// directory with message-type files, the test rule engine registered for
// both dictionaries, spatial references by id and text (999999 and the
// text "BAD" fail as the geometry engine and another library would), a
// running map with a group layer bound, messages written as lists of pairs,
// and the log lines the processor writes.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <chrono>
#include <thread>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "geometry/geometry_exception.h"
#include "map_renderer/graphics_layer.h"
#include "map_renderer/group_layer_2d.h"
#include "map_renderer/military_message_names.h"
#include "map_renderer/property_set.h"
#include "map_renderer/spatial_reference_factory.h"
#include "platform/system_log.h"

#include "fake_spatial_reference.h"
#include "map_test_support.h"
#include "message_rule_engine.h"
#include "scratch_dir.h"
#include "wait_until.h"
#include "test_data_dir.h"

namespace map_renderer_test {

namespace mr = Wexo_ostrel::Map_renderer;

class Message_sr_source : public mr::Spatial_reference_source {
public:
  std::shared_ptr<mr::Spatial_reference> create(int wkid) override
  {
    if (wkid == 999999)
      throw Wexo_ostrel::Geometry::Geometry_exception("no coordinate system of that id",
                                                      Wexo_ostrel::Geometry::geometry_component);
    return std::make_shared<Fake_spatial_reference>(wkid, "WKID " + std::to_string(wkid), wkid);
  }
  std::shared_ptr<mr::Spatial_reference> create(const std::string& text) override
  {
    if (text == "BAD")
      throw std::runtime_error("unreadable");
    return std::make_shared<Fake_spatial_reference>(0, text);
  }
};

// Installs the source and a log capture for the test's lifetime.
class Message_environment {
public:
  Message_environment()
  {
    mr::Spatial_reference_factory::set_source(std::make_shared<Message_sr_source>());
    Wexo_ostrel::Platform::set_log_hook(
        [this](int, const std::string& tag, const std::string& text) {
          std::lock_guard<std::mutex> lock(mutex_);
          lines_.push_back(tag + ": " + text);
        });
    Message_rule_engine::register_as("mil2525c");
    Message_rule_engine::register_as("app6b");
  }
  ~Message_environment()
  {
    Wexo_ostrel::Platform::set_log_hook({});
    mr::Spatial_reference_factory::set_source(nullptr);
  }
  std::vector<std::string> lines() const
  {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
  }

private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

// A dictionary folder: both dictionary files and, on request, copies of
// the committed message-type files in "messagetypes".
class Message_dictionary_folder {
public:
  Message_dictionary_folder()
  {
    Message_rule_engine::write_dictionary(path(), "mil2525c");
    Message_rule_engine::write_dictionary(path(), "app6b");
  }
  ~Message_dictionary_folder()
  {
    std::error_code ignored;
    std::filesystem::remove_all(path() + "/messagetypes", ignored);
  }
  std::string path() const { return dir_.file("").substr(0, dir_.file("").size() - 1); }
  // Copies the committed message-type files (tests/data/message_types,
  // paths relative to it) into "messagetypes", folders made as needed.
  void add_types(std::initializer_list<const char*> relatives) const
  {
    for (const char* relative : relatives) {
      const std::filesystem::path file = std::filesystem::path(path()) / "messagetypes" / relative;
      std::filesystem::create_directories(file.parent_path());
      std::filesystem::copy_file(std::filesystem::path(GAVLIN_MESSAGE_TYPES_DATA) / relative, file,
                                 std::filesystem::copy_options::overwrite_existing);
    }
  }

private:
  Scratch_dir dir_;
};

// A running map whose spatial reference is web Mercator, with a group
// layer bound to it.
struct Bound_group {
  Bound_group() { running.map->add_layer(group); }
  // The layers' sequence work is done before the map goes: a task that
  // would schedule its successor with no map alive has no scheduler.
  ~Bound_group()
  {
    for (const auto& layer : group->get_layers())
      if (auto graphics = std::dynamic_pointer_cast<mr::Graphics_layer>(layer)) {
        EXPECT_TRUE(gavlin_test::wait_until("the group's graphics layers to finish their sequences",
                                            [&] { return !graphics->processing_(); }));
      }
  }
  Running_map running;
  std::shared_ptr<mr::Group_layer_2D> group = mr::Group_layer_2D::create(nullptr);
};

using Pairs = std::vector<std::pair<std::string, mr::Variant>>;

inline mr::Property_set message(const Pairs& pairs)
{
  mr::Property_set set;
  for (const auto& pair : pairs)
    set.set_property(pair.first, pair.second);
  return set;
}

} // namespace map_renderer_test
