// A numbered failure: what every operation of the program raises instead of
// printing. Only the conversion run turns one into a message.
#pragma once

#include <exception>

namespace skymarks {

/// The numbers a failure can carry. 5, 6, 11 and 15 come from the text and
/// number helpers; the others are the file, keyboard and screen failures.
namespace failure {
constexpr int badArgument = 5;      // a start column below 1, a negative length or count
constexpr int overflow = 6;         // a value too large for 32 bits, a whole number out of range
constexpr int divisionByZero = 11;  // division by zero
constexpr int textTooLong = 15;     // a text longer than 32,750 characters
constexpr int outOfMemory = 7;      // no memory left for a text

constexpr int fileNotFound = 53;    // the file or its directory does not exist
constexpr int badFileName = 52;     // the name holds "*" or "?"
constexpr int readPastEnd = 62;     // a line read past the end of the catalog
constexpr int fileAccess = 75;      // no access, a directory, not an ordinary file, the same file twice
constexpr int diskFull = 61;        // the file system accepted fewer bytes than given
constexpr int fileIo = 57;          // any other error of the file system
constexpr int lineTooLong = 23;     // a catalog line longer than 32,750 characters

constexpr int keyboardEnded = 24;   // the keyboard (standard input) has no more input
constexpr int keyboardIo = 25;      // reading the keyboard failed
constexpr int screenIo = 26;        // writing to the screen (standard output) failed
}  // namespace failure

/// A failure of an operation, carrying its number.
struct Failure : std::exception {
  int number;
  explicit Failure(int n) : number(n) {}
  const char* what() const noexcept override { return "skymarks failure"; }
};

}  // namespace skymarks
