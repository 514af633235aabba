// The conversion table of attribute values. Dates travel as milliseconds
// since the Unix epoch; the small integer kinds widen to int or unsigned
// int rather than collapsing into bool.
#include "qt_api/internal/attribute_conversion.h"
#include "qt_api/internal/utf8_text.h"

#include <QDateTime>
#include <QUuid>

#include <boost/uuid/uuid_io.hpp>

#include <algorithm>
#include <cstring>

namespace Gavlin {

namespace mr = Wexo_ostrel::Map_renderer;

namespace {

// The UTF-8 of text; ASCII, what nearly every name and value is, is
// narrowed straight into the string without a byte array between.
std::string utf8_of(const QString& text)
{
  const QChar* chars = text.constData();
  const int size = text.size();
  std::string out(static_cast<std::size_t>(size), '\0');
  for (int i = 0; i < size; ++i) {
    const ushort code = chars[i].unicode();
    if (code >= 0x80)
      return text.toStdString();
    out[static_cast<std::size_t>(i)] = static_cast<char>(code);
  }
  return out;
}

// The value a variant of type T holds, read in place: the common kinds
// skip QVariant's conversion machinery.
template <class T>
const T& held(const QVariant& value)
{
  return *static_cast<const T*>(value.constData());
}

} // namespace

mr::Variant to_core_value(const QVariant& value)
{
  switch (static_cast<QMetaType::Type>(value.type())) {
  case QMetaType::Int:
    return mr::Variant(held<int>(value));
  case QMetaType::Double:
    return mr::Variant(held<double>(value));
  case QMetaType::Short:
  case QMetaType::Char:
  case QMetaType::SChar:
    return mr::Variant(value.toInt());
  case QMetaType::UInt:
  case QMetaType::UShort:
  case QMetaType::UChar:
    return mr::Variant(value.toUInt());
  case QMetaType::LongLong:
    return mr::Variant(static_cast<long long>(value.toLongLong()));
  case QMetaType::ULongLong:
    return mr::Variant(static_cast<unsigned long long>(value.toULongLong()));
  case QMetaType::QString:
    return mr::Variant(utf8_of(held<QString>(value)));
  case QMetaType::QDateTime:
    return mr::Variant(mr::Variant::Date_wrapper{static_cast<double>(held<QDateTime>(value).toMSecsSinceEpoch())});
  case QMetaType::QUuid: {
    const QByteArray bytes = value.toUuid().toRfc4122();
    boost::uuids::uuid uuid{};
    std::memcpy(uuid.data, bytes.constData(), std::min<std::size_t>(uuid.size(), bytes.size()));
    return mr::Variant(uuid);
  }
  case QMetaType::Float:
    return mr::Variant(value.toFloat());
  case QMetaType::Bool:
    return mr::Variant(value.toBool());
  case QMetaType::QByteArray: {
    // Before the truth test below, which a byte array would pass.
    const QByteArray& bytes = held<QByteArray>(value);
    return mr::Variant(std::vector<unsigned char>(bytes.cbegin(), bytes.cend()));
  }
  default:
    if (value.canConvert(QMetaType::Bool))
      return mr::Variant(value.toBool());
    return mr::Variant();
  }
}

QVariant from_core_value(const mr::Variant& value)
{
  switch (value.type()) {
  case mr::Variant::kind_string:
    return utf8_text(value.value_as_const_string_ref());
  case mr::Variant::kind_int16:
  case mr::Variant::kind_int32:
    return value.value_as_int32();
  case mr::Variant::kind_uint16:
  case mr::Variant::kind_uint32:
    return value.value_as_uint32();
  case mr::Variant::kind_double:
    return value.value_as_double();
  case mr::Variant::kind_int64:
    return static_cast<qlonglong>(value.value_as_int64());
  case mr::Variant::kind_uint64:
    return static_cast<qulonglong>(value.value_as_uint64());
  case mr::Variant::kind_bool:
    return value.value_as_bool();
  case mr::Variant::kind_float:
    return value.value_as_float();
  case mr::Variant::kind_date:
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(value.value_as_date().value));
  case mr::Variant::kind_uuid:
    return QUuid(QString::fromStdString(boost::uuids::to_string(value.value_as_uuid())));
  case mr::Variant::kind_bytes: {
    // No bytes are still a value, told from NULL: never a null array.
    const std::vector<unsigned char>& bytes = value.value_as_bytes();
    return bytes.empty() ? QByteArray("", 0)
                         : QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()));
  }
  default:
    return QVariant();
  }
}

Container_graphic::Attributes to_core_attributes(const QVariantMap& attributes)
{
  // The map's order is the names' byte order while they are ASCII: each
  // goes on the end.
  Container_graphic::Attributes core;
  core.reserve(static_cast<std::size_t>(attributes.size()));
  for (auto it = attributes.begin(); it != attributes.end(); ++it)
    core.insert_or_assign(utf8_of(it.key()), to_core_value(it.value()));
  return core;
}

QVariantMap from_core_attributes(const Container_graphic::Attributes& attributes)
{
  QVariantMap map;
  for (const auto& entry : attributes)
    map.insert(utf8_text(entry.first), from_core_value(entry.second));
  return map;
}

} // namespace Gavlin
