// Fuzz target: bytes read as a geocode service's reply, as a candidates and
// as a locations reply. A reply the walk takes must give the results and
// the spatial reference the variant way gives. A reply with a number beyond
// the doubles (1e999) is not compared: the variant way here reads each
// candidate from its map written back as text, which cannot hold the
// infinity the reply's map (and so the walk) has.
#include "../candidates_reply_support.h"

#include "qt_api/torvik_runtime.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

using namespace candidates_reply_test;

namespace {

bool holds_infinity(const QVariant& value)
{
  switch (value.userType()) {
  case QMetaType::Double:
    return !std::isfinite(value.toDouble());
  case QMetaType::QVariantMap:
    for (const QVariant& member : *static_cast<const QVariantMap*>(value.constData()))
      if (holds_infinity(member))
        return true;
    return false;
  case QMetaType::QVariantList:
    for (const QVariant& element : *static_cast<const QVariantList*>(value.constData()))
      if (holds_infinity(element))
        return true;
    return false;
  default:
    return false;
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  static const bool initialized = [] {
    TorvikRuntime::initialize();
    return true;
  }();
  (void)initialized;
  const QByteArray reply(reinterpret_cast<const char*>(data), int(size));
  QVariantMap map;
  json_utf8_to_variant_map(map, service_utf8_of(reply));
  if (holds_infinity(map))
    return 0;
  for (const char* list : {"candidates", "locations"}) {
    Candidates_reply_reader reader(list);
    reader.read(reply);
    const Taken taken = take(reader, reply);
    if (!taken.taken)
      continue;
    QVariantMap reference;
    if (taken.results != variant_way(reply, QString::fromLatin1(list), reference) || taken.reference != reference)
      std::abort();
  }
  return 0;
}
