// SPDX-License-Identifier: MIT
#include "driver/page_conversion.h"

#include "catalog/catalog_file.h"
#include "constellation/boundary_table.h"
#include "constellation/lookup.h"

namespace skymarks {

// Turns the page's text choices into run options, converts with them and gathers the result to
// show. readPageOptions stops at the first choice refused, and convertForPage starts optionsRun
// only when none was. The run's ending then supplies the message and the counts.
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
  // Options that fail only as a whole have no single value to blame, so value stays empty and the
  // message ends without "not".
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
  // Given outright, so outputOf does not derive a name or a standard stream from fileName.
  request.output = Text(outputCatalogName);
  request.options = choice.options;
  outcome.run = optionsRun(files, request, observer);
  outcome.completed = outcome.run.how == OptionsRunEnding::How::completed;
  if (outcome.completed) {
    outcome.message = Text(completionMessage);
  } else {
    outcome.message = outcome.run.message;
    // A stopped run has no message, and back() needs a text that is not empty.
    if (!outcome.message.empty() && outcome.message.back() == '\n') outcome.message.pop_back();
  }
  BoundaryTable table;
  loadBoundaryTable(table);
  // Counted for failed and stopped runs too, from the lines handled so far.
  outcome.counts = constellationCounts(outcome.run.summary, table);
  return outcome;
}

PageOutcome convertForPage(TextView fileName, const PageOptions& options, FileSystem& files) {
  // The base observer never stops the run and wants no lines.
  RunObserver quiet;
  return convertForPage(fileName, options, files, quiet);
}

}  // namespace skymarks
