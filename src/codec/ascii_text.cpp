// ASCII case folding and the shortening of texts.
#include "codec/ascii_text.h"

namespace pw {
namespace {

// Folds case over whole strings, compares two strings with ASCII case set aside, and cuts long
// text to a width, keeping its start or its end. Both cutting functions return early when the text
// fits or the width is 3 or less, so the subtraction of the dots' length can't wrap below zero.
constexpr std::string_view kEllipsis = "...";

}  // namespace

std::string asciiUpper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = asciiUpper(c);
  return out;
}

bool equalIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (asciiLower(a[i]) != asciiLower(b[i])) return false;
  }
  return true;
}

std::string shortened(std::string_view text, std::size_t width) {
  if (text.size() <= width) return std::string(text);
  if (width <= kEllipsis.size()) return std::string(kEllipsis.substr(0, width));
  std::string out(text.substr(0, width - kEllipsis.size()));
  out += kEllipsis;
  return out;
}

std::string shortenedPath(std::string_view path, std::size_t width) {
  if (path.size() <= width) return std::string(path);
  if (width <= kEllipsis.size()) return std::string(kEllipsis.substr(0, width));
  std::string out(kEllipsis);
  // At width 9, "SOP100.CLR" keeps its last 6 bytes, giving "...00.CLR".
  out += path.substr(path.size() - (width - kEllipsis.size()));
  return out;
}

}  // namespace pw
