/*
 * Hands libasound a process-wide handler whose empty body discards whatever it is passed.
 */
#include "runtime/sdl/alsa_messages.h"

#include <alsa/asoundlib.h>

namespace rt::sdl {
namespace {

void DropMessage(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void SilenceAlsaMessages() { snd_lib_error_set_handler(&DropMessage); }

}  // namespace rt::sdl
