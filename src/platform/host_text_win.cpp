// The program's text of Windows names: UTF-8 for paths, code page 437 for the BBS's
// names and the system's reasons shown on the console.
#include "platform/host_text_win.h"

#include <windows.h>

#include <climits>

#include "codec/utf16.h"

namespace pw {
namespace {

constexpr UINT kBbsCodePage = 437;

}  // namespace

// wchar_t is a UTF-16 code unit on Windows.
std::string programText(std::wstring_view wide) {
  return utf8FromUtf16(std::u16string(wide.begin(), wide.end()));
}

std::wstring systemText(std::string_view text) {
  const std::u16string units = utf16FromUtf8(text);
  return std::wstring(units.begin(), units.end());
}

std::string cp437Text(std::wstring_view wide) {
  if (wide.empty() || wide.size() > INT_MAX) return {};
  const int size = static_cast<int>(wide.size());
  const int count = ::WideCharToMultiByte(kBbsCodePage, WC_NO_BEST_FIT_CHARS, wide.data(), size,
                                          nullptr, 0, "?", nullptr);
  if (count <= 0) return {};
  std::string text(static_cast<std::size_t>(count), '\0');
  ::WideCharToMultiByte(kBbsCodePage, WC_NO_BEST_FIT_CHARS, wide.data(), size, text.data(), count,
                        "?", nullptr);
  return text;
}

std::wstring cp437Wide(std::string_view text) {
  if (text.empty() || text.size() > INT_MAX) return {};
  const int size = static_cast<int>(text.size());
  const int count = ::MultiByteToWideChar(kBbsCodePage, 0, text.data(), size, nullptr, 0);
  if (count <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(count), L'\0');
  ::MultiByteToWideChar(kBbsCodePage, 0, text.data(), size, wide.data(), count);
  return wide;
}

}  // namespace pw
