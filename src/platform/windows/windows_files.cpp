// SPDX-License-Identifier: MIT
// Catalog files on Windows: CreateFileW, ReadFile, one WriteFile a line; no
// C runtime in between, so no byte is changed on the way.
#include <limits>
#include <utility>

#include "failure.h"
#include "platform/windows/windows_system.h"

namespace skymarks {

namespace {

int failureOfOpen(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
      return failure::fileNotFound;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
      return failure::fileAccess;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return failure::diskFull;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
      return failure::badFileName;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return failure::outOfMemory;
    default:
      return failure::fileIo;
  }
}

int failureOfWrite(DWORD error) {
  return (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL) ? failure::diskFull : failure::fileIo;
}

// The name as the system takes it: the program's UTF-8 as the UTF-16 name
// it is, whatever the code pages.
std::wstring wideName(const std::string& name) {
  std::optional<std::wstring> wide = wideFromUtf8(name);
  if (!wide) throw Failure(failure::badFileName);
  return std::move(*wide);
}

enum class Use { reading, writing };

// Takes an open handle that must be an ordinary disk file: NUL, CON, AUX,
// COM1, pipes and folders are closed and refused. So is a file marked
// read-only that opened for writing all the same: Windows refuses to open
// one, but wine keeps the attribute in the file's mode, which root may write.
FileIdentity keepOrdinaryFile(HANDLE handle, Use use) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileType(handle) != FILE_TYPE_DISK || !::GetFileInformationByHandle(handle, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
      (use == Use::writing && (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0)) {
    ::CloseHandle(handle);
    throw Failure(failure::fileAccess);
  }
  // The volume and the file's index on it: the same for every name, link,
  // letter case and path that leads to the file.
  return FileIdentity{info.dwVolumeSerialNumber,
                      (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

// Writes all of `bytes`, as many WriteFile calls as it takes.
void writeAll(HANDLE handle, std::string_view bytes) {
  if (handle == INVALID_HANDLE_VALUE) throw Failure(failure::fileNotOpen);
  while (!bytes.empty()) {
    const DWORD size = static_cast<DWORD>(bytes.size() < (size_t{1} << 30) ? bytes.size() : (size_t{1} << 30));
    DWORD written = 0;
    if (!::WriteFile(handle, bytes.data(), size, &written, nullptr)) throw Failure(failureOfWrite(::GetLastError()));
    if (written == 0) throw Failure(failure::diskFull);
    bytes.remove_prefix(written);
  }
}

void closeHandle(HANDLE& handle) {
  if (handle == INVALID_HANDLE_VALUE) return;
  const HANDLE closing = handle;
  handle = INVALID_HANDLE_VALUE;
  if (!::CloseHandle(closing)) throw Failure(failure::fileIo);
}

class WindowsInputFile final : public InputFile {
 public:
  explicit WindowsInputFile(HANDLE handle) : handle_(handle), identity_(keepOrdinaryFile(handle, Use::reading)) {}
  ~WindowsInputFile() override {
    if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
  }
  size_t readBytes(char* buffer, size_t size) override {
    if (handle_ == INVALID_HANDLE_VALUE) throw Failure(failure::fileNotOpen);
    const DWORD wanted = static_cast<DWORD>(size < maxRead ? size : maxRead);
    DWORD got = 0;
    if (!::ReadFile(handle_, buffer, wanted, &got, nullptr)) {
      if (::GetLastError() == ERROR_HANDLE_EOF) return 0;
      throw Failure(failure::fileIo);
    }
    return got;
  }
  FileIdentity identity() const override { return identity_; }
  void close() override { closeHandle(handle_); }

 private:
  static constexpr size_t maxRead = size_t{1} << 30;
  HANDLE handle_;
  FileIdentity identity_;
};

class WindowsOutputFile final : public OutputFile {
 public:
  explicit WindowsOutputFile(HANDLE handle) : handle_(handle), identity_(keepOrdinaryFile(handle, Use::writing)) {}
  ~WindowsOutputFile() override {
    if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
  }
  FileIdentity identity() const override { return identity_; }
  void makeEmpty() override {
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(handle_, &size)) throw Failure(failure::fileIo);
    if (size.QuadPart == 0) return;  // a new file needs nothing
    LARGE_INTEGER start{};
    if (!::SetFilePointerEx(handle_, start, nullptr, FILE_BEGIN) || !::SetEndOfFile(handle_)) {
      throw Failure(failureOfWrite(::GetLastError()));
    }
  }
  void writeLine(std::string_view text, std::string_view lineEnd) override {
    if (handle_ == INVALID_HANDLE_VALUE) throw Failure(failure::fileNotOpen);
    line_.assign(text);
    line_.append(lineEnd);
    if (line_.size() > std::numeric_limits<DWORD>::max()) throw Failure(failure::fileIo);
    const DWORD size = static_cast<DWORD>(line_.size());
    DWORD written = 0;
    if (!::WriteFile(handle_, line_.data(), size, &written, nullptr)) throw Failure(failureOfWrite(::GetLastError()));
    if (written != size) throw Failure(failure::diskFull);
  }
  void writeBlock(std::string_view bytes) override { writeAll(handle_, bytes); }
  void close() override { closeHandle(handle_); }

 private:
  HANDLE handle_;
  FileIdentity identity_;
  std::string line_;  // the text and its line end, for one WriteFile
};

// The identity of a standard stream: a disk file's own, or one no file has.
FileIdentity identityOfStream(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) throw Failure(failure::fileNotFound);
  if (::GetFileType(handle) != FILE_TYPE_DISK || !::GetFileInformationByHandle(handle, &info)) {
    return FileIdentity{~std::uint64_t{0}, reinterpret_cast<std::uintptr_t>(handle)};
  }
  return FileIdentity{info.dwVolumeSerialNumber,
                      (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

// The standard streams as catalogs, whatever they are (a file, a pipe); never
// emptied or closed, since the caller owns them.
class WindowsStandardInput final : public InputFile {
 public:
  WindowsStandardInput() : handle_(::GetStdHandle(STD_INPUT_HANDLE)), identity_(identityOfStream(handle_)) {}
  size_t readBytes(char* buffer, size_t size) override {
    const DWORD wanted = static_cast<DWORD>(size < (size_t{1} << 30) ? size : (size_t{1} << 30));
    DWORD got = 0;
    if (!::ReadFile(handle_, buffer, wanted, &got, nullptr)) {
      const DWORD error = ::GetLastError();
      if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE) return 0;
      throw Failure(failure::fileIo);
    }
    return got;
  }
  FileIdentity identity() const override { return identity_; }
  void close() override {}

 private:
  HANDLE handle_;
  FileIdentity identity_;
};

class WindowsStandardOutput final : public OutputFile {
 public:
  WindowsStandardOutput() : handle_(::GetStdHandle(STD_OUTPUT_HANDLE)), identity_(identityOfStream(handle_)) {}
  FileIdentity identity() const override { return identity_; }
  void makeEmpty() override {}
  void writeLine(std::string_view text, std::string_view lineEnd) override {
    writeAll(handle_, text);
    writeAll(handle_, lineEnd);
  }
  void writeBlock(std::string_view bytes) override { writeAll(handle_, bytes); }
  void close() override {}

 private:
  HANDLE handle_;
  FileIdentity identity_;
};

class WindowsFileSystem final : public FileSystem {
 public:
  std::unique_ptr<InputFile> openForReading(const std::string& name) override {
    const std::wstring wide = wideName(name);
    // Others may go on reading and writing it, as on any system without locks.
    const HANDLE handle =
        ::CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) throw Failure(failureOfOpen(::GetLastError()));
    return std::make_unique<WindowsInputFile>(handle);
  }

  std::unique_ptr<OutputFile> openForWriting(const std::string& name) override {
    const std::wstring wide = wideName(name);
    // Others may read it meanwhile, but no second writer opens it: a second
    // run in the same folder is refused with a sharing violation.
    HANDLE handle = ::CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_FILE_NOT_FOUND) {
      handle = ::CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                             nullptr);
    }
    if (handle == INVALID_HANDLE_VALUE) throw Failure(failureOfOpen(::GetLastError()));
    return std::make_unique<WindowsOutputFile>(handle);
  }

  std::string_view folderSeparators() const override { return "\\/"; }
  std::unique_ptr<InputFile> openStandardInput() override { return std::make_unique<WindowsStandardInput>(); }
  std::unique_ptr<OutputFile> openStandardOutput() override { return std::make_unique<WindowsStandardOutput>(); }
};

}  // namespace

std::unique_ptr<FileSystem> makeWindowsFileSystem() { return std::make_unique<WindowsFileSystem>(); }

}  // namespace skymarks
