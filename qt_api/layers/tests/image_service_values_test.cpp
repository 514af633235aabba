// Image options, mosaic rules and raster functions as the image service
// reads them, the image service description, and the "/exportImage"
// parameters that follow from the options that are set.
#include "image_request.h"
#include "qt_api/image_service_info.h"
#include "qt_api/image_service_parameters.h"
#include "qt_api/json_conversion.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace Gavlin;

// The value classes of an image service are written to JSON or text and read back, and the last
// test feeds them into the export request. JSON output is parsed into a map here before it is
// compared, so the checks do not depend on key order or spacing. The common rule is that unset
// values are left out or read as a fallback, which the tests show by starting from default objects
// and then setting fields step by step.
QVariantMap map_of(const QString& json)
{
  QVariantMap map;
  json_to_variant_map(map, json);
  return map;
}

TEST(Image_service_parameters, text_conversions)
{
  // Names match by exact case. Unmatched text falls back instead of failing: "PNG" gives JpgPng,
  // "u8" gives NoType and "bilinear" gives NearestNeighbor.
  EXPECT_EQ(ImageServiceParameters::imageFormatFromString("PNG"), ImageFormat::JpgPng);
  EXPECT_EQ(ImageServiceParameters::imageFormatFromString("png24"), ImageFormat::Png24);
  EXPECT_EQ(ImageServiceParameters::imageFormatToString(ImageFormat::Tiff), "tiff");
  // The cast makes a value that has no name, and it is written as empty text.
  EXPECT_EQ(ImageServiceParameters::imageFormatToString(static_cast<ImageFormat>(8)), "");
  EXPECT_EQ(ImageServiceParameters::pixelTypeToString(PixelType::NoType), "Unknown");
  EXPECT_EQ(ImageServiceParameters::pixelTypeFromString("Unknown"), PixelType::NoType);
  EXPECT_EQ(ImageServiceParameters::pixelTypeFromString("U32"), PixelType::U32);
  EXPECT_EQ(ImageServiceParameters::pixelTypeFromString("u8"), PixelType::NoType);
  EXPECT_EQ(ImageServiceParameters::RSPFromString("Majority"), RSP::Majority);
  EXPECT_EQ(ImageServiceParameters::RSPFromString("bilinear"), RSP::NearestNeighbor);

  ImageServiceParameters options;
  options.setBandIds({0, 2});
  EXPECT_TRUE(options.toString().contains(", bandIds=(0)(2), ")) << options.toString().toStdString();
}

TEST(Raster_function, arguments_as_object_text_or_map)
{
  RasterFunction function;
  EXPECT_EQ(function.toJson(), "{}");
  function.setFunctionName("Hillshade");
  // Text that is not JSON is kept as a plain string, while text holding a JSON object is written
  // as a nested object. Each setter replaces the earlier arguments, so only ZFactor is left after
  // the map is set.
  function.setArguments("not json");
  EXPECT_EQ(map_of(function.toJson()).value("rasterFunctionArguments").toString(), "not json");
  function.setArguments(R"({"Azimuth": 215})");
  EXPECT_EQ(map_of(function.toJson()).value("rasterFunctionArguments").toMap().value("Azimuth").toInt(), 215);
  function.setArgumentsAsMap({{"ZFactor", 2}});
  EXPECT_EQ(map_of(function.toJson()).value("rasterFunctionArguments").toMap().keys(), QStringList{"ZFactor"});

  RasterFunction same;
  same.setFunctionName("Hillshade");
  same.setArguments(R"({"Azimuth": 215})");
  same.setArgumentsAsMap({{"ZFactor", 2}});
  // The operator takes a pointer but compares contents: these are two separate objects. A null
  // pointer compares as unequal.
  EXPECT_TRUE(function == &same);
  EXPECT_FALSE(function == nullptr);
}

TEST(Mosaic_rule, writes_what_is_set)
{
  MosaicRule rule;
  // Even an untouched rule writes ascending, so its JSON is not an empty object.
  EXPECT_EQ(map_of(rule.toJson()), (QVariantMap{{"ascending", false}}));
  rule.setMethod(MosaicRuleMethod::Center);
  rule.setObjectIds({3, 7});
  rule.setOperation(MosaicRuleOperation::Min);
  const QVariantMap map = map_of(rule.toJson());
  EXPECT_EQ(map.value("mosaicMethod").toString(), "wexoMosaicCenter");
  // The ids are sent as a string that contains a list, not as a JSON array, so the type is checked
  // as well as the text.
  EXPECT_EQ(map.value("fids").type(), QVariant::String);
  EXPECT_EQ(map.value("fids").toString(), "[3,7]");
  EXPECT_EQ(map.value("mosaicOperation").toString(), "Min");

  MosaicRule other;
  other.setMethod(MosaicRuleMethod::Center);
  // One differing id, 8 against 7, is enough to make the rules unequal; the other fields match.
  other.setObjectIds({3, 8});
  other.setOperation(MosaicRuleOperation::Min);
  EXPECT_FALSE(rule == &other);
  other.setObjectIds({3, 7});
  EXPECT_TRUE(rule == &other);
}

TEST(Image_service_info, reads_the_description)
{
  ImageServiceInfo info;
  EXPECT_TRUE(info.isEmpty());
  info.fromJson(R"({"currentVersion": 10.1, "name": "Elevation", "bandCount": 3, "pixelType": "U8",
                    "extent": {"xmin": 0, "ymin": 0, "xmax": 10, "ymax": 5, "spatialReference": {"wkid": 4326}},
                    "initialExtent": {}, "minValues": [1, 2.5, 3], "pixelSizeX": 30,
                    "fields": [{"name": "OBJECTID", "type": "wexoFieldTypeOID"}, {"name": "Name",
                                "type": "wexoFieldTypeString"}]})",
                "http://h/ImageServer");
  EXPECT_EQ(info.currentVersion(), 10.1);
  EXPECT_EQ(info.bandCount(), 3);
  EXPECT_EQ(info.pixelType(), PixelType::U8);
  EXPECT_EQ(info.extent().xMax(), 10.0);
  EXPECT_TRUE(info.initialExtent().isEmpty());
  EXPECT_EQ(info.minValues(), (QList<double>{1, 2.5, 3}));
  EXPECT_EQ(info.pixelSizeX(), 30.0);
  // A missing size reads as NaN, which needs isnan because NaN is not equal even to itself.
  EXPECT_TRUE(std::isnan(info.pixelSizeY()));
  EXPECT_EQ(info.fields().size(), 2);
  EXPECT_EQ(info.objectIdField(), "OBJECTID");
  EXPECT_EQ(info.url(), "http://h/ImageServer");

  // An empty initial extent read later keeps the one set, no bandCount
  // reads as 0, and an empty URL replaces the earlier one.
  info.setInitialExtent(Envelope(1, 1, 2, 2));
  // An xmin of "NaN" makes the extent count as empty, so the one set just above survives with its
  // xMax of 2.
  info.fromJson(R"({"initialExtent": {"xmin": "NaN"}, "pixelType": "u8"})", "");
  EXPECT_EQ(info.initialExtent().xMax(), 2.0);
  EXPECT_EQ(info.bandCount(), 0);
  // Names compare with their letter case.
  EXPECT_EQ(info.pixelType(), PixelType::NoType);
  EXPECT_EQ(info.url(), "");
  info.clear();
  EXPECT_TRUE(info.isEmpty());
}

TEST(Export_image_request, parameters_only_for_what_is_set)
{
  Image_view view;
  view.sr = SpatialReference(4326);
  view.request_extent = Envelope(-10, 40, 20, 50, view.sr);
  view.width = 300;
  view.height = 100;
  const QHash<QString, QString> plain = export_image_parameters(view, nullptr, QString());
  // These five entries come from the view alone, and the rest of the test builds on them.
  EXPECT_EQ(plain.keys().size(), 5) << QStringList(plain.keys()).join(' ').toStdString();
  EXPECT_EQ(plain.value("bbox"), "-10.000000,40.000000,20.000000,50.000000");
  EXPECT_FALSE(plain.contains("transparent"));

  ImageServiceParameters options;
  // Default options add nothing, so passing them gives the same result as passing a null pointer.
  EXPECT_EQ(export_image_parameters(view, &options, QString()), plain);
  // A quality of 0 counts as not set here, whereas the noData value of 0 set further down is sent.
  options.setCompressionQuality(0);
  EXPECT_FALSE(export_image_parameters(view, &options, QString()).contains("compressionQuality"));

  MosaicRule mosaic;
  RasterFunction rendering;
  rendering.setFunctionName("Stretch");
  options.setFormat(ImageFormat::Png8);
  options.setPixelType(PixelType::F32);
  options.setInterpolation(RSP::CubicConvolution);
  options.setNoData(0);
  options.setCompressionQuality(75);
  options.setBandIds({2, 0, 1});
  // The rule is still at its defaults, but setting it is enough for mosaicRule to be sent, with
  // the ascending entry alone.
  options.setMosaicRule(&mosaic);
  options.setRenderingRule(&rendering);
  // Starting from the plain result also checks that the options leave the view's own parameters
  // unchanged.
  QHash<QString, QString> want = plain;
  want.insert("format", "png8");
  want.insert("pixelType", "F32");
  want.insert("interpolation", "CubicConvolution");
  want.insert("noData", "0");
  want.insert("compressionQuality", "75");
  want.insert("bandIds", "2,0,1");
  want.insert("mosaicRule", mosaic.toJson());
  want.insert("renderingRule", rendering.toJson());
  want.insert("time", "5, 9");
  EXPECT_EQ(export_image_parameters(view, &options, "5, 9"), want);
}

} // namespace
