// A caller's reading of a service answer, done by the exchange itself when
// the answer arrives: the walk that reads the caller's results also shows
// that the answer is a plain result, which the exchange would otherwise
// find out by walking the text once more for an "error" member.
#pragma once

#include <QByteArray>

namespace Gavlin {

class Answer_reader {
public:
  virtual ~Answer_reader() = default;
  // Reads the bytes of an answer that came with no network error. True
  // only when their UTF-8 form (service_utf8_of) read whole with the pull
  // parser as an object of at least one member and none named "error":
  // the answer classifies as a normal result then. An exchange may hand
  // over several answers (sign-in steps); the caller's results are those
  // of the answer the exchange ends with, if this reader read it.
  virtual bool read(const QByteArray& body) = 0;
};

} // namespace Gavlin
