// SPDX-License-Identifier: MIT
#include "platform/file_system.h"

#include "failure.h"

namespace skymarks {

// By default a system offers no standard streams as catalogs, and opening either one raises the
// not-found failure.
std::unique_ptr<InputFile> FileSystem::openStandardInput() { throw Failure(failure::fileNotFound); }

std::unique_ptr<OutputFile> FileSystem::openStandardOutput() { throw Failure(failure::fileNotFound); }

}  // namespace skymarks
