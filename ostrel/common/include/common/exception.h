// Base class of the core engine's exceptions and the general family.
//
// One class stands for one condition. Each object carries the thrower's
// message, a code fixed by its class and the number of the module that threw
// it. what() returns the class's fixed text, never the message; handlers that
// want the thrower's words read message().
#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace Wexo_ostrel {
namespace Common {

// Module numbers passed as the component argument of every constructor.
enum Component : std::uint32_t {
  component_label_properties = 0,
  component_common = 4,
  component_geocoding = 5,
  component_geodatabase = 6,
  component_geometry = 7,
  component_hal = 8,
  component_labeling = 10,
  component_map_renderer = 11
};

class Exception : public std::exception {
public:
  Exception(std::string message, std::uint32_t component);
  // The message is followed directly by the detail, without a separator.
  Exception(std::string message, const char* detail, std::uint32_t component);
  Exception(const char* message, std::uint32_t component);
  Exception(const char* message, const char* detail, std::uint32_t component);

  Exception(const Exception& other);
  // The source is left with an empty message, code 0 and component 4.
  Exception(Exception&& other) noexcept;
  Exception& operator=(const Exception& other);
  // Target and source exchange their values.
  Exception& operator=(Exception&& other) noexcept;
  ~Exception() override;

  const char* what() const noexcept override;
  virtual std::int32_t code() const noexcept;

  const char* message() const noexcept { return message_.c_str(); }
  std::uint32_t component() const noexcept { return component_; }

  void swap(Exception& other) noexcept;

protected:
  // For classes that establish their own code and component number.
  Exception() noexcept;
  void set_code_(std::int32_t code) noexcept { code_ = code; }
  std::int32_t stored_code_() const noexcept { return code_; }

private:
  std::string message_;
  std::int32_t code_ = 0;
  std::uint32_t component_ = component_common;
};

// Declares a class of a family: the four constructors of the base, its fixed
// what() text and, where the family reports it per class, its own code().
#define OSTREL_DECLARE_EXCEPTION_CONSTRUCTORS_(Name)                                               \
  Name(std::string message, std::uint32_t component);                                              \
  Name(std::string message, const char* detail, std::uint32_t component);                          \
  Name(const char* message, std::uint32_t component);                                              \
  Name(const char* message, const char* detail, std::uint32_t component);

#define OSTREL_DECLARE_EXCEPTION_WITH_CODE(Name, Base)                                             \
  class Name : public Base {                                                                       \
  public:                                                                                          \
    OSTREL_DECLARE_EXCEPTION_CONSTRUCTORS_(Name)                                                   \
    const char* what() const noexcept override;                                                    \
    std::int32_t code() const noexcept override;                                                   \
  };

OSTREL_DECLARE_EXCEPTION_WITH_CODE(Null_ptr_exception, Exception)
OSTREL_DECLARE_EXCEPTION_WITH_CODE(Null_value_exception, Exception)
OSTREL_DECLARE_EXCEPTION_WITH_CODE(Invalid_argument_exception, Exception)
OSTREL_DECLARE_EXCEPTION_WITH_CODE(Not_implemented_exception, Exception)
OSTREL_DECLARE_EXCEPTION_WITH_CODE(Out_of_range_exception, Exception)
OSTREL_DECLARE_EXCEPTION_WITH_CODE(Invalid_access_exception, Exception)
OSTREL_DECLARE_EXCEPTION_WITH_CODE(Illegal_state_exception, Exception)
OSTREL_DECLARE_EXCEPTION_WITH_CODE(Not_found_exception, Exception)
OSTREL_DECLARE_EXCEPTION_WITH_CODE(Exists_exception, Exception)
OSTREL_DECLARE_EXCEPTION_WITH_CODE(Timeout_exception, Exception)
OSTREL_DECLARE_EXCEPTION_WITH_CODE(Regular_expression_exception, Exception)
OSTREL_DECLARE_EXCEPTION_WITH_CODE(Property_not_supported_exception, Exception)
OSTREL_DECLARE_EXCEPTION_WITH_CODE(No_permission_exception, Exception)
OSTREL_DECLARE_EXCEPTION_WITH_CODE(File_exception, Exception)
// Not a kind of File_exception: a handler for one does not catch the other.
OSTREL_DECLARE_EXCEPTION_WITH_CODE(File_not_found_exception, Exception)
OSTREL_DECLARE_EXCEPTION_WITH_CODE(Invalid_call_exception, Exception)
OSTREL_DECLARE_EXCEPTION_WITH_CODE(IO_exception, Exception)
OSTREL_DECLARE_EXCEPTION_WITH_CODE(User_cancelled_exception, Exception)
OSTREL_DECLARE_EXCEPTION_WITH_CODE(Internal_error_exception, Exception)
OSTREL_DECLARE_EXCEPTION_WITH_CODE(Conversion_failed_exception, Exception)

} // namespace Common
} // namespace Wexo_ostrel
