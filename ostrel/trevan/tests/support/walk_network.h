// Walks_ND's definition and its source features, written from the
// description the network writer leaves beside a network's index files
// (network_index_writer.py walks / walkgrid), so that the directions tests
// and the directions benchmark store the same drawn network the same way.
// Plain functions, without the test framework: the benchmark links them
// too.
#pragma once

#include "geodatabase/database.h"
#include "geodatabase/transportation_network_definition.h"

#include <memory>
#include <string>

namespace generated_networks {

using Definition = Wexo_ostrel::Geodatabase::Transportation_network_definition;

// Walks_ND's definition: its two sources, five attributes, time zones
// from the city's TimeZones table and directions reading NAME (lines and
// points; the lines' STREET holds the name's base, without its street
// type) and BUILDING (the lines' admin area), Meters as the length and
// RoadClass as the road class.
Definition walks_definition(const std::string& name = "Walks_ND");

// Creates the tables Walk_lines and Walk_points in the database and
// stores in them the edges and junctions of the network description
// (Walks_ND.json or any network the writer makes with Walks_ND's
// attributes): real geometry in Web Mercator metres with z, names and
// levels; rows in one transaction.
void store_walk_sources(std::shared_ptr<Wexo_ostrel::Geodatabase::Database> db,
                        const std::string& description_path);

} // namespace generated_networks
