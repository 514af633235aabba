// The sorted resolution list. Every changing operation sorts afterwards, so
// the list reads from coarse to fine whatever order the layers came in.
#include "qt_api/resolution_list.h"

#include "qt_api/layer.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace Gavlin {

namespace {

constexpr double nan_value = std::numeric_limits<double>::quiet_NaN();

} // namespace

bool ResolutionList::same_at_six_digits(double a, double b)
{
  return QString::number(a, 'g', 6) == QString::number(b, 'g', 6);
}

void ResolutionList::sort_() { std::stable_sort(QList<double>::begin(), QList<double>::end(), std::greater<double>()); }

double ResolutionList::highest() const { return isEmpty() ? nan_value : last(); }

double ResolutionList::lowest() const { return isEmpty() ? nan_value : first(); }

double ResolutionList::higher(double value) const
{
  for (double r : *this)
    if (r < value && !same_at_six_digits(r, value))
      return r;
  return nan_value;
}

double ResolutionList::lower(double value) const
{
  for (auto it = crbegin(); it != crend(); ++it)
    if (*it > value && !same_at_six_digits(*it, value))
      return *it;
  return nan_value;
}

void ResolutionList::append(double value)
{
  QList<double>::append(value);
  sort_();
}

void ResolutionList::append(const QList<double>& values)
{
  QList<double>::append(values);
  sort_();
}

void ResolutionList::insert(int index, double value)
{
  QList<double>::insert(index, value);
  sort_();
}

ResolutionList::iterator ResolutionList::insert(iterator before, double value)
{
  const int index = static_cast<int>(before - QList<double>::begin());
  QList<double>::insert(before, value);
  sort_();
  return QList<double>::begin() + index;
}

void ResolutionList::removeFirst()
{
  if (isEmpty())
    return;
  QList<double>::removeFirst();
  sort_();
}

void ResolutionList::removeLast()
{
  if (isEmpty())
    return;
  QList<double>::removeLast();
  sort_();
}

void ResolutionList::removeAt(int index)
{
  if (index < 0 || index >= size())
    return;
  QList<double>::removeAt(index);
  sort_();
}

bool ResolutionList::removeOne(double value) { return QList<double>::removeOne(value); }

int ResolutionList::removeAll(double value) { return QList<double>::removeAll(value); }

void ResolutionList::replace(int index, double value)
{
  if (index < 0 || index >= size())
    return;
  QList<double>::replace(index, value);
  sort_();
}

void ResolutionList::addFromLayer(Layer* layer)
{
  if (!layer)
    return;
  append(layer->resolutionList());
}

} // namespace Gavlin
