// Raster image: factories and raw import, pixel edits and their effect on
// the digest, the halo, compositing, scaling and flipping, and the codecs
// checked against Cairo's PNG reader; a mutation loop feeds damaged PNG,
// JPEG and base64 input to every decoding entry point.
#include "hal/image_argb_32.h"

#include "common/base64.h"
#include "platform/system_log.h"

#include <cairo.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::HAL;

namespace {

using Bytes = std::vector<unsigned char>;
using Rgba = std::array<int, 4>;

// Goes through copy_pixel_data, so the result holds the rows packed without padding and can be
// compared between images whose bitmaps have different row lengths.
Bytes bytes_of(const Image_ARGB_32& image)
{
  Bytes out(std::size_t(image.byte_count()));
  EXPECT_TRUE(image.copy_pixel_data(out.data(), int(out.size())));
  return out;
}

// Returns the stored bytes in memory order, so colours come back premultiplied: half-transparent
// red reads as about {128, 0, 0, 128}, not {255, 0, 0, 128}.
Rgba pixel(const Image_ARGB_32& image, int x, int y)
{
  const auto* p = reinterpret_cast<const unsigned char*>(image.sk_bitmap()->getAddr32(x, y));
  return {p[0], p[1], p[2], p[3]};
}

// Writes into the bitmap behind the image's back, which is why a const image is enough. The image
// does not notice the change, so a digest it has already computed stays as it was; call this
// before the first checksum() or expect the old value. Values must already be premultiplied and
// lie in 0 to 255.
void set_pixel(const Image_ARGB_32& image, int x, int y, Rgba value)
{
  auto* p = reinterpret_cast<unsigned char*>(image.sk_bitmap()->getAddr32(x, y));
  for (std::size_t i = 0; i < 4; ++i)
    p[i] = static_cast<unsigned char>(value[i]);
}

// An image of w x h whose bytes count up, premultiplied-valid (colour not
// above alpha), so that encoders can round-trip it.
std::shared_ptr<Image_ARGB_32> pattern(int w, int h)
{
  auto image = Image_ARGB_32::create(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // For x = 1, y = 0 this gives a = 57 and the pixel {42, 28, 5, 57}. Each colour stays at or
      // below a by construction, and the modulus a + 1 also keeps the division defined when a is
      // 0.
      const int a = (x * 37 + y * 91 + 20) % 256;
      set_pixel(*image, x, y, {a * 3 / 4, a / 2, (x * 5) % (a + 1), a});
    }
  return image;
}

// A shared bitmap whose rows carry 8 bytes of padding marked 0xEE.
struct Padded {
  // A 3 x 2 bitmap gets rows of 20 bytes, 12 of pixels and 8 of padding, 40 in all. The pixels
  // start as 0xEE too, so a test that needs a known background has to fill the image first.
  explicit Padded(int w, int h) : memory(std::size_t(w * 4 + 8) * std::size_t(h), 0xEE)
  {
    bitmap->setConfig(SkBitmap::kARGB_8888_Config, w, h, std::size_t(w * 4 + 8));
    // The bitmap only borrows this memory. The Padded object must therefore outlive every use of
    // an image made from the bitmap, which the tests get by declaring it first; a copy of the
    // object would share a bitmap that still points at the first one's memory.
    bitmap->setPixels(memory.data());
  }
  bool padding_intact() const
  {
    // Pixels end at width * 4 and the row ends at rowBytes, so only the bytes between the two are
    // looked at; the pixels themselves may hold anything.
    const std::size_t row = bitmap->rowBytes(), w = std::size_t(bitmap->width()) * 4;
    for (std::size_t y = 0; y < std::size_t(bitmap->height()); ++y)
      for (std::size_t i = w; i < row; ++i)
        if (memory[y * row + i] != 0xEE)
          return false;
    return true;
  }
  Bytes memory;
  std::shared_ptr<SkBitmap> bitmap = std::make_shared<SkBitmap>();
};

// Collects the text of log messages for as long as it lives. The hook keeps the address of this
// object, so the destructor has to replace it before messages is destroyed, and the object must
// not be copied or moved. Tests create it just before the calls whose messages they compare, so
// that earlier output does not count.
class Log_capture {
public:
  Log_capture()
  {
    Platform::set_log_hook([this](int, const std::string&, const std::string& message) {
      messages.push_back(message);
    });
  }
  ~Log_capture() { Platform::set_log_hook({}); }
  std::vector<std::string> messages;
};

TEST(Image_ARGB_32, factories_without_pixels_and_of_a_size)
{
  auto sized = Image_ARGB_32::create(3, 2);
  EXPECT_TRUE(sized->has_data());
  EXPECT_EQ(sized->byte_count(), 24);
  EXPECT_EQ(bytes_of(*sized), Bytes(24, 0));
  EXPECT_EQ(sized->jpeg_compression_quality(), 100);

  auto empty = Image_ARGB_32::create();
  EXPECT_FALSE(empty->has_data());
  EXPECT_EQ(empty->width(), 0);
  EXPECT_EQ(empty->byte_count(), 0);

  // A null bitmap is a different state from an empty one: width and height report -1 here, but 0
  // for the image made without arguments.
  auto none = Image_ARGB_32::create(std::shared_ptr<SkBitmap>());
  EXPECT_EQ(none->width(), -1);
  EXPECT_EQ(none->height(), -1);
  EXPECT_FALSE(none->has_data());

  Log_capture log;
  // A refused size still yields an object, only one without data, whereas the raw import further
  // down returns a null pointer when it refuses.
  auto refused = Image_ARGB_32::create(-4, 2);
  EXPECT_FALSE(refused->has_data());
  EXPECT_THAT(log.messages, testing::ElementsAre("FAILED to create_ Image_ARGB_32 dim -4 x 2"));
}

// Colour is multiplied by alpha on the way in: 200, 100, 50 at alpha 128 become 200 * 128 / 255 =
// 100, then 50 and 25. Formats without alpha are stored opaque, and grey is repeated in the three
// colour channels, so grey 255 at alpha 64 is stored as four times 64.
TEST(Image_ARGB_32, raw_import_converts_each_format)
{
  using F = Image_ARGB_32::Input_color_format;
  struct Case {
    F format;
    Bytes source;
    Rgba stored;
  } cases[] = {
      {Image_ARGB_32::rgb, {10, 20, 30}, {10, 20, 30, 255}},
      {Image_ARGB_32::rgba, {200, 100, 50, 128}, {100, 50, 25, 128}},
      {Image_ARGB_32::argb, {128, 200, 100, 50}, {100, 50, 25, 128}},
      {Image_ARGB_32::bgr, {10, 20, 30}, {30, 20, 10, 255}},
      {Image_ARGB_32::bgra, {50, 100, 200, 128}, {100, 50, 25, 128}},
      {Image_ARGB_32::abgr, {128, 50, 100, 200}, {100, 50, 25, 128}},
      {Image_ARGB_32::gray, {77}, {77, 77, 77, 255}},
      {Image_ARGB_32::gray_alpha, {255, 64}, {64, 64, 64, 64}},
      {Image_ARGB_32::alpha_gray, {0, 255}, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    // With a single pixel the stride is simply the number of source bytes. The result has to be
    // tested before use because a refused import is null.
    auto image = Image_ARGB_32::create(1, 1, int(c.source.size()), c.format, c.source.data());
    ASSERT_TRUE(image) << c.format;
    EXPECT_EQ(pixel(*image, 0, 0), c.stored) << c.format;
  }

  // Rows `stride` apart: the padding byte between them is skipped.
  const Bytes two_rows = {1, 2, 3, 9, 4, 5, 6};
  // The source has 7 bytes, not stride * height = 8: the last row ends with its last pixel, and
  // the import must not read the padding that would follow it.
  auto image = Image_ARGB_32::create(1, 2, 4, Image_ARGB_32::rgb, two_rows.data());
  ASSERT_TRUE(image);
  EXPECT_EQ(pixel(*image, 0, 1), (Rgba{4, 5, 6, 255}));
}

// Each case spoils one argument of a valid 2 x 2 rgba import. A stride of 7 is one byte short of
// the 2 * 4 that a row needs, and formats 9 and -1 name no layout. The buffer is larger than the
// 16 bytes needed, so its size is not the reason for a refusal.
TEST(Image_ARGB_32, raw_import_refuses_what_it_cannot_read)
{
  const Bytes pixels(64, 1);
  struct Case {
    int w, h, stride, format;
    const void* data;
  } cases[] = {
      {2, 2, 8, Image_ARGB_32::rgba, nullptr},
      {0, 2, 8, Image_ARGB_32::rgba, pixels.data()},
      {2, -1, 8, Image_ARGB_32::rgba, pixels.data()},
      {2, 2, 7, Image_ARGB_32::rgba, pixels.data()},
      {2, 2, 8, 9, pixels.data()},
      {2, 2, 8, -1, pixels.data()},
  };
  for (const auto& c : cases)
    EXPECT_FALSE(Image_ARGB_32::create(
        c.w, c.h, c.stride, static_cast<Image_ARGB_32::Input_color_format>(c.format), c.data))
        << c.w << " " << c.h << " " << c.stride << " " << c.format;
}

// Reading and writing have different length rules. With 16 bytes in the image, a read may ask for
// fewer, here 5, but not for 17 or -1; a write must bring exactly 16. A refused call leaves its
// destination untouched.
TEST(Image_ARGB_32, pixel_data_lengths_are_checked)
{
  auto image = pattern(2, 2);
  Bytes buffer(32, 0xAB);
  EXPECT_FALSE(image->copy_pixel_data(buffer.data(), 17));
  EXPECT_FALSE(image->copy_pixel_data(buffer.data(), -1));
  EXPECT_EQ(buffer, Bytes(32, 0xAB));
  EXPECT_TRUE(image->copy_pixel_data(buffer.data(), 5));
  EXPECT_EQ(buffer[5], 0xAB);

  const Bytes before = bytes_of(*image);
  EXPECT_FALSE(image->set_pixel_data(buffer.data(), 15));
  EXPECT_FALSE(image->set_pixel_data(buffer.data(), 17));
  EXPECT_EQ(bytes_of(*image), before);
  EXPECT_TRUE(image->set_pixel_data(buffer.data(), 16));
}

TEST(Image_ARGB_32, checksum_is_md5_of_the_packed_bytes)
{
  // Bytes (i * 7 + 3) mod 256; the digest from: python3 -c "import sys;
  // sys.stdout.buffer.write(bytes((i*7+3)%256 for i in range(48)))" | md5sum
  Bytes raw(48);
  for (std::size_t i = 0; i < raw.size(); ++i)
    raw[i] = static_cast<unsigned char>((i * 7 + 3) % 256);
  auto image = Image_ARGB_32::create(4, 3);
  // The bytes are stored as given, with no premultiplying: bytes 36 to 39 are 255, 6, 13, 20, a
  // red far above its alpha, and the digest still has to match that of the raw input.
  ASSERT_TRUE(image->set_pixel_data(raw.data(), 48));
  EXPECT_EQ(image->checksum().to_string(), "5117f4269ca5456f8dd0e47ddd3e0832");

  // The same pixels in a bitmap with padded rows: the padding is not hashed.
  Padded padded(4, 3);
  auto shared = Image_ARGB_32::create(padded.bitmap);
  ASSERT_TRUE(shared->set_pixel_data(raw.data(), 48));
  EXPECT_EQ(shared->checksum().to_string(), "5117f4269ca5456f8dd0e47ddd3e0832");
  EXPECT_TRUE(padded.padding_intact());

  // Without pixels the digest is 32 zeros, not the MD5 of an empty input.
  EXPECT_EQ(Image_ARGB_32::create()->checksum().to_string(), std::string(32, '0'));
}

TEST(Image_ARGB_32, every_change_through_the_image_resets_its_digest)
{
  using Edit = void (*)(Image_ARGB_32&);
  // Each edit must really alter the pixels of pattern(4, 4), since the loop requires a different
  // digest afterwards. The lambdas capture nothing, which lets them convert to the plain function
  // pointer Edit.
  const std::pair<const char*, Edit> edits[] = {
      {"fill", [](Image_ARGB_32& i) { i.fill(1, 2, 3, 255); }},
      {"substitute_colors",
       [](Image_ARGB_32& i) {
         // The colour to find is passed in the order alpha, red, green, blue and is compared with
         // the stored, already premultiplied bytes. Pixel (0, 0) is {15, 10, 0, 20}, so the search
         // colour becomes {20, 15, 10, 0}.
         const Rgba p = pixel(i, 0, 0);
         i.substitute_colors({static_cast<unsigned char>(p[3]), static_cast<unsigned char>(p[0]),
                              static_cast<unsigned char>(p[1]), static_cast<unsigned char>(p[2])},
                             {255, 9, 9, 9});
       }},
      {"copy_other_image_data_into_image",
       [](Image_ARGB_32& i) { EXPECT_TRUE(i.copy_other_image_data_into_image(pattern(1, 1), 4)); }},
      {"flip", [](Image_ARGB_32& i) { EXPECT_TRUE(i.flip()); }},
      {"scale", [](Image_ARGB_32& i) { i.scale(3, 5); }},
      {"draw_other_image_into_image",
       [](Image_ARGB_32& i) { EXPECT_TRUE(i.draw_other_image_into_image(pattern(2, 2), 1, 1)); }},
      {"convert_to_halo", [](Image_ARGB_32& i) { EXPECT_TRUE(i.convert_to_halo(2)); }},
      {"set_pixel_data",
       [](Image_ARGB_32& i) {
         const Bytes zero(std::size_t(i.byte_count()), 0);
         EXPECT_TRUE(i.set_pixel_data(zero.data(), int(zero.size())));
       }},
  };
  for (const auto& [name, edit] : edits) {
    auto image = pattern(4, 4);
    // This first call makes the image compute and keep a digest. Without it there would be nothing
    // to reset, and an edit that forgot to do so would go unnoticed.
    const std::string before = image->checksum().to_string();
    edit(*image);
    const std::string after = image->checksum().to_string();
    EXPECT_NE(after, before) << name;
    // The new digest is that of the new pixels.
    EXPECT_EQ(after, Image_ARGB_32(*image).checksum().to_string()) << name;
    // A copy takes over the digest of its source, so comparing with a copy alone could match two
    // stale values. This image is built from the bytes and has never had a digest, which makes its
    // answer independent.
    auto fresh = Image_ARGB_32::create(image->width(), image->height());
    const Bytes now = bytes_of(*image);
    fresh->set_pixel_data(now.data(), int(now.size()));
    EXPECT_EQ(after, fresh->checksum().to_string()) << name;
  }
}

TEST(Image_ARGB_32, direct_changes_to_a_shared_bitmap_keep_the_cached_digest)
{
  auto image = pattern(2, 2);
  const std::string before = image->checksum().to_string();
  *image->sk_bitmap()->getAddr32(0, 0) ^= 0xFFu;
  // The flipped low byte surely changed the pixel, so an equal digest can only come from the
  // cache. Code that writes through sk_bitmap() cannot rely on checksum() to show it.
  EXPECT_EQ(image->checksum().to_string(), before);
}

// Two pixels differ from the searched colour by one, in alpha at (1, 0) and in red at (2, 1), and
// must survive. The replacement is given unmultiplied and stored premultiplied: red 255 at alpha
// 128 becomes 127, which is 255 * 128 / 256 rounded down.
TEST(Image_ARGB_32, substitute_colors_replaces_exact_matches_on_every_row)
{
  Padded padded(3, 2);
  auto image = Image_ARGB_32::create(padded.bitmap);
  image->fill(0, 0, 0, 255);
  set_pixel(*image, 1, 0, {0, 0, 0, 254});
  set_pixel(*image, 2, 1, {1, 0, 0, 255});
  image->substitute_colors({255, 0, 0, 0}, {128, 255, 0, 0});
  const Rgba red_half = {127, 0, 0, 128};
  EXPECT_EQ(pixel(*image, 0, 0), red_half);
  EXPECT_EQ(pixel(*image, 1, 0), (Rgba{0, 0, 0, 254}));
  EXPECT_EQ(pixel(*image, 0, 1), red_half);
  EXPECT_EQ(pixel(*image, 1, 1), red_half); // last row of a padded bitmap
  EXPECT_EQ(pixel(*image, 2, 1), (Rgba{1, 0, 0, 255}));
  EXPECT_TRUE(padded.padding_intact());
}

// Alpha 0 wipes out the colour altogether, and alpha 255 must keep it exact. At 7, 7, 7, 7 the
// product 7 * 7 / 255 is below one, so the colours are stored as 0 while alpha stays 7.
TEST(Image_ARGB_32, fill_writes_the_premultiplied_colour_to_every_pixel_not_the_padding)
{
  const struct {
    unsigned char r, g, b, a;
    Rgba stored;
  } cases[] = {{255, 255, 255, 0, {0, 0, 0, 0}},
               {255, 255, 255, 255, {255, 255, 255, 255}},
               {7, 7, 7, 7, {0, 0, 0, 7}},
               {200, 100, 50, 128, {100, 50, 25, 128}}};
  for (const auto& c : cases) {
    Padded padded(3, 2);
    auto image = Image_ARGB_32::create(padded.bitmap);
    image->fill(c.r, c.g, c.b, c.a);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x)
        EXPECT_EQ(pixel(*image, x, y), c.stored) << int(c.a) << " at " << x << "," << y;
    EXPECT_TRUE(padded.padding_intact());
  }
}

TEST(Image_ARGB_32, convert_to_BGRA_swaps_red_and_blue_of_padded_rows)
{
  Padded padded(2, 2);
  auto image = Image_ARGB_32::create(padded.bitmap);
  image->fill(10, 20, 30, 255);
  // The image and this pointer share one bitmap. Reading the result through the image therefore
  // shows that the swap happened in place and not in a new bitmap.
  auto bitmap = padded.bitmap;
  Image_ARGB_32::convert_to_BGRA(bitmap);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x)
      EXPECT_EQ(pixel(*image, x, y), (Rgba{30, 20, 10, 255})) << x << "," << y;
  EXPECT_TRUE(padded.padding_intact());
}

// The radii in the table fit half the size rounded up: 3 gives 1.5 and so 2, 0.4 gives 0.2 and so
// 1, and -1.9 gives -0.95 and so 0, which is still accepted.
TEST(Image_ARGB_32, halo_radius_follows_the_size_and_wraps_around)
{
  // One opaque pixel in the leftmost column of row 8: dilation makes a
  // square of 2r + 1, the blur spreads it r further, across the left edge.
  struct Case {
    float size;
    int radius;
  } cases[] = {{3, 2}, {0.4f, 1}, {4, 2}, {-1.9f, 0}};
  for (const auto& c : cases) {
    auto image = Image_ARGB_32::create(16, 16);
    set_pixel(*image, 0, 8, {255, 255, 255, 255});
    ASSERT_TRUE(image->convert_to_halo(c.size)) << c.size;
    for (int x = 0; x < 16; ++x) {
      // Distance is measured around the ring, so x = 15 is 1 away from the pixel at x = 0. With
      // radius 2 the halo covers x = 0 to 4 and 12 to 15, and the 16 columns leave 5 to 11 clear
      // to show where it ends.
      const int distance = std::min(x, 16 - x);
      const Rgba p = pixel(*image, x, 8);
      if (distance <= 2 * c.radius) {
        EXPECT_GT(p[3], 0) << c.size << " x " << x;
      } else {
        EXPECT_EQ(p[3], 0) << c.size << " x " << x;
      }
      // Equal channels mean premultiplied white at any alpha.
      EXPECT_EQ(p, (Rgba{p[3], p[3], p[3], p[3]})) << c.size << " x " << x;
    }
    // At the centre the blur sees only the opaque square left by the dilation, so alpha must stay
    // at its full value.
    EXPECT_EQ(pixel(*image, 0, 8)[3], 255) << c.size;
  }

  // Radius 0: each pixel's own alpha as premultiplied white.
  auto image = pattern(3, 3);
  // This pixel is {138, 92, 10, 185}, so the halo has to store 185 in all four channels; the
  // former colours play no part.
  const Rgba before = pixel(*image, 2, 1);
  ASSERT_TRUE(image->convert_to_halo(0));
  EXPECT_EQ(pixel(*image, 2, 1), (Rgba{before[3], before[3], before[3], before[3]}));
}

// Size -2 is where half the size, rounded up, first becomes negative. NaN, infinity and 1e30 have
// no int value, and converting them to int would be undefined, so they have to be refused before a
// radius is made.
TEST(Image_ARGB_32, halo_refuses_sizes_without_a_pixel_radius)
{
  for (float size : {-2.0f, -50.0f, NAN, INFINITY, 1e30f}) {
    auto image = pattern(4, 4);
    // Pixels and digest are both compared: a cached digest would hide changed pixels, and
    // unchanged pixels would not show a digest that was lost or replaced.
    const Bytes before = bytes_of(*image);
    const std::string digest = image->checksum().to_string();
    EXPECT_FALSE(image->convert_to_halo(size)) << size;
    EXPECT_EQ(bytes_of(*image), before) << size;
    EXPECT_EQ(image->checksum().to_string(), digest) << size;
  }
  EXPECT_FALSE(Image_ARGB_32::create(std::shared_ptr<SkBitmap>())->convert_to_halo(2));
}

TEST(Image_ARGB_32, copy_with_offset_stops_at_the_last_byte)
{
  auto target = Image_ARGB_32::create(4, 2); // 32 bytes
  auto other = pattern(2, 1);                // 8 bytes
  Log_capture log;
  // 24 + 8 = 32 just fits. Byte 24 is the seventh pixel, which is column 2 of row 1; starting at
  // 25 would need 33 bytes.
  EXPECT_TRUE(target->copy_other_image_data_into_image(other, 24));
  EXPECT_EQ(pixel(*target, 2, 1), pixel(*other, 0, 0));
  EXPECT_EQ(pixel(*target, 3, 1), pixel(*other, 1, 0));
  EXPECT_TRUE(log.messages.empty());
  EXPECT_FALSE(target->copy_other_image_data_into_image(other, 25));
  EXPECT_THAT(log.messages, testing::ElementsAre("Image_ARGB_32::copy_with_offset insufficient "
                                                 "space in destination image"));
  EXPECT_FALSE(target->copy_other_image_data_into_image(other, -4));
  EXPECT_FALSE(target->copy_other_image_data_into_image(nullptr, 0));
  // Source and destination are the same memory here, so the copy has to cope with complete
  // overlap.
  const Bytes before_self_copy = bytes_of(*target);
  EXPECT_TRUE(target->copy_other_image_data_into_image(target, 0)); // onto itself
  EXPECT_EQ(bytes_of(*target), before_self_copy);

  // A 2-pixel-wide source written across the rows of a padded 3-wide target.
  Padded padded(3, 2);
  auto shared = Image_ARGB_32::create(padded.bitmap);
  shared->fill(0, 0, 0, 0);
  // The offset counts packed pixel bytes, not bytes of memory. Offset 8 is pixel (2, 0), and the
  // next pixel, at 12, belongs at the start of row 1, which lies at byte 20 of the padded memory.
  ASSERT_TRUE(shared->copy_other_image_data_into_image(pattern(2, 1), 8));
  EXPECT_EQ(pixel(*shared, 2, 0), pixel(*pattern(2, 1), 0, 0));
  EXPECT_EQ(pixel(*shared, 0, 1), pixel(*pattern(2, 1), 1, 0));
  EXPECT_TRUE(padded.padding_intact());
}

// Onto transparent pixels the copy must give exactly what source-over
// drawing gives, clipped the same way at every edge.
TEST(Image_ARGB_32, copying_onto_transparent_pixels_equals_drawing)
{
  // The source mixes opaque, half-transparent and fully transparent pixels. Source-over adds the
  // destination times (1 - alpha), which is zero on a cleared target, so only there do copying and
  // drawing agree.
  auto other = Image_ARGB_32::create(3, 2);
  other->fill(255, 0, 0, 255);
  set_pixel(*other, 1, 1, {0, 0, 128, 128});
  set_pixel(*other, 2, 0, {0, 0, 0, 0});
  // Positions are in a 12 x 10 target. At {-1, -2} only the source pixel (2, 1) remains, landing
  // at (0, 0); at {9, 10} one row of two pixels remains. {12, 0} and {0, -3} lie wholly outside,
  // and both calls must still report success.
  const struct {
    int row, column;
  } places[] = {{5, 7}, {0, 0}, {-1, -2}, {9, 10}, {8, 11}, {12, 0}, {0, -3}};
  for (const auto& place : places) {
    auto drawn = Image_ARGB_32::create(12, 10);
    auto copied = Image_ARGB_32::create(12, 10);
    ASSERT_TRUE(drawn->draw_other_image_into_image(other, place.row, place.column));
    ASSERT_TRUE(copied->copy_other_image_into_image(other, place.row, place.column));
    std::vector<unsigned char> want(std::size_t(drawn->byte_count())), got(want.size());
    ASSERT_TRUE(drawn->copy_pixel_data(want.data(), drawn->byte_count()));
    ASSERT_TRUE(copied->copy_pixel_data(got.data(), copied->byte_count()));
    EXPECT_EQ(got, want) << place.row << "," << place.column;

    // Rows padded on both sides: each row is found by its own bitmap's row
    // bytes and the padding is never written.
    Padded into(12, 10), from(3, 2);
    auto padded = Image_ARGB_32::create(into.bitmap);
    // The padded memory starts as 0xEE, and the comparison with drawing holds only for a
    // transparent target.
    padded->fill(0, 0, 0, 0);
    auto padded_other = Image_ARGB_32::create(from.bitmap);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x)
        set_pixel(*padded_other, x, y, pixel(*other, x, y));
    ASSERT_TRUE(padded->copy_other_image_into_image(padded_other, place.row, place.column));
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 12; ++x)
        ASSERT_EQ(pixel(*padded, x, y), pixel(*drawn, x, y))
            << place.row << "," << place.column << " at " << x << "," << y;
    EXPECT_TRUE(into.padding_intact());
    EXPECT_TRUE(from.padding_intact());
  }
  EXPECT_FALSE(Image_ARGB_32::create(4, 4)->copy_other_image_into_image(nullptr, 0, 0));
  EXPECT_FALSE(Image_ARGB_32::create()->copy_other_image_into_image(other, 0, 0));
}

TEST(Image_ARGB_32, draw_other_image_places_its_top_left_at_column_and_row)
{
  auto target = Image_ARGB_32::create(12, 10);
  auto other = Image_ARGB_32::create(2, 2);
  other->fill(255, 0, 0, 255);
  set_pixel(*other, 1, 1, {0, 0, 128, 128});
  // The arguments are row, then column, while pixel() takes x, then y: row 5, column 7 is read
  // back at (7, 5). The source's (1, 1) lands at (8, 6), and the pixels to the left of and above
  // the corner stay clear.
  ASSERT_TRUE(target->draw_other_image_into_image(other, 5, 7));
  EXPECT_EQ(pixel(*target, 7, 5), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(pixel(*target, 6, 5), (Rgba{0, 0, 0, 0}));
  EXPECT_EQ(pixel(*target, 7, 4), (Rgba{0, 0, 0, 0}));
  EXPECT_EQ(pixel(*target, 8, 6), (Rgba{0, 0, 128, 128}));

  Log_capture log;
  EXPECT_FALSE(Image_ARGB_32::create()->draw_other_image_into_image(other, 0, 0));
  EXPECT_FALSE(target->draw_other_image_into_image(nullptr, 0, 0));
  EXPECT_THAT(log.messages,
              testing::ElementsAre("Image_ARGB_32::draw_other_image_into_image FAILED, local "
                                   "image is NULL or Empty",
                                   "Image_ARGB_32::draw_other_image_into_image FAILED, other "
                                   "image is NULL"));
}

TEST(Image_ARGB_32, scale_resamples_and_refuses_no_change)
{
  auto image = Image_ARGB_32::create(2, 1);
  set_pixel(*image, 0, 0, {0, 0, 0, 255});
  set_pixel(*image, 1, 0, {200, 200, 200, 255});
  image->scale(4, 2);
  ASSERT_EQ(image->width(), 4);
  ASSERT_EQ(image->height(), 2);
  // Samples are taken at pixel centres. The four output columns fall at -0.25, 0.25, 0.75 and 1.25
  // of the source, and between 0 and 200 that gives 0, 50, 150 and 200, with the outer two held at
  // the edge.
  const int expected[4] = {0, 50, 150, 200};
  for (int x = 0; x < 4; ++x)
    EXPECT_NEAR(pixel(*image, x, 1)[0], expected[x], 1) << x;

  Log_capture log;
  const Bytes before = bytes_of(*image);
  // Asking for the present size counts as a failure just like a zero width: one message is logged
  // for each call and the pixels stay.
  image->scale(4, 2);
  image->scale(0, 2);
  EXPECT_EQ(bytes_of(*image), before);
  EXPECT_THAT(log.messages,
              testing::ElementsAre("Image_ARGB_32::scale FAILED", "Image_ARGB_32::scale FAILED"));
}

TEST(Image_ARGB_32, flip_turns_the_rows_upside_down)
{
  auto image = pattern(3, 4);
  // flip() works in place, so the comparison needs a copy with pixels of its own taken beforehand.
  const auto original = image->clone();
  ASSERT_TRUE(image->flip());
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 3; ++x)
      EXPECT_EQ(pixel(*image, x, y), pixel(*original, x, 3 - y)) << x << "," << y;
  EXPECT_FALSE(Image_ARGB_32::create()->flip());
}

TEST(Image_ARGB_32, copies_own_their_pixels_and_keep_quality_format_and_digest)
{
  auto image = pattern(3, 2);
  image->set_jpeg_compression_quality(40);
  const std::string digest = image->checksum().to_string();
  auto copy = image->clone();
  EXPECT_EQ(bytes_of(*copy), bytes_of(*image));
  EXPECT_NE(copy->sk_bitmap()->getPixels(), image->sk_bitmap()->getPixels());
  EXPECT_EQ(copy->jpeg_compression_quality(), 40);
  EXPECT_EQ(copy->checksum().to_string(), digest);

  // Copying an empty image gives one with no bitmap at all, so the width turns from 0 into -1.
  // Quality falls back to 100.
  Image_ARGB_32 without(*Image_ARGB_32::create());
  EXPECT_EQ(without.width(), -1);
  EXPECT_EQ(without.jpeg_compression_quality(), 100);
  *copy = without; // nothing to take: unchanged
  EXPECT_EQ(bytes_of(*copy), bytes_of(*image));
}

// Cairo's reading of a PNG file as our byte order.
Bytes cairo_png_bytes(const std::string& path, int& width, int& height)
{
  cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
  Bytes out;
  // If the file cannot be read, the caller gets no bytes and a size of 0 x 0, which then fails its
  // comparison.
  width = height = 0;
  if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
    width = cairo_image_surface_get_width(surface);
    height = cairo_image_surface_get_height(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // Cairo chooses its own row length, which may exceed width * 4, so rows are found by the
    // stride.
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        // Cairo keeps a pixel as a native-endian 32-bit word with alpha on top, which puts blue
        // first in memory on a little-endian machine. Its colours are premultiplied too, so no
        // further conversion is needed.
        const unsigned char* p = data + y * stride + x * 4; // B, G, R, A
        out.insert(out.end(), {p[2], p[1], p[0], p[3]});
      }
  }
  // Cairo returns a surface object even on failure, so it is released on both paths.
  cairo_surface_destroy(surface);
  return out;
}

TEST(Image_ARGB_32, saved_png_reads_back_through_cairo_and_load)
{
  auto image = pattern(5, 3);
  const std::string path = testing::TempDir() + "image_argb_32_test.png";
  ASSERT_TRUE(image->save(path));
  int w, h;
  // This call also fills w and h, so it has to come before the two checks below.
  EXPECT_EQ(cairo_png_bytes(path, w, h), bytes_of(*image));
  EXPECT_EQ(w, 5);
  EXPECT_EQ(h, 3);

  auto loaded = Image_ARGB_32::create();
  ASSERT_TRUE(loaded->load(path));
  EXPECT_EQ(bytes_of(*loaded), bytes_of(*image));
  // With the file gone, the next load has to fail for want of a file, which gives the first of the
  // messages expected below.
  std::remove(path.c_str());

  Log_capture log;
  EXPECT_FALSE(loaded->load(path));
  EXPECT_FALSE(Image_ARGB_32::create(std::shared_ptr<SkBitmap>())->load(path));
  EXPECT_FALSE(Image_ARGB_32::create()->save(path));
  EXPECT_THAT(log.messages,
              testing::ElementsAre("Image_ARGB_32::load FAILED to load file (" + path + ")",
                                   "Image_ARGB_32::load FAILED to load file (" + path +
                                       ") because p_image is NULL",
                                   "Image_ARGB_32::save FAILED to save file (" + path +
                                       ") because p_image is NULL or Empty"));
}

// Averages over the length of a, so b must be at least as long, and a must not be empty or the
// division gives NaN. {10, 20} against {13, 20} gives 1.5.
double mean_difference(const Bytes& a, const Bytes& b)
{
  double sum = 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    sum += std::abs(int(a[i]) - int(b[i]));
  return sum / double(a.size());
}

// A smooth opaque picture, where JPEG at a high quality is nearly exact.
std::shared_ptr<Image_ARGB_32> smooth(int size)
{
  // Alpha is 255 throughout because JPEG carries none. For size 32 the largest values are 31 * 255
  // / 32 = 247 and 62 * 127 / 32 = 246, so each channel fits a byte.
  auto image = Image_ARGB_32::create(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      set_pixel(*image, x, y, {x * 255 / size, y * 255 / size, (x + y) * 127 / size, 255});
  return image;
}

TEST(Image_ARGB_32, encoded_text_round_trips_and_jpeg_keeps_the_stored_quality)
{
  auto image = pattern(4, 4);
  std::string text;
  ASSERT_TRUE(image->get_encoded_data(Image_ARGB_32::png_encoder, text));
  auto decoded = Image_ARGB_32::create(text);
  EXPECT_EQ(bytes_of(*decoded), bytes_of(*image));

  auto picture = smooth(32);
  // Encodes with the quality the picture has at the time of the call, so the same lambda measures
  // both settings. Decoding must give the same size back, since mean_difference indexes both byte
  // arrays alike.
  auto jpeg_error = [&picture] {
    std::string jpeg;
    EXPECT_TRUE(picture->get_encoded_data(Image_ARGB_32::jpeg_encoder, jpeg));
    return mean_difference(bytes_of(*Image_ARGB_32::create(jpeg)), bytes_of(*picture));
  };
  const double at_default = jpeg_error();
  picture->set_jpeg_compression_quality(5);
  const double at_5 = jpeg_error();
  // The first bound shows that the default of 100 is nearly exact, the second that the setter
  // reached the encoder: if quality were ignored, both errors would be equal.
  EXPECT_LT(at_default, 1.0);
  EXPECT_GT(at_5, 4 * at_default);

  // A failed encoding must leave the caller's string alone, while the raw variant has no status to
  // return and answers with an empty result.
  std::string untouched = "kept";
  EXPECT_FALSE(Image_ARGB_32::create(std::shared_ptr<SkBitmap>())
                   ->get_encoded_data(Image_ARGB_32::png_encoder, untouched));
  EXPECT_EQ(untouched, "kept");
  EXPECT_TRUE(Image_ARGB_32::create(std::shared_ptr<SkBitmap>())
                  ->get_raw_encoded_data(Image_ARGB_32::png_encoder)
                  .empty());
}

TEST(Image_ARGB_32, decoding_bytes_records_the_format)
{
  auto source = smooth(8);
  struct Case {
    int encoder;
    int format;
  } cases[] = {{Image_ARGB_32::jpeg_encoder, Image_ARGB_32::encoded_jpeg},
               {Image_ARGB_32::png_encoder, Image_ARGB_32::encoded_png}};
  for (const auto& c : cases) {
    const auto raw = source->get_raw_encoded_data(c.encoder);
    ASSERT_FALSE(raw.empty());
    auto image = Image_ARGB_32::create(raw.data(), unsigned(raw.size()));
    EXPECT_TRUE(image->has_data());
    EXPECT_EQ(image->encoded_format(), c.format);
    // JPEG has no alpha, yet the decoded bitmap must still use four bytes per pixel, because the
    // pixel accessors rely on it.
    EXPECT_EQ(image->sk_bitmap()->config(), SkBitmap::kARGB_8888_Config);
  }
  const Bytes garbage = {1, 2, 3, 4};
  // Undecodable bytes give an object without data and not a null pointer, so callers have to ask
  // has_data().
  auto image = Image_ARGB_32::create(garbage.data(), unsigned(garbage.size()));
  EXPECT_FALSE(image->has_data());
  EXPECT_EQ(image->encoded_format(), Image_ARGB_32::encoded_unknown);
  EXPECT_FALSE(Image_ARGB_32::create(nullptr, 10)->has_data());
}

// libFuzzer-style: truncations and byte mutations of valid PNG and JPEG
// streams, given to each decoding entry point. The sanitizers of the CI
// build turn any out-of-bounds access or undefined behaviour into a failure.
TEST(Image_ARGB_32, damaged_encoded_input_never_crashes)
{
  // The fixed seed gives the same random numbers on each run, so a failure can be repeated.
  std::mt19937 random(15);
  auto picture = pattern(9, 7);
  std::vector<Bytes> seeds;
  for (int encoder : {Image_ARGB_32::png_encoder, Image_ARGB_32::jpeg_encoder}) {
    const auto raw = picture->get_raw_encoded_data(encoder);
    seeds.emplace_back(raw.begin(), raw.end());
  }
  const std::string path = testing::TempDir() + "image_argb_32_fuzz.bin";
  // Catches the messages that failed decodes may log over hundreds of rounds; they are not
  // examined.
  Log_capture quiet;
  int decoded = 0;
  for (int round = 0; round < 600; ++round) {
    // Works on a copy, so damage does not pile up from round to round. Even rounds take the PNG
    // stream and odd ones the JPEG.
    Bytes input = seeds[std::size_t(round) % seeds.size()];
    switch (random() % 3) {
    case 0:
      // The new length runs from 0 to one less than the old, so the stream always loses something
      // and may end up empty.
      input.resize(random() % input.size());
      break;
    case 1:
      // Overwrites one to six bytes; the same place may be hit twice, or receive the value it
      // already had.
      for (unsigned k = 0, n = 1 + random() % 6; k < n; ++k)
        input[random() % input.size()] = static_cast<unsigned char>(random());
      break;
    default:
      // Inserts zero to seven copies of one byte, which shifts what follows and so upsets lengths
      // and offsets without removing anything.
      input.insert(input.begin() + long(random() % input.size()), random() % 8,
                   static_cast<unsigned char>(random()));
    }
    auto from_bytes = Image_ARGB_32::create(input.data(), unsigned(input.size()));
    decoded += from_bytes->has_data();
    // The damaged bytes are encoded correctly first, so the text reaches the image decoder. In odd
    // rounds one character is then replaced, by padding, a line break or an invalid sign among
    // others, to strain the base64 step as well. An empty text is skipped, as the modulus would be
    // zero.
    std::string text = Common::base64_encode(input.data(), input.size());
    if (!text.empty() && round % 2)
      text[random() % text.size()] = "A=+/\n!"[random() % 6];
    Image_ARGB_32::create(text);
    if (round % 20 == 0) {
      // The stream is a temporary, so it is flushed and closed at the end of this statement,
      // before load() opens the file. Going through the disk only every twentieth round, 30 times
      // in all, keeps the loop quick.
      std::ofstream(path, std::ios::binary)
          .write(reinterpret_cast<const char*>(input.data()), std::streamsize(input.size()));
      Image_ARGB_32::create()->load(path);
    }
  }
  std::remove(path.c_str());
  // Some mutations leave decodable streams; the loop must have reached the
  // decoders' pixel paths, not only their header checks.
  EXPECT_GT(decoded, 0);
}

} // namespace
