// The program's text of Windows names: code page 437, the DOS sysop's, as the
// file-system layer names files.
#include "platform/host_text_win.h"

#include <windows.h>

#include <climits>

namespace pw {
namespace {

constexpr UINT kNameCodePage = 437;

}  // namespace

std::string programText(std::wstring_view wide) {
  if (wide.empty() || wide.size() > INT_MAX) return {};
  const int size = static_cast<int>(wide.size());
  const int count = ::WideCharToMultiByte(kNameCodePage, WC_NO_BEST_FIT_CHARS, wide.data(), size,
                                          nullptr, 0, "?", nullptr);
  if (count <= 0) return {};
  std::string text(static_cast<std::size_t>(count), '\0');
  ::WideCharToMultiByte(kNameCodePage, WC_NO_BEST_FIT_CHARS, wide.data(), size, text.data(), count,
                        "?", nullptr);
  return text;
}

std::wstring systemText(std::string_view text) {
  if (text.empty() || text.size() > INT_MAX) return {};
  const int size = static_cast<int>(text.size());
  const int count = ::MultiByteToWideChar(kNameCodePage, 0, text.data(), size, nullptr, 0);
  if (count <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(count), L'\0');
  ::MultiByteToWideChar(kNameCodePage, 0, text.data(), size, wide.data(), count);
  return wide;
}

}  // namespace pw
