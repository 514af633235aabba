// What the test server serves, as a map service would:
//   /tile/{level}/{row}/{column}  a PNG tile whose colour encodes the key,
//                                 404 for keys marked missing, bytes that
//                                 are no image for keys marked broken;
//   /export?bbox=..&size=W,H&rotation=r  a W x H PNG whose colour encodes
//                                 the box;
//   /res/{name}                   a small PNG for the names it knows, 404
//                                 for the others.
#pragma once

#include <array>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "test_http_server.h"

namespace map_renderer_test {

struct Rgb8 {
  int r, g, b;
  friend bool operator==(const Rgb8& a, const Rgb8& b)
  {
    return a.r == b.r && a.g == b.g && a.b == b.b;
  }
};

class Test_map_service {
public:
  using Key = std::tuple<int, int, int>; // level, row, column

  explicit Test_map_service(int tile_pixels = 256) : tile_pixels_(tile_pixels) {}

  void set_missing(const std::set<Key>& keys);
  void set_broken(const std::set<Key>& keys);
  void set_resources(const std::set<std::string>& names);

  Http_response operator()(const std::string& target) const;

  static Rgb8 tile_color(int level, int row, int column);
  // The colour of an export of the box (xmin, ymin, xmax, ymax).
  static Rgb8 export_color(const std::array<double, 4>& box);
  static Rgb8 resource_color(const std::string& name);
  // What the service sends for a tile, byte for byte.
  std::vector<unsigned char> tile_png(int level, int row, int column) const;
  static std::vector<unsigned char> solid_png(int width, int height, Rgb8 color);
  static std::string tile_path(int level, int row, int column);

private:
  int tile_pixels_;
  mutable std::mutex mutex_;
  std::set<Key> missing_;
  std::set<Key> broken_;
  std::set<std::string> resources_;
};

} // namespace map_renderer_test
