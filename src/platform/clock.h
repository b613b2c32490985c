// The steady clock of every wait: a deadline a number of milliseconds away (or none),
// and the milliseconds left until it.
#pragma once

#include <chrono>

namespace pw {

using Clock = std::chrono::steady_clock;

struct Deadline {
  Clock::time_point at{};
  bool never = false;  // a wait without limit
};

// The deadline `milliseconds` from now; a negative count gives none.
inline Deadline deadlineIn(int milliseconds) {
  if (milliseconds < 0) return Deadline{Clock::time_point{}, true};
  return Deadline{Clock::now() + std::chrono::milliseconds(milliseconds), false};
}

// The whole milliseconds left until `deadline`: 0 once it has passed, -1 for none.
inline int millisecondsUntil(const Deadline& deadline) {
  if (deadline.never) return -1;
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline.at - Clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left);
}

// True when at least `milliseconds` have passed since `since`.
inline bool elapsed(Clock::time_point since, int milliseconds) {
  return Clock::now() - since >= std::chrono::milliseconds(milliseconds);
}

}  // namespace pw
