#include "driver/break_request.h"

#include <csignal>

#include "driver/console.h"

namespace skymarks {

namespace {
volatile std::sig_atomic_t breakFlag = 0;

extern "C" void onInterrupt(int) { breakFlag = 1; }
}  // namespace

void installSignalHandling() {
  struct sigaction action {};
  action.sa_handler = onInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // a blocked key wait returns, so the break is seen
  sigaction(SIGINT, &action, nullptr);

  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
  sigaction(SIGXFSZ, &ignore, nullptr);
}

bool breakRequested() { return breakFlag != 0; }

void requestBreak() { breakFlag = 1; }

void actOnBreak() {
  if (breakFlag) throw KeyboardBreak{};
}

}  // namespace skymarks
