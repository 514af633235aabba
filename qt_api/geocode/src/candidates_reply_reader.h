// The results of a candidates or locations reply read straight from its
// text with the pull parser, without the variant map of the whole reply.
// It reads exactly what a result would read from that map; a reply it does
// not read whole (text the variant reader would stop on, or an "error"
// member) is left to the variant readers, whose answer for such replies
// stays the one it has always been. Given to the exchange, it reads the
// answer as it arrives, in the walk that also shows the answer holds no
// error.
#pragma once

#include "qt_api/internal/answer_reader.h"

#include <QList>
#include <QVariantMap>

#include <string>
#include <string_view>

namespace Gavlin {

class LocatorGeocodeResult;

class Candidates_reply_reader : public Answer_reader {
public:
  // Reads the array member list_name of replies.
  explicit Candidates_reply_reader(std::string_view list_name) : list_name_(list_name) {}
  ~Candidates_reply_reader() override;
  Candidates_reply_reader(const Candidates_reply_reader&) = delete;
  Candidates_reply_reader& operator=(const Candidates_reply_reader&) = delete;

  bool read(const QByteArray& body) override;

  // The results of the reply of these bytes, new and parentless, and its
  // "spatialReference" as a variant map: those of the answer read last
  // when it had these bytes, else read now. False, with nothing handed
  // over, when the reply must go the variant way.
  bool take(const QByteArray& bytes, QList<LocatorGeocodeResult*>& results, QVariantMap& spatial_reference);

private:
  // False when the reply must go the variant way; members counts the
  // reply's own members.
  bool read_utf8_(std::string utf8, int& members);
  void drop_results_();

  std::string_view list_name_;
  bool read_ = false; // results_ and reference_ are those of body_
  QByteArray body_;
  QList<LocatorGeocodeResult*> results_;
  QVariantMap reference_;
};

} // namespace Gavlin
