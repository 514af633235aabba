// The resolutions (map units per pixel) of the tiled layers of a map, kept
// from the coarsest to the finest after every change; zoom snapping and
// step zooms take their targets from it. Values that agree when printed
// with six significant digits count as the same resolution.
#pragma once

#include <QList>

namespace Gavlin {

class Layer;

class ResolutionList : public QList<double> {
public:
  ResolutionList() = default;
  ResolutionList(const ResolutionList&) = default;
  ResolutionList(ResolutionList&&) = default;
  ResolutionList& operator=(const ResolutionList&) = default;
  ResolutionList& operator=(ResolutionList&&) = default;

  // The finest (last) and the coarsest (first) entry; NaN when empty.
  double highest() const;
  double lowest() const;
  // The first finer entry from the front, the first coarser from the back,
  // leaving out those equal to value at six digits; NaN when none.
  double higher(double value) const;
  double lower(double value) const;

  void append(double value);
  void append(const QList<double>& values);
  void insert(int index, double value);
  iterator insert(iterator before, double value);
  void removeFirst();
  void removeLast();
  void removeAt(int index);
  bool removeOne(double value);
  int removeAll(double value);
  void replace(int index, double value);
  // The resolutions of the layer's levels; the public layer base brings them.
  void addFromLayer(Layer* layer);

  // Both print the same with six significant digits.
  static bool same_at_six_digits(double a, double b);

private:
  void sort_();
};

} // namespace Gavlin
