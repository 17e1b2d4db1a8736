// SPDX-License-Identifier: MIT
// The options of a conversion, named and checked in one place: the name
// field, what is written into it, which contents may be overwritten, the text
// such contents begin with, and the equinox of the positions. The command
// line, the page's address and the option dialog all come to one of these.
#pragma once

#include <optional>
#include <string_view>

#include "catalog/conversion_options.h"
#include "constellation/equinox.h"
#include "text/text.h"

namespace skymarks {

/// What is written into the field: the 3-letter abbreviation or the 12-character name.
enum class WriteChoice { abbreviation, name };

/// Which contents of the field may be overwritten: every one; blank fields
/// only; blank fields and fields beginning with the text; blank fields, and
/// the abbreviation in the last three columns of fields beginning with the text.
enum class OverwriteChoice { all, blank, prefix, suffix };

struct RunOptions {
  int field = 0;                     // 1 to 5; 0 while not given
  std::optional<WriteChoice> write;  // none while not given
  OverwriteChoice overwrite = OverwriteChoice::blank;
  std::optional<Text> prefix;  // the text of prefix and suffix, byte for byte
  Equinox equinox;             // B1875.0, the boundaries' own, unless given
};

/// The options' names, as --NAME=VALUE and the page's address NAME=VALUE spell them.
namespace optionName {
constexpr std::string_view field = "field";
constexpr std::string_view write = "write";
constexpr std::string_view overwrite = "overwrite";
constexpr std::string_view prefix = "prefix";
constexpr std::string_view equinox = "equinox";
}  // namespace optionName

/// True for the names above.
bool isOptionName(std::string_view name);

/// What is wrong with an option, or with the options together: the option
/// concerned and one sentence, in lower case, without a full stop or a line end.
struct OptionProblem {
  Text option;
  Text problem;
  bool operator==(const OptionProblem&) const = default;
};

/// Sets option `name` (one of optionName) from `value`, exactly as given: a
/// field "1" to "5"; "abbreviation" or "name"; "all", "blank", "prefix" or
/// "suffix"; any text; an equinox as parseEquinox takes it. The problem when
/// the value is none of these (options unchanged).
std::optional<OptionProblem> setOption(RunOptions& options, std::string_view name, TextView value);

/// The first problem of complete options: no field, nothing said of what to
/// write, the suffix rule with full names, a text with "all" or "blank", no
/// text or an empty one with "prefix" or "suffix" (an empty text would begin
/// every field: "all" says that).
std::optional<OptionProblem> checkOptions(const RunOptions& options);

/// The name-field rules' record for options that checkOptions passes; also
/// for the dialog's, where an empty text with "prefix" is "all" and one with
/// "suffix" is "blank", as the dialog's answers say.
ConversionOptions conversionOptions(const RunOptions& options);

/// The values as the command line and the page's address spell them.
std::string_view writeChoiceName(WriteChoice write);
std::string_view overwriteChoiceName(OverwriteChoice overwrite);

}  // namespace skymarks
