// Helpers shared by the object converters of the XML form.
#ifndef PE_SRC_XML_XML_IMPL_H
#define PE_SRC_XML_XML_IMPL_H

#include "objects/object_impl.h"
#include "pe/pe_xml.h"

namespace pe_impl {

// Bits of one element: what it writes itself and what its parts get.
struct Xml_flags {
  bool authority = false;
  bool dispname = false;
  int child = 0;
};
Xml_flags xml_flags(int flags);

// The "name" attribute by the name rule of the writers.
const char *xml_name(const pe_header_t *h, int type, const char *auth, int flags, char *buf);

// A new element (upper-case name) with its "name" attribute, or null.
pe_xd_t *xml_element(const char *element, const char *name, bool group = true);
bool xml_attr(pe_xd_t *node, const char *name, const char *value);
bool xml_attr_num(pe_xd_t *node, const char *name, double value);
bool xml_attr_int(pe_xd_t *node, const char *name, long value);
// Adds the optional DISPNAME and AUTHORITY children.
void xml_add_subobjects(pe_xd_t *node, const Xml_flags &f, pe_dispname_t *d, pe_authority_t *a);

// Reading state of one element.
struct Xml_reader {
  const char *fn;
  pe_errext_t *err;
  const char *name;
  bool failed = false;
  void report(int number);
  void report_s(int number, const char *arg);
  bool stop() const { return failed && err; }
};

// Readers of the children that every kind may carry.
bool xml_read_authority(Xml_reader &r, pe_xd_t *child, const char *auth, pe_authority_t *&a);
bool xml_read_dispname(Xml_reader &r, pe_xd_t *child, const char *auth, pe_dispname_t *&d);
bool xml_read_metadata(Xml_reader &r, pe_xd_t *child, const char *auth, pe_metadata_t *&m);

// Converters chosen by the exact type word.
pe_xd_t *xml_from_object(void *obj, const char *auth, int flags);
void *xml_to_object(pe_xd_t *node, const char *auth, pe_errext_t *err);

}  // namespace pe_impl

#endif
