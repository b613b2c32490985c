// The page's HTML from a page built by hand: text from the BBS escaped and turned from
// code page 437 into UTF-8, screens as coloured runs, the matrix with its notes.
#include "viewer/menu_html.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pw {
namespace {

MenuPage pageOfOneArea() {
  MenuPage page;
  page.bbsName = "A&B <\xB1>";
  page.levels = {"10", "20"};
  AreaView main;
  main.spec = &areaSpec(MenuArea::Main);
  main.menuRead = true;
  main.entries = {{"Mail", "10", ""}, {"Sysop \"only\"", "99", ""}};
  // Level 20 sees Mail; nobody sees the second command; level 10 sees nothing.
  main.matrix = AccessMatrix{{0, 1}, {{false, true}, {false, false}}};
  main.pictures.push_back(Picture{"MAIN10.CLR",
                                  {"10", "20"},
                                  parseDisplayFile("\x1b[1;34;40m\xB1\xB1\x1b[0;37;40mA\x1b[5mB"),
                                  std::nullopt});
  main.flags = {"MAIN30.CLR <missing>"};
  page.areas.push_back(std::move(main));
  return page;
}

TEST(MenuPageHtml, TextScreensAndMatrix) {
  const std::string html = renderMenuPage(pageOfOneArea());
  const std::vector<std::string> parts = {
      "<title>A&amp;B &lt;\u2592&gt; menus</title>",
      "<p>Security levels: 10, 20</p>",
      "<section class=\"area\" id=\"Main\"><h2>Main (SFMAIN.MNU)</h2>",
      "<ul class=\"flags\"><li>MAIN30.CLR &lt;missing&gt;</li></ul>",
      "<th class=\"level sees-nothing\">10<br><span class=\"note\">sees nothing</span></th>"
      "<th class=\"level\">20</th>",
      "<tr><td class=\"command\">Mail</td><td class=\"needs\">10</td>"
      "<td class=\"mark\">\u00b7</td><td class=\"mark seen\">\u25cf</td><td></td></tr>",
      "<tr class=\"seen-by-none\"><td class=\"command\">Sysop &quot;only&quot;</td>",
      "<td class=\"note\">seen by no level</td>",
      "<figcaption>MAIN10.CLR \u2014 levels 10, 20</figcaption>",
      "<pre class=\"screen\"><span class=\"f9 b0\">\u2592\u2592</span>"
      "<span class=\"f7 b0\">A</span><span class=\"f7 b0 k\">B</span>\n",
  };
  std::size_t from = 0;
  for (const std::string& part : parts) {
    const std::size_t at = html.find(part, from);
    ASSERT_NE(at, std::string::npos) << "missing, or out of order: " << part;
    from = at + part.size();
  }
  EXPECT_EQ(html.find("<script"), std::string::npos);
  EXPECT_EQ(html.find("http"), std::string::npos);
}

TEST(MenuPageHtml, OneLevelIsNamedInTheSingular) {
  MenuPage page = pageOfOneArea();
  page.areas[0].pictures[0].levels = {"10"};
  EXPECT_NE(renderMenuPage(page).find("MAIN10.CLR \u2014 level 10</figcaption>"),
            std::string::npos);
}

TEST(MenuPageHtml, NotesColumnOnlyWhenACommandIsSeenByNoLevel) {
  MenuPage page = pageOfOneArea();
  page.areas[0].matrix.seen[1][1] = true;
  const std::string html = renderMenuPage(page);
  EXPECT_NE(html.find("<th class=\"level\">20</th></tr></thead>"), std::string::npos);
  EXPECT_NE(html.find("<td class=\"mark seen\">\u25cf</td></tr>\n</tbody>"), std::string::npos);
  EXPECT_EQ(html.find("<td></td>"), std::string::npos);
  EXPECT_EQ(html.find("seen by no level"), std::string::npos);
}

// The drawn screen starts at its first row that shows something: the blank lines a
// display file starts with are left out, a row of blanks on a colour is not, and blank
// rows further down stay where they are.
TEST(MenuPageHtml, ScreenStartsAtItsFirstShownRow) {
  struct Case {
    const char* file;
    const char* pre;
  };
  const Case cases[] = {
      {"\x0c\x02\x03\r\n\r\n   \r\n \x1b[1;34;40m\xb1\r\n",
       "<pre class=\"screen\"><span class=\"f7 b0\"> </span><span class=\"f9 b0\">\u2592</span>\n"
       "</pre>"},
      {"\r\n\x1b[0;34;44m  \r\n\r\n\x1b[0;37;40mA\r\n",
       "<pre class=\"screen\"><span class=\"f1 b1\">  </span>\n\n<span class=\"f7 b0\">A</span>\n"
       "</pre>"},
      {"\x0c\x02\x03\r\n\r\n\r\n", "<pre class=\"screen\"></pre>"},
  };
  for (const Case& c : cases) {
    MenuPage page = pageOfOneArea();
    page.areas[0].pictures[0].screen = parseDisplayFile(c.file);
    EXPECT_NE(renderMenuPage(page).find(c.pre), std::string::npos) << "for " << c.pre;
  }
}

}  // namespace
}  // namespace pw
