#include "catalog/catalog_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "text/failure.h"

namespace skymarks {

namespace {

int failureOfOpen(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return failure::fileNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ENXIO:
    case ELOOP:
      return failure::fileAccess;
    case ENOSPC:
    case EDQUOT:
      return failure::diskFull;
    default:
      return failure::fileIo;
  }
}

int failureOfWrite(int error) {
  return (error == ENOSPC || error == EFBIG || error == EDQUOT) ? failure::diskFull : failure::fileIo;
}

Text upperFileLetters(TextView name) {
  Text result(name);
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return result;
}

Text cutFileName(Text name) {
  if (name.size() > static_cast<size_t>(maxFileNameLength)) name.resize(static_cast<size_t>(maxFileNameLength));
  return name;
}

// Opens `name` for reading without waiting on a FIFO or a device.
int openForReading(const Text& name) {
  return ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
}

// Fills the block with the next bytes of the file when all of it is used.
// Returns false when the file has no byte left.
bool fillBlock(SourceCatalog& source) {
  if (source.position < source.filled) return true;
  if (source.exhausted) return false;
  ssize_t got;
  do {
    got = ::read(source.fd, source.block.get(), source.blockSize);
  } while (got < 0 && errno == EINTR);
  if (got < 0) throw Failure(failure::fileIo);
  source.position = 0;
  source.filled = static_cast<size_t>(got);
  if (got == 0) {
    source.exhausted = true;
    return false;
  }
  const void* mark = std::memchr(source.block.get(), endOfFileMark, source.filled);
  source.markAt = mark ? static_cast<size_t>(static_cast<const char*>(mark) - source.block.get()) : source.filled;
  return true;
}

}  // namespace

Text catalogFileName(TextView name) { return cutFileName(upperFileLetters(name)); }

void openSourceCatalog(SourceCatalog& source, TextView typedName, size_t blockSize) {
  const Text typedFileName = joinText(typedName, ".VNX");
  const Text name = catalogFileName(typedFileName);
  // Wildcards are never opened; nor is a NUL, since the system takes a name
  // up to its first NUL and would open some other file than the one typed.
  if (name.find_first_of(TextView("*?\0", 3)) != Text::npos) throw Failure(failure::badFileName);
  if (name.empty()) throw Failure(failure::fileNotFound);

  int fd = openForReading(name);
  if (fd < 0 && errno == ENOENT) {
    // On a file system that tells letter cases apart, the directory part may
    // only exist as typed: keep it, and upper-case the file name alone.
    const size_t slash = typedFileName.rfind('/');
    if (slash != Text::npos) {
      const Text retry =
          cutFileName(typedFileName.substr(0, slash + 1) + upperFileLetters(TextView(typedFileName).substr(slash + 1)));
      if (retry != name) fd = openForReading(retry);
    }
  }
  if (fd < 0) throw Failure(failureOfOpen(errno));

  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    throw Failure(failure::fileAccess);
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);

  source.fd = fd;
  source.device = info.st_dev;
  source.inode = info.st_ino;
  source.blockSize = blockSize > 0 ? blockSize : 1;
  source.block = std::make_unique<char[]>(source.blockSize);
  source.position = source.filled = source.markAt = 0;
  source.exhausted = false;
}

void openOutputCatalog(OutputCatalog& output, const SourceCatalog& source) {
  int fd = ::open(outputCatalogName, O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0 && errno == ENOENT) fd = ::open(outputCatalogName, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) throw Failure(failureOfOpen(errno));

  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
      (source.fd >= 0 && info.st_dev == source.device && info.st_ino == source.inode)) {
    // Emptying it now would destroy the catalog being read, or something
    // that is no catalog file at all.
    ::close(fd);
    throw Failure(failure::fileAccess);
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // An empty file (a new one) needs no truncation; sparing it also spares the
  // flush that some file systems start on closing a truncated file.
  if (info.st_size != 0 && ::ftruncate(fd, 0) != 0) {
    const int error = errno;
    ::close(fd);
    throw Failure(failureOfWrite(error));
  }
  output.fd = fd;
}

bool sourceAtEnd(SourceCatalog& source) {
  if (!fillBlock(source)) return true;
  return static_cast<unsigned char>(source.block[source.position]) == endOfFileMark;
}

void readCatalogLine(SourceCatalog& source, CatalogLine& line) {
  line.clear();
  for (;;) {
    if (!fillBlock(source)) break;
    const char* start = source.block.get() + source.position;
    const size_t available = source.markAt - source.position;
    const void* cr = std::memchr(start, '\r', available);
    const size_t take = cr ? static_cast<size_t>(static_cast<const char*>(cr) - start) : available;
    if (line.size() + take > static_cast<size_t>(maxCatalogLineLength)) throw Failure(failure::lineTooLong);
    line.append(start, take);
    source.position += take;
    if (cr) {
      ++source.position;  // the carriage return
      if (fillBlock(source) && source.block[source.position] == '\n') ++source.position;
      return;
    }
    if (source.position < source.filled) break;  // at a Ctrl-Z: it stays unread
  }
  if (line.empty()) throw Failure(failure::readPastEnd);
}

void writeCatalogLine(OutputCatalog& output, TextView line) {
  if (output.fd < 0) throw Failure(failure::fileIo);
  static const char lineEnd[2] = {'\r', '\n'};
  const size_t length = line.size() < static_cast<size_t>(outputLineLength) ? line.size() : static_cast<size_t>(outputLineLength);
  iovec parts[2] = {{const_cast<char*>(line.data()), length}, {const_cast<char*>(lineEnd), 2}};
  ssize_t written;
  do {
    written = ::writev(output.fd, parts, 2);
  } while (written < 0 && errno == EINTR);
  if (written < 0) throw Failure(failureOfWrite(errno));
  if (static_cast<size_t>(written) != length + 2) throw Failure(failure::diskFull);
}

void closeCatalog(SourceCatalog& source) {
  if (source.fd < 0) return;
  const int fd = source.fd;
  source.fd = -1;
  source.block.reset();
  if (::close(fd) != 0) throw Failure(failure::fileIo);
}

void closeCatalog(OutputCatalog& output) {
  if (output.fd < 0) return;
  const int fd = output.fd;
  output.fd = -1;
  if (::close(fd) != 0 && errno != EINTR) throw Failure(failure::fileIo);
}

}  // namespace skymarks
