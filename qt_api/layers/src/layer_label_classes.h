// The label classes an application gives a layer (LabelingInfo records)
// and their way into the core layer's label classes. The layer keeps its
// own copies, so the application's records may go at any time; setting
// them again replaces the core layer's classes as a whole. A class that
// cannot be made (text that is not label-class JSON, no label expression,
// a field the layer lacks) is left out and named in the error texts; the
// others still label.
//
// Threads: the layer's (application's) thread only.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>

#include "qt_api/labeling_info.h"

namespace Wexo_ostrel {
namespace Labeling {
class Label_class;
}
namespace Map_renderer {
template <int D>
class Labelable;
}
} // namespace Wexo_ostrel

namespace Gavlin {

class Layer_label_classes {
public:
  // Makes the core class of one class's JSON text; throws with the reason
  // when it cannot.
  using Maker = std::function<std::shared_ptr<Wexo_ostrel::Labeling::Label_class>(const std::string& json)>;

  // The layer's copies, children of the owner given to set; empty before.
  QList<LabelingInfo*> list() const;
  // Copies every non-null record as a child of owner, dropping the copies
  // held before.
  void set(const QList<LabelingInfo*>& classes, QObject* owner);
  // Whether the application gave classes (an empty list counts): only then
  // does apply change the core layer's classes.
  bool is_set() const { return set_; }

  // Replaces the core layer's classes with those made of the copies; the
  // error texts of the ones left out, in list order.
  QStringList apply(Wexo_ostrel::Map_renderer::Labelable<2>& layer, const Maker& make) const;

  // The JSON text the core reads for one record: its members without the
  // unset scales (NaN), with the default text symbol for a missing one.
  static std::string core_json(const LabelingInfo& info);

private:
  QList<QPointer<LabelingInfo>> copies_;
  bool set_ = false;
};

} // namespace Gavlin
