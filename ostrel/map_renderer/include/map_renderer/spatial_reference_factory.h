// One door for creating spatial references, so that creations from all
// threads are serialised by one process-wide mutex.
#pragma once

#include <memory>

#include "common/mutex.h"
#include "map_renderer/spatial_reference.h"

namespace Wexo_ostrel {
namespace Map_renderer {

class Spatial_reference_factory {
public:
  Spatial_reference_factory() = delete;

  // Null for a negative ID, without taking the mutex.
  static std::shared_ptr<Spatial_reference> create(int wkid);
  // Null for a null text, without taking the mutex.
  static std::shared_ptr<Spatial_reference> create(const char* text);

  // Installs what builds the references in place of the geometry engine
  // (null uninstalls). With nothing installed the references are the
  // geometry engine's (as_map_spatial_reference), its failures thrown as
  // they come.
  static void set_source(std::shared_ptr<Spatial_reference_source> source);
  // Installs it only while none is installed, in one step under the mutex;
  // whether it did.
  static bool set_source_if_none(std::shared_ptr<Spatial_reference_source> source);

  static Common::Mutex m_mutex;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
