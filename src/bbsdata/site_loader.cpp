// The reading of a BBS's configuration, directories, name and level list, as values.
#include "bbsdata/site_loader.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <utility>

#include "bbsdata/bbs_file_cleaning.h"
#include "bbsdata/record_checks.h"
#include "codec/ascii_text.h"
#include "platform/file_system.h"

namespace pw {
namespace {

// A path of PNLWRT.CFG as the program takes it: relative ones from `configDir` (empty:
// the current directory), Windows' "\SF" and "C:SF" from PNLWRT.CFG's directory named
// in full, never from the current drive of the process. An empty path stays empty, for
// its check to fail.
std::string fromConfigDirectory(const std::string& configDir, std::string path) {
  if (path.empty()) return path;
  if (leansOnCurrentDrive(path))
    return pathFromDirectory(fullPath(configDir.empty() ? "." : configDir), path);
  if (configDir.empty()) return path;
  return pathFromDirectory(configDir, path);
}

// What PNLWRT.CFG's line `line` lacks, or why the directory it names could not be opened.
Error directoryTried(const SiteLocation& location, const std::string& path, int line,
                     const Error& failure) {
  if (path.empty()) return Error{location.configFile, "line " + std::to_string(line) + " is empty"};
  const bool file = failure.kind == ErrorKind::kNotDirectory;
  return Error{path, file ? "it is not a directory" : failure.reason, failure.kind};
}

// True when the directories `a` and `b` are named alike from the root (on Windows
// ignoring case, as its names match).
bool samePlace(const std::string& a, const std::string& b) {
  const std::string fullA = removeTrailingSeparator(fullPath(a));
  const std::string fullB = removeTrailingSeparator(fullPath(b));
#ifdef _WIN32
  return equalIgnoringAsciiCase(fullA, fullB);
#else
  return fullA == fullB;
#endif
}

// PNLWRT.CFG in `dir` as found there, whatever its case. Fails when `dir` could not be
// read to look for it.
Result<std::string> configFileIn(const std::string& dir) {
  Result<Directory> opened = openDirectory(dir);
  if (!opened) return joinPath(dir, kConfigFileName);
  Result<std::string> name = findName(*opened, kConfigFileName);
  if (!name) return name.error();
  return joinPath(dir, *name);
}

// The level list without blank levels, each level once; the warnings about the list.
Notices settleLevels(LevelList& list) {
  Notices warnings;
  std::vector<std::string> kept;
  std::map<std::string, std::size_t> times;
  for (std::string& level : list.levels) {
    if (level.empty()) continue;
    if (times[level]++ == 0) kept.push_back(std::move(level));
  }
  list.levels = std::move(kept);
  if (list.levels.empty()) {
    warnings.push_back(makeNotice(NoticeKind::kNoLevels));
  }
  for (const std::string& level : list.levels) {
    const std::size_t count = times[level];
    if (count < 2) continue;
    warnings.push_back(makeNotice(NoticeKind::kLevelListedAgain, {}, level, {}, count));
  }
  if (list.ignoredLines > 0) {
    warnings.push_back(makeNotice(NoticeKind::kLevelLinesIgnored, {}, {}, {}, list.ignoredLines));
  }
  if (list.lfLineEnds) {
    // The BBS reads the file too, and it needs CR LF: read as it would, but say so.
    warnings.push_back(makeNotice(NoticeKind::kLfLineEnds, {}, {}, {}, list.levels.size()));
  }
  return warnings;
}

// What the making of the BBS name for the display files changed.
Notices bbsNameWarnings(const DisplayName& name) {
  Notices warnings;
  if (name.unmapped > 0)
    warnings.push_back(makeNotice(NoticeKind::kNameUnmapped, {}, {}, {}, name.unmapped));
  if (name.controls > 0)
    warnings.push_back(makeNotice(NoticeKind::kNameControls, {}, {}, {}, name.controls));
  return warnings;
}

}  // namespace

std::optional<Error> fileProblem(const Directory& dir, std::string_view name) {
  if (Result<std::int64_t> stamp = modificationTime(dir, name); !stamp) return stamp.error();
  Result<FileFacts> facts = fileFacts(dir, name);
  if (facts) return std::nullopt;
  if (facts.error().kind == ErrorKind::kIsDirectory) {
    return Error{pathIn(dir, name), "it is a directory", ErrorKind::kIsDirectory};
  }
  return facts.error();
}

bool isNoFile(const Error& problem) {
  return problem.kind == ErrorKind::kNotFound || problem.kind == ErrorKind::kIsDirectory ||
         problem.kind == ErrorKind::kNotRegular;
}

LocatedSite locateSite(const ConfigSource& source) {
  LocatedSite located;
  SiteLocation& location = located.location;
  // Each place to look, and the directory relative paths are then taken from.
  std::vector<std::pair<std::string, bool>> places;
  if (!source.file.empty()) {
    places.emplace_back(source.file, true);
  } else {
    places.emplace_back(source.workDir, false);
    // Started in its own directory, the program looks there once.
    if (!source.programDir.empty() && !samePlace(source.workDir, source.programDir)) {
      places.emplace_back(source.programDir, true);
    }
  }
  std::vector<Error> failures;
  bool found = false;
  for (const auto& [place, besideIt] : places) {
    Result<std::string> named = source.file.empty() ? configFileIn(place) : Result(place);
    if (!named) {
      failures.push_back(named.error());
      break;
    }
    const std::string& path = *named;
    Result<SiteConfig> read = readSiteConfigFile(path);
    if (read) {
      location.config = std::move(*read);
      location.configFile = path;
      if (besideIt) {
        // Empty for the current directory, so that paths from it are told as written.
        const std::string parent = parentDirectory(path);
        location.configDir = parent == "." ? std::string() : parent;
      } else if (source.workDir != ".") {
        location.configDir = source.workDir;
      }
      found = true;
      break;
    }
    failures.push_back(read.error());
    if (read.error().kind != ErrorKind::kNotFound) break;
  }
  if (!found) {
    located.failure = SiteFailure{SiteCheck::kConfigFile, std::move(failures)};
    return located;
  }
  SiteConfig& config = location.config;
  config.bbsPath = fromConfigDirectory(location.configDir, removeTrailingSeparator(config.bbsPath));
  Result<Directory> bbsDir = openDirectory(config.bbsPath);
  if (!bbsDir && bbsDir.error().kind == ErrorKind::kAccessRefused) {
    // A directory that cannot be searched is told as the level file it hides.
    Error hidden = bbsDir.error();
    hidden.path = joinPath(config.bbsPath, kLevelFileName);
    located.failure = SiteFailure{SiteCheck::kLevelFile, {std::move(hidden)}};
    return located;
  }
  if (!bbsDir) {
    located.failure = SiteFailure{SiteCheck::kBbsPath,
                                  {directoryTried(location, config.bbsPath, 1, bbsDir.error())}};
    return located;
  }
  location.bbsDir = std::move(*bbsDir);
  Result<std::string> levelName = findName(location.bbsDir, kLevelFileName);
  location.levelName = levelName ? std::move(*levelName) : std::string(kLevelFileName);
  location.levelFile = pathIn(location.bbsDir, location.levelName);
  if (!levelName) {
    // The directory could not be read to find the file under another case.
    located.failure = SiteFailure{SiteCheck::kLevelFileRead, {levelName.error()}};
    return located;
  }
  if (std::optional<Error> problem = fileProblem(location.bbsDir, location.levelName)) {
    // Only no file there is "not found"; a look that failed keeps its reason.
    const SiteCheck check = isNoFile(*problem) ? SiteCheck::kLevelFile : SiteCheck::kLevelFileRead;
    located.failure = SiteFailure{check, {std::move(*problem)}};
  }
  return located;
}

LoadedSite readSite(SiteLocation location, std::optional<std::size_t> knownLines) {
  LoadedSite loaded;
  Site& site = loaded.site;
  site.config = std::move(location.config);
  site.configFile = location.configFile;
  site.bbsDir = std::move(location.bbsDir);
  Result<LevelList> levels = readLevelFile(site.bbsDir, location.levelName, knownLines);
  if (!levels) {
    loaded.failure = SiteFailure{SiteCheck::kLevelFileRead, {levels.error()}};
    return loaded;
  }
  site.levels = std::move(*levels);
  // Told by its line, which the blank and repeated levels settled below no longer have.
  Notices recordWarnings;
  for (const RecordWarning& warning : levelListWarnings(location.levelName, site.levels.levels)) {
    recordWarnings.push_back(makeNotice(NoticeKind::kRecordWarning, warning.file, warning.level,
                                        recordWarningText(warning)));
  }
  site.warnings.levels = settleLevels(site.levels);
  for (Notice& warning : recordWarnings) site.warnings.levels.push_back(std::move(warning));

  SiteConfig& config = site.config;
  config.displayPath =
      fromConfigDirectory(location.configDir, removeTrailingSeparator(config.displayPath));
  Result<Directory> displayDir = openDirectory(config.displayPath);
  if (!displayDir) {
    loaded.failure =
        SiteFailure{SiteCheck::kDisplayPath,
                    {directoryTried(location, config.displayPath, 2, displayDir.error())}};
    return loaded;
  }
  site.displayDir = std::move(*displayDir);
  if (config.bbsName.empty()) {
    loaded.failure = SiteFailure{SiteCheck::kBbsName, {Error{site.configFile, "line 3 is empty"}}};
    return loaded;
  }
  // The name goes into every display file: in code page 437, with nothing that would
  // act on a caller's terminal.
  DisplayName name = displayBbsName(config.bbsName, config.unicodeText);
  config.bbsName = std::move(name.text);
  const std::size_t nameLength = config.bbsName.size();
  if (nameLength > kMaxBbsName) config.bbsName.resize(kMaxBbsName);
  site.warnings.name = bbsNameWarnings(name);
  if (nameLength > kMaxBbsName) {
    site.warnings.name.push_back(
        makeNotice(NoticeKind::kNameCut, "", "", config.bbsName, nameLength));
  }
  return loaded;
}

StartedSite startSite(const ConfigSource& source, bool clean, const SiteProgress& progress) {
  StartedSite started;
  LocatedSite located = locateSite(source);
  const auto stop = [&](SiteFailure failure) {
    started.failure = std::move(failure);
    started.site.config = std::move(located.location.config);
    started.site.configFile = std::move(located.location.configFile);
    started.site.bbsDir = std::move(located.location.bbsDir);
    return std::move(started);
  };
  if (located.failure && located.failure->check == SiteCheck::kConfigFile) {
    return stop(std::move(*located.failure));
  }
  if (progress.configRead) progress.configRead();
  if (located.failure) return stop(std::move(*located.failure));
  const SiteLocation& location = located.location;
  BbsFileCleaning cleaning;
  if (clean) {
    cleaning = cleanBbsFile(location.bbsDir, location.levelName, kLevelFileName, kLevelTempName,
                            progress.wait);
    if (progress.told && !cleaning.lockNotices.empty()) progress.told(cleaning.lockNotices);
  } else {
    cleaning.notices = warningsOfACleaning(location.bbsDir, location.levelName, kLevelFileName);
  }
  if (cleaning.lock == LockOutcome::kGaveUp) {
    started.gaveUp = true;
    return started;
  }
  if (cleaning.lock == LockOutcome::kFailed) {
    started.lockFailed = std::move(cleaning.lockFailure);
    return started;
  }
  if (cleaning.unreadable) {
    return stop(SiteFailure{SiteCheck::kLevelFileRead, {std::move(*cleaning.unreadable)}});
  }
  if (progress.levelsReading) progress.levelsReading();
  LoadedSite loaded = readSite(std::move(located.location), cleaning.lines);
  started.failure = std::move(loaded.failure);
  started.site = std::move(loaded.site);
  if (started.failure && started.failure->check == SiteCheck::kLevelFileRead) return started;
  if (progress.levelsRead) progress.levelsRead();
  started.cleaning = std::move(cleaning.notices);
  return started;
}

LoadedSite loadSite(const ConfigSource& source) {
  LocatedSite located = locateSite(source);
  if (located.failure) {
    LoadedSite loaded;
    loaded.failure = std::move(located.failure);
    loaded.site.config = std::move(located.location.config);
    loaded.site.configFile = std::move(located.location.configFile);
    loaded.site.bbsDir = std::move(located.location.bbsDir);
    return loaded;
  }
  return readSite(std::move(located.location));
}

Result<Site> loadSiteOrError(const ConfigSource& source) {
  LoadedSite loaded = loadSite(source);
  if (!loaded.failure) return std::move(loaded.site);
  const std::vector<Error>& tried = loaded.failure->tried;
  if (tried.empty()) return Error{std::string(kConfigFileName), "could not be read"};
  return tried.back();
}

}  // namespace pw
