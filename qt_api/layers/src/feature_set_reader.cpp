// Reads a query answer into a feature set in one pass over the pull parser.
// Answers run to many thousands of features, and going through a variant
// tree first (then converting every attribute and writing every geometry
// back to text for the geometry reader) cost several times the parse: the
// features go straight into graphics here, and only the few small keys
// around them are read as variants. The graphics read without a spatial
// reference of their own share one implementation of the set's reference
// instead of each making its own.
#include "qt_api/internal/feature_set_impl.h"

#include "qt_api/internal/attribute_conversion.h"
#include "qt_api/internal/feature_impl.h"
#include "qt_api/internal/json_walk.h"
#include "qt_api/geometry_engine.h"
#include "qt_api/json_conversion.h"
#include "qt_api/spatial_reference_impl.h"
#include "qt_api/symbols/symbols.h"
#include "qt_api/internal/symbol_impl.h"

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

// Nesting depths count as the variant readers count them: a top-level
// answer is at 1, the features array inside it at 2, and so on.
class Answer_reader {
public:
  // The parser reads text; the object to read stands at options.depth.
  Answer_reader(JSON_parser& parser, std::shared_ptr<const std::string> text, const Feature_records_options& options)
      : parser_(parser), geometry_parser_(std::move(text)), importer_(geo::Operator_import_from_JSON::local()),
        shared_reference_(std::make_shared<Spatial_reference_impl>()), options_(options), answer_depth_(options.depth),
        features_depth_(options.depth + 1), feature_depth_(options.depth + 2), attributes_depth_(options.depth + 3)
  {
  }

  // The parser stands on the object's start. False when the object stops
  // being readable part way; the keys read up to there are kept, as the
  // variant readers keep them.
  bool read()
  {
    if (parser_.current_token() != JSON_parser::start_object)
      throw std::invalid_argument("a query answer is an object");
    for (auto token = parser_.next_token(); token != JSON_parser::end_object; token = parser_.next_token()) {
      expect_name(token);
      ++members_;
      const std::string key(parser_.current_string());
      parser_.next_token();
      if (key == "features"sv) {
        if (!read_features())
          return false;
        continue;
      }
      if (!options_.all_keys && !is_kept(key) && !(options_.error && key == "error"sv)) {
        if (!skip_value(parser_, answer_depth_))
          return false;
        continue;
      }
      QVariant value;
      if (!json_value_to_variant(parser_, value, answer_depth_))
        return false;
      keys_.insert(json_text(key), value);
    }
    return true;
  }

  // The members read, repeated names counted each time.
  int members() const { return members_; }

  // After a failure that leaves nothing of the answer readable.
  void discard()
  {
    keys_.clear();
    reading_.clear();
    read_.clear();
  }

  // Hands over what was read.
  Feature_set_answer answer()
  {
    Feature_set_answer answer;
    answer.keys = std::move(keys_);
    answer.records = std::move(read_);
    answer.shared_reference = std::move(shared_reference_);
    return answer;
  }

private:
  static bool is_kept(const std::string& key)
  {
    return key == "spatialReference"sv || key == "geometryType"sv || key == "count"sv || key == "displayFieldName"sv ||
           key == "fieldAliases"sv || key == "fields"sv || key == "objectIdFieldName"sv || key == "objectIds"sv;
  }

  // A later "features" replaces an earlier one, as in a variant map.
  bool read_features()
  {
    if (parser_.current_token() != JSON_parser::start_array) {
      if (!skip_value(parser_, answer_depth_))
        return false;
      read_.clear();
      return true;
    }
    for (auto token = parser_.next_token(); token != JSON_parser::end_array; token = parser_.next_token()) {
      if (token == JSON_parser::no_token)
        throw std::invalid_argument("the features end early");
      const int maximum = options_.maximum;
      const bool wanted = maximum < 0 || reading_.size() < static_cast<std::size_t>(maximum);
      if (token != JSON_parser::start_object || !wanted) {
        if (!skip_value(parser_, features_depth_))
          return false;
        continue;
      }
      // An empty object is no feature.
      token = parser_.next_token();
      if (token == JSON_parser::end_object)
        continue;
      reading_.emplace_back();
      if (!read_feature(reading_.back()))
        return false;
    }
    read_.clear();
    std::swap(read_, reading_);
    return true;
  }

  // The parser stands on the feature's first name.
  bool read_feature(Feature_set_answer::Record& graphic)
  {
    Container_graphic::Attributes attributes;
    std::shared_ptr<geo::Map_geometry> geometry;
    QVariantMap display;
    QVariant symbol;
    for (auto token = parser_.current_token(); token != JSON_parser::end_object; token = parser_.next_token()) {
      expect_name(token);
      const std::string key(parser_.current_string());
      token = parser_.next_token();
      if (key == "attributes"sv) {
        // Anything but an object reads as no attributes.
        attributes.clear();
        if (token == JSON_parser::start_object) {
          if (!read_attributes(attributes))
            return false;
        } else if (!skip_value(parser_, feature_depth_)) {
          return false;
        }
      } else if (key == "geometry"sv) {
        geometry.reset();
        if (token == JSON_parser::start_object)
          geometry = read_geometry();
        if (!skip_value(parser_, feature_depth_))
          return false;
      } else if (key == "drawOrder"sv || key == "visible"sv || key == "selected"sv) {
        QVariant value;
        if (!json_value_to_variant(parser_, value, feature_depth_))
          return false;
        display.insert(json_text(key), value);
      } else if (options_.symbols && key == "symbol"sv) {
        symbol = QVariant();
        if (!json_value_to_variant(parser_, symbol, feature_depth_))
          return false;
      } else if (!skip_value(parser_, feature_depth_)) {
        return false;
      }
    }

    graphic.record = Container_graphic::create();
    Container_graphic& record = *graphic.record;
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
        record.set_draw_index(variant_to_int(it.value()));
      else if (it.key() == QLatin1String("visible"))
        record.set_visible(it.value().toBool());
      else
        record.set_selected(it.value().toBool());
    }
    // A symbol of a kind not known leaves the record without one.
    if (symbol.type() == QVariant::Map) {
      const Symbol read = Symbol::symbolFromJson(variant_map_to_json(symbol.toMap()));
      if (!read.isNull())
        record.set_symbol(core_symbol_of(read));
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
      if (!skip_value(parser_, attributes_depth_))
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

  JSON_parser& parser_;
  JSON_parser geometry_parser_;
  std::shared_ptr<geo::Operator_import_from_JSON> importer_;
  std::shared_ptr<Spatial_reference_impl> shared_reference_;
  const Feature_records_options options_;
  const int answer_depth_;
  const int features_depth_;
  const int feature_depth_;
  const int attributes_depth_;
  int members_ = 0;
  // The attributes of the feature being read, in the order they come; kept
  // from one feature to the next.
  std::vector<Container_graphic::Attributes::value_type> read_attributes_;
  QVariantMap keys_;
  // The features of the array being read, and of the last one read whole.
  std::vector<Feature_set_answer::Record> reading_;
  std::vector<Feature_set_answer::Record> read_;
};

} // namespace

Feature_set_answer read_feature_set_answer(const QString& json, int maximum)
{
  auto text = std::make_shared<const std::string>(json.toStdString());
  JSON_parser parser(text);
  Feature_records_options options;
  options.maximum = maximum;
  Answer_reader reader(parser, text, options);
  try {
    parser.next_token();
    reader.read();
  } catch (...) {
    // Text that is not JSON reads as an empty answer.
    reader.discard();
  }
  return reader.answer();
}

Feature_set_answer read_feature_set_answer(std::shared_ptr<const std::string> text, int maximum, ServiceError& error)
{
  JSON_parser parser(text);
  Feature_records_options options;
  options.maximum = maximum;
  options.error = true;
  Answer_reader reader(parser, text, options);
  bool whole = false;
  try {
    parser.next_token();
    whole = reader.read();
  } catch (...) {
    reader.discard();
  }
  Feature_set_answer answer = reader.answer();
  error = ServiceError();
  if (whole) {
    // Every member was read, so the last "error" read is the one the
    // error reader would take.
    const auto found = answer.keys.find(QStringLiteral("error"));
    if (found != answer.keys.end()) {
      QVariantMap member;
      member.insert(found.key(), found.value());
      error.fromJson(variant_map_to_json(member));
      answer.keys.erase(found);
    }
  } else {
    // Text the reader gave up on part way: the error reader reads on
    // where this one stopped.
    answer.keys.remove(QStringLiteral("error"));
    error.fromJson(QString::fromStdString(*text));
  }
  return answer;
}

bool read_feature_records(JSON_parser& parser, std::shared_ptr<const std::string> text,
                          const Feature_records_options& options, Feature_set_answer& answer, int& members)
{
  Answer_reader reader(parser, std::move(text), options);
  if (!reader.read())
    return false;
  members = reader.members();
  answer = reader.answer();
  return true;
}

QList<Graphic*> make_answer_graphics(Feature_set_answer& answer, const SpatialReference& reference, QObject* parent)
{
  QList<Graphic*> made;
  made.reserve(static_cast<int>(answer.records.size()));
  for (Feature_set_answer::Record& read : answer.records) {
    auto* impl = new Graphic_impl(std::move(read.record), nullptr);
    impl->spatial_reference = std::move(read.spatial_reference);
    made.append(new Graphic(impl, parent));
  }
  answer.records.clear();
  // In an implementation of the graphics' own, so that a later change of
  // the reference given leaves them alone.
  answer.shared_reference->core = reference.core();
  return made;
}

SpatialReference answer_reference(const Feature_set_answer& answer)
{
  SpatialReference reference;
  const QVariantMap sr = answer.keys.value(QStringLiteral("spatialReference")).toMap();
  if (!sr.isEmpty())
    reference.fromJson(variant_map_to_json(sr));
  return reference;
}

QList<Field> answer_fields(const Feature_set_answer& answer)
{
  QString object_id_field_name;
  return read_fields(answer.keys.value(QStringLiteral("fields")).toList(), object_id_field_name);
}

void Feature_set_impl::adopt(Feature_set_answer answer)
{
  const QVariantMap& map = answer.keys;
  const QVariantMap sr = map.value(QStringLiteral("spatialReference")).toMap();
  if (!sr.isEmpty())
    spatial_reference.fromJson(variant_map_to_json(sr));
  const QString type = map.value(QStringLiteral("geometryType")).toString();
  if (!type.isEmpty())
    geometry_type = GeometryEngine::toGeometryTypefromString(type);
  count = json_int(map.value(QStringLiteral("count")));
  display_field_name = map.value(QStringLiteral("displayFieldName")).toString();
  const QVariantMap aliases = map.value(QStringLiteral("fieldAliases")).toMap();
  if (!aliases.isEmpty())
    field_aliases = aliases;

  release_read_graphics();
  // The set's reference as it stands once the whole answer is read.
  graphics = make_answer_graphics(answer, spatial_reference, this);

  fields = read_fields(map.value(QStringLiteral("fields")).toList(), object_id_field_name);
  const QString oid_field = map.value(QStringLiteral("objectIdFieldName")).toString();
  if (!oid_field.isEmpty())
    object_id_field_name = oid_field;

  object_ids.clear();
  for (const QVariant& id : map.value(QStringLiteral("objectIds")).toList()) {
    qint64 value = 0;
    try_variant_to_qint64(id, value);
    object_ids.append(value);
  }
  if (field_aliases.isEmpty())
    for (const Field& field : fields)
      field_aliases.insert(field.name(), field.alias());
  if (!object_ids.isEmpty())
    count = object_ids.size();
}

void Feature_set_impl::read_json(const QString& json, int maximum) { adopt(read_feature_set_answer(json, maximum)); }

} // namespace Gavlin
