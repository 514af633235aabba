// The base of the engine's exception families. Messages are joined and
// copied here, out of line, so that throwing sites stay small.
#include "common/exception.h"

#include "common/exception_definitions.h"

#include <utility>

namespace Wexo_ostrel {
namespace Common {

namespace {

// Holds the state behind the engine's exceptions: a message, a numeric code and a component
// number. The constructors settle the message first, through two helpers that take a null pointer
// as empty text, and then store it with the component. Copying, moving and assigning carry all
// three values together, and both assignments go through swap. The classes defined at the end
// build on this base, each with its own code and text.
std::string joined(std::string message, const char* detail)
{
  if (detail != nullptr)
    message += detail;
  return message;
}

std::string copied(const char* text)
{
  return text != nullptr ? std::string(text) : std::string();
}

} // namespace

Exception::Exception() noexcept = default;

Exception::Exception(std::string message, std::uint32_t component)
    : message_(std::move(message)), component_(component)
{
}

Exception::Exception(std::string message, const char* detail, std::uint32_t component)
    : message_(joined(std::move(message), detail)), component_(component)
{
}

Exception::Exception(const char* message, std::uint32_t component)
    : message_(copied(message)), component_(component)
{
}

// Both pointers may be null: the message then starts empty, and a null detail adds nothing. No
// separator is put between them, so "open" and "file" give "openfile".
Exception::Exception(const char* message, const char* detail, std::uint32_t component)
    : message_(joined(copied(message), detail)), component_(component)
{
}

Exception::Exception(const Exception& other)
    : std::exception(other), message_(other.message_), code_(other.code_),
      component_(other.component_)
{
}

Exception::Exception(Exception&& other) noexcept
    : std::exception(other), message_(std::move(other.message_)), code_(other.code_),
      component_(other.component_)
{
  // A moved-from string may still hold any text, so it is cleared and the source ends up empty,
  // with code 0 and the common component.
  other.message_.clear();
  other.code_ = 0;
  other.component_ = component_common;
}

Exception& Exception::operator=(const Exception& other)
{
  // The copy is made before anything here changes, so if copying the string throws, this object
  // keeps its old values. Assigning an object to itself works too.
  Exception copy(other);
  swap(copy);
  return *this;
}

Exception& Exception::operator=(Exception&& other) noexcept
{
  // Unlike the move constructor, this leaves the source holding the old values of this object
  // rather than empty ones.
  swap(other);
  return *this;
}

Exception::~Exception() = default;

void Exception::swap(Exception& other) noexcept
{
  message_.swap(other.message_);
  std::swap(code_, other.code_);
  std::swap(component_, other.component_);
}

const char* Exception::what() const noexcept
{
  // A fixed text, so nothing can throw here; the message given to the constructor is not part of
  // it.
  return "Exception";
}

std::int32_t Exception::code() const noexcept
{
  return code_;
}

// Class, base, code and text, in that order. The codes 1 to 20 are used once each, and a new class
// needs one of its own.
OSTREL_DEFINE_EXCEPTION_WITH_CODE(Null_ptr_exception, Exception, 1, "Null pointer")
OSTREL_DEFINE_EXCEPTION_WITH_CODE(Null_value_exception, Exception, 2, "Null value")
OSTREL_DEFINE_EXCEPTION_WITH_CODE(Invalid_argument_exception, Exception, 3, "Invalid argument")
OSTREL_DEFINE_EXCEPTION_WITH_CODE(Not_implemented_exception, Exception, 4, "Not implemented")
OSTREL_DEFINE_EXCEPTION_WITH_CODE(Out_of_range_exception, Exception, 5, "Out of range")
OSTREL_DEFINE_EXCEPTION_WITH_CODE(Invalid_access_exception, Exception, 6, "Invalid access range")
OSTREL_DEFINE_EXCEPTION_WITH_CODE(Illegal_state_exception, Exception, 7, "Illegal state")
OSTREL_DEFINE_EXCEPTION_WITH_CODE(Not_found_exception, Exception, 8, "Not found")
OSTREL_DEFINE_EXCEPTION_WITH_CODE(Exists_exception, Exception, 9, "Exists")
OSTREL_DEFINE_EXCEPTION_WITH_CODE(Timeout_exception, Exception, 10, "Timeout")
OSTREL_DEFINE_EXCEPTION_WITH_CODE(Regular_expression_exception, Exception, 11,
                                  "Error in regular expression")
OSTREL_DEFINE_EXCEPTION_WITH_CODE(Property_not_supported_exception, Exception, 12,
                                  "Property not supported")
OSTREL_DEFINE_EXCEPTION_WITH_CODE(No_permission_exception, Exception, 13, "No permission")
OSTREL_DEFINE_EXCEPTION_WITH_CODE(File_exception, Exception, 14, "File exception")
OSTREL_DEFINE_EXCEPTION_WITH_CODE(File_not_found_exception, Exception, 15, "File not found")
OSTREL_DEFINE_EXCEPTION_WITH_CODE(Invalid_call_exception, Exception, 16,
                                  "Can not call this method in this context")
OSTREL_DEFINE_EXCEPTION_WITH_CODE(IO_exception, Exception, 17, "IO error exception")
OSTREL_DEFINE_EXCEPTION_WITH_CODE(User_cancelled_exception, Exception, 18,
                                  "User cancelled exception")
OSTREL_DEFINE_EXCEPTION_WITH_CODE(Internal_error_exception, Exception, 19,
                                  "Internal error exception")
OSTREL_DEFINE_EXCEPTION_WITH_CODE(Conversion_failed_exception, Exception, 20,
                                  "Conversion failed exception")

} // namespace Common
} // namespace Wexo_ostrel
