// The machine lock, held for "interrupts disabled" and by every reader and
// writer of shared BIOS state. A program that dies holding it does not wedge
// the palmtop: the robust mutex passes to the next taker.
#pragma once

#include "platform/machine/image.h"

#include <signal.h>

#include <cerrno>

namespace machine {

inline void LockImage(Image& img) {
    if (pthread_mutex_lock(&img.lock) == EOWNERDEAD) pthread_mutex_consistent(&img.lock);
}
inline void UnlockImage(Image& img) {
    pthread_mutex_unlock(&img.lock);
}

class Locked {
  public:
    explicit Locked(Image& img) : img_(img) { LockImage(img_); }
    ~Locked() { UnlockImage(img_); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

  private:
    Image& img_;
};

// Whether a process that holds or waits for something of the machine still
// runs (one of another user counts as running).
inline bool ProcessAlive(int32_t pid) {
    return pid > 0 && (kill(pid, 0) == 0 || errno == EPERM);
}

// Wakes every process blocked in a keyboard read, after a key was stored.
void WakeKeyReaders(Image& img);

} // namespace machine
