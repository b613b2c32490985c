// The shell on the screen model: start-up screens, the menu's key rules, the prompt,
// the help pages and a whole run, driven by scripted keys in a scratch BBS.
#include "app/shell.h"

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

#include "app/generation_run.h"
#include "app/messages.h"
#include "platform/file_system.h"
#include "platform/test_support.h"

namespace pw {
namespace {

namespace fs = std::filesystem;

const Key kF1 = std::string("\0\x3B", 2);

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

std::string trimmed(std::string row) {
  while (!row.empty() && row.back() == ' ') row.pop_back();
  return row;
}

// Rows 1..n of the screen, trailing blanks removed.
std::vector<std::string> screenRows(const Console& console, int count) {
  std::vector<std::string> rows;
  for (int row = 1; row <= count; ++row) rows.push_back(trimmed(rowText(console.screen, row)));
  return rows;
}

void expectHeader(const Console& console) {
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

int runWithKeys(Console& console, const ScratchSite& site, std::vector<Key> keys) {
  console.pendingKeys.assign(keys.begin(), keys.end());
  return runShell(console, site.root.string());
}

// Compares screen rows with expected ones, where a row that names a path tried starts
// with "@" for the site's directory, "/" in it standing for the host's separator, and
// may end in "{not found}" for the system's reason for a missing file: "No such file or
// directory" on POSIX; on Windows, whose words depend on its language, any reason.
void expectRows(const std::vector<std::string>& rows, const std::vector<std::string>& expected,
                const ScratchSite& site) {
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

TEST(StartupTest, FailureScreens) {
  struct Case {
    const char* name;
    void (*prepare)(const ScratchSite&);
    std::vector<std::string> rows;  // rows 3 onwards
  };
  const Case cases[] = {
      {"no PNLWRT.CFG",
       [](const ScratchSite&) {},
       {"", "", "Your PNLWRT.CFG file is not setup correctly, or was not found.",
        "Make sure PNLWRT.CFG exists in the same directory as this program,",
        "and that it is setup correctly. Read PNLWRT.DOC for details.", "@/PNLWRT.CFG: {not found}",
        ""}},
      {"PNLWRT.CFG is a directory",
       [](const ScratchSite& s) { fs::create_directory(s.root / "PNLWRT.CFG"); },
       {"", "", "Your PNLWRT.CFG file is not setup correctly, or was not found."}},
      {"empty PNLWRT.CFG",
       [](const ScratchSite& s) { s.write(s.root / "PNLWRT.CFG", ""); },
       {"", "The path to your DAILYLMT.DAT and SFDOOR.MNU is invalid.",
        "Please check your PNLWRT.CFG file. Check PNLWRT.DOC for details.",
        "@/PNLWRT.CFG: line 1 is empty", ""}},
      {"bbs path is a single separator",
       [](const ScratchSite& s) { s.write(s.root / "PNLWRT.CFG", "/\r\n/tmp\r\nX\r\n"); },
       {"", "The path to your DAILYLMT.DAT and SFDOOR.MNU is invalid."}},
      {"no DAILYLMT.DAT",
       [](const ScratchSite& s) { s.writeConfig(); },
       {"", "Your DAILYLMT.DAT file wasn't found in the path you specified.",
        "Please check your PNLWRT.CFG file. Check PNLWRT.DOC for details.",
        "@/bbs/DAILYLMT.DAT: {not found}", ""}},
      {"DAILYLMT.DAT is a directory",
       [](const ScratchSite& s) {
         s.writeConfig();
         fs::create_directory(s.bbs / "DAILYLMT.DAT");
       },
       {"", "Your DAILYLMT.DAT file wasn't found in the path you specified.",
        "Please check your PNLWRT.CFG file. Check PNLWRT.DOC for details.",
        "@/bbs/DAILYLMT.DAT: it is a directory"}},
      {"display path missing",
       [](const ScratchSite& s) {
         s.write(s.root / "PNLWRT.CFG",
                 s.bbs.string() + "\r\n" + (s.root / "nope").string() + "\r\nX");
         s.write(s.bbs / "DAILYLMT.DAT", "10\r\r\n");
       },
       {"", "The path to your SF display files is invalid.",
        "Please check your PNLWRT.CFG file. See PNLWRT.DOC for details.", "@/nope: {not found}",
        ""}},
      {"empty BBS name",
       [](const ScratchSite& s) {
         s.writeConfig("");
         s.write(s.bbs / "DAILYLMT.DAT", "10\r\n");
       },
       {"", "Your BBS Name wasn't found in the PNLWRT.CFG file.",
        "Please check your PNLWRT.CFG file. See PNLWRT.DOC for details.",
        "@/PNLWRT.CFG: line 3 is empty", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchSite site;
    c.prepare(site);
    Console console;
    EXPECT_EQ(runWithKeys(console, site, {"7"}), kExitFailure);
    expectHeader(console);
    std::vector<std::string> rows = screenRows(console, 2 + static_cast<int>(c.rows.size()));
    expectRows(std::vector<std::string>(rows.begin() + 2, rows.end()), c.rows, site);
    EXPECT_EQ(console.pendingKeys.size(), 1u) << "a failure screen waits for no key";
  }
}

TEST(StartupTest, DisplayFailureComesAfterTheLevelFileIsCleaned) {
  ScratchSite site;
  site.write(site.root / "PNLWRT.CFG", site.bbs.string() + "/\r\n/nonexistent\r\nX\r\n");
  site.write(site.bbs / "DAILYLMT.DAT", "10\r\r\n20\r\n\x1Atail");
  Console console;
  EXPECT_EQ(runWithKeys(console, site, {}), kExitFailure);
  EXPECT_EQ(trimmed(rowText(console.screen, 4)), "The path to your SF display files is invalid.");
  EXPECT_EQ(site.read(site.bbs / "DAILYLMT.DAT"), "10\r\n20\r\n");
}

TEST(StartupTest, UnreadableLevelFileIsAFailureScreen) {
  if (const std::string why = RefusedReading::unavailable(); !why.empty()) GTEST_SKIP() << why;
  ScratchSite site;
  site.writeGoodBbs();
  RefusedReading refused(site.bbs / "DAILYLMT.DAT");
  Console console;
  EXPECT_EQ(runWithKeys(console, site, {"7"}), kExitFailure);
  EXPECT_EQ(trimmed(rowText(console.screen, 4)),
            "Your DAILYLMT.DAT file could not be read: " + RefusedReading::reason());
  // The file is refused or held, not misconfigured: the advice is for that.
  EXPECT_EQ(trimmed(rowText(console.screen, 5)), RefusedReading::advice());
}

TEST(StartupTest, FirstScreenAndWarningWaitForAKey) {
  ScratchSite site;
  site.writeGoodBbs();
  std::string levels;
  for (int i = 1; i <= 103; ++i) levels += std::to_string(i) + "\r\n";
  site.write(site.bbs / "DAILYLMT.DAT", levels);
  Console console;
  ShellState state;
  console.pendingKeys = {};  // the warning's key never comes: start-up ends cleanly
  const StartupReport report = runStartup(console, state, site.root.string());
  EXPECT_EQ(report.outcome, StartupOutcome::kInputEnded);
  EXPECT_EQ(report.warnings, 1);
  EXPECT_EQ(screenRows(console, 9),
            (std::vector<std::string>{
                std::string(kTitleLine), std::string(kNoticeLine), "",
                "Reading PNLWRT.CFG file. - Okay!", "Reading DAILYLMT.DAT file. - Okay!",
                "Only the first 100 security levels are used; 3 more lines were ignored.", "",
                "Press any key to continue.....", ""}));
  EXPECT_EQ(cellAt(console.screen, 1, 1).bg, 0) << "the first screen has no header bar";
  EXPECT_EQ(state.levels.levels.size(), kMaxLevels);
}

TEST(StartupTest, ConfigurationLines) {
  struct Case {
    std::string bytes;
    SiteConfig expected;
  };
  const Case cases[] = {
      {"", {"", "", ""}},
      {"a\r\nb\r\nc\r\nd\r\n", {"a", "b", "c"}},
      {"a\nb\nc", {"a", "b", "c"}},
      {" a ,\"q\"\rb\r\n\r\n", {" a ,\"q\"", "b", ""}},
      {"a\r\r\nb\r\nc\r\n", {"a", "", "b"}},
      {"a\r\n\x1A"
       "b\r\nc\r\n",
       {"a", "", ""}},
      // As editors save it: blanks after a path, a UTF-8 mark, UTF-16 with its mark in
      // either byte order (a pair of surrogates for a character past U+FFFF).
      {"C:\\SF \t\r\nD  \r\n My BBS \r\n", {"C:\\SF", "D", " My BBS "}},
      {"\xEF\xBB\xBF"
       "a\r\nb\r\nc\r\n",
       {"a", "b", "c", true}},
      {std::string("\xFF\xFE"
                   "a\0\r\0\n\0b\0\n\0\xE9\0\x3D\xD8\x00\xDE",
                   18),
       {"a", "b", "\xC3\xA9\xF0\x9F\x98\x80", true}},
      {std::string("\xFE\xFF\0a\0\n\0b\0\n\0c\xD8", 13), {"a", "b", "c\xEF\xBF\xBD", true}},
      // A path wholly in double quotes (Explorer's "Copy as path"), blanks after it; a
      // quote that is not at both ends stays, and so do the name's.
      {"\"C:\\SF\\\" \r\n\"D\r\n\"My BBS\"\r\n", {"C:\\SF\\", "\"D", "\"My BBS\""}},
      {"\"\"\r\na\"b\"\r\nc\r\n", {"", "a\"b\"", "c"}},
  // Without a mark, a path that is UTF-8 and not ASCII (Notepad's default) is read as
  // UTF-8: on Windows it becomes code page 437, on POSIX it stays the bytes it is. A
  // path in code page 437 (not UTF-8) stays as it is on both.
#ifdef _WIN32
      {"C:\\B\xC3\x9C"
       "CHER\r\n\"D:\\Caf\xC3\xA9\"\r\nX\r\n",
       {"C:\\B\x9A"
        "CHER",
        "D:\\Caf\x82", "X"}},
#else
      {"/b\xC3\x9C"
       "cher\r\n\"/caf\xC3\xA9\"\r\nX\r\n",
       {"/b\xC3\x9C"
        "cher",
        "/caf\xC3\xA9", "X"}},
#endif
      {"C:\\B\x9A"
       "CHER\r\nb\r\nc\r\n",
       {"C:\\B\x9A"
        "CHER",
        "b", "c"}},
  };
  for (const Case& c : cases) {
    SiteConfig got = parseSiteConfig(c.bytes);
    EXPECT_EQ(got.bbsPath, c.expected.bbsPath) << c.bytes;
    EXPECT_EQ(got.displayPath, c.expected.displayPath) << c.bytes;
    EXPECT_EQ(got.bbsName, c.expected.bbsName) << c.bytes;
    EXPECT_EQ(got.unicodeText, c.expected.unicodeText) << c.bytes;
  }
}

TEST(StartupTest, BbsNameInCodePage437) {
  struct Case {
    const char* name;
    std::string text;
    bool unicodeText;
    DisplayName expected;
  };
  const Case cases[] = {
      {"plain ASCII", "My BBS", false, {"My BBS", 0, 0}},
      {"UTF-8", "Caf\xC3\xA9 \xE2\x95\x90", false, {"Caf\x82 \xCD", 0, 0}},
      {"code page 437 that is not UTF-8", "Caf\x82", false, {"Caf\x82", 0, 0}},
      {"a character code page 437 lacks",
       "\xE2\x82\xAC"
       "5",
       false,
       {"?5", 1, 0}},
      {"control bytes", "a\x1B[1m\x07\x7F", false, {"a [1m  ", 0, 3}},
      {"a control glyph is a control byte", "\xE2\x98\xBA!", false, {" !", 0, 1}},
      {"overlong UTF-8 is not UTF-8", "\xC0\xAF\xC3\xA9", false, {"\xC0\xAF\xC3\xA9", 0, 0}},
      {"a surrogate in UTF-8 is not UTF-8", "\xED\xA0\x80", false, {"\xED\xA0\x80", 0, 0}},
      {"cut UTF-8 is not UTF-8", "Caf\xC3", false, {"Caf\xC3", 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DisplayName got = displayBbsName(c.text, c.unicodeText);
    EXPECT_EQ(got.text, c.expected.text);
    EXPECT_EQ(got.unmapped, c.expected.unmapped);
    EXPECT_EQ(got.controls, c.expected.controls);
  }
}

TEST(StartupTest, NameIsCutAndSeparatorsRemoved) {
  ScratchSite site;
  site.writeGoodBbs();
  // Removed first: on Windows the two names are one file.
  fs::remove(site.root / "PNLWRT.CFG");
  site.write(site.root / "pnlwrt.cfg", site.bbs.string() + "/\r\n" + site.display.string() +
                                           "/\r\n" + std::string(51, 'N') + "\r\n");
  Console console;
  ShellState state;
  EXPECT_EQ(runStartup(console, state, site.root.string()).outcome, StartupOutcome::kMenu);
  EXPECT_EQ(state.config.bbsName, std::string(50, 'N'));
  EXPECT_EQ(state.config.bbsPath, site.bbs.string());
  EXPECT_EQ(state.config.displayPath, site.display.string());
}

TEST(MainMenuTest, MenuIgnoresOtherKeysAndExits) {
  ScratchSite site;
  site.writeGoodBbs();
  Console console;
  EXPECT_EQ(runWithKeys(console, site, {"0", "8", "9", "a", "\r", kF1, "7"}), kExitOk);
  // Exit clears the screen: check the menu as it stood before through a declined prompt.
  Console menu;
  runWithKeys(menu, site, {"0", "8", "x", kF1, "\r"});
  expectHeader(menu);
  EXPECT_EQ(screenRows(menu, 11),
            (std::vector<std::string>{std::string(kTitleLine), std::string(kNoticeLine), "",
                                      "Please Choose:", std::string(13, '\xC4'), "",
                                      "<1> Doors Menus <2> Main Menus <3> Message Menus <4> "
                                      "Files Menus",
                                      "<5> Sysop Menus <6> Help Me!!! <7> Exit Panelwright", "",
                                      "Your Choice (1 - 7):", ""}));
  EXPECT_EQ(menu.screen.cursorRow, 9);
  EXPECT_EQ(menu.screen.cursorCol, 21);
}

TEST(MainMenuTest, PromptEchoesTheAnswer) {
  struct Case {
    Key answer;
    std::string echoed;
    int confirmed;
  };
  const Case cases[] = {
      {"n", "to proceed (y/N)n", 0}, {"N", "to proceed (y/N)N", 0},
      {"\r", "to proceed (y/N)", 0}, {kF1, std::string("to proceed (y/N)\0;", 18), 0},
      {"y", "to proceed (y/N)y", 1}, {"Y", "to proceed (y/N)Y", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.echoed);
    Console console;
    ShellState state;
    state.areaName = "Sysop";
    state.confirmed = 1 - c.confirmed;
    console.pendingKeys = {c.answer};
    ASSERT_TRUE(askConfirmation(console, state));
    EXPECT_EQ(state.confirmed, c.confirmed);
    EXPECT_EQ(console.beepCount, 1);
    EXPECT_EQ(screenRows(console, 5),
              (std::vector<std::string>{"If you proceed, ALL your Sysop Menus will",
                                        "be replaced with new ones. Are you SURE you want",
                                        c.echoed, "", ""}));
    EXPECT_EQ(console.screen.cursorRow, 4);
  }
}

TEST(MainMenuTest, OnlyAConfirmedChoiceRuns) {
  for (const char* answer : {"n", "y"}) {
    SCOPED_TRACE(answer);
    ScratchSite site;
    site.writeGoodBbs();
    Console console;
    // The choice, the answer, then no more keys: the program ends where it then waits.
    EXPECT_EQ(runWithKeys(console, site, {"5", answer}), kExitOk);
    EXPECT_EQ(fs::exists(site.display / "SOP10.CLR"), answer[0] == 'y');
  }
  ScratchSite site;
  site.writeGoodBbs();
  Console console;
  console.pendingKeys = {"2", "n"};
  ShellState state;
  ASSERT_EQ(runStartup(console, state, site.root.string()).outcome, StartupOutcome::kMenu);
  runMainMenu(console, state, 0);
  EXPECT_EQ(state.menuTitle, "Test BBS Main Menu");
  EXPECT_EQ(state.areaName, "Main");
  EXPECT_EQ(trimmed(rowText(console.screen, 10)), "Your Choice (1 - 7):") << "menu drawn anew";
}

TEST(MainMenuTest, PromptRowsUnderTheMenu) {
  ScratchSite site;
  site.writeGoodBbs();
  Console console;
  console.pendingKeys = {"4"};
  ShellState state;
  ASSERT_EQ(runStartup(console, state, site.root.string()).outcome, StartupOutcome::kMenu);
  runMainMenu(console, state, 0);  // ends at the prompt: no key left
  EXPECT_EQ(screenRows(console, 15)[9], "Your Choice (1 - 7): 4");
  EXPECT_EQ(screenRows(console, 15)[10], "");
  EXPECT_EQ(screenRows(console, 15)[11], "If you proceed, ALL your Files Menus will");
  EXPECT_EQ(screenRows(console, 15)[12], "be replaced with new ones. Are you SURE you want");
  EXPECT_EQ(screenRows(console, 15)[13], "to proceed (y/N)");
}

TEST(MainMenuTest, HelpPagesTurnOnAnyKey) {
  ScratchSite site;
  site.writeGoodBbs();
  Console pageOne;
  runWithKeys(pageOne, site, {"6"});
  expectHeader(pageOne);
  std::vector<std::string> rows = screenRows(pageOne, 25);
  EXPECT_EQ(rows[3], "Help");
  EXPECT_EQ(rows[4], std::string(4, '\xC4'));
  EXPECT_EQ(rows[10], "                    <1> Doors");
  EXPECT_EQ(rows[23], "Press any key to continue.");
  EXPECT_EQ(pageOne.screen.cursorRow, 24) << "page one leaves the cursor on row 25";

  Console pageTwo;
  runWithKeys(pageTwo, site, {"6", kF1});
  rows = screenRows(pageTwo, 20);
  EXPECT_EQ(rows[3], "Help - Page Two");
  EXPECT_EQ(rows[7], std::string(7, '\xCD'));
  EXPECT_EQ(rows[19], "Press any key to return to Panelwright Main Menu.");

  Console back;
  runWithKeys(back, site, {"6", "\x1b", "q"});
  EXPECT_EQ(trimmed(rowText(back.screen, 4)), "Please Choose:");
}

// The screen's rows, trimmed, joined by one space.
std::string screenText(const Console& console) {
  std::string text;
  for (int row = 1; row <= kScreenHeight; ++row) {
    const std::string line = trimmed(rowText(console.screen, row));
    if (line.empty()) continue;
    if (!text.empty()) text += ' ';
    text += line;
  }
  return text;
}

TEST(GenerationRunTest, SysopRunScreenRowByRow) {
  ScratchSite site;
  site.writeGoodBbs(12);
  Console console;
  ShellState state;
  console.pendingKeys = {"5", "y"};
  ASSERT_EQ(runStartup(console, state, site.root.string()).outcome, StartupOutcome::kMenu);
  EXPECT_EQ(runMainMenu(console, state, 0), kExitOk);  // ends at the closing key
  expectHeader(console);
  EXPECT_EQ(screenRows(console, 14),
            (std::vector<std::string>{std::string(kTitleLine), std::string(kNoticeLine), "",
                                      "Reading SFSYSOP.MNU file. - Okay!",
                                      "Total Security Levels:  3", "Total Sysop Menu Commands:  12",
                                      "Now making Sysop Menu for security level: 10",
                                      "Now making Sysop Menu for security level: 20",
                                      "Now making Sysop Menu for security level: 100", "",
                                      "Wrote 6 display files for 3 security levels.",
                                      "Press any key to continue.....", "", ""}));
  EXPECT_EQ(rowText(console.screen, 5).substr(0, 26), "Total Security Levels:  3 ");
  for (const char* name :
       {"SOP10.CLR", "SOP10.BBS", "SOP20.CLR", "SOP20.BBS", "SOP100.CLR", "SOP100.BBS"})
    EXPECT_TRUE(fs::exists(site.display / name)) << name;
}

TEST(GenerationRunTest, ClosingKeyReturnsToTheMenu) {
  ScratchSite site;
  site.writeGoodBbs(2);
  Console console;
  EXPECT_EQ(runWithKeys(console, site, {"5", "y", kF1, "7"}), kExitOk);
  // Exit cleared the screen after the menu came back.
  EXPECT_EQ(trimmed(rowText(console.screen, 1)), "");
}

TEST(GenerationRunTest, MissingOrUnreadableMenuFile) {
  ScratchSite site;
  site.writeGoodBbs();
  fs::create_directory(site.bbs / "SFFILE.MNU");
  struct Case {
    Key digit;
    std::string message;
    std::string tried;  // as for expectRows
  };
  const Case cases[] = {
      {"3", "Your SFMSG.MNU file wasn't found in the path you specified.",
       "@/bbs/SFMSG.MNU: {not found}"},
      {"4", "Your SFFILE.MNU file wasn't found in the path you specified.",
       "@/bbs/SFFILE.MNU: it is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Console console;
    EXPECT_EQ(runWithKeys(console, site, {c.digit, "y", "7"}), kExitFailure);
    expectRows(screenRows(console, 7),
               {std::string(kTitleLine), std::string(kNoticeLine), "", "", c.message,
                "Please check your PNLWRT.CFG file. Check PNLWRT.DOC for details.", c.tried},
               site);
  }
}

TEST(GenerationRunTest, UnreadableMenuFileIsAFailureScreen) {
  if (const std::string why = RefusedReading::unavailable(); !why.empty()) GTEST_SKIP() << why;
  ScratchSite site;
  site.writeGoodBbs();
  site.write(site.bbs / "SFMAIN.MNU", "a,b,c,1,e\r\n");
  RefusedReading refused(site.bbs / "SFMAIN.MNU");
  Console console;
  EXPECT_EQ(runWithKeys(console, site, {"2", "y", "7"}), kExitFailure);
  EXPECT_EQ(trimmed(rowText(console.screen, 5)),
            "Your SFMAIN.MNU file could not be read: " + RefusedReading::reason());
  EXPECT_EQ(trimmed(rowText(console.screen, 6)), RefusedReading::advice());
  // Only the lock file the run took before reading.
  for (const auto& entry : fs::directory_iterator(site.display)) {
    EXPECT_EQ(entry.path().filename(), "PNLWRT.LCK");
  }
}

// A display file that cannot be written is told, counted apart from those written, and
// the others are written all the same.
TEST(GenerationRunTest, AFileThatCannotBeWrittenIsCountedApart) {
  ScratchSite site;
  site.writeGoodBbs();
  fs::create_directory(site.display / "SOP20.BBS");
  Console console;
  ShellState state;
  ASSERT_EQ(runStartup(console, state, site.root.string()).outcome, StartupOutcome::kMenu);
  console.pendingKeys = {" "};
  const RunReport run = runGeneration(console, state, *findAreaByDigit('5'));
  EXPECT_EQ(run.outcome, RunOutcome::kBackToMenu);
  EXPECT_EQ(run.filesWritten, 5u);
  EXPECT_EQ(run.filesNotWritten, 1u);
  EXPECT_EQ(run.warnings, 1);
  const std::string text = screenText(console);
  EXPECT_NE(text.find("Could not write SOP20.BBS: "), std::string::npos) << text;
  EXPECT_NE(text.find("Wrote 5 display files for 3 security levels; 1 could not be written."),
            std::string::npos)
      << text;
  EXPECT_TRUE(fs::is_directory(site.display / "SOP20.BBS"));
  EXPECT_TRUE(fs::exists(site.display / "SOP20.CLR"));
}

// Level texts that name no file, or files a BBS under DOS cannot open by the names it
// asks for: each is told once, naming the level, the file and why.
TEST(GenerationRunTest, LevelsThatNameNoFileADosBbsCanOpen) {
  ScratchSite site;
  site.writeGoodBbs();
  site.write(site.bbs / "DAILYLMT.DAT",
             "10,1\r\n,2\r\n20e1,3\r\n20E1,4\r\n0000000000000000030,5\r\n1+1,6\r\n");
  Console console;
  EXPECT_EQ(runWithKeys(console, site, {"5", "y"}), kExitWarned);
  const std::string text = screenText(console);
  for (const char* expected : {
           "Security level \"\" cannot be used in a file name; its menus were not written.",
           "Security levels \"20e1\" and \"20E1\" both write SOP20E1.CLR and .BBS to a BBS under "
           "DOS, which ignores case: the menus of \"20E1\" took the place of the others.",
           "Security level \"0000000000000000030\" writes SOP0000000000000000030.CLR, which a BBS "
           "under DOS cannot open: DOS looks for it as SOP00000.CLR.",
           "Security level \"1+1\" writes SOP1+1.CLR, which a BBS under DOS cannot open: DOS "
           "refuses \"+\" in a name.",
       }) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  }
  EXPECT_FALSE(fs::exists(site.display / "SOP.CLR"));
  EXPECT_FALSE(fs::exists(site.display / "SOP.BBS"));
  // One warning for each such level, the first of the two that collide untold.
  EXPECT_EQ(text.find("\"20e1\" writes"), std::string::npos);
}

TEST(StartupTest, ALevelFileWithoutLevelsIsTold) {
  ScratchSite site;
  site.writeGoodBbs();
  site.write(site.bbs / "DAILYLMT.DAT", "\r\n,5,5\r\n");
  Console console;
  EXPECT_EQ(runWithKeys(console, site, {}), kExitWarned);  // the input ends at the warning
  EXPECT_NE(screenText(console).find(
                "DAILYLMT.DAT holds no security level: no menus can be made from it."),
            std::string::npos);
}

// A run again over files that are right counts them apart from those written; a
// read-only file is kept and said so on a line of its own, without a warning.
TEST(GenerationRunTest, FilesAlreadyUpToDateAreCountedApart) {
  ScratchSite site;
  site.writeGoodBbs();
  Console console;
  ShellState state;
  ASSERT_EQ(runStartup(console, state, site.root.string()).outcome, StartupOutcome::kMenu);
  const AreaSpec& sysop = *findAreaByDigit('5');
  console.pendingKeys = {" "};
  ASSERT_EQ(runGeneration(console, state, sysop).filesWritten, 6u);

  struct Case {
    const char* name;
    void (*change)(const fs::path& display);
    std::size_t written, upToDate, notWritten;
    int warnings;
    std::string summary;
    std::string keptLine;  // empty: none shown
  };
  const Case cases[] = {
      {"nothing changed", [](const fs::path&) {}, 0, 6, 0, 0,
       "Wrote 0 display files for 3 security levels; 6 were already up to date.", ""},
      {"one gone, one read-only, one a directory",
       [](const fs::path& display) {
         fs::remove(display / "SOP10.CLR");
         std::ofstream(display / "SOP100.BBS", std::ios::binary) << "hand-made";
         fs::permissions(display / "SOP100.BBS",
                         fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                         fs::perm_options::remove);
         fs::remove(display / "SOP20.BBS");
         fs::create_directory(display / "SOP20.BBS");
       },
       1, 4, 1, 1,
       "Wrote 1 display files for 3 security levels; 4 were already up to date; 1 could not "
       "be written.",
       "SOP100.BBS is read-only and was kept as it is."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.change(site.display);
    console.pendingKeys = {" "};
    const RunReport run = runGeneration(console, state, sysop);
    EXPECT_EQ(run.outcome, RunOutcome::kBackToMenu);
    EXPECT_EQ(run.filesWritten, c.written);
    EXPECT_EQ(run.filesUpToDate, c.upToDate);
    EXPECT_EQ(run.filesNotWritten, c.notWritten);
    EXPECT_EQ(run.warnings, c.warnings);
    const std::string text = screenText(console);
    EXPECT_NE(text.find(c.summary), std::string::npos) << text;
    if (!c.keptLine.empty()) {
      EXPECT_NE(text.find(c.keptLine), std::string::npos) << text;
    }
    EXPECT_EQ(text.find("was kept as it is") != std::string::npos, !c.keptLine.empty()) << text;
  }
  EXPECT_EQ(readBytes((site.display / "SOP100.BBS").string()), "hand-made");
}

// The totals count the records of the menu file: not the blank filler, not the two
// fixed door entries, and nothing for an empty file.
TEST(GenerationRunTest, TotalsCountTheRecordsOfTheFile) {
  ScratchSite site;
  site.writeGoodBbs();
  site.write(site.bbs / "SFSYSOP.MNU", "");
  site.write(site.bbs / "SFDOOR.MNU", "Chess,L=10\r\nGo,L=20\r\nTrade Wars,L=30\r\n");
  Console sysop;
  runWithKeys(sysop, site, {"5", "y"});
  EXPECT_NE(screenText(sysop).find("Total Sysop Menu Commands:  0 "), std::string::npos)
      << screenText(sysop);
  Console doors;
  runWithKeys(doors, site, {"1", "y"});
  EXPECT_NE(screenText(doors).find("Total Doors:  3 "), std::string::npos) << screenText(doors);
}

TEST(GenerationRunTest, WarningsOfARun) {
  ScratchSite site;
  site.writeGoodBbs(601);
  site.write(site.bbs / "DAILYLMT.DAT", "10\r\nbad/name\r\n");
  Console console;
  runWithKeys(console, site, {"5", "y"});
  // Long warnings go on two rows, broken between words: read the rows as one text.
  std::string text = screenText(console);
  for (const char* expected :
       {"Total Sysop Menu Commands:  601 ",
        "Only the first 599 commands of SFSYSOP.MNU are used; 2 more records were ignored.",
        "Now making Sysop Menu for security level: bad/name",
        "Security level \"bad/name\" cannot be used in a file name; its menus were not "
        "written."})
    EXPECT_NE(text.find(expected), std::string::npos) << expected;
  EXPECT_TRUE(fs::exists(site.display / "SOP10.BBS"));

  std::string doors;
  for (int i = 1; i <= 26; ++i) doors += "Door " + std::to_string(i) + ",LEVEL=1\r\n";
  site.write(site.bbs / "SFDOOR.MNU", doors);
  Console doorConsole;
  runWithKeys(doorConsole, site, {"1", "y"});
  text = screenText(doorConsole);
  EXPECT_NE(text.find("Total Doors:  26 "), std::string::npos);
  EXPECT_NE(text.find("Only the first 24 doors of SFDOOR.MNU are used; 2 more records were "
                      "ignored."),
            std::string::npos);
}

}  // namespace
}  // namespace pw

namespace pw {
namespace {

// Another copy holding the BBS directory's lock: the waiting copy gives up with a failure
// screen when the other does not finish (a model console does not sleep, so the minute
// passes at once), leaving DAILYLMT.DAT alone; once the other ends, the start goes on.
TEST(WorkLockTest, ASecondCopyWaitsThenGivesUp) {
  ScratchSite site;
  site.writeGoodBbs();
  const std::string dirty = "10,5,5\r\r\n20,6,6\r\r\n100,7,7\r\r\n";
  site.write(site.bbs / "DAILYLMT.DAT", dirty);
  Result<DirectoryLock> other = tryLockDirectory(site.bbs.string());  // as another copy would
  ASSERT_TRUE(other);
  ASSERT_FALSE(other->busy);
  Console console;
  EXPECT_EQ(runWithKeys(console, site, {"7"}), kExitFailure);
  const std::string text = screenText(console);
  EXPECT_NE(text.find(std::string(kOtherCopyGaveUpLine)), std::string::npos) << text;
  EXPECT_NE(text.find("Try again when it has finished."), std::string::npos) << text;
  EXPECT_EQ(site.read(site.bbs / "DAILYLMT.DAT"), dirty);

  *other = DirectoryLock{};  // the other copy ends
  Console after;
  EXPECT_EQ(runWithKeys(after, site, {"7"}), kExitOk);
  EXPECT_EQ(site.read(site.bbs / "DAILYLMT.DAT"), "10,5,5\r\n20,6,6\r\n100,7,7\r\n");
}

// Nothing in the BBS directory is written when DAILYLMT.DAT is clean and no temporary
// file was left there: its lock is not even asked for, so another copy holding it (or
// a directory where no lock file can be made) costs nothing. A left-over temporary file
// is removed, under the lock.
TEST(WorkLockTest, TheBbsDirectoryIsLockedOnlyWhenSomethingThereIsWritten) {
  ScratchSite site;
  site.writeGoodBbs();
  Result<DirectoryLock> other = tryLockDirectory(site.bbs.string());
  ASSERT_TRUE(other);
  ASSERT_FALSE(other->busy);
  Console console;
  EXPECT_EQ(runWithKeys(console, site, {"7"}), kExitOk);
  EXPECT_EQ(screenText(console).find(std::string(kOtherCopyWaitingLine)), std::string::npos);

  site.write(site.bbs / "DAILYLMT.NEW", "half a cleaning");
  Console leftOver;
  EXPECT_EQ(runWithKeys(leftOver, site, {"7"}), kExitFailure);  // waits for the lock
  EXPECT_TRUE(fs::exists(site.bbs / "DAILYLMT.NEW"));
  *other = DirectoryLock{};
  Console after;
  EXPECT_EQ(runWithKeys(after, site, {"7"}), kExitOk);
  EXPECT_FALSE(fs::exists(site.bbs / "DAILYLMT.NEW"));
  EXPECT_EQ(site.read(site.bbs / "DAILYLMT.DAT"), "10,5,5\r\n20,6,6\r\n100,7,7\r\n");
}

}  // namespace
}  // namespace pw
