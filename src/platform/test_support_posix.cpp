// POSIX side of the test helpers: mkdtemp, rlimit, posix_openpt and pipes.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>

#include "platform/test_support.h"

namespace pw {

namespace {

int fdOf(NativeHandle handle) {
  return static_cast<int>(handle);
}

void closeHandle(NativeHandle& handle) {
  if (handle != kNoHandle) ::close(fdOf(handle));
  handle = kNoHandle;
}

}  // namespace

ScratchDir::ScratchDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "pw-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) != nullptr) path = pattern;
}

ScratchDir::~ScratchDir() {
  if (path.empty()) return;
  std::error_code ignored;
  // A test may have taken the write bit away; give it back so the tree can go.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(
           path, std::filesystem::directory_options::skip_permission_denied, ignored)) {
    if (entry.is_directory(ignored) && !entry.is_symlink(ignored)) {
      std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    }
  }
  std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path, ignored);
}

bool runningAsRoot() {
  return ::geteuid() == 0;
}

FileSizeLimit::FileSizeLimit(std::uint64_t bytes) {
  oldHandler = ::signal(SIGXFSZ, SIG_IGN);
  rlimit limit{};
  ::getrlimit(RLIMIT_FSIZE, &limit);
  oldSoftLimit = limit.rlim_cur;
  limit.rlim_cur = static_cast<rlim_t>(bytes);
  ::setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
  rlimit limit{};
  ::getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = static_cast<rlim_t>(oldSoftLimit);
  ::setrlimit(RLIMIT_FSIZE, &limit);
  ::signal(SIGXFSZ, oldHandler);
}

InputFile inputFileWithFailingReads(const std::string& dir) {
  InputFile file;
  file.handle = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  file.path = dir;
  return file;
}

Pty::Pty() {
  const int fd = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (fd < 0) return;
  master = fd;
  if (::grantpt(fd) != 0 || ::unlockpt(fd) != 0) return;
  const char* name = ::ptsname(fd);
  if (name != nullptr) {
    const int programSide = ::open(name, O_RDWR | O_NOCTTY);
    if (programSide >= 0) slave = programSide;
  }
  resize(80, 25);
}

Pty::~Pty() {
  closeHandle(slave);
  closeMaster();
}

void Pty::closeMaster() {
  closeHandle(master);
}

void Pty::resize(int columns, int lines) const {
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(lines);
  ::ioctl(fdOf(master), TIOCSWINSZ, &size);
}

bool Pty::type(std::string_view bytes) const {
  return ::write(fdOf(master), bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

std::string Pty::readUntil(std::string_view wanted) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (received.find(wanted) == std::string::npos &&
         std::chrono::steady_clock::now() < deadline) {
    pollfd in{fdOf(master), POLLIN, 0};
    if (::poll(&in, 1, 100) <= 0) continue;
    char buffer[4096];
    const ssize_t got = ::read(fdOf(master), buffer, sizeof buffer);
    if (got <= 0) break;
    received.append(buffer, static_cast<std::size_t>(got));
  }
  return received;
}

Pipe::Pipe() {
  int fds[2];
  if (::pipe(fds) == 0) {
    readEnd = fds[0];
    writeEnd = fds[1];
  }
}

Pipe::~Pipe() {
  closeWrite();
  closeHandle(readEnd);
}

bool Pipe::write(std::string_view bytes) const {
  return ::write(fdOf(writeEnd), bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

void Pipe::closeWrite() {
  closeHandle(writeEnd);
}

std::string Pipe::readAll() {
  closeWrite();
  std::string text;
  char buffer[4096];
  ssize_t got;
  while ((got = ::read(fdOf(readEnd), buffer, sizeof buffer)) > 0) {
    text.append(buffer, static_cast<std::size_t>(got));
  }
  return text;
}

}  // namespace pw
