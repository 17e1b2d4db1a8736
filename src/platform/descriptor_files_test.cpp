// SPDX-License-Identifier: MIT
#include "platform/descriptor_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "failure.h"

namespace skymarks {
namespace {

// A write's answer as the system may give it: a part of the bytes, or -1
// with an errno; an answer past the script takes all it is given.
struct WriteAnswer {
  // A count above the bytes offered is cut down to them; 0 plays a system that takes nothing more.
  long taken;  // bytes taken, or -1
  // Used only when `taken` is negative.
  int error = 0;
  bool signalAsksToEnd = false;  // a signal that asks the program to end came with it
};

// Descriptors as a script says: every name opens as descriptor 3 with
// `opened`'s status, and standard input and output are `stream`.
class ScriptedCalls final : public FileCalls {
 public:
  // These defaults get through keepOrdinaryFile, being ordinary and writable, so an open succeeds
  // unless a test changes them.
  DescriptorStatus opened{FileIdentity{1, 2}, true, true, 0};
  // Not an ordinary file, so streamIdentity passes over {1, 9} and builds an identity from the
  // descriptor's number, until a test sets ordinaryFile.
  DescriptorStatus stream{FileIdentity{1, 9}, false, true, 0};
  int lockError = 0;
  int closeError = 0;
  std::deque<WriteAnswer> writes;
  std::string written;
  std::vector<std::string> done;  // "open", "lock", "close", ... in order
  bool ending = false;

  int open(const std::string&, OpenFor) override {
    done.push_back("open");
    return 3;
  }
  int status(int fd, DescriptorStatus& status) override {
    // Standard input and output are descriptors 0 and 1, so 3 can only be a file opened by name.
    status = fd == 3 ? opened : stream;
    return 0;
  }
  long read(int, char*, size_t) override { return 0; }
  long write(int, std::string_view bytes) override {
    // With the script used up the rest is taken whole, so a row needs to list only the answers
    // that matter.
    if (writes.empty()) {
      written += bytes;
      return static_cast<long>(bytes.size());
    }
    const WriteAnswer answer = writes.front();
    writes.pop_front();
    // Once set it stays set: untilDone asks endRequested after the -1 and then returns the EINTR
    // instead of calling again.
    ending = ending || answer.signalAsksToEnd;
    if (answer.taken < 0) {
      errno = answer.error;
      return -1;
    }
    const size_t taken = std::min(bytes.size(), static_cast<size_t>(answer.taken));
    written += bytes.substr(0, taken);
    return static_cast<long>(taken);
  }
  long writeLine(int fd, std::string_view text, std::string_view lineEnd) override {
    // Joined so that one scripted answer covers the whole line: 6 of the 12 bytes of
    // "ABCDEFGHIJ\r\n" ends inside the text, 11 ends between the two bytes of the line end.
    return write(fd, std::string(text) + std::string(lineEnd));
  }
  bool endRequested() override { return ending; }
  int truncate(int) override { return 0; }
  int lock(int) override {
    done.push_back("lock");
    // Set on success as well, which does no harm, since the caller looks at errno only after a -1.
    errno = lockError;
    return lockError == 0 ? 0 : -1;
  }
  int close(int) override {
    done.push_back("close");
    errno = closeError;
    return closeError == 0 ? 0 : -1;
  }
};

// The failure of `write`, 0 when it raised none.
template <class Write>
int failureOf(Write write) {
  // Only a Failure becomes a number; an exception of another type passes through and fails the
  // test.
  try {
    write();
    return 0;
  } catch (const Failure& f) {
    return f.number;
  }
}

TEST(DescriptorFiles, WritesGoOnUntilEveryByteIsTaken) {
  const struct {
    const char* what;
    bool standardOutput;
    bool asLine;
    std::vector<WriteAnswer> answers;
    std::string written;
    int failure;
  } cases[] = {
      {"a block taken in parts", false, false, {{3}, {4}}, "ABCDEFGHIJ", 0},
      {"a write cut short by a signal is made again", false, false, {{-1, EINTR}}, "ABCDEFGHIJ", 0},
      {"... unless the signal asked the program to end", false, false, {{-1, EINTR, true}}, "", failure::fileIo},
      {"a block the disk takes nothing more of", false, false, {{4}, {0}}, "ABCD", failure::diskFull},
      {"a full disk's errno", false, false, {{-1, ENOSPC}}, "", failure::diskFull},
      {"a line a file takes in part: the disk is full", false, true, {{6}}, "ABCDEF", failure::diskFull},
      {"a line standard output takes in parts", true, true, {{6}, {5}}, "ABCDEFGHIJ\r\n", 0},
      {"a line standard output takes but for its end", true, true, {{11}}, "ABCDEFGHIJ\r\n", 0},
  };
  for (const auto& c : cases) {
    ScriptedCalls calls;
    // One object serves as both the files and the streams, so its script and its log cover
    // whichever the row opens.
    const std::unique_ptr<FileSystem> files = makeDescriptorFileSystem(calls, calls);
    std::unique_ptr<OutputFile> file = c.standardOutput ? files->openStandardOutput()
                                                        : files->openForWriting("NEW.VNX");
    // For the answers {3} and {4}, writeBlock sends "ABC", then "DEFG", and the last "HIJ" goes
    // out past the script.
    calls.writes.assign(c.answers.begin(), c.answers.end());
    const int failure = failureOf([&] {
      if (c.asLine) {
        // With {6} and {5} on standard output, "ABCDEF" is taken first, then the remaining "GHIJ"
        // (5 is cut to 4), and the line end goes in a call of its own. With {11} only "\n" is left
        // to send.
        file->writeLine("ABCDEFGHIJ", "\r\n");
      } else {
        file->writeBlock("ABCDEFGHIJ");
      }
    });
    EXPECT_EQ(failure, c.failure) << c.what;
    // Checked for the failing rows too: what was taken before the failure stays written, such as
    // "ABCD" when the next answer is 0.
    EXPECT_EQ(calls.written, c.written) << c.what;
  }
}

TEST(DescriptorFiles, OpeningForWritingKeepsOnlyAFileThisRunHolds) {
  const struct {
    const char* what;
    bool ordinary;
    bool writable;
    int lockError;
    int failure;
    std::vector<std::string> done;
  } cases[] = {
      {"an ordinary file someone may write", true, true, 0, 0, {"open", "lock"}},
      {"a FIFO, a device or a folder", false, true, 0, failure::fileAccess, {"open", "close"}},
      {"a mode that lets no one write it, root or not", true, false, 0, failure::fileAccess, {"open", "close"}},
      {"another run holds it", true, true, EWOULDBLOCK, failure::fileAccess, {"open", "lock", "close"}},
      {"the lock fails otherwise", true, true, ENOLCK, failure::fileIo, {"open", "lock", "close"}},
  };
  for (const auto& c : cases) {
    ScriptedCalls calls;
    calls.opened.ordinaryFile = c.ordinary;
    calls.opened.writable = c.writable;
    calls.lockError = c.lockError;
    const std::unique_ptr<FileSystem> files = makeDescriptorFileSystem(calls, calls);
    // The returned file is dropped inside the lambda, so a successful open is closed again before
    // the log is compared.
    EXPECT_EQ(failureOf([&] { files->openForWriting("NEW.VNX"); }), c.failure) << c.what;
    if (c.failure == 0) calls.done.pop_back();  // the destroyed file's own close
    // The order matters as well: status is checked before the lock, so a refused kind of file
    // shows no "lock", and each refusal ends in a "close" that gives the descriptor back.
    EXPECT_EQ(calls.done, c.done) << c.what;
  }
}

TEST(DescriptorFiles, ClosingOnceAndForAll) {
  ScriptedCalls calls;
  const std::unique_ptr<FileSystem> files = makeDescriptorFileSystem(calls, calls);
  // Linux closes the descriptor even when close says a signal cut it short.
  calls.closeError = EINTR;
  std::unique_ptr<OutputFile> file = files->openForWriting("NEW.VNX");
  EXPECT_EQ(failureOf([&] { file->close(); }), 0);
  // The first close set the descriptor to -1, so this one returns before it reaches the system.
  EXPECT_EQ(failureOf([&] { file->close(); }), 0);
  EXPECT_EQ(failureOf([&] { file->writeBlock("A"); }), failure::fileNotOpen);
  file.reset();
  // Destroying the closed file adds nothing: a second close of the same number could hit a
  // descriptor opened since.
  EXPECT_EQ(calls.done, (std::vector<std::string>{"open", "lock", "close"}));
  // Unlike EINTR, any other error of close is reported, though the file counts as closed from then
  // on.
  calls.closeError = EIO;
  file = files->openForWriting("NEW.VNX");
  EXPECT_EQ(failureOf([&] { file->close(); }), failure::fileIo);
  // Standard output is its caller's: closing it only ends its use.
  std::unique_ptr<OutputFile> output = files->openStandardOutput();
  // Clears the entries of the opens and closes above, so that one found below could come only from
  // standard output.
  calls.done.clear();
  output->close();
  output.reset();
  EXPECT_TRUE(calls.done.empty());
}

TEST(DescriptorFiles, AStandardStreamSharesAnIdentityOnlyAsAFile) {
  ScriptedCalls calls;
  const std::unique_ptr<FileSystem> files = makeDescriptorFileSystem(calls, calls);
  // Two ends of one pipe, or one terminal, are no one file.
  EXPECT_NE(files->openStandardInput()->identity(), files->openStandardOutput()->identity());
  // As an ordinary file the stream's own identity is used, so both ends report {1, 9} and compare
  // equal.
  calls.stream.ordinaryFile = true;
  EXPECT_EQ(files->openStandardInput()->identity(), files->openStandardOutput()->identity());
  // Standard output redirected to a catalog's file must be recognised as that file, although one
  // was opened by name and the other was not: both now report {1, 2}.
  calls.stream.identity = calls.opened.identity;
  EXPECT_EQ(files->openStandardOutput()->identity(), files->openForReading("A.VNX")->identity());
}

}  // namespace
}  // namespace skymarks
