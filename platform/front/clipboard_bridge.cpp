#include "platform/front/clipboard_bridge.h"

#include "platform/front/cp437.h"
#include "platform/machine/pc.h"

#include <algorithm>
#include <cassert>

namespace front {
namespace {

constexpr uint16_t kOpen = 0x4701, kClose = 0x4702, kNew = 0x4703, kBeginRep = 0x4705,
                   kEndRep = 0x4706, kFindRep = 0x4708, kWrite = 0x4709, kRead = 0x470A;
constexpr char kOwner[] = "Host";
constexpr char kText[] = "TEXT";
// What one write or read service moves: its length is a 16-bit count.
constexpr size_t kChunk = 0x8000;

uintptr_t Arg(const void* p) {
    return reinterpret_cast<uintptr_t>(p);
}

uint32_t Serial(const machine::Image& image) {
    return __atomic_load_n(&image.clip.serial, __ATOMIC_ACQUIRE);
}

} // namespace

ClipboardBridge::ClipboardBridge(machine::Image& image)
    : image_(image), seen_serial_(Serial(image)) {
    assert(&machine::Current() == &image_);
}

std::optional<std::string> ClipboardBridge::TakePalmtopText() {
    const uint32_t serial = Serial(image_);
    if (serial == seen_serial_ || !image_.has_sysmgr) return std::nullopt;
    if (pc::SysMgr(kOpen, {}) != 0) return std::nullopt; // a program has it; look again later
    uint16_t index = 0, length = 0;
    std::string text;
    const bool found = pc::SysMgr(kFindRep, {Arg(kText), Arg(&index), Arg(&length)}) == 0;
    if (found) {
        text.resize(length);
        pc::SysMgr(kRead, {index, 0, Arg(text.data()), length});
    }
    pc::SysMgr(kClose, {});
    seen_serial_ = serial;
    if (!found || text == exchanged_) return std::nullopt;
    exchanged_ = text;
    return Cp437ToUtf8(text);
}

void ClipboardBridge::OfferHostText(const std::string& utf8) {
    std::string text = Utf8ToCp437(utf8);
    if (text.size() >= 2 && text.ends_with("\r\n") && text.find('\n') == text.size() - 1)
        text.resize(text.size() - 2);
    if (text == exchanged_ || !image_.has_sysmgr) return;
    if (pc::SysMgr(kOpen, {}) != 0) return; // a program has it; the next offer tries again
    bool ok = pc::SysMgr(kNew, {Arg(kOwner)}) == 0 && pc::SysMgr(kBeginRep, {Arg(kText)}) == 0;
    for (size_t at = 0; ok && at < text.size(); at += kChunk)
        ok = pc::SysMgr(kWrite, {Arg(text.data() + at), std::min(kChunk, text.size() - at)}) == 0;
    pc::SysMgr(kEndRep, {});
    pc::SysMgr(kClose, {});
    seen_serial_ = Serial(image_);
    // Text beyond what the clipboard holds is cut, and not offered again.
    exchanged_ = text;
}

} // namespace front
