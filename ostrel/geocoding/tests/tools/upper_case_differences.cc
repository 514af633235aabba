// Lists every character of the Basic Multilingual Plane whose upper-case
// form differs between the C library (towupper, C.UTF-8 locale) and ICU
// (u_toupper), for the case folding test to document. Built and run by hand
// from ostrel/geocoding/tests/:
//
//   g++ -std=c++17 -O1 tools/upper_case_differences.cc -o /tmp/upper_case_differences \
//       $(pkg-config --cflags --libs icu-uc)
//   /tmp/upper_case_differences > data/upper_case_differences.txt
#include <unicode/uchar.h>
#include <unicode/uversion.h>

#include <clocale>
#include <cstdio>
#include <cwctype>

int main()
{
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) {
    std::fprintf(stderr, "no C.UTF-8 locale\n");
    return 1;
  }
  std::printf(
      "# Characters whose upper case differs between towupper (C.UTF-8) and ICU %s u_toupper.\n",
      U_ICU_VERSION);
  std::printf("# Written by tools/upper_case_differences.cc; columns: character, towupper, "
              "u_toupper (hex).\n");
  for (unsigned c = 0; c <= 0xFFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF)
      continue;
    const unsigned libc = static_cast<unsigned>(std::towupper(static_cast<wint_t>(c)));
    const unsigned icu = static_cast<unsigned>(u_toupper(static_cast<UChar32>(c)));
    if (libc != icu)
      std::printf("%04X\t%04X\t%04X\n", c, libc, icu);
  }
  return 0;
}
