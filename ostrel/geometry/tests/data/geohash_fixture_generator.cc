// Writes geohash_cells.csv: geohashes and their cells for seeded random
// points, from GeographicLib's Geohash class (an independent reference).
// Build and run: g++ -std=c++17 geohash_fixture_generator.cc -lGeographicLib -o /tmp/gen &&
// /tmp/gen > geohash_cells.csv
#include <GeographicLib/Geohash.hpp>

#include <cstdio>
#include <random>
#include <string>

int main()
{
  std::mt19937_64 rng(20261219);
  std::uniform_real_distribution<double> lon(-180.0, 180.0), lat(-90.0, 90.0);
  std::uniform_int_distribution<int> len(1, 18);
  std::printf("# made by: g++ -std=c++17 geohash_fixture_generator.cc -lGeographicLib -o /tmp/gen "
              "&& /tmp/gen\n");
  std::printf("lon,lat,length,geohash,xmin,ymin,xmax,ymax\n");
  for (int i = 0; i < 40; i++) {
    const double x = lon(rng), y = lat(rng);
    const int n = len(rng);
    std::string hash;
    GeographicLib::Geohash::Forward(y, x, n, hash);
    double clat, clon;
    int back;
    GeographicLib::Geohash::Reverse(hash, clat, clon, back, true);
    const double half_lat = GeographicLib::Geohash::LatitudeResolution(n) / 2;
    const double half_lon = GeographicLib::Geohash::LongitudeResolution(n) / 2;
    std::printf("%.17g,%.17g,%d,%s,%.17g,%.17g,%.17g,%.17g\n", x, y, n, hash.c_str(),
                clon - half_lon, clat - half_lat, clon + half_lon, clat + half_lat);
  }
}
