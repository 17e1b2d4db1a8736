// SPDX-License-Identifier: MIT
#include "platform/system_parts.h"

#include "platform/fallback_screen.h"
#include "platform/screen_choice.h"

namespace skymarks {

// The keyboard and output makers must not return null, since both results are dereferenced here.
void wireSystem(SystemParts& system, const PartMakers& make) {
  system.fileSystem = make.files();
  system.keyboardPart = make.keyboard();
  system.outputPart = make.output();
  system.errorPart = make.errors();
  system.screenPart = makeFallbackScreen(*system.outputPart, system.errorPart.get());
  system.files = system.fileSystem.get();
  system.keyboard = system.keyboardPart.get();
  system.screen = system.screenPart.get();
  system.errors = system.errorPart.get();
  const ScreenChoice choice = chooseScreens(system.keyboard->isTerminal(), *system.screen, [&]() -> Screen* {
    // Owned by `system` before the raw pointer is handed out, so the echo outlives this call;
    // stays null when never asked for.
    system.echoPart = make.keyboardsOwnScreen();
    return system.echoPart.get();
  });
  system.echo = choice.echo;
  // Made last, as its tone screen comes from the choice above; being declared last too, it is
  // destroyed before the screens.
  system.clockPart = make.clock(choice.tones);
  system.clock = system.clockPart.get();
}

}  // namespace skymarks
