// GoogleTest's settings for GCC's win32 thread model, whose libstdc++ (GCC 12) has no
// std::mutex: GoogleTest's one use of it, the helper that starts its threads together,
// given here with a Windows event instead.
#ifndef PW_GTEST_WIN32_THREADS_PORT_H_
#define PW_GTEST_WIN32_THREADS_PORT_H_

#include <windows.h>

#define GTEST_HAS_NOTIFICATION_ 1

namespace testing::internal {

class Notification {
 public:
  Notification() : event_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  Notification(const Notification&) = delete;
  Notification& operator=(const Notification&) = delete;
  ~Notification() { ::CloseHandle(event_); }

  void Notify() { ::SetEvent(event_); }
  void WaitForNotification() { ::WaitForSingleObject(event_, INFINITE); }

 private:
  HANDLE event_;
};

}  // namespace testing::internal

#endif  // PW_GTEST_WIN32_THREADS_PORT_H_
