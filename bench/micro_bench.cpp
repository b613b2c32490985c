// Micro benchmarks of the modules on the program's hot paths: the field reader, the
// level value rule (beside std::strtod on the same texts), the row builder and the
// display file writer.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bbsdata/field_reader.h"
#include "bbsdata/level_list.h"
#include "bbsdata/menu_entry.h"
#include "display/area_table.h"
#include "display/display_writer.h"
#include "display/rows.h"
#include "platform/test_support.h"

namespace pw {
namespace {

constexpr std::size_t kFieldBufferBytes = 8 * 1024 * 1024;
constexpr std::size_t kCommandCount = 599;

// Menu-file-like records: five fields a line, one of them quoted.
std::string commaSeparatedBuffer() {
  std::string bytes;
  bytes.reserve(kFieldBufferBytes + 128);
  for (int i = 0; bytes.size() < kFieldBufferBytes; ++i) {
    bytes += "K,\"Command number " + std::to_string(i) + ", quoted\",DOIT," +
             std::to_string(i % 256) + ",SFMAIN\r\n";
  }
  return bytes;
}

void BM_ReadField(benchmark::State& state) {
  const std::string bytes = commaSeparatedBuffer();
  for (auto _ : state) {
    FieldReader reader = makeFieldReader(bytes);
    std::size_t fields = 0;
    while (!atEnd(reader)) {
      benchmark::DoNotOptimize(readField(reader));
      ++fields;
    }
    benchmark::DoNotOptimize(fields);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_ReadField)->Unit(benchmark::kMillisecond);

// Short DAILYLMT.DAT-like lines, as past the 100th level of a huge file.
std::string shortLines() {
  std::string bytes;
  bytes.reserve(kFieldBufferBytes + 16);
  for (int i = 0; bytes.size() < kFieldBufferBytes; ++i) bytes += std::to_string(i % 1000) + "\r\n";
  return bytes;
}

// The count of the lines past the 100th, against a plain count of the CRs (the least
// any count of lines must do) over the same bytes.
void BM_SkipLines(benchmark::State& state) {
  const std::string bytes = shortLines();
  for (auto _ : state) {
    FieldReader reader = makeFieldReader(bytes);
    benchmark::DoNotOptimize(skipLines(reader));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_SkipLines)->Unit(benchmark::kMillisecond);

void BM_CountCrs(benchmark::State& state) {
  const std::string bytes = shortLines();
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::count(bytes.begin(), bytes.end(), '\r'));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_CountCrs)->Unit(benchmark::kMillisecond);

void BM_ReadLinesOneByOne(benchmark::State& state) {
  const std::string bytes = shortLines();
  for (auto _ : state) {
    FieldReader reader = makeFieldReader(bytes);
    std::size_t lines = 0;
    while (!atEnd(reader)) {
      benchmark::DoNotOptimize(readLine(reader));
      ++lines;
    }
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_ReadLinesOneByOne)->Unit(benchmark::kMillisecond);

// Level texts as BBS files hold them: plain levels, with blanks, signs, points and exponents.
const std::vector<std::string>& levelTexts() {
  static const std::vector<std::string> kTexts = [] {
    std::vector<std::string> texts;
    const char* kForms[] = {"10",    "255",   " 20", "0100",  "-1",  "+7",    "2.5", "1E2",
                            "12abc", "65535", "1.5", "99.75", "3e1", "  42 ", "abc", ""};
    for (int round = 0; round < 64; ++round) {
      for (const char* form : kForms) texts.emplace_back(form);
    }
    return texts;
  }();
  return kTexts;
}

void BM_LevelValue(benchmark::State& state) {
  const std::vector<std::string>& texts = levelTexts();
  for (auto _ : state) {
    for (const std::string& text : texts) benchmark::DoNotOptimize(levelValue(text));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * texts.size()));
  state.counters["ns_per_call"] = benchmark::Counter(
      static_cast<double>(state.iterations() * texts.size()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}
BENCHMARK(BM_LevelValue);

// The same texts through the C library (the strings are NUL-terminated already).
void BM_Strtod(benchmark::State& state) {
  const std::vector<std::string>& texts = levelTexts();
  for (auto _ : state) {
    for (const std::string& text : texts) {
      benchmark::DoNotOptimize(std::strtod(text.c_str(), nullptr));
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * texts.size()));
  state.counters["ns_per_call"] = benchmark::Counter(
      static_cast<double>(state.iterations() * texts.size()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}
BENCHMARK(BM_Strtod);

std::vector<MenuEntry> commandEntries() {
  std::vector<MenuEntry> entries;
  for (std::size_t i = 0; i < kCommandCount; ++i) {
    entries.push_back({"Command number " + std::to_string(i), std::to_string(i % 100), ""});
  }
  entries.push_back({std::string(FILLER_MARK), "1", ""});
  return entries;
}

void BM_BuildCommandRows(benchmark::State& state) {
  const std::vector<MenuEntry> entries = commandEntries();
  const AreaSpec& spec = areaSpec(MenuArea::Sysop);
  for (auto _ : state) benchmark::DoNotOptimize(buildCommandRows(entries, "255", spec));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * entries.size()));
}
BENCHMARK(BM_BuildCommandRows)->Unit(benchmark::kMicrosecond);

// `changed`: every pass gives the files other bytes, so both are replaced; else the
// files already hold the bytes and are only read and compared.
void writeDisplayFilesBench(benchmark::State& state, bool changed) {
  const ScratchDir dir;
  if (dir.path.empty()) {
    state.SkipWithError("no scratch directory");
    return;
  }
  const AreaSpec& spec = areaSpec(MenuArea::Sysop);
  const std::vector<DisplayRow> rows = buildCommandRows(commandEntries(), "255", spec);
  Result<Directory> held = openDirectory(dir.path);
  if (!held) {
    state.SkipWithError("the scratch directory cannot be opened");
    return;
  }
  DirectoryListing listing = listDirectory(*held).value();
  const std::string_view titles[] = {"Harbour Lights BBS Sysop Menu",
                                     "Harbour Light BBS Sysop Menu"};
  std::size_t pass = 0;
  for (auto _ : state) {
    const std::string_view title = titles[changed ? pass++ % 2 : 0];
    Result<LevelWrite> written = writeDisplayFiles(spec, *held, listing, "255", title, rows);
    if (!written || !written->failures.empty()) {
      state.SkipWithError("a display file was not written");
    }
  }
}

void BM_WriteDisplayFiles(benchmark::State& state) {
  writeDisplayFilesBench(state, true);
}
BENCHMARK(BM_WriteDisplayFiles)->Unit(benchmark::kMicrosecond);

void BM_DisplayFilesUpToDate(benchmark::State& state) {
  writeDisplayFilesBench(state, false);
}
BENCHMARK(BM_DisplayFilesUpToDate)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace pw
