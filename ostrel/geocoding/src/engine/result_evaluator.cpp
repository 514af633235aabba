// The evaluator's row exists before its value, so the value never sees a
// missing host; the value goes first on destruction for the same reason.
#include "engine/result_evaluator.h"

namespace Wexo_ostrel {
namespace Geocoding {

Result_evaluator::Result_evaluator(std::string address_type, Virtual_value* value,
                                   Candidate_formatter* formatter)
    : address_type_(std::move(address_type)), row_(std::make_unique<Virtual_row_impl>()),
      value_(value), properties_(std::make_shared<Parser_property_set>()), formatter_(formatter)
{
  row_->set_data(nullptr, properties_.get());
  if (value_)
    value_->set_host(row_.get());
}

Result_evaluator::~Result_evaluator()
{
  value_.reset();
}

} // namespace Geocoding
} // namespace Wexo_ostrel
