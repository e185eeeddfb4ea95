// The descriptors a run of the palmtop hands every program it starts, at
// fixed numbers above any a program opens for itself: the runner's own
// standard output and error, past the console (for what a program already
// put on the screen, and for notes meant for the user, not the palmtop),
// the console's stream (so a program can tell whether its standard output
// is the console or was redirected), and the trace of DOS calls when
// `palmtop --trace-dos` asked for one. A program started outside a run
// finds none of them open.
#pragma once

namespace machine {

inline constexpr int kHostOutFd = 20;
inline constexpr int kHostErrFd = 21;
inline constexpr int kConsoleFd = 22;
inline constexpr int kTraceFd = 23;

} // namespace machine
