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

BbsFileCleaning cleanBbsFile(Console& console, int& confirmed, const std::string& dir,
                             const std::string& path, std::string_view fileName,
                             std::string_view tempName) {
  BbsFileCleaning step;
  Result<CleanCheck> check = checkCleaning(path);
  if (!check) {
    step.unreadable = check.error();
    return step;
  }
  // The temporary files of both BBS files live here; a stopped run may have left either.
  std::vector<std::string> leftOvers;
  for (std::string_view name : {kLevelTempName, kDoorTempName}) {
    leftOvers.push_back(joinPath(dir, name));
  }
  const bool anyLeftOver = std::any_of(leftOvers.begin(), leftOvers.end(),
                                       [](const std::string& left) { return isFile(left); });
  if (!check->needed && !anyLeftOver) {
    step.lines = check->lines;
    return step;
  }
  // Another copy may be cleaning the file right now: take turns.
  WorkLocks locks = lockForWork(console, confirmed, {dir});
  step.lock = locks.outcome;
  step.lockWarnings = locks.warnings;
  step.printed = locks.printed;
  if (locks.outcome == LockOutcome::kGaveUp) return step;
  // A copy that was killed while cleaning leaves its temporary file; the lock says no
  // copy is using it now.
  for (const std::string& left : leftOvers) removeFileIfPresent(left);
  const Result<CleanedFile> cleaned = cleanDoubledCr(path, tempName);
  if (cleaned) step.lines = cleaned->lines;
  step.warnings = cleaningWarnings(fileName, cleaned);
  if (cleaned && cleaned->attributesNotKept) {
    step.warnings.push_back(std::string(fileName) + " was cleaned, but " +
                            cleaned->attributesNotKept->reason);
  }
  return step;
}

std::vector<std::string> warningsOfACleaning(const std::string& path, std::string_view fileName) {
  Result<InputFile> file = openForReading(path);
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
