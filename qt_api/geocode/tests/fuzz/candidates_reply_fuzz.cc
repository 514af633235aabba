// Fuzz target: bytes read as a geocode service's reply, as a candidates and
// as a locations reply. A reply the walk takes must give the results and
// the spatial reference the variant way gives.
#include "../candidates_reply_support.h"

#include "qt_api/torvik_runtime.h"

#include <cstdint>
#include <cstdlib>

using namespace candidates_reply_test;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  static const bool initialized = [] {
    TorvikRuntime::initialize();
    return true;
  }();
  (void)initialized;
  const QByteArray reply(reinterpret_cast<const char*>(data), int(size));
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
