// The private side of an attachment: the core attachment record and the
// bytes last given to it, which data() and constData() read.
#pragma once

#include <memory>
#include <vector>

#include "geodatabase/attachment.h"

#include "qt_api/object.h"

namespace Gavlin {

class Geodatabase_attachment_impl : public Object_impl {
  Q_OBJECT
public:
  explicit Geodatabase_attachment_impl(QObject* parent = nullptr)
      : Object_impl(parent), attachment(std::make_shared<Wexo_ostrel::Geodatabase::Attachment>())
  {
  }
  // A copy of the stored record and its bytes.
  Geodatabase_attachment_impl(const Wexo_ostrel::Geodatabase::Attachment& stored, QObject* parent = nullptr)
      : Object_impl(parent), attachment(std::make_shared<Wexo_ostrel::Geodatabase::Attachment>(stored)),
        data(stored.has_data() ? stored.get_data() : std::vector<unsigned char>())
  {
  }

  void set_data(std::vector<unsigned char> bytes)
  {
    attachment->set_data(bytes);
    data = std::move(bytes);
  }

  std::shared_ptr<Wexo_ostrel::Geodatabase::Attachment> attachment;
  std::vector<unsigned char> data;
};

} // namespace Gavlin
