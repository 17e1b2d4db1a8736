// SPDX-License-Identifier: MIT
#include "driver/run_options.h"

#include "catalog/catalog_layout.h"
#include "constellation/lookup.h"
#include "platform/system.h"

namespace skymarks {

namespace {

// Takes the options of a conversion from text to the record the name-field rules work with.
// Callers apply setOption to each option given, then checkOptions once to the whole set, then
// conversionOptions. The first judges a value by itself and the second what is missing or does not
// go together, so a set that passed setOption can still be refused. Both answer with an
// OptionProblem built here, or with nullopt when there is nothing to report.
OptionProblem problem(std::string_view option, std::string_view sentence) {
  return OptionProblem{Text(option), Text(sentence)};
}

}  // namespace

// The match is exact, case included. An option added here also needs its branch in setOption,
// which otherwise refuses it as no option.
bool isOptionName(std::string_view name) {
  return name == optionName::field || name == optionName::write || name == optionName::overwrite ||
         name == optionName::prefix || name == optionName::equinox;
}

std::string_view writeChoiceName(WriteChoice write) {
  return write == WriteChoice::abbreviation ? "abbreviation" : "name";
}

// setOption compares its input with these spellings, so a change here also changes what is
// accepted.
std::string_view overwriteChoiceName(OverwriteChoice overwrite) {
  switch (overwrite) {
    case OverwriteChoice::all:
      return "all";
    case OverwriteChoice::blank:
      return "blank";
    case OverwriteChoice::prefix:
      return "prefix";
    case OverwriteChoice::suffix:
      break;
  }
  return "suffix";
}

std::optional<OptionProblem> setOption(RunOptions& options, std::string_view name, TextView value) {
  if (name == optionName::field) {
    // Exactly one character is taken, so "", "05" and "3.0" are refused without any number
    // parsing.
    if (value.size() != 1 || value[0] < '1' || value[0] > '5') return problem(name, "takes a field from 1 to 5");
    options.field = value[0] - '0';
  } else if (name == optionName::write) {
    if (value == writeChoiceName(WriteChoice::abbreviation)) {
      options.write = WriteChoice::abbreviation;
    } else if (value == writeChoiceName(WriteChoice::name)) {
      options.write = WriteChoice::name;
    } else {
      return problem(name, "takes abbreviation or name");
    }
  } else if (name == optionName::overwrite) {
    for (const OverwriteChoice choice :
         {OverwriteChoice::all, OverwriteChoice::blank, OverwriteChoice::prefix, OverwriteChoice::suffix}) {
      if (value == overwriteChoiceName(choice)) {
        options.overwrite = choice;
        return std::nullopt;
      }
    }
    return problem(name, "takes all, blank, prefix or suffix");
  } else if (name == optionName::prefix) {
    // An empty text is stored too: given but empty differs from not given, and checkOptions has a
    // separate sentence for each.
    options.prefix = Text(value);
  } else if (name == optionName::equinox) {
    // Parsed into a local first, so a refused value leaves the equinox set before untouched.
    const std::optional<Equinox> equinox = parseEquinox(value);
    if (!equinox) return problem(name, "takes J2000, B1950, B1875, Jyyyy.y, Byyyy.y or a year from 1000 to 3000");
    options.equinox = *equinox;
  } else {
    return problem(name, "is no option");
  }
  return std::nullopt;
}

std::optional<OptionProblem> checkOptions(const RunOptions& options) {
  if (options.field == 0) return problem(optionName::field, "is needed: which name field, 1 to 5");
  if (!options.write) return problem(optionName::write, "is needed: abbreviation or name");
  const bool textRule = options.overwrite == OverwriteChoice::prefix || options.overwrite == OverwriteChoice::suffix;
  // Tested before the text rules, so suffix with full names is reported under overwrite whether or
  // not a text was given.
  if (options.overwrite == OverwriteChoice::suffix && options.write == WriteChoice::name)
    return problem(optionName::overwrite, "suffix places the abbreviation at a field's end: it needs abbreviation");
  if (!textRule && options.prefix) return problem(optionName::prefix, "is only for overwrite prefix or suffix");
  if (textRule && !options.prefix) return problem(optionName::prefix, "is needed with overwrite prefix or suffix");
  // The dereference relies on the line above having returned when no text was given.
  if (textRule && options.prefix->empty())
    return problem(optionName::prefix, "is empty and would match every field: to overwrite every field, use all");
  if (textRule && options.prefix->size() > static_cast<size_t>(maxTextLength))
    return problem(optionName::prefix, "is longer than 32,750 characters");
  return std::nullopt;
}

ConversionOptions conversionOptions(const RunOptions& options) {
  ConversionOptions conversion;
  // One digit is enough because the field is 1 to 5: field 3 gives "3", and its column is 12 * 3 -
  // 11 = 25.
  conversion.fieldNumberText = Text(1, static_cast<char>('0' + options.field));
  // Field n starts at column 12n - 11.
  conversion.fieldColumn =
      static_cast<WholeNumber>(nameFieldWidth * options.field - (nameFieldWidth - firstNameFieldColumn));
  // A write choice that is not set compares unequal to abbreviation and would count as the full
  // name.
  conversion.nameWidth = options.write == WriteChoice::abbreviation ? abbreviationLength : constellationNameLength;
  // The text as the catalog holds its text, single-byte (on Windows in the
  // ANSI code page), whatever the answers and arguments are in.
  const Text text = catalogText(options.prefix.value_or(Text()));
  switch (options.overwrite) {
    case OverwriteChoice::all:
      break;  // no text: every field begins with it
    case OverwriteChoice::blank:
      conversion.overwritePrefix = Text(blankField);
      break;
    case OverwriteChoice::prefix:
      conversion.overwritePrefix = text;
      break;
    case OverwriteChoice::suffix:
      // The suffix rule needs both texts: blank fields are matched through overwritePrefix, fields
      // beginning with the given text through suffixPrefix.
      conversion.overwritePrefix = Text(blankField);
      conversion.suffixPrefix = text;
      break;
  }
  return conversion;
}

}  // namespace skymarks
