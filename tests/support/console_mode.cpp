// SPDX-License-Identifier: MIT
// console_mode MODES PROGRAM: runs PROGRAM in this console and writes the
// console's input mode, in hex, before and after it to the file MODES, one
// line each, then exits with PROGRAM's status. For the console tests of the
// Windows build.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string inputMode() {
  const HANDLE input = ::CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, 0, nullptr);
  DWORD mode = 0;
  const bool known = input != INVALID_HANDLE_VALUE && ::GetConsoleMode(input, &mode);
  if (input != INVALID_HANDLE_VALUE) ::CloseHandle(input);
  if (!known) return "none";
  char text[16];
  std::snprintf(text, sizeof text, "%08lx", static_cast<unsigned long>(mode));
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const std::string before = inputMode();
  std::string command = std::string("\"") + argv[2] + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
    return 3;
  }
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  ::GetExitCodeProcess(process.hProcess, &status);
  const std::string after = inputMode();
  if (FILE* modes = std::fopen(argv[1], "w")) {
    std::fprintf(modes, "%s\n%s\n", before.c_str(), after.c_str());
    std::fclose(modes);
  }
  return static_cast<int>(status);
}
