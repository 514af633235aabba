// A locator as the local-server program's geocode services serve it: opened
// with the project's geocoding engine from what the create form names, it
// answers the service description ("?f=json") and "findAddressCandidates"
// in the shapes the API's online locator reads. A data file that names no
// locator (not a description file, no such locator in its folder, or one the
// engine cannot open) gives no locator, and its service keeps the program's
// fixed description.
#pragma once

#include <QJsonObject>
#include <QString>

#include <functional>
#include <memory>

namespace Wexo_ostrel {
namespace Geocoding {
class Geocoder;
} // namespace Geocoding
} // namespace Wexo_ostrel

namespace Local_server_program {

class Locator_file {
public:
  // The locator is file_path itself when that is a locator description file
  // (".loc"), else "<locator_name>.loc" in the folder file_path names. The
  // locator name is taken only as a plain file name: one that holds a path
  // separator or starts with "." names no locator. Null when no locator
  // opens.
  static std::shared_ptr<Locator_file> open(const QString& file_path, const QString& locator_name);

  // The description of the service named name: address fields, candidate
  // fields, single-line address field and spatial reference.
  QJsonObject description(const QString& name) const;

  // item gives a request item's decoded value (empty when absent). The
  // address is the single-line field's item ("SingleLine", or the field's
  // own name) when there is one, else the address fields' items; "outFields"
  // ("*" or a comma list) and "maxLocations" (all when not a positive
  // number) shape the answer. "outSR" (a well-known id, or a reference's
  // JSON with "wkid" or "wkt") is the reference the locations are projected
  // into and the answer names; without it they stay in the locator's own.
  // An "outSR" the engine does not know, and engine failures, answer a JSON
  // error.
  QJsonObject find_address_candidates(const std::function<QString(const QString&)>& item) const;

private:
  explicit Locator_file(std::shared_ptr<Wexo_ostrel::Geocoding::Geocoder> geocoder);

  std::shared_ptr<Wexo_ostrel::Geocoding::Geocoder> geocoder_;
};

} // namespace Local_server_program
