// Symbol JSON of the services for the simple marker, line and fill symbols
// and the picture marker: reading picks the core symbol by "type", writing
// lists the members in the order the services write them, numbers with
// three significant digits.
#include "qt_api/symbol.h"

#include "picture_marker_core.h"

#include "common/exception.h"
#include "common/json_writer.h"
#include "map_renderer/symbol.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <array>
#include <cmath>

namespace Gavlin {

namespace mr = Wexo_ostrel::Map_renderer;
namespace cr = Wexo_ostrel::Cim_rasterizer;
using Writer = Wexo_ostrel::Common::JSON_string_writer;

namespace {

// Thrown inside this file for a member value the kind does not know.
struct Unknown_value {};

using Marker_style = mr::Simple_marker_symbol::Style;

struct Style_name {
  Marker_style style;
  const char* name;
};

constexpr std::array<Style_name, 6> marker_styles{{{Marker_style::circle, "wexoSMSCircle"},
                                                   {Marker_style::cross, "wexoSMSCross"},
                                                   {Marker_style::diamond, "wexoSMSDiamond"},
                                                   {Marker_style::square, "wexoSMSSquare"},
                                                   {Marker_style::x, "wexoSMSX"},
                                                   {Marker_style::triangle, "wexoSMSTriangle"}}};

// The core lines and fills draw solid only: the other styles are known
// names, read as solid.
constexpr std::array<const char*, 6> line_styles{"wexoSLSDash", "wexoSLSDashDot", "wexoSLSDashDotDot",
                                                 "wexoSLSDot", "wexoSLSNull", "wexoSLSSolid"};
constexpr std::array<const char*, 8> fill_styles{
    "wexoSFSBackwardDiagonal", "wexoSFSCross", "wexoSFSDiagonalCross", "wexoSFSForwardDiagonal",
    "wexoSFSHorizontal",       "wexoSFSNull",  "wexoSFSSolid",         "wexoSFSVertical"};

template <std::size_t N>
void check_style(const QJsonObject& object, const std::array<const char*, N>& names)
{
  if (!object.contains(QLatin1String("style")))
    return;
  const QString style = object.value(QLatin1String("style")).toString();
  for (const char* name : names)
    if (style == QLatin1String(name))
      return;
  throw Unknown_value{};
}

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

std::shared_ptr<mr::Simple_line_symbol> read_line(const QJsonObject& object)
{
  check_style(object, line_styles);
  auto line = std::make_shared<mr::Simple_line_symbol>();
  line->set_color({255, 0, 0, 255});
  read_color(object, *line, {0, 0, 0, 255});
  line->set_width_points(read_float(object, "width", line->width_points()));
  return line;
}

std::shared_ptr<mr::Symbol> read_symbol(const QJsonObject& object);

std::shared_ptr<mr::Symbol> read_simple_marker(const QJsonObject& object)
{
  auto marker = std::make_shared<mr::Simple_marker_symbol>();
  marker->set_color({255, 0, 0, 255});
  if (object.contains(QLatin1String("style"))) {
    const QString style = object.value(QLatin1String("style")).toString();
    bool known = false;
    for (const auto& entry : marker_styles)
      if (style == QLatin1String(entry.name)) {
        marker->set_style(entry.style);
        known = true;
      }
    if (!known)
      throw Unknown_value{};
  }
  if (object.contains(QLatin1String("size"))) {
    const float size = read_float(object, "size", marker->width());
    marker->set_width(size);
    marker->set_height(size);
  }
  read_color(object, *marker, {255, 255, 255, 255});
  read_marker(object, *marker);
  // The outline is a simple line whatever its own "type" says.
  if (object.value(QLatin1String("outline")).isObject())
    marker->set_outline(read_line(object.value(QLatin1String("outline")).toObject()));
  return marker;
}

std::shared_ptr<mr::Symbol> read_simple_fill(const QJsonObject& object)
{
  check_style(object, fill_styles);
  auto fill = std::make_shared<mr::Simple_fill_symbol>();
  read_color(object, *fill, {0, 0, 0, 255});
  if (object.contains(QLatin1String("outline"))) {
    // The outline names its own kind, and only a line will do.
    auto outline = std::dynamic_pointer_cast<mr::Line_symbol>(read_symbol(object.value(QLatin1String("outline")).toObject()));
    if (!outline)
      throw Unknown_value{};
    fill->set_outline(outline);
  }
  return fill;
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

std::shared_ptr<mr::Symbol> read_symbol(const QJsonObject& object)
{
  const QString type = object.value(QLatin1String("type")).toString();
  if (type == QLatin1String("wexoSMS"))
    return read_simple_marker(object);
  if (type == QLatin1String("wexoSLS"))
    return read_line(object);
  if (type == QLatin1String("wexoSFS"))
    return read_simple_fill(object);
  if (type == QLatin1String("wexoPMS"))
    return read_picture_marker(object);
  return nullptr;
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

void write_line(Writer& out, const mr::Line_symbol& line)
{
  out.start_object();
  out.add_pair("type", "wexoSLS");
  out.add_pair("style", "wexoSLSSolid");
  write_color(out, line);
  write_number(out, "width", line.width_points());
  out.end_object();
}

QByteArray encoded(const QImage& image, Picture_marker_core::Content_type type)
{
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, type == Picture_marker_core::jpeg ? "JPG" : "PNG");
  return bytes.toBase64();
}

bool write_symbol(Writer& out, const mr::Symbol& symbol)
{
  if (const auto* picture = dynamic_cast<const Picture_marker_core*>(&symbol)) {
    out.start_object();
    out.add_pair("type", "wexoPMS");
    if (!picture->image().isNull())
      out.add_pair("imageData", encoded(picture->image(), picture->content_type()).toStdString());
    out.add_pair("contentType", picture->content_type() == Picture_marker_core::jpeg ? "image/jpeg" : "image/png");
    write_color(out, *picture);
    write_number(out, "width", picture->width());
    write_number(out, "height", picture->height());
    write_marker_placement(out, *picture);
    out.end_object();
    return true;
  }
  if (const auto* marker = dynamic_cast<const mr::Simple_marker_symbol*>(&symbol)) {
    out.start_object();
    out.add_pair("type", "wexoSMS");
    for (const auto& entry : marker_styles)
      if (entry.style == marker->style())
        out.add_pair("style", entry.name);
    write_color(out, *marker);
    write_number(out, "size", std::max(marker->width(), marker->height()));
    write_marker_placement(out, *marker);
    if (marker->outline()) {
      out.add_field_name("outline");
      write_line(out, *marker->outline());
    }
    out.end_object();
    return true;
  }
  if (const auto* line = dynamic_cast<const mr::Line_symbol*>(&symbol)) {
    write_line(out, *line);
    return true;
  }
  if (const auto* fill = dynamic_cast<const mr::Fill_symbol*>(&symbol)) {
    out.start_object();
    out.add_pair("type", "wexoSFS");
    out.add_pair("style", "wexoSFSSolid");
    write_color(out, *fill);
    if (fill->outline()) {
      out.add_field_name("outline");
      write_line(out, *fill->outline());
    }
    out.end_object();
    return true;
  }
  return false;
}

}  // namespace

Symbol Symbol::symbolFromJson(const QString& json)
{
  const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8());
  if (!document.isObject())
    return Symbol();
  try {
    return Symbol(read_symbol(document.object()));
  } catch (const Unknown_value&) {
    return Symbol();
  }
}

QString Symbol::toJson() const
{
  if (!core_)
    return QString();
  Writer out;
  if (!write_symbol(out, *core_))
    return QString();
  return QString::fromStdString(out.get_JSON_string());
}

Symbol create_symbol_from_json(const QString& json) { return create_symbol_from_core(Symbol::symbolFromJson(json).core()); }

}  // namespace Gavlin
