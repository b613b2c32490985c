// The two display files of one level: their bytes, and their safe replacement on disk.
#include "display/display_writer.h"

#include <algorithm>

namespace pw {

namespace {

constexpr char kShade = '\xB1';
constexpr char kVerticalBar = '\xB3';
constexpr char kHorizontalLine = '\xC4';
constexpr char kTopLeft = '\xDA';
constexpr char kTopRight = '\xBF';
constexpr char kBottomLeft = '\xC0';
constexpr char kBottomRight = '\xD9';
constexpr std::string_view kLeadLine = "\x0C\x02\x03";
constexpr std::string_view kLineEnd = "\r\n";

constexpr std::size_t kInteriorWidth = 64;
// A frame of fewer rows is pushed down so that it ends where a frame of this many does.
constexpr std::size_t kMinFrameRows = 10;

constexpr std::string_view kColourExtension = ".CLR";
constexpr std::string_view kPlainExtension = ".BBS";
// Beside the file it replaces, until the new content is complete.
constexpr std::string_view kTempSuffix = ".pwtmp";
// The longest file name (one path component) that the file systems of a BBS host take.
constexpr std::size_t kMaxFileNameBytes = 255;

constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kDelete = 0x7F;

// Appends the lines of one display file; colour strings are dropped in the plain form.
struct LineBuilder {
  std::string out;
  bool colour;

  void paint(std::string_view colourString) {
    if (colour) out += colourString;
  }
  void put(char byte) { out += byte; }
  void repeat(char byte, std::size_t count) { out.append(count, byte); }
  void text(std::string_view bytes) { out += bytes; }
  void endLine() { out += kLineEnd; }

  // Columns 1 to 5 of every line from the frame top to the frame bottom.
  void leftShade() {
    text(" ");
    paint(kShadeColour);
    repeat(kShade, 4);
  }
  // The shadow and the shade right of the right bar, from the title line down.
  void shadowAndShade() {
    paint(kShadowColour);
    repeat(' ', 2);
    paint(kShadeColour);
    repeat(kShade, 2);
    paint(kShadowColour);
  }
};

// The rows that are written: all of them in Doors; in a command area they end before the
// first row that repeats the one before it.
std::size_t writtenRowCount(const AreaSpec& spec, const std::vector<DisplayRow>& rows) {
  if (spec.isDoorArea) return rows.size();
  for (std::size_t k = 1; k < rows.size(); ++k) {
    if (rows[k] == rows[k - 1]) return k;
  }
  return rows.size();
}

bool isSafeFileName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && isUsableLevelName(name);
}

// The temporary name of `finalName`: the name and our suffix, the name shortened where
// both would pass the file system's limit (one replacement runs at a time, so two long
// names sharing a temporary name never meet).
std::string temporaryNameOf(std::string_view finalName) {
  return std::string(finalName.substr(0, kMaxFileNameBytes - kTempSuffix.size())) +
         std::string(kTempSuffix);
}

// Adds a file the run has made to its listing of the display directory, so a later
// name that differs only in case replaces it rather than standing beside it.
void rememberName(std::vector<std::string>& names, std::string_view name) {
  const auto place = std::lower_bound(names.begin(), names.end(), name);
  if (place == names.end() || *place != name) names.insert(place, std::string(name));
}

std::optional<FsError> replaceFile(const std::string& displayPath, const std::string& name,
                                   std::string_view bytes,
                                   std::vector<std::string>* displayNames) {
  const std::string path = displayNames != nullptr
                               ? findListedFile(displayPath, *displayNames, name)
                               : findFile(displayPath, name);
  const std::string tempName = temporaryNameOf(fileNameOf(path));
  ReplacementFile file;
  std::optional<FsError> error = beginReplacement(path, tempName, file);
  if (!error) error = writeAll(file, bytes);
  // Display files can always be made again: no fsync.
  if (!error) error = commitReplacement(file, /*durable=*/false);
  if (error) error->path = path;  // the operator knows the display file, not our temp name
  if (!error && displayNames != nullptr) rememberName(*displayNames, fileNameOf(path));
  return error;
}

}  // namespace

std::string renderDisplayFile(const AreaSpec& spec, std::string_view menuTitle,
                              const std::vector<DisplayRow>& rows, bool colour) {
  const ColourScheme& c = spec.colours;
  LineBuilder b{{}, colour};
  b.out.reserve(1024 + rows.size() * 128);

  b.text(kLeadLine);
  b.endLine();
  for (std::size_t i = rows.size(); i < kMinFrameRows; ++i) b.endLine();

  b.text(" ");
  b.paint(kShadeColour);
  b.repeat(kShade, 74);
  b.paint(kShadowColour);
  b.endLine();

  b.leftShade();
  b.paint(c.frameLight);
  b.put(kTopLeft);
  b.repeat(kHorizontalLine, kInteriorWidth);
  b.paint(c.frameDark);
  b.put(kTopRight);
  b.paint(kShadeColour);
  b.repeat(kShade, 4);
  b.paint(kShadowColour);
  b.endLine();

  // The extra space of an odd remainder goes to the left.
  const std::size_t spare = kInteriorWidth - std::min(menuTitle.size(), kInteriorWidth);
  b.leftShade();
  b.paint(c.frameLight);
  b.put(kVerticalBar);
  b.paint(c.titleFill);
  b.repeat(' ', (spare + 1) / 2);
  b.paint(c.titleText);
  b.text(menuTitle);
  b.paint(c.titleFill);
  b.repeat(' ', spare / 2);
  b.paint(c.frameDark);
  b.put(kVerticalBar);
  b.shadowAndShade();
  b.endLine();

  b.leftShade();
  b.paint(c.frameLight);
  b.put(kVerticalBar);
  b.repeat(' ', kInteriorWidth);
  b.paint(c.frameDark);
  b.put(kVerticalBar);
  b.shadowAndShade();
  b.endLine();

  const std::size_t written = writtenRowCount(spec, rows);
  for (std::size_t k = 0; k < written; ++k) {
    b.leftShade();
    b.paint(c.frameLight);
    b.put(kVerticalBar);
    b.paint(c.rowText);
    b.text(rows[k]);
    // The Doors row colour already is the dark frame colour.
    if (!spec.isDoorArea) b.paint(c.frameDark);
    b.put(kVerticalBar);
    b.shadowAndShade();
    b.endLine();
  }

  b.leftShade();
  b.paint(c.frameLight);
  b.put(kBottomLeft);
  b.paint(c.frameDark);
  b.repeat(kHorizontalLine, kInteriorWidth);
  b.put(kBottomRight);
  b.shadowAndShade();
  b.endLine();

  b.text(" ");
  b.paint(kShadeColour);
  b.repeat(kShade, 6);
  b.paint(kShadowColour);
  b.repeat(' ', 66);
  b.paint(kShadeColour);
  b.repeat(kShade, 2);
  b.paint(kShadowColour);
  b.endLine();

  b.text(" ");
  b.paint(kShadeColour);
  b.repeat(kShade, 74);
  if (spec.isDoorArea) {
    b.paint(kShadowColour);
    b.endLine();
    b.paint(kResetColour);
    b.endLine();
  } else {
    b.paint(kResetColour);
    b.endLine();
  }
  return std::move(b.out);
}

bool isUsableLevelName(std::string_view level) {
  for (char ch : level) {
    const auto byte = static_cast<unsigned char>(ch);
    if (ch == '/' || ch == '\\' || byte < kFirstPrintable || byte == kDelete) return false;
  }
  return true;
}

DisplayWriteResult writeDisplayFiles(const AreaSpec& spec, const std::string& displayPath,
                                     std::string_view level, std::string_view menuTitle,
                                     const std::vector<DisplayRow>& rows,
                                     std::vector<std::string>* displayNames) {
  DisplayWriteResult result;
  const std::string stem = std::string(spec.outputPrefix) + std::string(level);
  const std::string colourName = stem + std::string(kColourExtension);
  const std::string plainName = stem + std::string(kPlainExtension);
  if (!isUsableLevelName(level) || !isSafeFileName(colourName) || !isSafeFileName(plainName)) {
    result.levelUnusable = true;
    return result;
  }
  // One file's failure does not keep the other from being written.
  for (bool colour : {true, false}) {
    const std::string& name = colour ? colourName : plainName;
    if (auto error =
            replaceFile(displayPath, name, renderDisplayFile(spec, menuTitle, rows, colour),
                        displayNames)) {
      result.failures.push_back(std::move(*error));
    }
  }
  return result;
}

}  // namespace pw
