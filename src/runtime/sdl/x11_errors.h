// What an X protocol error does to the program.
//
// Xlib's own handler prints the error and ends the program on any of them. One kind is
// harmless and can arrive at any time: SDL wakes a thread waiting for events by sending a
// message to one of the program's windows, and that window may be destroyed between the
// choice and the send (a greeting dismissed while a worker thread wakes the loop). The
// message then meets BadWindow; the window is gone and so is the need to wake it.
#pragma once

namespace rt::sdl {

// From now on a BadWindow error of a SendEvent request is dropped without a word; every other
// error goes to the handler that was installed before (Xlib's, which ends the program).
// Installs once per process; later calls do nothing. Call it before SDL starts its video:
// SDL's X11 driver chains to the handler it finds then, and restores that one before it
// closes its connections, which is when the errors of its last wake messages come in.
void DropErrorsOfMessagesToGoneWindows();

}  // namespace rt::sdl
