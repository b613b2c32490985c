// The part of the file-system layer that calls no system: paths, names and the lookup of
// a name in a directory's listing, beneath both hosts' parts.
#include <algorithm>
#include <string>
#include <vector>

#include "codec/ascii_text.h"
#include "codec/cp437.h"
#include "platform/file_system.h"

namespace pw {

namespace {

bool isSeparator(char c) {
  return kPathSeparators.find(c) != std::string_view::npos;
}

// "C:" and the like: a path that names its drive.
bool namesDrive(std::string_view path) {
#ifdef _WIN32
  const auto letter = static_cast<unsigned char>(path.size() >= 2 ? path[0] : 0);
  return path.size() >= 2 && path[1] == ':' &&
         ((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z'));
#else
  (void)path;
  return false;
#endif
}

}  // namespace

std::string joinPath(std::string_view dir, std::string_view name) {
  std::string path;
  path.reserve(dir.size() + 1 + name.size());
  path.append(dir);
  path.push_back(kPathSeparator);
  path.append(name);
  return path;
}

std::string pathIn(const Directory& dir, std::string_view name) {
#ifdef _WIN32
  // The name is the BBS's, in code page 437; the path the program's text.
  return joinPath(dir.path, utf8FromCp437Name(name));
#else
  return joinPath(dir.path, name);
#endif
}

std::string_view fileNameOf(std::string_view path) {
  const std::size_t at = path.find_last_of(kPathSeparators);
  return at == std::string_view::npos ? path : path.substr(at + 1);
}

std::string parentDirectory(std::string_view path) {
  const std::size_t at = path.find_last_of(kPathSeparators);
  // "C:x" is in drive C's own current directory, "C:." to the system.
  if (at == std::string_view::npos)
    return namesDrive(path) ? std::string(path.substr(0, 2)) + "." : ".";
  const bool root = at == 0 || (at == 2 && namesDrive(path));
  return std::string(path.substr(0, root ? at + 1 : at));
}

std::string removeTrailingSeparator(std::string path) {
  if (!path.empty() && isSeparator(path.back())) path.pop_back();
  return path;
}

bool isAbsolutePath(std::string_view path) {
  if (namesDrive(path)) return path.size() > 2 && isSeparator(path[2]);
  // On Windows a leading separator is the current drive's root, two a share's name.
  return !path.empty() && isSeparator(path[0]);
}

bool leansOnCurrentDrive(std::string_view path) {
#ifdef _WIN32
  if (namesDrive(path)) return !isAbsolutePath(path);
  return !path.empty() && isSeparator(path[0]) && (path.size() == 1 || !isSeparator(path[1]));
#else
  (void)path;
  return false;
#endif
}

namespace {

// The drive `dir` is on: "C:" for a drive path, "\\server\share" for a share; empty when
// `dir` does not say.
std::string_view driveOf(std::string_view dir) {
  if (namesDrive(dir)) return dir.substr(0, 2);
  if (dir.size() < 2 || !isSeparator(dir[0]) || !isSeparator(dir[1])) return {};
  const std::size_t share = dir.find_first_of(kPathSeparators, 2);
  if (share == std::string_view::npos) return {};
  const std::size_t end = dir.find_first_of(kPathSeparators, share + 1);
  return dir.substr(0, end == std::string_view::npos ? dir.size() : end);
}

}  // namespace

std::string pathFromDirectory(std::string_view dir, std::string_view path) {
  if (!leansOnCurrentDrive(path))
    return isAbsolutePath(path) ? std::string(path) : joinPath(dir, path);
  const std::string_view drive = driveOf(dir);
  if (!namesDrive(path)) {
    // "\SF": the root of the directory's drive.
    return drive.empty() ? std::string(path) : std::string(drive) + std::string(path);
  }
  // "C:SF": from the directory when it is on drive C, else from C's root.
  const std::string_view rest = path.substr(2);
  if (equalIgnoringAsciiCase(drive, path.substr(0, 2))) {
    return rest.empty() ? std::string(dir) : joinPath(dir, rest);
  }
  return std::string(path.substr(0, 2)) + kPathSeparator + std::string(rest);
}

std::string findListedName(const DirectoryListing& listing, std::string_view name) {
  const std::vector<std::string>& names = listing.names;
  if (std::binary_search(names.begin(), names.end(), name)) return std::string(name);
  // Names in byte order: the first match does not depend on the order the system lists.
  for (const std::string& entryName : names) {
    if (equalIgnoringAsciiCase(entryName, name)) return entryName;
  }
  return std::string(name);
}

void addListedName(DirectoryListing& listing, std::string_view name) {
  std::vector<std::string>& names = listing.names;
  const auto place = std::lower_bound(names.begin(), names.end(), name);
  if (place == names.end() || *place != name) names.insert(place, std::string(name));
}

}  // namespace pw
