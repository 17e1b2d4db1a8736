// SPDX-License-Identifier: MIT
#include "platform/windows/windows_system.h"

#include <shellapi.h>

#include <chrono>

#include "platform/closing_pause.h"
#include "platform/system_parts.h"

namespace skymarks {

namespace {

// Tones come from the tone generator: Beep. Beep returns only when the tone
// is over, so it sounds on a worker thread of its own and the program goes
// on. The thread does nothing but that: threads other than the main one
// start with the x87 unit rounding to 53 bits, and no extended arithmetic
// may run there.
class WindowsClock final : public Clock {
 public:
  explicit WindowsClock(bool sounds) : sounds_(sounds) {}
  ~WindowsClock() override { joinTone(); }

  TimePoint now() override { return std::chrono::steady_clock::now(); }

  void waitUntil(TimePoint time) override {
    for (;;) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(time - now());
      if (left.count() <= 0) return;
      ::Sleep(static_cast<DWORD>(left.count()));
    }
  }

  void startTone(int frequency, int milliseconds) override {
    const TimePoint started = now();
    if (!sounds_) return;  // only a tone that sounds is waited for
    joinTone();
    tone_ = Tone{static_cast<DWORD>(frequency), static_cast<DWORD>(milliseconds)};
    thread_ = ::CreateThread(nullptr, 0, sound, &tone_, 0, nullptr);
    toneEnds_ = started + std::chrono::milliseconds(milliseconds);
    sounding_ = true;
  }

  void waitForTone() override {
    if (!sounding_) return;
    joinTone();
    waitUntil(toneEnds_);  // where Beep returns at once, the clock still times it
    sounding_ = false;
  }

 private:
  struct Tone {
    DWORD frequency = 0;
    DWORD milliseconds = 0;
  };

  static DWORD WINAPI sound(void* parameter) {
    const Tone* tone = static_cast<const Tone*>(parameter);
    ::Beep(tone->frequency, tone->milliseconds);
    return 0;
  }

  void joinTone() {
    if (thread_ == nullptr) return;
    ::WaitForSingleObject(thread_, INFINITE);
    ::CloseHandle(thread_);
    thread_ = nullptr;
  }

  bool sounds_;
  bool sounding_ = false;
  Tone tone_;
  HANDLE thread_ = nullptr;
  TimePoint toneEnds_{};
};

struct WindowsSystem final : SystemParts {
  WindowsSystem() {
    // A drive without a medium is a failure to open, not a dialog box.
    ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    installBreakHandling();
    PartMakers make;
    make.files = makeWindowsFileSystem;
    make.keyboard = [] { return makeWindowsKeyboard(::GetStdHandle(STD_INPUT_HANDLE)); };
    make.output = [] { return makeWindowsScreen(::GetStdHandle(STD_OUTPUT_HANDLE)); };
    make.errors = [] { return makeWindowsScreen(::GetStdHandle(STD_ERROR_HANDLE)); };
    // Standard output a file or a pipe: keys are echoed on the console's own
    // screen.
    make.keyboardsOwnScreen = [this]() -> std::unique_ptr<Screen> {
      consoleScreen = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
      if (consoleScreen == INVALID_HANDLE_VALUE) return nullptr;
      return makeWindowsScreen(consoleScreen);
    };
    make.clock = [](Screen* toneScreen) { return makeWindowsClock(toneScreen != nullptr); };
    wireSystem(*this, make);
    signals = &windowsSignals();
    closesWithProgram = consoleClosesWithProgram(seenConsole(keyboard->isTerminal()));
  }
  ~WindowsSystem() override {
    // Started by a double-click, the console closes as the program ends:
    // the last message waits for a key. A break needs none: it was asked for.
    Screen* seen = screen->isTerminal() ? screen : echo;
    if (closesWithProgram && !breakSignalled() && seen != nullptr) {
      // Keys typed while the program worked are no answer to it.
      ::FlushConsoleInputBuffer(::GetStdHandle(STD_INPUT_HANDLE));
      waitForKeyBeforeClosing(*keyboard, *seen);
    }
    keyboardPart.reset();  // the console as found
    clockPart.reset();     // the last tone over
    echoPart.reset();
    if (consoleScreen != INVALID_HANDLE_VALUE) ::CloseHandle(consoleScreen);
  }

  HANDLE consoleScreen = INVALID_HANDLE_VALUE;
  bool closesWithProgram = false;

 private:
  static ConsoleSeen seenConsole(bool keyboardIsConsole) {
    ConsoleSeen seen;
    seen.keyboardIsConsole = keyboardIsConsole;
    DWORD processes[2];
    seen.processes = ::GetConsoleProcessList(processes, 2);  // the count, even when more than 2
    // Wine's ntdll has an export of its own that Windows' lacks.
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    seen.underWine = ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
    const HWND window = ::GetConsoleWindow();
    seen.windowShown = window != nullptr && ::IsWindowVisible(window);
    return seen;
  }
};

}  // namespace

std::vector<std::string> programArguments(int argc, char** argv) {
  std::vector<std::string> arguments;
  int count = 0;
  LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide == nullptr) {
    for (int i = 1; i < argc && argv[i] != nullptr; ++i) arguments.emplace_back(argv[i]);
    return arguments;
  }
  for (int i = 1; i < count; ++i) {
    std::string argument = utf8FromWide(wide[i]);
    // The help as Windows programs give it.
    if (argument == "/?") argument = "--help";
    arguments.push_back(std::move(argument));
  }
  ::LocalFree(wide);
  return arguments;
}

std::string manualHint() {
  // The manual ships beside the program as skymarks.txt.
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return "skymarks.txt, beside skymarks.exe";
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  path.resize(path.find_last_of(L"\\/") + 1);
  return utf8FromWide(path + L"skymarks.txt") + ", beside skymarks.exe";
}

std::unique_ptr<Clock> makeWindowsClock(bool toneSounds) { return std::make_unique<WindowsClock>(toneSounds); }

std::unique_ptr<System> makeSystem() { return std::make_unique<WindowsSystem>(); }

}  // namespace skymarks
