// What a network offers before a solve: its dataset name, cost and
// restriction attributes, and the directions languages and styles it
// supports, read from a network-analysis layer's description. A value
// whose copies never share.
#pragma once

#include "qt_api/cost_attribute.h"
#include "qt_api/restriction_attribute.h"

#include <QList>
#include <QStringList>

namespace Gavlin {

struct Network_description;
struct Network_description_fields;

class NetworkDescription {
public:
  NetworkDescription();
  NetworkDescription(const NetworkDescription& other);
  NetworkDescription(NetworkDescription&& other) noexcept;
  NetworkDescription& operator=(const NetworkDescription& other);
  NetworkDescription& operator=(NetworkDescription&& other) noexcept;
  virtual ~NetworkDescription();

  QString name() const;
  QList<CostAttribute> costAttributes() const;
  QList<RestrictionAttribute> restrictionAttributes() const;
  QStringList supportedDirectionsLanguages() const;
  QStringList supportedDirectionsStyles() const;

  // The seven values a restriction's usage parameter takes, strongest
  // prohibition first.
  static QStringList restrictionUsageParameterValues();

  // Appends what the layer description lists. False only for a cost
  // attribute without a name: what was read before it stays.
  bool fromJson(const QString& json);
  bool isEmpty() const;
  void clear();

private:
  friend struct Network_description_fields;
  Value_record<Network_description> impl_;
};

} // namespace Gavlin
