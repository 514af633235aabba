// Choosing the XML converter of an object or an element, and reading an
// object from XML text.
#include "xml/xml_kinds.h"
#include "xml/xml_impl.h"

#include <cstdio>

namespace {

// Maps a type word to a pair of functions that write or read that kind, and uses the map for whole
// objects and for XML text. Writing looks up the type in the object header; reading looks up the
// type that the element name stands for. pe_xml_str_to_object parses the text, decides which
// element of the tree answers the request, converts it and then frees the tree.
struct Converter {
  uint32_t type;
  pe_xd_t *(*from)(void *obj, const char *auth, int flags);
  void *(*to)(pe_xd_t *node, const char *auth, pe_errext_t *err);
};

// The lambdas hide the concrete pointer type behind void, so the type word of a row must match T:
// the cast back is unchecked. They capture nothing, which lets them convert to the plain function
// pointers of Converter.
#define PE_XML_CONVERTER(kind, TYPE, T)                                                                  \
  {                                                                                                      \
    TYPE,                                                                                                \
        [](void *o, const char *a, int f) -> pe_xd_t * {                                                 \
          return pe_xml_xd_from_##kind(static_cast<T *>(o), a, f);                                       \
        },                                                                                               \
        [](pe_xd_t *n, const char *a, pe_errext_t *e) -> void * { return pe_xml_xd_to_##kind(n, a, e); } \
  }

// Authority and display name have rows written out by hand because their writers take just the
// object, without auth and flags.
const Converter converters[] = {
    PE_XML_KIND_CONVERTERS PE_XML_CONVERTER(linunit, PE_TYPE_LINUNIT, pe_unit_t),
    PE_XML_CONVERTER(angunit, PE_TYPE_ANGUNIT, pe_unit_t),
    PE_XML_CONVERTER(areaunit, PE_TYPE_AREAUNIT, pe_unit_t),
    PE_XML_CONVERTER(unit, PE_TYPE_UNIT, pe_unit_t),
    PE_XML_CONVERTER(metadata, PE_TYPE_METADATA, pe_metadata_t),
    PE_XML_CONVERTER(array, PE_TYPE_ARRAY, pe_array_t),
    {PE_TYPE_AUTHORITY,
     [](void *o, const char *, int) -> pe_xd_t * {
       return pe_xml_xd_from_authority(static_cast<pe_authority_t *>(o));
     },
     [](pe_xd_t *n, const char *a, pe_errext_t *e) -> void * { return pe_xml_xd_to_authority(n, a, e); }},
    {PE_TYPE_DISPNAME,
     [](void *o, const char *, int) -> pe_xd_t * {
       return pe_xml_xd_from_dispname(static_cast<pe_dispname_t *>(o));
     },
     [](pe_xd_t *n, const char *a, pe_errext_t *e) -> void * { return pe_xml_xd_to_dispname(n, a, e); }},
};

// The match is exact, unlike the bit test in pe_xml_str_to_object, so a word that combines several
// kinds finds no row unless one is listed for it.
const Converter *by_type(uint32_t type) {
  for (const Converter &c : converters)
    if (c.type == type) return &c;
  return nullptr;
}

void invalid_type(pe_errext_t *err, const char *root, int wanted) {
  char text[PE_ERR_TEXT_LEN];
  std::snprintf(text, sizeof text, "%s (%s)", root, pe_type_to_name(wanted));
  pe_err_arg(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_TEXT, PE_ERR_INVALID_TYPE_603, "pe_xml_str_to_object",
             's', text);
}

}  // namespace

namespace pe_impl {

pe_xd_t *xml_from_object(void *obj, const char *auth, int flags) {
  // The header is read as pe_header_t below, so the object test has to come first.
  if (!pe_object_p(obj)) return nullptr;
  const Converter *c = by_type(static_cast<pe_header_t *>(obj)->type);
  return c ? c->from(obj, auth, flags) : nullptr;
}

void *xml_to_object(pe_xd_t *node, const char *auth, pe_errext_t *err) {
  const int t = pe_name_to_type(node->name);
  const Converter *c = t ? by_type(static_cast<uint32_t>(t)) : nullptr;
  if (!c) {
    pe_err_arg(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_TEXT, PE_ERR_INVALID_TYPE_603, "pe_xml_str_to_object",
               's', node->name);
    return nullptr;
  }
  return c->to(node, auth, err);
}

}  // namespace pe_impl

extern "C" void *pe_xml_str_to_object(int type, const char *text, const char *auth, pe_errext_t *err) {
  pe_err_clear(err);
  if (!text || !*text) {
    pe_err_set(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_TEXT, PE_ERR_NULL_STRING, "pe_xml_str_to_object");
    return nullptr;
  }
  char errtext[256];
  pe_xd_t *root = pe_vxml_load_buf(text, errtext);
  if (!root) {
    pe_err_arg(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_TEXT, PE_ERR_INVALID_STRING, "pe_xml_str_to_object",
               's', errtext);
    return nullptr;
  }
  const int rtype = pe_name_to_type(root->name);
  void *obj = nullptr;
  // Type 0 takes whatever the root is; otherwise one shared bit is enough. A root with an unknown
  // name has type 0, so it fails here under type 0 and is searched below under another type.
  if (type == 0 || (rtype & type)) {
    obj = pe_impl::xml_to_object(root, auth, err);
  } else if (type == PE_TYPE_HVCOORDSYS) {
    if (rtype == PE_TYPE_PROJCS || rtype == PE_TYPE_GEOGCS || rtype == PE_TYPE_VERTCS) {
      obj = pe_impl::xml_wrap_hvcoordsys(root, rtype, auth, err);
      if (!obj) invalid_type(err, root->name, type);
    } else {
      invalid_type(err, root->name, type);
    }
  } else {
    // The root is of another kind, but the wanted element may sit inside it.
    pe_xd_t *found = pe_xd_find(root, pe_type_to_name(type));
    if (!found)
      invalid_type(err, root->name, type);
    else
      obj = pe_impl::xml_to_object(found, auth, err);
  }
  // found belongs to this tree, so freeing the root covers it too; conversion must be finished by
  // now.
  pe_xd_free_list(root);
  return obj;
}
