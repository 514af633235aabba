// Frees the engine objects a test makes when the test's scope ends, also when
// an ASSERT leaves it early, so that LeakSanitizer reports only real leaks and
// tests need no delete calls of their own.
//
//   pe_test::Owner own;
//   pe_geogcs_t *gcs = own(pe_factory_geogcs(4326));           // any engine object
//   pe_gtlist_extended_t *l = own(list, pe_factory_gtlist_ext_del);  // other kinds
//
// Objects are freed in reverse order of hand-over; null pointers are ignored.
// A test that checks deletion itself keeps calling the delete function.
#ifndef PE_TESTS_SUPPORT_PE_OWNER_H
#define PE_TESTS_SUPPORT_PE_OWNER_H

#include <functional>
#include <vector>

#include "pe/pe_object.h"

namespace pe_test {

class Owner {
 public:
  Owner() = default;
  Owner(const Owner &) = delete;
  Owner &operator=(const Owner &) = delete;
  ~Owner() {
    for (auto it = held_.rbegin(); it != held_.rend(); ++it) (*it)();
  }

  // An object of the engine's object model, freed by pe_object_del.
  template <class T>
  T *operator()(T *object) {
    if (object)
      held_.emplace_back([object] { pe_object_del(const_cast<void *>(static_cast<const void *>(object))); });
    return object;
  }

  // Anything else, freed by its own delete function.
  template <class T, class Delete>
  T *operator()(T *object, Delete del) {
    if (object) held_.emplace_back([object, del] { del(object); });
    return object;
  }

 private:
  std::vector<std::function<void()>> held_;
};

}  // namespace pe_test

#endif
