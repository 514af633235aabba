// The private objects behind the time values: a time extent over the
// renderer's time window, time options and a service's time information.
#pragma once

#include <QString>

#include <memory>

#include "map_renderer/time_extent.h"
#include "qt_api/object.h"
#include "qt_api/time_info.h"

namespace Gavlin {

using Core_time_extent = Wexo_ostrel::Map_renderer::Time_extent;

// The constructor makes the window, so extent is not null and TimeExtent reads through it without
// a test.
class Time_extent_impl : public Object_impl {
  Q_OBJECT
public:
  Time_extent_impl() : extent(std::make_shared<Core_time_extent>()) {}
  Time_extent_impl* copy() const
  {
    // The window's values are copied into the new record's own window. Copying the pointer would
    // tie the two extents together, so that moving one moved the other.
    auto* c = new Time_extent_impl;
    *c->extent = *extent;
    return c;
  }
  std::shared_ptr<Core_time_extent> extent;
};

class Time_options_impl : public Object_impl {
  Q_OBJECT
public:
  Time_options_impl* copy() const
  {
    // Copied field by field, since a QObject has no copy constructor. The result has no parent
    // until the TimeOptions that receives it adopts it.
    auto* c = new Time_options_impl;
    c->use_time = use_time;
    c->time_data_cumulative = time_data_cumulative;
    c->time_offset = time_offset;
    c->time_offset_units = time_offset_units;
    return c;
  }
  bool use_time = true;
  bool time_data_cumulative = false;
  int time_offset = 0;
  TimeOptionsUnits time_offset_units = TimeOptionsUnits::Unknown;
};

class Time_info_impl : public Object_impl {
  Q_OBJECT
public:
  Time_info_impl* copy() const
  {
    auto* c = new Time_info_impl;
    c->start_time_field = start_time_field;
    c->end_time_field = end_time_field;
    c->track_id_field = track_id_field;
    // With c as parent, the cloned extent dies with the new record and not with this one.
    c->time_extent = time_extent ? time_extent->clone(c) : nullptr;
    c->time_reference = time_reference;
    c->time_interval = time_interval;
    c->time_interval_units = time_interval_units;
    c->export_options = export_options ? export_options->clone(c) : nullptr;
    return c;
  }
  QString start_time_field;
  QString end_time_field;
  QString track_id_field;
  // Null as long as no extent has been read; otherwise a child of this record.
  TimeExtent* time_extent = nullptr;
  TimeReference time_reference;
  int time_interval = 0;
  TimeOptionsUnits time_interval_units = TimeOptionsUnits::Unknown;
  TimeOptions* export_options = nullptr;
};

} // namespace Gavlin
