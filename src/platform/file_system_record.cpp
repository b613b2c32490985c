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
  std::atomic<char> name[kMaxRecordedName] = {};
};
static_assert(std::atomic<unsigned>::is_always_lock_free);
static_assert(std::atomic<std::size_t>::is_always_lock_free);
static_assert(std::atomic<NativeHandle>::is_always_lock_free);
static_assert(std::atomic<char>::is_always_lock_free);
static_assert(std::atomic<std::uint64_t>::is_always_lock_free);

TemporaryNameRecord record;

}  // namespace

void recordTemporaryName(NativeHandle dir, std::string_view name, FileStamp identity) {
  record.version.fetch_add(1);
  record.length.store(0);
  if (name.size() < kMaxRecordedName) {
    for (std::size_t i = 0; i < name.size(); ++i) {
      record.name[i].store(name[i]);
    }
    record.dir.store(dir);
    record.device.store(identity.device);
    record.file.store(identity.file);
    record.length.store(name.size());
  }
  record.version.fetch_add(1);
}

void clearTemporaryName() {
  record.version.fetch_add(1);
  record.length.store(0);
  record.version.fetch_add(1);
}

bool recordedTemporaryName(NativeHandle& dir, char* name, std::size_t size, FileStamp& identity) {
  const unsigned before = record.version.load();
  if ((before & 1U) != 0) return false;
  const std::size_t length = record.length.load();
  if (length == 0 || length >= size) return false;
  for (std::size_t i = 0; i < length; ++i) {
    name[i] = record.name[i].load();
  }
  name[length] = '\0';
  dir = record.dir.load();
  identity.device = record.device.load();
  identity.file = record.file.load();
  return record.version.load() == before;
}

}  // namespace pw::host
