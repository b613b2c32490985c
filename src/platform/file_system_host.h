// What each host's part of the file-system layer (file_system_posix.cpp,
// file_system_win.cpp) gives the host-independent part (file_system.cpp), and the
// record of the temporary file for a signal (file_system_record.cpp) beneath both. The
// shared part calls down into the host's, never the other way; nothing outside these
// files includes this header.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/file_system.h"

namespace pw {

// How the host holds a replacement's new file while it is written.
enum class NewFileForm {
  kNamed,               // a temporary file under the replacement's temporary name
  kUnnamedNew,          // without a name (O_TMPFILE), linked in under the final name
  kUnnamedReplacement,  // without a name, named as the temporary file only at the commit
};

struct ReplacementState {
  NativeHandle handle = kNoHandle;  // the new file, open for writing
  const Directory* dir = nullptr;   // where it is made; outlives the replacement
  std::string name;                 // the final name in `dir`
  std::string tempName;             // the temporary name in `dir`
  std::string shownPath;            // pathIn(dir, name), for messages
  NewFileForm form = NewFileForm::kNamed;
  bool tempNamed = false;  // a file of ours stands under `tempName`, to be removed on failure
  bool completed = false;  // completeReplacement done
  bool synced = false;     // syncReplacement done
  bool named = false;      // the new file stands under the final name
  // The final name must still hold what was read or seen when the new file takes it:
  // the file `source` stamps, or nothing when it is empty.
  bool guarded = false;
  std::optional<FileStamp> source;
  NativeHandle sourceLease = kNoHandle;  // the source file open with a read lease
  std::optional<Warning> attributesNotKept;
};

// The layer's way to a replacement's state, which its users never see.
struct ReplacementAccess {
  static ReplacementFile make(std::unique_ptr<ReplacementState> state) {
    return ReplacementFile(std::move(state));
  }
  static ReplacementState& state(ReplacementFile& file) { return *file.state_; }
};

inline ReplacementState& stateOf(ReplacementFile& file) {
  return ReplacementAccess::state(file);
}

// What a host keeps of an open directory beside its handle.
struct DirectoryState {
#ifdef _WIN32
  std::wstring finalPath;  // the system's own name of it, that its files are named from
#endif
};

}  // namespace pw

namespace pw::host {

// Given by each host.

// Puts the written bytes of every file on the file system of `dir` on the disk in one
// step (syncfs). False where the host has no such step, or when it reports a failure.
bool syncFileSystem(const Directory& dir);

// Closes the open `handle` (not kNoHandle).
void closeNative(NativeHandle handle);

// Makes the new file of the replacement `file` (its directory and names set) and, when
// `source` is given, records the stamp of the file read, as beginReplacement says.
// Fails, naming the file replaced, as beginReplacement does.
Result<void> beginNewFile(ReplacementState& file, const InputFile* source);

// Syncs the completed new file's bytes to disk; a failure gives the replacement up.
Result<void> syncNewFile(ReplacementState& file);

// nameReplacement's work once the new file is completed: closes it, checks the source
// and gives it the final name.
Result<Committed> nameNewFile(ReplacementState& file);

// The failure of a step on a replacement whose file is no longer open.
Error notOpen(const std::string& path);

// One write of the start of `bytes` (not empty) to the new file, retried when
// interrupted: the count written, or the failure naming the replaced file.
Result<std::size_t> writeSome(ReplacementState& file, std::string_view bytes);

// Closes the new file of an unfinished replacement and removes it (unless it stands
// under the final name); nothing of it is left afterwards.
void abandon(ReplacementState& file);

// Removes the named file `name` in the directory `dir`, only while it is still the
// file `identity` names (when it names one: a file whose identity is known), or the
// file `replaced` names whole (the file read, which an exchange of names put there and
// which the program removes next). Only async-signal-safe calls.
void removeOnSignal(NativeHandle dir, const char* name, const FileStamp& identity,
                    const FileStamp& replaced);

// Given by file_system_record.cpp: the one piece of process-wide state of the layer.

// Records `name` in the directory `dir` as the temporary file a replacement has under a
// name now, for removeTemporaryFileOnSignal; `identity` (its device and file, 0 while
// not known) lets the handler leave the name alone once another file stands under it
// (after an exchange of names).
void recordTemporaryName(NativeHandle dir, std::string_view name, FileStamp identity = {},
                         FileStamp replaced = {});

// Adds to the record the temporary file's `identity`, and the stamp of the file it
// replaces (`replaced`, all 0 when none), without a moment in which the record is
// unreadable: the name stays recorded throughout.
void recordTemporaryIdentity(FileStamp identity, FileStamp replaced);

// Clears the record: from now a signal removes nothing.
void clearTemporaryName();

// Copies the recorded name into `name` (of `size` bytes, NUL-ended) and gives its
// directory; false when none is recorded or it changed while it was copied. Lock-free,
// safe in a signal handler and on a console handler's own thread.
bool recordedTemporaryName(NativeHandle& dir, char* name, std::size_t size, FileStamp& identity,
                           FileStamp& replaced);

// The commit's result when another program saved the file meanwhile: left as it is.
inline Committed leftAsItIs() {
  Committed committed;
  committed.replaced = false;
  return committed;
}

}  // namespace pw::host
