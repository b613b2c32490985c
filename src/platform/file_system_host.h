// What the host-independent part of the file-system layer (file_system.cpp) and each
// host's part (file_system_posix.cpp, file_system_win.cpp) give each other; nothing
// outside these three files includes it.
#pragma once

#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace pw::host {

// Given by each host.

// Closes the open `handle` (not kNoHandle).
void closeNative(NativeHandle handle);

// What `path` (a link's target) is; missing for "".
enum class EntryType { kMissing, kDirectory, kFile };
EntryType entryTypeOf(const std::string& path);

// The failure of a step on a replacement whose file is no longer open.
Error notOpen(const std::string& path);

// One write of the start of `bytes` (not empty) to the temporary file, retried when
// interrupted: the count written, or the failure naming the replaced file.
Result<std::size_t> writeSome(ReplacementFile& file, std::string_view bytes);

// Given by file_system.cpp.

// Closes `handle` when it is open; it is kNoHandle afterwards.
void closeHandle(NativeHandle& handle);

// Closes the temporary file of an unfinished replacement and removes it (unless the
// replacement was committed, or the host made the file without a name); `tempPath` is
// empty afterwards.
void abandon(ReplacementFile& file);

// The path of `name` in the directory of `path` (just `name` when `path` has none).
std::string siblingPath(const std::string& path, std::string_view name);

// Gives up the replacement after a failed step: the temporary file is removed and
// `error` (naming the replaced file) returned.
Error failReplacement(ReplacementFile& file, Error error);

// Records that the new content now stands under the final name.
void markCommitted(ReplacementFile& file);

// The commit's result when another program saved the file meanwhile: left as it is.
inline Committed leftAsItIs() {
  Committed committed;
  committed.replaced = false;
  return committed;
}

// Records `path` as the temporary file a replacement has under a name now, for
// removeTemporaryFileOnSignal; "" when it has none (renamed, removed or unnamed).
void recordTemporaryName(const std::string& path);

// The name recorded, as a C string ("" when none). Safe in a signal handler.
const char* recordedTemporaryName();

// Given by each host: removes the named file `path` (a C string). Only
// async-signal-safe calls.
void removeOnSignal(const char* path);

}  // namespace pw::host
