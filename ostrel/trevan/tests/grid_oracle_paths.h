// The least paths Boost.Graph and networkx found between junction pairs of
// the generated 60 x 60 grid (data/grid60_paths.csv, grid60_networkx.csv;
// see data/README.md), read by the search and solve tests.
#pragma once

#include "test_data_dir.h"

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace route_test {

struct Expected_path {
  std::int64_t from = 0, to = 0;
  double key = -1.0, cost = -1.0;
  // The path did not depend on the order of the oracle's adjacency lists.
  bool unique = false;
  std::vector<std::int64_t> edges;
};

inline std::vector<Expected_path> read_paths(const std::string& file)
{
  std::ifstream in(std::string(GAVLIN_TEST_DATA_DIR) + "/" + file);
  std::vector<Expected_path> paths;
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    std::stringstream s(line);
    for (std::string field; std::getline(s, field, ',');)
      fields.push_back(field);
    Expected_path p;
    p.from = std::stoll(fields.at(0));
    p.to = std::stoll(fields.at(1));
    p.key = std::stod(fields.at(2));
    if (fields.size() > 3) {
      p.cost = std::stod(fields.at(3));
      p.unique = fields.at(4) == "1";
      std::stringstream eids(fields.size() > 5 ? fields[5] : "");
      for (std::int64_t eid; eids >> eid;)
        p.edges.push_back(eid);
    }
    paths.push_back(p);
  }
  return paths;
}

} // namespace route_test
