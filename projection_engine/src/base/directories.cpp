// Directory scans and the grid-data root directory (PEDATAHOME).
#include "pe/pe_object.h"
#include "pe/pe_paths.h"
#include "pe/pe_strings.h"

#include <cstring>
#include <dirent.h>
#include <string>

namespace {

// Walks one directory and, when recursive is set, each directory below it as it is met. A nonzero
// callback result stops the walk and is handed up through every level; 0 means that nothing
// stopped it or that the directory could not be opened.
int scan(const std::string &dir, const char *pattern, void *user, int recursive, pe_dir_callback callback) {
  DIR *d = opendir(dir.c_str());
  if (!d) return 0;
  int result = 0;
  while (struct dirent *e = readdir(d)) {
    // Without this skip a recursive walk would re-enter the same directory or climb to its parent.
    if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
    std::string full = dir;
    if (!full.empty() && full.back() != '/' && full.back() != '\\') full += '/';
    full += e->d_name;
    pe_uchar wide[PE_PATH_MAX];
    pe_str_utf8_to_uni(wide, full.c_str(), PE_PATH_MAX);
    const int type = pe_path_type(full.c_str());
    if (type == 0) break;
    if (type == 1) {
      // The pattern is matched against the entry's own name, while the callback receives the full
      // path.
      pe_uchar base[PE_PATH_MAX];
      pe_str_utf8_to_uni(base, e->d_name, PE_PATH_MAX);
      if (pe_str_glob_match_u(base, pattern)) {
        result = callback(user, wide);
        if (result) break;
      }
    } else if (type == 2 && recursive) {
      result = scan(full, pattern, user, recursive, callback);
      if (result) break;
    }
  }
  closedir(d);
  return result;
}

int cmp_utf8(const void *key, const void *elem) {
  return pe_strcmp_ci(static_cast<const char *>(key), static_cast<const char *>(elem));
}
// Parentheses count in this form, so "a(1)" and "a1" differ here but are equal under cmp_utf8.
int cmp_uni(const void *key, const void *elem) {
  return pe_strcmp_ci_u(static_cast<const pe_uchar *>(key), static_cast<const pe_uchar *>(elem));
}

// The 768 bytes must equal the element size given in pe_dir_list. Returning 0 keeps the scan going
// through the remaining matches.
int add_utf8(void *user, const pe_uchar *path) {
  char elem[768] = {0};
  pe_str_uni_to_utf8(elem, path, sizeof elem);
  pe_vector_insert(static_cast<pe_vector_t *>(user), elem, elem, cmp_utf8);
  return 0;
}

int add_uni(void *user, const pe_uchar *path) {
  // 256 two-byte units make up the 512-byte element that pe_dir_list_u creates its vector with.
  pe_uchar elem[256] = {0};
  pe_strncpy_u(elem, path, 256);
  pe_vector_insert(static_cast<pe_vector_t *>(user), elem, elem, cmp_uni);
  return 0;
}

// The user pointer must be a buffer of PE_PATH_MAX bytes. Returning 1 ends the scan at the first
// match and tells pe_dir_find_file that there was one.
int copy_first(void *user, const pe_uchar *path) {
  pe_str_uni_to_utf8(static_cast<char *>(user), path, PE_PATH_MAX);
  return 1;
}

char g_datahome[256] = {0};
// Tells "never set" from "set to nothing": once true, PEDATAHOME is not consulted again, even if
// the root is empty.
bool g_datahome_set = false;

// Data-set names reach the data home from outside text (definitions read
// from databases, transformation files), so every part of the path below the
// root must stay below it: an absolute part, a drive letter or a ".."
// component is refused.
bool stays_below_root(const char *part) {
  if (part[0] == '/' || part[0] == '\\' || (part[0] && part[1] == ':')) return false;
  for (const char *s = part; *s;) {
    const char *e = s;
    while (*e && *e != '/' && *e != '\\') ++e;
    // Only a component of exactly two dots is refused: "a/../b" fails on its second component,
    // while "..a" passes.
    if (e - s == 2 && s[0] == '.' && s[1] == '.') return false;
    s = *e ? e + 1 : e;
  }
  return true;
}

}  // namespace

extern "C" {

int pe_dir_process_u(const pe_uchar *dir, const char *pattern, void *user, int recursive,
                     pe_dir_callback callback) {
  if (!dir || !*dir || !callback) return 0;
  char utf8[PE_PATH_MAX];
  pe_str_uni_to_utf8(utf8, dir, PE_PATH_MAX);
  return scan(utf8, pattern, user, recursive, callback);
}

int pe_dir_process(const char *dir, const char *pattern, void *user, int recursive,
                   pe_dir_callback callback) {
  if (!dir || !*dir || !callback) return 0;
  pe_uchar wide[256];
  pe_str_utf8_to_uni(wide, dir, 256);
  return pe_dir_process_u(wide, pattern, user, recursive, callback);
}

// Null means the vector could not be created; a directory without matches gives an empty vector.
pe_vector_t *pe_dir_list(const char *dir, const char *pattern, int recursive) {
  pe_vector_t *v = pe_vector_create(768, 16, 16);
  if (v) pe_dir_process(dir, pattern, v, recursive, add_utf8);
  return v;
}

pe_vector_t *pe_dir_list_u(const pe_uchar *dir, const char *pattern, int recursive) {
  pe_vector_t *v = pe_vector_create(512, 16, 16);
  if (v) pe_dir_process_u(dir, pattern, v, recursive, add_uni);
  return v;
}

// Looks in the one directory only, without recursion. A null out makes this a plain test for a
// match; otherwise out gets the base name without its directory.
int pe_dir_find_file(const char *dir, const char *pattern, char *out) {
  char found[PE_PATH_MAX] = {0};
  if (!pe_dir_process(dir, pattern, found, 0, copy_first)) return 0;
  if (out) std::strcpy(out, pe_path_basename(found));
  return 1;
}

void pe_datahome_setdir(const char *dir) {
  g_datahome[0] = '\0';
  g_datahome_set = true;
  // A path of 256 or more characters leaves the root empty instead of cut short.
  if (dir && *dir && std::strlen(dir) <= 255) std::strcpy(g_datahome, dir);
}

void pe_datahome_setfunc(const char *(*func)(void)) { pe_datahome_setdir(func ? func() : nullptr); }

const char *pe_datahome_getdir(void) {
  if (!g_datahome_set) pe_datahome_setdir(pe_getenv("PEDATAHOME"));
  return g_datahome;
}

int pe_datahome_find(char *out, const char *dir, const char *subdir, const char *name, const char *ext,
                     int mode) {
  static char internal[PE_PATH_MAX];
  char *dst = out ? out : internal;
  // Emptied first, so that the early returns below leave the caller an empty string.
  dst[0] = '\0';
  const char *root = pe_datahome_getdir();
  if (!*root || !name) return 0;
  if ((dir && !stays_below_root(dir)) || (subdir && !stays_below_root(subdir))) return 0;
  char path[PE_PATH_MAX * 2];
  pe_strncpy(path, root, PE_PATH_MAX);
  if (dir && *dir) pe_path_dircat(path, dir);
  if (subdir && *subdir) pe_path_dircat(path, subdir);
  if (!pe_path_dir_exists(path)) return 0;
  char file[PE_PATH_MAX];
  const char *n = name;
  // The prefix is dropped in any case and with '-' for '_', as pe_strcmp_i compares:
  // "Dataset-conus" becomes "conus".
  if (std::strlen(n) >= 8) {
    char head[9];
    std::memcpy(head, n, 8);
    head[8] = '\0';
    if (pe_strcmp_i(head, "dataset_") == 0) n += 8;
  }
  pe_strncpy(file, n, PE_PATH_MAX - 8);
  pe_path_ext_set(file, ext);
  // This check must follow the removal of the prefix: "dataset_../x" shows its ".." component only
  // once it has become "../x".
  if (!stays_below_root(file)) return 0;
  // The 2 covers the separator and the terminator.
  if (std::strlen(path) + std::strlen(file) + 2 >= PE_PATH_MAX) return 0;
  pe_path_dircat(path, file);
  // The name may itself hold directories, so the joined path is split again to get the directory
  // that really contains the file.
  char dirpart[PE_PATH_MAX];
  pe_path_dirname(dirpart, path);
  std::string base = pe_path_basename(path);
  // Mode 1 uses the base name as a pattern and takes the first matching name found on disk; mode 0
  // uses the name as given.
  if (mode == 1) {
    char found[PE_PATH_MAX];
    if (!pe_dir_find_file(dirpart, base.c_str(), found)) return 0;
    base = found;
  } else if (mode != 0) {
    return 0;
  }
  std::string full = dirpart;
  full += '/';
  full += base;
  pe_strncpy(dst, full.c_str(), PE_PATH_MAX);
  // When the file is missing, dst still holds the path that was tried.
  return pe_path_file_exists(dst);
}

// The caller must close the returned stream.
FILE *pe_datahome_open(char *out, const char *dir, const char *subdir, const char *name, const char *ext,
                       int mode) {
  char path[PE_PATH_MAX];
  char *dst = out ? out : path;
  if (!pe_datahome_find(dst, dir, subdir, name, ext, mode)) return nullptr;
  return std::fopen(dst, "rb");
}

}  // extern "C"
