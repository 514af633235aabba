// One field of a locator: name, alias, type name and whether an address
// must give it.
#pragma once

#include <QString>

#include <memory>

namespace Gavlin {

class Locator_field_info_impl;
class Local_locator_impl;
class LocatorServiceInfo;

class LocatorFieldInfo {
public:
  LocatorFieldInfo();
  LocatorFieldInfo(const LocatorFieldInfo& other);
  LocatorFieldInfo(LocatorFieldInfo&& other) noexcept;
  LocatorFieldInfo& operator=(const LocatorFieldInfo& other);
  LocatorFieldInfo& operator=(LocatorFieldInfo&& other) noexcept;
  ~LocatorFieldInfo();

  QString name() const;
  QString alias() const;
  QString type() const;
  bool isRequired() const;

  // Overwrites all four fields; a missing "required" reads as false.
  void fromJson(const QString& json);
  bool isEmpty() const;
  // Empties the texts; the required flag stays.
  void clear();
  QString toString() const;

private:
  friend class Local_locator_impl;
  friend class LocatorServiceInfo;
  void setName(const QString& name);
  void setAlias(const QString& alias);
  void setType(const QString& type);
  void setRequired(bool required);

  std::unique_ptr<Locator_field_info_impl> impl_;
};

} // namespace Gavlin
