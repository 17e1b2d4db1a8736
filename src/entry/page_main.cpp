// SPDX-License-Identifier: MIT
// The core's entry for the web page, run in the page's worker: the page's
// choices converted by the options' run on the page's files
// (platform/page_files.h), each line's outcome and the outcome handed to the
// worker's JavaScript (web/page_library.js), which the build exports these
// functions to. There is no terminal and no tone.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "constellation/boundary_table.h"
#include "driver/page_conversion.h"
#include "driver/run_options.h"
#include "failure.h"
#include "platform/page_files.h"

extern "C" {
// The summary: lines read and written, fields written and kept, lines off
// the sphere and with an unreadable position, then 1 or 0 for lines that
// ended in LF alone and for a byte-order mark.
void skymarks_outcome(int completed, const char* message, int messageSize, const char* refused, int refusedSize,
                      int failureNumber, double lineNumber, int endedByMark, const double* summary, int summarySize);
void skymarks_count(const char* abbreviation, const char* name, double lines);
// `count` lines: the position as the lookup compared it (NaN where it could
// not be read), what happened (0 written, 1 kept, 2 no constellation), the
// claiming row, the line's number and where it starts in NEW.VNX.
void skymarks_lines(const float* ra, const float* dec, const uint8_t* what, const uint16_t* row, const double* number,
                    const double* offset, int count);
}

namespace skymarks {

namespace {

Text bytesOf(const char* data, int size) { return size > 0 ? Text(data, static_cast<size_t>(size)) : Text(); }

// Each line's outcome, gathered and handed to the worker a batch at a time.
class PageLines final : public RunObserver {
 public:
  static constexpr size_t batchSize = 1 << 16;
  PageLines() {
    ra_.reserve(batchSize);
    dec_.reserve(batchSize);
    what_.reserve(batchSize);
    row_.reserve(batchSize);
    number_.reserve(batchSize);
    offset_.reserve(batchSize);
  }
  bool wantsLines() const override { return true; }
  void line(const LineOutcome& line) override {
    const float nowhere = std::nanf("");
    ra_.push_back(line.positionRead ? line.position.ra : nowhere);
    dec_.push_back(line.positionRead ? line.position.dec : nowhere);
    what_.push_back(line.what == LineOutcome::What::written ? 0 : line.what == LineOutcome::What::kept ? 1 : 2);
    row_.push_back(static_cast<uint16_t>(line.row));
    number_.push_back(static_cast<double>(line.number));
    offset_.push_back(written_);
    written_ += static_cast<double>(line.written.size() + 2);  // and its CR LF
    if (ra_.size() == batchSize) handOver();
  }
  void handOver() {
    if (ra_.empty()) return;
    skymarks_lines(ra_.data(), dec_.data(), what_.data(), row_.data(), number_.data(), offset_.data(),
                   static_cast<int>(ra_.size()));
    ra_.clear();
    dec_.clear();
    what_.clear();
    row_.clear();
    number_.clear();
    offset_.clear();
  }

 private:
  std::vector<float> ra_, dec_;
  std::vector<uint8_t> what_;
  std::vector<uint16_t> row_;
  std::vector<double> number_, offset_;
  double written_ = 0;
};

}  // namespace

}  // namespace skymarks

// One conversion of the chosen file, with the page's choices as bytes (the
// file's name in UTF-8, the text in one byte a character); with `wantLines`,
// each line's outcome is handed over too.
extern "C" void skymarks_convert_page(const char* fileName, int fileNameSize, const char* field, int fieldSize,
                                      const char* write, int writeSize, const char* overwrite, int overwriteSize,
                                      const char* prefix, int prefixSize, const char* equinox, int equinoxSize,
                                      int wantLines) {
  using namespace skymarks;
  PageOutcome outcome;
  try {
    const PageOptions options{bytesOf(field, fieldSize), bytesOf(write, writeSize), bytesOf(overwrite, overwriteSize),
                              bytesOf(prefix, prefixSize), bytesOf(equinox, equinoxSize)};
    const std::unique_ptr<FileSystem> files = makePageFileSystem();
    if (wantLines != 0) {
      PageLines lines;
      outcome = convertForPage(bytesOf(fileName, fileNameSize), options, *files, lines);
      lines.handOver();
    } else {
      outcome = convertForPage(bytesOf(fileName, fileNameSize), options, *files);
    }
  } catch (...) {
    outcome.completed = false;
    outcome.run.failureNumber = failure::unexpected;
    outcome.message = "Error " + std::to_string(failure::unexpected);
  }
  for (const ConstellationCount& count : outcome.counts)
    skymarks_count(count.abbreviation.c_str(), count.name.c_str(), static_cast<double>(count.lines));
  const OptionsRunEnding& run = outcome.run;
  const RunSummary& s = run.summary;
  const double summary[] = {static_cast<double>(s.linesRead),      static_cast<double>(s.linesWritten),
                            static_cast<double>(fieldsWritten(s)), static_cast<double>(s.fieldsKept),
                            static_cast<double>(offTheSphere(s)),  static_cast<double>(s.unreadable),
                            run.lineFeedEnds ? 1.0 : 0.0,          run.byteOrderMark ? 1.0 : 0.0};
  skymarks_outcome(outcome.completed ? 1 : 0, outcome.message.data(), static_cast<int>(outcome.message.size()),
                   outcome.refusedOption.data(), static_cast<int>(outcome.refusedOption.size()), run.failureNumber,
                   static_cast<double>(run.lineNumber), run.endedByMark ? 1 : 0, summary,
                   static_cast<int>(std::size(summary)));
}

// The built-in boundary table's 358 rows of 44 characters, one after the
// other, for the page's sky chart: the boundaries it draws are the rows the
// lookup searches.
extern "C" const char* skymarks_boundary_rows() {
  static const std::string rows = [] {
    skymarks::BoundaryTable table;
    skymarks::loadBoundaryTable(table);
    std::string all;
    for (int index = 1; index <= skymarks::boundaryRowCount; ++index) all += skymarks::boundaryRow(table, index);
    return all;
  }();
  return rows.data();
}

// True when the options take `value` for the option `name` (as the page's
// address names them): the page asks before it shows a value as chosen.
extern "C" int skymarks_check_option(const char* name, int nameSize, const char* value, int valueSize) {
  skymarks::RunOptions options;
  const skymarks::Text given = skymarks::bytesOf(name, nameSize);
  return skymarks::isOptionName(given) && !skymarks::setOption(options, given, skymarks::bytesOf(value, valueSize)) ? 1
                                                                                                                    : 0;
}
