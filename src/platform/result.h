// The one shape of a result that can fail: a value or an Error (what kind of failure,
// the file or device concerned and the system's reason), and Warning, a problem that did
// not stop the work.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace pw {

// What a failure of the system was, for callers that act on it (a file that is not
// there is told apart from one that is there but cannot be read).
enum class ErrorKind {
  kOther,
  kNotFound,       // no such file: nothing of that name, or its path does not lead there
  kAccessRefused,  // the system's permissions (or a read-only disk) refuse it
  kNoSpace,        // the disk or the user's quota is full
  kInUse,          // another program holds the file
  kIsDirectory,    // a directory where a file was wanted
  kNotRegular,     // a FIFO, a device or a socket where a file was wanted
  kNotDirectory,   // a file where a directory was wanted
  kNoDescriptors,  // the process (or the system) has no more files it may open
};

// A failure that must reach the operator. `path` names what the sysop knows (the BBS
// file replaced, not its temporary file; "the terminal" for the terminal); `reason` is
// the system's text for it; `kind` is set by the file-system layer from the system's
// own error code, and is `other` where no such code stands behind the failure.
struct Error {
  std::string path;
  std::string reason;
  ErrorKind kind = ErrorKind::kOther;
};

// A problem in work that was done all the same, told to the operator beside the result:
// the file it concerns and what went wrong. Nothing decides on a warning, so it has no
// kind; warningOf makes one from the Error that the work went on without.
struct Warning {
  std::string path;
  std::string reason;
};

// The warning told when the work went on past `error`.
inline Warning warningOf(Error error) {
  return Warning{std::move(error.path), std::move(error.reason)};
}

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
