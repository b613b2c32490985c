// The look, the lock and the cleaning of a BBS file, in that order.
#include "app/bbs_file_cleaning.h"

#include <algorithm>
#include <cstdint>

#include "app/messages.h"
#include "bbsdata/cleaner.h"
#include "bbsdata/level_list.h"
#include "bbsdata/menu_readers.h"
#include "platform/file_system.h"

namespace pw {

namespace {

// Why the file is read as cleaned and never written, when it is: a link leads out of the
// BBS directory (to a file another BBS or another user owns), and read-only is the
// sysop's own mark that it stays as it is.
std::optional<std::string> keptNote(std::string_view fileName, const FileFacts& facts) {
  const std::string name(fileName);
  if (facts.link && !facts.linkTarget.empty()) {
    return name + " is a link to " + facts.linkTarget +
           "; it was read as cleaned and left as it is.";
  }
  if (facts.link) return name + " is a link; it was read as cleaned and left as it is.";
  if (facts.readOnly) return name + " is read-only; it was read as cleaned and left as it is.";
  return std::nullopt;
}

}  // namespace

BbsFileCleaning cleanBbsFile(Console& console, int& confirmed, const Directory& dir,
                             std::string_view name, std::string_view fileName,
                             std::string_view tempName) {
  BbsFileCleaning step;
  Result<FileFacts> facts = fileFacts(dir, name);
  Result<CleanCheck> check = checkCleaning(dir, name);
  if (!check) {
    step.unreadable = check.error();
    return step;
  }
  bool clean = check->needed;
  if (clean && facts) {
    if (std::optional<std::string> note = keptNote(fileName, *facts)) {
      step.notes.push_back(std::move(*note));
      clean = false;
    }
  }
  // The temporary files of both BBS files live here; a stopped run may have left either.
  const std::string_view leftOvers[] = {kLevelTempName, kDoorTempName};
  const bool anyLeftOver =
      std::any_of(std::begin(leftOvers), std::end(leftOvers),
                  [&](std::string_view left) { return fileFacts(dir, left).ok(); });
  if (!clean && !anyLeftOver) {
    step.lines = check->lines;
    return step;
  }
  // Another copy may be cleaning the file right now: take turns.
  WorkLocks locks = lockForWork(console, confirmed, {&dir});
  step.lock = locks.outcome;
  step.lockWarnings = locks.warnings;
  step.printed = locks.printed;
  if (locks.outcome == LockOutcome::kGaveUp) return step;
  // A copy that was killed while cleaning leaves its temporary file; the lock says no
  // copy is using it now.
  for (std::string_view left : leftOvers) removeFileIfPresent(dir, left);
  if (!clean) {
    step.lines = check->lines;
    return step;
  }
  const Result<CleanedFile> cleaned = cleanDoubledCr(dir, name, tempName);
  if (cleaned) step.lines = cleaned->lines;
  step.warnings = cleaningWarnings(fileName, cleaned);
  if (cleaned && cleaned->attributesNotKept) {
    step.warnings.push_back(std::string(fileName) + " was cleaned, but " +
                            cleaned->attributesNotKept->reason);
  }
  return step;
}

std::vector<std::string> warningsOfACleaning(const Directory& dir, std::string_view name,
                                             std::string_view fileName) {
  Result<InputFile> file = openForReading(dir, name);
  if (!file) return {};
  constexpr std::size_t kChunk = 64 * 1024;
  std::string buffer(kChunk, '\0');
  std::optional<std::uint64_t> afterMark;  // bytes after the first Ctrl-Z, once it is met
  for (;;) {
    Result<std::size_t> got = readSome(*file, buffer.data(), buffer.size());
    if (!got) return {};
    if (*got == 0) break;
    const std::string_view chunk(buffer.data(), *got);
    if (afterMark) {
      *afterMark += chunk.size();
    } else if (const std::size_t mark = chunk.find(kCtrlZ); mark != std::string_view::npos) {
      afterMark = chunk.size() - mark - 1;
    }
  }
  if (!afterMark || *afterMark == 0) return {};
  CleanedFile would;
  would.droppedAfterMark = *afterMark;
  return cleaningWarnings(fileName, would);
}

}  // namespace pw
