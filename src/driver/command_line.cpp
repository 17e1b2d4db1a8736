#include "driver/command_line.h"

#include <string_view>

#include "failure.h"

#ifndef SKYMARKS_VERSION
#error "SKYMARKS_VERSION (the project's version) is set by the build"
#endif

namespace skymarks {

Text versionReply() { return Text("skymarks ") + SKYMARKS_VERSION + "\n"; }

Text helpReply() {
  return "Usage: skymarks [--help | --version]\n"
         "Adds constellation names to an object catalog: copies NAME.VNX into\n"
         "NEW.VNX in the current directory, with the constellation of each\n"
         "object's position written into one of its name fields.\n"
         "The program asks for everything itself: the catalog's name, the field,\n"
         "abbreviation or full name, and which contents to overwrite. Answers can\n"
         "also come one per line through a pipe. Other arguments are ignored.\n"
         "The manual: man skymarks (the page skymarks.1 in share/man/man1).\n";
}

std::optional<Text> commandLineReply(int argc, const char* const* argv) {
  if (argc < 2 || argv[1] == nullptr) return std::nullopt;
  const std::string_view first = argv[1];
  if (first == "--version") return versionReply();
  if (first == "--help") return helpReply();
  return std::nullopt;
}

int writeReply(Screen& output, Screen* errors, TextView reply) {
  try {
    output.write(reply);
    return 0;
  } catch (const Failure&) {
  }
  try {
    if (errors != nullptr) errors->write(replyWriteError);
  } catch (const Failure&) {
  }
  return 1;
}

}  // namespace skymarks
