// Parsing one database-list entry: name[@path][(option,option,...)].
#include "pe/pe_database.h"
#include "pe/pe_object.h"
#include "pe/pe_strings.h"

#include <cctype>
#include <cstring>

namespace {

// Start set of "objtypes=" when the value is empty or begins with '-':
// every kind except method, htmethod, projection, parameter, authority,
// adjhcs, array and vtmethod.
constexpr uint32_t OBJTYPES_DEFAULT = 0x7E80FFF;
// Most letters kept of one word; the buffer has one more place for the terminator.
constexpr int WORD_MAX = 23;

// An unknown word gives 0, and adding or removing no bits leaves the set unchanged, so misspelled
// words are passed over silently.
uint32_t rectype_word(const char *w) {
  if (pe_strcmp_i(w, "obj") == 0) return PE_DB_REC_OBJ;
  if (pe_strcmp_i(w, "chg") == 0) return PE_DB_REC_CHG;
  if (pe_strcmp_i(w, "dep") == 0) return PE_DB_REC_DEP;
  if (pe_strcmp_i(w, "syn") == 0) return PE_DB_REC_SYN;
  return 0;
}

// Reads a set value: words of letters are added, a word right after '-' is
// removed, "all" stands for every member; other characters separate words.
uint32_t parse_set(const char *value, bool objtypes) {
  const uint32_t all = objtypes ? PE_DB_ALL_TYPES : PE_DB_REC_ALL;
  uint32_t set = 0;
  // A value that starts by removing needs something to remove from: "-syn" gives all record kinds
  // except synonyms, while "obj" starts from nothing and gives objects only.
  if (!*value || *value == '-') set = objtypes ? OBJTYPES_DEFAULT : PE_DB_REC_ALL;
  bool minus = false;
  const char *p = value;
  while (*p && *p != ',') {
    if (std::isalpha(static_cast<unsigned char>(*p))) {
      char word[WORD_MAX + 1];
      int n = 0;
      bool too_long = false;
      while (std::isalpha(static_cast<unsigned char>(*p))) {
        // Surplus letters are read but not stored, so the tail of a long word is not taken for a
        // new word.
        if (n < WORD_MAX)
          word[n++] = *p;
        else
          too_long = true;
        ++p;
      }
      word[n] = '\0';
      // Words of 22 letters or fewer count; longer ones are ignored.
      if (!too_long && n < WORD_MAX) {
        uint32_t bits = 0;
        if (pe_strcmp_i(word, "all") == 0)
          bits = all;
        else
          bits = objtypes ? static_cast<uint32_t>(pe_abbr_to_type(word)) : rectype_word(word);
        if (minus)
          set &= ~bits;
        else
          set |= bits;
      }
      minus = false;
      continue;
    }
    // Any other character clears the sign, so "- syn" with a blank in between adds the kind
    // instead of removing it.
    minus = (*p == '-');
    ++p;
  }
  return set;
}

// Points into the option itself, so the result lives only as long as the token does.
const char *option_value(const char *option) {
  const char *eq = std::strchr(option, '=');
  return eq ? eq + 1 : "";
}

void copy_trimmed(char *dst, const char *src, int size) {
  pe_strncpy(dst, src, size);
  pe_str_trim_buf(dst);
}

}  // namespace

// For example "pe_db_main@/data(loaddata,rectypes=-syn)" gives name "main", path "/data", the load
// flag and every record kind but synonyms. Options can add to the given flags but not take any
// away.
extern "C" int pe_database_name_parse(pe_db_desc_t *d, const char *entry, uint32_t mask, uint32_t flags) {
  if (!d || !entry || !*entry) return -1;
  // Guarantees that the entry fits the working copies below, which are cut up in place.
  if (std::strlen(entry) >= PE_BUFFER_MAX) return -1;
  std::memset(d, 0, sizeof *d);
  d->status = PE_STATUS_USER;
  d->flags = flags;

  char text[PE_BUFFER_MAX];
  pe_strncpy(text, entry, sizeof text);
  char options[PE_BUFFER_MAX] = "";
  // The options are split off before '@' is looked for, so an '@' inside an option value is not
  // mistaken for the start of a path. Without a ')' the options run to the end.
  if (char *open = std::strchr(text, '(')) {
    *open = '\0';
    pe_strncpy(options, open + 1, sizeof options);
    if (char *close = std::strchr(options, ')')) *close = '\0';
  }
  const char *name = text;
  const char *path = "";
  if (char *at = std::strchr(text, '@')) {
    *at = '\0';
    path = at + 1;
  }
  // Tested before trimming, so surrounding blanks count towards the length.
  if (std::strlen(name) >= PE_DB_NAME_LEN || std::strlen(path) >= PE_DB_NAME_LEN) return -1;
  copy_trimmed(d->name, name, sizeof d->name);
  copy_trimmed(d->path, path, sizeof d->path);

  pe_token_list_t tokens;
  // Commas separate the options, hence a value cannot contain one. Unknown options are skipped
  // without an error.
  if (options[0] && pe_str_tokenize(&tokens, options, ",", 0) > 0) {
    for (int i = 0; i < tokens.count; ++i) {
      const char *o = tokens.tokens[i];
      if (pe_strncmp_ci2(o, "loaddata") == 0)
        d->flags |= PE_DB_FLAG_LOADDATA;
      else if (pe_strncmp_ci2(o, "loadlazy") == 0)
        d->flags |= PE_DB_FLAG_LOADLAZY;
      else if (pe_strncmp_ci2(o, "restrict") == 0)
        d->flags |= PE_DB_FLAG_RESTRICT;
      else if (pe_strncmp_ci2(o, "useronly") == 0)
        d->flags |= PE_DB_FLAG_USERONLY;
      else if (pe_strncmp_ci2(o, "nounload") == 0)
        d->flags |= PE_DB_FLAG_NOUNLOAD;
      else if (pe_strncmp_ci2(o, "language=") == 0)
        copy_trimmed(d->language, option_value(o), sizeof d->language);
      else if (pe_strncmp_ci2(o, "useropts=") == 0)
        copy_trimmed(d->useropts, option_value(o), sizeof d->useropts);
      else if (pe_strncmp_ci2(o, "authname=") == 0)
        copy_trimmed(d->authname, option_value(o), sizeof d->authname);
      else if (pe_strncmp_ci2(o, "authver=") == 0)
        copy_trimmed(d->authver, option_value(o), sizeof d->authver);
      else if (pe_strncmp_ci2(o, "status=") == 0)
        d->status = pe_string_to_status(option_value(o));
      else if (pe_strncmp_ci2(o, "objtypes=") == 0)
        d->objtypes = parse_set(option_value(o), true);
      else if (pe_strncmp_ci2(o, "rectypes=") == 0)
        d->rectypes = parse_set(option_value(o), false);
    }
  }
  // Comes after trimming, so leading blanks do not hide the prefix. memmove is needed because
  // source and target overlap; the extra 1 moves the terminator too.
  if (std::strncmp(d->name, "pe_db_", 6) == 0)
    std::memmove(d->name, d->name + 6, std::strlen(d->name + 6) + 1);
  // Zero means that no option set the kinds, or that it left none; the caller's mask then applies,
  // and a zero mask stands for all types.
  if (d->objtypes == 0) d->objtypes = mask ? mask : PE_DB_ALL_TYPES;
  if (d->rectypes == 0) d->rectypes = PE_DB_REC_ALL;
  return 0;
}
