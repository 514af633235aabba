// The private side of a feature set: its members, and the graphics it read
// itself as its Qt children.
#pragma once

#include <QList>
#include <QMap>
#include <QVariant>
#include <QVariantMap>

#include <memory>
#include <string>
#include <vector>

#include "qt_api/field.h"
#include "qt_api/geometry.h"
#include "qt_api/graphic.h"
#include "qt_api/object.h"
#include "qt_api/service_error.h"
#include "qt_api/spatial_reference.h"

namespace Wexo_ostrel {
namespace Common {
class JSON_parser;
}
} // namespace Wexo_ostrel

namespace Gavlin {

class Container_graphic;
class Spatial_reference_impl;

// A query answer read without any Qt object of its own: a worker reads it,
// and the thread that will own the graphics makes them from it there,
// rather than making them on the worker and moving every one across.
struct Feature_set_answer {
  struct Record {
    std::shared_ptr<Container_graphic> record;
    SpatialReference spatial_reference;
  };
  // The few keys around the features, as variants.
  QVariantMap keys;
  std::vector<Record> records;
  // Behind the spatial reference of the records read without one of
  // their own: the set's, once it is known.
  std::shared_ptr<Spatial_reference_impl> shared_reference;
};

// At most maximum non-empty features (negative: all); unreadable text
// reads as an empty answer.
Feature_set_answer read_feature_set_answer(const QString& json, int maximum);

// The same from the answer's UTF-8 text, whose "error" member (read in the
// same pass) is also given back as ServiceError::fromJson reads it from the
// text; an answer with one is read as any other.
Feature_set_answer read_feature_set_answer(std::shared_ptr<const std::string> text, int maximum, ServiceError& error);

// How read_feature_records reads an object of features.
struct Feature_records_options {
  // The object's nesting depth as the variant readers count it (a whole
  // answer is 1); the depth limit applies as it would to the whole text.
  int depth = 1;
  // At most this many non-empty features (negative: all).
  int maximum = -1;
  // Every other member as a variant in keys, not only those a query
  // answer uses.
  bool all_keys = false;
  // The "error" member too, among those a query answer uses.
  bool error = false;
  // The features' "symbol" objects too, as a graphic reads its own.
  bool symbols = false;
};

// The object whose start the parser (over text) has just read, read as
// read_feature_set_answer reads an answer; the parser is left on the
// object's end and members counts its members. False, with answer
// untouched, when it nests too deep; throws on text that is not JSON.
bool read_feature_records(Wexo_ostrel::Common::JSON_parser& parser, std::shared_ptr<const std::string> text,
                          const Feature_records_options& options, Feature_set_answer& answer, int& members);

class Feature_set_impl : public Object_impl {
  Q_OBJECT
public:
  using Object_impl::Object_impl;

  // Replaces what the set read before with the query answer's keys and at
  // most maximum non-empty features (negative: all); unreadable text reads
  // as an empty answer.
  void read_json(const QString& json, int maximum);
  // The same from an answer read before, perhaps on another thread; the
  // graphics are made on the calling thread, as children of this object.
  void adopt(Feature_set_answer answer);
  // Deletes the graphics this set read that no layer has taken since.
  void release_read_graphics();

  QList<Graphic*> graphics;
  QList<Field> fields;
  QList<qint64> object_ids;
  QString object_id_field_name;
  SpatialReference spatial_reference;
  GeometryType geometry_type = GeometryType::Geometry;
  QString display_field_name;
  QMap<QString, QVariant> field_aliases;
  int count = -1;
};

// The graphics of an answer read before, made on the calling thread as
// children of parent (none: without a parent), those read without a
// reference of their own in reference.
QList<Graphic*> make_answer_graphics(Feature_set_answer& answer, const SpatialReference& reference, QObject* parent);
// The answer's own reference, as a set reading it would take it.
SpatialReference answer_reference(const Feature_set_answer& answer);
// The answer's fields, as a set reading it would take them.
QList<Field> answer_fields(const Feature_set_answer& answer);
// Attribute values of fields of type double and date converted to those
// types, as a set given the fields converts its graphics'.
void convert_to_field_types(const QList<Field>& fields, const QList<Graphic*>& graphics);

// 0 when the value is missing or cannot convert; an int is taken as it is.
int json_int(const QVariant& value);
// The "fields" of a query answer in their order; a field of type object id
// names the object-id field (a later one wins).
QList<Field> read_fields(const QVariantList& fields, QString& object_id_field_name);
// Owned graphics are those still parented to owner and outside any layer.
bool is_releasable(const Graphic* graphic, const QObject* owner);

} // namespace Gavlin
