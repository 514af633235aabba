// A solve answer as the result readers take it. Read from the answer's
// text, it is walked once with the pull parser: the directions go straight
// into routes and their direction records, each feature set is written out
// for the feature-set reader as the variant writer would write the variants
// read from it, and only the small members (messages and the rest) become
// variants. A route answer with directions runs to megabytes, and a variant
// tree of the whole answer, copied into records afterwards, cost more than
// the parse. An answer already parsed into variants (the online tasks read
// the error check's map) is taken as it is and gives the same records.
// The online route task reads its answer's bytes straight through it.
#pragma once

#include "qt_api/route.h"

#include <QHash>
#include <QString>
#include <QVariantMap>

#include <string>

namespace Gavlin {

struct Solve_answer {
  Solve_answer() = default;
  explicit Solve_answer(QVariantMap variants) : members(std::move(variants)) {}

  // "directions" grouped by route id, a later entry of an id replacing an
  // earlier one.
  QHash<int, Route> routes_by_id() const;

  // The members held as variants: all of an answer parsed into variants,
  // the members not read otherwise of an answer read from text.
  QVariantMap members;
  // Feature-set objects read from text, by member name.
  QHash<QString, QString> feature_sets;
  // Whether "directions" was read from text into directions.
  bool directions_read = false;
  QHash<int, Route> directions;
  // The text was a JSON object read to its end, as json_to_variant_map
  // reports it: false for text that is no object, stops part way or nests
  // too deep.
  bool object = false;
};

// As json_to_variant_map reads the text: the last member of a name counts,
// members read before the text stops being readable (nested too deep) stay,
// and text that is no JSON object reads as an empty answer.
Solve_answer read_solve_answer(const QString& json);
// The same from the answer's UTF-8 bytes, as a reply holds them.
Solve_answer read_solve_answer(std::string utf8);

} // namespace Gavlin
