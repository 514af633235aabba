// Service JSON as Qt variant containers and back, and the classification of
// a service answer into the event code of the connection state machine.
//
// Readers accept only a document that opens with an object (or, for the
// list reader, the array text itself) and nest at most max_json_depth deep.
// Writers emit valid JSON for any variant: strings are escaped, control
// characters included, and non-finite numbers are written as null.
#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QVector>

#include <string>

namespace Wexo_ostrel {
namespace Common {
class JSON_parser;
}
} // namespace Wexo_ostrel

namespace Gavlin {

constexpr int max_json_depth = 512;

bool json_to_variant_map(QVariantMap& map, const QString& json);
// The same for the text's UTF-8 form (the bytes json.toStdString() gives),
// for an answer read as bytes: the text is neither decoded nor encoded
// again.
bool json_utf8_to_variant_map(QVariantMap& map, std::string json);

// One member of an object kept as a block of members instead of a map.
struct Json_member {
  QString key;
  QVariant value;
};
// An object's members sorted by key, as a QVariantMap orders them: one
// allocation for the whole object instead of a node per member.
using Json_block = QVector<Json_member>;

// The records of one list member of an answer, read as blocks.
struct Json_block_list {
  // The member's name, and the room each block keeps for members its
  // reader adds afterwards.
  QString name;
  int spare = 0;
  // True when the member was an array of objects only; blocks are then its
  // elements in order.
  bool read = false;
  QVector<Json_block> blocks;
};

// As json_utf8_to_variant_map, except that the document's member
// list.name, when it is an array of objects only, is read into list's
// blocks (each in key order, a later duplicate member replacing the earlier
// one as in a map) and the map holds that member as null. A page of records
// is then a few blocks, not a map node per member of every record. Any
// other value of the member is read into the map as usual.
bool json_utf8_to_variant_map(QVariantMap& map, std::string json, Json_block_list& list);
bool json_array_to_variant_list(QVariantList& list, const QString& name, const QString& json);
// One member of a JSON object text, as json_to_variant_map would hold it
// (the last of that name wins), without making variants of the others:
// the error check of every service answer reads only "error". False when
// the member was not read. members_read, when given, counts the members
// read whole (json_to_variant_map's map would hold that many keys or fewer).
bool json_member_to_variant(QVariant& value, const QString& json, const QString& name, int* members_read = nullptr);

// The value whose first token the parser has just read, as the readers
// above make it; the parser is left on the value's last token. False when
// it nests deeper than max_json_depth, counting from depth, the depth of
// the container the value stands in (1: the document's own object).
// Readers that walk a document themselves take the parts they keep as
// variants with this.
bool json_value_to_variant(Wexo_ostrel::Common::JSON_parser& parser, QVariant& value, int depth = 1);

// A read value as a 64-bit integer, or `fallback` when it is null or a
// number no qint64 holds (1e300, an infinity, NaN): Qt rounds a double with
// no range check, so such a member would read as whatever the overflow
// gives.
qint64 variant_to_qint64(const QVariant& value, qint64 fallback = 0);
// The same for readers that tell a number from anything else: as
// QVariant::toLongLong(&ok), except that a number no qint64 holds is not
// ok either (number is then left as it was).
bool try_variant_to_qint64(const QVariant& value, qint64& number);
// A read count of milliseconds since the epoch as a date. A number no qint64
// holds is no date: it reads as an invalid QDateTime, as a missing member
// does, not as the epoch, which is a date like any other. Anything else
// reads as variant_to_qint64 takes it.
QDateTime variant_to_date_time(const QVariant& value, Qt::TimeSpec zone = Qt::LocalTime);
// The same two readers for an int: Qt narrows every number to an int
// without a range check (3e9 and the integer 3000000000 both read as
// -1294967296, reported ok), so a number no int holds reads as `fallback`,
// or is not ok. Every number an int holds reads as QVariant::toInt reads it
// (a double rounded to the nearest, halves away from zero).
int variant_to_int(const QVariant& value, int fallback = 0);
bool try_variant_to_int(const QVariant& value, int& number);

QString variant_map_to_json(const QVariantMap& map);
QString variant_to_json(const QVariant& value);
QString variant_list_to_json(const QVariantList& list);

// For writers that walk their own data into one growing text: a value as
// the writers above write it, and a key with its colon (a Latin-1 key is
// written from its bytes, without a QString made for it).
void append_json_value(QString& out, const QVariant& value);
// The value whose first token the parser has just read, written as
// json_value_to_variant and then the writer above would write it, without
// making the variants. False where json_value_to_variant fails; the text
// then ends in part of the value.
bool append_json_value(QString& out, Wexo_ostrel::Common::JSON_parser& parser);
void append_json_key(QString& out, const QString& key);
void append_json_key(QString& out, QLatin1String key);

// Event codes of a parsed answer: 3 normal result (or an error to hand to
// the caller), 8 an error without code, 4 wrong credentials, 1 token
// required, 2 invalid token, 0 a request the service finds wrong.
int classify_service_response(const QVariantMap& response);
// The same for an answer's text, reading only its "error" member; 0 when
// the text is no object with at least one member.
int classify_service_text(const QString& text);
// The same for the text's UTF-8 form.
int classify_service_utf8(std::string text);

} // namespace Gavlin

// Both parts move as bytes: a block grows by memmove.
Q_DECLARE_TYPEINFO(Gavlin::Json_member, Q_MOVABLE_TYPE);
