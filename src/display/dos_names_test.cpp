// The DOS name rules on a table of display file names.
#include "display/dos_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pw {
namespace {

TEST(DosNames, WhatADosBbsCanOpen) {
  struct Case {
    std::string name;
    std::string problem;  // "" when DOS can open it
  };
  const std::vector<Case> cases = {
      {"SOP10.CLR", ""},
      {"SFDR255.BBS", ""},
      {"MAIN20e1.CLR", ""},  // case is DOS's own business
      {"FILE9999.BBS", ""},  // 8 exactly
      {"SOP-1_#!.CLR", ""},
      {std::string("SOP\x84.CLR"), ""},  // bytes above 127 are code page 437 letters
      {"SOP0000000000000000030.CLR", "DOS looks for it as SOP00000.CLR"},
      {"MAIN10000.bbs", "DOS looks for it as MAIN1000.BBS"},
      {"SOP1.5.CLR", "DOS allows one dot in a name"},
      {"SOP1 2.CLR", "DOS refuses \" \" in a name"},
      {"SOP1+2.CLR", "DOS refuses \"+\" in a name"},
      {"SOP<1>.CLR", "DOS refuses \"<\" in a name"},
      {"SOP1\"2.CLR", "DOS refuses \"\"\" in a name"},
      {"SOP*.CLR", "DOS refuses \"*\" in a name"},
      {"SOP1,2.CLR", "DOS refuses \",\" in a name"},
      {"SOP[1].CLR", "DOS refuses \"[\" in a name"},
      {"SOP1=2.CLR", "DOS refuses \"=\" in a name"},
      {"SOP1;2.CLR", "DOS refuses \";\" in a name"},
      {"SOP1|2.CLR", "DOS refuses \"|\" in a name"},
      {"SOP?.CLR", "DOS refuses \"?\" in a name"},
      {"SOP:.CLR", "DOS refuses \":\" in a name"},
      // A refused character is the first thing to mend, before the length.
      {"SOP1+2345678.CLR", "DOS refuses \"+\" in a name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(dosNameProblem(c.name).value_or(""), c.problem);
  }
}

TEST(DosNames, NamesDifferingInCaseAreOneToDos) {
  struct Case {
    std::string name;
    std::string dos;
  };
  const std::vector<Case> cases = {
      {"MAIN20e1.CLR", "MAIN20E1.CLR"},
      {"main20E1.clr", "MAIN20E1.CLR"},
      {"SOPz.CLR", "SOPZ.CLR"},
      {"abcdefghijklmnopqrstuvwxyz", "ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
      // The bytes either side of the letters stay as they are.
      {"@[`{", "@[`{"},
      {std::string("SOP\x84x.CLR"), std::string("SOP\x84X.CLR")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(dosName(c.name), c.dos);
  }
  EXPECT_NE(dosName("SOP10.CLR"), dosName("SOP100.CLR"));
}

}  // namespace
}  // namespace pw
