// Writes encoded_q75.jpg: the kit's JPEG encoding, at quality 75, of the
// 16 x 8 gradient of make_fixtures.py, so that djpeg can vouch for it.
// (.cc, so the tests' *.cpp glob leaves it out.) Built and run from the
// worktree after a release build:
//   g++ -std=c++17 -Iplatform/include platform/tests/data/encode_fixture.cc \
//     build/release/platform/libgavlin_platform.a \
//     $(pkg-config --libs pixman-1 libpng libjpeg) -o /tmp/encode_fixture
//   /tmp/encode_fixture > platform/tests/data/encoded_q75.jpg
//   djpeg -pnm platform/tests/data/encoded_q75.jpg > platform/tests/data/encoded_q75_djpeg.ppm
#include "platform/sk_image_codec.h"

#include <cstdio>

int main()
{
  SkBitmap bitmap;
  bitmap.setConfig(SkBitmap::kARGB_8888_Config, 16, 8);
  if (!bitmap.allocPixels())
    return 1;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) {
      auto* p = reinterpret_cast<unsigned char*>(bitmap.getAddr32(x, y));
      p[0] = static_cast<unsigned char>(x * 16);
      p[1] = static_cast<unsigned char>(y * 32);
      p[2] = static_cast<unsigned char>(255 - x * 8);
      p[3] = 255;
    }
  std::vector<unsigned char> jpeg;
  if (!SkImageEncoder::EncodeData(bitmap, SkImageEncoder::kJPEG_Type, 75, &jpeg))
    return 1;
  std::fwrite(jpeg.data(), 1, jpeg.size(), stdout);
  return 0;
}
