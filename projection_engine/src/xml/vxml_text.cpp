// XML text: writing element trees through an output function and building
// trees from text read through an input function (parsed with expat).
#include "pe/pe_strings.h"
#include "pe/pe_xml.h"

#include <expat.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// ---- writing -------------------------------------------------------------

int out(pe_vxml_writer_t *w, pe_vxml_write_func write, const std::string &s) {
  // The length travels with the pointer, so a write function need not rely on the terminator. A
  // nonzero result is passed up unchanged and ends the whole write.
  return write(w->handle, s.c_str(), static_cast<int>(s.size()), w->errtext);
}

// The low three bits of options pick the layout: 0 adds no line breaks, 1 indents with spaces, 2
// with tabs, and 3 to 7 break lines without indenting. The higher bits are separate flags, so mode
// 0x41 means spaces and, by bit 0x40, no prolog.
int layout(const pe_vxml_writer_t *w) { return w->options & 0x7; }
bool indenting(const pe_vxml_writer_t *w) { return layout(w) == 1 || layout(w) == 2; }
std::string indent(const pe_vxml_writer_t *w, int depth) {
  if (!indenting(w) || depth <= 0) return std::string();
  return std::string(static_cast<size_t>(depth), layout(w) == 2 ? '\t' : ' ');
}
const char *newline(const pe_vxml_writer_t *w) { return layout(w) ? "\n" : ""; }

// The longest replacements, those for the two quote characters, take six bytes, so six per input
// byte plus a terminator is enough. A text of three bytes reserves 19; if one of them is an
// ampersand the result has 7, and the resize drops the rest. text must not be null, because strlen
// reads it first.
std::string escaped(const char *text) {
  std::string s(std::strlen(text) * 6 + 1, '\0');
  const int n = pe_vxml_escape(&s[0], text);
  s.resize(static_cast<size_t>(n));
  return s;
}

// pe_vxml_save_tag uses this to put a slash into the start tag and close_group uses it to leave
// out the end tag, so the options must not change between the two calls. Bit 0x10 forces a
// separate end tag even on an empty element.
bool self_closing(const pe_vxml_writer_t *w, const pe_xd_t *e) {
  return !(w->options & 0x10) && !e->child && !e->value[0];
}

// An element with children is written as a group whatever its kind says.
bool written_as_group(const pe_xd_t *e) { return e->kind == PE_XD_GROUP || e->child; }

// A group's start tag and its text line.
int open_group(pe_vxml_writer_t *w, pe_vxml_write_func write, const pe_xd_t *e) {
  int rc = pe_vxml_save_tag(w, write, e, 1);
  if (rc || !e->value[0]) return rc;
  return out(w, write, indent(w, w->depth + 1) + escaped(e->value) + newline(w));
}

int close_group(pe_vxml_writer_t *w, pe_vxml_write_func write, const pe_xd_t *e) {
  if (self_closing(w, e)) return 0;
  // w->depth must already be back at the group's own level, otherwise the end tag would not line
  // up with its start tag.
  return out(w, write, indent(w, w->depth) + "</" + e->name + ">" + newline(w));
}

// An item: start tag, text and end tag on one line.
int save_item(pe_vxml_writer_t *w, pe_vxml_write_func write, const pe_xd_t *e) {
  int rc = pe_vxml_save_tag(w, write, e, 0);
  if (rc) return rc;
  std::string s;
  // Elements that come here have no children, so this test is the exact opposite of self_closing:
  // an end tag is written just when the start tag has not closed the element itself.
  if ((w->options & 0x10) || e->value[0]) {
    s += escaped(e->value);
    s += "</";
    s += e->name;
    s += '>';
  }
  s += newline(w);
  return out(w, write, s);
}

// ---- reading -------------------------------------------------------------

void stop(pe_vxml_parse_t *p, const char *why) {
  // The first failure wins. Expat may still deliver a few events after a stop, and a later message
  // must not replace the real cause.
  if (p->failed) return;
  p->failed = 1;
  // Without a parser there is no position to ask for, so the bare reason is stored.
  if (!p->parser) {
    pe_strncpy(p->error, why, sizeof p->error);
    return;
  }
  std::snprintf(p->error, sizeof p->error, "line %d: col %d: %s",
                static_cast<int>(XML_GetCurrentLineNumber(p->parser)),
                static_cast<int>(XML_GetCurrentColumnNumber(p->parser)), why);
  // XML_FALSE makes the stop final: XML_Parse returns an error, and pe_vxml_get_cb then reports
  // p->error instead of expat's own text.
  XML_StopParser(p->parser, XML_FALSE);
}

// handle must point to a std::string. pe_vxml_save_buf collects the full text this way, which is
// how it knows the needed length before it fills the caller's buffer.
int buf_write(void *handle, const char *text, int length, char *) {
  auto *s = static_cast<std::string *>(handle);
  s->append(text, static_cast<size_t>(length));
  return 0;
}

int fp_write(void *handle, const char *text, int length, char *errtext) {
  if (std::fwrite(text, 1, static_cast<size_t>(length), static_cast<FILE *>(handle)) !=
      static_cast<size_t>(length)) {
    if (errtext) std::strcpy(errtext, "Error in write");
    return -1;
  }
  return 0;
}

// Read position in a text that the caller owns and must keep alive during the load. pos never
// passes len, so len - pos cannot wrap around.
struct Buf_source {
  const char *text;
  size_t pos;
  size_t len;
};

// Hands out the text in pieces and returns 0 once it is used up, which pe_vxml_get_cb takes as end
// of input. With room for 1024 bytes, a text of 2500 comes as 1024, 1024, 452 and then 0.
int buf_read(void *handle, char *buffer, int size, char *) {
  auto *s = static_cast<Buf_source *>(handle);
  size_t n = s->len - s->pos;
  if (n > static_cast<size_t>(size)) n = static_cast<size_t>(size);
  std::memcpy(buffer, s->text + s->pos, n);
  s->pos += n;
  return static_cast<int>(n);
}

// Reads at most one line per call. As pe_vxml_get_cb stops reading once the document element has
// closed, lines after the one with its end tag are left in the stream.
int fp_read(void *handle, char *buffer, int size, char *errtext) {
  FILE *f = static_cast<FILE *>(handle);
  if (!std::fgets(buffer, size, f)) {
    // fgets returns null both at the end and on failure; ferror tells them apart, so a broken read
    // is not mistaken for a complete document.
    if (std::ferror(f)) {
      if (errtext) std::strcpy(errtext, "Error in read");
      return -1;
    }
    return 0;
  }
  return static_cast<int>(std::strlen(buffer));
}

// Stands in when a caller passes no error buffer, so the code below can write messages without
// testing for null. Calls without a buffer all share it. A caller's own buffer needs 256 bytes,
// the bound used for the longer messages.
char g_errtext[256];

}  // namespace

extern "C" {

// Returns the length without the terminator. dst needs up to six bytes per input byte plus one,
// which is not checked here; a null text counts as empty.
int pe_vxml_escape(char *dst, const char *text) {
  int n = 0;
  if (!dst) return 0;
  for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text ? text : ""); *p; ++p) {
    const unsigned c = *p;
    const char *rep = nullptr;
    char tmp[8];
    switch (c) {
      case '"':
        rep = "&quot;";
        break;
      case '&':
        rep = "&amp;";
        break;
      case '\'':
        rep = "&apos;";
        break;
      case '<':
        rep = "&lt;";
        break;
      case '>':
        rep = "&gt;";
        break;
      // Tab, line feed and carriage return are written as character references because an XML
      // parser turns the bare characters into spaces inside attribute values.
      case '\t':
        rep = "&#x9;";
        break;
      case '\n':
        rep = "&#xa;";
        break;
      case '\r':
        rep = "&#xd;";
        break;
      default:
        // Other control characters are not allowed in XML 1.0, so they become a caret and a
        // letter: 0x01 gives ^A. This is one way, since the reader leaves ^A as two characters.
        // tmp lives until the end of this loop pass, long enough for the copy below.
        if (c < 0x20) {
          tmp[0] = '^';
          tmp[1] = static_cast<char>(c + 0x40);
          tmp[2] = '\0';
          rep = tmp;
        } else if (c == 0x7F) {
          rep = "^?";
        }
        // Bytes from 0x80 up are UTF-8 already (names and display names are
        // kept as UTF-8) and are written unchanged.
        break;
    }
    if (rep) {
      const size_t len = std::strlen(rep);
      std::memcpy(dst + n, rep, len);
      n += static_cast<int>(len);
    } else {
      dst[n++] = static_cast<char>(c);
    }
  }
  dst[n] = '\0';
  return n;
}

int pe_vxml_save_prolog(pe_vxml_writer_t *w, pe_vxml_write_func write) {
  if (!w || !write) return -1;
  char prolog[96];
  std::snprintf(prolog, sizeof prolog, "<?xml version=\"%s\" encoding=\"%s\"?>%s", "1.0", "UTF-8",
                newline(w));
  return out(w, write, prolog);
}

int pe_vxml_save_epilog(void) { return 0; }

// Names are written as they are; only attribute values are escaped. nl is 1 for groups, whose
// content starts on a new line, and 0 for items, whose text must follow the tag directly.
int pe_vxml_save_tag(pe_vxml_writer_t *w, pe_vxml_write_func write, const pe_xd_t *e, int nl) {
  if (!w || !write || !e) return -1;
  std::string s = indent(w, w->depth);
  s += '<';
  s += e->name;
  if (e->attrs) {
    // Bit 0x8 puts each attribute on its own line, one level below the tag, with the closing
    // bracket on a further line. It has no effect in layouts that do not indent.
    if ((w->options & 0x8) && indenting(w)) {
      s += '\n';
      for (const pe_xd_attr_t *a = e->attrs; a; a = a->next) {
        s += indent(w, w->depth + 1);
        s += a->name;
        s += "=\"";
        s += escaped(a->value);
        s += "\"\n";
      }
      s += indent(w, w->depth + 1);
    } else {
      for (const pe_xd_attr_t *a = e->attrs; a; a = a->next) {
        s += ' ';
        s += a->name;
        s += "=\"";
        s += escaped(a->value);
        s += '"';
      }
    }
  }
  if (self_closing(w, e)) s += '/';
  s += '>';
  if (nl) s += newline(w);
  return out(w, write, s);
}

// Walks the tree with a stack of the groups still open instead of recursing,
// so the depth of a tree (one built by a program is not bound by the
// reader's limit) never reaches the call stack.
int pe_vxml_save_list(pe_vxml_writer_t *w, pe_vxml_write_func write, const pe_xd_t *element) {
  if (!w || !write || !element) return -1;
  // The writer may already stand at some depth, so levels count from base, and base is restored at
  // the end even after a failed write.
  const int base = w->depth;
  std::vector<const pe_xd_t *> open;
  // The element passed in takes the group form even if it is a childless item, so its text goes on
  // a line of its own in the layouts that break lines.
  int rc = open_group(w, write, element);
  open.push_back(element);
  const pe_xd_t *next = element->child;
  while (!rc && !open.empty()) {
    // The number of open groups is the level of next: with just the first element open, its
    // children are written at base + 1.
    w->depth = base + static_cast<int>(open.size());
    if (next && written_as_group(next)) {
      rc = open_group(w, write, next);
      open.push_back(next);
      next = next->child;
    } else if (next) {
      rc = save_item(w, write, next);
      next = next->next;
    } else {
      const pe_xd_t *done = open.back();
      open.pop_back();
      // Set again after the pop, because the end tag belongs one level higher than the children
      // just written.
      w->depth = base + static_cast<int>(open.size());
      rc = close_group(w, write, done);
      // When the first element closes the walk ends, so its siblings are not written here;
      // pe_vxml_put goes through those itself.
      next = open.empty() ? nullptr : done->next;
    }
  }
  w->depth = base;
  return rc;
}

int pe_vxml_put(void *handle, pe_vxml_write_func write, const pe_xd_t *tree, int mode, char *errtext) {
  if (errtext) errtext[0] = '\0';
  if (!tree) {
    if (errtext) std::strcpy(errtext, "NULL data object");
    return -1;
  }
  pe_vxml_writer_t w{handle, errtext, 0, mode};
  int rc = 0;
  // Bit 0x40 leaves out the prolog, for a fragment that goes inside other text.
  if (!(mode & 0x40)) rc = pe_vxml_save_prolog(&w, write);
  for (const pe_xd_t *e = tree; e && !rc; e = e->next) rc = pe_vxml_save_list(&w, write, e);
  return rc ? rc : pe_vxml_save_epilog();
}

// Cuts white space at the end only; leading white space stays. A value made up entirely of white
// space becomes empty.
void pe_vxml_trim(pe_xd_t *e) {
  if (!e) return;
  size_t n = std::strlen(e->value);
  while (n > 0 && std::isspace(static_cast<unsigned char>(e->value[n - 1]))) --n;
  e->value[n] = '\0';
}

// A start tag does not show whether its element is an item or a group, so the newest element waits
// in p->pending. Another start tag makes it a group; its own end tag makes it an item. p->parent
// is the innermost open group, and expat must call the handlers in document order for this to
// hold.
void pe_vxml_beg_elem(void *ctx, const char *name, const char **attrs) {
  auto *p = static_cast<pe_vxml_parse_t *>(ctx);
  if (!p || p->failed) return;
  if (p->depth >= PE_VXML_DEPTH_MAX) {
    char why[64];
    std::snprintf(why, sizeof why, "elements nested deeper than %d levels", PE_VXML_DEPTH_MAX);
    return stop(p, why);
  }
  // The waiting element now has a child: link it into its parent and make it the current group.
  // Trimming turns the line break and indentation before the first child into an empty value.
  if (p->pending) {
    pe_xd_t *g = p->pending;
    g->kind = PE_XD_GROUP;
    if (p->parent) pe_xd_add_item(p->parent, g);
    p->parent = g;
    pe_vxml_trim(g);
    p->pending = nullptr;
  }
  if (std::strlen(name) >= PE_XD_NAME_LEN) return stop(p, "element name too long");
  pe_xd_t *n = pe_xd_new();
  if (!n) return stop(p, "out of memory");
  std::strcpy(n->name, name);
  n->kind = PE_XD_ITEM;
  n->parent = p->parent;
  // The node is reachable through pending, and the first one through doc, before its attributes
  // are read. If one of them fails, pe_vxml_get_cb can still find and free the node.
  p->pending = n;
  ++p->depth;
  if (!p->doc) p->doc = n;
  p->text_len = 0;
  // Expat passes names and values alternately, ended by a null name, hence the step of two.
  for (int i = 0; attrs && attrs[i]; i += 2) {
    // A value that does not fit is refused, never cut or dropped quietly.
    if (std::strlen(attrs[i]) >= PE_XD_NAME_LEN || std::strlen(attrs[i + 1]) >= PE_XD_VALUE_LEN)
      return stop(p, "attribute too long");
    if (pe_xd_add_attr(n, attrs[i], attrs[i + 1]) != 0) return stop(p, "out of memory");
  }
}

// Expat may deliver one run of text in several calls, so pieces are appended at text_len. Text
// after a group's first child is ignored, as nothing is pending between child elements.
void pe_vxml_char_data(void *ctx, const char *s, int len) {
  auto *p = static_cast<pe_vxml_parse_t *>(ctx);
  if (!p || p->failed || !p->pending || len <= 0) return;
  // Using >= keeps one byte for the terminator. White space counts too, since trimming comes
  // later.
  if (p->text_len + len >= PE_XD_VALUE_LEN) return stop(p, "text too long");
  std::memcpy(p->pending->value + p->text_len, s, static_cast<size_t>(len));
  p->text_len += len;
  p->pending->value[p->text_len] = '\0';
}

// If an element is pending, it had no children and this tag closes it as an item. Otherwise the
// tag closes the group in p->parent, and the parent moves up one level.
void pe_vxml_end_elem(void *ctx, const char *name) {
  auto *p = static_cast<pe_vxml_parse_t *>(ctx);
  if (!p || p->failed) return;
  if (p->depth > 0) --p->depth;
  if (p->pending) {
    pe_xd_t *e = p->pending;
    p->pending = nullptr;
    if (std::strcmp(name, e->name) != 0) {
      p->parent = p->parent ? p->parent->parent : nullptr;
      if (!p->parent) p->done = 1;
      return;
    }
    pe_vxml_trim(e);
    e->kind = PE_XD_ITEM;
    // A document element without children ends the document here; it has no parent to be attached
    // to.
    if (e == p->doc) {
      p->done = 1;
      return;
    }
    // The callback sees direct children of the document element as each is completed, and a result
    // of 0 means the element is not kept. This lets a long document be handled without holding it
    // all. An item is not linked yet at this point, so it can simply be freed.
    if (p->parent == p->doc && p->callback && p->callback(p->value, e) == 0) {
      pe_xd_free_list(e);
      return;
    }
    if (p->parent) pe_xd_add_item(p->parent, e);
    return;
  }
  // The name alone would not do, because an inner element can have the same name as the document
  // element; the parent must be the document element itself.
  if (p->doc && std::strcmp(name, p->doc->name) == 0 && p->parent == p->doc) p->done = 1;
  pe_xd_t *closing = p->parent;
  p->parent = p->parent ? p->parent->parent : nullptr;
  // Unlike an item, a group was linked into the document element when its first child started, so
  // dropping it means taking it out of the sibling chain.
  if (closing && closing != p->doc && p->parent == p->doc && p->callback &&
      p->callback(p->value, closing) == 0) {
    // Unlink the released child of the document element and free it.
    if (closing->prev)
      closing->prev->next = closing->next;
    else
      p->doc->child = closing->next;
    if (closing->next) closing->next->prev = closing->prev;
    // pe_xd_free_list also frees the siblings that follow, so the links must be cleared first.
    closing->next = closing->prev = nullptr;
    pe_xd_free_list(closing);
  }
}

void pe_vxml_proc_inst(void *, const char *, const char *) {}

// Reads pieces until the document element closes, input ends or something fails. The result
// belongs to the caller, who frees it with pe_xd_free_list; on failure it is null, with the reason
// in errtext.
pe_xd_t *pe_vxml_get_cb(void *handle, pe_vxml_read_func read, pe_vxml_elem_func callback, void *value,
                        char *errtext) {
  if (!errtext) errtext = g_errtext;
  errtext[0] = '\0';
  pe_vxml_parse_t p;
  std::memset(&p, 0, sizeof p);
  p.callback = callback;
  p.value = value;
  p.parser = XML_ParserCreate(nullptr);
  if (!p.parser) {
    std::strcpy(errtext, "Cannot create parser struct");
    return nullptr;
  }
  XML_SetUserData(p.parser, &p);
  XML_SetElementHandler(p.parser, pe_vxml_beg_elem, pe_vxml_end_elem);
  XML_SetCharacterDataHandler(p.parser, pe_vxml_char_data);
  XML_SetProcessingInstructionHandler(p.parser, pe_vxml_proc_inst);
  bool parsed = false;
  bool ok = false;
  char buf[1024];
  for (;;) {
    int n = read(handle, buf, sizeof buf, errtext);
    if (n < 0) {
      if (!errtext[0]) std::strcpy(errtext, "Error in read");
      break;
    }
    const char *start = buf;
    // An XML declaration is only accepted at the very start, so white space before it is dropped,
    // over several reads if need be. Positions in error messages therefore count from the first
    // other character.
    if (!parsed && n > 0) {
      while (n > 0 && std::isspace(static_cast<unsigned char>(*start))) {
        ++start;
        --n;
      }
      if (n == 0) continue;
    }
    if (n == 0 && !parsed) {
      std::strcpy(errtext, "Empty input stream");
      break;
    }
    // An empty read becomes the final call to XML_Parse, which makes expat report a document that
    // breaks off early.
    const bool final = n == 0;
    parsed = true;
    if (XML_Parse(p.parser, start, n, final) == XML_STATUS_ERROR || p.failed) {
      // A failure raised by the handlers carries its own text; expat would merely say that parsing
      // was aborted.
      if (p.failed) {
        pe_strncpy(errtext, p.error, 256);
      } else {
        std::snprintf(errtext, 256, "line %d: col %d: %s",
                      static_cast<int>(XML_GetCurrentLineNumber(p.parser)),
                      static_cast<int>(XML_GetCurrentColumnNumber(p.parser)),
                      XML_ErrorString(XML_GetErrorCode(p.parser)));
      }
      break;
    }
    if (p.done || final) {
      ok = p.doc != nullptr;
      if (!ok) std::strcpy(errtext, "Empty input stream");
      break;
    }
  }
  XML_ParserFree(p.parser);
  if (!ok) {
    // Free the partial tree: the document element (with what hangs below it)
    // and an element still waiting to be attached.
    // The pending element is not yet linked into its parent.
    if (p.pending && p.pending != p.doc) pe_xd_free_list(p.pending);
    pe_xd_free_list(p.doc);
    return nullptr;
  }
  return p.doc;
}

pe_xd_t *pe_vxml_get(void *handle, pe_vxml_read_func read, char *errtext) {
  return pe_vxml_get_cb(handle, read, nullptr, nullptr, errtext);
}

// Returns 0 if the text fits, -1 for bad arguments, and the full text length if the buffer is too
// small. A text of 120 characters needs size 121; with size 100 the result is 120, so the caller
// can retry with a larger buffer.
int pe_vxml_save_buf(char *buffer, int size, const pe_xd_t *tree, int mode, char *errtext) {
  if (!errtext) errtext = g_errtext;
  errtext[0] = '\0';
  if (!buffer) {
    std::strcpy(errtext, "NULL buffer pointer");
    return -1;
  }
  if (!tree) {
    std::strcpy(errtext, "NULL object pointer");
    buffer[0] = '\0';
    return -1;
  }
  std::string s;
  const int rc = pe_vxml_put(&s, buf_write, tree, mode, errtext);
  if (rc) return rc;
  if (size > 0) pe_strncpy(buffer, s.c_str(), size);
  if (static_cast<long>(s.size()) > static_cast<long>(size) - 1) {
    std::strcpy(errtext, "Buffer length exceeded");
    return static_cast<int>(s.size());
  }
  return 0;
}

int pe_vxml_save_fp(FILE *fp, const pe_xd_t *tree, int mode, char *errtext) {
  if (!errtext) errtext = g_errtext;
  errtext[0] = '\0';
  if (!fp) {
    std::strcpy(errtext, "NULL stream pointer");
    return -1;
  }
  if (!tree) {
    std::strcpy(errtext, "NULL object pointer");
    return -1;
  }
  return pe_vxml_put(fp, fp_write, tree, mode, errtext);
}

int pe_vxml_save_file(const char *path, const pe_xd_t *tree, int mode, char *errtext) {
  if (!errtext) errtext = g_errtext;
  errtext[0] = '\0';
  // Checked before the file is opened, because mode "w" would already have emptied an existing
  // file.
  if (!tree) {
    std::strcpy(errtext, "NULL object pointer");
    return -1;
  }
  // A path of "-" means standard output, which is left open; a null path is reported like a file
  // that cannot be opened.
  const bool use_stdout = path && std::strcmp(path, "-") == 0;
  FILE *f = use_stdout ? stdout : (path ? std::fopen(path, "w") : nullptr);
  if (!f) {
    std::snprintf(errtext, 256, "Cannot open output file %s", path ? path : "");
    return -1;
  }
  const int rc = pe_vxml_put(f, fp_write, tree, mode, errtext);
  if (!use_stdout) std::fclose(f);
  return rc;
}

pe_xd_t *pe_vxml_load_buf_cb(const char *text, pe_vxml_elem_func callback, void *value, char *errtext) {
  if (!errtext) errtext = g_errtext;
  errtext[0] = '\0';
  if (!text) {
    std::strcpy(errtext, "NULL buffer pointer");
    return nullptr;
  }
  if (!*text) {
    std::strcpy(errtext, "Empty buffer");
    return nullptr;
  }
  // A text of nothing but white space gets past the test above and is reported by pe_vxml_get_cb
  // as an empty input stream.
  Buf_source src{text, 0, std::strlen(text)};
  return pe_vxml_get_cb(&src, buf_read, callback, value, errtext);
}

pe_xd_t *pe_vxml_load_buf(const char *text, char *errtext) {
  return pe_vxml_load_buf_cb(text, nullptr, nullptr, errtext);
}

// The stream stays open and remains the caller's to close.
pe_xd_t *pe_vxml_load_fp_cb(FILE *fp, pe_vxml_elem_func callback, void *value, char *errtext) {
  if (!errtext) errtext = g_errtext;
  errtext[0] = '\0';
  if (!fp) {
    std::strcpy(errtext, "NULL stream pointer");
    return nullptr;
  }
  return pe_vxml_get_cb(fp, fp_read, callback, value, errtext);
}

pe_xd_t *pe_vxml_load_fp(FILE *fp, char *errtext) {
  return pe_vxml_load_fp_cb(fp, nullptr, nullptr, errtext);
}

pe_xd_t *pe_vxml_load_file_cb(const char *path, pe_vxml_elem_func callback, void *value, char *errtext) {
  if (!errtext) errtext = g_errtext;
  errtext[0] = '\0';
  // A path of "-" reads standard input, which is not closed afterwards.
  const bool use_stdin = path && std::strcmp(path, "-") == 0;
  FILE *f = use_stdin ? stdin : (path ? std::fopen(path, "r") : nullptr);
  if (!f) {
    std::snprintf(errtext, 256, "Cannot open input file %s", path ? path : "");
    return nullptr;
  }
  pe_xd_t *t = pe_vxml_get_cb(f, fp_read, callback, value, errtext);
  if (!use_stdin) std::fclose(f);
  return t;
}

pe_xd_t *pe_vxml_load_file(const char *path, char *errtext) {
  return pe_vxml_load_file_cb(path, nullptr, nullptr, errtext);
}

}  // extern "C"
