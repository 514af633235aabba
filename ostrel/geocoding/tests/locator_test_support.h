// What the locator tests share: the plain test configuration (a locator
// without reference data, tests/data/locb_plain_locator.locb), an address
// search that answers with candidates scripted per case and records how it
// was asked, and folders of description files written by a test.
#pragma once

#include "candidate_test_support.h"
#include "configuration_test_support.h"

#include "engine/address_search.h"
#include "engine/halvenn_locator.h"

#include "geometry/envelope.h"
#include "geometry/point.h"
#include "geometry/spatial_reference.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace locator_test {

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geocoding;

class Scripted_search final : public Address_search {
public:
  struct Forward_call {
    Address address;
    bool best_only;
    bool exact;
    std::shared_ptr<Geometry::Envelope> extent;
  };
  struct Reverse_call {
    double x, y;
    double search_distance, max_distance;
    std::string mode;
  };

  explicit Scripted_search(std::shared_ptr<Geometry::Spatial_reference> reference =
                               Geometry::Spatial_reference::create(4326))
      : reference_(std::move(reference))
  {
  }

  void find_address(const Address& address, bool best_only, bool exact_presearch,
                    const std::shared_ptr<Geometry::Envelope>& extent, Candidate_list& out) override
  {
    enter_();
    forward_calls.push_back({address, best_only, exact_presearch, extent});
    const std::size_t run = forward_calls.size() - 1;
    if (run < forward_runs.size())
      out = forward_runs[run];
    else if (!forward_runs.empty())
      out = forward_runs.back();
    leave_();
  }
  void find_location(const Geometry::Point& point, double search_distance, double max_distance,
                     const std::string& feature_type, Candidate_list& out) override
  {
    enter_();
    reverse_calls.push_back(
        {point.get_x(), point.get_y(), search_distance, max_distance, feature_type});
    out = reverse_answer;
    leave_();
  }
  std::shared_ptr<Geometry::Spatial_reference> get_spatial_reference() const override
  {
    return reference_;
  }

  // Answers of the first, second, ... forward call; later calls repeat the
  // last.
  std::vector<Candidate_list> forward_runs;
  Candidate_list reverse_answer;
  std::vector<Forward_call> forward_calls;
  std::vector<Reverse_call> reverse_calls;
  // Set when two calls were inside the search at once.
  std::atomic<bool> overlapped{false};
  // How long each call stays inside, so that unserialised calls meet.
  std::chrono::microseconds dwell{0};

private:
  void enter_()
  {
    if (inside_.fetch_add(1) != 0)
      overlapped = true;
    if (dwell.count() > 0)
      std::this_thread::sleep_for(dwell);
  }
  void leave_() { inside_.fetch_sub(1); }

  std::shared_ptr<Geometry::Spatial_reference> reference_;
  std::atomic<int> inside_{0};
};

inline std::shared_ptr<Halvenn_configuration>
plain_configuration(std::shared_ptr<Property_set> description = nullptr)
{
  static configuration_test::Plugin_recorder plugins;
  return std::shared_ptr<Halvenn_configuration>(
      configuration_test::load_fixture("locb_plain_locator.locb", plugins, std::move(description)));
}

inline std::shared_ptr<Property_set>
properties(std::initializer_list<std::pair<const char*, const wchar_t*>> entries)
{
  auto set = std::make_shared<Property_set_impl>();
  for (const auto& e : entries)
    set->set_property(e.first, Variant(std::wstring(e.second)));
  return set;
}

// A candidate of the plain configuration: its own geometry, a side.
inline std::shared_ptr<Candidate>
scored(double score, const std::wstring& text = L"1 MAIN ST",
       std::shared_ptr<Geometry::Geometry> where = candidate_test::point(1, 2))
{
  auto c = candidate_test::candidate(score, {{0, L"MAIN"}, {1, L"SPRINGFIELD"}}, std::move(where));
  c->set_text(text);
  c->set_property("Side", Variant(L"R"));
  return c;
}

// A folder of its own under the test's temporary directory, removed with
// everything written into it.
class Temp_folder {
public:
  Temp_folder()
  {
    char pattern[] = "/tmp/gavlin_locator_XXXXXX";
    const char* made = mkdtemp(pattern);
    path_ = made != nullptr ? made : "/tmp";
  }
  ~Temp_folder()
  {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  Temp_folder(const Temp_folder&) = delete;
  Temp_folder& operator=(const Temp_folder&) = delete;

  const std::string& path() const { return path_; }
  // Writes text to the relative path (folders made as needed); returns the
  // full path.
  std::string write(const std::string& relative, const std::string& text) const
  {
    const std::string full = path_ + "/" + relative;
    std::filesystem::create_directories(std::filesystem::path(full).parent_path());
    std::ofstream(full, std::ios::binary) << text;
    return full;
  }
  // A configuration fixture as name.locb beside a description file
  // name.loc.
  std::string locator(const std::string& name, const std::string& description,
                      const std::string& configuration = "locb_plain_locator.locb") const
  {
    copy(configuration, name + ".locb");
    return write(name + ".loc", description);
  }
  void copy(const std::string& fixture, const std::string& relative) const
  {
    const auto bytes = index_test::read_file(index_test::data_path(fixture));
    write(relative, std::string(bytes.begin(), bytes.end()));
  }

private:
  std::string path_;
};

} // namespace locator_test
