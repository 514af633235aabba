// Element trees of the XML form.
#include "pe/pe_memory.h"
#include "pe/pe_strings.h"
#include "pe/pe_xml.h"

#include <cctype>
#include <cstring>
#include <vector>

namespace {

// The strict comparison leaves room for the terminator, which the strcpy calls in make and
// pe_xd_add_attr depend on.
bool name_ok(const char *name) { return name && *name && std::strlen(name) < PE_XD_NAME_LEN; }
bool value_ok(const char *value) { return !value || std::strlen(value) < PE_XD_VALUE_LEN; }

// Null means either a name or value that does not fit or a lack of memory; the caller cannot tell
// which. Flag 0x20 stores the name in upper case.
pe_xd_t *make(const char *name, const char *value, int kind, int flags) {
  if (!name_ok(name) || !value_ok(value)) return nullptr;
  pe_xd_t *n = pe_xd_new();
  if (!n) return nullptr;
  n->kind = kind;
  if (flags & 0x20)
    pe_strupper(n->name, name);
  else
    std::strcpy(n->name, name);
  std::strcpy(n->value, value ? value : "");
  return n;
}

}  // namespace

extern "C" {

// Nodes and attributes both come from this pair, so they must be released through pe_xd_free or
// pe_xd_free_list and not with plain free.
void *pe_vxml_malloc(size_t size) { return pe_allocate_rtn(size); }
void pe_vxml_free(void *ptr) { pe_deallocate_rtn(ptr); }

// Null counts as an empty string. The loop ends at the first difference or when both strings end
// together; "Ab" against "aC" gives 'b' - 'c', which is -1.
int pe_vxml_strcmp_ci(const char *a, const char *b) {
  if (!a) a = "";
  if (!b) b = "";
  for (;; ++a, ++b) {
    const int ca = std::tolower(static_cast<unsigned char>(*a));
    const int cb = std::tolower(static_cast<unsigned char>(*b));
    if (ca != cb || ca == 0) return ca - cb;
  }
}

pe_xd_t *pe_xd_new(void) {
  auto *n = static_cast<pe_xd_t *>(pe_vxml_malloc(sizeof(pe_xd_t)));
  // Zeroing makes name and value empty strings and all links null, which the other functions take
  // for granted.
  if (n) std::memset(n, 0, sizeof *n);
  return n;
}

pe_xd_t *pe_xd_new_item(const char *name, const char *value) { return make(name, value, PE_XD_ITEM, 0); }
pe_xd_t *pe_xd_new_item_e(const char *name, const char *value, int flags) {
  return make(name, value, PE_XD_ITEM, flags);
}
pe_xd_t *pe_xd_new_grp(const char *name) { return make(name, nullptr, PE_XD_GROUP, 0); }
pe_xd_t *pe_xd_new_grp_e(const char *name, int flags) { return make(name, nullptr, PE_XD_GROUP, flags); }

// node may be a whole chain, and it must not already belong to another list. The walk starts at
// list, so adding many nodes one by one takes longer with each.
pe_xd_t *pe_xd_append(pe_xd_t *list, pe_xd_t *node) {
  if (!list) return node;
  if (!node) return list;
  pe_xd_t *last = list;
  while (last->next) last = last->next;
  last->next = node;
  node->prev = last;
  return list;
}

// The group takes over node and the siblings after it, and they are freed along with it by
// pe_xd_free_list.
pe_xd_t *pe_xd_add_item(pe_xd_t *group, pe_xd_t *node) {
  if (!group || !node) return group;
  for (pe_xd_t *n = node; n; n = n->next) n->parent = group;
  group->child = pe_xd_append(group->child, node);
  return group;
}

int pe_xd_count(const pe_xd_t *list) {
  int n = 0;
  for (; list; list = list->next) ++n;
  return n;
}

// Attributes keep the order in which they were added. Names are not checked for duplicates, and
// pe_xd_get_attr finds the first. The result is -1 for a bad argument as well as for lack of
// memory.
int pe_xd_add_attr(pe_xd_t *node, const char *name, const char *value) {
  if (!node || !name_ok(name) || !value_ok(value)) return -1;
  auto *a = static_cast<pe_xd_attr_t *>(pe_vxml_malloc(sizeof(pe_xd_attr_t)));
  if (!a) return -1;
  std::memset(a, 0, sizeof *a);
  std::strcpy(a->name, name);
  std::strcpy(a->value, value ? value : "");
  if (!node->attrs) {
    node->attrs = a;
  } else {
    pe_xd_attr_t *last = node->attrs;
    while (last->next) last = last->next;
    last->next = a;
    a->prev = last;
  }
  return 0;
}

// The result points into the node and is valid only as long as the node is; dflt is returned as
// given and may be null.
const char *pe_xd_get_attr(const pe_xd_t *node, const char *name, const char *dflt) {
  if (!node) return dflt;
  for (const pe_xd_attr_t *a = node->attrs; a; a = a->next)
    if (pe_vxml_strcmp_ci(a->name, name) == 0) return a->value;
  return dflt;
}

// Searches node and all its siblings, earlier ones too, for an attribute with the given value and
// returns that element's text, not the attribute. Among siblings with id 1 and text 5, and id 2
// and text 7, asking for id 2 gives "7".
const char *pe_xd_find_attr(const pe_xd_t *node, const char *element, const char *attr, const char *value,
                            const char *dflt) {
  if (!node || !attr || !*attr || !value || !*value) return dflt;
  // Without a parent the first sibling is reached by walking back along prev.
  const pe_xd_t *n = node->parent ? node->parent->child : node;
  while (n && n->prev) n = n->prev;
  for (; n; n = n->next) {
    if (element && *element && pe_vxml_strcmp_ci(n->name, element) != 0) continue;
    const char *v = pe_xd_get_attr(n, attr, nullptr);
    if (v && pe_vxml_strcmp_ci(v, value) == 0) return n->value;
  }
  return dflt;
}

// node itself is tested first, so to go on after a hit, pass hit->next.
pe_xd_t *pe_xd_find_next(pe_xd_t *node, const char *name) {
  for (; node; node = node->next)
    if (pe_vxml_strcmp_ci(node->name, name) == 0) return node;
  return nullptr;
}

// Follows first children only; their siblings are not looked at.
pe_xd_t *pe_xd_find_down(pe_xd_t *node, const char *name) {
  for (; node; node = node->child)
    if (pe_vxml_strcmp_ci(node->name, name) == 0) return node;
  return nullptr;
}

// Depth first, in document order. The siblings still to visit wait on a
// stack of their own, so a deep tree never deepens the call stack.
pe_xd_t *pe_xd_find(pe_xd_t *node, const char *name) {
  std::vector<pe_xd_t *> resume;
  while (node) {
    if (pe_vxml_strcmp_ci(node->name, name) == 0) return node;
    if (node->child) {
      // The sibling waits until the whole subtree is done. For A with children B and D, C inside
      // B, and E after A, the order is A, B, C, D, E.
      if (node->next) resume.push_back(node->next);
      node = node->child;
    } else if (node->next) {
      node = node->next;
    } else if (!resume.empty()) {
      node = resume.back();
      resume.pop_back();
    } else {
      node = nullptr;
    }
  }
  return nullptr;
}

// The path is a list of names joined by dots, and the first is matched against the children of
// node, not node itself. Each step takes the first child that matches and never goes back to try a
// second one.
pe_xd_t *pe_xd_find_patt(pe_xd_t *node, const char *path) {
  if (!node || !path || !*path) return nullptr;
  pe_xd_t *cur = node;
  const char *p = path;
  while (*p) {
    const char *dot = std::strchr(p, '.');
    const size_t len = dot ? static_cast<size_t>(dot - p) : std::strlen(p);
    if (len >= PE_XD_NAME_LEN) return nullptr;
    char name[PE_XD_NAME_LEN];
    std::memcpy(name, p, len);
    name[len] = '\0';
    cur = pe_xd_find_next(cur->child, name);
    if (!cur) return nullptr;
    p += len;
    if (*p == '.') ++p;
  }
  return cur;
}

// Frees the node and its attributes only. Children are not freed and neighbours keep their
// pointers, so unlink the node first.
void pe_xd_free(pe_xd_t *node) {
  if (!node) return;
  for (pe_xd_attr_t *a = node->attrs; a;) {
    pe_xd_attr_t *next = a->next;
    pe_vxml_free(a);
    a = next;
  }
  pe_vxml_free(node);
}

// The children of each node are spliced in after it and freed in turn, so
// freeing takes no stack and no memory whatever the depth of the tree.
void pe_xd_free_list(pe_xd_t *list) {
  while (list) {
    // For A with children B and C, followed by D, the chain becomes A, B, C, D before A is freed.
    // Siblings after the starting node are freed too, so detach a node first if only its own
    // subtree should go.
    if (pe_xd_t *child = list->child) {
      pe_xd_t *last = child;
      while (last->next) last = last->next;
      last->next = list->next;
      list->next = child;
      list->child = nullptr;
    }
    pe_xd_t *next = list->next;
    pe_xd_free(list);
    list = next;
  }
}

}  // extern "C"
