#include "platform/machine/keyboard.h"

#include "platform/machine/lock.h"

#include <linux/futex.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <ctime>

namespace machine {
namespace {

// Futexes on the shared mapping (not private), so they work across the
// processes of one palmtop.
void FutexWait(uint32_t* word, uint32_t expected, int timeout_ms) {
    timespec ts{timeout_ms / 1000, (timeout_ms % 1000) * 1000000L};
    syscall(SYS_futex, word, FUTEX_WAIT, expected, timeout_ms < 0 ? nullptr : &ts, nullptr, 0);
}

void FutexWake(uint32_t* word) {
    syscall(SYS_futex, word, FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
}

uint32_t Load(uint32_t* word) {
    return __atomic_load_n(word, __ATOMIC_SEQ_CST);
}
void Bump(uint32_t* word) {
    __atomic_add_fetch(word, 1, __ATOMIC_SEQ_CST);
}

uint16_t GetW(const Image& img, uint16_t off) {
    uint16_t v;
    std::memcpy(&v, &img.low[kBiosSeg * 16 + off], 2);
    return v;
}
void PutW(Image& img, uint16_t off, uint16_t v) {
    std::memcpy(&img.low[kBiosSeg * 16 + off], &v, 2);
}

// A ring pointer a program left odd or outside the buffer is put back at
// the start, as the BIOS would after a reset, rather than indexing wild.
uint16_t Pointer(Image& img, uint16_t which) {
    uint16_t p = GetW(img, which);
    if (!bda::InKbdRing(p)) {
        PutW(img, bda::kKbdHead, bda::kKbdBuf);
        PutW(img, bda::kKbdTail, bda::kKbdBuf);
        return bda::kKbdBuf;
    }
    return p;
}

uint16_t Next(uint16_t p) {
    return p + 2 == bda::kKbdBufEnd ? bda::kKbdBuf : p + 2;
}

bool PeekLocked(Image& img, uint16_t* code) {
    uint16_t head = Pointer(img, bda::kKbdHead), tail = Pointer(img, bda::kKbdTail);
    if (head == tail) return false;
    *code = GetW(img, head);
    return true;
}

bool TakeLocked(Image& img, uint16_t* code) {
    if (!PeekLocked(img, code)) return false;
    PutW(img, bda::kKbdHead, Next(GetW(img, bda::kKbdHead)));
    return true;
}

void SetWaiter(Image& img, int32_t from, int32_t to) {
    for (auto& slot : img.key_waiters)
        if (slot == from || (to != 0 && !ProcessAlive(slot))) {
            slot = to;
            return;
        }
}

} // namespace

void WakeKeyReaders(Image& img) {
    Bump(&img.key_seq);
    FutexWake(&img.key_seq);
}

void SetShiftState(Image& img, uint8_t flags, uint8_t right) {
    Locked hold(img);
    uint8_t* bios = &img.low[kBiosSeg * 16];
    uint8_t& state = bios[bda::kShiftFlags];
    state = static_cast<uint8_t>((state & shift::kInsert) | (flags & ~shift::kInsert));
    right &= flags & (shift::kRightCtrl | shift::kRightAlt);
    constexpr uint8_t kLeftCtrlDown = 0x01, kLeftAltDown = 0x02;
    uint8_t& held = bios[bda::kShiftFlags2];
    held = static_cast<uint8_t>(held & ~(kLeftCtrlDown | kLeftAltDown));
    if ((flags & shift::kCtrl) && !(right & shift::kRightCtrl)) held |= kLeftCtrlDown;
    if ((flags & shift::kAlt) && !(right & shift::kRightAlt)) held |= kLeftAltDown;
    uint8_t& sides = bios[bda::kKbdFlags3];
    sides = static_cast<uint8_t>((sides & ~(shift::kRightCtrl | shift::kRightAlt)) | right);
}

bool PushKey(Image& img, uint16_t code) {
    {
        Locked hold(img);
        uint16_t tail = Pointer(img, bda::kKbdTail);
        if (Next(tail) == Pointer(img, bda::kKbdHead)) return false; // full: the BIOS beeps
        PutW(img, tail, code);
        PutW(img, bda::kKbdTail, Next(tail));
    }
    WakeKeyReaders(img);
    return true;
}

void CtrlBreak(Image& img) {
    {
        Locked hold(img);
        PutW(img, bda::kKbdHead, bda::kKbdBuf);
        PutW(img, bda::kKbdTail, Next(bda::kKbdBuf));
        PutW(img, bda::kKbdBuf, kBreakMark);
        img.low[kBiosSeg * 16 + bda::kBreakFlag] |= 0x80;
        __atomic_store_n(&img.ctrl_break, 1, __ATOMIC_SEQ_CST);
    }
    WakeKeyReaders(img);
}

bool TakeKey(Image& img, uint16_t* code) {
    Locked hold(img);
    return TakeLocked(img, code);
}

bool PeekKey(Image& img, uint16_t* code) {
    Locked hold(img);
    return PeekLocked(img, code);
}

int KeysBuffered(Image& img) {
    Locked hold(img);
    int head = Pointer(img, bda::kKbdHead), tail = Pointer(img, bda::kKbdTail);
    return (tail - head + (bda::kKbdBufEnd - bda::kKbdBuf)) % (bda::kKbdBufEnd - bda::kKbdBuf) / 2;
}

uint16_t WaitKey(Image& img) {
    // Only a reader that must wait names itself: keys typed ahead (a batch
    // file's name put in the buffer for the prompt) are taken without it.
    int32_t self = 0;
    uint16_t code = 0;
    for (;;) {
        uint32_t seen;
        {
            Locked hold(img);
            if (TakeLocked(img, &code)) {
                if (self) SetWaiter(img, self, 0);
                return code;
            }
            if (!self) {
                self = getpid();
                SetWaiter(img, 0, self);
            }
            seen = Load(&img.key_seq);
            Bump(&img.want_seq);
        }
        FutexWake(&img.want_seq);
        // The timeout only bounds a wait whose wake-up was lost to a writer
        // that stored a key without the lock; it is not a poll interval.
        FutexWait(&img.key_seq, seen, 1000);
    }
}

bool AwaitKey(Image& img, int timeout_ms) {
    const int32_t self = getpid();
    uint16_t code;
    uint32_t seen;
    {
        Locked hold(img);
        if (PeekLocked(img, &code)) return true;
        SetWaiter(img, 0, self);
        seen = Load(&img.key_seq);
        Bump(&img.want_seq);
    }
    FutexWake(&img.want_seq);
    FutexWait(&img.key_seq, seen, timeout_ms);
    Locked hold(img);
    SetWaiter(img, self, 0);
    return PeekLocked(img, &code);
}

bool KeyWanted(Image& img) {
    Locked hold(img);
    uint16_t code;
    if (PeekLocked(img, &code)) return false;
    for (int32_t pid : img.key_waiters)
        if (ProcessAlive(pid)) return true;
    return false;
}

uint32_t WantSeq(Image& img) {
    return Load(&img.want_seq);
}

void WaitKeyWanted(Image& img, uint32_t seen, int timeout_ms) {
    FutexWait(&img.want_seq, seen, timeout_ms);
}

void WakeKeyWanted(Image& img) {
    Bump(&img.want_seq);
    FutexWake(&img.want_seq);
}

} // namespace machine
