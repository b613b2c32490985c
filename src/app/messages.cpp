// Texts that more than one screen of the shell shows.
#include "app/messages.h"

#include <algorithm>
#include <cstdint>

#include "bbsdata/text_encoding.h"
#include "codec/fixed_names.h"
#include "platform/file_system.h"

namespace pw {

std::string screenText(std::string_view hostText) {
  return screenFormOfName(hostText);
}

// Fits path and reason into one row of kMessageWidth. A reason shorter than half the room stays
// whole and the path gets the rest; a longer one gives way, but only as far as the path needs and
// never beyond half. With a room of 70, a reason of 50 stays whole beside a path of 20, while
// beside a path of 60 both get 35.
std::string triedLine(std::string_view path, std::string_view reason) {
  constexpr std::string_view kBetween = ": ";
  // The path is made full and put in its screen form before it is measured, since that is the text
  // which must fit.
  const std::string shown = screenText(fullPath(std::string(path)));
  const std::size_t room = kMessageWidth - kBetween.size();
  if (reason.size() >= room / 2) {
    const std::string cutReason = shortened(reason, room - std::min(shown.size(), room / 2));
    return shortenedPath(shown, room - cutReason.size()) + std::string(kBetween) + cutReason;
  }
  // The reason is under half the room here, so the unsigned subtraction cannot wrap.
  return shortenedPath(shown, room - reason.size()) + std::string(kBetween) + std::string(reason);
}

// Only these three kinds have advice of their own; any other kind gets the caller's `usual` line.
std::string adviceLine(ErrorKind kind, std::string_view usual) {
  if (kind == ErrorKind::kInUse) return std::string(kInUseAdviceLine);
  if (kind == ErrorKind::kAccessRefused) return std::string(kAccessAdviceLine);
  if (kind == ErrorKind::kNoDescriptors) return std::string(kNoDescriptorsAdviceLine);
  return std::string(usual);
}

void printMessage(Console& console, std::string_view text) {
  while (text.size() > kMessageWidth) {
    // The search starts at index kMessageWidth itself, one past a full row, so a word that ends
    // exactly at the edge is not carried over: at a width of 10, "abcdefghij kl" breaks into
    // "abcdefghij" and "kl". With no blank to break at, or only one at index 0, the row is cut at
    // the full width, so a long word is split.
    std::size_t cut = text.rfind(' ', kMessageWidth);
    if (cut == std::string_view::npos || cut == 0) cut = kMessageWidth;
    printLine(console, text.substr(0, cut));
    text.remove_prefix(cut);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  }
  // Text that fits goes out unchanged, and an empty text still gives one empty row.
  printLine(console, text);
}

// `told` may be null: the notices are then simply printed, wrapped by printMessage. Otherwise each
// goes through tellRemembered with the caller's record.
void printNotices(Console& console, const Notices& notices, ToldLines* told) {
  for (const Notice& notice : notices) {
    if (told != nullptr) {
      tellRemembered(console, *told, noticeText(notice));
    } else {
      printMessage(console, noticeText(notice));
    }
  }
}

// Draws the screen and returns without waiting for a key, so holding it in view is up to the
// caller.
void menuFileFailure(Console& console, std::string_view message, ErrorKind kind,
                     std::string_view tried) {
  drawHeader(console);
  printLine(console, "");
  printLine(console, "");
  printLine(console, message);
  printLine(console, adviceLine(kind, kCheckConfigLine));
  printLine(console, tried);
}

// `missing` changes only the message; the advice and the tried line come from `problem` in both
// cases.
void menuFileFailure(Console& console, const AreaSpec& spec, const std::string& path, bool missing,
                     const Error& problem) {
  const std::string sourceFile(spec.sourceFile);
  // The place that failed: the file, or the directory that could not be read to find it.
  const std::string tried = triedLine(problem.path.empty() ? path : problem.path, problem.reason);
  if (missing) {
    menuFileFailure(console, "Your " + sourceFile + " file wasn't found in the path you specified.",
                    problem.kind, tried);
  } else {
    menuFileFailure(console, "Your " + sourceFile + " file could not be read: " + problem.reason,
                    problem.kind, tried);
  }
}

void gaveUpFailure(Console& console) {
  drawHeader(console);
  printLine(console, "");
  printLine(console, "");
  printLine(console, kOtherCopyGaveUpLine);
  printLine(console, "Try again when it has finished.");
}

// The reason is shown twice: cut to 27 in the first message, and in the last line with whatever
// room triedLine can give it.
void lockFailure(Console& console, const Error& failure) {
  drawHeader(console);
  printLine(console, "");
  printLine(console, "");
  printLine(console, "Could not make " + std::string(kLockFileName) +
                         " to keep other copies out: " + shortened(failure.reason, 27));
  printLine(console, "Nothing more was written. Raise the limit on open files, then run again.");
  printLine(console, triedLine(failure.path, failure.reason));
}

void displayDirectoryFailure(Console& console, const Error& failure) {
  drawHeader(console);
  printLine(console, "");
  printLine(console, "");
  // The words before the reason take 42 columns, so with 37 for the reason the row stays within
  // 79.
  printLine(console, "Your display directory could not be read: " + shortened(failure.reason, 37));
  printLine(console, adviceLine(failure.kind, kCheckConfigLine));
  printLine(console, triedLine(failure.path, failure.reason));
}

namespace {

// Clearing `open` makes a second call do nothing, so only one line end is printed; `broken` stays
// set to tell that the line was interrupted.
void endOpenLine(Console& console, OpenLine& openLine) {
  if (!openLine.open) return;
  printLine(console, "");
  openLine.open = false;
  openLine.broken = true;
}

}  // namespace

// The callbacks keep references to `console` and `openLine`, so both must outlive the returned
// LockWait.
LockWait drawnLockWait(Console& console, OpenLine& openLine) {
  LockWait wait;
  wait.waiting = [&console, &openLine] {
    // Ended first, or the waiting message would be joined to the unfinished text on that row.
    endOpenLine(console, openLine);
    printLine(console, kOtherCopyWaitingLine);
  };
  wait.pause = [&console](int milliseconds) { sleepShowing(console, milliseconds); };
  return wait;
}

void printNoticesUnder(Console& console, OpenLine& openLine, const Notices& notices,
                       ToldLines* told) {
  // With nothing to tell, the open line must stay open, so that its ending can still be printed on
  // the same row.
  if (notices.empty()) return;
  endOpenLine(console, openLine);
  printNotices(console, notices, told);
}

}  // namespace pw
