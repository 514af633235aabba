// Attribute streams: flat, typed, growable sequences of numbers holding one
// vertex attribute of a multi-vertex geometry, with the components of one
// vertex next to each other (x0 y0 x1 y1 … for the position). Five classes, one
// per element type, share one abstract interface for generic code; typed code
// reads and writes elements directly.
//
// A caller that keeps spare room at the end of a stream passes its count of
// valid elements (valid_size) to the operations that move elements; the rest
// is then a spare tail. valid_size −1 means the whole stream is valid.
#pragma once

#include "geometry/block_array.h"
#include "geometry/point_2d.h"
#include "geometry/vertex_description.h"

#include <memory>

namespace Wexo_ostrel {
namespace Geometry {

class Point;
class Transformation_2D;
class Attribute_stream_of_int_8;
class Attribute_stream_of_int32;
class Attribute_stream_of_dbl;

class Attribute_stream_base : public std::enable_shared_from_this<Attribute_stream_base> {
public:
  Attribute_stream_base() = default;
  // A copy is not owned by the original's owners: the base's copy starts
  // with no owner, as a new object does.
  Attribute_stream_base(const Attribute_stream_base& other)
      : std::enable_shared_from_this<Attribute_stream_base>(other)
  {
  }
  virtual ~Attribute_stream_base();

  virtual int get_size() const = 0;
  virtual Vertex_description::Persistence get_persistence() const = 0;
  virtual void resize(int n, double value) = 0;
  virtual void resize(int n) = 0;
  // resize(n) for a size known up front: a stream of at most one block that
  // grows past it takes the n elements in one allocation.
  virtual void resize_exact(int n) = 0;
  // Rounds n up to a whole number of blocks.
  virtual void resize_rounded(int n, double value) = 0;
  virtual void resize_rounded(int n) = 0;
  virtual double read_as_dbl(int i) const = 0;
  virtual void write_as_dbl(int i, double value) = 0;
  // Chained hash of elements [start, end), starting from seed.
  virtual int calculate_hash_impl(int seed, int start, int end) const = 0;
  virtual std::shared_ptr<Attribute_stream_base> clone() const = 0;
  // A copy of the first n elements.
  virtual std::shared_ptr<Attribute_stream_base> restricted_clone(int n) const = 0;
  // Compares elements [start, end); NaN equals NaN.
  virtual bool equals(const Attribute_stream_base& other, int start, int end) const = 0;
  virtual bool equals(const Attribute_stream_base& other, int start, int end,
                      double tolerance) const = 0;
  virtual void insert_range(int start, const Attribute_stream_base& src, int src_start, int count,
                            bool forward, int stride, int valid_size) = 0;
  virtual void insert_range(int start, double value, int count, int valid_size) = 0;
  // Inserts the components of the point's value of the semantics at start.
  virtual void insert_attributes(int start, const Point& point,
                                 Vertex_description::Semantics semantics, int valid_size) = 0;
  virtual void erase_range(int start, int count, int valid_size) = 0;
  virtual void reverse_range(int start, int count, int stride) = 0;
  virtual void write_range(int start, int count, const Attribute_stream_base& src, int src_start,
                           bool forward, int stride) = 0;
  virtual int estimate_memory_size() const = 0;

  // Factories. Persistence: 0 float, 1 double, 2 int32, 3 int64, 4 int8.
  static std::shared_ptr<Attribute_stream_base>
  create_attribute_stream(Vertex_description::Persistence persistence, int n);
  static std::shared_ptr<Attribute_stream_base>
  create_attribute_stream(Vertex_description::Persistence persistence, int n, double value);
  // n vertices of the semantics, every element at the semantics' default.
  static std::shared_ptr<Attribute_stream_base>
  create_attribute_stream(Vertex_description::Semantics semantics, int n);
  static std::shared_ptr<Attribute_stream_of_int_8> create_byte_stream(int n);
  static std::shared_ptr<Attribute_stream_of_int_8> create_byte_stream(int n, signed char value);
  static std::shared_ptr<Attribute_stream_of_int32> create_index_stream(int n);
  static std::shared_ptr<Attribute_stream_of_int32> create_index_stream(int n, int value);
  static std::shared_ptr<Attribute_stream_of_dbl> create_double_stream(int n);
  static std::shared_ptr<Attribute_stream_of_dbl> create_double_stream(int n, double value);
};

// The operations shared by the five element types. D is the concrete class.
template <class D, class T, Vertex_description::Persistence P, int B>
class Attribute_stream_typed : public Attribute_stream_base {
public:
  using value_type = T;
  static constexpr int requested_block_size = B;

  explicit Attribute_stream_typed(int n);
  Attribute_stream_typed(int n, T value);
  // n elements (0 <= n <= B), not initialised, in one block for the maker
  // to write; in the room it is lent when room is not null (Block_array's
  // sized constructor).
  Attribute_stream_typed(T* room, int n) : m_array(B, n, room) {}
  Attribute_stream_typed(const Attribute_stream_typed& src)
      : Attribute_stream_base(src), m_array(src.m_array)
  {
  }
  // The first min(n, src size) elements of src.
  Attribute_stream_typed(const Attribute_stream_typed& src, int n);
  Attribute_stream_typed(Attribute_stream_typed&& src) noexcept : m_array(std::move(src.m_array)) {}
  Attribute_stream_typed& operator=(const Attribute_stream_typed&) = delete;

  int size() const { return m_array.size(); }
  T read(int i) const { return m_array[i]; }
  void write(int i, T value) { m_array[i] = value; }
  void set_range(T value, int start, int count);
  void read_range(int start, int count, T* dst, bool forward, int stride) const;
  void write_range(int start, int count, const T* src, bool forward, int stride);
  void add(T value) { m_array.add(value); }
  void add(const T* values, int count);
  const Block_array<T>& block_array() const { return m_array; }
  // Room for up to n elements, not owned, for an empty stream to fill
  // first (Block_array::use_unowned_storage_).
  bool use_unowned_storage_(T* storage, int n) { return m_array.use_unowned_storage_(storage, n); }

  int get_size() const override { return m_array.size(); }
  Vertex_description::Persistence get_persistence() const override { return P; }
  void resize(int n, double value) override;
  void resize(int n) override;
  void resize_exact(int n) override { m_array.resize_exact(n); }
  void resize_rounded(int n, double value) override;
  void resize_rounded(int n) override;
  double read_as_dbl(int i) const override { return static_cast<double>(m_array[i]); }
  void write_as_dbl(int i, double value) override { m_array[i] = from_double(value); }
  int calculate_hash_impl(int seed, int start, int end) const override;
  std::shared_ptr<Attribute_stream_base> clone() const override;
  std::shared_ptr<Attribute_stream_base> restricted_clone(int n) const override;
  bool equals(const Attribute_stream_base& other, int start, int end) const override;
  bool equals(const Attribute_stream_base& other, int start, int end,
              double tolerance) const override;
  void insert_range(int start, const Attribute_stream_base& src, int src_start, int count,
                    bool forward, int stride, int valid_size) override;
  void insert_range(int start, double value, int count, int valid_size) override;
  void insert_attributes(int start, const Point& point, Vertex_description::Semantics semantics,
                         int valid_size) override;
  void erase_range(int start, int count, int valid_size) override;
  void reverse_range(int start, int count, int stride) override;
  void write_range(int start, int count, const Attribute_stream_base& src, int src_start,
                   bool forward, int stride) override;
  int estimate_memory_size() const override;

  // The conversion used by every operation that takes a double value:
  // integers truncate toward zero (int8 keeps the low byte), float rounds.
  static T from_double(double v);

protected:
  int tail_(int valid_size) const { return valid_size < 0 ? 0 : m_array.size() - valid_size; }

  Block_array<T> m_array;
};

class Attribute_stream_of_float final
    : public Attribute_stream_typed<Attribute_stream_of_float, float,
                                    Vertex_description::enum_float, 65536> {
public:
  using Attribute_stream_typed::Attribute_stream_typed;
};

class Attribute_stream_of_dbl final
    : public Attribute_stream_typed<Attribute_stream_of_dbl, double,
                                    Vertex_description::enum_double, 32768> {
public:
  using Attribute_stream_typed::Attribute_stream_typed;

  // Valid until the stream is next resized or grown.
  double* get_element_address(int i) { return m_array.address_of(i); }
  const double* get_element_address(int i) const { return m_array.address_of(i); }
  // Elements i and i + 1 (i even; such a pair never crosses a block).
  Point_2D read_point_2D(int i) const
  {
    const double* p = m_array.address_of(i);
    return Point_2D(p[0], p[1]);
  }
  void write(int i, const Point_2D& p)
  {
    double* q = m_array.address_of(i);
    q[0] = p.x;
    q[1] = p.y;
  }
  using Attribute_stream_typed::write;
  void insert(int start, const Point_2D& p, int valid_size);
  // Opens 2·count elements at start and writes points[index …] as x, y pairs,
  // in reverse order when forward is false.
  void insert_range(int start, const Point_2D* points, int index, int count, bool forward,
                    int valid_size);
  using Attribute_stream_typed::insert_range;
  // Transforms count x, y pairs beginning at element start in place.
  void apply_transformation(const Transformation_2D& t, int start, int count);
};

class Attribute_stream_of_int32 final
    : public Attribute_stream_typed<Attribute_stream_of_int32, int, Vertex_description::enum_int32,
                                    65536> {
public:
  using Attribute_stream_typed::Attribute_stream_typed;

  // Valid until the stream is next resized or grown.
  int* get_element_address(int i) { return m_array.address_of(i); }
  const int* get_element_address(int i) const { return m_array.address_of(i); }
};

class Attribute_stream_of_int64 final
    : public Attribute_stream_typed<Attribute_stream_of_int64, long long,
                                    Vertex_description::enum_int64, 32768> {
public:
  using Attribute_stream_typed::Attribute_stream_typed;
};

class Attribute_stream_of_int_8 final
    : public Attribute_stream_typed<Attribute_stream_of_int_8, signed char,
                                    Vertex_description::enum_int8, 262144> {
public:
  using Attribute_stream_typed::Attribute_stream_typed;

  // Valid until the stream is next resized or grown.
  signed char* get_element_address(int i) { return m_array.address_of(i); }

  void set_bits(int i, signed char bits)
  {
    m_array[i] = static_cast<signed char>(m_array[i] | bits);
  }
  void clear_bits(int i, signed char bits)
  {
    m_array[i] = static_cast<signed char>(m_array[i] & ~bits);
  }
};

} // namespace Geometry
} // namespace Wexo_ostrel
