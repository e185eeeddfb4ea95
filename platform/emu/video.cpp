// The palmtop's own services for a DOS program: the graphics services of
// int 5Fh and the System Manager's of int 7Eh. Both are the ones host
// programs call; what a host program passes as a pointer is a far address
// in the program's memory here, copied in before the call and out after it.
#include "platform/emu/process.h"

#include "platform/gfx/raster.h"
#include "platform/machine/graphics.h"
#include "platform/machine/pc.h"
#include "platform/machine/sysmgr.h"

#include <vector>

namespace emu {
namespace {

constexpr size_t kMaskBytes = 8;
// An image a 16-bit program can hold lies within one segment.
constexpr size_t kMaxImage = 0x10000;
// Text longer than the screen is wide in the smallest font shows no more.
constexpr size_t kMaxText = gfx::kWidth / 8 + 1;

// The bytes of an image of the given size, header included; 0 when there
// is no such image (an empty one or one past a segment).
size_t ImageBytes(int width, int depth) {
    if (width <= 0 || depth <= 0) return 0;
    const size_t bytes =
        sizeof(gfx::ImageHeader) +
        static_cast<size_t>(depth) * static_cast<size_t>(gfx::ImageRowBytes(width));
    return bytes <= kMaxImage ? bytes : 0;
}

// The System Manager's services and their arguments after the service
// number: far pointers (offset, then segment) and 16-bit words.
enum Arg : uint8_t { kNone, kName, kOutWord, kData, kWord };
struct SysMgrCall {
    uint16_t service;
    Arg args[4];
};
constexpr SysMgrCall kSysMgrCalls[] = {
    {sysmgr::kClipOpen, {}},
    {sysmgr::kClipClose, {}},
    {sysmgr::kClipNew, {kName}},
    {sysmgr::kClipBeginRep, {kName}},
    {sysmgr::kClipEndRep, {}},
    {sysmgr::kClipFindRep, {kName, kOutWord, kOutWord}},
    {sysmgr::kClipWrite, {kData, kWord}},
    {sysmgr::kClipRead, {kWord, kWord, kData, kWord}},
};
static_assert(std::size(kSysMgrCalls) == 8);

// On the stack at INT 7Eh: the far return address of the caller's service
// routine and the slot of the service number; the arguments follow. Reached
// through the palmtop's handler entry (a program's hook chained on), the
// frame of that call lies on top.
constexpr uint16_t kFirstArg = 4 + 2;
constexpr uint16_t kEntryFrame = 6;
constexpr size_t kMaxName = 16;

} // namespace

void Process::Graphics(Cpu& r) {
    pc::Regs regs = r.Regs();
    std::vector<uint8_t> buffer;
    const auto s = [](uint16_t v) { return static_cast<int16_t>(v); };
    switch (r.ah()) {
    case graphics::kMask: buffer.resize(kMaskBytes); break;
    case graphics::kGetImage:
        buffer.resize(ImageBytes(s(r.si) - s(r.cx) + 1, s(r.bp) - s(r.dx) + 1));
        break;
    case graphics::kPutImage: {
        gfx::ImageHeader h;
        mem_.CopyIn(r.es, r.di, &h, sizeof h);
        buffer.resize(ImageBytes(h.width, h.depth));
        break;
    }
    case graphics::kText: {
        const std::string text = mem_.String(r.es, r.di, kMaxText);
        buffer.assign(text.begin(), text.end());
        buffer.push_back(0);
        break;
    }
    default: break;
    }
    const bool buffered = r.ah() == graphics::kMask || r.ah() == graphics::kGetImage ||
                          r.ah() == graphics::kPutImage || r.ah() == graphics::kText;
    if (buffered && buffer.empty()) return; // nothing such a call could draw or give
    // Get image starts from what the buffer holds, so a rectangle the
    // service refuses leaves it as it was.
    if (r.ah() != graphics::kText) mem_.CopyIn(r.es, r.di, buffer.data(), buffer.size());
    if (buffered) regs.esdi = buffer.data();
    pc::Int86(graphics::kInterrupt, regs);
    if (r.ah() == graphics::kGetImage) mem_.CopyOut(r.es, r.di, buffer.data(), buffer.size());
    r.Take(regs);
}

void Process::SystemManager(Cpu& r) {
    const SysMgrCall* call = nullptr;
    for (const SysMgrCall& c : kSysMgrCalls)
        if (c.service == r.ax) call = &c;
    if (!call) {
        r.ax = pc::SysMgr(r.ax, {}); // the machine's answer to a service it lacks
        return;
    }
    uint16_t at = static_cast<uint16_t>(r.sp + kFirstArg + (r.cs == kTrapSeg ? kEntryFrame : 0));
    const auto word = [&] {
        const uint16_t v = mem_.Read16(Linear(r.ss, at));
        at = static_cast<uint16_t>(at + 2);
        return v;
    };
    // Names and data in host buffers, the words given back at their places.
    std::string names[4];
    std::vector<uint8_t> data[4];
    uint16_t out[4] = {};
    uint16_t out_seg[4] = {}, out_off[4] = {};
    uintptr_t args[4] = {};
    size_t n = 0;
    uint16_t length = 0; // the word after a data pointer: how many bytes
    for (size_t i = 0; i < 4 && call->args[i] != kNone; ++i, ++n) {
        if (call->args[i] == kWord) {
            args[i] = word();
            continue;
        }
        const uint16_t off = word(), seg = word();
        switch (call->args[i]) {
        case kName:
            names[i] = mem_.String(seg, off, kMaxName);
            args[i] = reinterpret_cast<uintptr_t>(names[i].c_str());
            break;
        case kOutWord:
            out_seg[i] = seg, out_off[i] = off;
            args[i] = reinterpret_cast<uintptr_t>(&out[i]);
            break;
        default:
            out_seg[i] = seg, out_off[i] = off;
            length = mem_.Read16(Linear(r.ss, at)); // the length word that follows
            data[i].resize(length);
            mem_.CopyIn(seg, off, data[i].data(), length);
            args[i] = reinterpret_cast<uintptr_t>(data[i].data());
            break;
        }
    }
    const uint16_t answer = [&] {
        switch (n) {
        case 0: return pc::SysMgr(r.ax, {});
        case 1: return pc::SysMgr(r.ax, {args[0]});
        case 2: return pc::SysMgr(r.ax, {args[0], args[1]});
        case 3: return pc::SysMgr(r.ax, {args[0], args[1], args[2]});
        default: return pc::SysMgr(r.ax, {args[0], args[1], args[2], args[3]});
        }
    }();
    for (size_t i = 0; i < n; ++i) {
        if (call->args[i] == kOutWord) mem_.Write16(Linear(out_seg[i], out_off[i]), out[i]);
        // What a read gave lands in the program's buffer.
        if (call->args[i] == kData && r.ax == sysmgr::kClipRead)
            mem_.CopyOut(out_seg[i], out_off[i], data[i].data(), data[i].size());
    }
    r.ax = answer;
    r.dx = 0;
}

} // namespace emu
