// SPDX-License-Identifier: MIT
#include <chrono>

#include "platform/fallback_screen.h"
#include "platform/screen_choice.h"
#include "platform/windows/windows_system.h"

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

struct WindowsSystem final : System {
  WindowsSystem() {
    // A drive without a medium is a failure to open, not a dialog box.
    ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    installBreakHandling();
    fileSystem = makeWindowsFileSystem();
    keyboardPart = makeWindowsKeyboard(::GetStdHandle(STD_INPUT_HANDLE));
    outputPart = makeWindowsScreen(::GetStdHandle(STD_OUTPUT_HANDLE));
    errorPart = makeWindowsScreen(::GetStdHandle(STD_ERROR_HANDLE));
    // Once standard output has failed, the run's message goes to standard error.
    screenPart = makeFallbackScreen(*outputPart, errorPart.get());
    errors = errorPart.get();
    files = fileSystem.get();
    keyboard = keyboardPart.get();
    screen = screenPart.get();
    // Standard output a file or a pipe: keys are echoed on the console's own
    // screen.
    const ScreenChoice choice = chooseScreens(keyboard->isTerminal(), *screen, [this]() -> Screen* {
      consoleScreen = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
      if (consoleScreen == INVALID_HANDLE_VALUE) return nullptr;
      echoPart = makeWindowsScreen(consoleScreen);
      return echoPart.get();
    });
    echo = choice.echo;
    clockPart = makeWindowsClock(choice.tones != nullptr);
    clock = clockPart.get();
  }
  ~WindowsSystem() override {
    keyboardPart.reset();  // the console as found
    clockPart.reset();     // the last tone over
    echoPart.reset();
    if (consoleScreen != INVALID_HANDLE_VALUE) ::CloseHandle(consoleScreen);
  }

  std::unique_ptr<FileSystem> fileSystem;
  std::unique_ptr<Keyboard> keyboardPart;
  std::unique_ptr<Screen> outputPart;
  std::unique_ptr<Screen> errorPart;
  std::unique_ptr<Screen> screenPart;
  std::unique_ptr<Screen> echoPart;
  std::unique_ptr<Clock> clockPart;
  HANDLE consoleScreen = INVALID_HANDLE_VALUE;
};

}  // namespace

UINT typedCodePage() {
  const UINT console = ::GetConsoleCP();
  return console != 0 ? console : ::GetACP();
}

std::unique_ptr<Clock> makeWindowsClock(bool toneSounds) { return std::make_unique<WindowsClock>(toneSounds); }

std::unique_ptr<System> makeSystem() { return std::make_unique<WindowsSystem>(); }

}  // namespace skymarks
