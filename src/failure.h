// SPDX-License-Identifier: MIT
// A numbered failure: what every operation of the program raises instead of
// printing. Only the conversion run turns one into a message. This is the
// program's one list of failure numbers, whichever layer raises them.
#pragma once

#include <exception>
#include <new>

namespace skymarks {

namespace failure {
// Raised by the text and number helpers.
constexpr int badArgument = 5;   // a start column below 1, a negative length or count
constexpr int overflow = 6;      // a value too large for 32 bits, a whole number out of range
constexpr int textTooLong = 15;  // a text longer than 32,750 characters
// 11, division by zero, belongs to the same family; nothing in the program
// divides, so it is never raised.

constexpr int outOfMemory = 7;  // no memory left for a text or a buffer
constexpr int unexpected = 51;  // a failure of the language's runtime that none of the
                                // program's operations is known to raise

// Raised by the catalog rules.
constexpr int lineTooLong = 23;  // a catalog line longer than 32,750 characters
constexpr int badFileName = 52;  // a name holding "*", "?" or NUL, or too long for its ".VNX"
constexpr int readPastEnd = 62;  // a line read past the end (the run asks for the end first)
constexpr int fileNotOpen = 54;  // a catalog file used while it is not open (closed already,
                                 // or never opened): a fault of the program, not of the system

// Raised by the file system.
constexpr int fileNotFound = 53;  // the file or its directory does not exist
constexpr int diskFull = 61;      // the file system accepted fewer bytes than given
constexpr int fileAccess = 75;    // no access, a directory, not an ordinary file, the same file
                                  // twice, or NEW.VNX taken by another run
constexpr int fileIo = 57;        // any other error of the file system

// Raised by the keyboard and the screen.
constexpr int keyboardEnded = 24;  // the keyboard (standard input) has no more input
constexpr int keyboardIo = 25;     // reading the keyboard failed
constexpr int screenIo = 26;       // writing to the screen (standard output) failed
}  // namespace failure

/// A failure of an operation, carrying its number.
struct Failure : std::exception {
  int number;
  explicit Failure(int n) : number(n) {}
  const char* what() const noexcept override { return "skymarks failure"; }
};

/// The number of whatever was raised: a Failure's own, out of memory for
/// std::bad_alloc, unexpected for anything else.
inline int failureNumberOf(const std::exception_ptr& raised) {
  try {
    std::rethrow_exception(raised);
  } catch (const Failure& f) {
    return f.number;
  } catch (const std::bad_alloc&) {
    return failure::outOfMemory;
  } catch (...) {
    return failure::unexpected;
  }
}

}  // namespace skymarks
