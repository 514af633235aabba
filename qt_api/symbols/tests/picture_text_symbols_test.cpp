// Picture marker, text and layered symbols: pictures against Qt's own
// conversions (premultiplication, padded rows, foreign memory), URLs, the
// opacity clamp, text defaults and alignments.
#include "qt_api/symbols/multi_layer_symbol.h"
#include "qt_api/symbols/picture_marker_symbol.h"
#include "qt_api/symbols/text_symbol.h"

#include "qt_api/internal/symbol_impl.h"

#include "hal/image_argb_32.h"
#include "map_renderer/graphics_pipeline/picture_marker_symbol.h"

#include <QTemporaryDir>

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace Gavlin;

// In the default 5 by 3 picture alpha runs from 60 to 220 across a row, so no pixel is opaque and
// premultiplying changes the stored values. Red follows the column and green the row, so a shifted
// or swapped pixel shows up in a comparison.
QImage sample_image(QImage::Format format, int width = 5, int height = 3)
{
  QImage image(width, height, format);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.setPixelColor(x, y, QColor(40 * x, 80 * y, 200, 60 + 40 * x));
  return image;
}

TEST(Picture_marker_symbol, pictures_are_stored_premultiplied_with_their_own_rows)
{
  const QImage straight = sample_image(QImage::Format_ARGB32);
  PictureMarkerSymbol picture(straight);
  // Qt's own conversion is the reference, so the comparison covers its rounding as well as the
  // size and format.
  const QImage expected = straight.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  EXPECT_EQ(picture.image(), expected);
  // Reading does not change the stored picture.
  EXPECT_EQ(picture.image(), expected);
  EXPECT_EQ(picture.symbolType(), SymbolType::PictureMarkerSymbol);

  // The core keeps red, green, blue, alpha.
  const auto core =
      std::static_pointer_cast<Wexo_ostrel::Map_renderer::Picture_marker_symbol>(core_symbol_of(picture))->image();
  // Stops the test here, because the lines below dereference the core picture and read its pixels.
  ASSERT_TRUE(core && core->has_data());
  const auto* bytes = static_cast<const uchar*>(core->sk_bitmap()->getPixels());
  // Column 1 of row 0 has straight red 40, blue 200 and alpha 100, which premultiply to about 16
  // and 78. At four bytes a pixel it starts at byte 4, so red is byte 4 and blue byte 6. The two
  // differ, so exchanged channels would fail.
  const QRgb first = expected.pixel(1, 0);
  EXPECT_EQ(bytes[4], qRed(first));
  EXPECT_EQ(bytes[6], qBlue(first));

  // 24-bit pictures keep their size.
  const QImage rgb = sample_image(QImage::Format_RGB888, 7, 4);
  // Seven 3-byte pixels take 21 bytes, and Qt pads its own rows to a multiple of four, here 24.
  // The source row is therefore longer than its pixels, and the picture has to gain an alpha
  // channel as well.
  picture.setImage(rgb);
  EXPECT_EQ(picture.image().size(), QSize(7, 4));
  EXPECT_EQ(picture.image(), rgb.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

TEST(Picture_marker_symbol, padded_rows_over_foreign_memory_are_copied_row_by_row)
{
  // A row holds 12 bytes of pixels in a stride of 20. Reading the memory as one packed block would
  // start row 1 at byte 12, inside the 0xEE filler, instead of at byte 20.
  const int width = 3, height = 4, stride = width * 4 + 8;
  std::vector<uchar> memory(std::size_t(stride) * height, 0xEE);
  // The view does not own the vector's memory, so the vector has to outlive it.
  QImage view(memory.data(), width, height, stride, QImage::Format_ARGB32_Premultiplied);
  // For this format setPixel stores the value as given, so each colour is premultiplied before it
  // goes in.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      view.setPixel(x, y, qPremultiply(qRgba(10 * x, 20 * y, 30, 128)));
  // Without padding the test would prove nothing about rows, so this condition is checked first.
  ASSERT_GT(view.bytesPerLine(), width * 4);
  const PictureMarkerSymbol picture(view);
  EXPECT_EQ(picture.image(), view.copy());
  // The result is Qt's byte order, as rgbSwapped of the core's would undo.
  EXPECT_EQ(picture.image().rgbSwapped().rgbSwapped(), view.copy());
}

TEST(Picture_marker_symbol, urls_local_and_web)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // The file lives in the temporary directory, which is removed with its content when the test
  // ends.
  const QString path = dir.filePath("pin.png");
  ASSERT_TRUE(sample_image(QImage::Format_ARGB32, 6, 2).save(path));

  PictureMarkerSymbol picture{QUrl::fromLocalFile(path)};
  EXPECT_EQ(picture.url(), QUrl::fromLocalFile(path));
  EXPECT_EQ(picture.image().size(), QSize(6, 2));

  // A web URL is handed to the core only; it replaces the local one.
  const QUrl web("https://127.0.0.1:1/pin.png");
  // Setting the web URL on a picture that already holds a 6 by 2 image shows that the old image
  // goes too.
  picture.setUrl(web);
  EXPECT_EQ(picture.url(), web);
  EXPECT_TRUE(picture.image().isNull() || picture.image().size().isEmpty());

  const PictureMarkerSymbol remote(web);
  EXPECT_EQ(remote.url(), web);
  EXPECT_TRUE(remote.image().isNull());

  // A local file that does not exist gives no picture and does not throw. A null image and one of
  // empty size both count as none.
  const PictureMarkerSymbol missing{QUrl::fromLocalFile(dir.filePath("none.png"))};
  EXPECT_TRUE(missing.image().isNull() || missing.image().size().isEmpty());
}

TEST(Picture_marker_symbol, opacity_is_clamped_and_kept_in_bytes)
{
  PictureMarkerSymbol picture;
  // 0.5 becomes 127.5 on a scale of 255 and is cut to 127, so it reads back as 127/255, about
  // 0.498. Values outside 0 to 1 go to the nearer end, and NaN gives full opacity.
  const struct {
    double in, out;
  } cases[] = {{-0.5, 0.0}, {2.0, 1.0}, {0.5, 127 / 255.0}, {std::numeric_limits<double>::quiet_NaN(), 1.0}};
  // One picture goes through the cases in order. NaN comes after 0.5, so a setter that ignored it
  // would still answer 127/255 and fail.
  for (const auto& c : cases) {
    picture.setOpacity(c.in);
    EXPECT_DOUBLE_EQ(picture.opacity(), c.out) << c.in;
  }
}

TEST(Text_symbol, defaults_and_the_colour_and_size_constructor)
{
  const TextSymbol plain;
  EXPECT_EQ(plain.size(), 15.0f);
  EXPECT_EQ(plain.textColor(), QColor(0, 0, 0, 255));
  EXPECT_EQ(plain.horizontalAlignment(), HorizontalAlignment::Center);
  EXPECT_EQ(plain.verticalAlignment(), VerticalAlignment::Middle);
  EXPECT_TRUE(plain.text().isEmpty());
  EXPECT_EQ(plain.symbolType(), SymbolType::TextSymbol);

  // This constructor takes colour, size and text. The family, the smoothing, the weight and the
  // white outline are not passed in, so they show the defaults it fills in itself.
  const TextSymbol made(QColor(255, 0, 0), 20.0f, "label");
  EXPECT_EQ(made.fontFamily(), "Arial");
  EXPECT_TRUE(made.antiAliased());
  EXPECT_FALSE(made.bold());
  EXPECT_EQ(made.textOutlineColor(), QColor(255, 255, 255, 255));
  EXPECT_EQ(made.size(), 20.0f);
  EXPECT_EQ(made.text(), "label");
  EXPECT_EQ(made.textColor(), QColor(255, 0, 0));
}

TEST(Text_symbol, setters_read_back_and_alignments_outside_the_values_are_left)
{
  TextSymbol text("a");
  // The value 7 is cast in and names no alignment. It reads back as Left, not as the Center that a
  // default symbol reports.
  text.setHorizontalAlignment(static_cast<HorizontalAlignment>(7));
  EXPECT_EQ(text.horizontalAlignment(), HorizontalAlignment::Left);
  text.setVerticalAlignment(VerticalAlignment::BaseLine);
  EXPECT_EQ(text.verticalAlignment(), VerticalAlignment::BaseLine);
  text.setBold(true);
  text.setItalic(true);
  text.setUnderline(true);
  text.setStrikeThrough(true);
  // The four styles are checked only after all are set, so a setter that dropped an earlier style
  // would fail here.
  EXPECT_TRUE(text.bold() && text.italic() && text.underline() && text.strikeThrough());
  text.setBackgroundColor(QColor(1, 2, 3, 4));
  EXPECT_EQ(text.backgroundColor(), QColor(1, 2, 3, 4));
  text.setRightToLeft(true);
  EXPECT_TRUE(text.rightToLeft());
  // Read back from the JSON the core writes.
  const TextSymbol read = Symbol::symbolFromJson(text.toJson());
  EXPECT_EQ(read.text(), "a");
  EXPECT_TRUE(read.bold());

  // A handle without core symbol answers the defaults.
  const TextSymbol empty{Symbol()};
  EXPECT_EQ(empty.size(), 15.0f);
  // isNull() is stricter than isEmpty(): the answer has to be a null string, not just one without
  // characters.
  EXPECT_TRUE(empty.text().isNull());
  EXPECT_FALSE(empty.textOutlineColor().isValid());
}

TEST(Multi_layer_symbol, a_new_layered_symbol_is_not_null_and_text_that_is_no_object_throws)
{
  const MultiLayerSymbol layered;
  EXPECT_EQ(layered.symbolType(), SymbolType::MultiLayerSymbol);
  EXPECT_FALSE(layered.isNull());
  // The text is valid JSON but holds an array, so it is the missing object that makes the
  // constructor throw. The type of the exception is left open.
  EXPECT_ANY_THROW(MultiLayerSymbol("[1]"));
}

} // namespace
