// The site's reading: where PNLWRT.CFG is found and what relative paths are taken from.
#include "bbsdata/site_loader.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "codec/ascii_text.h"
#include "platform/test_support.h"

namespace pw {
namespace {

namespace fs = std::filesystem;

// PNLWRT.CFG in the working directory, else beside the program; relative paths from
// the working directory given, or from the program's; a file there that cannot be read
// as a file is not passed over.
TEST(SiteLoader, FindsPnlwrtCfgAsTheProgramDoes) {
  struct Case {
    const char* name;
    bool inWorkDir;      // a PNLWRT.CFG in the working directory
    bool besideProgram;  // one beside the program
    bool workDirCfgIsADirectory;
    std::optional<SiteCheck> failure;
    const char* bbsName;  // the name read, when it was found
  };
  const Case cases[] = {
      {"in the working directory", true, true, false, std::nullopt, "Work BBS"},
      {"beside the program", false, true, false, std::nullopt, "Program BBS"},
      {"nowhere", false, false, false, SiteCheck::kConfigFile, ""},
      {"a directory in its place", false, true, true, SiteCheck::kConfigFile, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir scratch;
    const fs::path work = fs::path(scratch.path) / "work";
    const fs::path program = fs::path(scratch.path) / "program";
    for (const fs::path& dir : {work, program}) {
      fs::create_directories(dir / "bbs");
      fs::create_directories(dir / "display");
      writeBytes((dir / "bbs" / "DAILYLMT.DAT").string(), "10,1\r\n");
    }
    if (c.inWorkDir) writeBytes((work / "PNLWRT.CFG").string(), "bbs\r\ndisplay\r\nWork BBS\r\n");
    if (c.workDirCfgIsADirectory) fs::create_directory(work / "PNLWRT.CFG");
    if (c.besideProgram) {
      writeBytes((program / "PNLWRT.CFG").string(), "bbs\r\ndisplay\r\nProgram BBS\r\n");
    }
    const LoadedSite loaded = loadSite(ConfigSource{"", work.string(), program.string()});
    if (c.failure) {
      ASSERT_TRUE(loaded.failure.has_value());
      EXPECT_EQ(loaded.failure->check, *c.failure);
      continue;
    }
    ASSERT_FALSE(loaded.failure.has_value()) << loaded.failure->tried.front().reason;
    EXPECT_EQ(loaded.site.config.bbsName, c.bbsName);
    const fs::path from = c.inWorkDir ? work : program;
    EXPECT_EQ(loaded.site.config.bbsPath, (from / "bbs").string());
    EXPECT_EQ(loaded.site.config.displayPath, (from / "display").string());
    EXPECT_EQ(loaded.site.levels.levels, std::vector<std::string>{"10"});
  }
}

// Started in its own directory (a double-click), the program's directory is the working
// one: the failure names that place once.
TEST(SiteLoader, NamesTheSamePlaceOnce) {
  struct Case {
    const char* name;
    std::string programDir;  // from the working directory `work`
    std::size_t tried;
  };
  ScratchDir scratch;
  const std::string work = (fs::path(scratch.path) / "work").string();
  const std::string other = (fs::path(scratch.path) / "other").string();
  fs::create_directories(work);
  fs::create_directories(other);
  std::vector<Case> cases = {
      {"the same name", work, 1},
      {"a trailing separator", work + std::string(1, kPathSeparator), 1},
      {"through \".\"", (fs::path(work) / ".").string(), 1},
      {"another directory", other, 2},
  };
#ifdef _WIN32
  std::string upper = work;
  for (char& c : upper) c = asciiUpper(c);
  cases.push_back({"another case, as Windows names match", upper, 1});
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LoadedSite loaded = loadSite(ConfigSource{"", work, c.programDir});
    ASSERT_TRUE(loaded.failure.has_value());
    EXPECT_EQ(loaded.failure->check, SiteCheck::kConfigFile);
    EXPECT_EQ(loaded.failure->tried.size(), c.tried);
  }
}

}  // namespace
}  // namespace pw
