#include "platform/front/clipboard_bridge.h"

#include "platform/front/cp437.h"
#include "platform/machine/pc.h"
#include "platform/machine/sysmgr.h"

#include <algorithm>
#include <cassert>

namespace front {
namespace {

constexpr char kOwner[] = "Host";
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
    if (pc::SysMgr(sysmgr::kClipOpen, {}) != sysmgr::kOk)
        return std::nullopt; // a program has it; look again later
    uint16_t index = 0, length = 0;
    std::string text;
    const bool found = pc::SysMgr(sysmgr::kClipFindRep, {Arg(sysmgr::kTextRep), Arg(&index),
                                                         Arg(&length)}) == sysmgr::kOk;
    if (found) {
        text.resize(length);
        pc::SysMgr(sysmgr::kClipRead, {index, 0, Arg(text.data()), length});
    }
    pc::SysMgr(sysmgr::kClipClose, {});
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
    if (pc::SysMgr(sysmgr::kClipOpen, {}) != sysmgr::kOk)
        return; // a program has it; the next offer tries again
    bool ok = pc::SysMgr(sysmgr::kClipNew, {Arg(kOwner)}) == sysmgr::kOk &&
              pc::SysMgr(sysmgr::kClipBeginRep, {Arg(sysmgr::kTextRep)}) == sysmgr::kOk;
    for (size_t at = 0; ok && at < text.size(); at += kChunk)
        ok = pc::SysMgr(sysmgr::kClipWrite,
                        {Arg(text.data() + at), std::min(kChunk, text.size() - at)}) == sysmgr::kOk;
    pc::SysMgr(sysmgr::kClipEndRep, {});
    pc::SysMgr(sysmgr::kClipClose, {});
    seen_serial_ = Serial(image_);
    // Text beyond what the clipboard holds is cut, and not offered again.
    exchanged_ = text;
}

} // namespace front
