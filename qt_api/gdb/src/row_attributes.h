// The attributes of a row a local query read ahead, kept as the block read
// them until the feature's attributes are asked for.
#pragma once

#include "qt_api/internal/container_graphic.h"
#include "geodatabase_helpers.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace Gavlin {

// The values from values (texts in texts), one for each of names, which
// are in the attributes' order, each once; each becomes the attribute a
// feature holds when it is asked for. One allocation holds them all.
std::unique_ptr<Container_graphic::Pending_attributes>
pending_row_attributes(std::shared_ptr<const std::vector<std::string>> names, const Read_value* values,
                       const std::string& texts);

} // namespace Gavlin
