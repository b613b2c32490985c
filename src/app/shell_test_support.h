// Helpers of the shell's unit tests: a scratch BBS, the screen model's rows, and the
// program run on scripted keys.
#pragma once

#include <gtest/gtest.h>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <share.h>
#endif

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/shell.h"
#include "console/console.h"
#include "platform/file_system.h"
#include "platform/test_support.h"

namespace pw::testing {

namespace fs = std::filesystem;

inline const Key kF1 = std::string("\0\x3B", 2);

// A scratch working directory with PNLWRT.CFG, a BBS directory and a display directory.
struct ScratchSite {
  ScratchDir scratch;
  fs::path root;
  fs::path bbs;
  fs::path display;

  ScratchSite() : root(scratch.path), bbs(root / "bbs"), display(root / "display") {
    fs::create_directories(bbs);
    fs::create_directories(display);
  }
  void write(const fs::path& path, const std::string& bytes) const {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  std::string read(const fs::path& path) const {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void writeConfig(const std::string& name = "Test BBS") const {
    write(root / "PNLWRT.CFG", bbs.string() + "\r\n" + display.string() + "\r\n" + name + "\r\n");
  }
  // A complete BBS: levels 10, 20 and 100 and a Sysop menu of `records` commands.
  void writeGoodBbs(int records = 12) const {
    writeConfig();
    write(bbs / "DAILYLMT.DAT", "10,5,5\r\n20,6,6\r\n100,7,7\r\n");
    std::string menu;
    for (int i = 1; i <= records; ++i)
      menu += "X,Command " + std::to_string(i) + ",Y," + std::to_string(i * 10) + ",Z\r\n";
    write(bbs / "SFSYSOP.MNU", menu);
  }
};

inline std::string trimmed(std::string row) {
  while (!row.empty() && row.back() == ' ') row.pop_back();
  return row;
}

// Rows 1..n of the screen, trailing blanks removed.
inline std::vector<std::string> screenRows(const Console& console, int count) {
  std::vector<std::string> rows;
  for (int row = 1; row <= count; ++row) rows.push_back(trimmed(rowText(console.screen, row)));
  return rows;
}

inline void expectHeader(const Console& console) {
  EXPECT_EQ(trimmed(rowText(console.screen, 1)), kTitleLine);
  EXPECT_EQ(trimmed(rowText(console.screen, 2)), kNoticeLine);
  for (int col = 1; col <= kScreenWidth; ++col) {
    EXPECT_EQ(cellAt(console.screen, 1, col).bg, 7) << "column " << col;
    EXPECT_EQ(cellAt(console.screen, 2, col).fg, 0) << "column " << col;
  }
  EXPECT_EQ(cellAt(console.screen, 3, 1).bg, 0);
}

// While alive, keeps the program from reading `path`, as the host refuses it: no
// permission to read on POSIX; on Windows, whose attributes keep no one from reading,
// the file held open without sharing, as a program that has it open alone would.
struct RefusedReading {
  fs::path path;
  int handle = -1;

  explicit RefusedReading(fs::path file) : path(std::move(file)) {
#ifdef _WIN32
    if (_wsopen_s(&handle, path.c_str(), _O_RDONLY | _O_BINARY, _SH_DENYRW, 0) != 0) handle = -1;
#else
    fs::permissions(path, fs::perms::none);
#endif
  }
  ~RefusedReading() {
#ifdef _WIN32
    if (handle >= 0) _close(handle);
#else
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
#endif
  }
  RefusedReading(const RefusedReading&) = delete;
  RefusedReading& operator=(const RefusedReading&) = delete;

  // Why reading cannot be refused here; empty when it can.
  static std::string unavailable() {
#ifdef _WIN32
    return {};
#else
    return runningAsRoot() ? "root reads files whatever their permission bits" : "";
#endif
  }
  // The reason the program then shows.
  static std::string reason() {
#ifdef _WIN32
    return "it is in use by another program";
#else
    return "Permission denied";
#endif
  }
  // The advice the failure screen gives for it.
  static std::string advice() {
#ifdef _WIN32
    return "Another program has this file open: close it, or wait for the node using it.";
#else
    return "Access is refused: give the user that runs Panelwright the right to read it.";
#endif
  }
};

inline int runWithKeys(Console& console, const ScratchSite& site, std::vector<Key> keys) {
  console.pendingKeys.assign(keys.begin(), keys.end());
  return runShell(console, site.root.string());
}

// Compares screen rows with expected ones, where a row that names a path tried starts
// with "@" for the site's directory, "/" in it standing for the host's separator, and
// may end in "{not found}" for the system's reason for a missing file: "No such file or
// directory" on POSIX; on Windows, whose words depend on its language, any reason.
inline void expectRows(const std::vector<std::string>& rows,
                       const std::vector<std::string>& expected, const ScratchSite& site) {
  constexpr std::string_view kNotFound = "{not found}";
  ASSERT_EQ(rows.size(), expected.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    std::string want = expected[i];
    if (!want.starts_with("@")) {
      EXPECT_EQ(rows[i], want);
      continue;
    }
    std::string path = want.substr(1, want.find(": ") - 1);
    for (char& ch : path) {
      if (ch == '/') ch = kPathSeparator;
    }
    want = site.root.string() + path + want.substr(want.find(": "));
    if (want.ends_with(kNotFound)) {
      want.resize(want.size() - kNotFound.size());
#ifdef _WIN32
      EXPECT_TRUE(rows[i].starts_with(want) && rows[i].size() > want.size()) << rows[i];
      continue;
#else
      want += "No such file or directory";
#endif
    }
    EXPECT_EQ(rows[i], want);
  }
}

// The screen's rows, trimmed, joined by one space.
inline std::string screenText(const Console& console) {
  std::string text;
  for (int row = 1; row <= kScreenHeight; ++row) {
    const std::string line = trimmed(rowText(console.screen, row));
    if (line.empty()) continue;
    if (!text.empty()) text += ' ';
    text += line;
  }
  return text;
}

}  // namespace pw::testing
