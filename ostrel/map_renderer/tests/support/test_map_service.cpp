// The test service's answers; PNGs are encoded by the platform's codec.
#include "test_map_service.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/sk_bitmap.h"
#include "platform/sk_image_codec.h"

namespace map_renderer_test {

namespace {

// Answers a request target with a generated image or a 404. Tiles, exports and named resources
// each have a path form, and the colour is computed from the request itself, so a test can tell
// from the pixels which image it got. The sets of missing tiles, broken tiles and known resources
// steer the answers; they are replaced and read under mutex_, so a test may change them while
// requests are running.
Http_response png_response(std::vector<unsigned char> png)
{
  Http_response r;
  r.content_type = "image/png";
  r.body = std::move(png);
  return r;
}

Http_response not_found()
{
  Http_response r;
  r.status = 404;
  r.content_type = "text/plain";
  const std::string text = "not found";
  r.body.assign(text.begin(), text.end());
  return r;
}

// The value of `name=` in a query, empty when absent.
std::string query_value(const std::string& target, const std::string& name)
{
  const std::size_t q = target.find('?');
  if (q == std::string::npos)
    return {};
  std::size_t at = q;
  // Skips a match inside a longer name: in "?tilesize=5&size=4,4" the first "size=" follows an
  // 'e', so the search goes on to the one after '&'.
  while ((at = target.find(name + "=", at + 1)) != std::string::npos) {
    const char before = target[at - 1];
    if (before == '?' || before == '&')
      break;
  }
  if (at == std::string::npos)
    return {};
  const std::size_t start = at + name.size() + 1;
  // Without a further '&' the length comes out larger than what is left, and substr stops at the
  // end of the string.
  return target.substr(start, target.find('&', start) - start);
}

} // namespace

void Test_map_service::set_missing(const std::set<Key>& keys)
{
  std::lock_guard<std::mutex> lock(mutex_);
  missing_ = keys;
}

void Test_map_service::set_broken(const std::set<Key>& keys)
{
  std::lock_guard<std::mutex> lock(mutex_);
  broken_ = keys;
}

void Test_map_service::set_resources(const std::set<std::string>& names)
{
  std::lock_guard<std::mutex> lock(mutex_);
  resources_ = names;
}

Rgb8 Test_map_service::tile_color(int level, int row, int column)
{
  // Level 1, row 300, column 5 gives (30, 44, 5). Rows or columns 256 apart share a colour, and
  // red fits in a byte up to level 23.
  return {20 + level * 10, row % 256, column % 256};
}

Rgb8 Test_map_service::export_color(const std::array<double, 4>& box)
{
  // Position and size of the box, so that a pan or a zoom changes it.
  const auto part = [](double v) { return int(std::llround(std::fabs(v))) % 251; };
  // The box 4000,2400,6000,3600 gives (235, 141, 243). The sign is dropped, so -10 and 10 look the
  // same.
  return {part(box[0]), part(box[1]), part(box[2] - box[0])};
}

Rgb8 Test_map_service::resource_color(const std::string& name)
{
  int sum = 0;
  for (char c : name)
    sum += static_cast<unsigned char>(c);
  // "ab" gives (195, 32, 200). The sum ignores order, so "ba" has the same colour.
  return {sum % 256, int(name.size()) * 16 % 256, 200};
}

std::vector<unsigned char> Test_map_service::solid_png(int width, int height, Rgb8 color)
{
  SkBitmap b;
  b.setConfig(SkBitmap::kARGB_8888_Config, width, height);
  b.allocPixels();
  b.eraseARGB(255, unsigned(color.r), unsigned(color.g), unsigned(color.b));
  std::vector<unsigned char> png;
  SkImageEncoder::EncodeData(b, SkImageEncoder::kPNG_Type, 100, &png);
  return png;
}

std::vector<unsigned char> Test_map_service::tile_png(int level, int row, int column) const
{
  return solid_png(tile_pixels_, tile_pixels_, tile_color(level, row, column));
}

std::string Test_map_service::tile_path(int level, int row, int column)
{
  return "/tile/" + std::to_string(level) + "/" + std::to_string(row) + "/" +
         std::to_string(column);
}

Http_response Test_map_service::operator()(const std::string& target) const
{
  int level = 0, row = 0, column = 0, used = 0;
  // %n stores how many characters were read and does not add to the result of 3. Comparing it with
  // the length rejects anything after the column, a query included.
  if (std::sscanf(target.c_str(), "/tile/%d/%d/%d%n", &level, &row, &column, &used) == 3 &&
      std::size_t(used) == target.size()) {
    const Key key{level, row, column};
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Checked first, so a key in both sets is answered with 404.
      if (missing_.count(key))
        return not_found();
      if (broken_.count(key)) {
        // Status stays 200 with a body that is no image, so the transfer succeeds and only
        // decoding can fail.
        Http_response r;
        const std::string text = "<html>no tile</html>";
        r.body.assign(text.begin(), text.end());
        return r;
      }
    }
    return png_response(tile_png(level, row, column));
  }
  if (target.rfind("/export?", 0) == 0) {
    std::array<double, 4> box{};
    int width = 0, height = 0;
    // An absent parameter gives an empty string, which sscanf cannot match, so it ends as a 404
    // like a malformed one. The 4096 limit bounds the bitmap that is allocated.
    if (std::sscanf(query_value(target, "bbox").c_str(), "%lf,%lf,%lf,%lf", &box[0], &box[1],
                    &box[2], &box[3]) != 4 ||
        std::sscanf(query_value(target, "size").c_str(), "%d,%d", &width, &height) != 2 ||
        width <= 0 || height <= 0 || width > 4096 || height > 4096)
      return not_found();
    return png_response(solid_png(width, height, export_color(box)));
  }
  if (target.rfind("/res/", 0) == 0) {
    // Everything after "/res/" is the name, a query included, and must match an entry exactly.
    const std::string name = target.substr(5);
    std::lock_guard<std::mutex> lock(mutex_);
    if (!resources_.count(name))
      return not_found();
    return png_response(solid_png(4, 4, resource_color(name)));
  }
  return not_found();
}

} // namespace map_renderer_test
