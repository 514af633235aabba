// The process-wide slot of the unknown-member handler. Readers on several
// threads take a copy under the lock, so that a handler being replaced is
// never called half-destroyed and the slot itself is never read while it
// is written.
#include "torvik_rest/json_helper.h"

#include <mutex>

namespace Wexo_ostrel {
namespace Torvik_rest {

namespace {

std::mutex& slot_mutex()
{
  static std::mutex mutex;
  return mutex;
}

Unknown_JSON_handler& slot()
{
  static Unknown_JSON_handler handler;
  return handler;
}

} // namespace

void set_unknown_JSON_handler(Unknown_JSON_handler handler)
{
  {
    std::lock_guard<std::mutex> lock(slot_mutex());
    slot().swap(handler);
  }
  // handler now holds the previous one, released here without the lock.
}

Unknown_JSON_handler get_unknown_JSON_handler()
{
  std::lock_guard<std::mutex> lock(slot_mutex());
  return slot();
}

namespace detail {

void report_unknown(const char* type_name, const std::string& name, const std::string& text)
{
  const Unknown_JSON_handler handler = get_unknown_JSON_handler();
  if (handler)
    handler(type_name, name.c_str(), text.c_str());
}

void throw_expecting_object(const Common::JSON_parser& parser)
{
  throw Common::JSON_object_expecting_start_object_exception(parser.current_text().c_str(),
                                                             parser.current_token_start_index(),
                                                             Common::component_label_properties);
}

} // namespace detail
} // namespace Torvik_rest
} // namespace Wexo_ostrel
