// Definitions for the source files of exception families. A module that
// declares a family with OSTREL_DECLARE_EXCEPTION_WITH_CODE (exception.h)
// defines it in one source file with OSTREL_DEFINE_EXCEPTION_WITH_CODE:
//
//   OSTREL_DEFINE_EXCEPTION_WITH_CODE(Name, Base, 2001, "fixed text")
#pragma once

#include "common/exception.h"

#include <utility>

// The four constructors of a family class: build the base from the same
// arguments, then store the class's code.
#define OSTREL_DEFINE_EXCEPTION_CONSTRUCTORS_(Name, Base, Code)                                    \
  Name::Name(std::string message, std::uint32_t component) : Base(std::move(message), component)   \
  {                                                                                                \
    set_code_(Code);                                                                               \
  }                                                                                                \
  Name::Name(std::string message, const char* detail, std::uint32_t component)                     \
      : Base(std::move(message), detail, component)                                                \
  {                                                                                                \
    set_code_(Code);                                                                               \
  }                                                                                                \
  Name::Name(const char* message, std::uint32_t component) : Base(message, component)              \
  {                                                                                                \
    set_code_(Code);                                                                               \
  }                                                                                                \
  Name::Name(const char* message, const char* detail, std::uint32_t component)                     \
      : Base(message, detail, component)                                                           \
  {                                                                                                \
    set_code_(Code);                                                                               \
  }

// Must be used in the namespace of the class, and in one source file, since the definitions are
// not inline. Base's constructor runs first and may store its own code; the class's set_code_ runs
// after it, so the most derived class wins: with 2001, code() returns 2001 whatever Base stored.
// code() reads the stored value, not the macro's argument, so an object that was moved from
// reports 0. Text is returned as a bare pointer and so has to be a literal or other static
// storage. The class must declare both what() and code(), or the definitions do not compile.
#define OSTREL_DEFINE_EXCEPTION_WITH_CODE(Name, Base, Code, Text)                                  \
  OSTREL_DEFINE_EXCEPTION_CONSTRUCTORS_(Name, Base, Code)                                          \
  const char* Name::what() const noexcept                                                          \
  {                                                                                                \
    return Text;                                                                                   \
  }                                                                                                \
  std::int32_t Name::code() const noexcept                                                         \
  {                                                                                                \
    return stored_code_();                                                                         \
  }
