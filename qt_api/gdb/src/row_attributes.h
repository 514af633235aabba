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

// A graphic record of shape with pending attributes: the values from
// values (texts in texts), one for each of names, which are in the
// attributes' order, each once; each becomes the attribute a feature holds
// when it is asked for. The record's own allocation holds them all.
std::shared_ptr<Container_graphic> graphic_of_row(std::shared_ptr<const std::vector<std::string>> names,
                                                  const Read_value* values, const std::string& texts,
                                                  std::shared_ptr<Wexo_ostrel::Geometry::Geometry> shape);
// The same, its shape a new two-dimensional point at (x, y), made in the
// record's allocation as well.
std::shared_ptr<Container_graphic> graphic_of_point_row(std::shared_ptr<const std::vector<std::string>> names,
                                                        const Read_value* values, const std::string& texts, double x,
                                                        double y);

} // namespace Gavlin
