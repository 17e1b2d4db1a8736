// SPDX-License-Identifier: MIT
#include "driver/page_conversion.h"

#include <algorithm>
#include <unordered_map>

#include "catalog/catalog_file.h"
#include "catalog/file_name.h"
#include "constellation/boundary_table.h"
#include "constellation/equinox.h"
#include "driver/answer_item.h"
#include "driver/console.h"
#include "driver/conversion_run.h"
#include "platform/keyboard.h"
#include "platform/screen.h"

namespace skymarks {

namespace {

constexpr TextView fallbackCatalogName = "CATALOG";

bool endsWithExtension(TextView name) {
  const TextView extension = catalogExtension;
  return name.size() >= extension.size() && upperText(name.substr(name.size() - extension.size())) == extension;
}

// Piped answers from a text: the keyboard of a run that nobody types at.
class AnswerKeyboard final : public Keyboard {
 public:
  explicit AnswerKeyboard(Text answers) : answers_(std::move(answers)) {}
  bool isTerminal() const override { return false; }
  void setMode(KeyboardMode) override {}
  Key readKey() override { return Key{KeyKind::endOfInput, 0}; }
  size_t readBytes(char* buffer, size_t size) override {
    const size_t taken = std::min(size, answers_.size() - at_);
    std::copy_n(answers_.data() + at_, taken, buffer);
    at_ += taken;
    return taken;
  }
  bool breakRequested() override { return false; }
  bool takeBreakShown() override { return false; }

  bool allRead() const { return at_ == answers_.size(); }

 private:
  Text answers_;
  size_t at_ = 0;
};

// The typed line that gives `text` back as its answer exactly, read as the
// run reads piped answers (the first answer of all, or a later one): the
// text as it is, or within double quotes; nothing when neither does.
std::optional<Text> typedLineFor(TextView text, bool firstAnswer) {
  for (const Text& candidate : {Text(text), "\"" + Text(text) + "\""}) {
    AnswerKeyboard keyboard(candidate + "\n");
    PipedAnswers piped;
    piped.started = !firstAnswer;
    Text line;
    if (readTypedLine(keyboard, piped, line) && keyboard.allRead() && answerItem(line) == text) return candidate;
  }
  return std::nullopt;
}

// A screen that keeps what is printed.
class KeptScreen final : public Screen {
 public:
  bool isTerminal() const override { return false; }
  int width() override { return 80; }
  void write(std::string_view bytes) override { kept.append(bytes); }
  void show(const ScreenUpdate& update) override { kept.append(update.bytes); }
  Text kept;
};

// How many lines hold each constellation in the field written: its name
// filling the field, or its abbreviation followed by blanks (as the rules
// write both), or, for "suffix", its abbreviation in the field's last three
// columns. A field the run left alone counts only when it already held such
// a text.
struct Tally {
  size_t column = 0;        // 0-based start of the field
  bool names = false;       // full names, else abbreviations
  bool atFieldEnd = false;  // the abbreviation may stand in the field's last 3 columns
  std::unordered_map<Text, size_t> constellationOf;  // abbreviation or name -> index
  std::vector<long long> lines;

  void count(TextView line) {
    if (line.size() <= column) return;
    const TextView field = line.substr(column, 12);
    if (names) {
      countText(field);
    } else if (field.size() >= 3 && field.find_first_not_of(' ', 3) == TextView::npos) {
      countText(field.substr(0, 3));
    } else if (atFieldEnd && field.size() == 12) {
      countText(field.substr(9));
    }
  }
  void countText(TextView text) {
    const auto found = constellationOf.find(Text(text));
    if (found != constellationOf.end()) ++lines[found->second];
  }
};

class TalliedOutput final : public OutputFile {
 public:
  TalliedOutput(std::unique_ptr<OutputFile> file, Tally& tally) : file_(std::move(file)), tally_(tally) {}
  FileIdentity identity() const override { return file_->identity(); }
  void makeEmpty() override { file_->makeEmpty(); }
  void writeLine(std::string_view text, std::string_view lineEnd) override {
    file_->writeLine(text, lineEnd);
    tally_.count(text);
  }
  void close() override { file_->close(); }

 private:
  std::unique_ptr<OutputFile> file_;
  Tally& tally_;
};

class TalliedFiles final : public FileSystem {
 public:
  TalliedFiles(FileSystem& files, Tally& tally) : files_(files), tally_(tally) {}
  std::unique_ptr<InputFile> openForReading(const std::string& name) override { return files_.openForReading(name); }
  std::unique_ptr<OutputFile> openForWriting(const std::string& name) override {
    return std::make_unique<TalliedOutput>(files_.openForWriting(name), tally_);
  }
  std::string_view folderSeparators() const override { return files_.folderSeparators(); }

 private:
  FileSystem& files_;
  Tally& tally_;
};

// The constellations in the table's order, each once: "Abb,Name" from
// columns 29-44 of the rows.
std::vector<ConstellationCount> constellations() {
  BoundaryTable table;
  loadBoundaryTable(table);
  std::vector<ConstellationCount> all;
  for (int index = 1; index <= boundaryRowCount; ++index) {
    const BoundaryRow& row = boundaryRow(table, index);
    ConstellationCount c{row.substr(28, 3), row.substr(32, 12), 0};
    if (std::none_of(all.begin(), all.end(), [&](const ConstellationCount& o) { return o.abbreviation == c.abbreviation; }))
      all.push_back(c);
  }
  return all;
}

// The last line of a transcript, without its line end.
Text lastLine(TextView transcript) {
  if (!transcript.empty() && transcript.back() == '\n') transcript.remove_suffix(1);
  const size_t start = transcript.rfind('\n');
  return Text(start == TextView::npos ? transcript : transcript.substr(start + 1));
}

}  // namespace

Text pageCatalogName(TextView fileName) {
  TextView name = fileName;
  if (endsWithExtension(name)) name.remove_suffix(TextView(catalogExtension).size());
  const bool openable = name.find_first_of(TextView("*?\0", 3)) == TextView::npos &&
                        name.size() + TextView(catalogExtension).size() <= 255;
  if (!openable || !typedLineFor(name, true)) return Text(fallbackCatalogName);
  return Text(name);
}

std::optional<Text> pageAnswers(TextView catalogName, const PageOptions& options) {
  const auto name = typedLineFor(catalogName, true);
  const TextView field = options.field;
  const bool fieldGiven = field.size() == 1 && field[0] >= '1' && field[0] <= '5';
  const bool abbreviation = options.write == "abbreviation";
  if (!name || !fieldGiven || !(abbreviation || options.write == "name")) return std::nullopt;
  Text lines = *name + "\n" + Text(field) + "\n" + (abbreviation ? "3" : "F") + "\n";
  const TextView overwrite = options.overwrite;
  if (overwrite == "all") return lines + "Y\n";
  if (overwrite == "blank") return lines + "N\nN\n" + (abbreviation ? "N\n" : "");
  const auto prefix = typedLineFor(options.prefix, false);
  if (!prefix) return std::nullopt;
  if (overwrite == "prefix") return lines + "N\nY\n" + *prefix + "\n";
  if (overwrite == "suffix" && abbreviation) return lines + "N\nN\nY\n" + *prefix + "\n";
  return std::nullopt;
}

PageOutcome convertForPage(TextView catalogName, const PageOptions& options, FileSystem& files, Clock& clock) {
  PageOutcome outcome;
  const auto answers = pageAnswers(catalogName, options);
  if (!answers) {
    outcome.message = Text(refusedOptionsMessage);
    return outcome;
  }
  const std::optional<Equinox> equinox = options.equinox.empty() ? boundaryEquinox() : parseEquinox(options.equinox);
  if (!equinox) {
    outcome.message = Text(refusedEquinoxMessage);
    return outcome;
  }
  outcome.counts = constellations();
  Tally tally;
  tally.column = static_cast<size_t>(12 * (options.field[0] - '0') - 11) - 1;
  tally.names = options.write == "name";
  tally.atFieldEnd = options.overwrite == "suffix";
  tally.lines.assign(outcome.counts.size(), 0);
  for (size_t i = 0; i < outcome.counts.size(); ++i)
    tally.constellationOf[tally.names ? outcome.counts[i].name : outcome.counts[i].abbreviation] = i;

  AnswerKeyboard keyboard(*answers);
  KeptScreen screen;
  Console console(keyboard, screen, nullptr, clock);
  TalliedFiles tallied(files, tally);
  const RunEnding ending = conversionRun(console, tallied, *equinox);

  outcome.transcript = screen.kept;
  outcome.message = lastLine(screen.kept);
  outcome.completed = ending.how == RunEnd::completed;
  std::vector<ConstellationCount> held;
  for (size_t i = 0; i < outcome.counts.size(); ++i) {
    if (tally.lines[i] == 0) continue;
    held.push_back(outcome.counts[i]);
    held.back().lines = tally.lines[i];
  }
  outcome.counts = held;
  return outcome;
}

}  // namespace skymarks
