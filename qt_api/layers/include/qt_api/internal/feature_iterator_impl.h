// The private side of the feature iterators: a position between the items
// of a list, shared by the kinds through one template, and the kind's list.
#pragma once

#include <QList>
#include <QVariantMap>

#include <atomic>

#include "qt_api/object.h"

namespace Gavlin {

// Walks a list in both directions by keeping a position in the gaps between items, from 0 before
// the first to size() after the last. The base holds that position and answers the end tests and
// jumps from it and the virtual size(). The template holds the items and is handed the position on
// each move; the two concrete kinds join them, over feature pointers and over attribute maps.
class Feature;

class Feature_iterator_impl : public Object_impl {
  Q_OBJECT
public:
  using Object_impl::Object_impl;

  virtual int iterator_type() const { return 0; }
  virtual qint64 size() const { return 0; }
  virtual bool has_next() const { return position_ < size(); }
  virtual bool has_previous() const { return position_ > 0; }
  virtual void to_back() { position_ = static_cast<int>(size()); }
  virtual void to_front() { position_ = 0; }

protected:
  std::atomic<int> position_{0};
};

// The moves over a list whose missing item is Item{}.
template <typename Item>
class Listed_items {
public:
  explicit Listed_items(QList<Item> items) : items_(std::move(items)) {}

  qint64 size() const { return items_.size(); }
  Item next(std::atomic<int>& position) const
  {
    // Read once, so the bounds test and the index agree even if another thread moves the position
    // in between.
    const int at = position.load();
    if (at >= items_.size())
      return Item{};
    position = at + 1;
    return items_.at(at);
  }
  Item previous(std::atomic<int>& position) const
  {
    const int at = position.load();
    if (at <= 0)
      return Item{};
    position = at - 1;
    // From position 2 this returns item 1 and leaves position 1, so a next() straight after
    // returns item 1 again.
    return items_.at(at - 1);
  }
  Item peek_next(const std::atomic<int>& position) const
  {
    const int at = position.load();
    return at < items_.size() ? items_.at(at) : Item{};
  }
  Item peek_previous(const std::atomic<int>& position) const
  {
    const int at = position.load();
    return at > 0 ? items_.at(at - 1) : Item{};
  }

private:
  QList<Item> items_;
};

class Feature_query_iterator_impl : public Feature_iterator_impl {
  Q_OBJECT
public:
  explicit Feature_query_iterator_impl(const QList<Feature*>& features = {}, QObject* parent = nullptr)
      : Feature_iterator_impl(parent), features_(features)
  {
  }

  int iterator_type() const override { return 1; }
  qint64 size() const override { return features_.size(); }
  virtual Feature* next() { return features_.next(position_); }
  virtual Feature* previous() { return features_.previous(position_); }
  virtual Feature* peek_next() const { return features_.peek_next(position_); }
  virtual Feature* peek_previous() const { return features_.peek_previous(position_); }

private:
  // Holds bare pointers and deletes none of them, so the features must live as long as they are
  // reached through the iterator.
  Listed_items<Feature*> features_;
};

class Aggregate_feature_iterator_impl : public Feature_iterator_impl {
  Q_OBJECT
public:
  explicit Aggregate_feature_iterator_impl(const QList<QVariantMap>& attributes = {}, QObject* parent = nullptr)
      : Feature_iterator_impl(parent), attributes_(attributes)
  {
  }

  int iterator_type() const override { return 3; }
  qint64 size() const override { return attributes_.size(); }
  // An empty map marks the end but can also be a row without attributes; has_next(), asked before
  // the move, tells them apart.
  QVariantMap next() { return attributes_.next(position_); }
  QVariantMap previous() { return attributes_.previous(position_); }
  QVariantMap peek_next() const { return attributes_.peek_next(position_); }
  QVariantMap peek_previous() const { return attributes_.peek_previous(position_); }

private:
  Listed_items<QVariantMap> attributes_;
};

} // namespace Gavlin
