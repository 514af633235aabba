// A geocode's reply walked once with the pull parser: each candidate's
// members go straight into its result, so that no variant map of the
// reply, of each candidate and of its attributes is built and read again.
// Every step stops where the variant reader would (the same depth limits,
// a later member of a name replacing an earlier one), so that a reply this
// reader takes gives exactly the results its variant map gives.
#include "candidates_reply_reader.h"

#include "geocode_result_members.h"
#include "name_texts.h"

#include "qt_api/internal/json_walk.h"
#include "qt_api/json_conversion.h"
#include "qt_api/locator_geocode_result.h"
#include "qt_api/service_text.h"

#include <memory>
#include <utility>
#include <vector>

namespace Gavlin {

using Wexo_ostrel::Common::JSON_parser;
using namespace std::string_view_literals;

namespace {

// Depths of the containers as the variant reader counts them.
constexpr int reply_depth = 1;
constexpr int list_depth = 2;
constexpr int candidate_depth = 3;
constexpr int member_object_depth = 4;

// The value the parser stands on, in a container at depth, as text: what
// the variant reader's value gives with toString().
bool any_value_text(JSON_parser& parser, int depth, QString& text)
{
  if (parser.current_token() == JSON_parser::value_string) {
    text = json_text(parser);
    return true;
  }
  QVariant value;
  if (!json_value_to_variant(parser, value, depth))
    return false;
  text = value.toString();
  return true;
}

bool is_number_token(JSON_parser::JSON_token token)
{
  return token == JSON_parser::value_int32 || token == JSON_parser::value_int64 || token == JSON_parser::value_double;
}

// A number token as its variant gives it with toDouble().
double number_value(const JSON_parser& parser)
{
  switch (parser.current_token()) {
  case JSON_parser::value_int32:
    return static_cast<double>(static_cast<int>(parser.current_int32_value()));
  case JSON_parser::value_int64:
    return static_cast<double>(static_cast<qlonglong>(parser.current_int64_value()));
  default:
    return parser.current_double_value();
  }
}

// Attribute names repeat from candidate to candidate, and so do many of
// their values ("Loc_name", a status, a town): the texts of the names met
// in this reply, and of each name's last string value, are shared rather
// than made again. Value views point into the parser's text, which
// outlives them.
class Attribute_texts {
public:
  const QString& name_text(std::string_view name)
  {
    last_ = &names_.entry(name);
    return last_->text;
  }

  // The value the parser stands on, of the name given last.
  bool value_text(JSON_parser& parser, QString& text)
  {
    std::string_view view;
    if (parser.current_token() != JSON_parser::value_string || !parser.current_string_view(view))
      return any_value_text(parser, member_object_depth, text);
    Last_value& last = last_->extra;
    if (!last.held || last.view != view) {
      last.view = view;
      last.text = json_text(view);
      last.held = true;
    }
    text = last.text;
    return true;
  }

private:
  struct Last_value {
    std::string_view view;
    QString text;
    bool held = false;
  };
  Name_texts<Last_value> names_;
  Name_texts<Last_value>::Entry* last_ = nullptr; // held until the next name
};

// A candidate's "location" object, whose start the parser has just read:
// a pair of numbers "x" and "y" and nothing else is read in place; any
// other object is read again from its start as the variant reader reads it.
bool read_location(JSON_parser& parser, std::optional<Point>& location)
{
  location.reset();
  parser.push_position();
  double x = 0;
  double y = 0;
  int members = 0;
  bool has_x = false;
  bool has_y = false;
  bool plain = true;
  const bool whole = read_json_members(parser, [&](std::string_view name) {
    ++members;
    const bool is_x = name == "x"sv;
    if (!plain || members > 2 || (!is_x && name != "y"sv) || (is_x ? has_x : has_y) ||
        !is_number_token(parser.current_token())) {
      plain = false;
      return false;
    }
    (is_x ? x : y) = number_value(parser);
    (is_x ? has_x : has_y) = true;
    return true;
  });
  if (whole && plain && has_x && has_y) {
    parser.drop_position();
    location.emplace(x, y);
    return true;
  }
  parser.pop_position();
  QVariant value;
  if (!json_value_to_variant(parser, value, candidate_depth))
    return false;
  if (value.userType() == QMetaType::QVariantMap) {
    const auto* object = static_cast<const QVariantMap*>(value.constData());
    if (!object->isEmpty())
      location = candidate_point(*object);
  }
  return true;
}

// A candidate's "attributes" value, whose first token the parser has just
// read: an object's members as texts, anything else as no attributes.
bool read_attributes(JSON_parser& parser, Attribute_texts& texts, QMap<QString, QString>& attributes)
{
  attributes.clear();
  if (parser.current_token() != JSON_parser::start_object) {
    QVariant ignored;
    return json_value_to_variant(parser, ignored, candidate_depth);
  }
  QString last_key; // the greatest key in the map
  return read_json_members(parser, [&](std::string_view name) {
    const QString& key = texts.name_text(name);
    QString text;
    if (!texts.value_text(parser, text))
      return false;
    // Services write the attributes in key order mostly: the end is then
    // the place, found without a search from the root. A later duplicate
    // replaces the earlier value.
    if (attributes.isEmpty() || last_key < key) {
      attributes.insert(attributes.cend(), key, text);
      last_key = key;
    } else {
      attributes.insert(key, text);
    }
    return true;
  });
}

// A candidate object whose start the parser has just read; `members` counts
// the members read.
bool read_candidate(JSON_parser& parser, Attribute_texts& texts, Geocode_result_members& candidate, int& members)
{
  return read_json_members(parser, [&](std::string_view name) {
    ++members;
    if (name == "address"sv)
      return any_value_text(parser, candidate_depth, candidate.address.emplace());
    if (name == "location"sv) {
      if (parser.current_token() == JSON_parser::start_object)
        return read_location(parser, candidate.location);
      candidate.location.reset();
    } else if (name == "score"sv) {
      QVariant score;
      if (!json_value_to_variant(parser, score, candidate_depth))
        return false;
      candidate.score = variant_to_int(score);
      return true;
    } else if (name == "attributes"sv) {
      return read_attributes(parser, texts, candidate.attributes.emplace());
    } else if (name == "name"sv) {
      return any_value_text(parser, candidate_depth, candidate.name.emplace());
    }
    return read_json_slot(parser, name, candidate_depth,
                          {{"extent"sv, &candidate.extent},
                           {"feature"sv, &candidate.feature},
                           {"spatialReference"sv, &candidate.spatial_reference}});
  });
}

} // namespace

Candidates_reply_reader::~Candidates_reply_reader() { drop_results_(); }

void Candidates_reply_reader::drop_results_()
{
  qDeleteAll(results_);
  results_.clear();
  reference_.clear();
  read_ = false;
}

bool Candidates_reply_reader::read(const QByteArray& body)
{
  drop_results_();
  int members = 0;
  if (!read_utf8_(service_utf8_of(body), members))
    return false;
  body_ = body;
  read_ = true;
  return members > 0;
}

bool Candidates_reply_reader::take(const QByteArray& bytes, QList<LocatorGeocodeResult*>& results,
                                   QVariantMap& spatial_reference)
{
  if (!read_ || body_ != bytes) {
    drop_results_();
    int members = 0;
    if (!read_utf8_(service_utf8_of(bytes), members))
      return false;
  }
  results = std::move(results_);
  results_.clear();
  spatial_reference = std::move(reference_);
  drop_results_();
  return true;
}

bool Candidates_reply_reader::read_utf8_(std::string utf8, int& members)
{
  QVariant reference;
  try {
    JSON_parser parser(std::move(utf8));
    if (parser.next_token() != JSON_parser::start_object)
      return false;
    Attribute_texts texts;
    const bool read = read_json_members(parser, [&](std::string_view name) {
      ++members;
      if (name == "error"sv)
        return false;
      if (name != list_name_)
        return read_json_slot(parser, name, reply_depth, {{"spatialReference"sv, &reference}});
      // A later list replaces an earlier one, and one that is no array
      // gives no results.
      qDeleteAll(results_);
      results_.clear();
      if (parser.current_token() != JSON_parser::start_array) {
        QVariant ignored;
        return json_value_to_variant(parser, ignored, reply_depth);
      }
      return read_json_elements(parser, [&] {
        if (parser.current_token() != JSON_parser::start_object) {
          QVariant ignored;
          return json_value_to_variant(parser, ignored, list_depth);
        }
        Geocode_result_members candidate;
        int candidate_members = 0;
        if (!read_candidate(parser, texts, candidate, candidate_members))
          return false;
        // An empty object makes no result.
        if (candidate_members > 0) {
          auto result = std::make_unique<LocatorGeocodeResult>(nullptr);
          result->read_members(candidate);
          results_.append(result.release());
        }
        return true;
      });
    });
    if (!read) {
      drop_results_();
      return false;
    }
  } catch (...) {
    drop_results_();
    return false;
  }
  reference_ = reference.toMap();
  return true;
}

} // namespace Gavlin
