// The growable vector, the kind rows of the generic object operations and
// the recursive mutex, at the edges their users rely on.
#include "pe/pe_object.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Drives the vector, the object rows and the mutex through return codes and lengths, mostly at
// empty, null and out-of-range input. The vector tests share this counter, which cmp_int raises on
// each call, so a test can prove that an operation made no comparison. It must be set to zero
// before such a check, because earlier lookups leave it raised.
int calls = 0;
int cmp_int(const void *key, const void *elem) {
  ++calls;
  const int a = *static_cast<const int *>(key), b = *static_cast<const int *>(elem);
  // Comparing instead of subtracting keeps the sign right even where a difference would overflow
  // an int.
  return a < b ? -1 : a > b ? 1 : 0;
}
int cmp_pair(const void *a, const void *b) { return cmp_int(a, b); }

TEST(PeVector, CreationAndFixedCapacity) {
  // An element size of zero is refused, while an initial capacity of zero, as in the next call, is
  // accepted.
  EXPECT_EQ(pe_vector_create(0, 10, 16), nullptr);
  pe_vector_t *v = pe_vector_create(8, 0, 16);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(pe_vector_capacity(v), 0);
  EXPECT_EQ(pe_vector_elemsize(v), 8);
  pe_vector_destroy(v);

  // With a growth step of 0 the two initial slots are all there is: the third add returns -1 and
  // the length stays 2.
  v = pe_vector_create(sizeof(int), 2, 0);
  const int a = 1, b = 2, c = 3;
  EXPECT_EQ(pe_vector_add(v, &a), 0);
  EXPECT_EQ(pe_vector_add(v, &b), 0);
  EXPECT_EQ(pe_vector_add(v, &c), -1);
  EXPECT_EQ(pe_vector_length(v), 2);
  EXPECT_EQ(*static_cast<int *>(pe_vector_get_ptr(v, 1)), 2);
  EXPECT_EQ(pe_vector_add(nullptr, &a), -1);
  EXPECT_EQ(pe_vector_length(nullptr), 0);
  pe_vector_destroy(v);
  pe_vector_destroy(nullptr);
}

TEST(PeVector, OrderedInsertReplacesEqualElements) {
  pe_vector_t *v = pe_vector_create(sizeof(int), 0, 2);
  // Each int serves as both key and element. Inserting 5, 1, 3 leaves 1, 3, 5, which the loop
  // below checks as 2 * i + 1.
  for (int k : {5, 1, 3}) ASSERT_EQ(pe_vector_insert(v, &k, &k, cmp_int), 0);
  const int again = 3;
  ASSERT_EQ(pe_vector_insert(v, &again, &again, cmp_int), 0);
  ASSERT_EQ(pe_vector_length(v), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(*static_cast<int *>(pe_vector_get_ptr(v, i)), 2 * i + 1);
  EXPECT_EQ(pe_vector_get_ptr(v, 3), nullptr);
  EXPECT_EQ(pe_vector_get_ptr(v, -1), nullptr);

  const int key = 3;
  int out = 0;
  ASSERT_NE(pe_vector_find(v, &key, &out, 1, cmp_int), nullptr);
  EXPECT_EQ(out, 3);
  EXPECT_NE(pe_vector_find_ptr(v, &key, 0, cmp_int), nullptr);
  // Removes 3 and leaves 1, 5, so the second call finds nothing and returns -1.
  EXPECT_EQ(pe_vector_find_del(v, &key, 1, cmp_int), 0);
  EXPECT_EQ(pe_vector_find_del(v, &key, 1, cmp_int), -1);
  EXPECT_EQ(pe_vector_length(v), 2);

  // An address one past the last element is not an element.
  int *first = static_cast<int *>(pe_vector_get_ptr(v, 0));
  EXPECT_EQ(pe_vector_del_ptr(v, first + 2), -1);
  // Deleting by address closes the gap: 5 moves down to index 0 and the length becomes 1.
  EXPECT_EQ(pe_vector_del_ptr(v, first), 0);
  EXPECT_EQ(*static_cast<int *>(pe_vector_get_ptr(v, 0)), 5);
  // Index 1 now equals the length; set refuses it and does not append.
  EXPECT_EQ(pe_vector_set(v, 1, &key), -1);
  EXPECT_EQ(pe_vector_del(v, 0), 0);
  EXPECT_EQ(pe_vector_del(v, 0), -1);

  // The vector is empty here and holds one element at the sort, so neither step has a pair to
  // compare. One reset covers both checks.
  calls = 0;
  EXPECT_EQ(pe_vector_find_ptr(v, &key, 1, cmp_int), nullptr);
  EXPECT_EQ(calls, 0);
  pe_vector_add(v, &key);
  pe_vector_sort(v, cmp_pair);
  EXPECT_EQ(calls, 0);
  pe_vector_empty(v);
  EXPECT_EQ(pe_vector_length(v), 0);
  // Emptying drops the elements but keeps the storage.
  EXPECT_GT(pe_vector_capacity(v), 0);
  pe_vector_destroy(v);
}

TEST(PeObjectRows, ExactTypesOnly) {
  const pe_object_vector_t *row = pe_object_vector(PE_TYPE_PROJCS);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->type, 0x2u);
  EXPECT_EQ(pe_object_vector(PE_TYPE_COORDSYS), nullptr);
  const pe_object_vector_t *auth = pe_object_vector(PE_TYPE_AUTHORITY);
  // A row can exist with some slots null: this one has clone but no dispname, and the ADJHCS row
  // has dispname but no authority.
  ASSERT_NE(auth, nullptr);
  EXPECT_EQ(auth->dispname, nullptr);
  EXPECT_NE(auth->clone, nullptr);
  ASSERT_NE(pe_object_vector(PE_TYPE_UNIT), nullptr);
  EXPECT_NE(pe_object_vector(PE_TYPE_ADJHCS)->dispname, nullptr);
  EXPECT_EQ(pe_object_vector(PE_TYPE_ADJHCS)->authority, nullptr);
}

TEST(PeMutex, RecursiveHoldsAndDeletion) {
  EXPECT_EQ(pe_mutex_enter(nullptr), 0);
  EXPECT_EQ(pe_mutex_leave(nullptr), 0);
  pe_mutex_delete(nullptr);
  pe_mutex_t *m = pe_mutex_create();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(pe_mutex_enter(m), 0);
  EXPECT_EQ(pe_mutex_enter(m), 0);
  EXPECT_EQ(pe_mutex_leave(m), 0);
  EXPECT_EQ(pe_mutex_leave(m), 0);
  // Released: another thread gets it.
  bool got = false;
  // A second thread is needed because the holder could simply enter again. The join comes before
  // got is read, so a plain bool is enough.
  std::thread([&] {
    pe_mutex_enter(m);
    got = true;
    pe_mutex_leave(m);
  }).join();
  EXPECT_TRUE(got);
  pe_mutex_enter(m);
  pe_mutex_enter(m);
  pe_mutex_enter(m);
  pe_mutex_delete(m);  // by its holder, after three enters
}

}  // namespace
