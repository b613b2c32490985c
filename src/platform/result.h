// The one shape of a result that can fail: a value or an Error (the file or device
// concerned and the system's reason), and Warning, a problem that did not stop the work.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace pw {

// A failure that must reach the operator. `path` names what the sysop knows (the BBS
// file replaced, not its temporary file; "the terminal" for the terminal); `reason` is
// the system's text for it.
struct Error {
  std::string path;
  std::string reason;
};

// A problem in work that was done all the same, told to the operator beside the result.
struct Warning {
  std::string path;
  std::string reason;
};

// A value of T, or the Error that kept it from being made.
template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  const Error& error() const { return std::get<1>(state_); }

 private:
  std::variant<T, Error> state_;
};

// Success with nothing to give, or the Error.
template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error error) : error_(std::move(error)) {}

  bool ok() const { return !error_.has_value(); }
  explicit operator bool() const { return ok(); }
  const Error& error() const { return *error_; }

 private:
  std::optional<Error> error_;
};

}  // namespace pw
