// The geocode service's locator: the engine's fields, reference and
// candidates written as a geocode service's JSON.
#include "locator_file.h"

#include "service_kinds.h"

#include "geocoding/geocoder.h"
#include "geometry/geometry.h"
#include "geometry/operators/operator_label_point.h"
#include "geometry/point.h"
#include "geometry/spatial_reference.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

namespace Local_server_program {

namespace {

namespace core = Wexo_ostrel::Geocoding;
using Core_geometry = Wexo_ostrel::Geometry::Geometry;
using Wexo_ostrel::Geometry::Spatial_reference;

std::string utf8(const QString& text)
{
  const QByteArray bytes = text.toUtf8();
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QString text_of(const std::string& text)
{
  return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

// The type names geocode services write, by the engine's type number.
QString field_type_text(core::Field_type type)
{
  static const char* const names[] = {"wexoFieldTypeUnknown",  "wexoFieldTypeString",
                                      "wexoFieldTypeInteger",  "wexoFieldTypeNumber",
                                      "wexoFieldTypeDate",     "wexoFieldTypeOID",
                                      "wexoFieldTypeGlobalID", "wexoFeildTypeGeometry"};
  const auto index = static_cast<std::size_t>(type);
  return index < sizeof names / sizeof names[0] ? QString::fromLatin1(names[index]) : QString();
}

QJsonObject field_json(const core::Field& field)
{
  return QJsonObject{{QStringLiteral("name"), text_of(field.name)},
                     {QStringLiteral("alias"), text_of(field.alias)},
                     {QStringLiteral("type"), field_type_text(field.type)},
                     {QStringLiteral("required"), field.required},
                     {QStringLiteral("length"), field.length}};
}

QJsonArray fields_json(const std::vector<core::Field>& fields)
{
  QJsonArray out;
  for (const core::Field& field : fields)
    out.append(field_json(field));
  return out;
}

// A locator name is one file name in the data file's folder, never a path
// of its own.
bool plain_name(const QString& name)
{
  return !name.isEmpty() && !name.startsWith(QLatin1Char('.')) &&
         !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
         !name.contains(QChar(0));
}

QString locator_path(const QString& file_path, const QString& locator_name)
{
  const QFileInfo file(file_path);
  if (file.isFile() && file.suffix().compare(QLatin1String("loc"), Qt::CaseInsensitive) == 0)
    return file.canonicalFilePath();
  if (!file.isDir() || !plain_name(locator_name))
    return QString();
  const QFileInfo named(
      QDir(file.canonicalFilePath()).filePath(locator_name + QStringLiteral(".loc")));
  return named.isFile() ? named.canonicalFilePath() : QString();
}

// A candidate's location is a point: another geometry (a house's street
// segment) is located at its label point, none when it has no such point.
QJsonValue location_json(const std::shared_ptr<Core_geometry>& geometry)
{
  std::shared_ptr<Core_geometry> point = geometry;
  try {
    if (point && point->get_geometry_type() != Core_geometry::enum_point)
      point = point->is_empty()
                  ? nullptr
                  : Wexo_ostrel::Geometry::Operator_label_point::local()->execute(point, nullptr);
  } catch (const std::exception&) {
    point = nullptr; // a geometry without a label point is located nowhere
  }
  if (!point || point->get_geometry_type() != Core_geometry::enum_point || point->is_empty())
    return QJsonValue();
  const auto& xy = static_cast<const Wexo_ostrel::Geometry::Point&>(*point).get_xy();
  return QJsonObject{{QStringLiteral("x"), xy.x}, {QStringLiteral("y"), xy.y}};
}

QJsonObject reference_json(const std::shared_ptr<Spatial_reference>& sr)
{
  if (!sr)
    return QJsonObject();
  if (const int wkid = sr->get_latest_ID(); wkid != 0)
    return QJsonObject{{QStringLiteral("wkid"), wkid}};
  return QJsonObject{{QStringLiteral("wkt"), text_of(sr->get_text())}};
}

// The reference an "outSR" item names: a well-known id, or a reference's
// JSON as the service's clients also write it. Empty asks for none; Spatial
// reference's own errors tell one the engine does not know.
std::shared_ptr<Spatial_reference> out_reference(const QString& item)
{
  const QString text = item.trimmed();
  if (text.isEmpty())
    return nullptr;
  bool numeric = false;
  const int wkid = text.toInt(&numeric);
  if (numeric)
    return Spatial_reference::create(wkid);
  const QJsonObject json = QJsonDocument::fromJson(text.toUtf8()).object();
  for (const char* key : {"latestWkid", "wkid"})
    if (const int id = json.value(QLatin1String(key)).toInt(); id != 0)
      return Spatial_reference::create(id);
  if (const QString wkt = json.value(QStringLiteral("wkt")).toString(); !wkt.isEmpty())
    return Spatial_reference::create(utf8(wkt));
  throw std::invalid_argument("not a spatial reference: " + utf8(text));
}

} // namespace

Locator_file::Locator_file(std::shared_ptr<core::Geocoder> geocoder)
    : geocoder_(std::move(geocoder))
{
}

std::shared_ptr<Locator_file> Locator_file::open(const QString& file_path,
                                                 const QString& locator_name)
{
  const QString path = locator_path(file_path, locator_name);
  if (path.isEmpty())
    return nullptr;
  try {
    return std::shared_ptr<Locator_file>(new Locator_file(core::Geocoder::create(utf8(path))));
  } catch (const std::exception&) {
    return nullptr; // not a locator the engine reads: the fixed description stays
  }
}

QJsonObject Locator_file::description(const QString& name) const
{
  QJsonObject out{
      {QStringLiteral("currentVersion"), 10.2},
      {QStringLiteral("serviceDescription"), text_of(geocoder_->get_geocoder_description())},
      {QStringLiteral("name"), name},
      {QStringLiteral("addressFields"), fields_json(geocoder_->get_address_fields())},
      {QStringLiteral("candidateFields"), fields_json(geocoder_->get_candidate_fields())},
      {QStringLiteral("intersectionCandidateFields"),
       fields_json(geocoder_->get_intersection_candidate_fields())},
      {QStringLiteral("spatialReference"), reference_json(geocoder_->get_spatial_reference())}};
  if (const core::Field* single_line = geocoder_->get_single_line_field())
    out.insert(QStringLiteral("singleLineAddressField"), field_json(*single_line));
  return out;
}

QJsonObject
Locator_file::find_address_candidates(const std::function<QString(const QString&)>& item) const
{
  core::Geocoder::Address address;
  const core::Field* single_line = geocoder_->get_single_line_field();
  QString line = item(QStringLiteral("SingleLine"));
  if (line.isEmpty() && single_line)
    line = item(text_of(single_line->name));
  if (single_line && !line.isEmpty()) {
    address.emplace(single_line->name, utf8(line));
  } else {
    for (const core::Field& field : geocoder_->get_address_fields())
      if (const QString value = item(text_of(field.name)); !value.isEmpty())
        address.emplace(field.name, utf8(value));
  }
  if (address.empty())
    return error_answer(400, QStringLiteral("No address was given."));

  std::vector<std::string> out_fields;
  const QString asked = item(QStringLiteral("outFields"));
  for (const QString& field : asked.split(QLatin1Char(','), Qt::SkipEmptyParts))
    out_fields.push_back(utf8(field.trimmed()));
  if (out_fields.empty())
    out_fields.emplace_back("*");
  bool numeric = false;
  const int max_locations = item(QStringLiteral("maxLocations")).toInt(&numeric);

  std::shared_ptr<Spatial_reference> out_sr;
  try {
    out_sr = out_reference(item(QStringLiteral("outSR")));
  } catch (const std::exception&) {
    return error_answer(400, QStringLiteral("Invalid outSR: ") + item(QStringLiteral("outSR")));
  }
  // The engine projects each location into the asked reference.
  std::vector<core::Address_candidate> candidates;
  try {
    geocoder_->geocode_address(address, true, false, &out_fields, nullptr, out_sr, candidates);
  } catch (const std::exception& e) {
    return error_answer(500, QStringLiteral("Unable to find the address: ") +
                                 QString::fromUtf8(e.what()));
  }
  const std::size_t count =
      numeric && max_locations > 0
          ? std::min(candidates.size(), static_cast<std::size_t>(max_locations))
          : candidates.size();
  QJsonArray list;
  for (std::size_t i = 0; i < count; ++i) {
    const core::Address_candidate& candidate = candidates[i];
    QJsonObject attributes;
    for (const auto& entry : candidate.attributes)
      attributes.insert(text_of(entry.first), text_of(entry.second));
    list.append(QJsonObject{{QStringLiteral("address"), text_of(candidate.address)},
                            {QStringLiteral("location"), location_json(candidate.location)},
                            {QStringLiteral("score"), candidate.score},
                            {QStringLiteral("attributes"), attributes}});
  }
  return QJsonObject{{QStringLiteral("spatialReference"),
                      reference_json(out_sr ? out_sr : geocoder_->get_spatial_reference())},
                     {QStringLiteral("candidates"), list}};
}

} // namespace Local_server_program
