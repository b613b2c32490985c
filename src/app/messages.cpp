// Texts that more than one screen of the shell shows.
#include "app/messages.h"

#include <algorithm>
#include <cstdint>

#include "bbsdata/text_encoding.h"
#include "platform/file_system.h"

namespace pw {

std::string screenText(std::string_view hostText) {
  if (!isAscii(hostText)) {
    if (std::optional<std::u32string> codePoints = decodeUtf8(hostText)) {
      return unicodeToCp437Text(*codePoints).text;
    }
  }
  return std::string(hostText);
}

std::string triedLine(std::string_view path, std::string_view reason) {
  constexpr std::string_view kBetween = ": ";
  const std::string shown = screenText(fullPath(std::string(path)));
  const std::size_t room = kMessageWidth - kBetween.size();
  if (reason.size() >= room / 2) {
    const std::string cutReason = shortened(reason, room - std::min(shown.size(), room / 2));
    return shortenedPath(shown, room - cutReason.size()) + std::string(kBetween) + cutReason;
  }
  return shortenedPath(shown, room - reason.size()) + std::string(kBetween) + std::string(reason);
}

std::string adviceLine(ErrorKind kind, std::string_view usual) {
  if (kind == ErrorKind::kInUse) return std::string(kInUseAdviceLine);
  if (kind == ErrorKind::kAccessRefused) return std::string(kAccessAdviceLine);
  return std::string(usual);
}

void printMessage(Console& console, std::string_view text) {
  while (text.size() > kMessageWidth) {
    std::size_t cut = text.rfind(' ', kMessageWidth);
    if (cut == std::string_view::npos || cut == 0) cut = kMessageWidth;
    printLine(console, text.substr(0, cut));
    text.remove_prefix(cut);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  }
  printLine(console, text);
}

void menuFileFailure(Console& console, int& confirmed, std::string_view message, ErrorKind kind,
                     std::string_view tried) {
  drawHeader(console, confirmed);
  printLine(console, "");
  printLine(console, "");
  printLine(console, message);
  printLine(console, adviceLine(kind, kCheckConfigLine));
  printLine(console, tried);
}

void menuFileFailure(Console& console, int& confirmed, const AreaSpec& spec, const Directory& dir,
                     std::string_view name, const std::optional<Error>& error) {
  const std::string sourceFile(spec.sourceFile);
  const std::string path = pathIn(dir, name);
  if (!error) {
    const std::optional<Error> problem = fileProblem(dir, name);
    menuFileFailure(console, confirmed,
                    "Your " + sourceFile + " file wasn't found in the path you specified.",
                    problem ? problem->kind : ErrorKind::kOther,
                    triedLine(path, problem ? problem->reason : ""));
  } else {
    menuFileFailure(console, confirmed,
                    "Your " + sourceFile + " file could not be read: " + error->reason, error->kind,
                    triedLine(path, error->reason));
  }
}

std::optional<std::string> ignoredRecordsWarning(const AreaSpec& spec, const MenuRead& read) {
  if (read.ignoredRecords == 0) return std::nullopt;
  const std::string kept = spec.isDoorArea ? std::to_string(kMaxDoors) + " doors"
                                           : std::to_string(kMaxEntries - 1) + " commands";
  return "Only the first " + kept + " of " + std::string(spec.sourceFile) + " are used; " +
         std::to_string(read.ignoredRecords) + " more records were ignored.";
}

std::string lockWarning(const Error& failure) {
  return "Could not make " + shortened(screenText(failure.path), 40) +
         " to keep other copies out: " + failure.reason;
}

std::vector<std::string> cleaningWarnings(std::string_view file,
                                          const Result<CleanedFile>& cleaned) {
  const std::string name(file);
  if (!cleaned) {
    return {name + " could not be cleaned and was left as it was: " + cleaned.error().reason};
  }
  if (cleaned->changedMeanwhile) {
    return {name + " changed while it was being cleaned; it was left as it is now."};
  }
  std::vector<std::string> warnings;
  if (cleaned->droppedAfterMark > 0) {
    const std::uint64_t bytes = cleaned->droppedAfterMark;
    warnings.push_back(name + " went on for " + std::to_string(bytes) +
                       (bytes == 1 ? " byte" : " bytes") +
                       " after its end-of-file mark (Ctrl-Z); the cleaning dropped them.");
  }
  if (cleaned->notDurable) {
    warnings.push_back(name +
                       " was cleaned, but not yet safely on disk: " + cleaned->notDurable->reason);
  }
  return warnings;
}

}  // namespace pw
