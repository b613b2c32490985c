// Keys from bytes on every host: complete keys go at once, a begun sequence waits only
// the escape wait for its rest, so that a lone Escape is a key of its own.
#include "platform/terminal_device_keys.h"

#include "codec/key_decode.h"
#include "platform/clock.h"

namespace pw {

DeviceWait readByteKeys(TerminalDevice& device, std::string& pending, std::vector<KeyEvent>& keys,
                        int timeoutMs) {
  const std::size_t before = keys.size();
  const Deadline deadline = deadlineIn(timeoutMs);
  for (;;) {
    if (device.inputEnded) {
      takeKeys(pending, keys, device.utf8, true);
      pending.clear();
      return keys.size() > before ? DeviceWait::kInput : DeviceWait::kEnded;
    }
    const bool begun = !pending.empty();
    const DeviceWait read =
        readDeviceBytes(device, pending, begun ? kEscapeWaitMs : millisecondsUntil(deadline));
    if (read == DeviceWait::kInterrupted) return read;
    takeKeys(pending, keys, device.utf8, read != DeviceWait::kInput);
    if (keys.size() > before) return DeviceWait::kInput;
    if (read == DeviceWait::kTimedOut && millisecondsUntil(deadline) == 0) {
      return DeviceWait::kTimedOut;
    }
  }
}

}  // namespace pw
