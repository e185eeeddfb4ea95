/*
 * Turns a DOS program file into a program ready to start in emulated memory. Load checks the file,
 * allocates one block for the environment and then one for the program, builds the PSP, places the
 * image and fills Start with the first register values. LoadOverlay shares the header check and
 * the placing of the image, but allocates nothing and puts it at the segment its caller names. A
 * file without the MZ mark is taken as one plain image. When either returns false, the DOS error
 * is the one set before the step that failed.
 */
#include "platform/emu/loader.h"

#include "platform/dos/dos.h"
#include "platform/emu/blocks.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace emu {
namespace {

constexpr uint16_t kComStackTop = 0xFFFE;
constexpr uint32_t kComStackRoom = 0x100; // the least stack a .COM is loaded with

// Reads a little-endian word. The casts to uint8_t keep a byte of 80h or more from being
// sign-extended into the high half. The caller must know that `at` + 1 is still inside `b`.
uint16_t Word(std::string_view b, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1])
                                                                   << 8);
}

bool Refuse(std::string* error, const std::string& text) {
    *error = text;
    return false;
}

// strchr also finds the string's closing zero, so a zero byte has to be ruled out by itself or it
// would be skipped as a separator.
bool Separator(char c) {
    return std::strchr(":.;,=+ \t", c) != nullptr && c != 0;
}
// The unsigned cast keeps characters from 80h up in the name; as signed values they would fall
// below 21h and end it.
bool Terminator(char c) {
    return static_cast<unsigned char>(c) < 0x21 || std::strchr(":.;,=+/\"[]<>|", c) != nullptr;
}

// Copies a name part into its field, blank-filled; '*' fills the rest with
// '?'. Returns whether it held a wildcard.
bool TakePart(std::string_view text, size_t* at, uint8_t* field, size_t width) {
    bool wild = false;
    size_t n = 0;
    // Characters beyond the field's width are still consumed, so that `at` ends on the terminator:
    // LONGFILENAME in a field of 8 leaves LONGFILE. The blanks come from the caller, who fills the
    // field first.
    while (*at < text.size() && !Terminator(text[*at])) {
        char c = text[(*at)++];
        if (c == '*') {
            wild = true;
            while (n < width)
                field[n++] = '?';
            continue;
        }
        if (c == '?') wild = true;
        if (n < width)
            field[n++] = static_cast<uint8_t>(std::toupper(static_cast<unsigned char>(c)));
    }
    return wild;
}

// The environment block: the strings, an empty one, the word 1, the path.
std::string EnvironmentBlock(const std::vector<std::string>& env, const std::string& path) {
    std::string block;
    for (const std::string& var : env)
        block += var + '\0';
    // With no variables there is no string whose own zero comes before the closing one; this zero
    // makes the list end in two zero bytes here too.
    if (env.empty()) block += '\0';
    block += '\0';
    block += '\x01';
    block += '\0';
    block += path + '\0';
    return block;
}

void BuildPsp(Memory& mem, uint16_t seg, uint16_t parent, uint16_t top, uint16_t env,
              std::string_view tail, Start* start) {
    // Built here from zeros and copied into memory at the end, so a field not set below reads as
    // 0.
    uint8_t p[psp::kSize] = {};
    p[psp::kInt20] = 0xCD;
    p[psp::kInt20 + 1] = 0x20;
    p[psp::kMemTop] = static_cast<uint8_t>(top);
    p[psp::kMemTop + 1] = static_cast<uint8_t>(top >> 8);
    // Takes the vectors as they stand now; one meant for this program must be set before it is
    // loaded.
    mem.CopyIn(0, 0x22 * 4, &p[psp::kTerminate], 12); // vectors 22h, 23h, 24h
    p[psp::kParent] = static_cast<uint8_t>(parent);
    p[psp::kParent + 1] = static_cast<uint8_t>(parent >> 8);
    // No handles yet: DOS gives them as the program starts (dos::InheritHandles).
    std::memset(&p[psp::kHandles], 0xFF, 20);
    p[psp::kEnvironment] = static_cast<uint8_t>(env);
    p[psp::kEnvironment + 1] = static_cast<uint8_t>(env >> 8);
    p[psp::kHandleCount] = 20;
    p[psp::kHandlePtr] = psp::kHandles;
    p[psp::kHandlePtr + 2] = static_cast<uint8_t>(seg);
    p[psp::kHandlePtr + 3] = static_cast<uint8_t>(seg >> 8);
    const uint8_t call[] = {0xCD, 0x21, 0xCB}; // INT 21h; RETF
    std::memcpy(&p[psp::kDosCall], call, sizeof call);

    // The two FCBs, from the first two words of the tail.
    std::string_view rest = tail.substr(0, psp::kTailMax);
    // For the tail " A:X.TXT B:" the first pass stores drive 1, X and TXT and leaves " B:", from
    // which the second stores drive 2 and a blank name.
    uint8_t al[2] = {};
    for (int i = 0; i < 2; ++i) {
        uint8_t fcb[12];
        size_t taken;
        al[i] = ParseFcbName(rest, 1, fcb, &taken);
        std::memcpy(&p[i ? psp::kFcb2 : psp::kFcb1], fcb, sizeof fcb);
        rest.remove_prefix(taken);
        // Drops what the parser left of this word, such as a switch, so that the next pass begins
        // at the following blank.
        size_t next = rest.find_first_of(" \t");
        rest.remove_prefix(next == std::string_view::npos ? rest.size() : next);
    }
    start->ax = static_cast<uint16_t>((al[1] == 0xFF ? 0xFF00 : 0) | (al[0] == 0xFF ? 0xFF : 0));

    // The count leaves out the carriage return, which is stored after the last character even when
    // the tail is cut or empty.
    const size_t len = std::min(tail.size(), psp::kTailMax);
    p[psp::kTail] = static_cast<uint8_t>(len);
    std::memcpy(&p[psp::kTail + 1], tail.data(), len);
    p[psp::kTail + 1 + len] = '\r';
    mem.CopyOut(seg, 0, p, sizeof p);
}

// Checks an MZ header against the file: every size it gives must hold.
bool ReadMz(std::string_view file, MzHeader* h, size_t* image_start, size_t* image_size,
            std::string* error) {
    if (file.size() < kMzHeaderSize) return Refuse(error, "Error in EXE file (header cut short)");
    uint16_t* fields[] = {&h->last_page, &h->pages,     &h->relocations, &h->header_paras,
                          &h->min_alloc, &h->max_alloc, &h->ss,          &h->sp,
                          &h->checksum,  &h->ip,        &h->cs,          &h->reloc_offset};
    // The twelve words follow the signature without a gap, so `fields` must keep the order of the
    // file: ss, the seventh, is read from offset 14.
    for (size_t i = 0; i < std::size(fields); ++i)
        *fields[i] = Word(file, 2 + 2 * i);
    if (h->pages == 0 || h->last_page >= 512)
        return Refuse(error, "Error in EXE file (bad size in header)");
    // `last_page` is the number of bytes used in the last page, 0 meaning all 512: 3 pages with
    // 100 in the last are 1536 - 412 = 1124 bytes. The check for zero pages keeps this from going
    // below zero.
    const size_t total = h->pages * size_t{512} - (h->last_page ? 512 - h->last_page : 0);
    *image_start = h->header_paras * size_t{16};
    // A file longer than this is accepted, and the bytes past `total` are not loaded.
    if (total > file.size())
        return Refuse(error, "Error in EXE file (shorter than its header says)");
    // Also keeps the subtraction that gives the image size from wrapping.
    if (*image_start < kMzHeaderSize || *image_start > total)
        return Refuse(error, "Error in EXE file (bad header size)");
    if (h->reloc_offset + h->relocations * size_t{4} > *image_start)
        return Refuse(error, "Error in EXE file (relocations outside the header)");
    *image_size = total - *image_start;
    return true;
}

// An .EXE's image at `load`, its relocations by `reloc`; false when one
// would not land, whole, between `load` and `top`.
bool PlaceImage(Memory& mem, std::string_view file, const MzHeader& h, size_t image_start,
                size_t image_size, uint16_t load, uint16_t reloc, uint16_t top) {
    // The segment moves on every 16 bytes, so an image over 64K does not wrap within one segment.
    // The caller must have made sure that the image fits.
    for (uint32_t i = 0; i < image_size; ++i)
        mem.Write8(Linear(static_cast<uint16_t>(load + i / 16), static_cast<uint16_t>(i % 16)),
                   static_cast<uint8_t>(file[image_start + i]));
    for (uint16_t i = 0; i < h.relocations; ++i) {
        const size_t at = h.reloc_offset + i * size_t{4};
        const uint16_t off = Word(file, at), rseg = Word(file, at + 2);
        // Not cut to 16 bits, so an entry pointing too high fails the check below instead of
        // wrapping to a low address. Loaded at 1000h, the entry 0020:0005 means the word at
        // 10205h.
        const uint32_t where = (load + rseg) * 16u + off;
        if (where + 2 > top * 16u || where < load * 16u) return false;
        mem.Write16(where, static_cast<uint16_t>(mem.Read16(where) + reloc));
    }
    return true;
}

} // namespace

// Read `dos_error` only after false, as it holds a code on success too. `seg` is where the image
// goes and `reloc` what is added to its relocated words; they may differ.
bool LoadOverlay(Memory& mem, std::string_view file, uint16_t seg, uint16_t reloc,
                 uint16_t* dos_error) {
    *dos_error = dos::kInvalidFormat;
    MzHeader h{};
    size_t image_start = 0, image_size = file.size();
    std::string error;
    // The text of the error is dropped, since the caller gets only the DOS code.
    if (IsMz(file) && !ReadMz(file, &h, &image_start, &image_size, &error)) return false;
    if (seg < kFirstMcb || seg * 16u + image_size > kMemTop * 16u) {
        *dos_error = kNoMemory;
        return false;
    }
    // A file that is no .EXE is an image without relocations.
    return PlaceImage(mem, file, h, image_start, image_size, seg, reloc, kMemTop);
}

bool IsMz(std::string_view file) {
    return file.size() >= 2 &&
           ((file[0] == 'M' && file[1] == 'Z') || (file[0] == 'Z' && file[1] == 'M'));
}

uint8_t ParseFcbName(std::string_view text, uint8_t flags, uint8_t fcb[12], size_t* taken) {
    size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
        ++at;
    if (flags & 0x01)
        while (at < text.size() && Separator(text[at]))
            ++at;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
        ++at;
    if (!(flags & 0x02)) fcb[0] = 0;
    if (!(flags & 0x04)) std::memset(fcb + 1, ' ', 8);
    if (!(flags & 0x08)) std::memset(fcb + 9, ' ', 3);
    uint8_t result = 0;
    if (at + 1 < text.size() && text[at + 1] == ':' &&
        std::isalpha(static_cast<unsigned char>(text[at]))) {
        fcb[0] = static_cast<uint8_t>(std::toupper(static_cast<unsigned char>(text[at])) - 'A' + 1);
        at += 2;
    }
    // Parsed aside, so that a part missing from the text leaves the field in `fcb` as the flags
    // set it.
    uint8_t name[8], ext[3];
    std::memset(name, ' ', sizeof name);
    std::memset(ext, ' ', sizeof ext);
    const size_t name_at = at;
    bool wild = TakePart(text, &at, name, sizeof name);
    if (at > name_at) std::memcpy(fcb + 1, name, sizeof name);
    if (at < text.size() && text[at] == '.') {
        ++at;
        const size_t ext_at = at;
        // TakePart must stand first: after a wildcard in the name, the other order would never
        // read the extension.
        wild = TakePart(text, &at, ext, sizeof ext) || wild;
        if (at > ext_at) std::memcpy(fcb + 9, ext, sizeof ext);
    }
    if (wild) result = 1;
    *taken = at;
    return result;
}

bool Load(Memory& mem, std::string_view file, const std::string& path, std::string_view tail,
          const std::vector<std::string>& env, Start* start, std::string* error, uint16_t parent,
          uint16_t* dos_error) {
    uint16_t ignored;
    if (!dos_error) dos_error = &ignored;
    *dos_error = dos::kInvalidFormat;
    const bool exe = IsMz(file);
    MzHeader h{};
    size_t image_start = 0, image_size = file.size();
    if (exe && !ReadMz(file, &h, &image_start, &image_size, error)) return false;
    if (!exe && file.size() > kComMax)
        return Refuse(error,
                      "Program too big to fit in memory (a .COM file holds at most 65,280 bytes)");

    // The environment first, in a block of its own, as DOS places it.
    const std::string block = EnvironmentBlock(env, path);
    if (block.size() > kEnvironmentMax) return Refuse(error, "Out of environment space");
    uint16_t largest, failure;
    const uint16_t owner = kMcbLoading; // renamed to the PSP once it is known
    const uint16_t env_seg =
        Allocate(mem, static_cast<uint16_t>((block.size() + 15) / 16), owner, &largest, &failure);
    *dos_error = kNoMemory;
    if (!env_seg) return Refuse(error, "Insufficient memory");
    mem.CopyOut(env_seg, 0, block.data(), block.size());

    // The program gets the largest block there is, or for an .EXE as much
    // as its header asks for, at least its minimum.
    Allocate(mem, 0xFFFF, owner, &largest, &failure);
    // The request for FFFFh paragraphs above was made for `largest` alone, after the environment
    // had taken its share.
    const uint32_t image_paras = static_cast<uint32_t>((image_size + 15) / 16);
    // In paragraphs, with the PSP: a .COM of 1000 bytes needs (256 + 1000 + 256 + 15) / 16 = 95,
    // and an .EXE with an image of that size 16 + 63 and its minimum.
    const uint32_t need = exe ? psp::kSize / 16 + image_paras + h.min_alloc
                              : (psp::kSize + image_size + kComStackRoom + 15) / 16;
    const uint32_t want = exe ? psp::kSize / 16 + image_paras + h.max_alloc : 0xFFFF;
    if (need > largest) {
        // The environment already has its block, which would otherwise stay taken with no program
        // to own it.
        Free(mem, env_seg);
        return Refuse(error, "Program too big to fit in memory");
    }
    // `need` wins when a header's maximum is below its minimum. It is no more than `largest` here,
    // so the result fits 16 bits.
    const uint16_t size =
        static_cast<uint16_t>(std::max(need, std::min<uint32_t>({want, largest, 0xFFFF})));
    const uint16_t seg = Allocate(mem, size, owner, &largest, &failure);
    if (!seg) return Refuse(error, "Program too big to fit in memory");
    // Both blocks belong to the program.
    mem.Write16(Linear(static_cast<uint16_t>(env_seg - 1), 1), seg);
    // The owner is the word at offset 1 of the control block, one paragraph before the memory it
    // describes.
    mem.Write16(Linear(static_cast<uint16_t>(seg - 1), 1), seg);
    // C:\BIN\EDIT.COM names the block EDIT; a path without a backslash is used from its start.
    std::string name = path.substr(path.find_last_of('\\') + 1);
    name = name.substr(0, name.find('.'));
    NameBlock(mem, seg, name.c_str());

    const uint16_t top = static_cast<uint16_t>(seg + size);
    // A program loaded without a parent becomes its own.
    BuildPsp(mem, seg, parent ? parent : seg, top, env_seg, tail, start);
    start->psp = seg;
    const uint16_t load = static_cast<uint16_t>(seg + psp::kSize / 16);
    if (!exe) {
        mem.CopyOut(seg, psp::kSize, file.data(), file.size());
        start->cs = start->ss = seg;
        start->ip = psp::kSize;
        // The stack at the top of the segment (or of a smaller block), with
        // a 0 on it so that a RET ends the program at PSP:0000.
        const uint32_t room = std::min<uint32_t>(size * 16u, 0x10000u);
        // A block of 95 paragraphs has 1520 bytes, so SP starts at 1518; one of 64K or more gives
        // FFFEh.
        start->sp = static_cast<uint16_t>(std::min<uint32_t>(room - 2, kComStackTop));
        mem.Write16(Linear(seg, start->sp), 0);
        return true;
    }
    *dos_error = dos::kInvalidFormat;
    if (!PlaceImage(mem, file, h, image_start, image_size, load, load, top))
        return Refuse(error, "Error in EXE file (relocation outside the program)");
    // The header's segments count from the image and the sum wraps at 16 bits, so a CS of FFF0h
    // means the PSP's own segment.
    start->cs = static_cast<uint16_t>(load + h.cs);
    start->ip = h.ip;
    start->ss = static_cast<uint16_t>(load + h.ss);
    start->sp = h.sp;
    return true;
}

} // namespace emu
