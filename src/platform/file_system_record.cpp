// The record of the temporary file a replacement has under a name, for the handler of a
// signal (POSIX) or of the console (Windows, on a thread of its own) that ends the
// program: atomics only, lock-free, so either may read it while the program writes it.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/file_system_host.h"

namespace pw::host {

namespace {

// The longest name recorded; a longer one is not recorded (left over at worst, as after
// a kill, and removed by the next run).
constexpr std::size_t kMaxRecordedName = 256;

// `version` is odd while the record is being changed: a reader that sees it change, or
// odd, takes nothing.
struct TemporaryNameRecord {
  std::atomic<unsigned> version{0};
  std::atomic<std::size_t> length{0};
  std::atomic<NativeHandle> dir{kNoHandle};
  std::atomic<std::uint64_t> device{0};
  std::atomic<std::uint64_t> file{0};
  std::atomic<std::uint64_t> replacedDevice{0};
  std::atomic<std::uint64_t> replacedFile{0};
  std::atomic<std::uint64_t> replacedSize{0};
  std::atomic<std::int64_t> replacedModifiedNs{0};
  std::atomic<char> name[kMaxRecordedName] = {};
};
static_assert(std::atomic<unsigned>::is_always_lock_free);
static_assert(std::atomic<std::size_t>::is_always_lock_free);
static_assert(std::atomic<NativeHandle>::is_always_lock_free);
static_assert(std::atomic<char>::is_always_lock_free);
static_assert(std::atomic<std::uint64_t>::is_always_lock_free);
static_assert(std::atomic<std::int64_t>::is_always_lock_free);

TemporaryNameRecord record;

// The stamp of the replaced file first, then the identity's device, its file last: a
// reader that sees the file number sees all the rest.
void storeIdentity(const FileStamp& identity, const FileStamp& replaced) {
  record.replacedDevice.store(replaced.device);
  record.replacedFile.store(replaced.file);
  record.replacedSize.store(replaced.size);
  record.replacedModifiedNs.store(replaced.modifiedNs);
  record.device.store(identity.device);
  record.file.store(identity.file);
}

}  // namespace

void recordTemporaryName(NativeHandle dir, std::string_view name, FileStamp identity,
                         FileStamp replaced) {
  record.version.fetch_add(1);
  record.length.store(0);
  if (name.size() < kMaxRecordedName) {
    for (std::size_t i = 0; i < name.size(); ++i) {
      record.name[i].store(name[i]);
    }
    record.dir.store(dir);
    record.file.store(0);
    storeIdentity(identity, replaced);
    record.length.store(name.size());
  }
  record.version.fetch_add(1);
}

void recordTemporaryIdentity(FileStamp identity, FileStamp replaced) {
  // The file number goes to 0 first, so that no reader pairs the new device with an
  // old number, nor a new number with an old replaced stamp.
  record.file.store(0);
  storeIdentity(identity, replaced);
}

void clearTemporaryName() {
  record.version.fetch_add(1);
  record.length.store(0);
  record.version.fetch_add(1);
}

bool recordedTemporaryName(NativeHandle& dir, char* name, std::size_t size, FileStamp& identity,
                           FileStamp& replaced) {
  const unsigned before = record.version.load();
  if ((before & 1U) != 0) return false;
  const std::size_t length = record.length.load();
  if (length == 0 || length >= size) return false;
  for (std::size_t i = 0; i < length; ++i) {
    name[i] = record.name[i].load();
  }
  name[length] = '\0';
  dir = record.dir.load();
  identity.file = record.file.load();
  identity.device = record.device.load();
  replaced.device = record.replacedDevice.load();
  replaced.file = record.replacedFile.load();
  replaced.size = record.replacedSize.load();
  replaced.modifiedNs = record.replacedModifiedNs.load();
  return record.version.load() == before;
}

}  // namespace pw::host
