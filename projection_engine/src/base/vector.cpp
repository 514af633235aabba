// Growable vector of fixed-size elements copied by value.
#include "pe/pe_memory.h"
#include "pe/pe_object.h"
#include "pe/pe_strings.h"

#include <cstring>

// Holds elements of elemsize bytes back to back in one block and copies them in and out as raw
// bytes, running no constructor or cleanup. The first length slots are in use and capacity counts
// the slots allocated. Adding and inserting call grow when the block is full, which moves it, so
// pointers handed out earlier become invalid. Sorted use relies on the caller: insertion, sorted
// search and sorting must all agree on one order.
struct pe_vector_s {
  unsigned elemsize;
  int capacity;
  int increment;
  int length;
  unsigned char *storage;
};

namespace {

unsigned char *at(const pe_vector_t *v, int i) { return v->storage + static_cast<size_t>(i) * v->elemsize; }

// Grows the storage by the increment and opens a gap at `gap` (or none when
// gap is -1) in the same pass.
int grow(pe_vector_t *v, int gap) {
  if (v->increment <= 0) return -1;
  const int cap = v->capacity + v->increment;
  auto *s = static_cast<unsigned char *>(pe_allocate_rtn(static_cast<size_t>(cap) * v->elemsize));
  if (!s) return -1;
  if (v->storage) {
    if (gap < 0 || gap >= v->length) {
      std::memcpy(s, v->storage, static_cast<size_t>(v->length) * v->elemsize);
    } else {
      std::memcpy(s, v->storage, static_cast<size_t>(gap) * v->elemsize);
      // With length 3 and gap 1, element 0 stays in slot 0 and elements 1 and 2 go to slots 2 and
      // 3. at() still reads the old block here, because storage is replaced only after the copy.
      std::memcpy(s + static_cast<size_t>(gap + 1) * v->elemsize, at(v, gap),
                  static_cast<size_t>(v->length - gap) * v->elemsize);
    }
    pe_deallocate_rtn(v->storage);
  }
  v->storage = s;
  v->capacity = cap;
  return 0;
}

}  // namespace

extern "C" {

pe_vector_t *pe_vector_create(unsigned elemsize, int capacity, int increment) {
  if (elemsize == 0) return nullptr;
  auto *v = static_cast<pe_vector_t *>(pe_allocate_rtn(sizeof(pe_vector_t)));
  if (!v) return nullptr;
  v->elemsize = elemsize;
  // A negative capacity counts as 0. No block is allocated then, and storage stays null until the
  // first growth.
  v->capacity = capacity > 0 ? capacity : 0;
  v->increment = increment;
  v->length = 0;
  v->storage = nullptr;
  if (v->capacity > 0) {
    v->storage = static_cast<unsigned char *>(pe_allocate_rtn(static_cast<size_t>(v->capacity) * elemsize));
    if (!v->storage) {
      pe_deallocate_rtn(v);
      return nullptr;
    }
  }
  return v;
}

void pe_vector_destroy(pe_vector_t *v) {
  if (!v) return;
  pe_deallocate_rtn(v->storage);
  pe_deallocate_rtn(v);
}

// Keeps the block and its capacity for reuse; anything the elements point to remains the caller's
// to release.
pe_vector_t *pe_vector_empty(pe_vector_t *v) {
  if (v) v->length = 0;
  return v;
}

int pe_vector_length(const pe_vector_t *v) { return v ? v->length : 0; }
int pe_vector_capacity(const pe_vector_t *v) { return v ? v->capacity : 0; }
int pe_vector_elemsize(const pe_vector_t *v) { return v ? static_cast<int>(v->elemsize) : 0; }

// element must lie outside this vector, since grow frees the old block before the element is
// copied.
int pe_vector_add(pe_vector_t *v, const void *element) {
  if (!v || !element) return -1;
  if (v->length == v->capacity && grow(v, -1) != 0) return -1;
  std::memcpy(at(v, v->length), element, v->elemsize);
  ++v->length;
  return 0;
}

// Expects the elements in ascending order of cmp, which gets the key first and the stored element
// second. An element equal to the key is overwritten and the length stays the same. The position
// comes from key alone, so key must describe element.
int pe_vector_insert(pe_vector_t *v, const void *key, const void *element, pe_vector_compare cmp) {
  if (!v || !key || !element || !cmp) return -1;
  int pos = v->length;
  for (int i = 0; i < v->length; ++i) {
    const int c = cmp(key, at(v, i));
    if (c == 0) {
      std::memcpy(at(v, i), element, v->elemsize);
      return 0;
    }
    // The first element greater than the key marks the place: with 10, 20, 30 and key 25 the scan
    // stops at 30 and pos is 2. If there is none, pos remains the length and the element goes
    // last.
    if (c < 0) {
      pos = i;
      break;
    }
  }
  if (v->length == v->capacity) {
    // grow opens the gap while it copies, so the elements move once and the memmove below is
    // needed only when there is spare capacity.
    if (grow(v, pos) != 0) return -1;
  } else if (pos < v->length) {
    std::memmove(at(v, pos + 1), at(v, pos), static_cast<size_t>(v->length - pos) * v->elemsize);
  }
  std::memcpy(at(v, pos), element, v->elemsize);
  ++v->length;
  return 0;
}

int pe_vector_set(pe_vector_t *v, int index, const void *element) {
  if (!v || !element || index < 0 || index >= v->length) return -1;
  std::memcpy(at(v, index), element, v->elemsize);
  return 0;
}

// Points into the block, so an insertion or deletion may change what it refers to, and growth
// invalidates it.
void *pe_vector_get_ptr(const pe_vector_t *v, int index) {
  if (!v || index < 0 || index >= v->length) return nullptr;
  return at(v, index);
}

void *pe_vector_get(const pe_vector_t *v, int index, void *dst) {
  void *p = pe_vector_get_ptr(v, index);
  if (!p || !dst) return nullptr;
  std::memcpy(dst, p, v->elemsize);
  return dst;
}

int pe_vector_del(pe_vector_t *v, int index) {
  if (!v || index < 0 || index >= v->length) return -1;
  // Closes the gap by moving the later elements down one slot; for the last index zero bytes move.
  // The capacity does not shrink.
  std::memmove(at(v, index), at(v, index + 1), static_cast<size_t>(v->length - index - 1) * v->elemsize);
  --v->length;
  return 0;
}

int pe_vector_del_ptr(pe_vector_t *v, const void *element) {
  if (!v || !element || !v->storage) return -1;
  const auto *p = static_cast<const unsigned char *>(element);
  // Accepts only the address of an element in use. With elemsize 8, offset 16 is index 2, while
  // offset 12 falls inside an element and is refused.
  if (p < v->storage || p >= at(v, v->length)) return -1;
  const size_t off = static_cast<size_t>(p - v->storage);
  if (off % v->elemsize) return -1;
  return pe_vector_del(v, static_cast<int>(off / v->elemsize));
}

// The flag sorted goes straight to pe_search, so set it only when the elements really are in the
// order of cmp. An empty vector returns early, as its storage may be null.
void *pe_vector_find_ptr(const pe_vector_t *v, const void *key, int sorted, pe_vector_compare cmp) {
  if (!v || !key || !cmp || v->length == 0) return nullptr;
  return pe_search(key, v->storage, static_cast<size_t>(v->length), v->elemsize, sorted, cmp);
}

void *pe_vector_find(const pe_vector_t *v, const void *key, void *dst, int sorted, pe_vector_compare cmp) {
  void *p = pe_vector_find_ptr(v, key, sorted, cmp);
  if (!p || !dst) return nullptr;
  std::memcpy(dst, p, v->elemsize);
  return dst;
}

int pe_vector_find_del(pe_vector_t *v, const void *key, int sorted, pe_vector_compare cmp) {
  void *p = pe_vector_find_ptr(v, key, sorted, cmp);
  return p ? pe_vector_del_ptr(v, p) : -1;
}

void pe_vector_sort(pe_vector_t *v, int (*cmp)(const void *, const void *)) {
  // Fewer than two elements are in order already, and this also keeps a null block away from
  // pe_qsort.
  if (v && cmp && v->length >= 2) pe_qsort(v->storage, static_cast<size_t>(v->length), v->elemsize, cmp);
}

}  // extern "C"
