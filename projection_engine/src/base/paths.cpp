// Paths and files. Both '/' and '\' separate path components in input; the
// platform separator is '/'.
#include "pe/pe_paths.h"
#include "pe/pe_strings.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Edits path strings and creates, opens, reads and deletes what they name. The string functions
// work in the caller's buffer without being told its size, so callers must supply room for
// whatever is appended. The existence tests rest on pe_path_type; pe_path_make_dir uses them to
// decide what to create, and pe_path_save_str uses pe_path_make_dir before it writes. Functions
// ending in _u convert the path to UTF-8 and hand over to the function of the same name without
// the suffix.
inline bool is_sep(char c) { return c == '/' || c == '\\'; }

// Returns a std::string, not the local buffer, so a caller may use c_str() on the temporary until
// the end of the full expression that holds the call. The wrappers below rely on this.
std::string to_utf8(const pe_uchar *path) {
  char buf[PE_PATH_MAX];
  pe_str_uni_to_utf8(buf, path, PE_PATH_MAX);
  return buf;
}
}  // namespace

extern "C" {

char pe_path_sep_char(void) { return '/'; }

// Style 2 selects the backslash; any other value, known or not, gives '/'.
char pe_path_sep_char_type(int style) { return style == 1 ? '/' : (style == 2 ? '\\' : '/'); }

char *pe_path_fix(char *path, int style) {
  if (!path) return path;
  const char sep = pe_path_sep_char_type(style);
  for (char *p = path; *p; ++p)
    if (is_sep(*p)) *p = sep;
  return path;
}

// The result points into path and is not a copy. A path that ends in a separator has an empty base
// name: "a/b/" gives "".
const char *pe_path_basename(const char *path) {
  if (!path) return nullptr;
  const char *base = path;
  for (const char *p = path; *p; ++p)
    if (is_sep(*p)) base = p + 1;
  return base;
}

// The part before the last separator: "a/b.txt" gives "a", "b.txt" gives ".", and "/b.txt" gives
// "" because the only separator is the first character. A null or empty path also gives "".
char *pe_path_dirname(char *dst, const char *path) {
  if (!dst) return nullptr;
  if (!path || !*path) {
    dst[0] = '\0';
    return dst;
  }
  const char *last = nullptr;
  for (const char *p = path; *p; ++p)
    if (is_sep(*p)) last = p;
  if (!last) {
    std::strcpy(dst, ".");
  } else if (last == path) {
    dst[0] = '\0';
  } else {
    const size_t n = static_cast<size_t>(last - path);
    // memmove, since dst may be the same buffer as path.
    std::memmove(dst, path, n);
    dst[n] = '\0';
  }
  return dst;
}

const char *pe_path_ext_get(const char *path) {
  // Searching from the base name keeps a dot in a directory from counting: "v1.2/readme" has no
  // extension and gives null, while "v1.2/a.tar.gz" gives "gz".
  const char *base = pe_path_basename(path);
  if (!base) return nullptr;
  const char *dot = std::strrchr(base, '.');
  return dot ? dot + 1 : nullptr;
}

// Appends ext unless pe_strcmp_i finds it already there. A leading dot in ext is skipped, so "prj"
// and ".prj" act alike. The buffer needs room for the dot, ext and the terminator.
char *pe_path_ext_set(char *path, const char *ext) {
  if (!path || !ext) return path;
  if (*ext == '.') ++ext;
  if (!*ext) return path;
  const char *cur = pe_path_ext_get(path);
  if (cur && pe_strcmp_i(cur, ext) == 0) return path;
  std::strcat(path, ".");
  std::strcat(path, ext);
  return path;
}

char *pe_path_dircat(char *path, const char *name) {
  if (!path) return path;
  const size_t n = std::strlen(path);
  // An empty path gets no separator, otherwise a relative name would turn into one under the root.
  // "a" and "b" give "a/b", and "a/" and "b" give the same.
  if (n > 0 && !is_sep(path[n - 1])) std::strcat(path, "/");
  if (name) std::strcat(path, name);
  return path;
}

char *pe_path_filecat(char *path, const char *name) { return pe_path_dircat(path, name); }

// Result 0 covers both a null path and a failed stat. stat follows symbolic links, so a link is
// reported as its target and a dangling link as 0.
int pe_path_type(const char *path) {
  struct stat st;
  if (!path || stat(path, &st) != 0) return 0;
  if (st.st_mode & 0x4000) return 2;
  if (st.st_mode & 0x8000) return 1;
  return 3;
}

int pe_path_dir_exists(const char *path) { return pe_path_type(path) == 2; }
int pe_path_file_exists(const char *path) { return pe_path_type(path) == 1; }
// The process umask is taken off the mode 0777. The parent must exist already; pe_path_make_dir
// with recursive set creates the chain.
int pe_path_mkdir(const char *path) { return path ? mkdir(path, 0777) : -1; }
int pe_path_file_delete(const char *path) { return path ? std::remove(path) : -1; }
FILE *pe_path_fopen(const char *path, const char *mode) {
  return (path && mode) ? std::fopen(path, mode) : nullptr;
}

// Returns 0 when the directory exists already or has been made. The recursive form rebuilds the
// path from its root, one component at a time, and a failure part way leaves the directories made
// so far in place.
int pe_path_make_dir(const char *path, int recursive) {
  if (!path || !*path) return -1;
  if (pe_path_dir_exists(path)) return 0;
  if (!recursive) return pe_path_mkdir(path);
  std::string p = path;
  std::string cur;
  size_t pos;
  // cur starts as the part that must exist already and pos as the first character after it: "/a/b"
  // starts with "/" at 1, "C:/a" with "C:/" at 3, and "a/b" with "./" at 0.
  if (is_sep(p[0])) {
    cur = "/";
    pos = 1;
  } else if (p.size() >= 3 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':' && is_sep(p[2])) {
    cur = p.substr(0, 3);
    pos = 3;
  } else {
    cur = "./";
    pos = 0;
  }
  if (!pe_path_dir_exists(cur.c_str())) return -1;
  while (pos < p.size()) {
    size_t end = pos;
    while (end < p.size() && !is_sep(p[end])) ++end;
    // Doubled or trailing separators give an empty component, which is skipped: "a//b" makes "./a"
    // and then "./a/b".
    if (end > pos) {
      if (!cur.empty() && !is_sep(cur.back())) cur += '/';
      cur += p.substr(pos, end - pos);
      if (!pe_path_dir_exists(cur.c_str())) {
        const int rc = pe_path_mkdir(cur.c_str());
        if (rc != 0) return rc;
      }
    }
    pos = end + 1;
  }
  return 0;
}

int pe_path_save_str(const char *path, const char *text, int make_dirs) {
  if (!path || !*path || !text) return -1;
  if (make_dirs) {
    char dir[PE_PATH_MAX];
    std::string p = path;
    // The directory part is shorter than the path, so this check ahead of pe_path_dirname keeps
    // the result inside dir.
    if (p.size() >= sizeof dir) return -1;
    pe_path_dirname(dir, path);
    // "" and "." mean the root or the current directory, where nothing has to be made.
    if (*dir && std::strcmp(dir, ".") != 0 && pe_path_make_dir(dir, 1) != 0) return -1;
  }
  FILE *f = std::fopen(path, "w");
  if (!f) return -1;
  std::fputs(text, f);
  std::fputs("\n", f);
  std::fclose(f);
  return 0;
}

// Joins the whole file into one line: line breaks vanish without a space in their place, tabs
// become spaces, and the ends are trimmed. "AB", a line break and "CD" load as "ABCD". Text that
// does not fit is cut without an error.
int pe_path_load_str(const char *path, char *buffer, int size) {
  if (!path || !*path || !buffer) return -1;
  FILE *f = std::fopen(path, "r");
  if (!f) return -1;
  int n = 0;
  int c;
  // The room test comes before fgetc, and size - 1 keeps one byte for the terminator.
  while (n < size - 1 && (c = std::fgetc(f)) != EOF) {
    if (c == '\n' || c == '\r') continue;
    buffer[n++] = static_cast<char>(c == '\t' ? ' ' : c);
  }
  if (size > 0) buffer[n < size ? n : size - 1] = '\0';
  std::fclose(f);
  pe_str_trim_buf(buffer);
  return 0;
}

int pe_path_type_u(const pe_uchar *path) { return path ? pe_path_type(to_utf8(path).c_str()) : 0; }
int pe_path_dir_exists_u(const pe_uchar *path) { return pe_path_type_u(path) == 2; }
int pe_path_file_exists_u(const pe_uchar *path) { return pe_path_type_u(path) == 1; }
int pe_path_mkdir_u(const pe_uchar *path) { return path ? pe_path_mkdir(to_utf8(path).c_str()) : -1; }
int pe_path_file_delete_u(const pe_uchar *path) {
  return path ? pe_path_file_delete(to_utf8(path).c_str()) : -1;
}
FILE *pe_path_fopen_u(const pe_uchar *path, const char *mode) {
  return path ? pe_path_fopen(to_utf8(path).c_str(), mode) : nullptr;
}
int pe_path_make_dir_u(const pe_uchar *path, int recursive) {
  return path ? pe_path_make_dir(to_utf8(path).c_str(), recursive) : -1;
}

}  // extern "C"
