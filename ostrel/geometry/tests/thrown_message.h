// The message of the exception a call throws, so that tables of failing
// calls can compare the system's texts.
#pragma once

#include "common/exception.h"

#include <functional>
#include <string>

inline std::string thrown_message(const std::function<void()>& call)
{
  try {
    call();
  } catch (const Wexo_ostrel::Common::Exception& e) {
    return e.message();
  }
  return "(nothing thrown)";
}
