// Common reading steps of the from-string rows.
#include "objects/text_row.h"

#include "pe/pe_errors.h"
#include "pe/pe_object.h"

#include <cctype>

namespace pe_impl {

bool common_read_start(const char *&text, int type, const char *auth, pe_errext_t *err, const char *function,
                       void *&result) {
  pe_err_clear(err);
  result = nullptr;
  if (text)
    while (*text && std::isspace(static_cast<unsigned char>(*text))) ++text;
  if (!text || !*text) {
    pe_err_set(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_TEXT, PE_ERR_NULL_WKT_STRING, function);
    return true;
  }
  if (*text == '<') {
    result = xml_buf_to_object(type, text, auth, err);
    // A reader of one kind returns only objects of that kind.
    if (result && !(pe_object_type(result) & static_cast<uint32_t>(type))) {
      pe_object_del(result);
      result = nullptr;
    }
    return true;
  }
  return false;
}

}  // namespace pe_impl
