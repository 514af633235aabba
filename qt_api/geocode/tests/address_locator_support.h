// The address town locator the tests open by path, as an application
// does (written by ostrel/geocoding/tests/tools/address_locator.py), and
// its table of records, the ground truth of what the locator must answer.
#pragma once

#include "test_data_dir.h"

#include <QString>
#include <QStringList>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace address_locator {

// One row of the table: six texts and a segment from (x0, y0) to (x1, y1) on which the address
// lies.
struct Record {
  QString house, prefix, name, type, city, zip;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;

  // An empty part still adds its blank, so a record without a prefix has two blanks between house
  // and name.
  QString single_line() const { return QStringList{house, prefix, name, type, city, zip}.join(QLatin1Char(' ')); }
  // Distance to the nearest point of the segment, whose ends must differ as its squared length
  // divides. Holding t within 0 to 1 keeps that point between the ends: from (0, 0) to (10, 0),
  // the point (13, 4) gives t = 1.3, held at 1, and so 5.
  double distance_to(double x, double y) const
  {
    const double dx = x1 - x0, dy = y1 - y0;
    double t = ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy);
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return std::hypot(x - (x0 + t * dx), y - (y0 + t * dy));
  }
};

inline QString data_path(const char* name) { return QStringLiteral(GEOCODING_DATA_DIR "/") + name; }

inline QString locator_path() { return data_path("address_locator.loc"); }

inline const std::vector<Record>& records()
{
  // Read at the first call and shared by later ones; a file that does not open gives an empty
  // table.
  static const std::vector<Record> table = [] {
    std::vector<Record> out;
    std::ifstream in(data_path("address_locator_records.txt").toStdString());
    for (std::string line; std::getline(in, line);) {
      std::vector<std::string> cells;
      std::stringstream cut(line);
      for (std::string cell; std::getline(cut, cell, '\t');)
        cells.push_back(cell);
      // Checked before the cells are indexed below. An empty cell inside a line counts, but one
      // after the last tab does not.
      if (cells.size() != 10)
        continue;
      Record r;
      QString* texts[] = {&r.house, &r.prefix, &r.name, &r.type, &r.city, &r.zip};
      for (int i = 0; i < 6; ++i)
        *texts[i] = QString::fromStdString(cells[i]);
      r.x0 = std::stod(cells[6]);
      r.y0 = std::stod(cells[7]);
      r.x1 = std::stod(cells[8]);
      r.y1 = std::stod(cells[9]);
      out.push_back(r);
    }
    return out;
  }();
  return table;
}

} // namespace address_locator
