// SPDX-License-Identifier: MIT
// console_mode MODES PROGRAM [cp=N] [vt] [-- ARGUMENTS]: runs PROGRAM (with
// ARGUMENTS) in this console and writes the console's input mode, in hex,
// before and after it to the file MODES, one line each, then exits with
// PROGRAM's status. For the console tests of the Windows build; its command
// line is read, and PROGRAM's made, in UTF-16. Before PROGRAM starts, cp=N sets the console's
// input and output code pages to N (as chcp does) and vt sets its
// virtual-terminal input (0x200), as a program run before may have left it;
// "before" is the mode PROGRAM finds. While PROGRAM runs, a file MODES.ask
// that appears is answered with the mode of that moment and the console's
// cursor (column and row, from 1) in MODES.during: where a Windows console
// shows its cursor, whatever wine draws of it on a terminal.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

HANDLE consoleInput() {
  return ::CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, 0, nullptr);
}

std::string inputMode() {
  const HANDLE input = consoleInput();
  DWORD mode = 0;
  const bool known = input != INVALID_HANDLE_VALUE && ::GetConsoleMode(input, &mode);
  if (input != INVALID_HANDLE_VALUE) ::CloseHandle(input);
  if (!known) return "none";
  char text[16];
  std::snprintf(text, sizeof text, "%08lx", static_cast<unsigned long>(mode));
  return text;
}

std::string cursorPosition() {
  const HANDLE output = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  const bool known = output != INVALID_HANDLE_VALUE && ::GetConsoleScreenBufferInfo(output, &info);
  if (output != INVALID_HANDLE_VALUE) ::CloseHandle(output);
  if (!known) return "none";
  return std::to_string(info.dwCursorPosition.X + 1) + "," + std::to_string(info.dwCursorPosition.Y + 1);
}

bool setUp(const wchar_t* setting) {
  if (std::wcsncmp(setting, L"cp=", 3) == 0) {
    const UINT codePage = static_cast<UINT>(std::wcstoul(setting + 3, nullptr, 10));
    return ::SetConsoleCP(codePage) && ::SetConsoleOutputCP(codePage);
  }
  if (std::wcscmp(setting, L"vt") == 0) {
    const HANDLE input = consoleInput();
    DWORD mode = 0;
    const bool done = input != INVALID_HANDLE_VALUE && ::GetConsoleMode(input, &mode) &&
                      ::SetConsoleMode(input, mode | ENABLE_VIRTUAL_TERMINAL_INPUT);
    if (input != INVALID_HANDLE_VALUE) ::CloseHandle(input);
    return done;
  }
  return false;
}

}  // namespace

int main(int, char** argv) {
  int argc = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
  if (wide == nullptr || argc < 3) return 2;
  std::wstring command = std::wstring(L"\"") + wide[2] + L"\"";
  int i = 3;
  for (; i < argc && std::wcscmp(wide[i], L"--") != 0; ++i) {
    if (!setUp(wide[i])) return 4;
  }
  for (++i; i < argc; ++i) command += std::wstring(L" \"") + wide[i] + L"\"";
  const std::string before = inputMode();
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
    return 3;
  }
  const std::string ask = std::string(argv[1]) + ".ask";
  const std::string during = std::string(argv[1]) + ".during";
  while (::WaitForSingleObject(process.hProcess, 20) == WAIT_TIMEOUT) {
    if (::GetFileAttributesA(ask.c_str()) == INVALID_FILE_ATTRIBUTES) continue;
    const std::string now = inputMode() + " " + cursorPosition();
    if (FILE* answer = std::fopen((during + ".tmp").c_str(), "w")) {
      std::fprintf(answer, "%s\n", now.c_str());
      std::fclose(answer);
      ::MoveFileExA((during + ".tmp").c_str(), during.c_str(), MOVEFILE_REPLACE_EXISTING);
    }
    ::DeleteFileA(ask.c_str());
  }
  DWORD status = 0;
  ::GetExitCodeProcess(process.hProcess, &status);
  const std::string after = inputMode();
  if (FILE* modes = std::fopen(argv[1], "w")) {
    std::fprintf(modes, "%s\n%s\n", before.c_str(), after.c_str());
    std::fclose(modes);
  }
  return static_cast<int>(status);
}
