// skymarks: adds constellation names to a catalog. No arguments; exit status 0.
#include "driver/conversion_run.h"
#include "platform/system.h"

int main() {
  using namespace skymarks;
  try {
    const std::unique_ptr<System> system = makeSystem();
    Console console(*system->keyboard, *system->screen, system->echo, *system->clock);
    conversionRun(console, *system->files);
  } catch (...) {
    // Nothing is left to tell it to: the system could not be set up.
  }
  return 0;
}
