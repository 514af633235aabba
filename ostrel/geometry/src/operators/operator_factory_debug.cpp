// Debug files of the local factory: a developer chasing a fault can dump a
// geometry as JSON, WKT or a shape record and load it back, or draw test
// shapes by hand in the line-oriented BGL text format. The paths come from
// people and tests, so every failure to open, read or write a file is an
// IO_exception rather than a crash or a quietly empty result.
#include "geometry/operator.h"

#include "geometry/byte_buffer.h"
#include "common/string_utils.h"
#include "geometry/cubic_bezier.h"
#include "geometry/elliptic_arc.h"
#include "geometry/map_geometry.h"
#include "geometry/operators/operator_export_to_json.h"
#include "geometry/operators/operator_import_from_json.h"
#include "geometry/operators/operator_wexo_shape.h"
#include "geometry/operators/operator_wkt.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

namespace {

// Closes the file on every way out, a throwing geometry operation included.
struct File_closer {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, File_closer>;

void require(const char* argument)
{
  if (argument == nullptr)
    throw_invalid_argument_exception("");
}

File open_file(const char* path, const char* mode)
{
  File f(std::fopen(path, mode));
  if (!f)
    throw_io_exception("");
  return f;
}

// Writes all bytes and closes; a short write or a failing close (the flush
// of the last buffer) is an IO_exception, so a dump that did not land is
// never reported as done.
void write_file(const char* path, const char* mode, const char* bytes, std::size_t count)
{
  File f = open_file(path, mode);
  const bool written = std::fwrite(bytes, 1, count, f.get()) == count;
  const bool closed = std::fclose(f.release()) == 0;
  if (!written || !closed)
    throw_io_exception("");
}

// The file's text in blocks of up to 1023 bytes; each block counts up to
// its first zero byte, as the C string it was read into. A read error is an
// IO_exception rather than a text cut short.
std::string read_text_file(const char* path)
{
  File f = open_file(path, "r");
  std::string text;
  char block[1024];
  std::size_t n;
  while ((n = std::fread(block, 1, sizeof block - 1, f.get())) > 0) {
    block[n] = '\0';
    text.append(block, std::strlen(block));
  }
  if (std::ferror(f.get()))
    throw_io_exception("");
  return text;
}

// Scans a line field by field as "%s %le %le ..." would, with the
// engine's number reader so that a host application's decimal comma cannot
// change the numbers. The first field that does not match ends the scan:
// it and every later field are left as they were.
class Line_fields {
public:
  // The line is scanned as the C string it holds, up to a zero byte.
  explicit Line_fields(const std::string& line) : p_(line.c_str()), end_(p_ + std::strlen(p_)) {}

  void word(std::string& out)
  {
    skip_blanks_();
    const char* first = p_;
    while (p_ != end_ && !is_blank_(*p_))
      ++p_;
    if (p_ == first)
      matching_ = false;
    if (matching_)
      out.assign(first, p_);
  }

  void number(double& out)
  {
    double v = 0.0;
    if (matching_)
      take_(Common::String_utils::str_to_double(p_, rest_(), v), v, out);
  }

  void integer(int& out)
  {
    std::int32_t v = 0;
    if (matching_)
      take_(Common::String_utils::str_to_int32(p_, rest_(), v), v, out);
  }

private:
  static bool is_blank_(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
  void skip_blanks_()
  {
    while (p_ != end_ && is_blank_(*p_))
      ++p_;
  }
  std::size_t rest_() const { return static_cast<std::size_t>(end_ - p_); }
  // The value by reference: it is read after the parser has stored it.
  template <class T>
  void take_(std::size_t consumed, const T& value, T& out)
  {
    if (consumed == 0) {
      matching_ = false;
      return;
    }
    p_ += consumed;
    out = value;
  }

  const char* p_;
  const char* end_;
  bool matching_ = true;
};

// Reads the lines of a BGL file into polylines or polygons.
class BGL_reader {
public:
  BGL_reader(std::FILE* file, bool polygons) : file_(file), polygons_(polygons) {}

  std::vector<std::shared_ptr<Geometry>> read()
  {
    while (next_line_())
      execute_line_();
    if (std::ferror(file_))
      throw_io_exception("");
    return std::move(result_);
  }

private:
  static constexpr std::size_t max_line_length = 1000;

  // The next line into line_; false at an empty line, which ends the input
  // (the end of the file ends the last line). A line ends at LF, CR or
  // CR LF; a longer line is cut after max_line_length bytes and its rest
  // is the next line.
  bool next_line_()
  {
    line_.clear();
    for (;;) {
      const int c = std::getc(file_);
      if (c == EOF || c == '\n')
        break;
      if (c == '\r') {
        skip_lf_();
        break;
      }
      line_.push_back(static_cast<char>(c));
      if (line_.size() == max_line_length) {
        // A line of exactly the maximum length still owns its line end.
        const int next = std::getc(file_);
        if (next == '\r')
          skip_lf_();
        else if (next != '\n' && next != EOF)
          std::ungetc(next, file_);
        break;
      }
    }
    return !line_.empty();
  }

  // After a CR: an LF belongs to the same line end, anything else to the
  // next line.
  void skip_lf_()
  {
    const int next = std::getc(file_);
    if (next != '\n' && next != EOF)
      std::ungetc(next, file_);
  }

  void execute_line_()
  {
    previous_ = current_;
    Line_fields fields(line_);
    fields.word(word_);
    fields.number(current_.x);
    fields.number(current_.y);
    // A line of blanks keeps the command and point of the line before; on
    // the first line there is none, and it is refused like an unknown one.
    if (word_.empty())
      throw_io_exception("");

    if (new_geometry_pending_) {
      result_.push_back(polygons_ ? std::shared_ptr<Geometry>(std::make_shared<Polygon>())
                                  : std::shared_ptr<Geometry>(std::make_shared<Polyline>()));
      new_geometry_pending_ = false;
    }
    Multi_path& path = static_cast<Multi_path&>(*result_.back());

    switch (word_[0]) {
    case '*':
      new_geometry_pending_ = true;
      break;
    case 'm':
      path.start_path(current_);
      break;
    case 'l':
      path.line_to(current_);
      break;
    case 'h':
      path.close_path_with_line();
      break;
    case 'a':
      add_arc_(path, fields);
      break;
    case 'b':
      // "b2" would be a quadratic Bezier, which paths cannot hold.
      if (word_.size() > 1 && word_[1] == '2')
        throw_io_exception("");
      add_bezier_point_(path);
      break;
    default:
      throw_io_exception("");
    }
  }

  // "a x y r1 r2 cx cy rotation cw": the fields after the end point go on
  // where the first scan stopped; missing ones keep the values of earlier
  // arc lines.
  void add_arc_(Multi_path& path, Line_fields& fields)
  {
    fields.number(r1_);
    fields.number(r2_);
    fields.number(center_.x);
    fields.number(center_.y);
    fields.number(rotation_);
    fields.integer(cw_);
    const double major = std::max(r1_, r2_);
    Elliptic_arc arc;
    arc.construct_elliptic_arc(previous_, current_, major, std::min(r1_, r2_) / major, rotation_,
                               false, cw_ == 0, center_);
    path.add_segment(arc, false);
  }

  // Control point 1, control point 2, end point; the curve starts at the
  // point before the first of them. Pending points survive other commands.
  void add_bezier_point_(Multi_path& path)
  {
    if (bezier_count_ == 0)
      bezier_[0] = previous_;
    bezier_[++bezier_count_] = current_;
    if (bezier_count_ < 3)
      return;
    bezier_count_ = 0;
    path.add_segment(Cubic_bezier(bezier_), false);
  }

  std::FILE* file_;
  bool polygons_;
  std::vector<std::shared_ptr<Geometry>> result_;
  std::string line_;
  std::string word_;
  bool new_geometry_pending_ = true;
  Point_2D current_{0.0, 0.0};
  Point_2D previous_{0.0, 0.0};
  Point_2D bezier_[4];
  int bezier_count_ = 0;
  double r1_ = 0.0, r2_ = 0.0, rotation_ = 0.0;
  Point_2D center_{0.0, 0.0};
  int cw_ = 0;
};

} // namespace

std::string Operator_factory_local::SaveGeometryToJSONStringDbg(const Geometry& geometry,
                                                                const Spatial_reference* sr)
{
  return Operator_export_to_JSON::local()->execute(0, &geometry, sr, nullptr);
}

std::string Operator_factory_local::SaveGeometryToJSONStringDbg(const Map_geometry& geometry)
{
  return Operator_export_to_JSON::local()->execute(0, geometry.get_geometry().get(),
                                                   geometry.get_spatial_reference().get(), nullptr);
}

std::shared_ptr<Map_geometry>
Operator_factory_local::LoadGeometryFromJSONStringDbg(const char* text)
{
  require(text);
  return Operator_import_from_JSON::local()->execute(0, Geometry::enum_unknown, text, nullptr);
}

void Operator_factory_local::SaveJSONToTextFileDbg(const char* path, const Geometry& geometry,
                                                   const Spatial_reference* sr)
{
  require(path);
  // Exported before the file is opened, so a failing export leaves an old
  // file as it was.
  const std::string text = SaveGeometryToJSONStringDbg(geometry, sr);
  write_file(path, "w", text.data(), text.size());
}

std::shared_ptr<Map_geometry> Operator_factory_local::LoadGeometryFromJSONFileDbg(const char* path)
{
  require(path);
  return Operator_import_from_JSON::local()->execute(0, Geometry::enum_unknown,
                                                     read_text_file(path), nullptr);
}

void Operator_factory_local::SaveToWKTFileDbg(const char* path, const Geometry& geometry)
{
  require(path);
  const std::string text = Operator_export_to_WKT::local()->execute(0, geometry, nullptr);
  write_file(path, "w", text.data(), text.size());
}

std::shared_ptr<Geometry> Operator_factory_local::LoadGeometryFromWKTFileDbg(const char* path)
{
  require(path);
  return Operator_import_from_WKT::local()->execute(0, Geometry::enum_unknown, read_text_file(path),
                                                    nullptr);
}

void Operator_factory_local::SaveShapeToBinaryFileDbg(const char* path, const Geometry& geometry)
{
  require(path);
  const std::shared_ptr<Byte_buffer> shape =
      Operator_export_to_wexo_shape::local()->execute(0, &geometry, nullptr);
  write_file(path, "wb", shape->data(), static_cast<std::size_t>(shape->size()));
}

std::shared_ptr<Geometry> Operator_factory_local::LoadShapeFromBinaryFileDbg(const char* path)
{
  require(path);
  // A stream, not a FILE: its end position comes from the system, so a file
  // that cannot be sized (a pipe, a /proc entry) gives -1, which Byte_buffer
  // refuses, as it refuses sizes it cannot hold.
  std::ifstream in(path, std::ios::binary);
  if (!in)
    throw_io_exception("");
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size > std::numeric_limits<int>::max())
    throw_out_of_range_exception("size out of range");
  Byte_buffer buffer(static_cast<int>(size));
  buffer.set_native_byte_order();
  in.seekg(0, std::ios::beg);
  in.read(buffer.data(), buffer.size());
  // Fewer bytes than the size (a file that shrank, a sysfs entry) would
  // leave a zero tail that reads as a different record.
  if (in.bad() || in.gcount() != buffer.size())
    throw_io_exception("");
  in.close();
  auto reader = std::static_pointer_cast<Operator_import_from_wexo_shape>(
      get_instance()->get_operator(Operator::Type_import_from_wexo_shape));
  return reader->execute(0, Geometry::enum_unknown, buffer, nullptr);
}

std::vector<std::shared_ptr<Geometry>>
Operator_factory_local::LoadGeometryFromBGLFileDbg(const char* path, bool polygons)
{
  require(path);
  File f = open_file(path, "rb");
  return BGL_reader(f.get(), polygons).read();
}

} // namespace Geometry
} // namespace Wexo_ostrel
