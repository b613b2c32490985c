// The sysop's art: its cleaning, its checks, and its place in every level's files.
#include "display/art.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "display/display_writer.h"
#include "display/notes.h"
#include "display/test_lines.h"
#include "platform/test_support.h"

namespace pw {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kReset = "\x1b[0;37;40m";

// A drawing program's 128-byte record, laid out by hand: id and version, title, author,
// group, date, file size, data type, file type, four numbers, comment count, flags and
// the font name.
std::string sauce(unsigned char flags, char dataType = 1, char fileType = 1, char comments = 0) {
  std::string r = "SAUCE00";
  r.append(35 + 20 + 20, ' ');
  r += "20270103";
  r.append(4, '\0');
  r += dataType;
  r += fileType;
  r.append(8, '\0');
  r += comments;
  r += static_cast<char>(flags);
  r.append(22, '\0');
  EXPECT_EQ(r.size(), 128u);
  return r;
}

TEST(Art, CleansWhatADrawingProgramSaved) {
  const std::string comment = "COMNT" + std::string(64, 'c');
  const struct {
    const char* name;
    std::string file;
    std::string bytes;
    bool hasSauce;
    bool ice;
  } cases[] = {
      {"LF alone made CR LF, the last line end dropped", "AB\nCD\n", "AB\r\nCD", false, false},
      {"CR alone and CR CR LF kept", "A\rB\r\r\nC", "A\rB\r\r\nC", false, false},
      {"only one line end dropped at the end", "A\r\n\r\n", "A\r\n", false, false},
      {"everything from a Ctrl-Z on dropped", "A\r\n\x1A\r\nhidden", "A", false, false},
      {"a record after the Ctrl-Z", "AB\r\n\x1A" + sauce(0), "AB", true, false},
      {"a record asking for iCE colours", "AB\x1A" + sauce(1), "AB", true, true},
      {"iCE asked of a binary text", "AB\x1A" + sauce(1, 5, 0), "AB", true, true},
      {"the flag of a picture is no iCE", "AB\x1A" + sauce(1, 2, 0), "AB", true, false},
      {"a record without its Ctrl-Z", "AB" + sauce(0), "AB", true, false},
      {"a record and its comments without a Ctrl-Z", "AB" + comment + sauce(0, 1, 1, 1), "AB", true,
       false},
      {"a record's id inside the art is art", "SAUCE00 is our sponsor\r\n",
       "SAUCE00 is our sponsor", false, false},
      {"nothing", "", "", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CleanArt clean = cleanArt(c.file);
    EXPECT_EQ(clean.bytes, c.bytes);
    EXPECT_EQ(clean.hasSauce, c.hasSauce);
    EXPECT_EQ(clean.iceColours, c.ice);
  }
}

TEST(Art, TellsUtf8TextFromCodePage437) {
  const struct {
    const char* bytes;
    bool utf8;
  } cases[] = {
      {"plain ASCII", false},
      {"caf\xC3\xA9", true},
      {"\xE2\x96\x88\xE2\x96\x88 blocks", true},
      {"\xF0\x9F\x98\x80", true},
      {"\xDB\xDB\xB1\xB0", false},    // code page 437 blocks and shades
      {"\xC4\xC4\xC4", false},        // a line: a lead byte without its continuation
      {"\xC0\xAF", false},            // overlong
      {"\xE0\x80\xAF", false},        // overlong
      {"\xED\xA0\x80", false},        // a surrogate
      {"\xF4\x90\x80\x80", false},    // past U+10FFFF
      {"ok \xE2\x82", false},         // cut short
      {"\xC3\xA9 then \xB1", false},  // UTF-8 and then code page 437
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(isUtf8Text(c.bytes), c.utf8);
  }
}

TEST(Art, NamesEachAreasFiles) {
  EXPECT_EQ(areaArtName(areaSpec(MenuArea::Doors), ArtPlace::kHeader), "SFDRTOP.ANS");
  EXPECT_EQ(areaArtName(areaSpec(MenuArea::Main), ArtPlace::kFooter), "MAINBOT.ANS");
  EXPECT_EQ(areaArtName(areaSpec(MenuArea::Message), ArtPlace::kHeader), "MSGTOP.ANS");
  EXPECT_EQ(areaArtName(areaSpec(MenuArea::Files), ArtPlace::kFooter), "FILEBOT.ANS");
  EXPECT_EQ(areaArtName(areaSpec(MenuArea::Sysop), ArtPlace::kHeader), "SOPTOP.ANS");
}

// The kinds of the notes on one art file and the lines they name.
std::vector<std::pair<NoticeKind, std::size_t>> notesOn(std::string_view bytes,
                                                        ArtPlace place = ArtPlace::kHeader) {
  Notices notes;
  (void)makeArtPiece("SOPTOP.ANS", bytes, place, notes);
  std::vector<std::pair<NoticeKind, std::size_t>> kinds;
  for (const Notice& note : notes) kinds.emplace_back(note.kind, note.line);
  return kinds;
}

TEST(Art, ChecksWhatCallersWouldMeet) {
  using Kinds = std::vector<std::pair<NoticeKind, std::size_t>>;
  EXPECT_EQ(notesOn("fine\r\nart\r\n"), Kinds{});
  EXPECT_EQ(notesOn("line one\r\nline \xE2\x94\x80 two\r\n"), (Kinds{{NoticeKind::kArtUtf8, 2}}));
  EXPECT_EQ(notesOn("ice\x1A" + sauce(1)), (Kinds{{NoticeKind::kArtIceColours, 0}}));
  // The limit is the file's size, its record included: 1024 lines of 64 bytes.
  std::string largest;
  for (int i = 0; i < 1024; ++i) largest += std::string(62, 'x') + "\r\n";
  ASSERT_EQ(largest.size(), kMaxArtBytes);
  EXPECT_EQ(notesOn(largest), Kinds{});
  EXPECT_EQ(notesOn(largest + "x"), (Kinds{{NoticeKind::kArtTooLarge, 0}}));

  const std::string x79(79, 'x');
  const std::string x80(80, 'x');
  EXPECT_EQ(notesOn(x79 + "\r\n" + x79), Kinds{});
  EXPECT_EQ(notesOn("ok\r\n" + x80 + "\r\n" + x80 + "\r\nok"),
            (Kinds{{NoticeKind::kArtRowReaches80, 2}}));
  EXPECT_EQ(notesOn("ok\r\n\x1b[79Cx\r\n"), (Kinds{{NoticeKind::kArtRowReaches80, 2}}));
  EXPECT_EQ(notesOn(x80), (Kinds{{NoticeKind::kArtRowReaches80, 1}}));
  // With the terminal's wrap turned off the 80th column is safe.
  EXPECT_EQ(notesOn("\x1b[?7l" + x80 + "\r\nok"), Kinds{});
  EXPECT_EQ(notesOn("ok\r\nok\r\n" + x80 + "yyyyy"), (Kinds{{NoticeKind::kArtRowTooWide, 3}}));
  Notices wide;
  (void)makeArtPiece("W.ANS", x80 + x80 + "yyyyy\r\n" + x80 + "y", ArtPlace::kHeader, wide);
  ASSERT_EQ(wide.size(), 1u);
  EXPECT_EQ(wide[0].detail, "165");
  EXPECT_EQ(wide[0].more, 1u);
  EXPECT_EQ(notesOn("\x1b[2J\x1b[1;1HLogo\r\n"), Kinds{});
  EXPECT_EQ(notesOn("\x1b[0;44m\x0cLogo\r\n"), Kinds{});
  EXPECT_EQ(notesOn("Logo\r\n\x1b[2J"), (Kinds{{NoticeKind::kArtClearAfterDrawing, 2}}));
  EXPECT_EQ(notesOn("Logo\x0c"), (Kinds{{NoticeKind::kArtClearAfterDrawing, 1}}));
  EXPECT_EQ(notesOn("\x1b[2JBye", ArtPlace::kFooter), (Kinds{{NoticeKind::kArtClearInFooter, 1}}));
}

// The art file and line a notice names, with `detail` and `more` set.
Notice artNoticeOn(NoticeKind kind, std::string file, std::size_t line, std::string detail = {},
                   std::size_t more = 0) {
  Notice notice = makeNotice(kind, std::move(file), {}, std::move(detail));
  notice.line = line;
  notice.more = more;
  return notice;
}

TEST(Art, NoteTextsNameTheFileAndLine) {
  EXPECT_EQ(noticeText(artNoticeOn(NoticeKind::kArtUtf8, "MAINTOP.ANS", 3)),
            "MAINTOP.ANS line 3 is UTF-8 text, which callers' code page 437 terminals show "
            "garbled: save it in code page 437.");
  EXPECT_EQ(noticeText(artNoticeOn(NoticeKind::kArtTooLarge, "BBSTOP.ANS", 0)),
            "BBSTOP.ANS is larger than 64 KiB: it is left out of the menus.");
  EXPECT_EQ(noticeText(artNoticeOn(NoticeKind::kArtRowTooWide, "SOPTOP.ANS", 2, "85")),
            "SOPTOP.ANS line 2 is 85 columns wide: a caller's 80-column terminal wraps it onto "
            "the next row.");
  EXPECT_EQ(noticeText(artNoticeOn(NoticeKind::kArtRowReaches80, "SOPTOP.ANS", 4, {}, 2)),
            "SOPTOP.ANS line 4 writes the 80th column: a caller's terminal wraps there at once, "
            "and the line end adds an empty row (so do 2 more lines).");
  EXPECT_TRUE(isWarning(NoticeKind::kArtTooLarge));
  EXPECT_FALSE(isWarning(NoticeKind::kArtIceColours));
}

std::string goldenFile(const std::string& name) {
  return readBytes((fs::path(__FILE__).parent_path().parent_path().parent_path() / "tests" /
                    "golden" / "display" / name)
                       .string());
}

std::string joinLines(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

// The golden file of Sysop level 20 (three rows, so seven empty lines above its frame),
// with `header` in place of as many of those lines and `footer` after its last line.
// `headerRows` is the rows the header fills on a caller's screen, when not its lines.
std::string goldenWithArt(const std::string& name, const std::vector<std::string>& header,
                          const std::vector<std::string>& footer, std::size_t headerRows) {
  std::vector<std::string> golden = linesOf(goldenFile(name));
  EXPECT_EQ(golden.size(), 18u);
  std::vector<std::string> lines = {golden[0]};
  lines.insert(lines.end(), header.begin(), header.end());
  const std::size_t kept = std::min<std::size_t>(headerRows == 0 ? header.size() : headerRows, 7);
  lines.insert(lines.end(), golden.begin() + 1 + static_cast<std::ptrdiff_t>(kept), golden.end());
  lines.insert(lines.end(), footer.begin(), footer.end());
  return joinLines(lines);
}

// Each row of the table is a display directory with art in it, and the lines of SOP20
// that the art adds, in colour and plain, written out by hand.
TEST(Art, GoesIntoEveryLevelsFiles) {
  const std::string owl = "\x1b[1;33m*** NIGHT OWL ***\r\n\x1b[0;36mest. 1994\r\n";
  const struct {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> colourHeader, plainHeader, colourFooter, plainFooter;
    std::vector<NoticeKind> notes;
    std::size_t headerRows = 0;
  } cases[] = {
      {"no art", {}, {}, {}, {}, {}, {}},
      {"a header with its record",
       {{"SOPTOP.ANS", owl + "\x1A" + sauce(0)}},
       {"\x1b[1;33m*** NIGHT OWL ***", "\x1b[0;36mest. 1994" + std::string(kReset)},
       {"*** NIGHT OWL ***", "est. 1994"},
       {},
       {},
       {}},
      {"iCE colours asked",
       {{"soptop.ans", "\x1b[5;44mBRIGHT\x1A" + sauce(1)}},
       {"\x1b[5;44mBRIGHT" + std::string(kReset)},
       {"BRIGHT"},
       {},
       {},
       {NoticeKind::kArtIceColours}},
      {"a footer with LF line ends",
       {{"SOPBOT.ANS", "\x1b[1;32mPick one!\n\n"}},
       {},
       {},
       {"\x1b[1;32mPick one!", std::string(kReset)},
       {"Pick one!", ""},
       {}},
      {"the board's art where the area has none",
       {{"BBSTOP.ANS", "Board\r\n"}, {"BBSBOT.ANS", "Bye"}, {"SOPBOT.ANS", "Sysop"}},
       {"Board" + std::string(kReset)},
       {"Board"},
       {"Sysop" + std::string(kReset)},
       {"Sysop"},
       {}},
      {"a header taller than the empty lines moves the frame down",
       {{"SOPTOP.ANS", "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9"}},
       {"1", "2", "3", "4", "5", "6", "7", "8", "9" + std::string(kReset)},
       {"1", "2", "3", "4", "5", "6", "7", "8", "9"},
       {},
       {},
       {}},
      {"a header that skips columns",
       {{"SOPTOP.ANS", "\x1b[1;36mA\x1b[3CB\r\n\x1b[5CC\x1b[0m"}},
       {"\x1b[1;36mA\x1b[3CB", "\x1b[5CC\x1b[0m" + std::string(kReset)},
       {"A   B", "     C"},
       {},
       {},
       {}},
      // The 80th column wraps at once, so its line end leaves an empty row: three rows of
      // the screen; the .BBS keeps the row 80 wide with no line end, to wrap alike.
      // The art leaves the cursor above its lowest row: the .CLR moves it down again, so
      // the frame comes under the art in both files.
      {"a header that ends higher than it drew",
       {{"SOPTOP.ANS", "\x1b[3;5Hlow\x1b[1;1Htop"}},
       {"\x1b[3;5Hlow\x1b[1;1Htop" + std::string(kReset), "", ""},
       {"top", "", "    low"},
       {},
       {},
       {}},
      {"a row reaching the 80th column",
       {{"SOPTOP.ANS", std::string(80, '=') + "\r\nOwl"}},
       {std::string(80, '='), "Owl" + std::string(kReset)},
       {std::string(80, '='), "Owl"},
       {},
       {},
       {NoticeKind::kArtRowReaches80},
       3},
      {"art with nothing before its Ctrl-Z is no art",
       {{"SOPTOP.ANS", "\x1A" + sauce(0)}},
       {},
       {},
       {},
       {},
       {}},
  };
  const std::vector<DisplayRow> rows = {
      " Users" + std::string(26, ' ') + " Logs" + std::string(27, ' '),
      " Edit the Message Base Setting" + std::string(2, ' ') + " Shell" + std::string(26, ' '),
      " View Callers Log" + std::string(47, ' '),
  };
  const AreaSpec& spec = areaSpec(MenuArea::Sysop);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    for (const auto& [name, bytes] : c.files) writeBytes(dir.file(name), bytes);
    Result<Directory> opened = openDirectory(dir.path);
    ASSERT_TRUE(opened);
    DirectoryListing listing = listDirectory(*opened).value();
    const AreaArtRead read = readAreaArt(spec, *opened, listing);
    std::vector<NoticeKind> kinds;
    for (const Notice& note : read.notes) kinds.push_back(note.kind);
    EXPECT_EQ(kinds, c.notes);
    EXPECT_EQ(read.newestTime.has_value(), read.art.header || read.art.footer);
    Result<LevelWrite> written =
        writeDisplayFiles(spec, *opened, listing, "20", "Night Owl BBS Sysop Menu", rows, read.art);
    ASSERT_TRUE(written);
    EXPECT_TRUE(written->failures.empty());
    EXPECT_TRUE(readBytes(dir.file("SOP20.CLR")) ==
                goldenWithArt("SOP20.CLR", c.colourHeader, c.colourFooter, c.headerRows));
    EXPECT_TRUE(readBytes(dir.file("SOP20.BBS")) ==
                goldenWithArt("SOP20.BBS", c.plainHeader, c.plainFooter, c.headerRows));
  }
}

// The plain form fills the rows the art fills: a row the terminal wraps stays 80 wide
// without a line end after it; one kept from wrapping loses its 80th column.
TEST(Art, ThePlainFormFillsTheRowsOfTheArt) {
  const std::string x80(80, 'x');
  const struct {
    const char* name;
    std::string art;
    std::string plain;
    std::size_t rows;
  } cases[] = {
      {"wrapped", x80 + "\r\nok", x80 + "\r\nok", 3},
      {"wrapped and going on", x80 + "yz", x80 + "yz", 2},
      {"wrapped, then the cursor back up", x80 + "\x1b[1;1Htop", "top" + std::string(77, 'x'), 2},
      {"kept from wrapping", "\x1b[?7l" + x80 + "\r\nok", std::string(79, 'x') + "\r\nok", 2},
      {"moved about", "\x1b[3;5Hlow\x1b[1;1Htop", "top\r\n\r\n    low", 3},
      {"cleared midway", "gone\r\n\x1b[2Jkept", "kept", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Notices notes;
    const std::optional<ArtPiece> piece =
        makeArtPiece("SOPTOP.ANS", c.art, ArtPlace::kHeader, notes);
    ASSERT_TRUE(piece);
    EXPECT_EQ(piece->plain, c.plain);
    EXPECT_EQ(piece->rows, c.rows);
  }
}

// A header and a menu that fit a caller's 24 rows only apart: the tall note counts both.
TEST(Art, AHeaderCountsInTheHeightOfAMenu) {
  const AreaSpec& spec = areaSpec(MenuArea::Sysop);
  const std::vector<DisplayRow> rows = {std::string(64, 'a'), std::string(64, 'b'),
                                        std::string(64, 'c')};
  Notices notes;
  std::string header;
  for (int i = 0; i < 13; ++i) header += "row\r\n";
  const AreaArt art{makeArtPiece("SOPTOP.ANS", header, ArtPlace::kHeader, notes), std::nullopt};
  ASSERT_TRUE(art.header);
  EXPECT_FALSE(tallFileNote("SOP20.CLR", renderDisplayFile(spec, "T", rows, true)));
  // The lead line, 13 header rows in place of the 7 empty lines, 10 lines of frame and
  // shade, the cursor's row: 25 rows, where the menu alone has 19.
  const std::optional<TallFileNote> tall =
      tallFileNote("SOP20.CLR", renderDisplayFile(spec, "T", rows, true, art));
  ASSERT_TRUE(tall);
  EXPECT_EQ(tall->height, 25u);
}

TEST(Art, TooLargeOrUnreadableArtIsLeftOut) {
  ScratchDir dir;
  writeBytes(dir.file("BBSTOP.ANS"), std::string(kMaxArtBytes + 1, 'x'));
  fs::create_directory(dir.file("SOPBOT.ANS"));
  Result<Directory> opened = openDirectory(dir.path);
  ASSERT_TRUE(opened);
  const AreaArtRead read =
      readAreaArt(areaSpec(MenuArea::Sysop), *opened, listDirectory(*opened).value());
  EXPECT_FALSE(read.art.header);
  EXPECT_FALSE(read.art.footer);
  ASSERT_EQ(read.notes.size(), 2u);
  EXPECT_EQ(read.notes[0].kind, NoticeKind::kArtTooLarge);
  EXPECT_EQ(read.notes[0].file, "BBSTOP.ANS");
  EXPECT_EQ(read.notes[1].kind, NoticeKind::kArtUnreadable);
  EXPECT_EQ(read.notes[1].file, "SOPBOT.ANS");
  EXPECT_FALSE(read.notes[1].detail.empty());
}

}  // namespace
}  // namespace pw
