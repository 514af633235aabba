// Reporting: error records, the message callback, the log and the message
// texts of the current language. Any thread may report: the callback record
// and the log settings are kept under one mutex (the callback itself runs
// outside it, so that it may report in turn), and the language is one atomic
// pointer chosen on first use.
#include "errors/messages.h"
#include "pe/pe_errors.h"
#include "pe/pe_numbers.h"
#include "pe/pe_strings.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <atomic>
#include <mutex>
#include <string>

namespace {

// Turns an error number, with an optional argument or formatted text, into a report that goes to
// the registered callback, to the log and into the caller's record. The reporting functions all
// end in pe_err_str, which does the delivery; pe_err_buf and pe_err_num_to_str only produce text.
// Message texts come from the table g_language points to, and a number without an entry appears as
// its decimal digits. Log settings are read from the environment at the first report, not at
// start-up.
const pe_language_table *const g_tables[] = {&pe_language_en};
const int g_table_count = 1;
// Null until a text is first needed or a language is set; current_language takes null as the sign
// to read PELANG.
std::atomic<const pe_language_table *> g_language{nullptr};

// Guards the callback record and the log settings below.
std::mutex g_state_mutex;

void *g_cb_user = nullptr;
// Bit masks tested with & against a report's severity and category; zero lets nothing through.
int g_cb_severity = 0;
int g_cb_category = 0;
pe_msg_func g_cb = nullptr;

int g_log_category = 0x3f;
// 7 is 1 + 2 + 4, so each severity that severity_word names is logged unless PELOGLEVEL narrows
// it.
int g_log_severity = 7;
// Empty means no logging. It is set from PELOGFILE and emptied again when that file cannot be
// opened.
std::string g_log_target;
bool g_log_env_read = false;

const char *severity_word(int severity) {
  switch (severity) {
    case 1:
      return "info";
    case 2:
      return "warning";
    case 4:
      return "error";
    default:
      return "?";
  }
}

// Runs with g_state_mutex held. The flag is set once and never reset, so later changes to the
// environment have no effect.
void read_log_environment() {
  if (g_log_env_read) return;
  g_log_env_read = true;
  const char *cat = pe_getenv("PELOGCATEGORY");
  // atoi reads decimal digits only: "12" selects the bits 4 and 8, while "0x3f" gives 0 and lets
  // nothing through.
  if (cat && *cat) g_log_category = std::atoi(cat);
  const char *lvl = pe_getenv("PELOGLEVEL");
  if (lvl && *lvl) g_log_severity = std::atoi(lvl);
  const char *file = pe_getenv("PELOGFILE");
  if (file && *file) g_log_target = file;
}

// Masks the value of any "password=", "pwd=", "secret=" or "token=" item so
// that credentials carried in a report (for example in a database
// connection text) never reach the log.
std::string mask_secrets(std::string line) {
  static const char *const keys[] = {"password=", "pwd=", "secret=", "token="};
  // The search uses a lower-case copy so that "PWD=" is found too, while the returned line keeps
  // its own case. Both strings get the same replacements, which keeps positions in one valid for
  // the other.
  std::string lower = line;
  for (char &c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char *key : keys) {
    size_t pos = 0;
    const size_t klen = std::strlen(key);
    while ((pos = lower.find(key, pos)) != std::string::npos) {
      size_t start = pos + klen;
      size_t end = start;
      while (end < line.size() && line[end] != ';' && line[end] != ',' && line[end] != '&' &&
             !std::isspace(static_cast<unsigned char>(line[end])))
        ++end;
      line.replace(start, end - start, "***");
      lower.replace(start, end - start, "***");
      // Goes on after the three asterisks. In "pwd=ab;uid=x" the value spans 4 to 6, the line
      // becomes "pwd=***;uid=x" and the search resumes at 7.
      pos = start + 3;
    }
  }
  return line;
}

// The caller holds g_state_mutex, since g_log_target may be changed here.
void write_log(const pe_errext_t &report) {
  if (g_log_target.empty()) return;
  if (!(report.category & g_log_category) || !(report.severity & g_log_severity)) return;
  char line[PE_ERR_TEXT_LEN * 2 + 32];
  std::snprintf(line, sizeof line, "%s: [%s] %s", report.function, severity_word(report.severity),
                report.message);
  const std::string text = mask_secrets(line);
  // The first character of the target selects the output: '!' the debug output, '-' standard
  // error, anything else is a file path to append to.
  if (g_log_target[0] == '!') {
    pe_odprintf("%s", text.c_str());
  } else if (g_log_target[0] == '-') {
    std::fprintf(stderr, "%s\n", text.c_str());
  } else {
    FILE *f = std::fopen(g_log_target.c_str(), "a");
    if (!f) {
      // Clearing the target turns logging off for the rest of the process, because the environment
      // is not read a second time.
      g_log_target.clear();
      return;
    }
    std::fprintf(f, "%s\n", text.c_str());
    std::fclose(f);
  }
}

const pe_language_table *current_language() {
  if (!g_language.load(std::memory_order_acquire)) pe_err_language_set(pe_getenv("PELANG"));
  return g_language.load(std::memory_order_acquire);
}

// A null source gives an empty string. The destination must hold PE_ERR_TEXT_LEN bytes; longer
// text is cut so that the terminator fits.
void copy_bounded(char *dst, const char *src) {
  const size_t n = src ? strnlen(src, PE_ERR_TEXT_LEN - 1) : 0;
  if (n) std::memmove(dst, src, n);
  dst[n] = '\0';
}

// Text of `number` followed by ": " and the argument.
void build_arg_text(char *out, int number, int argtype, va_list args) {
  char text[PE_ERR_TEXT_LEN];
  pe_err_num_to_str(text, number);
  std::string s = text;
  s += ": ";
  char tmp[64];
  // argtype must match the type of the argument really passed, as va_arg cannot check it. For a
  // number 42 without a message entry, 'd' with 7 gives "42: 7"; an unlisted argtype leaves just
  // "42: ".
  switch (argtype) {
    case 'd':
      std::snprintf(tmp, sizeof tmp, "%d", va_arg(args, int));
      s += tmp;
      break;
    case 'f':
      s += pe_dtoa(va_arg(args, double), tmp, 16);
      break;
    case 's': {
      const char *a = va_arg(args, const char *);
      s += a ? a : "";
      break;
    }
    case 'x':
      std::snprintf(tmp, sizeof tmp, "%x", va_arg(args, unsigned));
      s += tmp;
      break;
    default:
      break;
  }
  copy_bounded(out, s.c_str());
}

}  // namespace

extern "C" {

// The zero severity matters most: pe_err_str stores a report only if it is more severe than what
// the record already holds.
pe_errext_t *pe_err_clear(pe_errext_t *err) {
  if (!err) return err;
  err->severity = 0;
  err->category = 0;
  err->number = 0;
  err->function[0] = '\0';
  err->message[0] = '\0';
  return err;
}

void pe_err_str(pe_errext_t *err, int severity, int category, int number, const char *function,
                const char *message) {
  pe_errext_t report;
  report.severity = severity;
  report.category = category;
  report.number = number;
  copy_bounded(report.function, function);
  if (message && *message)
    copy_bounded(report.message, message);
  else
    pe_err_num_to_str(report.message, number);

  pe_msg_func callback = nullptr;
  void *user = nullptr;
  {
    std::lock_guard<std::mutex> lock(g_state_mutex);
    // Function and user pointer are copied together, so they belong to the same registration. The
    // call comes after the lock is released, so a callback may still run just after pe_msg_setrtn
    // has replaced it; its user data must allow for that.
    if (g_cb && (severity & g_cb_severity) && (category & g_cb_category)) {
      callback = g_cb;
      user = g_cb_user;
    }
  }
  if (callback) callback(user, &report);
  {
    std::lock_guard<std::mutex> lock(g_state_mutex);
    read_log_environment();
    write_log(report);
  }
  // The comparison is strict, so the first report of the highest severity stays: an error (4)
  // replaces a warning (2), but a second error does not replace the first. The callback and the
  // log are served either way.
  if (err && severity > err->severity) *err = report;
}

void pe_err_set(pe_errext_t *err, int severity, int category, int number, const char *function) {
  pe_err_str(err, severity, category, number, function, nullptr);
}

void pe_err_arg(pe_errext_t *err, int severity, int category, int number, const char *function, int argtype,
                ...) {
  char text[PE_ERR_TEXT_LEN];
  va_list args;
  va_start(args, argtype);
  build_arg_text(text, number, argtype, args);
  va_end(args);
  pe_err_str(err, severity, category, number, function, text);
}

void pe_err_var(pe_errext_t *err, int severity, int category, int number, const char *function,
                const char *format, va_list args) {
  char text[PE_ERR_TEXT_LEN];
  pe_vsnprintf(text, PE_ERR_TEXT_LEN, format, args);
  pe_err_str(err, severity, category, number, function, text);
}

void pe_err_fmt(pe_errext_t *err, int severity, int category, int number, const char *function,
                const char *format, ...) {
  va_list args;
  va_start(args, format);
  pe_err_var(err, severity, category, number, function, format, args);
  va_end(args);
}

char *pe_err_buf(char *buffer, int number, int argtype, ...) {
  if (!buffer) return buffer;
  va_list args;
  va_start(args, argtype);
  build_arg_text(buffer, number, argtype, args);
  va_end(args);
  return buffer;
}

char *pe_err_num_to_str(char *buffer, int number) {
  if (!buffer) return nullptr;
  const pe_language_table *lang = current_language();
  // A negative number ends the table, so a negative error number never matches and is written as
  // digits.
  for (const pe_message_entry *e = lang->entries; e->number >= 0; ++e) {
    if (e->number == number) {
      copy_bounded(buffer, e->text);
      return buffer;
    }
  }
  std::snprintf(buffer, PE_ERR_TEXT_LEN, "%d", number);
  return buffer;
}

void pe_err_language_set(const char *language) {
  // A null, empty or unknown name selects the first table, so g_language is never left null after
  // this call.
  const pe_language_table *chosen = g_tables[0];
  if (language && *language) {
    for (int i = 0; i < g_table_count; ++i) {
      if (pe_strncmp_ci2(language, g_tables[i]->name) == 0) {
        chosen = g_tables[i];
        break;
      }
    }
  }
  g_language.store(chosen, std::memory_order_release);
}

char *pe_err_language_get(char *buffer) {
  const pe_language_table *lang = current_language();
  if (buffer) std::strcpy(buffer, lang->name);
  return buffer;
}

void pe_msg_setrtn(void *user, int severity_mask, int category_mask, pe_msg_func func) {
  std::lock_guard<std::mutex> lock(g_state_mutex);
  g_cb = func;
  g_cb_user = func ? user : nullptr;
  // A mask of -1 leaves the stored mask as it is. Without a function the other masks become 0, and
  // a mask left over does no harm because g_cb is tested first.
  if (severity_mask != -1) g_cb_severity = func ? severity_mask : 0;
  if (category_mask != -1) g_cb_category = func ? category_mask : 0;
}

void pe_msg_getrtn(void **user, int *severity_mask, int *category_mask, pe_msg_func *func) {
  // One lock covers all four reads, so the values come from the same registration; null outputs
  // are skipped.
  std::lock_guard<std::mutex> lock(g_state_mutex);
  if (user) *user = g_cb_user;
  if (severity_mask) *severity_mask = g_cb_severity;
  if (category_mask) *category_mask = g_cb_category;
  if (func) *func = g_cb;
}

}  // extern "C"
