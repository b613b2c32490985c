// The look, the lock and the cleaning of a BBS file, in that order.
#include "bbsdata/bbs_file_cleaning.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "bbsdata/cleaner.h"
#include "bbsdata/level_list.h"
#include "bbsdata/menu_readers.h"
#include "platform/file_system.h"

namespace pw {

namespace {

// Why the file is read as cleaned and never written, when it is: a link leads out of the
// BBS directory (to a file another BBS or another user owns), and read-only is the
// sysop's own mark that it stays as it is.
std::optional<Notice> keptNote(std::string_view fileName, const FileFacts& facts) {
  const std::string name(fileName);
  if (facts.link) return makeNotice(NoticeKind::kBbsFileIsLink, name, {}, facts.linkTarget);
  if (facts.readOnly) return makeNotice(NoticeKind::kBbsFileIsReadOnly, name);
  // A replacement would part the file from its other names, which keep the old bytes.
  if (facts.links > 1) {
    return makeNotice(NoticeKind::kBbsFileHasLinks, name, {}, {}, facts.links);
  }
  return std::nullopt;
}

// What a cleaning of the file `file` has to tell: it failed (the file was left as it
// was), it met a newer file saved meanwhile (left as it now is), it dropped bytes after
// the end-of-file mark, or it replaced the file without making it durable or without
// all its attributes.
Notices cleaningWarnings(std::string_view file, const Result<CleanedFile>& cleaned) {
  const std::string name(file);
  if (!cleaned) return {makeNotice(NoticeKind::kNotCleaned, name, {}, cleaned.error().reason)};
  if (cleaned->changedMeanwhile) return {makeNotice(NoticeKind::kChangedMeanwhile, name)};
  if (cleaned->stillChanging) return {makeNotice(NoticeKind::kStillChanging, name)};
  Notices warnings;
  if (cleaned->droppedAfterMark > 0) {
    warnings.push_back(
        makeNotice(NoticeKind::kDroppedAfterMark, name, {}, {}, cleaned->droppedAfterMark));
  }
  if (cleaned->oldNotRemoved) {
    warnings.push_back(
        makeNotice(NoticeKind::kOldNotRemoved, name, {},
                   cleaned->oldNotRemoved->path + ": " + cleaned->oldNotRemoved->reason));
  }
  if (cleaned->notDurable) {
    warnings.push_back(
        makeNotice(NoticeKind::kCleanedNotDurable, name, {}, cleaned->notDurable->reason));
  }
  if (cleaned->attributesNotKept) {
    warnings.push_back(makeNotice(NoticeKind::kCleanedAttributesNotKept, name, {},
                                  cleaned->attributesNotKept->reason));
  }
  return warnings;
}

}  // namespace

BbsFileCleaning cleanBbsFile(const Directory& dir, std::string_view name, std::string_view fileName,
                             std::string_view tempName, const LockWait& wait,
                             const DirectoryLock* held) {
  BbsFileCleaning step;
  Result<FileFacts> facts = fileFacts(dir, name);
  Result<CleanCheck> check = checkCleaning(dir, name);
  if (!check) {
    step.unreadable = check.error();
    return step;
  }
  bool clean = check->needed;
  if (clean && facts) {
    if (std::optional<Notice> note = keptNote(fileName, *facts)) {
      step.notices.push_back(std::move(*note));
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
  WorkLocks locks = lockForWork({&dir}, wait, held);
  step.lock = locks.outcome;
  step.lockNotices = std::move(locks.notices);
  step.lockFailure = std::move(locks.failure);
  if (locks.outcome != LockOutcome::kTaken) return step;
  // A copy that was killed while cleaning leaves its temporary file; the lock says no
  // copy is using it now.
  for (std::string_view left : leftOvers) {
    if (std::optional<Notice> stays = removeLeftOver(dir, left)) step.notices.push_back(*stays);
  }
  if (!clean) {
    step.lines = check->lines;
    return step;
  }
  const Result<CleanedFile> cleaned = cleanDoubledCr(dir, name, tempName);
  if (cleaned) step.lines = cleaned->lines;
  for (Notice& warning : cleaningWarnings(fileName, cleaned)) {
    step.notices.push_back(std::move(warning));
  }
  return step;
}

std::optional<Notice> removeLeftOver(const Directory& dir, std::string_view name) {
  Result<void> removed = removeFileIfPresent(dir, name);
  if (removed) return std::nullopt;
  return makeNotice(NoticeKind::kLeftOverNotRemoved, removed.error().path, {},
                    removed.error().reason);
}

Notices warningsOfACleaning(const Directory& dir, std::string_view name,
                            std::string_view fileName) {
  Result<InputFile> file = openForReading(dir, name);
  if (!file) return {};
  constexpr std::size_t kChunk = 64 * 1024;
  ReadBuffer buffer(kChunk);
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
