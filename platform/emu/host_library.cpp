/*
 * Turns an ELF file into callable code in the caller's address space. Load drives it: Map reserves
 * the image and lays the segments into it, ReadDynamic finds the tables there, Relocate patches
 * the addresses, and then the wanted functions are looked up and the constructors run. The order
 * matters, since each step reads what earlier ones left in the fields of Loading. Positions are
 * kept as library addresses, as the file gives them, and At makes pointers of them by adding
 * base_. When a step returns false the loading stops, and the destructor gives the image back.
 */
#include "platform/emu/host_library.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace emu {
namespace {

constexpr uint64_t kPage = 0x1000; // the x86-64 page, which the segments are aligned to
constexpr uint16_t kMostHeaders = 64;
constexpr uint64_t kMostSpan = 64u << 20; // a library larger than this is no emulator

constexpr uint64_t Down(uint64_t a) {
    return a & ~(kPage - 1);
}
// An address already on a page boundary stays: Up(0x1000) is 0x1000, Up(0x1001) is 0x2000.
constexpr uint64_t Up(uint64_t a) {
    return Down(a + kPage - 1);
}

// ELF and mmap number these bits differently, so the flags cannot be passed through: read and
// write is 6 in the file (PF_R 4, PF_W 2) but 3 for mmap.
int Protection(uint32_t flags) {
    return (flags & PF_R ? PROT_READ : 0) | (flags & PF_W ? PROT_WRITE : 0) |
           (flags & PF_X ? PROT_EXEC : 0);
}

struct Range {
    uint64_t start, end; // library addresses, end excluded
};

// One attempt at a load, owning the descriptor and the image. The path and the error string are
// borrowed, so both must outlive it.
class Loading {
  public:
    Loading(const char* path, std::string* error) : path_(path), error_(error) {}
    // The descriptor is closed after a success too, because a mapping outlives the descriptor it
    // was made from. The image is unmapped unless Load got to its end.
    ~Loading() {
        if (fd_ >= 0) close(fd_);
        if (!kept_ && image_ != MAP_FAILED) munmap(image_, span_);
    }
    // A copy would close the same descriptor and unmap the same image a second time.
    Loading(const Loading&) = delete;
    Loading& operator=(const Loading&) = delete;

    // Fills `found` before the outcome is known, so its addresses may be used only when this
    // returns true: after a failure they point into an image that is gone.
    bool Load(std::span<const Import> imports, std::span<const char* const> names, void** found) {
        fd_ = open(path_, O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) return Fail(std::string("cannot be opened: ") + std::strerror(errno));
        if (!Map() || !ReadDynamic() || !Relocate(rela_, imports) || !Relocate(plt_, imports))
            return false;
        // These ranges hold data that only relocation had to write, so they turn read-only after
        // both Relocate calls and not before. The end is rounded down so that ordinary data
        // sharing the last page stays writable: 0x3df0 to 0x4010 protects just the page at 0x3000.
        for (const Range& r : relro_)
            if (Down(r.end) > Down(r.start))
                mprotect(At<char>(Down(r.start)), Down(r.end) - Down(r.start), PROT_READ);
        // Looked up before the constructors run, so a library lacking a function is refused before
        // any of its code has executed.
        for (size_t i = 0; i < names.size(); ++i)
            if (!(found[i] = Function(names[i])))
                return Fail(std::string("has no function ") + names[i]);
        // Its constructors, in the order the dynamic loader runs them (the
        // array's entries were relocated too).
        if (init_) reinterpret_cast<void (*)()>(base_ + init_)();
        const uint64_t* init = At<const uint64_t>(init_array_.start);
        // Entries are absolute by now, unlike init_, which still needs base_. The unsigned
        // subtraction makes an address below the image wrap to a huge number, so one comparison
        // tests both ends; entries of 0 or -1 are passed over this way.
        for (size_t i = 0; i < (init_array_.end - init_array_.start) / sizeof(uint64_t); ++i)
            if (init[i] - base_ - low_ < span_) reinterpret_cast<void (*)()>(init[i])();
        kept_ = true;
        return true;
    }

  private:
    bool Fail(const std::string& why) {
        *error_ = std::string(path_) + ": " + why;
        return false;
    }
    // Whether the `size` bytes at `addr` lie in the image. It never forms addr + size, which could
    // wrap. With low_ 0 and span_ 0x5000, 8 bytes at 0x4ff8 fit and 9 do not.
    bool Inside(uint64_t addr, uint64_t size) const {
        return addr >= low_ && size <= span_ && addr - low_ <= span_ - size;
    }
    template <typename T> T* At(uint64_t addr) const { return reinterpret_cast<T*>(base_ + addr); }

    // The segments at their addresses, past the file's end zero; between
    // them nothing is reachable.
    bool Map() {
        struct stat st;
        Elf64_Ehdr eh;
        // The program headers are read below as an array of Elf64_Phdr, so their size in the file
        // must be exactly that.
        if (fstat(fd_, &st) != 0 || pread(fd_, &eh, sizeof eh, 0) != sizeof eh ||
            std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64 ||
            eh.e_ident[EI_DATA] != ELFDATA2LSB || eh.e_type != ET_DYN ||
            eh.e_machine != EM_X86_64 || eh.e_phentsize != sizeof(Elf64_Phdr) || eh.e_phnum == 0 ||
            eh.e_phnum > kMostHeaders)
            return Fail("is no x86-64 shared library");
        headers_.resize(eh.e_phnum);
        const ssize_t bytes = static_cast<ssize_t>(eh.e_phnum * sizeof(Elf64_Phdr));
        if (pread(fd_, headers_.data(), bytes, static_cast<off_t>(eh.e_phoff)) != bytes)
            return Fail("is no x86-64 shared library");
        uint64_t high = 0;
        low_ = ~uint64_t{0};
        // The first pass only checks and measures, as the whole extent must be known before
        // anything is mapped.
        for (const Elf64_Phdr& p : headers_) {
            if (p.p_type == PT_TLS) return Fail("has thread-local storage, which is not handled");
            if (p.p_type != PT_LOAD) continue;
            // Offset and address must agree within the page, or mmap could not place the one at
            // the other. Bounding address and size first keeps the sums below from wrapping, and
            // subtracting p_offset only after it is known to fit does the same for the file's
            // side.
            if (p.p_filesz > p.p_memsz || p.p_offset % kPage != p.p_vaddr % kPage ||
                p.p_memsz > kMostSpan || p.p_vaddr > kMostSpan ||
                p.p_offset > static_cast<uint64_t>(st.st_size) ||
                p.p_filesz > static_cast<uint64_t>(st.st_size) - p.p_offset)
                return Fail("is damaged (a segment lies outside it)");
            low_ = std::min(low_, Down(p.p_vaddr));
            high = std::max(high, Up(p.p_vaddr + p.p_memsz));
        }
        if (high <= low_ || high - low_ > kMostSpan) return Fail("is no x86-64 shared library");
        span_ = high - low_;
        // One reservation for the whole span keeps the segments at their distances from each
        // other, and the MAP_FIXED mappings below then replace only pages of it.
        image_ = mmap(nullptr, span_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (image_ == MAP_FAILED)
            return Fail(std::string("cannot be mapped: ") + std::strerror(errno));
        // May wrap below zero when low_ is large; adding a library address wraps it back, so
        // At(low_) is the start of the image.
        base_ = reinterpret_cast<uintptr_t>(image_) - low_;
        for (const Elf64_Phdr& p : headers_) {
            if (p.p_type == PT_GNU_RELRO) relro_.push_back({p.p_vaddr, p.p_vaddr + p.p_memsz});
            if (p.p_type == PT_DYNAMIC) dynamic_ = {p.p_vaddr, p.p_vaddr + p.p_memsz};
            if (p.p_type != PT_LOAD) continue;
            const int prot = Protection(p.p_flags);
            const uint64_t start = Down(p.p_vaddr), file_end = p.p_vaddr + p.p_filesz,
                           end = p.p_vaddr + p.p_memsz;
            if (p.p_flags & PF_W) writable_.push_back({p.p_vaddr, end});
            // With nothing in the file this stays at the start, and the whole segment becomes
            // anonymous zero pages.
            uint64_t zero_from = start;
            if (p.p_filesz > 0) {
                if (mmap(At<char>(start), file_end - start, prot, MAP_PRIVATE | MAP_FIXED, fd_,
                         static_cast<off_t>(Down(p.p_offset))) == MAP_FAILED)
                    return Fail(std::string("cannot be mapped: ") + std::strerror(errno));
                zero_from = Up(file_end);
                // The rest of the file's last page belongs to the next part
                // of the file, not to this segment's zeroed data.
                if (end > file_end) {
                    if (!(p.p_flags & PF_W)) return Fail("is damaged (zeroed data is read-only)");
                    // For example, address 0x3df0 with 0x250 bytes in the file and 0x1300 in
                    // memory: file_end is 0x4040 and end 0x50f0. This clears 0x4040 to 0x5000, and
                    // the anonymous mapping below supplies the page at 0x5000.
                    std::memset(At<char>(file_end), 0, std::min(end, zero_from) - file_end);
                }
            }
            if (Up(end) > zero_from &&
                mmap(At<char>(zero_from), Up(end) - zero_from, prot,
                     MAP_PRIVATE | MAP_FIXED | MAP_ANONYMOUS, -1, 0) == MAP_FAILED)
                return Fail(std::string("cannot be mapped: ") + std::strerror(errno));
        }
        return true;
    }

    bool ReadDynamic() {
        if (dynamic_.end <= dynamic_.start ||
            !Inside(dynamic_.start, dynamic_.end - dynamic_.start))
            return Fail("has no dynamic section");
        const auto* d = At<const Elf64_Dyn>(dynamic_.start);
        const size_t count = (dynamic_.end - dynamic_.start) / sizeof(Elf64_Dyn);
        uint64_t symtab = 0, strtab = 0, hash = 0;
        // Tags may come in any order, so values are only collected here and checked after the
        // loop.
        for (size_t i = 0; i < count && d[i].d_tag != DT_NULL; ++i) {
            const uint64_t v = d[i].d_un.d_val;
            switch (d[i].d_tag) {
            case DT_SYMTAB: symtab = v; break;
            case DT_STRTAB: strtab = v; break;
            case DT_STRSZ: strsz_ = v; break;
            case DT_GNU_HASH: hash = v; break;
            case DT_RELA: rela_.start = v; break;
            case DT_RELASZ: rela_.end = v; break;
            case DT_JMPREL: plt_.start = v; break;
            case DT_PLTRELSZ: plt_.end = v; break;
            case DT_INIT: init_ = v; break;
            case DT_INIT_ARRAY: init_array_.start = v; break;
            case DT_INIT_ARRAYSZ: init_array_.end = v; break;
            case DT_SYMENT:
                if (v != sizeof(Elf64_Sym)) return Fail("is no x86-64 shared library");
                break;
            case DT_RELAENT:
                if (v != sizeof(Elf64_Rela)) return Fail("is no x86-64 shared library");
                break;
            case DT_PLTREL:
                if (v != DT_RELA) return Fail("has relocations of a kind that is not handled");
                break;
            case DT_REL:
            case DT_RELR:
            case DT_TEXTREL: return Fail("has relocations of a kind that is not handled");
            default: break;
            }
        }
        // The sizes were read into the ends.
        for (auto [r, entry] : {std::pair{&rela_, sizeof(Elf64_Rela)},
                                {&plt_, sizeof(Elf64_Rela)},
                                {&init_array_, sizeof(uint64_t)}}) {
            if (r->end > kMostSpan) return Fail("is damaged (a table lies outside it)");
            r->end += r->start;
            if (r->end != r->start &&
                (!Inside(r->start, r->end - r->start) || (r->end - r->start) % entry))
                return Fail("is damaged (a table lies outside it)");
        }
        if (!symtab || !strtab || !hash || !Inside(strtab, strsz_) || strsz_ == 0 ||
            (init_ && !Inside(init_, 1)))
            return Fail("is damaged (a table lies outside it)");
        syms_ = At<const Elf64_Sym>(symtab);
        strs_ = At<const char>(strtab);
        return CountSymbols(hash) && Inside(symtab, symbols_ * sizeof(Elf64_Sym));
    }

    // The dynamic symbol table says not how long it is: its GNU hash table
    // does, as the last symbol of the last chain.
    bool CountSymbols(uint64_t hash) {
        if (!Inside(hash, 16)) return Fail("is damaged (a table lies outside it)");
        const auto* h = At<const uint32_t>(hash);
        const uint32_t buckets = h[0], first = h[1], bloom = h[2];
        // The table is four 32-bit words, the bloom filter in 64-bit words, the buckets, then one
        // chain word for each symbol from `first` on. The products are taken in 64 bits so that
        // large counts cannot wrap past the check.
        const uint64_t bucket_at = hash + 16 + uint64_t{bloom} * 8;
        if (!Inside(bucket_at, uint64_t{buckets} * 4))
            return Fail("is damaged (a table lies outside it)");
        const auto* bucket = At<const uint32_t>(bucket_at);
        const uint64_t chain_at = bucket_at + uint64_t{buckets} * 4;
        uint32_t last = 0;
        for (uint32_t b = 0; b < buckets; ++b)
            last = std::max(last, bucket[b]);
        symbols_ = first;
        if (last < first) return true;
        // A chain's last word has its low bit set. With `first` 6 and `last` 11, the walk starts
        // at the sixth chain word; if that has the bit, there are 12 symbols. Without an end mark,
        // the check stops it at the image's end.
        for (uint32_t i = last;; ++i) {
            const uint64_t at = chain_at + uint64_t{i - first} * 4;
            if (!Inside(at, 4)) return Fail("is damaged (a table lies outside it)");
            if (*At<const uint32_t>(at) & 1) {
                symbols_ = uint64_t{i} + 1;
                return true;
            }
        }
    }

    // Null unless the name ends within the string table, so that callers can use strcmp on it.
    const char* Name(const Elf64_Sym& s) const {
        if (s.st_name >= strsz_ || !std::memchr(strs_ + s.st_name, 0, strsz_ - s.st_name))
            return nullptr;
        return strs_ + s.st_name;
    }

    // Serves both tables. Jump slots are filled here at once, since nothing would be there to
    // resolve them at the first call.
    bool Relocate(Range table, std::span<const Import> imports) {
        const auto* r = At<const Elf64_Rela>(table.start);
        for (size_t i = 0; i < (table.end - table.start) / sizeof(Elf64_Rela); ++i) {
            const uint32_t type = ELF64_R_TYPE(r[i].r_info), index = ELF64_R_SYM(r[i].r_info);
            if (type == R_X86_64_NONE) continue;
            bool into_data = false;
            // All 8 bytes must lie in a single writable segment, as a write elsewhere would fault
            // or hit another segment's data.
            for (const Range& w : writable_)
                into_data = into_data || (r[i].r_offset >= w.start && r[i].r_offset < w.end &&
                                          w.end - r[i].r_offset >= 8);
            if (!into_data || index >= symbols_)
                return Fail("is damaged (a relocation lies outside it)");
            uint64_t value = 0;
            if (index != 0) {
                const Elf64_Sym& s = syms_[index];
                const char* name = Name(s);
                if (!name) return Fail("is damaged (a name lies outside it)");
                if (ELF64_ST_TYPE(s.st_info) == STT_GNU_IFUNC ||
                    ELF64_ST_TYPE(s.st_info) == STT_TLS)
                    return Fail(std::string("has a symbol of a kind that is not handled: ") + name);
                // A symbol the library defines binds to its own definition, even if an import has
                // the same name.
                if (s.st_shndx != SHN_UNDEF) {
                    value = base_ + s.st_value;
                } else {
                    // The last import of a name wins, and one with a null address counts as
                    // missing.
                    for (const Import& im : imports)
                        if (std::strcmp(im.name, name) == 0)
                            value = reinterpret_cast<uintptr_t>(im.address);
                    if (!value && ELF64_ST_BIND(s.st_info) != STB_WEAK)
                        return Fail(std::string("needs ") + name +
                                    ", which this program does not give it");
                }
            }
            uint64_t* at = At<uint64_t>(r[i].r_offset);
            switch (type) {
            case R_X86_64_RELATIVE: *at = base_ + static_cast<uint64_t>(r[i].r_addend); break;
            case R_X86_64_GLOB_DAT:
            case R_X86_64_JUMP_SLOT: *at = value; break;
            case R_X86_64_64: *at = value + static_cast<uint64_t>(r[i].r_addend); break;
            default:
                return Fail("has relocations of type " + std::to_string(type) +
                            ", which are not handled");
            }
        }
        return true;
    }

    void* Function(const char* name) const {
        // Entry 0 is the reserved null symbol. Undefined entries are skipped because an import
        // carries its name here too, without an address in the library.
        for (uint64_t i = 1; i < symbols_; ++i) {
            const Elf64_Sym& s = syms_[i];
            const char* n = Name(s);
            if (n && s.st_shndx != SHN_UNDEF && ELF64_ST_TYPE(s.st_info) == STT_FUNC &&
                ELF64_ST_BIND(s.st_info) != STB_LOCAL && Inside(s.st_value, 1) &&
                std::strcmp(n, name) == 0)
                return At<void>(s.st_value);
        }
        return nullptr;
    }

    const char* path_;
    std::string* error_;
    int fd_ = -1;
    bool kept_ = false;
    // MAP_FAILED, not null, marks that there is no image; the destructor tests for it.
    void* image_ = MAP_FAILED;
    uint64_t low_ = 0, span_ = 0;
    uintptr_t base_ = 0; // what the library's addresses are relative to
    std::vector<Elf64_Phdr> headers_;
    // Exact addresses, not rounded to pages.
    std::vector<Range> writable_, relro_;
    // While ReadDynamic's tag loop runs, the ends of the last three hold sizes.
    Range dynamic_{}, rela_{}, plt_{}, init_array_{};
    const Elf64_Sym* syms_ = nullptr;
    const char* strs_ = nullptr;
    uint64_t strsz_ = 0, symbols_ = 0, init_ = 0;
};

} // namespace

bool LoadHostLibrary(const char* path, std::span<const Import> imports,
                     std::span<const char* const> names, void** found, std::string* error) {
    Loading loading(path, error);
    return loading.Load(imports, names, found);
}

} // namespace emu
