// Typefaces of the 2D-kit stand-in over fontconfig and FreeType. Faces are
// opened once per font file and style and kept for the life of the process,
// as the kit's own typeface cache does; FreeType's library object is not
// thread-safe, so opening and closing faces share one lock, and each face is
// read only under its typeface's mutex.
#include "platform/sk_typeface.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <map>
#include <strings.h>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// Guards the FreeType library object and each opening or closing of a face. It may be taken while
// open_cached holds its cache lock, so code holding this mutex must not call open_cached. It is
// not recursive either: a Face must not be destroyed under it, because its destructor takes it
// again.
std::mutex& library_mutex()
{
  static std::mutex m;
  return m;
}

// Under library_mutex().
FT_Library library()
{
  static FT_Library lib = [] {
    // Runs once; a failed start is kept as null for the life of the process, so each caller tests
    // for null before opening a face.
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0)
      l = nullptr;
    return l;
  }();
  return lib;
}

struct Match {
  std::string file;
  int index = 0;
  std::string family;
};

// Faces registered from files by the application, by family (any case)
// and style; they come before the installed faces.
struct Registered_face {
  std::string family;
  SkTypeface::Style style;
  std::string file;
};

std::mutex& registry_mutex()
{
  static std::mutex m;
  return m;
}

// Read and changed only under registry_mutex().
std::vector<Registered_face>& registry()
{
  static std::vector<Registered_face> faces;
  return faces;
}

// The first entry in registration order wins. The style must be equal, so a bold request passes
// over a family registered only as normal and goes on to fontconfig. The index is 0 because
// RegisterFontFile reads only the first face of a file.
bool find_registered(const char* family, SkTypeface::Style style, Match& out)
{
  std::lock_guard<std::mutex> lock(registry_mutex());
  for (const Registered_face& r : registry())
    if (r.style == style && strcasecmp(r.family.c_str(), family) == 0) {
      out.file = r.file;
      out.index = 0;
      out.family = r.family;
      return true;
    }
  return false;
}

// The installed face fontconfig picks for the family and style. With
// `exact_family` a match of another family (fontconfig always finds some
// face) counts as none.
bool find_face(const char* family, SkTypeface::Style style, bool exact_family, Match& out)
{
  static std::once_flag init;
  std::call_once(init, [] { FcInit(); });
  FcPattern* pattern = FcPatternCreate();
  if (!pattern)
    return false;
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcPatternAddInteger(pattern, FC_WEIGHT,
                      (style & SkTypeface::kBold) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT,
                      (style & SkTypeface::kItalic) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  // FcFontMatch expects both substitutions to have been applied to the pattern: first the
  // configuration's rules, then the defaults for whatever is still unset.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match)
    return false;
  bool found = false;
  FcChar8* file = nullptr;
  if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
    FcChar8* name = nullptr;
    // A face may carry several family names. The first serves as a fallback, and a name equal to
    // the requested one replaces it and marks the match as exact. `out` may thus be written even
    // when the result is false.
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
      if (i == 0 && name)
        out.family = reinterpret_cast<const char*>(name);
      if (name && strcasecmp(reinterpret_cast<const char*>(name), family) == 0) {
        out.family = reinterpret_cast<const char*>(name);
        found = true;
        break;
      }
    }
    if (!exact_family)
      found = true;
    out.file = reinterpret_cast<const char*>(file);
    if (FcPatternGetInteger(match, FC_INDEX, 0, &out.index) != FcResultMatch)
      out.index = 0;
  }
  // The file and name strings belong to the match, so they are copied into `out` before it goes.
  FcPatternDestroy(match);
  return found;
}

// Outline walk into a y-down path, in design units. Every contour of a
// glyph is closed, so that a stroked halo goes all round it.
int move_to(const FT_Vector* to, void* user)
{
  // FreeType reports the start of a contour but not its end, so each new start closes the contour
  // before it; glyph() closes the last one. Negating y turns a point at (100, 700) into (100,
  // -700).
  auto* path = static_cast<SkPath*>(user);
  if (!path->isEmpty())
    path->close();
  path->moveTo(float(to->x), -float(to->y));
  return 0;
}
int line_to(const FT_Vector* to, void* user)
{
  static_cast<SkPath*>(user)->lineTo(float(to->x), -float(to->y));
  return 0;
}
int conic_to(const FT_Vector* c, const FT_Vector* to, void* user)
{
  static_cast<SkPath*>(user)->quadTo(float(c->x), -float(c->y), float(to->x), -float(to->y));
  return 0;
}
int cubic_to(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user)
{
  static_cast<SkPath*>(user)->cubicTo(float(c1->x), -float(c1->y), float(c2->x), -float(c2->y),
                                      float(to->x), -float(to->y));
  return 0;
}

} // namespace

// Owns the FreeType face and closes it under the library lock.
struct SkTypeface::Face {
  FT_Face face = nullptr;
  ~Face()
  {
    if (face) {
      std::lock_guard<std::mutex> lock(library_mutex());
      FT_Done_Face(face);
    }
  }
};

// Needs an open face. No lock is taken, since no other thread can reach the typeface yet. All
// metrics stay in design units; the descender is normally negative, so an ascender of 1900, a
// descender of -500 and a height of 2700 leave a line gap of 300.
SkTypeface::SkTypeface(std::unique_ptr<Face> face, std::string family, Style style)
    : face_(std::move(face)), family_(std::move(family)), style_(style)
{
  FT_Face f = face_->face;
  if (f->units_per_EM > 0)
    units_per_em_ = f->units_per_EM;
  metrics_.ascender = float(f->ascender);
  metrics_.descender = float(f->descender);
  metrics_.line_gap = float(f->height - (f->ascender - f->descender));
  if (metrics_.line_gap < 0)
    metrics_.line_gap = 0;
  metrics_.underline_position = float(f->underline_position);
  metrics_.underline_thickness = float(f->underline_thickness);
  // Uses units_per_em_, so that must be set first: 1000 units give about 71.
  if (metrics_.underline_thickness <= 0)
    metrics_.underline_thickness = float(units_per_em_) / 14;
  // FreeType marks a missing OS/2 table with version 0xFFFF. The fallback then puts the strikeout
  // at 0.3 of the ascender and borrows the underline thickness settled above.
  if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2));
      os2 && os2->version != 0xFFFF && os2->yStrikeoutSize > 0) {
    metrics_.strikeout_position = float(os2->yStrikeoutPosition);
    metrics_.strikeout_thickness = float(os2->yStrikeoutSize);
  } else {
    metrics_.strikeout_position = metrics_.ascender * 0.3f;
    metrics_.strikeout_thickness = metrics_.underline_thickness;
  }
}

// Defaulted here, where Face is complete, as unique_ptr must be able to delete it.
SkTypeface::~SkTypeface() = default;

namespace {

std::shared_ptr<SkTypeface> open_cached(const Match& match, SkTypeface::Style style)
{
  static std::mutex cache_mutex;
  static std::map<std::tuple<std::string, int, int>, std::shared_ptr<SkTypeface>> cache;
  // Held across the whole opening, so two threads asking for the same face open it once.
  std::lock_guard<std::mutex> cache_lock(cache_mutex);
  auto key = std::make_tuple(match.file, match.index, int(style));
  auto it = cache.find(key);
  if (it != cache.end())
    return it->second;
  FT_Face face = nullptr;
  {
    std::lock_guard<std::mutex> lock(library_mutex());
    FT_Library lib = library();
    if (!lib || FT_New_Face(lib, match.file.c_str(), match.index, &face) != 0)
      face = nullptr;
  }
  std::shared_ptr<SkTypeface> typeface;
  if (face && FT_IS_SCALABLE(face)) {
    auto owned = std::make_unique<SkTypeface::Face>();
    owned->face = face;
    typeface = std::make_shared<SkTypeface>(std::move(owned), match.family, style);
  } else if (face) {
    std::lock_guard<std::mutex> lock(library_mutex());
    FT_Done_Face(face);
  }
  // A failure is stored too, as null, so a file that could not be opened or is not scalable is not
  // tried again.
  cache.emplace(key, typeface);
  return typeface;
}

} // namespace

std::shared_ptr<SkTypeface> SkTypeface::CreateFromName(const char* family, Style style)
{
  // The default face is returned whatever style was asked for.
  if (!family || !*family)
    return RefDefault();
  Match match;
  // Registered faces are tried first. The exact family is demanded of fontconfig, so an unknown
  // name gives null instead of a substitute.
  if (!find_registered(family, style, match) && !find_face(family, style, true, match))
    return nullptr;
  return open_cached(match, style);
}

// Opens the file only to read its family and style, then closes it; open_cached opens it again
// when the family is requested. Returns the family name, or an empty string when nothing usable
// was found.
std::string SkTypeface::RegisterFontFile(const char* path)
{
  if (!path || !*path)
    return {};
  std::string family;
  int style = kNormal;
  {
    std::lock_guard<std::mutex> lock(library_mutex());
    FT_Library lib = library();
    FT_Face face = nullptr;
    if (!lib || FT_New_Face(lib, path, 0, &face) != 0)
      return {};
    if (FT_IS_SCALABLE(face) && face->family_name) {
      family = face->family_name;
      style = (face->style_flags & FT_STYLE_FLAG_BOLD ? kBold : 0) |
              (face->style_flags & FT_STYLE_FLAG_ITALIC ? kItalic : 0);
    }
    FT_Done_Face(face);
  }
  if (family.empty())
    return {};
  std::lock_guard<std::mutex> lock(registry_mutex());
  auto& faces = registry();
  // Registering the same path and style again adds no second entry but still returns the family.
  const bool known = std::any_of(faces.begin(), faces.end(), [&](const Registered_face& r) {
    return r.file == path && r.style == Style(style);
  });
  if (!known)
    faces.push_back({family, Style(style), path});
  return family;
}

std::shared_ptr<SkTypeface> SkTypeface::RefDefault()
{
  // Looked up once, and a null result is kept as well. The match need not be exact, because
  // "sans-serif" is a generic name that fontconfig resolves to a face with a name of its own.
  static const std::shared_ptr<SkTypeface> fallback = [] {
    Match match;
    if (!find_face("sans-serif", kNormal, false, match))
      return std::shared_ptr<SkTypeface>();
    return open_cached(match, kNormal);
  }();
  return fallback;
}

std::size_t SkTypeface::getTableSize(std::uint32_t tag) const
{
  // Tag 0 would hand out the whole font file.
  if (tag == 0)
    return 0;
  std::lock_guard<std::mutex> lock(mutex_);
  FT_ULong length = 0;
  // With a null buffer and a zero length, FreeType only reports the table's size.
  if (FT_Load_Sfnt_Table(face_->face, tag, 0, nullptr, &length) != 0)
    return 0;
  return length;
}

std::size_t SkTypeface::getTableData(std::uint32_t tag, std::size_t offset, std::size_t length,
                                     void* data) const
{
  if (tag == 0 || !data || length == 0)
    return 0;
  std::lock_guard<std::mutex> lock(mutex_);
  FT_ULong size = 0;
  if (FT_Load_Sfnt_Table(face_->face, tag, 0, nullptr, &size) != 0 || offset >= size)
    return 0;
  // The check above keeps this subtraction from wrapping. For a 100-byte table, offset 90 and
  // length 50 copy 10 bytes.
  FT_ULong n = FT_ULong(std::min<std::size_t>(length, size - offset));
  if (FT_Load_Sfnt_Table(face_->face, tag, FT_Long(offset), static_cast<FT_Byte*>(data), &n) != 0)
    return 0;
  return n;
}

std::uint16_t SkTypeface::charToGlyph(std::uint32_t code_point) const
{
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = chars_.find(code_point);
  if (it != chars_.end())
    return it->second;
  const FT_UInt id = FT_Get_Char_Index(face_->face, code_point);
  // Glyph 0 is the missing glyph, which FreeType also returns for unmapped characters; ids too
  // large for 16 bits become 0 as well. Either result is cached.
  const std::uint16_t glyph = id > 0xFFFF ? 0 : std::uint16_t(id);
  chars_.emplace(code_point, glyph);
  return glyph;
}

// Loads a glyph on first use and caches it, with null for an id that is out of range or fails to
// load. The returned pointer stays good while the typeface lives: the map holds glyphs by
// unique_ptr and nothing here removes them.
const SkTypeface::Glyph* SkTypeface::glyph(std::uint16_t id) const
{
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = glyphs_.find(id);
  if (it != glyphs_.end())
    return it->second.get();
  FT_Face f = face_->face;
  std::unique_ptr<Glyph> g;
  if (FT_Long(id) < f->num_glyphs &&
      FT_Load_Glyph(f, id, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) == 0) {
    g = std::make_unique<Glyph>();
    g->advance = float(f->glyph->advance.x);
    // A space has an advance but no points, so its outline and bounds stay as constructed.
    if (f->glyph->format == FT_GLYPH_FORMAT_OUTLINE && f->glyph->outline.n_points > 0) {
      FT_Outline_Funcs funcs{move_to, line_to, conic_to, cubic_to, 0, 0};
      FT_Outline_Decompose(&f->glyph->outline, &funcs, &g->outline);
      if (!g->outline.isEmpty())
        g->outline.close();
      FT_BBox box;
      FT_Outline_Get_CBox(&f->glyph->outline, &box);
      // Flipping y swaps top and bottom: yMin -200 and yMax 700 become top -700 and bottom 200.
      // The control box includes off-curve points, so it may be larger than the ink.
      g->bounds = SkRect{float(box.xMin), -float(box.yMax), float(box.xMax), -float(box.yMin)};
    }
  }
  const Glyph* raw = g.get();
  glyphs_.emplace(id, std::move(g));
  return raw;
}
