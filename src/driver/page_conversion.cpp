// SPDX-License-Identifier: MIT
#include "driver/page_conversion.h"

#include "constellation/boundary_table.h"
#include "constellation/lookup.h"

namespace skymarks {

PageChoice readPageOptions(const PageOptions& page) {
  PageChoice choice;
  const std::pair<std::string_view, const Text*> given[] = {
      {optionName::field, &page.field},         {optionName::write, &page.write},
      {optionName::overwrite, &page.overwrite}, {optionName::prefix, &page.prefix},
      {optionName::equinox, &page.equinox},
  };
  for (const auto& [name, value] : given) {
    if (value->empty()) continue;  // not given
    if (std::optional<OptionProblem> problem = setOption(choice.options, name, *value)) {
      choice.problem = std::move(problem);
      choice.value = *value;
      return choice;
    }
  }
  choice.problem = checkOptions(choice.options);
  return choice;
}

PageOutcome convertForPage(TextView fileName, const PageOptions& options, FileSystem& files, RunObserver& observer) {
  PageOutcome outcome;
  const PageChoice choice = readPageOptions(options);
  if (choice.problem) {
    outcome.refusedOption = choice.problem->option;
    outcome.message = choice.problem->option + " " + choice.problem->problem;
    if (!choice.value.empty()) outcome.message += ", not \"" + choice.value + "\"";
    return outcome;
  }
  OptionsRunRequest request;
  request.catalog = Text(fileName);
  request.output = Text("NEW.VNX");
  request.options = choice.options;
  const OptionsRunEnding ending = optionsRun(files, request, observer);
  outcome.completed = ending.how == OptionsRunEnding::How::completed;
  outcome.failureNumber = ending.failureNumber;
  outcome.lineNumber = ending.lineNumber;
  outcome.summary = ending.summary;
  outcome.endedByMark = ending.endedByMark;
  outcome.lineFeedEnds = ending.lineFeedEnds;
  outcome.byteOrderMark = ending.byteOrderMark;
  if (outcome.completed) {
    outcome.message = Text(completionMessage);
  } else {
    outcome.message = ending.message;
    if (!outcome.message.empty() && outcome.message.back() == '\n') outcome.message.pop_back();
  }
  // The fields written by constellation, in the table's order, each once.
  BoundaryTable table;
  loadBoundaryTable(table);
  std::vector<ConstellationCount> all;
  for (int index = 2; index <= boundaryRowCount; ++index) {
    const long long lines = ending.summary.byRow[static_cast<size_t>(index)];
    const Constellation named = rowConstellation(table, index);
    const Text abbreviation(named.abbreviation);
    bool counted = false;
    for (ConstellationCount& count : all) {
      if (count.abbreviation == abbreviation) {
        count.lines += lines;
        counted = true;
      }
    }
    if (!counted) all.push_back({abbreviation, Text(named.name), lines});
  }
  for (ConstellationCount& count : all)
    if (count.lines > 0) outcome.counts.push_back(std::move(count));
  return outcome;
}

PageOutcome convertForPage(TextView fileName, const PageOptions& options, FileSystem& files) {
  RunObserver quiet;
  return convertForPage(fileName, options, files, quiet);
}

}  // namespace skymarks
