// The part of reading keys that both hosts share: bytes (a terminal's, a pipe's or a
// file's) turned into keys, with the wait for the rest of a begun sequence. Each host
// gives it one read of its input.
#pragma once

#include <string>
#include <vector>

#include "platform/terminal_device.h"

namespace pw {

// One read of the device's input: waits up to `timeoutMs` (-1: without limit) and
// appends what it gives to `bytes` (kInput). Each host's device file defines it.
DeviceWait readDeviceBytes(TerminalDevice& device, std::string& bytes, int timeoutMs);

// readKeys over readDeviceBytes; `pending` holds the bytes of a begun sequence between
// calls.
DeviceWait readByteKeys(TerminalDevice& device, std::string& pending, std::vector<KeyEvent>& keys,
                        int timeoutMs);

}  // namespace pw
