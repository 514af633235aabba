// Legend swatches against a PNG decoder other than ours: each swatch of the
// table is rendered again and compared, size and every pixel, with what that
// decoder read from the PNG our encoder wrote of it (tests/data/swatches,
// README there). The picture marker's inline picture is written by the other
// side's encoder, so its size and pixels check our decoder too.
#include "map_renderer/graphics_pipeline/composite_symbol.h"
#include "map_renderer/graphics_pipeline/picture_marker_symbol.h"
#include "map_renderer/symbol.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/base64.h"
#include "hal/image_argb_32.h"
#include "platform/sk_bitmap.h"
#include "test_data_dir.h"

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
namespace geo = Wexo_ostrel::Geometry;
namespace hal = Wexo_ostrel::HAL;
namespace common = Wexo_ostrel::Common;
using Color = Wexo_ostrel::Cim_rasterizer::Color_RGBA;

// Ends in a slash, so file names are appended directly.
const std::string data_folder = std::string(GAVLIN_MAP_RENDERER_TEST_DATA) + "/swatches/";

// A file that cannot be opened reads as an empty string, with no failure raised here.
std::string read_file(const std::string& path)
{
  // Binary mode matters on platforms whose text mode translates line ends, which would corrupt PNG
  // bytes.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Straight RGBA rows as the other decoder gave them, by file name.
struct Decoded {
  // Both stay 0 until a header line has been parsed.
  int width = 0, height = 0;
  // Four bytes per pixel, rows packed without padding.
  std::vector<unsigned char> rgba;
};

// Parses pixels.txt, where each image is a header line "name width height" followed by one line of
// hex digits per row, two digits a channel and eight a pixel. An unreadable file gives an empty
// map.
const std::map<std::string, Decoded>& reference_decodes()
{
  // Built once, on the first call. Callers compare a find() from one call with the end() of
  // another, which is valid only because every call returns this same map.
  static const std::map<std::string, Decoded> decodes = [] {
    std::map<std::string, Decoded> result;
    std::ifstream in(data_folder + "pixels.txt");
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream header(line);
      std::string name;
      Decoded d;
      header >> name >> d.width >> d.height;
      // The height is tested before getline, so the header of the next image is not swallowed
      // after the last row. The bound i + 1 skips a lone trailing character, such as a carriage
      // return.
      for (int y = 0; y < d.height && std::getline(in, line); ++y)
        for (std::size_t i = 0; i + 1 < line.size(); i += 2)
          d.rgba.push_back(static_cast<unsigned char>(std::stoi(line.substr(i, 2), nullptr, 16)));
      // A name that occurs twice keeps its last image.
      result[name] = std::move(d);
    }
    return result;
  }();
  return decodes;
}

// Our bitmaps hold premultiplied bytes red, green, blue, alpha; PNG stores
// straight colour. This side converts, rounding to the nearest level.
std::vector<unsigned char> straight_rgba(const SkBitmap& bitmap)
{
  std::vector<unsigned char> out;
  const auto* pixels = static_cast<const unsigned char*>(bitmap.getPixels());
  for (int y = 0; y < bitmap.height(); ++y) {
    // Rows are found by rowBytes, which may be larger than four bytes times the width.
    const unsigned char* p = pixels + std::size_t(y) * bitmap.rowBytes();
    for (int x = 0; x < bitmap.width(); ++x, p += 4) {
      const unsigned a = p[3];
      // Adding a / 2 rounds to nearest: a stored 100 at alpha 160 gives (25500 + 80) / 160 = 159.
      // Alpha 0 is written as black to avoid dividing by zero, and the min caps a colour byte
      // larger than its alpha.
      for (int c = 0; c < 3; ++c)
        out.push_back(
            a == 0 ? 0 : static_cast<unsigned char>(std::min(255u, (p[c] * 255u + a / 2) / a)));
      out.push_back(static_cast<unsigned char>(a));
    }
  }
  return out;
}

// The inverse of straight_rgba, up to rounding: 200 at alpha 160 gives (32000 + 127) / 255 = 125.
// Alpha itself is kept from the initial copy.
std::vector<unsigned char> premultiplied_rgba(const std::vector<unsigned char>& straight)
{
  std::vector<unsigned char> out(straight);
  for (std::size_t i = 0; i + 3 < out.size(); i += 4)
    for (int c = 0; c < 3; ++c)
      out[i + c] = static_cast<unsigned char>((straight[i + c] * straight[i + 3] + 127) / 255);
  return out;
}

// The bytes are already premultiplied, so this only drops row padding, making indexes line up with
// the packed reference.
std::vector<unsigned char> premultiplied_rgba(const SkBitmap& bitmap)
{
  std::vector<unsigned char> out;
  const auto* pixels = static_cast<const unsigned char*>(bitmap.getPixels());
  for (int y = 0; y < bitmap.height(); ++y)
    out.insert(out.end(), pixels + std::size_t(y) * bitmap.rowBytes(),
               pixels + std::size_t(y) * bitmap.rowBytes() + std::size_t(bitmap.width()) * 4);
  return out;
}

// Every channel within one level; the first few that are not are reported.
void expect_within_one_level(const std::vector<unsigned char>& ours,
                             const std::vector<unsigned char>& theirs, int width)
{
  // Guards the indexing of theirs below. A fatal assertion returns from this helper only; the
  // calling test carries on.
  ASSERT_EQ(ours.size(), theirs.size());
  int reported = 0;
  for (std::size_t i = 0; i < ours.size(); ++i) {
    if (std::abs(int(ours[i]) - int(theirs[i])) <= 1)
      continue;
    // With width 16, byte 70 is pixel 17, reported as (1, 1), channel B.
    const std::size_t pixel = i / 4;
    ADD_FAILURE() << "pixel (" << pixel % width << ", " << pixel / width << ") channel "
                  << "RGBA"[i % 4] << ": ours " << int(ours[i]) << ", reference " << int(theirs[i]);
    // Stops after eight reports so that a wholly different image does not flood the log.
    if (++reported == 8)
      return;
  }
}

// Reads the file and builds a new symbol on each call. It serves both as a row of the swatch table
// and as the subject of the inline picture test.
std::shared_ptr<mr::Symbol_2D> picture_marker()
{
  auto symbol = mr::Picture_marker_symbol::create();
  // Base64 text has no quotes or backslashes, so it can go into the JSON unescaped.
  symbol->from_JSON(R"({"type":"wexoPMS","contentType":"image/png","imageData":")" +
                    common::base64_encode(read_file(data_folder + "picture.png")) + R"("})");
  return symbol;
}

// The name is the start of the PNG's file name, and make is called once per size, so no symbol is
// shared between two swatches.
struct Swatch_case {
  const char* name;
  geo::Geometry::Geometry_type type;
  std::function<std::shared_ptr<mr::Symbol_2D>()> make;
};

// The names, colours and sizes here are tied to the committed data: a changed or added row needs
// its PNGs and its entries in pixels.txt made again.
const std::vector<Swatch_case>& swatch_cases()
{
  using Marker = mr::Simple_marker_symbol;
  using Line = mr::Simple_line_symbol;
  using Fill = mr::Simple_fill_symbol;
  static const std::vector<Swatch_case> cases = {
      {"circle", geo::Geometry::enum_point,
       [] {
         // The partial alpha takes the marker's interior, not just its edges, through the alpha
         // conversions when the background is clear.
         return Marker::create(Marker::Style::circle, 9, Color{200, 30, 40, 160});
       }},
      {"square_outlined", geo::Geometry::enum_point,
       [] {
         auto marker = Marker::create(Marker::Style::square, 8, Color{40, 90, 220, 255});
         marker->set_outline(Line::create(Color{0, 0, 0, 255}, 1.5f, Line::Style::solid));
         return marker;
       }},
      {"dashed_line", geo::Geometry::enum_polyline,
       [] {
         return Line::create(Color{20, 140, 60, 255}, 2, Line::Style::dash);
       }},
      {"solid_fill_outlined", geo::Geometry::enum_polygon,
       [] {
         auto fill = Fill::create();
         fill->set_color(Color{250, 200, 0, 200});
         fill->set_outline(Line::create(Color{120, 0, 120, 255}, 1, Line::Style::solid));
         return fill;
       }},
      {"hatch_fill", geo::Geometry::enum_polygon,
       [] {
         auto fill = Fill::create();
         fill->set_style(Fill::Style::forward_diagonal);
         fill->set_color(Color{0, 0, 255, 255});
         return fill;
       }},
      {"picture_marker", geo::Geometry::enum_point, picture_marker},
      {"composite", geo::Geometry::enum_point,
       [] {
         auto composite = mr::Composite_symbol::create();
         composite->add_symbol(Marker::create(Marker::Style::diamond, 10, Color{255, 160, 0, 255}));
         composite->add_symbol(Marker::create(Marker::Style::x, 6, Color{0, 0, 0, 255}));
         return composite;
       }},
  };
  return cases;
}

// Two sizes and resolutions, over an opaque and over a clear background
// (the clear one leaves the edges part transparent).
struct Swatch_size {
  int width, height;
  // Passed to the renderer as it stands; file_name writes 0 as 96.
  float dpi;
  Color background;
} const swatch_sizes[] = {{16, 16, 0, Color{255, 255, 255, 255}}, {24, 20, 192, Color{0, 0, 0, 0}}};

// Gives for example circle_16x16_96.png and circle_24x20_192.png. The background is not part of
// the name, so two entries differing only in that would collide.
std::string file_name(const Swatch_case& c, const Swatch_size& s)
{
  std::ostringstream name;
  name << c.name << '_' << s.width << 'x' << s.height << '_' << int(s.dpi == 0 ? 96 : s.dpi)
       << ".png";
  return name.str();
}

TEST(Legend_swatch, MatchesAnIndependentDecodeOfItsPng)
{
  // With GAVLIN_WRITE_SWATCHES set to a folder the PNGs are written there
  // instead (see the README beside the data).
  const char* write_to = std::getenv("GAVLIN_WRITE_SWATCHES");
  const auto& decodes = reference_decodes();
  // When writing, the references may not exist yet, so an empty map is accepted.
  if (!write_to) {
    ASSERT_FALSE(decodes.empty()) << "no reference decodes in " << data_folder;
  }
  for (const auto& c : swatch_cases()) {
    for (const auto& s : swatch_sizes) {
      const std::string name = file_name(c, s);
      SCOPED_TRACE(name);
      const auto swatch =
          c.make()->get_legend_swatch(c.type, s.width, s.height, s.background, s.dpi);
      ASSERT_TRUE(swatch);
      // Writing mode skips every comparison below; a failed save still ends the test.
      if (write_to) {
        ASSERT_TRUE(hal::Image_ARGB_32::create(swatch)->save(std::string(write_to) + "/" + name));
        continue;
      }
      const auto found = decodes.find(name);
      // A swatch without a reference ends the whole test, later cases included.
      ASSERT_NE(found, decodes.end());
      const Decoded& reference = found->second;
      EXPECT_EQ(swatch->width(), reference.width);
      EXPECT_EQ(swatch->height(), reference.height);
      // The size checks above do not stop the test, and pixels of unequal images cannot be paired,
      // so this moves on to the next swatch.
      if (swatch->width() != reference.width || swatch->height() != reference.height)
        continue;
      expect_within_one_level(straight_rgba(*swatch), reference.rgba, reference.width);

      // Our decoder reads the committed file as the other one does
      // (compared premultiplied, the form ours keeps).
      const std::string bytes = read_file(data_folder + name);
      const auto decoded =
          hal::Image_ARGB_32::create(bytes.data(), static_cast<unsigned>(bytes.size()));
      ASSERT_TRUE(decoded && decoded->has_data());
      ASSERT_EQ(decoded->width(), reference.width);
      ASSERT_EQ(decoded->height(), reference.height);
      // Premultiplying both sides makes the colour under fully transparent pixels irrelevant,
      // since it becomes 0 in each.
      expect_within_one_level(premultiplied_rgba(*decoded->sk_bitmap()),
                              premultiplied_rgba(reference.rgba), reference.width);
    }
  }
}

TEST(Picture_marker_symbol, InlinePictureReadsAsAnIndependentDecoderReadsIt)
{
  const auto found = reference_decodes().find("picture.png");
  ASSERT_NE(found, reference_decodes().end());
  const Decoded& reference = found->second;
  // The factory returns the base type, while image() and the point sizes are reached through the
  // picture marker.
  auto symbol = std::dynamic_pointer_cast<mr::Picture_marker_symbol>(picture_marker());
  ASSERT_TRUE(symbol);
  const auto image = symbol->image();
  ASSERT_TRUE(image && image->has_data());
  EXPECT_EQ(image->width(), reference.width);
  EXPECT_EQ(image->height(), reference.height);
  // Pixels at 96 per inch, three quarters of a point each.
  EXPECT_FLOAT_EQ(symbol->width(), reference.width * 0.75f);
  EXPECT_FLOAT_EQ(symbol->height(), reference.height * 0.75f);
  // Repeats the size checks as fatal ones: the earlier form lets the point sizes be reported too,
  // this one stops before pixels are compared.
  ASSERT_EQ(image->width(), reference.width);
  ASSERT_EQ(image->height(), reference.height);
  expect_within_one_level(premultiplied_rgba(*image->sk_bitmap()),
                          premultiplied_rgba(reference.rgba), reference.width);
}

} // namespace
