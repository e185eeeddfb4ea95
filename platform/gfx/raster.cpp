#include "platform/gfx/raster.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace gfx {

bool KnownRule(uint8_t rule) {
    return rule <= kRuleXor || rule == kRuleOpaqueText;
}

Box Span(int xa, int ya, int xb, int yb) {
    return {std::min(xa, xb), std::min(ya, yb), std::max(xa, xb), std::max(ya, yb)};
}

namespace {

Box Intersect(const Box& a, const Box& b) {
    return {std::max(a.x1, b.x1), std::max(a.y1, b.y1), std::min(a.x2, b.x2), std::min(a.y2, b.y2)};
}

constexpr Box kWholePlane = {0, 0, kWidth - 1, kHeight - 1};

bool Combine(uint8_t rule, bool old, bool value) {
    switch (rule) {
    case kRuleAnd: return old && value;
    case kRuleOr: return old || value;
    case kRuleXor: return old != value;
    default: return value;
    }
}

// The rules eight pixels at a time (or 64, in a word of eight plane bytes):
// the pixels of `touched` combine with those of `value`, the others stay.
template <typename T> using Same = std::type_identity_t<T>; // T comes from the plane's side
struct ReplaceRule {
    template <typename T> static void Apply(T& byte, Same<T> touched, Same<T> value) {
        byte = static_cast<T>((byte & ~touched) | (value & touched));
    }
};
struct AndRule {
    template <typename T> static void Apply(T& byte, Same<T> touched, Same<T> value) {
        byte &= static_cast<T>(~touched | value);
    }
};
struct OrRule {
    template <typename T> static void Apply(T& byte, Same<T> touched, Same<T> value) {
        byte |= static_cast<T>(touched & value);
    }
};
struct XorRule {
    template <typename T> static void Apply(T& byte, Same<T> touched, Same<T> value) {
        byte ^= static_cast<T>(touched & value);
    }
};

// The colour over all pixels of a T.
template <typename T> T Solid(uint8_t color) {
    return color ? static_cast<T>(~T{0}) : T{0};
}

// Eight plane bytes as one word, the leftmost pixel in the top bit.
uint64_t LoadWord(const uint8_t* bytes) {
    uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return std::endian::native == std::endian::little ? __builtin_bswap64(word) : word;
}
void StoreWord(uint8_t* bytes, uint64_t word) {
    if (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
    std::memcpy(bytes, &word, sizeof word);
}

// Runs f with the rule as a type, so that a loop over bytes is compiled for
// one rule; any other rule replaces, as Combine does.
template <typename F> void WithRule(uint8_t rule, F&& f) {
    switch (rule) {
    case kRuleAnd: f(AndRule{}); break;
    case kRuleOr: f(OrRule{}); break;
    case kRuleXor: f(XorRule{}); break;
    default: f(ReplaceRule{}); break;
    }
}

// The pixels xa..xb that lie in plane byte b.
uint8_t SpanMask(int xa, int xb, int b) {
    uint8_t m = 0xFF;
    if (b == xa >> 3) m &= 0xFF >> (xa & 7);
    if (b == xb >> 3) m &= static_cast<uint8_t>(0xFF << (7 - (xb & 7)));
    return m;
}

} // namespace

Canvas::Canvas(Plane& plane, const State& state)
    : plane_(plane), state_(state),
      clip_(Intersect(kWholePlane, {state.clip_x1, state.clip_y1, state.clip_x2, state.clip_y2})) {}

bool Canvas::Visible(int x, int y) const {
    return x >= clip_.x1 && x <= clip_.x2 && y >= clip_.y1 && y <= clip_.y2;
}

bool Canvas::Get(int x, int y) const {
    if (x < 0 || x >= kWidth || y < 0 || y >= kHeight) return false;
    return plane_.rows[y][x >> 3] & (0x80 >> (x & 7));
}

void Canvas::Set(int x, int y, bool on) {
    uint8_t& byte = plane_.rows[y][x >> 3];
    const uint8_t bit = 0x80 >> (x & 7);
    byte = on ? byte | bit : byte & ~bit;
}

void Canvas::Plot(int x, int y, bool value, uint8_t rule) {
    if (Visible(x, y)) Set(x, y, Combine(rule, Get(x, y), value));
}

void Canvas::PutRow(int y, int xa, int xb, const uint8_t* src, int bytes, int sx, RowUse use,
                    uint8_t rule) {
    xa = std::max(xa, clip_.x1);
    xb = std::min(xb, clip_.x2);
    if (y < clip_.y1 || y > clip_.y2 || xa > xb) return;
    uint8_t* row = plane_.rows[y];
    const uint8_t color = state_.color;
    const int first = xa >> 3, last = xb >> 3, count = last - first + 1;
    // Plane byte first + j takes source bytes window[j] and window[j + 1],
    // moved by shift; the window is 0 where the source has no byte.
    const int skip = -sx >> 3, shift = -sx & 7;
    uint8_t window[kRowBytes + 9] = {};
    const int from = first + skip;
    const int lo = std::max(0, -from), hi = std::min(count + 1, bytes - from);
    if (lo < hi) std::memcpy(window + lo, src + from + lo, static_cast<size_t>(hi - lo));
    WithRule(rule, [&](auto op) {
        auto run = [&](auto touched, auto value) {
            auto put = [&](int j, uint8_t span) {
                const auto bits =
                    static_cast<uint8_t>(((window[j] << 8 | window[j + 1]) << shift) >> 8);
                op.Apply(row[first + j], touched(span, bits), value(bits));
            };
            if (count == 1) return put(0, SpanMask(xa, xb, first));
            put(0, SpanMask(xa, xb, first));
            // The bytes between the ends, eight at a time while they last.
            int j = 1;
            for (; j + 8 < count; j += 8) {
                const uint64_t ahead = LoadWord(window + j);
                const uint64_t bits = shift ? ahead << shift | window[j + 8] >> (8 - shift) : ahead;
                uint64_t word = LoadWord(row + first + j);
                op.Apply(word, touched(~uint64_t{0}, bits), value(bits));
                StoreWord(row + first + j, word);
            }
            for (; j < count - 1; ++j)
                put(j, 0xFF);
            put(count - 1, SpanMask(xa, xb, last));
        };
        auto all = [](auto span, auto) { return span; };
        switch (use) {
        case RowUse::kValues: run(all, [](auto bits) { return bits; }); break;
        case RowUse::kInk:
            run([](auto span, auto bits) { return static_cast<decltype(bits)>(span & bits); },
                [color](auto bits) { return Solid<decltype(bits)>(color); });
            break;
        case RowUse::kInkIsColor:
            run(all, [color](auto bits) {
                using T = decltype(bits);
                return static_cast<T>(~(bits ^ Solid<T>(color)));
            });
            break;
        }
    });
}

void Canvas::Point(int x, int y) {
    Plot(x, y, state_.color, state_.rule);
}

void Canvas::Line(int x1, int y1, int x2, int y2) {
    // Bresenham; the pattern's top bit goes with the first pixel.
    const int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
    const int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    for (unsigned i = 0;; ++i) {
        if (state_.line_type & (0x8000 >> (i & 15))) Point(x1, y1);
        if (x1 == x2 && y1 == y2) break;
        const int e2 = 2 * err;
        if (e2 >= dy) err += dy, x1 += sx;
        if (e2 <= dx) err += dx, y1 += sy;
    }
}

void Canvas::Rectangle(int xa, int ya, int xb, int yb, uint8_t fill) {
    const Box r = Span(xa, ya, xb, yb);
    if (fill != kFillOutline) return Fill(r, fill);
    // Each pixel of the outline once, clockwise from the top left, so that an
    // exclusive-or outline does not cancel itself at corners. A solid line
    // type draws every pixel, so the edges along rows are drawn as rows.
    const bool solid = state_.line_type == 0xFFFF;
    unsigned i = 0;
    auto dot = [&](int x, int y) {
        if (state_.line_type & (0x8000 >> (i++ & 15))) Point(x, y);
    };
    if (solid)
        Fill({r.x1, r.y1, r.x2, r.y1}, kFillSolid);
    else
        for (int x = r.x1; x <= r.x2; ++x)
            dot(x, r.y1);
    if (r.y1 == r.y2) return;
    for (int y = r.y1 + 1; y <= r.y2 - (solid && r.x1 != r.x2); ++y)
        dot(r.x2, y);
    if (r.x1 == r.x2) return;
    if (solid)
        Fill({r.x1, r.y2, r.x2, r.y2}, kFillSolid);
    else
        for (int x = r.x2 - 1; x >= r.x1; --x)
            dot(x, r.y2);
    for (int y = r.y2 - 1; y > r.y1; --y)
        dot(r.x1, y);
}

void Canvas::Fill(const Box& r, uint8_t fill) {
    const Box c = Intersect(r, clip_);
    if (c.Empty()) return;
    const uint8_t color = state_.color ? 0xFF : 0x00;
    const int first = c.x1 >> 3, last = c.x2 >> 3;
    WithRule(state_.rule, [&](auto op) {
        for (int y = c.y1; y <= c.y2; ++y) {
            // The mask is aligned to the plane, so its byte fits every plane byte.
            const uint8_t pattern = fill == kFillPattern ? state_.mask[y & 7] : 0xFF;
            uint8_t* row = plane_.rows[y];
            op.Apply(row[first], SpanMask(c.x1, c.x2, first) & pattern, color);
            if (std::is_same_v<decltype(op), ReplaceRule> && pattern == 0xFF && last > first + 1)
                std::memset(row + first + 1, color, static_cast<size_t>(last - first - 1));
            else
                for (int b = first + 1; b < last; ++b)
                    op.Apply(row[b], pattern, color);
            if (last > first) op.Apply(row[last], SpanMask(c.x1, c.x2, last) & pattern, color);
        }
    });
}

void Canvas::Text(int x, int y, const char* s) {
    const Font* font = FindFont(state_.font);
    if (!font) font = FindFont(kDefaultFont);
    const int w = font->width;
    // Characters wholly left of the plane draw nothing; from the first one
    // that shows, the text's glyphs are laid side by side into one row of
    // bits per glyph row, up to the plane's right edge.
    for (; *s && x + w <= 0; ++s)
        x += w;
    int count = 0;
    while (s[count] && x + count * w < kWidth)
        ++count;
    if (count == 0) return;
    // Opaque text replaces its whole cell: ink where the glyph has ink,
    // the other colour elsewhere; other rules draw the ink only.
    const bool opaque = state_.rule == kRuleOpaqueText;
    // Opaque blanks of a font whose blank has no ink paint their cells in
    // the other colour, which a fill does at once (the launcher wipes each
    // row it draws with a text of blanks).
    const uint16_t* blank = font->rows + ' ' * font->height;
    if (opaque && std::all_of(s, s + count, [](char c) { return c == ' '; }) &&
        std::all_of(blank, blank + font->height,
                    [w](uint16_t row) { return row >> (16 - w) == 0; })) {
        State other = state_;
        other.color = state_.color ? 0 : 1;
        other.rule = kRuleReplace;
        return Canvas(plane_, other)
            .Fill({x, y, x + count * w - 1, y + font->height - 1}, kFillSolid);
    }
    const RowUse use = opaque ? RowUse::kInkIsColor : RowUse::kInk;
    const uint8_t rule = opaque ? kRuleReplace : state_.rule;
    const uint16_t* glyphs[kWidth];
    for (int i = 0; i < count; ++i)
        glyphs[i] = font->rows + static_cast<uint8_t>(s[i]) * font->height;
    uint8_t bits[(kWidth + 2 * 16) / 8 + 4];
    const int bytes = (count * w + 7) / 8;
    for (int r = 0; r < font->height; ++r) {
        // The glyph rows go through a bit accumulator whose low `held` bits
        // are the ones not yet stored, the leftmost first; they are stored
        // four bytes at a time.
        uint64_t pending = 0;
        int held = 0, out = 0;
        for (int i = 0; i < count; ++i) {
            pending = pending << w | glyphs[i][r] >> (16 - w);
            held += w;
            if (held >= 32) {
                held -= 32;
                const auto word = static_cast<uint32_t>(pending >> held);
                bits[out] = static_cast<uint8_t>(word >> 24);
                bits[out + 1] = static_cast<uint8_t>(word >> 16);
                bits[out + 2] = static_cast<uint8_t>(word >> 8);
                bits[out + 3] = static_cast<uint8_t>(word);
                out += 4;
            }
        }
        for (; held > 0; held -= 8)
            bits[out++] =
                static_cast<uint8_t>(held >= 8 ? pending >> (held - 8) : pending << (8 - held));
        PutRow(y + r, x, x + count * w - 1, bits, bytes, x, use, rule);
    }
}

bool Canvas::GetImage(int x1, int y1, int x2, int y2, uint8_t* out) const {
    if (x1 > x2 || y1 > y2 || x2 - x1 >= 0x7FFF || y2 - y1 >= 0x7FFF) return false;
    const ImageHeader h{1, 1, static_cast<int16_t>(x2 - x1 + 1), static_cast<int16_t>(y2 - y1 + 1)};
    std::memcpy(out, &h, sizeof h);
    const int width = x2 - x1 + 1, stride = ImageRowBytes(width);
    // The bits past the width in the last byte of a row are 0.
    const uint8_t last = static_cast<uint8_t>(0xFF << (8 * stride - width));
    // Output byte j holds the plane's pixels from x1 + 8j on: plane bytes
    // k + j and k + j + 1 moved by shift, 0 off the plane.
    const int k = x1 >> 3, shift = x1 & 7;
    uint8_t line[kRowBytes + 2] = {}; // line[i + 1] is plane byte i
    uint8_t* row = out + sizeof h;
    for (int y = y1; y <= y2; ++y, row += stride) {
        if (y < 0 || y >= kHeight) {
            std::memset(row, 0, stride);
            continue;
        }
        std::memcpy(line + 1, plane_.rows[y], kRowBytes);
        for (int j = 0; j < stride; ++j) {
            const int i = k + j;
            const unsigned here = i >= -1 && i < kRowBytes + 1 ? line[i + 1] : 0;
            const unsigned next = i >= -2 && i < kRowBytes ? line[i + 2] : 0;
            row[j] = static_cast<uint8_t>(((here << 8 | next) << shift) >> 8);
        }
        row[stride - 1] &= last;
    }
    return true;
}

void Canvas::PutImage(int x, int y, uint8_t rule, const uint8_t* image) {
    ImageHeader h;
    std::memcpy(&h, image, sizeof h);
    if (h.width <= 0 || h.depth <= 0) return;
    const int stride = ImageRowBytes(h.width);
    const uint8_t* row = image + sizeof h;
    // Only the part that can show is visited.
    const Box c = Intersect({x, y, x + h.width - 1, y + h.depth - 1}, clip_);
    if (c.Empty()) return;
    const int first = c.x1 >> 3;
    if ((c.x2 >> 3) - first < 8 && first + 8 <= kRowBytes) {
        // A narrow image (an icon, a menu's arrow): each row is one word of
        // eight plane bytes, from source bytes k..k+8 moved by r bits. Plane
        // pixel first * 8 shows source pixel first * 8 - x, at least -7.
        const int o = first * 8 - x, k = o >> 3, r = o & 7;
        const int lo = std::max(0, -k), hi = std::min(9, stride - k);
        const uint64_t mask =
            (~uint64_t{0} >> (c.x1 & 7)) & (~uint64_t{0} << (63 - (c.x2 - first * 8)));
        WithRule(rule, [&](auto op) {
            for (int py = c.y1; py <= c.y2; ++py) {
                const uint8_t* src = row + (py - y) * stride + k;
                uint64_t ahead = 0, next = 0;
                for (int j = lo; j < std::min(hi, 8); ++j)
                    ahead |= uint64_t{src[j]} << (56 - 8 * j);
                if (hi > 8) next = src[8];
                uint64_t word = LoadWord(plane_.rows[py] + first);
                op.Apply(word, mask, ahead << r | next >> (8 - r));
                StoreWord(plane_.rows[py] + first, word);
            }
        });
        return;
    }
    for (int py = c.y1; py <= c.y2; ++py)
        PutRow(py, c.x1, c.x2, row + (py - y) * stride, stride, x, RowUse::kValues, rule);
}

void Canvas::Scroll(uint8_t direction, int distance, bool color, int x1, int y1, int x2, int y2) {
    const Box r = Intersect(Span(x1, y1, x2, y2), clip_);
    if (r.Empty() || distance <= 0) return;
    // Each pixel takes the one `distance` away against the direction of the
    // move, or the fill colour where that lies outside the rectangle.
    int fx = 0, fy = 0;
    switch (direction) {
    case kScrollLeft: fx = distance; break;
    case kScrollRight: fx = -distance; break;
    case kScrollUp: fy = distance; break;
    case kScrollDown: fy = -distance; break;
    default: return;
    }
    auto inside = [&](int x, int y) { return x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y2; };
    auto move = [&](int x, int y) {
        Set(x, y, inside(x + fx, y + fy) ? Get(x + fx, y + fy) : color);
    };
    // Visit in the order that reads every source before it is overwritten.
    for (int i = 0; i <= r.y2 - r.y1; ++i) {
        const int y = fy >= 0 ? r.y1 + i : r.y2 - i;
        for (int j = 0; j <= r.x2 - r.x1; ++j)
            move(fx >= 0 ? r.x1 + j : r.x2 - j, y);
    }
}

} // namespace gfx
