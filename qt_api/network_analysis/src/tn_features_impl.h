// The records behind the solve inputs. The plain one holds nothing; the
// two kinds hold their fields, read by toJson() at each call.
#pragma once

#include "qt_api/object.h"
#include "qt_api/spatial_filter.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace Gavlin {

class Graphic;

class TN_features_impl : public Object_impl {
public:
  explicit TN_features_impl(QObject* parent = nullptr) : Object_impl(parent) {}
  ~TN_features_impl() override = default;

  // The input as a request sends it: the map its JSON text stands for, or
  // the text itself for compressed points; invalid for the plain input.
  // The request builders take it as it is, rather than writing the JSON
  // text and reading it back.
  virtual QVariant request_value() const { return QVariant(); }
};

class TN_features_as_feature_impl : public TN_features_impl {
public:
  using TN_features_impl::TN_features_impl;

  QList<Graphic*> features; // not owned
  QString url;
  bool has_z = false;
  bool do_not_locate_on_restricted_elements = false;
  bool compressed_request = false;

  QVariant request_value() const override;
};

class TN_features_as_layer_impl : public TN_features_impl {
public:
  using TN_features_impl::TN_features_impl;

  QString layer_name;
  QString where;
  SpatialFilter spatial_filter;
  bool do_not_locate_on_restricted_elements = false;

  QVariant request_value() const override;
};

} // namespace Gavlin
