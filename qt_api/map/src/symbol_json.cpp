// Symbol JSON of the services. The core symbols read and write their own
// (the dispatch on "type" picks the kind); the public picture marker keeps
// its picture as a Qt image and so reads and writes its members here, in
// the services' order, numbers with three significant digits.
#include "qt_api/symbol.h"

#include "picture_marker_core.h"

#include "common/exception.h"
#include "common/json_writer.h"
#include "map_renderer/graphics_pipeline/picture_marker_symbol.h"
#include "map_renderer/graphics_pipeline/text_symbol.h"
#include "map_renderer/symbol.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <exception>

namespace Gavlin {

namespace mr = Wexo_ostrel::Map_renderer;
namespace cr = Wexo_ostrel::Cim_rasterizer;
using Writer = Wexo_ostrel::Common::JSON_string_writer;

namespace {

// Thrown inside this file for a member value the kind does not know.
struct Unknown_value {};

bool is_integer(const QJsonValue& value)
{
  return value.isDouble() && std::floor(value.toDouble()) == value.toDouble();
}

// Four integers, low 8 bits of each kept; the fallback when the first
// element is no integer.
void read_color(const QJsonObject& object, mr::Symbol& symbol, const cr::Color_RGBA& fallback)
{
  if (!object.contains(QLatin1String("color")))
    return;
  const QJsonArray c = object.value(QLatin1String("color")).toArray();
  if (c.isEmpty() || !is_integer(c.at(0))) {
    symbol.set_color(fallback);
    return;
  }
  const auto byte = [&](int i) { return static_cast<std::uint8_t>(static_cast<std::int64_t>(c.at(i).toDouble()) & 0xFF); };
  symbol.set_color({byte(0), byte(1), byte(2), c.size() > 3 ? byte(3) : std::uint8_t{255}});
}

float read_float(const QJsonObject& object, const char* name, float fallback)
{
  const QJsonValue v = object.value(QLatin1String(name));
  return v.isDouble() ? static_cast<float>(v.toDouble()) : fallback;
}

void read_marker(const QJsonObject& object, mr::Marker_symbol& marker)
{
  if (object.contains(QLatin1String("angle")))
    marker.set_angle(object.value(QLatin1String("angle")).toDouble());
  marker.set_offset(read_float(object, "xoffset", marker.offset_x()), read_float(object, "yoffset", marker.offset_y()));
}

std::shared_ptr<mr::Symbol> read_picture_marker(const QJsonObject& object)
{
  auto content = Picture_marker_core::png;
  if (object.contains(QLatin1String("contentType"))) {
    const QString type = object.value(QLatin1String("contentType")).toString();
    if (type == QLatin1String("image/jpeg"))
      content = Picture_marker_core::jpeg;
    else if (type != QLatin1String("image/png"))
      throw Unknown_value{};
  }
  QImage image;
  const QByteArray data = QByteArray::fromBase64(object.value(QLatin1String("imageData")).toString().toLatin1());
  if (!data.isEmpty())
    image.loadFromData(data);
  auto picture = std::make_shared<Picture_marker_core>(image);
  picture->set_content_type(content);
  read_color(object, *picture, {255, 255, 255, 255});
  read_marker(object, *picture);
  const float w = read_float(object, "width", 0.0f);
  const float h = read_float(object, "height", 0.0f);
  if (w > 0) {
    picture->set_width(w);
    if (h > 0)
      picture->set_height(h);
  } else if (h > 0) {
    // Only a height: the width keeps the picture's aspect.
    if (picture->height() > 0)
      picture->set_width(h * picture->width() / picture->height());
    picture->set_height(h);
  }
  return picture;
}

void write_color(Writer& out, const mr::Symbol& symbol)
{
  const auto& c = symbol.color();
  out.add_field_name("color");
  out.start_array();
  for (std::uint8_t v : {c.r, c.g, c.b, c.a})
    out.add_int32(v);
  out.end_array();
}

void write_number(Writer& out, const char* name, double value)
{
  if (std::isnan(value))
    return;
  out.add_field_name(name);
  out.add_double(value, 3);
}

void write_marker_placement(Writer& out, const mr::Marker_symbol& marker)
{
  write_number(out, "angle", marker.angle());
  write_number(out, "xoffset", marker.offset_x());
  write_number(out, "yoffset", marker.offset_y());
}

QByteArray encoded(const QImage& image, Picture_marker_core::Content_type type)
{
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, type == Picture_marker_core::jpeg ? "JPG" : "PNG");
  return bytes.toBase64();
}

void write_picture(Writer& out, const Picture_marker_core& picture)
{
  out.start_object();
  out.add_pair("type", "wexoPMS");
  if (!picture.image().isNull())
    out.add_pair("imageData", encoded(picture.image(), picture.content_type()).toStdString());
  out.add_pair("contentType", picture.content_type() == Picture_marker_core::jpeg ? "image/jpeg" : "image/png");
  write_color(out, picture);
  write_number(out, "width", picture.width());
  write_number(out, "height", picture.height());
  write_marker_placement(out, picture);
  out.end_object();
}

}  // namespace

Symbol Symbol::symbolFromJson(const QString& json)
{
  std::shared_ptr<mr::Symbol> core;
  try {
    core = mr::Symbol_2D::create_from_JSON(json.toStdString());
  } catch (const std::exception&) {
    // Malformed text and values the kind does not know give no symbol.
    return Symbol();
  }
  // Text symbols have no public class yet: they read as no symbol, so a
  // holder keeps what it had (label classes keep their own text).
  if (std::dynamic_pointer_cast<mr::Text_symbol>(core))
    return Symbol();
  if (std::dynamic_pointer_cast<mr::Picture_marker_symbol>(core)) {
    // Checked by the core reader; the picture itself is kept as a Qt image.
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8());
    try {
      return document.isObject() ? Symbol(read_picture_marker(document.object())) : Symbol();
    } catch (const Unknown_value&) {
      return Symbol();
    }
  }
  return Symbol(core);
}

QString Symbol::toJson() const
{
  if (!core_)
    return QString();
  if (const auto* picture = dynamic_cast<const Picture_marker_core*>(core_.get())) {
    Writer out;
    write_picture(out, *picture);
    return QString::fromStdString(out.get_JSON_string());
  }
  try {
    return QString::fromStdString(core_->to_JSON());
  } catch (const std::exception&) {
    // Kinds without a JSON form.
    return QString();
  }
}

Symbol create_symbol_from_json(const QString& json) { return create_symbol_from_core(Symbol::symbolFromJson(json).core()); }

}  // namespace Gavlin
