// Writes grid_reference_cases.txt: random WGS 84 points with their GARS
// (30-minute cell, quadrant and keypad: precision 2) and GEOREF texts
// (precision 2: minutes to 0.1) as GeographicLib's GARS and Georef classes
// write them, for the coordinate conversion tests. The tests read the file
// only; GeographicLib is needed just to remake it:
//
//   g++ -O2 make_grid_reference_cases.cpp -lGeographicLib -o /tmp/grid_refs
//   /tmp/grid_refs > grid_reference_cases.txt
//
// Rows: lon lat;gars;georef
#include <GeographicLib/GARS.hpp>
#include <GeographicLib/Georef.hpp>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>

int main()
{
  std::mt19937 random(143);
  std::uniform_real_distribution<double> lon(-179.9, 179.9), lat(-89.9, 89.9);
  for (int i = 0; i < 40; ++i) {
    const double x = std::round(lon(random) * 1e6) / 1e6, y = std::round(lat(random) * 1e6) / 1e6;
    std::string gars, georef;
    GeographicLib::GARS::Forward(y, x, 2, gars);
    GeographicLib::Georef::Forward(y, x, 2, georef);
    std::printf("%.6f %.6f;%s;%s\n", x, y, gars.c_str(), georef.c_str());
  }
  return 0;
}
