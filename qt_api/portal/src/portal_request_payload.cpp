// Reading the multipart body part after part.
#include "portal_request_payload.h"

namespace Gavlin {

// Unbuffered, so that what was read from the parts is what the reader got
// and pos() counts it.
Portal_request_payload::Portal_request_payload() { QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered); }

Portal_request_payload::~Portal_request_payload() { clear_parts(); }

bool Portal_request_payload::append_bytes(const QByteArray& bytes)
{
  auto* copy = new QByteArray(bytes);
  auto* buffer = new QBuffer(copy);
  buffer->open(QIODevice::ReadOnly);
  byte_arrays_.append(copy);
  buffers_.append(buffer);
  parts_.append(buffer);
  owned_.append(true);
  owned_size_ += copy->size();
  emit readyRead();
  return true;
}

bool Portal_request_payload::append_device(QIODevice* device)
{
  parts_.append(device);
  owned_.append(false);
  emit readyRead();
  return true;
}

bool Portal_request_payload::append_file(const QString& path)
{
  auto* file = new QFile(path);
  if (!file->open(QIODevice::ReadOnly)) {
    delete file;
    return false;
  }
  files_.append(file);
  parts_.append(file);
  owned_.append(true);
  owned_size_ += file->size();
  emit readyRead();
  return true;
}

void Portal_request_payload::clear_parts()
{
  qDeleteAll(buffers_);
  qDeleteAll(byte_arrays_);
  qDeleteAll(files_);
  buffers_.clear();
  byte_arrays_.clear();
  files_.clear();
  parts_.clear();
  owned_.clear();
  owned_size_ = 0;
  current_ = 0;
  delivered_ = 0;
}

qint64 Portal_request_payload::size() const
{
  qint64 total = owned_size_;
  for (int index = 0; index < parts_.size(); ++index) {
    if (!owned_[index])
      total += parts_[index]->size();
  }
  return total;
}

bool Portal_request_payload::seek(qint64 position)
{
  if (position != 0)
    return false;
  for (QIODevice* part : parts_) {
    if (!part->reset())
      return false;
  }
  current_ = 0;
  delivered_ = 0;
  return QIODevice::seek(0);
}

qint64 Portal_request_payload::readData(char* data, qint64 max)
{
  qint64 result = 0;
  while (max > 0 && current_ < parts_.size()) {
    const int index = static_cast<int>(current_);
    QIODevice* part = parts_[index];
    const qint64 wanted = max;
    const qint64 read = part->read(data, wanted);
    if (read <= 0) {
      // A part that gives nothing now (at its end, failed, or a sequential
      // device not yet ready) is passed: waiting here would stall the
      // network thread, and an empty read must not spin.
      ++current_;
      continue;
    }
    result += read;
    delivered_ += read;
    data += read;
    max -= read;
    // A buffer or file that gave less than asked is at its end; a caller's
    // device says so itself.
    if (owned_[index] ? read < wanted : part->atEnd())
      ++current_;
  }
  emit on_read_data();
  return result;
}

} // namespace Gavlin
