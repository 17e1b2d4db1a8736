// SPDX-License-Identifier: MIT
// The files of the page's conversion: the file the user chose, read in blocks
// through the page's worker, and NEW.VNX handed back to it in parts. Only the
// page's build has them (src/platform/web/page_files.cpp).
#pragma once

#include <memory>

#include "platform/file_system.h"

namespace skymarks {

/// The page's file system: the chosen file whatever the name it is opened
/// by, and NEW.VNX, a file of the page's own.
std::unique_ptr<FileSystem> makePageFileSystem();

}  // namespace skymarks
