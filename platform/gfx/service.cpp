#include "platform/gfx/service.h"

#include "platform/gfx/fonts.h"
#include "platform/gfx/raster.h"
#include "platform/machine/graphics.h"

#include <cstring>

namespace gfx {
namespace {

int16_t S(uint16_t reg) {
    return static_cast<int16_t>(reg);
}

void SetClip(State& st, const pc::Regs& r) {
    const Box b = Span(S(r.cx), S(r.dx), S(r.si), S(r.di));
    st.clip_x1 = static_cast<int16_t>(b.x1);
    st.clip_y1 = static_cast<int16_t>(b.y1);
    st.clip_x2 = static_cast<int16_t>(b.x2);
    st.clip_y2 = static_cast<int16_t>(b.y2);
}

void MoveTo(State& st, const pc::Regs& r) {
    st.x = S(r.cx);
    st.y = S(r.dx);
}

void FontAddress(pc::Regs& r) {
    const Font* f = FindFont(r.cx);
    r.dx = f ? f->segment : 0;
    r.ax = f ? kFontOffset : 0;
}

} // namespace

void ResetState(State& state) {
    std::memset(&state, 0, sizeof state);
    state.color = 1;
    state.line_type = 0xFFFF;
    state.clip_x2 = kWidth - 1;
    state.clip_y2 = kHeight - 1;
    state.font = kDefaultFont;
}

void Service(Plane& plane, State& st, pc::Regs& r) {
    Canvas canvas(plane, st);
    const uint8_t al = pc::Lo(r.ax);
    auto* buffer = static_cast<uint8_t*>(r.esdi);
    switch (pc::Hi(r.ax)) {
    case graphics::kMask:
        if (buffer) std::memcpy(st.mask, buffer, sizeof st.mask);
        break;
    case graphics::kClip: SetClip(st, r); break;
    case graphics::kRectangle:
        if (al <= kFillPattern) {
            canvas.Rectangle(st.x, st.y, S(r.cx), S(r.dx), al);
            MoveTo(st, r);
        }
        break;
    case graphics::kLine:
        canvas.Line(st.x, st.y, S(r.cx), S(r.dx));
        MoveTo(st, r);
        break;
    case graphics::kPoint: canvas.Point(S(r.cx), S(r.dx)); break;
    case graphics::kMoveTo: MoveTo(st, r); break;
    case graphics::kColour: st.color = al & 1; break;
    case graphics::kRule:
        if (KnownRule(al)) st.rule = al;
        break;
    case graphics::kLineType: st.line_type = r.cx; break;
    case graphics::kGetImage:
        if (buffer) canvas.GetImage(S(r.cx), S(r.dx), S(r.si), S(r.bp), buffer);
        break;
    case graphics::kPutImage:
        if (buffer && KnownRule(al)) canvas.PutImage(S(r.cx), S(r.dx), al, buffer);
        break;
    case graphics::kText:
        if (buffer) canvas.Text(S(r.cx), S(r.dx), reinterpret_cast<const char*>(buffer));
        break;
    case graphics::kFontAddress: FontAddress(r); break;
    case graphics::kSelectFont:
        if (const Font* f = FontAt(r.es, r.di)) st.font = f->id;
        break;
    case graphics::kScroll: canvas.Scroll(al, r.di, r.si & 1, st.x, st.y, S(r.cx), S(r.dx)); break;
    default: break;
    }
}

} // namespace gfx
