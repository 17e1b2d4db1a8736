// SPDX-License-Identifier: MIT
// The failure of a file operation, told by its errno, for every system whose
// files are reached through POSIX calls (POSIX itself, and node's files in the
// web build).
#pragma once

#include <cerrno>

#include "failure.h"

namespace skymarks {

/// The failure of an open(2) that set `error`.
inline int failureOfOpen(int error) {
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
    case ETXTBSY:
      return failure::fileAccess;
    case ENOSPC:
    case EDQUOT:
      return failure::diskFull;
    case ENAMETOOLONG:
      return failure::badFileName;
    case ENOMEM:
      return failure::outOfMemory;
    default:
      return failure::fileIo;
  }
}

/// The failure of a write(2) or writev(2) that set `error`.
inline int failureOfWrite(int error) {
  return (error == ENOSPC || error == EFBIG || error == EDQUOT) ? failure::diskFull : failure::fileIo;
}

}  // namespace skymarks
