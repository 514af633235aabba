// Object-edit file names: every kind has its data, code-change, deprecated
// and synonym file, found under the kind's abbreviation or name, with or
// without ".txt", and the database language is part of every name so that
// per-language directories can share one folder.
#include "objedit/objedit_names.h"

#include "pe/pe_object.h"
#include "pe/pe_paths.h"
#include "pe/pe_strings.h"

#include <cstring>
#include <string>

namespace {

const char *suffix_of(int rectype) {
  switch (rectype) {
    case PE_OBJEDIT_REC_DATA:
      return "";
    case PE_OBJEDIT_REC_CHANGE:
      return "_chg";
    case PE_OBJEDIT_REC_DEPRECATED:
      return "_dep";
    case PE_OBJEDIT_REC_SYNONYM:
      return "_syn";
    default:
      return nullptr;
  }
}

std::string join(const char *dir, const char *stem, const char *suffix, const char *language) {
  std::string p = dir ? dir : "";
  if (!p.empty() && p.back() != '/' && p.back() != '\\') p += '/';
  p += stem;
  p += suffix;
  if (language && *language) {
    p += '_';
    p += language;
  }
  return p;
}

bool has_txt(const std::string &p) {
  return p.size() >= 4 && pe_strcmp_i(p.c_str() + p.size() - 4, ".txt") == 0;
}

}  // namespace

extern "C" {

int pe_db_objedit_language_ok(const char *language) {
  if (!language) return 1;
  return std::strpbrk(language, "/\\") == nullptr && std::strstr(language, "..") == nullptr;
}

int pe_db_objedit_pathname(char *path, const char *dir, const char *language, int type, int rectype) {
  if (!path) return 0;
  path[0] = '\0';
  const char *suffix = suffix_of(rectype);
  const char *abbr = pe_type_to_abbr(type);
  const char *name = pe_type_to_name(type);
  if (!suffix || !abbr || !*abbr || !name || !*name || !pe_db_objedit_language_ok(language)) return 0;

  const char *suffixes[2] = {suffix, rectype == PE_OBJEDIT_REC_DATA ? "_dat" : nullptr};
  for (const char *sfx : suffixes) {
    if (!sfx) break;
    for (const char *stem : {abbr, name}) {
      std::string p = join(dir, stem, sfx, language);
      for (int with_ext = 0; with_ext < 2; ++with_ext) {
        if (with_ext && !has_txt(p)) p += ".txt";
        // A path that does not fit is treated as absent, never cut short:
        // a shortened name could be another file.
        if (p.size() >= PE_OBJEDIT_PATH_LEN) {
          path[0] = '\0';
          continue;
        }
        std::memcpy(path, p.c_str(), p.size() + 1);
        if (pe_path_file_exists(path)) return 1;
      }
    }
  }
  return 0;
}

int pe_db_objedit_opts(const char *options) {
  if (!options || !*options) return 0;
  pe_token_list_t list;
  if (pe_str_tokenize(&list, options, "|", 0) < 0) return 0;
  int bits = 0;
  for (int i = 0; i < list.count; ++i) {
    const char *t = pe_str_token_get(&list, i, "");
    if (pe_strcmp_ci(t, "macro") == 0)
      bits |= PE_OBJEDIT_OPT_MACRO;
    else if (pe_strcmp_ci(t, "ml") == 0)
      bits |= PE_OBJEDIT_OPT_ML;
    else if (pe_strcmp_ci(t, "noname") == 0)
      bits |= PE_OBJEDIT_OPT_NONAME;
  }
  return bits;
}

}  // extern "C"
