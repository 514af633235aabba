// Thin owners of one prepared command for the rest of the geodatabase
// layer: a Binding binds its parameters and spatial filter, a Command runs
// a statement that returns no rows, a Cursor steps through rows and reads
// their columns by name. They add no SQL of their own, and pass on every
// exception of their command unchanged. Moving one moves the command; the
// moved-from owner holds none and may only be destroyed.
#pragma once

#include "geodatabase/bound_row_value.h"
#include "geodatabase/database_command.h"
#include "geodatabase/field_definition.h"

#include <memory>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {
class Point;
} // namespace Geometry

namespace Geodatabase {

class Attachment;
class Attachment_manager;

class Binding {
public:
  // Takes the command over; the argument is left empty.
  explicit Binding(std::unique_ptr<Database_command>& command) : command_(std::move(command)) {}
  Binding(Binding&&) = default;
  Binding(const Binding&) = delete;
  Binding& operator=(const Binding&) = delete;

  void bind(int index, short value) { command_->bind(index, value); }
  void bind(int index, int value) { command_->bind(index, value); }
  void bind(int index, long long value) { command_->bind(index, value); }
  void bind(int index, float value) { command_->bind(index, value); }
  void bind(int index, double value) { command_->bind(index, value); }
  void bind(int index, const boost::uuids::uuid& value) { command_->bind(index, value); }
  void bind(int index, const std::string& value) { command_->bind(index, value); }
  void bind(int index, const std::vector<unsigned char>& value) { command_->bind(index, value); }
  // Always with the time of day.
  void bind(int index, const Common::Date_time& value) { command_->bind(index, value, true); }
  void bind_geometry(int index, const std::shared_ptr<Geometry::Geometry>& geometry)
  {
    command_->bind_geometry(index, geometry, false);
  }
  void bind_map_geometry(int index, const Geometry::Map_geometry& geometry)
  {
    command_->bind_map_geometry(index, geometry, false);
  }
  void clear_bindings() { command_->clear_bindings(); }
  void bind_search_geometry(std::shared_ptr<Geometry::Geometry> geometry,
                            std::shared_ptr<Geometry::Spatial_reference> reference = nullptr)
  {
    command_->set_search_geometry(std::move(geometry), std::move(reference));
  }
  // Rows whose envelopes meet the envelope.
  void bind_search_envelope(std::shared_ptr<Geometry::Envelope> envelope)
  {
    command_->set_spatial_relation(Spatial_operator::envelope_intersects, boost::none);
    command_->set_search_geometry(std::move(envelope), nullptr);
  }
  // Rows that intersect the geometry.
  void bind_intersects(std::shared_ptr<Geometry::Geometry> geometry)
  {
    command_->set_spatial_relation(Spatial_operator::intersects, boost::none);
    command_->set_search_geometry(std::move(geometry), nullptr);
  }
  // Point searches by pixel tolerance have no storage form: always refused.
  [[noreturn]] void bind_search_point(std::shared_ptr<Geometry::Point> point, int tolerance);

protected:
  std::unique_ptr<Database_command> command_;
};

class Command : public Binding {
public:
  using Binding::Binding;
  void execute() { command_->execute(); }
};

// Starts before its first row; reset() and clear_bindings() put it back
// there. One prepared cursor serves several search areas: clear_bindings(),
// bind_search_envelope() for the area, then next() to the end, per area.
class Cursor : public Binding {
public:
  explicit Cursor(std::unique_ptr<Database_command>& command) : Binding(command) {}
  // A table's cursor shares the table's attachments.
  Cursor(std::unique_ptr<Database_command>& command,
         std::shared_ptr<Attachment_manager>& attachment_manager)
      : Binding(command), attachment_manager_(attachment_manager)
  {
  }
  Cursor(Cursor&&) = default;
  // The statement goes first, then what it needed to stay alive.
  ~Cursor() { command_.reset(); }

  std::vector<Field_definition> describe() const { return command_->describe(); }
  bool next() { return command_->next(); }
  bool is_on_row() const { return command_->is_on_row(); }
  long long get_id() const { return command_->get_row_id(); }
  boost::uuids::uuid get_global_id() const { return command_->get_global_id(); }
  // The column of the current row; the reference lives as long as the
  // cursor and reads whatever row it stands on.
  Bound_row_value& operator[](const std::string& name) const { return (*command_)[name]; }
  // The column of the field a definition holds under this name (see
  // Database_command::field_column): for a definition's fields, where
  // operator[] would take the held name for a column's own.
  Bound_row_value& field_column(const std::string& held) const
  {
    return command_->field_column(held);
  }
  // The query's output reference, else the geometry column's.
  std::shared_ptr<Geometry::Spatial_reference> get_output_spatial_reference() const
  {
    return command_->get_output_spatial_reference();
  }
  // From the first row again, with the same bindings.
  void reset() { command_->reset(); }
  // Holds the connection's own lock while it lives (see
  // Database_command::hold_connection); it must go before the cursor.
  class Connection_hold {
  public:
    explicit Connection_hold(Database_command& command) : command_(command)
    {
      command_.hold_connection();
    }
    ~Connection_hold() { command_.release_connection(); }
    Connection_hold(const Connection_hold&) = delete;
    Connection_hold& operator=(const Connection_hold&) = delete;

  private:
    Database_command& command_;
  };
  Connection_hold hold_connection() const { return Connection_hold(*command_); }
  // Something the statement reads and that must go only after it (a
  // temporary table whose holder drops it): released with the cursor,
  // after the statement.
  void release_after_statement_(std::shared_ptr<void> holder)
  {
    after_statement_ = std::move(holder);
  }

  // --- The attachments of the current row (attachment_cursor.cpp). A
  // cursor of a table without attachments lists none, reports none and
  // changes nothing.
  std::vector<Attachment> get_attachments() const;
  void add_attachment(Attachment& attachment);
  void update_attachment(Attachment& attachment);
  void delete_attachment(Attachment& attachment);
  void mark_no_attachments();
  bool has_no_attachments() const;

protected:
  std::shared_ptr<Attachment_manager> attachment_manager_;
  std::shared_ptr<void> after_statement_;
};

} // namespace Geodatabase
} // namespace Wexo_ostrel
