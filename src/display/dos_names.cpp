// DOS file-name rules, for the warnings about display files a DOS BBS cannot open.
#include "display/dos_names.h"

#include "codec/ascii_text.h"

namespace pw {

namespace {

// Characters DOS refuses in a file name (beside control bytes and a second dot).
constexpr std::string_view kDosRefused = " \"*+,/:;<=>?[\\]|";

constexpr unsigned char kFirstPrintable = 0x20;

}  // namespace

std::string dosName(std::string_view fileName) {
  return asciiUpper(fileName);
}

std::optional<std::string> dosNameProblem(std::string_view fileName) {
  const std::size_t dot = fileName.rfind('.');
  const std::string_view base = fileName.substr(0, dot);
  for (char c : base) {
    if (static_cast<unsigned char>(c) < kFirstPrintable) return "it holds a control character";
    if (c == '.') return "DOS allows one dot in a name";
    if (kDosRefused.find(c) != std::string_view::npos) {
      return std::string("DOS refuses \"") + c + "\" in a name";
    }
  }
  if (base.size() > kDosBaseLength) {
    const std::string_view extension =
        dot == std::string_view::npos ? std::string_view() : fileName.substr(dot);
    return "DOS looks for it as " + dosName(base.substr(0, kDosBaseLength)) + dosName(extension);
  }
  return std::nullopt;
}

}  // namespace pw
