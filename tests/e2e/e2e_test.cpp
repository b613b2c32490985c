// End-to-end tests of the real program: it runs in a pseudo-terminal that tmux, an
// independent terminal emulator, reads back, each time on a fresh copy of the demo BBS.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "console/console.h"
#include "platform/file_system.h"
#include "platform/test_support.h"

namespace pw {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Rows = std::vector<std::string>;

constexpr int kPaneWidth = 80;
constexpr int kPaneHeight = 25;
constexpr auto kPollInterval = std::chrono::milliseconds(20);
constexpr char kEsc = '\x1b';
constexpr std::string_view kTitle = "SF Panelwright v1.0 - The Freeware Spitfire BBS Menu Creator";
constexpr std::string_view kChoicePrompt = "Your Choice (1 - 7):";
constexpr std::string_view kRunEnd = "Press any key to continue.....";
constexpr std::string_view kWaitingLine =
    "Another Panelwright is working on this BBS; waiting for it to finish...";
constexpr std::string_view kGaveUpLine =
    "Another Panelwright has been working on this BBS for a minute; gave up.";

// SGR colour numbers as tmux reports them: light grey is "white" 37/47, the terminal's
// own colours 39/49.
constexpr int kBlackFg = 30;
constexpr int kGreyFg = 37;
constexpr int kDefaultFg = 39;
constexpr int kBlackBg = 40;
constexpr int kGreyBg = 47;
constexpr int kDefaultBg = 49;

// How long a screen state may take to appear; a sanitizer build and a loaded CI
// machine get more.
std::chrono::milliseconds waitBudget() {
  std::chrono::milliseconds budget{10000};
#ifdef PW_E2E_SLOW_PROGRAM
  budget *= 3;
#endif
  if (std::getenv("CI") != nullptr) budget *= 2;
  return budget;
}

std::string repeat(std::string_view piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string uniqueName(std::string_view what) {
  static int counter = 0;
  return "pw-e2e-" + std::string(what) + "-" + std::to_string(processId()) + "-" +
         std::to_string(++counter);
}

// Runs `args` in `dir` with `input`, within the wait budget.
ProcessResult runProcess(const std::vector<std::string>& args, const fs::path& dir,
                         std::string_view input = {}) {
  return pw::runProcess(args, dir.string(), input, waitBudget());
}

// A fresh copy of the demo BBS in a scratch directory, removed at the end.
struct DemoCopy {
  fs::path dir;
  DemoCopy() : dir(fs::temp_directory_path() / uniqueName("demo")) {
    fs::copy(PW_DEMO_DIR, dir, fs::copy_options::recursive);
  }
  ~DemoCopy() {
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }
  DemoCopy(const DemoCopy&) = delete;
  DemoCopy& operator=(const DemoCopy&) = delete;

  fs::path display() const { return dir / "display"; }
  // The display files written so far, by name (what the demo brings, the placeholder that
  // keeps the directory in the repository and the sysop's art, left out).
  std::vector<std::string> displayFiles() const {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(display())) {
      const std::string name = entry.path().filename().string();
      if (name != "PNLWRT.LCK" && !fs::exists(fs::path(PW_DEMO_DIR) / "display" / name)) {
        names.push_back(name);
      }
    }
    std::sort(names.begin(), names.end());
    return names;
  }
};

std::vector<std::string> expectedFiles(std::string_view prefix = {}) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(PW_EXPECTED_DIR)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(prefix)) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Each written display file equals its expected file byte for byte.
void expectDisplayFilesAsExpected(const DemoCopy& demo, std::string_view prefix = {}) {
  const std::vector<std::string> expected = expectedFiles(prefix);
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(demo.displayFiles(), expected);
  for (const std::string& name : expected) {
    EXPECT_TRUE(readFile(demo.display() / name) == readFile(fs::path(PW_EXPECTED_DIR) / name))
        << name << " differs from its expected file";
  }
}

// Waits until `path` holds a complete line (the shell writes the file, then the line).
std::optional<std::string> waitForLineFile(const fs::path& path) {
  const Clock::time_point deadline = Clock::now() + waitBudget();
  for (;;) {
    std::string text = readFile(path);
    if (!text.empty() && text.back() == '\n') return text;
    if (Clock::now() > deadline) return std::nullopt;
    std::this_thread::sleep_for(kPollInterval);
  }
}

// The pane's shell: notes the terminal's settings, runs the program (its process id
// in "pid"), notes its exit status and the settings after it, and keeps the pane open
// so its last screen can be read. `trap : INT` lets the shell outlive a Ctrl-C that
// reaches it along with the program, while the program still gets SIGINT's default.
constexpr const char* kPaneScript =
    "trap : INT; stty -g >before; sh -c 'echo $$ >pid; exec \"$0\"' \"$1\"; echo $? >rc; "
    "stty -g >after; exec sleep 600";
// The same with the program's input from the file "input" (its output still the pane).
constexpr const char* kPaneScriptInputFromFile =
    "trap : INT; stty -g >before; sh -c 'echo $$ >pid; exec \"$0\" <input' \"$1\"; "
    "echo $? >rc; stty -g >after; exec sleep 600";
// The same, and after the program one line of the terminal's input goes to "left": what
// the program left unread for the shell.
constexpr const char* kPaneScriptReadsAfter =
    "trap : INT; stty -g >before; sh -c 'echo $$ >pid; exec \"$0\"' \"$1\"; echo $? >rc; "
    "stty -g >after; timeout --foreground 10 head -n 1 >left; exec sleep 600";

// One tmux server of the test's own, with one session whose pane runs the program.
struct TmuxSession {
  std::string socket = uniqueName("tmux");
  fs::path dir;
  std::string socketPath;
  bool started = false;
  std::string startError;

  TmuxSession(const fs::path& workDir, const std::string& lang, int width = kPaneWidth,
              int height = kPaneHeight, const char* script = kPaneScript)
      : dir(workDir) {
    std::vector<std::string> command = {
        "new-session",          "-d", "-s",        "pw", "-x", std::to_string(width), "-y",
        std::to_string(height), "-c", dir.string()};
    // The pane's locale is the test's alone, whatever the environment of the test holds.
    const std::vector<std::string> pane = {"env",  "-u",       "LC_ALL",       "-u", "LC_CTYPE",
                                           "-u",   "LANGUAGE", "LANG=" + lang, "sh", "-c",
                                           script, "sh",       PW_PROGRAM};
    command.insert(command.end(), pane.begin(), pane.end());
    const ProcessResult made = tmux(command);
    started = made.status == 0;
    if (!started) startError = "tmux new-session failed with status " + std::to_string(made.status);
    if (started) socketPath = format("#{socket_path}");
  }
  ~TmuxSession() {
    if (!started) return;
    tmux({"kill-server"});
    // The server leaves its socket file behind when it is killed.
    if (!socketPath.empty()) unlink(socketPath.c_str());
  }
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  ProcessResult tmux(std::vector<std::string> args) const {
    args.insert(args.begin(), {PW_TMUX, "-L", socket, "-f", "/dev/null"});
    return runProcess(args, dir);
  }
  // Keys by tmux's names ("F1", "Up", "Escape", "C-c").
  void sendKeys(std::initializer_list<std::string> keys) const {
    std::vector<std::string> args = {"send-keys", "-t", "pw"};
    args.insert(args.end(), keys);
    tmux(args);
  }
  void type(const std::string& text) const { tmux({"send-keys", "-t", "pw", "-l", text}); }

  // The pane's rows, trailing blanks dropped, always kPaneHeight of them.
  Rows rows() const {
    Rows result;
    std::istringstream lines(tmux({"capture-pane", "-p", "-t", "pw"}).output);
    for (std::string line; std::getline(lines, line);) result.push_back(line);
    result.resize(kPaneHeight);
    return result;
  }
  // The pane with its colours as SGR sequences and its trailing blanks.
  std::string colourCapture() const {
    return tmux({"capture-pane", "-p", "-e", "-N", "-t", "pw"}).output;
  }
  std::string format(const std::string& text) const {
    std::string value = tmux({"display-message", "-p", "-t", "pw", text}).output;
    if (!value.empty() && value.back() == '\n') value.pop_back();
    return value;
  }

  // Polls the pane until `ready` holds; the failure shows the last screen.
  ::testing::AssertionResult waitFor(const std::function<bool(const Rows&)>& ready,
                                     const std::string& what) const {
    const Clock::time_point deadline = Clock::now() + waitBudget();
    Rows last;
    for (;;) {
      last = rows();
      if (ready(last)) return ::testing::AssertionSuccess();
      if (Clock::now() > deadline) break;
      std::this_thread::sleep_for(kPollInterval);
    }
    std::string screen;
    for (const std::string& row : last) screen += "|" + row + "\n";
    return ::testing::AssertionFailure() << "timed out waiting for " << what << "; the screen:\n"
                                         << screen;
  }
  ::testing::AssertionResult waitForRow(int row, std::string_view text) const {
    return waitFor([&](const Rows& r) { return r[static_cast<std::size_t>(row - 1)] == text; },
                   "row " + std::to_string(row) + " to read \"" + std::string(text) + "\"");
  }
  ::testing::AssertionResult waitForMenu() const { return waitForRow(10, kChoicePrompt); }

  // Waits for the program's exit status, then checks that the terminal's settings are
  // the ones from before it and that it turned autowrap and the cursor back on.
  void expectEndedRestored(int status) const {
    const std::optional<std::string> rc = waitForLineFile(dir / "rc");
    ASSERT_TRUE(rc.has_value()) << "the program did not end";
    EXPECT_EQ(*rc, std::to_string(status) + "\n");
    const std::optional<std::string> after = waitForLineFile(dir / "after");
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(*after, readFile(dir / "before")) << "terminal settings differ after the program";
    EXPECT_EQ(format("#{wrap_flag}#{cursor_flag}"), "11")
        << "autowrap and cursor after the program";
  }
};

// The pane from `capture-pane -e`, cell by cell.
struct Cell {
  std::string glyph;
  int foreground = kDefaultFg;
  int background = kDefaultBg;
};
using CellRow = std::vector<Cell>;

void applySgr(std::string_view parameters, int& foreground, int& background) {
  std::vector<int> numbers;
  std::size_t start = 0;
  while (start <= parameters.size()) {
    std::size_t end = parameters.find(';', start);
    if (end == std::string_view::npos) end = parameters.size();
    numbers.push_back(std::atoi(std::string(parameters.substr(start, end - start)).c_str()));
    start = end + 1;
  }
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    const int n = numbers[i];
    if (n == 0) {
      foreground = kDefaultFg;
      background = kDefaultBg;
    } else if ((n >= 30 && n <= 37) || n == 39 || (n >= 90 && n <= 97)) {
      foreground = n;
    } else if ((n >= 40 && n <= 47) || n == 49 || (n >= 100 && n <= 107)) {
      background = n;
    } else if ((n == 38 || n == 48) && i + 1 < numbers.size()) {
      // 256-colour and direct-colour forms: not the program's, shown as out of range.
      (n == 38 ? foreground : background) = -1;
      i += numbers[i + 1] == 5 ? 2 : 4;
    }
  }
}

std::vector<CellRow> parseColourCapture(std::string_view text) {
  std::vector<CellRow> rows(1);
  int foreground = kDefaultFg;
  int background = kDefaultBg;
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '\n') {
      rows.emplace_back();
      ++i;
    } else if (byte == static_cast<unsigned char>(kEsc) && i + 1 < text.size() &&
               text[i + 1] == '[') {
      std::size_t end = i + 2;
      while (end < text.size() && (text[end] < 0x40 || text[end] > 0x7E)) ++end;
      if (end < text.size() && text[end] == 'm') {
        applySgr(text.substr(i + 2, end - i - 2), foreground, background);
      }
      i = end + 1;
    } else {
      const std::size_t length = byte < 0x80 ? 1 : byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
      rows.back().push_back({std::string(text.substr(i, length)), foreground, background});
      i += length;
    }
  }
  if (rows.back().empty()) rows.pop_back();
  return rows;
}

Rows menuRows(std::string_view underline) {
  Rows rows = {std::string(kTitle),
               std::string(kNoticeLine),
               "",
               "Please Choose:",
               repeat(underline, 13),
               "",
               "<1> Doors Menus <2> Main Menus <3> Message Menus <4> Files Menus",
               "<5> Sysop Menus <6> Help Me!!! <7> Exit Panelwright",
               "",
               std::string(kChoicePrompt)};
  rows.resize(kPaneHeight);
  return rows;
}

bool allAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

TEST(EndToEnd, MenuTextUnderAHeaderBarOfBlackOnLightGrey) {
  DemoCopy demo;
  TmuxSession session(demo.dir, "C.UTF-8");
  ASSERT_TRUE(session.started) << session.startError;
  ASSERT_TRUE(session.waitForMenu());

  EXPECT_EQ(session.rows(), menuRows("\u2500"));
  EXPECT_EQ(session.format("#{pane_width}x#{pane_height}"), "80x25");
  EXPECT_EQ(session.format("#{cursor_x},#{cursor_y}"), "21,9")
      << "the cursor waits after the prompt";
  EXPECT_EQ(session.format("#{wrap_flag}"), "0") << "autowrap is off while the program runs";

  const std::vector<CellRow> cells = parseColourCapture(session.colourCapture());
  ASSERT_EQ(cells.size(), static_cast<std::size_t>(kPaneHeight));
  for (std::size_t row = 0; row < cells.size(); ++row) {
    ASSERT_EQ(cells[row].size(), static_cast<std::size_t>(kPaneWidth)) << "row " << row + 1;
    for (std::size_t column = 0; column < cells[row].size(); ++column) {
      const Cell& cell = cells[row][column];
      SCOPED_TRACE("row " + std::to_string(row + 1) + " column " + std::to_string(column + 1));
      if (row < 2) {
        EXPECT_EQ(cell.foreground, kBlackFg);
        EXPECT_EQ(cell.background, kGreyBg);
      } else {
        EXPECT_TRUE(cell.foreground == kGreyFg || cell.foreground == kDefaultFg) << cell.foreground;
        EXPECT_TRUE(cell.background == kBlackBg || cell.background == kDefaultBg)
            << cell.background;
      }
    }
  }
}

// Keys without a character and a lone Escape, as a terminal sends them: ignored at the
// menu, turning the help pages, declining at the prompt; and the prompt's bell.
TEST(EndToEnd, KeysWithoutCharacterAndTheLoneEscape) {
  DemoCopy demo;
  TmuxSession session(demo.dir, "C.UTF-8");
  ASSERT_TRUE(session.started) << session.startError;
  ASSERT_TRUE(session.waitForMenu());

  session.sendKeys({"F1", "Up", "Enter", "0", "8", "x"});
  session.type("6");
  ASSERT_TRUE(session.waitForRow(4, "Help"));
  Rows page = session.rows();
  EXPECT_EQ(page[4], repeat("\u2500", 4));
  EXPECT_EQ(page[23], "Press any key to continue.");
  EXPECT_EQ(session.format("#{cursor_x},#{cursor_y}"), "0,24") << "page one fills 24 rows";

  session.sendKeys({"F1"});
  ASSERT_TRUE(session.waitForRow(4, "Help - Page Two"));
  page = session.rows();
  EXPECT_EQ(page[7], repeat("\u2550", 7));
  EXPECT_EQ(page[19], "Press any key to return to Panelwright Main Menu.");

  session.sendKeys({"Escape"});
  ASSERT_TRUE(session.waitForMenu());
  EXPECT_EQ(session.rows(), menuRows("\u2500"));

  EXPECT_EQ(session.format("#{window_bell_flag}"), "0") << "a bell before the prompt";
  session.type("5");
  ASSERT_TRUE(session.waitForRow(14, "to proceed (y/N)"));
  EXPECT_EQ(session.format("#{window_bell_flag}"), "1") << "the prompt rings the bell";
  session.sendKeys({"Escape"});
  // The menu comes back once the Escape has been told apart from a sequence.
  ASSERT_TRUE(session.waitFor([](const Rows& r) { return r[9] == kChoicePrompt && r[13].empty(); },
                              "the menu after Escape at the prompt"));
  session.type("1");
  ASSERT_TRUE(session.waitForRow(12, "If you proceed, ALL your Doors Menus will"));
  session.type("n");
  ASSERT_TRUE(session.waitFor([](const Rows& r) { return r[9] == kChoicePrompt && r[13].empty(); },
                              "the menu after declining"));
  EXPECT_TRUE(demo.displayFiles().empty()) << "a declined prompt wrote files";
}

// Every area in one session, each run's screen as it stands at its end, and all the
// display files written compared with the expected ones.
TEST(EndToEnd, RunOfEveryAreaWritesTheExpectedDisplayFiles) {
  struct AreaCase {
    const char* digit;
    const char* areaName;
    const char* sourceFile;
    const char* totalsLine;
    const char* progressLabel;
  };
  const AreaCase areas[] = {
      {"1", "Doors", "SFDOOR.MNU", "Total Doors:  6", "Doors Menu"},
      {"2", "Main", "SFMAIN.MNU", "Total Main Menu Commands:  11", "Main Menu"},
      {"3", "Message", "SFMSG.MNU", "Total Message Menu Commands:  7", "Message Menu"},
      {"4", "Files", "SFFILE.MNU", "Total File Menu Commands:  8", "File Menu"},
      {"5", "Sysop", "SFSYSOP.MNU", "Total Sysop Menu Commands:  7", "Sysop Menu"},
  };
  const char* const levels[] = {"10", "20", "50", "100", "255"};

  DemoCopy demo;
  TmuxSession session(demo.dir, "C.UTF-8");
  ASSERT_TRUE(session.started) << session.startError;
  ASSERT_TRUE(session.waitForMenu());
  for (const AreaCase& area : areas) {
    SCOPED_TRACE(area.areaName);
    session.type(area.digit);
    ASSERT_TRUE(session.waitForRow(14, "to proceed (y/N)"));
    const Rows prompt = session.rows();
    EXPECT_EQ(prompt[9], std::string(kChoicePrompt) + " " + area.digit);
    EXPECT_EQ(prompt[11], std::string("If you proceed, ALL your ") + area.areaName + " Menus will");
    EXPECT_EQ(prompt[12], "be replaced with new ones. Are you SURE you want");

    session.type("y");
    ASSERT_TRUE(session.waitForRow(14, kRunEnd));
    Rows expected = {std::string(kTitle),
                     std::string(kNoticeLine),
                     "",
                     std::string("Reading ") + area.sourceFile + " file. - Okay!",
                     "Total Security Levels:  5",
                     area.totalsLine};
    for (const char* level : levels) {
      expected.push_back(std::string("Now making ") + area.progressLabel +
                         " for security level: " + level);
    }
    expected.insert(expected.end(),
                    {"", "Wrote 10 display files for 5 security levels.", std::string(kRunEnd)});
    expected.resize(kPaneHeight);
    EXPECT_EQ(session.rows(), expected);

    session.sendKeys({"F2"});  // any key ends the run, one without a character too
    ASSERT_TRUE(session.waitForMenu());
  }
  session.type("7");
  session.expectEndedRestored(0);

  expectDisplayFilesAsExpected(demo);
  // The BBS's own files come through the runs unchanged, and no temporary file stays;
  // the lock file, empty, stays for the next run.
  const fs::path bbs = demo.dir / "bbs";
  std::vector<std::string> left;
  EXPECT_EQ(readFile(bbs / "PNLWRT.LCK"), "");
  for (const fs::directory_entry& entry : fs::directory_iterator(bbs)) {
    const std::string name = entry.path().filename().string();
    if (name == "PNLWRT.LCK") continue;
    left.push_back(name);
    EXPECT_TRUE(readFile(entry.path()) == readFile(fs::path(PW_DEMO_DIR) / "bbs" / name))
        << name << " changed";
  }
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"DAILYLMT.DAT", "SFDOOR.MNU", "SFFILE.MNU",
                                            "SFMAIN.MNU", "SFMSG.MNU", "SFSYSOP.MNU"}));
}

TEST(EndToEnd, ExitPausesThenClearsTheScreenAndRestoresTheTerminal) {
  DemoCopy demo;
  TmuxSession session(demo.dir, "C.UTF-8");
  ASSERT_TRUE(session.started) << session.startError;
  ASSERT_TRUE(session.waitForMenu());

  session.type("7");
  ASSERT_TRUE(session.waitForRow(12, "Exiting from Panelwright......"));
  const Clock::time_point exitingShown = Clock::now();
  EXPECT_EQ(session.rows()[9], std::string(kChoicePrompt) + " 7");
  ASSERT_NO_FATAL_FAILURE(session.expectEndedRestored(0));
  // Only a lower bound: a slow machine makes the pause look longer, never shorter.
  EXPECT_GE(Clock::now() - exitingShown, std::chrono::milliseconds(1000))
      << "the exit message was not left standing for the pause";

  EXPECT_EQ(session.rows(), Rows(kPaneHeight)) << "the screen is cleared at the end";
  EXPECT_EQ(session.format("#{cursor_x},#{cursor_y}"), "0,0");
  EXPECT_TRUE(demo.displayFiles().empty());
}

// Ctrl-C and the ending signals at the menu: the program ends at once with 128 + the
// signal, and the terminal is as it was before.
TEST(EndToEnd, SignalsEndTheProgramWithTheTerminalRestored) {
  struct SignalCase {
    const char* name;
    int signal;  // 0: Ctrl-C typed on the terminal
    int status;
  };
  const SignalCase cases[] = {{"Ctrl-C", 0, 130},
                              {"SIGTERM", SIGTERM, 143},
                              {"SIGHUP", SIGHUP, 129},
                              {"SIGQUIT", SIGQUIT, 131},
                              {"SIGPIPE", SIGPIPE, 141}};
  for (const SignalCase& c : cases) {
    SCOPED_TRACE(c.name);
    DemoCopy demo;
    TmuxSession session(demo.dir, "C.UTF-8");
    ASSERT_TRUE(session.started) << session.startError;
    ASSERT_TRUE(session.waitForMenu());
    if (c.signal == 0) {
      session.sendKeys({"C-c"});
    } else {
      const std::optional<std::string> pid = waitForLineFile(demo.dir / "pid");
      ASSERT_TRUE(pid.has_value());
      ASSERT_TRUE(sendSignal(std::stol(*pid), c.signal));
    }
    session.expectEndedRestored(c.status);
    EXPECT_TRUE(demo.displayFiles().empty());
  }
}

// Input and output that are not a terminal: the keys come from the pipe and the
// screens leave as plain text; input that ends before Exit ends the program cleanly.
TEST(EndToEnd, PipedInputMakesTheSysopMenus) {
  struct PipeCase {
    const char* input;
    const char* lastLine;
  };
  const PipeCase cases[] = {{"5y 7", "Exiting from Panelwright......"},
                            {"5y", "Press any key to continue....."}};
  for (const PipeCase& c : cases) {
    SCOPED_TRACE(c.input);
    DemoCopy demo;
    const ProcessResult run = runProcess({PW_PROGRAM}, demo.dir, c.input);
    ASSERT_FALSE(run.timedOut) << "the program did not end on its own";
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output.find(kEsc), std::string::npos) << "a control sequence in the output";
    EXPECT_TRUE(std::all_of(run.output.begin(), run.output.end(), [](char ch) {
      return ch == '\n' || ch == '\f' || static_cast<unsigned char>(ch) >= 0x20;
    })) << "a control byte in the output";
    EXPECT_TRUE(run.output.starts_with(std::string(kTitle) + "\n")) << run.output;
    EXPECT_NE(run.output.find("\nNow making Sysop Menu for security level: 255\n"),
              std::string::npos)
        << run.output;
    EXPECT_TRUE(run.output.ends_with(std::string("\n") + c.lastLine + "\n")) << run.output;
    expectDisplayFilesAsExpected(demo, "SOP");
  }
}

// A locale whose character set is not UTF-8 gets ASCII stand-ins for the box lines.
TEST(EndToEnd, AsciiStandInsWithoutAUtf8Locale) {
  DemoCopy demo;
  TmuxSession session(demo.dir, "C");
  ASSERT_TRUE(session.started) << session.startError;
  ASSERT_TRUE(session.waitForMenu());
  EXPECT_EQ(session.rows(), menuRows("-"));
  EXPECT_TRUE(allAscii(session.colourCapture())) << session.colourCapture();

  session.type("6");
  ASSERT_TRUE(session.waitForRow(4, "Help"));
  EXPECT_EQ(session.rows()[4], "----");
  EXPECT_TRUE(allAscii(session.colourCapture()));
  session.type(" ");
  ASSERT_TRUE(session.waitForRow(4, "Help - Page Two"));
  EXPECT_EQ(session.rows()[7], "=======");
  EXPECT_TRUE(allAscii(session.colourCapture()));
}

// A terminal too small for the screen gets a notice; growing it brings the menu.
TEST(EndToEnd, SmallTerminalShowsANoticeUntilItIsResized) {
  DemoCopy demo;
  TmuxSession session(demo.dir, "C.UTF-8", 60, 20);
  ASSERT_TRUE(session.started) << session.startError;
  ASSERT_TRUE(session.waitFor(
      [](const Rows& r) {
        return r[0].find("80 x 24") != std::string::npos &&
               std::all_of(r.begin() + 1, r.end(),
                           [](const std::string& row) { return row.empty(); });
      },
      "a one-line notice of the size needed"));

  session.tmux({"resize-window", "-t", "pw", "-x", "80", "-y", "25"});
  ASSERT_TRUE(session.waitForMenu());
  EXPECT_EQ(session.rows(), menuRows("\u2500"));
}

// --- Faults found in trial use ---------------------------------------------------------

// The rows that hold text, in order.
Rows textRows(const Rows& rows) {
  Rows text;
  for (const std::string& row : rows) {
    if (!row.empty()) text.push_back(row);
  }
  return text;
}

// Keys typed while only the size notice shows are dropped: nothing acts once the
// terminal grows, and no display file is written.
TEST(SizeNotice, KeysTypedAtTheSizeNoticeDoNothing) {
  DemoCopy demo;
  TmuxSession session(demo.dir, "C.UTF-8", 79, 24);
  ASSERT_TRUE(session.started) << session.startError;
  ASSERT_TRUE(session.waitFor(
      [](const Rows& r) { return r[0].find("this terminal is 79 x 24.") != std::string::npos; },
      "the size notice"));
  session.type("5");
  session.type("y");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  session.tmux({"resize-window", "-t", "pw", "-x", "80", "-y", "25"});
  ASSERT_TRUE(session.waitForMenu());
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(session.rows(), menuRows("\u2500")) << "a key typed blind acted";
  EXPECT_TRUE(demo.displayFiles().empty());
  session.type("7");
  session.expectEndedRestored(0);
  EXPECT_TRUE(demo.displayFiles().empty());
}

// At 80 x 24 every line of text of the 80 x 25 screens shows: the menu, the prompt, the
// help pages and a run; only the header may go while a long run scrolls.
TEST(ScreenFit, EightyByTwentyFourShowsEveryLine) {
  DemoCopy tall;
  DemoCopy shortDemo;
  TmuxSession full(tall.dir, "C.UTF-8", 80, 25);
  TmuxSession small(shortDemo.dir, "C.UTF-8", 80, 24);
  ASSERT_TRUE(full.started && small.started);
  ASSERT_TRUE(full.waitForMenu());
  ASSERT_TRUE(small.waitFor(
      [](const Rows& r) { return std::find(r.begin(), r.end(), kChoicePrompt) != r.end(); },
      "the menu at 80 x 24"));
  const auto same = [&](const char* what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(textRows(small.rows()), textRows(full.rows()));
  };
  same("menu");
  for (const char* keys : {"6", " ", "\x1b", "5"}) {
    full.type(keys);
    small.type(keys);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    same(keys);
  }
  full.type("y");
  small.type("y");
  ASSERT_TRUE(
      full.waitFor([](const Rows& r) { return std::find(r.begin(), r.end(), kRunEnd) != r.end(); },
                   "the end of the run"));
  ASSERT_TRUE(
      small.waitFor([](const Rows& r) { return std::find(r.begin(), r.end(), kRunEnd) != r.end(); },
                    "the end of the run at 80 x 24"));
  same("run");
  full.type(" 7");
  small.type(" 7");
  full.expectEndedRestored(0);
  small.expectEndedRestored(0);
}

// A run longer than the screen at 80 x 24: its newest lines, the closing lines and the
// cursor's empty row stay in view, row for row as make_expected.py works them out.
TEST(ScreenFit, ALongRunAtEightyByTwentyFourKeepsItsEndInView) {
  if (std::string_view(PW_PYTHON).empty()) GTEST_SKIP() << "python3 was not found at configuration";
  DemoCopy demo;
  std::string levels;
  for (int i = 1; i <= 30; ++i) levels += std::to_string(i * 5) + ",30,60,1,0\r\n";
  writeFile(demo.dir / "bbs" / "DAILYLMT.DAT", levels);
  const ProcessResult made = runProcess(
      {PW_PYTHON, PW_MAKE_EXPECTED, "--run-screen", "5", "24", demo.dir.string()}, demo.dir);
  ASSERT_EQ(made.status, 0) << made.output;
  Rows expected;
  std::istringstream lines(made.output);
  for (std::string line; std::getline(lines, line);) expected.push_back(line);
  ASSERT_EQ(expected.size(), 24u);
  EXPECT_EQ(expected[22], kRunEnd);
  expected.resize(kPaneHeight);  // what rows() gives of a pane of 24

  TmuxSession session(demo.dir, "C.UTF-8", 80, 24);
  ASSERT_TRUE(session.started) << session.startError;
  ASSERT_TRUE(session.waitFor(
      [](const Rows& r) { return std::find(r.begin(), r.end(), kChoicePrompt) != r.end(); },
      "the menu at 80 x 24"));
  session.type("5y");
  ASSERT_TRUE(session.waitFor(
      [](const Rows& r) { return std::find(r.begin(), r.end(), kRunEnd) != r.end(); },
      "the end of the run at 80 x 24"));
  EXPECT_EQ(session.rows(), expected);
  EXPECT_EQ(session.format("#{cursor_x},#{cursor_y}"), "0,23");
  session.type(" 7");
  session.expectEndedRestored(0);
}

// A warning told before the first of 100 levels has scrolled off an 80 x 24 screen by the
// run's end: it is shown again above the key prompt, with the run's count still in view.
TEST(ScreenFit, AnEarlyWarningIsShownAgainAtTheEndOfALongRun) {
  DemoCopy demo;
  std::string levels;
  for (int i = 1; i <= 100; ++i) levels += std::to_string(i) + ",30,60,1,0\r\n";
  writeFile(demo.dir / "bbs" / "DAILYLMT.DAT", levels);
  std::string menu = readFile(demo.dir / "bbs" / "SFMAIN.MNU");
  const std::size_t typo = menu.find("GOTO,255,SFSYSOP");
  ASSERT_NE(typo, std::string::npos);
  menu.replace(typo, 16, "GOTO,2S5,SFSYSOP");
  writeFile(demo.dir / "bbs" / "SFMAIN.MNU", menu);
  TmuxSession session(demo.dir, "C.UTF-8", 80, 24);
  ASSERT_TRUE(session.started) << session.startError;
  ASSERT_TRUE(session.waitFor(
      [](const Rows& r) { return std::find(r.begin(), r.end(), kChoicePrompt) != r.end(); },
      "the menu at 80 x 24"));
  session.type("2y");
  ASSERT_TRUE(session.waitFor(
      [](const Rows& r) { return std::find(r.begin(), r.end(), kRunEnd) != r.end(); },
      "the end of the run at 80 x 24"));
  const Rows rows = session.rows();
  std::string text;
  for (const std::string& row : rows) {
    std::string trimmedRow = row;
    while (!trimmedRow.empty() && trimmedRow.back() == ' ') trimmedRow.pop_back();
    if (!trimmedRow.empty()) text += trimmedRow + " ";
  }
  const std::string again =
      "Told during the run, and scrolled off the screen since: SFMAIN.MNU line 10: the level of "
      "\"(S)ysop Functions\" is \"2S5\", read as 2: every caller of level 2 and above sees it. ";
  EXPECT_NE(text.find(again), std::string::npos) << text;
  EXPECT_NE(text.find("Wrote 200 display files for 100 security levels."), std::string::npos)
      << text;
  EXPECT_LT(text.find("Wrote 200"), text.find(again)) << text;
  session.type(" 7");
  session.expectEndedRestored(2);
}

// Leaving a terminal too small for the screen: the cursor ends at the start of the line
// below the notice, not after it.
TEST(SizeNotice, LeavingTheSizeNoticeEndsOnALineOfItsOwn) {
  DemoCopy demo;
  writeFile(demo.dir / "input", "");
  TmuxSession session(demo.dir, "C.UTF-8", 60, 20, kPaneScriptInputFromFile);
  ASSERT_TRUE(session.started) << session.startError;
  session.expectEndedRestored(0);
  EXPECT_NE(session.rows()[0].find("this terminal is 60 x 20."), std::string::npos);
  EXPECT_EQ(session.format("#{cursor_x},#{cursor_y}"), "0,1");
}

// A script's keys with a start-up warning (more than 100 levels): the warning does not
// take the first key, the Sysop menus are made, and the status says a warning was shown.
TEST(ScriptedInput, ScriptedRunWithAStartupWarning) {
  DemoCopy demo;
  std::string levels;
  for (int i = 1; i <= 105; ++i) levels += std::to_string(i) + ",30,60,1,0\r\n";
  writeFile(demo.dir / "bbs" / "DAILYLMT.DAT", levels);
  const ProcessResult run = runProcess({PW_PROGRAM}, demo.dir, "5y 7");
  ASSERT_FALSE(run.timedOut);
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.output.find("5 more lines were ignored."), std::string::npos) << run.output;
  EXPECT_TRUE(fs::exists(demo.display() / "SOP100.CLR"));
  EXPECT_TRUE(fs::exists(demo.display() / "SOP1.BBS"));
}

// With the output a log, a screen is in the log before its key is read: the prompt is
// seen before it is answered.
TEST(ScriptedInput, ALogShowsThePromptBeforeItsKey) {
  DemoCopy demo;
  const fs::path fifo = demo.dir / "keys";
  ASSERT_TRUE(pw::makeFifo(fifo.string()));
  const fs::path log = demo.dir / "log";
  ProcessResult run;
  std::thread program([&] {
    run = runProcess({"sh", "-c", std::string("exec \"") + PW_PROGRAM + "\" <keys >log"}, demo.dir);
  });
  {
    std::ofstream keys(fifo, std::ios::binary);  // meets the program's end of the FIFO
    const Clock::time_point deadline = Clock::now() + waitBudget();
    bool prompted = false;
    while (!prompted && Clock::now() < deadline) {
      prompted = readFile(log).find("Your Choice (1 - 7):") != std::string::npos;
      if (!prompted) std::this_thread::sleep_for(kPollInterval);
    }
    EXPECT_TRUE(prompted) << "the menu's prompt was not in the log while its key was awaited:\n"
                          << readFile(log);
    keys << "7";
  }
  program.join();
  EXPECT_EQ(run.status, 0);
}

// The program with its keys from a FIFO that the test writes when it likes and its
// screens going to a log, so that the test can act between the program's steps.
struct LoggedRun {
  fs::path dir;
  fs::path log;
  ProcessResult result;
  std::thread program;
  std::ofstream keys;

  explicit LoggedRun(const fs::path& workDir) : dir(workDir), log(workDir / "log") {
    const fs::path fifo = dir / "keys";
    if (!pw::makeFifo(fifo.string())) ADD_FAILURE() << "mkfifo " << fifo;
    program = std::thread([this] {
      result = runProcess({"sh", "-c", std::string("exec \"") + PW_PROGRAM + "\" <keys >log"}, dir);
    });
    keys.open(fifo, std::ios::binary);  // meets the program's end of the FIFO
  }
  ~LoggedRun() {
    if (program.joinable()) finish();
  }
  LoggedRun(const LoggedRun&) = delete;
  LoggedRun& operator=(const LoggedRun&) = delete;

  void type(std::string_view text) { keys << text << std::flush; }
  // Waits until the log holds `text`.
  ::testing::AssertionResult waitForLog(std::string_view text) const {
    const Clock::time_point deadline = Clock::now() + waitBudget();
    while (readFile(log).find(text) == std::string::npos) {
      if (Clock::now() > deadline) {
        return ::testing::AssertionFailure() << "the log never showed \"" << text << "\":\n"
                                             << readFile(log);
      }
      std::this_thread::sleep_for(kPollInterval);
    }
    return ::testing::AssertionSuccess();
  }
  // Ends the input and waits for the program to end.
  int finish() {
    keys.close();
    program.join();
    return result.status;
  }
};

// Another copy holds a lock the program needs for a second or two: the program shows
// that it waits, touches nothing the lock keeps while it waits, then does the work and
// ends with status 0. The BBS files here need cleaning, so every step must write. The
// reading line the wait broke is written again before its " - Okay!", which would
// otherwise name no file.
TEST(CopiesTakingTurns, ACopyWaitsForTheLocksItNeedsThenGoesOn) {
  struct Case {
    const char* name;
    bool lockedAtStart;     // taken before the program starts, else once the menu shows
    const char* lockedDir;  // under the demo copy
    const char* keys;       // typed once the lock is taken (or at the menu)
    const char* reading;    // the line the wait breaks
  };
  const Case cases[] = {
      {"start-up, the BBS directory", true, "bbs", "", "Reading DAILYLMT.DAT file."},
      {"Doors run, the BBS directory", false, "bbs", "1y", "Reading SFDOOR.MNU file."},
      {"Doors run, the display directory", false, "display", "1y", "Reading SFDOOR.MNU file."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DemoCopy demo;
    const fs::path bbs = demo.dir / "bbs";
    const std::string levels = readFile(bbs / "DAILYLMT.DAT");
    const std::string doors = readFile(bbs / "SFDOOR.MNU");
    std::string doubled;  // every CR doubled: what the cleaning must undo
    for (char ch : doors) doubled += ch == '\r' ? std::string("\r\r") : std::string(1, ch);
    std::string doubledLevels;
    for (char ch : levels) doubledLevels += ch == '\r' ? std::string("\r\r") : std::string(1, ch);
    writeFile(bbs / "SFDOOR.MNU", doubled);
    writeFile(bbs / "DAILYLMT.DAT", doubledLevels);

    Result<Directory> lockedDir = openDirectory((demo.dir / c.lockedDir).string());
    ASSERT_TRUE(lockedDir);
    Result<DirectoryLock> other = Error{};
    if (c.lockedAtStart) other = tryLockDirectory(*lockedDir);
    LoggedRun run(demo.dir);
    if (!c.lockedAtStart) {
      ASSERT_TRUE(run.waitForLog(kChoicePrompt));
      other = tryLockDirectory(*lockedDir);
    }
    ASSERT_TRUE(other && !other->busy);
    run.type(c.keys);
    ASSERT_TRUE(run.waitForLog(kWaitingLine));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(readFile(bbs / "SFDOOR.MNU"), doubled) << "SFDOOR.MNU cleaned while locked";
    if (c.lockedAtStart) {
      EXPECT_EQ(readFile(bbs / "DAILYLMT.DAT"), doubledLevels) << "cleaned while locked";
    }
    EXPECT_TRUE(demo.displayFiles().empty()) << "display files written while locked";

    *other = DirectoryLock{};  // the other copy ends
    if (c.lockedAtStart) {
      ASSERT_TRUE(run.waitForLog(kChoicePrompt));
      EXPECT_EQ(readFile(bbs / "DAILYLMT.DAT"), levels);
    } else {
      ASSERT_TRUE(run.waitForLog(kRunEnd));
      EXPECT_EQ(readFile(bbs / "SFDOOR.MNU"), doors);
      expectDisplayFilesAsExpected(demo, "SFDR");
    }
    run.type(" 7");
    EXPECT_EQ(run.finish(), 0) << readFile(run.log);
    const std::string log = readFile(run.log);
    EXPECT_EQ(log.find(kGaveUpLine), std::string::npos);
    EXPECT_NE(log.find(std::string(c.reading) + " - Okay!", log.find(kWaitingLine)),
              std::string::npos)
        << log;
  }
}

// Alt-1 is a key without a character on a PC: the menu ignores it.
TEST(MenuKeys, AltDigitPicksNoArea) {
  DemoCopy demo;
  TmuxSession session(demo.dir, "C.UTF-8");
  ASSERT_TRUE(session.started) << session.startError;
  ASSERT_TRUE(session.waitForMenu());
  session.sendKeys({"M-1"});
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(session.rows(), menuRows("\u2500"));
  session.type("7");
  session.expectEndedRestored(0);
}

// Every text the program adds fits in 79 columns, broken between words.
TEST(ScreenFit, MessagesFitInSeventyNineColumns) {
  DemoCopy demo;
  std::string menu;
  for (int i = 1; i <= 601; ++i) menu += "X,Command " + std::to_string(i) + ",Y,10,Z\r\n";
  writeFile(demo.dir / "bbs" / "SFSYSOP.MNU", menu);
  writeFile(demo.dir / "bbs" / "DAILYLMT.DAT", "10,1\r\nbad/" + std::string(60, 'x') + ",1\r\n");
  TmuxSession session(demo.dir, "C.UTF-8");
  ASSERT_TRUE(session.started) << session.startError;
  // The level holds no number: start-up says so, in 79 columns too, and waits for a key.
  ASSERT_TRUE(session.waitFor(
      [](const Rows& r) {
        return std::find(r.begin(), r.end(), "Press any key to continue.....") != r.end();
      },
      "the start-up's warning"));
  for (const std::string& row : session.rows()) EXPECT_LE(row.size(), 79u) << row;
  session.type(" ");
  ASSERT_TRUE(session.waitForMenu());
  session.type("5y");
  ASSERT_TRUE(session.waitFor(
      [](const Rows& r) { return std::find(r.begin(), r.end(), kRunEnd) != r.end(); },
      "the end of the run"));
  const Rows rows = session.rows();
  std::string text;
  for (const std::string& row : rows) {
    EXPECT_LE(row.size(), 79u) << row;
    text += row + " ";
  }
  EXPECT_NE(text.find("Only the first 599 commands of SFSYSOP.MNU are used; 2 more records were "
                      "ignored."),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("Security level \"bad/xxxxxxxxxxxxx...\" cannot be used in a file name; it "
                      "has no menus."),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("Wrote 2 display files for 2 security levels."), std::string::npos) << text;
  session.type(" 7");
  session.expectEndedRestored(2);
}

// The key that ends the pause before the program ends is not taken: it stays for the
// shell that started the program.
TEST(MenuKeys, TheExitPauseLeavesItsKeyForTheShell) {
  DemoCopy demo;
  TmuxSession session(demo.dir, "C.UTF-8", kPaneWidth, kPaneHeight, kPaneScriptReadsAfter);
  ASSERT_TRUE(session.started) << session.startError;
  ASSERT_TRUE(session.waitForMenu());
  session.type("7");
  ASSERT_TRUE(session.waitForRow(12, "Exiting from Panelwright......"));
  session.type("x");
  session.expectEndedRestored(0);
  session.sendKeys({"Enter"});
  const std::optional<std::string> left = waitForLineFile(demo.dir / "left");
  ASSERT_TRUE(left.has_value());
  EXPECT_EQ(*left, "x\n");
}

// DAILYLMT.DAT with lines that end in LF alone is read as the BBS reads it, one level,
// and the start-up says so.
TEST(StartupWarnings, LfAloneLineEndsAreTold) {
  DemoCopy demo;
  writeFile(demo.dir / "bbs" / "DAILYLMT.DAT", "10,30,60\n20,45,90\n50,60,120\n");
  const ProcessResult run = runProcess({PW_PROGRAM}, demo.dir, "5y 7");
  ASSERT_FALSE(run.timedOut);
  EXPECT_EQ(run.status, 2);
  std::string joined = run.output;
  std::replace(joined.begin(), joined.end(), '\n', ' ');
  EXPECT_NE(joined.find("DAILYLMT.DAT has lines that end in LF alone; the BBS needs CR LF. "
                        "Only 1 security level was read."),
            std::string::npos)
      << run.output;
}

}  // namespace
}  // namespace pw
