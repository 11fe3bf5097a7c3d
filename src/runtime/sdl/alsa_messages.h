// ALSA's own error messages, which libasound prints on stderr by default.
//
// With no sound card, opening SDL's default audio device makes libasound print its failed
// configuration lookups line by line before SDL moves on; the game then plays silently, which
// needs no message at all. SDL loads the same libasound, so a handler set here covers it.
#pragma once

namespace rt::sdl {

// Drops every later libasound error message (errors are still returned to callers).
void SilenceAlsaMessages();

}  // namespace rt::sdl
