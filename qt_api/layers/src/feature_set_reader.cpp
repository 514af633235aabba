// Reads a query answer into a feature set in one pass over the pull parser.
// Answers run to many thousands of features, and going through a variant
// tree first (then converting every attribute and writing every geometry
// back to text for the geometry reader) cost several times the parse: the
// features go straight into graphics here, and only the few small keys
// around them are read as variants. The graphics read without a spatial
// reference of their own share one implementation of the set's reference
// instead of each making its own.
#include "feature_set_impl.h"

#include "attribute_conversion.h"
#include "feature_impl.h"
#include "qt_api/geometry_engine.h"
#include "qt_api/json_conversion.h"
#include "qt_api/spatial_reference_impl.h"

#include "common/json_parser.h"
#include "geometry/geometry.h"
#include "geometry/map_geometry.h"
#include "geometry/operators/operator_import_from_json.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Gavlin {

namespace {

// Names compare as views: the length first, without measuring the literal.
using namespace std::string_view_literals;
namespace geo = Wexo_ostrel::Geometry;
namespace mr = Wexo_ostrel::Map_renderer;
using Wexo_ostrel::Common::JSON_parser;

// Nesting depths as the variant readers count them: the answer is 1.
constexpr int answer_depth = 1;
constexpr int features_depth = 2;
constexpr int feature_depth = 3;
constexpr int attributes_depth = 4;

bool is_container_start(JSON_parser::JSON_token token)
{
  return token == JSON_parser::start_object || token == JSON_parser::start_array;
}

// Steps over the value whose first token was just read, inside a container
// of the given depth. False when it nests deeper than the variant readers
// accept: they give up on the answer from there on, and so does this reader.
bool skip_value(JSON_parser& parser, int depth)
{
  if (!is_container_start(parser.current_token()))
    return true;
  for (int level = 1; level > 0;) {
    if (depth + level > max_json_depth)
      return false;
    switch (parser.next_token()) {
    case JSON_parser::start_object:
    case JSON_parser::start_array:
      ++level;
      break;
    case JSON_parser::end_object:
    case JSON_parser::end_array:
      --level;
      break;
    case JSON_parser::no_token:
      return false;
    default:
      break;
    }
  }
  return true;
}

// The parser throws on text that is not JSON; this guards the loops below
// against a token stream that ends without it.
void expect_name(JSON_parser::JSON_token token)
{
  if (token != JSON_parser::field_name)
    throw std::invalid_argument("a member name is expected");
}

// The attribute value of the current token, converted as a variant read
// from the same text would convert to the engine's value.
mr::Variant attribute_value(JSON_parser& parser)
{
  switch (parser.current_token()) {
  case JSON_parser::value_string:
    return mr::Variant(parser.current_string());
  case JSON_parser::value_int32:
    return mr::Variant(static_cast<int>(parser.current_int32_value()));
  case JSON_parser::value_int64:
    return mr::Variant(static_cast<long long>(parser.current_int64_value()));
  case JSON_parser::value_double:
    return mr::Variant(parser.current_double_value());
  case JSON_parser::value_true:
    return mr::Variant(true);
  case JSON_parser::value_false:
    return mr::Variant(false);
  default:
    // Null, and nested objects and arrays, which have no engine value.
    return mr::Variant();
  }
}

class Answer_reader {
public:
  Answer_reader(Feature_set_impl& set, std::shared_ptr<const std::string> text, int maximum)
      : set_(set),
        parser_(text),
        geometry_parser_(std::move(text)),
        importer_(geo::Operator_import_from_JSON::local()),
        shared_reference_(std::make_shared<Spatial_reference_impl>()),
        maximum_(maximum)
  {
  }

  ~Answer_reader()
  {
    // Whatever was not handed to the set was read in vain.
    delete_all(reading_);
    delete_all(read_);
  }

  // False when the answer stops being readable part way; the keys read up
  // to there are kept, as the variant readers keep them.
  bool read()
  {
    if (parser_.next_token() != JSON_parser::start_object)
      throw std::invalid_argument("a query answer is an object");
    for (auto token = parser_.next_token(); token != JSON_parser::end_object; token = parser_.next_token()) {
      expect_name(token);
      const std::string key = parser_.current_string();
      parser_.next_token();
      if (key == "features"sv) {
        if (!read_features())
          return false;
        continue;
      }
      if (!is_kept(key)) {
        if (!skip_value(parser_, answer_depth))
          return false;
        continue;
      }
      QVariant value;
      if (!json_value_to_variant(parser_, value))
        return false;
      keys_.insert(QString::fromStdString(key), value);
    }
    return true;
  }

  // After a failure that leaves nothing of the answer readable.
  void discard()
  {
    keys_.clear();
    delete_all(reading_);
    delete_all(read_);
  }

  // Hands the keys and the graphics to the set.
  void commit()
  {
    const QVariantMap& map = keys_;
    const QVariantMap sr = map.value(QStringLiteral("spatialReference")).toMap();
    if (!sr.isEmpty())
      set_.spatial_reference.fromJson(variant_map_to_json(sr));
    const QString type = map.value(QStringLiteral("geometryType")).toString();
    if (!type.isEmpty())
      set_.geometry_type = GeometryEngine::toGeometryTypefromString(type);
    set_.count = json_int(map.value(QStringLiteral("count")));
    set_.display_field_name = map.value(QStringLiteral("displayFieldName")).toString();
    const QVariantMap aliases = map.value(QStringLiteral("fieldAliases")).toMap();
    if (!aliases.isEmpty())
      set_.field_aliases = aliases;

    set_.release_read_graphics();
    set_.graphics = std::move(read_);
    read_.clear();
    // The set's reference as it stands once the whole answer is read, in an
    // implementation of the graphics' own, so that a later read or change
    // of the set leaves them alone.
    shared_reference_->core = set_.spatial_reference.core();

    set_.fields = read_fields(map.value(QStringLiteral("fields")).toList(), set_.object_id_field_name);
    const QString oid_field = map.value(QStringLiteral("objectIdFieldName")).toString();
    if (!oid_field.isEmpty())
      set_.object_id_field_name = oid_field;

    set_.object_ids.clear();
    for (const QVariant& id : map.value(QStringLiteral("objectIds")).toList()) {
      bool ok = false;
      const qint64 value = id.toLongLong(&ok);
      set_.object_ids.append(ok ? value : 0);
    }
    if (set_.field_aliases.isEmpty())
      for (const Field& field : set_.fields)
        set_.field_aliases.insert(field.name(), field.alias());
    if (!set_.object_ids.isEmpty())
      set_.count = set_.object_ids.size();
  }

private:
  static bool is_kept(const std::string& key)
  {
    return key == "spatialReference"sv || key == "geometryType"sv || key == "count"sv ||
           key == "displayFieldName"sv || key == "fieldAliases"sv || key == "fields"sv ||
           key == "objectIdFieldName"sv || key == "objectIds"sv;
  }

  static void delete_all(QList<Graphic*>& graphics)
  {
    qDeleteAll(graphics);
    graphics.clear();
  }

  // A later "features" replaces an earlier one, as in a variant map.
  bool read_features()
  {
    if (parser_.current_token() != JSON_parser::start_array) {
      if (!skip_value(parser_, answer_depth))
        return false;
      delete_all(read_);
      return true;
    }
    for (auto token = parser_.next_token(); token != JSON_parser::end_array; token = parser_.next_token()) {
      if (token == JSON_parser::no_token)
        throw std::invalid_argument("the features end early");
      const bool wanted = maximum_ < 0 || reading_.size() < maximum_;
      if (token != JSON_parser::start_object || !wanted) {
        if (!skip_value(parser_, features_depth))
          return false;
        continue;
      }
      // An empty object is no feature.
      token = parser_.next_token();
      if (token == JSON_parser::end_object)
        continue;
      auto* graphic = new Graphic(&set_);
      reading_.append(graphic);
      if (!read_feature(*static_cast<Graphic_impl*>(graphic->featureImpl())))
        return false;
    }
    delete_all(read_);
    std::swap(read_, reading_);
    return true;
  }

  // The parser stands on the feature's first name.
  bool read_feature(Graphic_impl& graphic)
  {
    Container_graphic::Attributes attributes;
    std::shared_ptr<geo::Map_geometry> geometry;
    QVariantMap display;
    for (auto token = parser_.current_token(); token != JSON_parser::end_object; token = parser_.next_token()) {
      expect_name(token);
      const std::string key = parser_.current_string();
      token = parser_.next_token();
      if (key == "attributes"sv) {
        attributes.clear();
        if (token == JSON_parser::start_object && !read_attributes(attributes))
          return false;
      } else if (key == "geometry"sv) {
        geometry.reset();
        if (token == JSON_parser::start_object)
          geometry = read_geometry();
        if (!skip_value(parser_, feature_depth))
          return false;
      } else if (key == "drawOrder"sv || key == "visible"sv || key == "selected"sv) {
        QVariant value;
        if (!json_value_to_variant(parser_, value))
          return false;
        display.insert(QString::fromStdString(key), value);
      } else if (!skip_value(parser_, feature_depth)) {
        return false;
      }
    }

    Container_graphic& record = graphic.ensure_graphic();
    record.set_attributes(std::move(attributes));
    if (geometry && geometry->get_geometry()) {
      record.set_geometry(geometry->get_geometry());
      if (geometry->get_spatial_reference())
        graphic.spatial_reference = SpatialReference::fromCore(geometry->get_spatial_reference());
    }
    if (graphic.spatial_reference.isEmpty())
      graphic.spatial_reference = SpatialReference(shared_reference_);
    for (auto it = display.constBegin(); it != display.constEnd(); ++it) {
      if (it.key() == QLatin1String("drawOrder"))
        record.set_draw_index(it.value().toInt());
      else if (it.key() == QLatin1String("visible"))
        record.set_visible(it.value().toBool());
      else
        record.set_selected(it.value().toBool());
    }
    return true;
  }

  // The parser stands on the attributes' start.
  bool read_attributes(Container_graphic::Attributes& attributes)
  {
    // Gathered as they come and put in name order once.
    read_attributes_.clear();
    for (auto token = parser_.next_token(); token != JSON_parser::end_object; token = parser_.next_token()) {
      expect_name(token);
      std::string name = parser_.current_string();
      parser_.next_token();
      mr::Variant value = attribute_value(parser_);
      if (!skip_value(parser_, attributes_depth))
        return false;
      read_attributes_.emplace_back(std::move(name), std::move(value));
    }
    attributes.assign_unsorted(read_attributes_);
    read_attributes_.clear();
    return true;
  }

  // Read by a parser of its own over the same text, so that a geometry the
  // engine refuses part way leaves the answer's parser where it was: the
  // feature then has no geometry, as before.
  std::shared_ptr<geo::Map_geometry> read_geometry()
  {
    try {
      geometry_parser_.reset_to_position(parser_.current_token_start_index());
      geometry_parser_.next_token();
      return importer_->execute(0, geo::Geometry::enum_unknown, geometry_parser_, nullptr);
    } catch (...) {
      return nullptr;
    }
  }

  Feature_set_impl& set_;
  JSON_parser parser_;
  JSON_parser geometry_parser_;
  std::shared_ptr<geo::Operator_import_from_JSON> importer_;
  std::shared_ptr<Spatial_reference_impl> shared_reference_;
  const int maximum_;
  // The attributes of the feature being read, in the order they come; kept
  // from one feature to the next.
  std::vector<Container_graphic::Attributes::value_type> read_attributes_;
  QVariantMap keys_;
  // The graphics of the features array being read, and of the last one read
  // whole.
  QList<Graphic*> reading_;
  QList<Graphic*> read_;
};

}  // namespace

void Feature_set_impl::read_json(const QString& json, int maximum)
{
  auto text = std::make_shared<const std::string>(json.toStdString());
  Answer_reader reader(*this, text, maximum);
  try {
    reader.read();
  } catch (...) {
    // Text that is not JSON reads as an empty answer.
    reader.discard();
  }
  reader.commit();
}

}  // namespace Gavlin
