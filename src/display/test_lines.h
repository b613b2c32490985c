// Test helper of the display tests: a display file's bytes as its CR LF lines.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pw {

// The lines of `bytes`, each ended by CR LF; a test fails when bytes follow the last.
inline std::vector<std::string> linesOf(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(bytes.substr(start, end - start));
  }
  EXPECT_EQ(start, bytes.size()) << "bytes after the last line end";
  return lines;
}

}  // namespace pw
