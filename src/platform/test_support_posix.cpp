// POSIX side of the test helpers: mkdtemp, rlimit, posix_openpt and pipes.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/test_support.h"

namespace pw {

namespace {

// Handles in this file are made from int descriptors, so the cast back loses nothing.
int fdOf(NativeHandle handle) {
  return static_cast<int>(handle);
}

// The handle is reset through the reference, so a second call does nothing. Otherwise a destructor
// running after an early close could close a descriptor number that had since been given to
// another file.
void closeHandle(NativeHandle& handle) {
  if (handle != kNoHandle) ::close(fdOf(handle));
  handle = kNoHandle;
}

// Sets the soft limit of `resource` to `soft`, the hard one unchanged; returns the old.
std::uint64_t setSoftLimit(int resource, std::uint64_t soft) {
  // setrlimit sets both limits at once, so the hard one is read first and handed back as it was.
  rlimit limit{};
  ::getrlimit(resource, &limit);
  const auto old = static_cast<std::uint64_t>(limit.rlim_cur);
  limit.rlim_cur = static_cast<rlim_t>(soft);
  ::setrlimit(resource, &limit);
  return old;
}

}  // namespace

ScratchDir::ScratchDir() {
  // mkdtemp writes the final name over the X's in place, hence a string of its own; `path` is set
  // only once the directory exists.
  std::string pattern = (std::filesystem::temp_directory_path() / "pw-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) != nullptr) path = pattern;
}

ScratchDir::~ScratchDir() {
  if (path.empty()) return;
  std::error_code ignored;
  // A test may have taken the write bit away; give it back so the tree can go.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(
           path, std::filesystem::directory_options::skip_permission_denied, ignored)) {
    // Changing permissions follows a symbolic link, so links are passed over: their targets may
    // lie outside the scratch directory.
    if (entry.is_directory(ignored) && !entry.is_symlink(ignored)) {
      // Adding keeps the bits already there: a directory at 0555 becomes 0755, and its entries can
      // be removed again.
      std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    }
  }
  // The iterator visits only what lies below `path`, so the directory itself is done separately.
  std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path, ignored);
}

bool runningAsRoot() {
  return ::geteuid() == 0;
}

bool FileSizeLimit::available() {
  return true;
}

FileSizeLimit::FileSizeLimit(std::uint64_t bytes) {
  // By default SIGXFSZ ends the process. It is ignored before the limit is lowered, so that a
  // write past the limit returns EFBIG instead.
  oldHandler = ::signal(SIGXFSZ, SIG_IGN);
  oldSoftLimit = setSoftLimit(RLIMIT_FSIZE, bytes);
}

FileSizeLimit::~FileSizeLimit() {
  // Undone in reverse order: the limit goes back up while the signal is still ignored.
  setSoftLimit(RLIMIT_FSIZE, oldSoftLimit);
  ::signal(SIGXFSZ, oldHandler);
}

bool NoDescriptorsLeft::available() {
  return true;
}

NoDescriptorsLeft::NoDescriptorsLeft() {
  // A new descriptor takes the lowest free number: a limit at that number refuses it.
  const int lowestFree = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  // The old limit stays 0 here, which tells the destructor that nothing was lowered.
  if (lowestFree < 0) return;
  ::close(lowestFree);
  // The limit is one more than the highest number allowed. If 7 is the lowest free number, a limit
  // of 7 allows 0 to 6, which are all taken; descriptors already open stay usable.
  oldSoftLimit = setSoftLimit(RLIMIT_NOFILE, static_cast<std::uint64_t>(lowestFree));
}

NoDescriptorsLeft::~NoDescriptorsLeft() {
  if (oldSoftLimit != 0) setSoftLimit(RLIMIT_NOFILE, oldSoftLimit);
}

InputFile inputFileWithFailingReads(const std::string& dir) {
  InputFile file;
  // A directory can be opened for reading, but read on it fails, so the error comes after a
  // successful open.
  file.handle = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  file.path = dir;
  return file;
}

Pty::Pty() {
  // O_NOCTTY, here and on the program side, keeps the pseudo-terminal from becoming the test
  // process's controlling terminal.
  const int fd = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (fd < 0) return;
  master = fd;
  // From here on a failure leaves `slave` at kNoHandle, while `master` is kept for the destructor
  // to close.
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

// The size belongs to the pseudo-terminal as a whole, so setting it through the master is seen on
// the program side too.
void Pty::resize(int columns, int lines) const {
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(lines);
  ::ioctl(fdOf(master), TIOCSWINSZ, &size);
}

bool Pty::type(std::string_view bytes) const {
  return ::write(fdOf(master), bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

// `received` is kept between calls, so text that came during an earlier call counts and gives an
// immediate return.
std::string Pty::readUntil(std::string_view wanted) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The whole text is searched each round, so a match split over two reads is still found.
  while (received.find(wanted) == std::string::npos &&
         std::chrono::steady_clock::now() < deadline) {
    pollfd in{fdOf(master), POLLIN, 0};
    // Short waits of 100 ms let the deadline be checked even when nothing arrives; an interrupted
    // poll simply goes round again.
    if (::poll(&in, 1, 100) <= 0) continue;
    char buffer[4096];
    const ssize_t got = ::read(fdOf(master), buffer, sizeof buffer);
    // The program side may be closed, which Linux reports as an error on the master; what has come
    // so far is returned.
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
  // As long as this process holds the write end, read would wait for more bytes instead of
  // reporting the end. The same goes for a copy of it held by anyone else.
  closeWrite();
  std::string text;
  char buffer[4096];
  ssize_t got;
  while ((got = ::read(fdOf(readEnd), buffer, sizeof buffer)) > 0) {
    text.append(buffer, static_cast<std::size_t>(got));
  }
  return text;
}

ProcessResult runProcess(const std::vector<std::string>& args, const std::string& dir,
                         std::string_view input, std::chrono::milliseconds budget) {
  using Clock = std::chrono::steady_clock;
  ProcessResult result;
  int in[2];
  int out[2];
  if (::pipe(in) != 0) return result;
  if (::pipe(out) != 0) {
    ::close(in[0]);
    ::close(in[1]);
    return result;
  }
  // An ignored signal stays ignored across exec, so the child sets SIGPIPE back to its default: an
  // earlier run may have left it ignored in this process.
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(in[0], STDIN_FILENO);
    ::dup2(out[1], STDOUT_FILENO);
    ::close(in[0]);
    ::close(in[1]);
    ::close(out[0]);
    ::close(out[1]);
    ::signal(SIGPIPE, SIG_DFL);
    ::unsetenv("TMUX");  // a test run from inside tmux must not talk to that tmux
    // _exit leaves without running the parent's exit handlers or flushing its copied stdio
    // buffers. The 127 is also what a failed execvp gives, as in a shell.
    if (!dir.empty() && ::chdir(dir.c_str()) != 0) ::_exit(127);
    // The pointers refer to the strings in `args`, which the child has in its own copy of memory
    // until exec replaces it; execvp needs the null at the end.
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  // The parent has dropped its copies of the child's ends by now. Had it kept out[1], the read
  // loop would never see the end of the output.
  if (pid < 0) {
    ::close(in[1]);
    ::close(out[0]);
    return result;
  }
  // The inputs are a few bytes, far below a pipe's buffer: write them all at once.
  ::signal(SIGPIPE, SIG_IGN);
  if (!input.empty() && ::write(in[1], input.data(), input.size()) < 0) {
    // The process ended without reading; its status tells.
  }
  ::close(in[1]);
  const Clock::time_point deadline = Clock::now() + budget;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) {
      result.timedOut = true;
      ::kill(pid, SIGKILL);
      break;
    }
    pollfd ready{out[0], POLLIN, 0};
    if (::poll(&ready, 1, static_cast<int>(left.count())) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    char buffer[4096];
    const ssize_t got = ::read(out[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    // Zero means that every copy of the write end is closed, including those inherited by
    // processes the child started.
    if (got <= 0) break;
    result.output.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(out[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // An exit status of 3 gives 3; an end by SIGKILL, signal 9, gives 128 + 9 = 137.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

long processId() {
  return static_cast<long>(::getpid());
}

bool sendSignal(long pid, int signal) {
  return ::kill(static_cast<pid_t>(pid), signal) == 0;
}

bool makeFifo(const std::string& path) {
  return ::mkfifo(path.c_str(), 0644) == 0;
}

std::string writeFifoWhenOpened(const std::string& path, std::string_view bytes,
                                std::chrono::milliseconds budget, bool leaveRegularFile) {
  const auto deadline = std::chrono::steady_clock::now() + budget;
  int fd = -1;
  // Opening a FIFO for writing without blocking fails with ENXIO while it has no reader, so it is
  // tried again every 20 ms. Another error, such as a missing file, ends the wait at once.
  while ((fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0) {
    if (errno != ENXIO || std::chrono::steady_clock::now() > deadline) return "no reader opened";
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::fcntl(fd, F_SETFL, 0);
  if (leaveRegularFile) {
    // The reader holds the FIFO now; whoever opens the name next finds a plain file.
    const std::string temp = path + ".fifo-swap";
    // The bytes go into a file under another name first, so the FIFO's name never leads to a
    // half-written file.
    const int file = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const bool made = file >= 0 && ::write(file, bytes.data(), bytes.size()) ==
                                       static_cast<ssize_t>(bytes.size());
    if (file >= 0) ::close(file);
    // The rename changes only what the name leads to. The reader's descriptor and `fd` still refer
    // to the FIFO, so the write below reaches the reader.
    if (!made || ::rename(temp.c_str(), path.c_str()) != 0) {
      ::close(fd);
      return "could not put a plain file in place of";
    }
  }
  // O_NONBLOCK was cleared after the open, so bytes beyond the pipe's buffer wait for the reader
  // instead of being cut short.
  const bool written =
      ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  ::close(fd);
  return written ? "" : "short write to";
}

}  // namespace pw
