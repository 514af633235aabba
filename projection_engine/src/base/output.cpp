// Formatted output, environment, search and sort wrappers.
#include "pe/pe_strings.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" {

// Stores at most size - 2 characters and returns size - 1 when the text was cut. With size 10,
// eight characters fit and a result of 9 means truncation.
int pe_vsnprintf(char *buffer, int size, const char *format, va_list args) {
  if (!buffer || size <= 0) return 0;
  if (size == 1) {
    buffer[0] = '\0';
    return 0;
  }
  const int n = std::vsnprintf(buffer, static_cast<size_t>(size - 1), format ? format : "", args);
  buffer[size - 1] = '\0';
  if (n < 0 || n > size - 2) return size - 1;
  return n;
}

int pe_snprintf(char *buffer, int size, const char *format, ...) {
  va_list args;
  va_start(args, format);
  const int n = pe_vsnprintf(buffer, size, format, args);
  va_end(args);
  return n;
}

void pe_odprintf(const char *format, ...) {
  char line[4096];
  va_list args;
  va_start(args, format);
  // At most 4093 characters are stored, which leaves room in line for the added newline and
  // terminator.
  int n = pe_vsnprintf(line, 4095, format, args);
  va_end(args);
  if (n < 0) n = 0;
  // Measured again because the count returned for cut text is one more than the characters stored.
  n = static_cast<int>(std::strlen(line));
  if (n == 0 || line[n - 1] != '\n') {
    line[n] = '\n';
    line[n + 1] = '\0';
  }
  FILE *f = std::fopen("/dev/console", "w");
  if (!f) return;
  std::fputs(line, f);
  std::fclose(f);
}

const char *pe_getenv(const char *name) { return name ? std::getenv(name) : nullptr; }

int pe_atexit(void (*func)(void)) { return func ? std::atexit(func) : -1; }

// With sorted set, the items must already be in the order that compare defines. The linear search
// returns the first of several equal items; bsearch may return any of them. The key is always the
// first argument of compare.
void *pe_search(const void *key, const void *items, size_t count, size_t size, int sorted,
                int (*compare)(const void *, const void *)) {
  if (count == 0 || !items || !compare) return nullptr;
  if (sorted) return std::bsearch(key, items, count, size, compare);
  const char *p = static_cast<const char *>(items);
  for (size_t i = 0; i < count; ++i, p += size)
    if (compare(key, p) == 0) return const_cast<char *>(p);
  return nullptr;
}

// Equal items may end up in any order.
void pe_qsort(void *items, size_t count, size_t size, int (*compare)(const void *, const void *)) {
  if (items && count > 1 && compare) std::qsort(items, count, size, compare);
}

}  // extern "C"
