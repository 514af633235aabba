// Shared parts of the XML converters and the document entry points.
#include "xml/xml_impl.h"

#include "pe/pe_synonyms.h"
#include "objects/text_row.h"

#include <cstdio>

namespace pe_impl {

// Turns the flag word of a write call into switches for one element, picks the name it carries,
// and creates nodes and attributes for the converters. A writer splits its flags first and hands
// the reduced word to its parts. The reading helpers share an Xml_reader, whose failed mark tells
// the converter to give up its result. pe_xml_object_to_str closes the writing path: it has the
// tree built, prints it into the caller's buffer and frees it.
Xml_flags xml_flags(int flags) {
  Xml_flags f;
  f.child = flags;
  // The value 1 asks for an AUTHORITY here and 2 asks for it on the parts too, so 1 is cleared
  // from the child word. 0x10 and 0x20 work alike for the display name: 0x12 sets both switches
  // and leaves 0x02 for the parts.
  switch (flags & 0x3) {
    case 1:
      f.authority = true;
      f.child &= ~0x3;
      break;
    case 2:
      f.authority = true;
      break;
    default:
      break;
  }
  switch (flags & 0x30) {
    case 0x10:
      f.dispname = true;
      f.child &= ~0x30;
      break;
    case 0x20:
      f.dispname = true;
      break;
    default:
      break;
  }
  return f;
}

// The result points into buf or into the object header, so both must outlive its use. buf needs
// PE_NAME_LEN bytes. A synonym wins, then the original name, then the plain one.
const char *xml_name(const pe_header_t *h, int type, const char *auth, int flags, char *buf) {
  if (!(flags & PE_STR_NO_SYNONYMS) && auth && *auth) {
    char syn[PE_NAME_LEN];
    pe_synonym_lookup_by_act(type, h->name, auth, nullptr, syn);
    // A unit with no synonym under the general type is tried as angular, then as linear.
    if (!syn[0] && type == PE_TYPE_UNIT) {
      pe_synonym_lookup_by_act(PE_TYPE_ANGUNIT, h->name, auth, nullptr, syn);
      if (!syn[0]) pe_synonym_lookup_by_act(PE_TYPE_LINUNIT, h->name, auth, nullptr, syn);
    }
    if (syn[0]) {
      std::strcpy(buf, syn);
      return buf;
    }
  }
  return h->orig_name[0] ? h->orig_name : h->name;
}

pe_xd_t *xml_element(const char *element, const char *name, bool group) {
  pe_xd_t *n = group ? pe_xd_new_grp_e(element, 0x20) : pe_xd_new_item_e(element, "", 0x20);
  // A node that cannot take its name is freed, so the caller gets a named element or null.
  if (n && name && pe_xd_add_attr(n, "name", name) != 0) {
    pe_xd_free_list(n);
    return nullptr;
  }
  return n;
}

bool xml_attr(pe_xd_t *node, const char *name, const char *value) {
  return pe_xd_add_attr(node, name, value) == 0;
}

bool xml_attr_num(pe_xd_t *node, const char *name, double value) {
  char tmp[32];
  return pe_xd_add_attr(node, name, pe_dtoa(value, tmp, 16)) == 0;
}

bool xml_attr_int(pe_xd_t *node, const char *name, long value) {
  char tmp[32];
  std::snprintf(tmp, sizeof tmp, "%ld", value);
  return pe_xd_add_attr(node, name, tmp) == 0;
}

void xml_add_subobjects(pe_xd_t *node, const Xml_flags &f, pe_dispname_t *d, pe_authority_t *a) {
  if (f.dispname && d) pe_xd_add_item(node, pe_xml_xd_from_dispname(d));
  if (f.authority && a) pe_xd_add_item(node, pe_xml_xd_from_authority(a));
}

void Xml_reader::report(int number) {
  pe_err_arg(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_TEXT, number, fn, 's', name);
  failed = true;
}

void Xml_reader::report_s(int number, const char *arg) {
  pe_err_arg(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_TEXT, number, fn, 's', arg);
  failed = true;
}

bool xml_read_authority(Xml_reader &r, pe_xd_t *child, const char *auth, pe_authority_t *&a) {
  // A repeated element is refused before it is converted; the first stays in its slot for the
  // caller to free.
  if (a) {
    r.report(403);
    return false;
  }
  a = pe_xml_xd_to_authority(child, auth, r.err);
  if (!a) r.failed = true;
  return a != nullptr;
}

bool xml_read_dispname(Xml_reader &r, pe_xd_t *child, const char *auth, pe_dispname_t *&d) {
  if (d) {
    r.report(470);
    return false;
  }
  d = pe_xml_xd_to_dispname(child, auth, r.err);
  if (!d) r.failed = true;
  return d != nullptr;
}

bool xml_read_metadata(Xml_reader &r, pe_xd_t *child, const char *auth, pe_metadata_t *&m) {
  if (m) {
    r.report(472);
    return false;
  }
  m = pe_xml_xd_to_metadata(child, auth, r.err);
  if (!m) r.failed = true;
  return m != nullptr;
}

int xml_object_to_buf(void *obj, const char *auth, int flags, int len, char *buf) {
  return pe_xml_object_to_buf(obj, auth, flags, len, buf);
}

void *xml_buf_to_object(int type, const char *text, const char *auth, pe_errext_t *err) {
  return pe_xml_buf_to_object(type, text, auth, err);
}

}  // namespace pe_impl

extern "C" {

int pe_xml_object_to_str(void *obj, const char *auth, int flags, int size, char *buf) {
  if (!buf) return -1;
  pe_xd_t *tree = pe_impl::xml_from_object(obj, auth, flags);
  if (!tree) {
    buf[0] = '\0';
    return -1;
  }
  // 0x200 wins over 0x100, so flags of 0x300 give mode 0x42.
  const int mode = 0x40 | ((flags & 0x200) ? 2 : (flags & 0x100) ? 1 : 0);
  char errtext[256];
  const int rc = pe_vxml_save_buf(buf, size, tree, mode, errtext);
  pe_xd_free_list(tree);
  // A positive result is passed on with the buffer emptied, so a caller cannot take it for
  // finished text.
  if (rc > 0) buf[0] = '\0';
  return rc < 0 ? -1 : rc;
}

int pe_xml_object_to_buf(void *obj, const char *auth, int flags, int size, char *buf) {
  if (!buf) return -1;
  buf[0] = '\0';
  return pe_xml_object_to_str(obj, auth, flags, size, buf);
}

void *pe_xml_buf_to_object(int type, const char *text, const char *auth, pe_errext_t *err) {
  pe_err_clear(err);
  return pe_xml_str_to_object(type, text, auth, err);
}

}  // extern "C"
