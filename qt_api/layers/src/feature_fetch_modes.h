// When an online feature layer fetches: the snapshot mode fetches the whole
// layer once per requery, the on-demand mode fetches the visible extent
// whenever the view leaves the extent fetched last, and the selection mode
// never fetches by itself. Also the cancel marks of running fetches: a
// newer fetch marks the older ones, whose results are then dropped. The
// marks of every layer are guarded by one mutex for the whole process.
#pragma once

#include <QList>

#include <atomic>
#include <memory>

#include "qt_api/envelope.h"

namespace Gavlin {

class Torvik_feature_layer_impl;

using Cancel_mark = std::shared_ptr<std::atomic<int>>;

class Fetch_marks {
public:
  // Records the mark of a fetch that a newer one may cancel.
  void track(const Cancel_mark& mark);
  // Sets every recorded mark and forgets them.
  void cancel_all();
  int size() const;

private:
  QList<Cancel_mark> marks_;
};

class Base_mode {
public:
  explicit Base_mode(Torvik_feature_layer_impl* layer) : layer_(layer) {}
  virtual ~Base_mode() = default;
  Base_mode(const Base_mode&) = delete;
  Base_mode& operator=(const Base_mode&) = delete;

  // False when a fetch was started or is still wanted.
  virtual bool refresh_if_needed();
  virtual void request_features();

  bool pending() const { return pending_; }
  void set_pending(bool pending) { pending_ = pending; }
  Torvik_feature_layer_impl* layer() const { return layer_; }

protected:
  bool map_has_size() const;

  bool pending_ = true;
  Torvik_feature_layer_impl* layer_;
};

class On_demand_mode : public Base_mode {
public:
  using Base_mode::Base_mode;
  bool refresh_if_needed() override;
  void request_features() override;
  Envelope last_requested_extent() const { return last_requested_; }

  // Both set and not empty, and outer covers inner on every side.
  static bool covers(const Envelope& outer, const Envelope& inner);

private:
  Envelope last_requested_;
};

class Selection_mode : public Base_mode {
public:
  explicit Selection_mode(Torvik_feature_layer_impl* layer) : Base_mode(layer) { pending_ = false; }
  bool refresh_if_needed() override { return true; }
  void request_features() override {}
};

} // namespace Gavlin
