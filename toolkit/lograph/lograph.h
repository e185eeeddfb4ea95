// Graphics primitives over the palmtop graphics services (interrupt 5Fh):
// mode switches, the drawing state and its record, points, text, clipping,
// the compound-operation bracket, and copying screen areas to and from
// images.
#pragma once

#include <cstdint>

// Font ids: (character width << 8) | character height.
inline constexpr uint16_t FONT_SMALL = 0x0808;
inline constexpr uint16_t FONT_NORMAL = 0x0A0B;
inline constexpr uint16_t FONT_LARGE = 0x100C;

// The recorded drawing state.
struct SAVEDSTATE {
    int16_t sh_xpos, sh_ypos;
    int16_t sh_font;
    int16_t sh_rule;
    int16_t sh_color;
    uint16_t sh_Ltype;
    uint8_t sh_mask[8];
};

// The state last set through the setters below.
extern SAVEDSTATE PalState;
// Nesting depth of compound drawing operations.
extern int16_t PalStateSaved;

int GraphMode();
int TextMode();

void SetPos(int x, int y);
void SetColor(int Color);
void SetRule(int Rule);
void SetLineType(uint16_t LineType);
void SetMask(const uint8_t* Mask);
void SelectFont(int Size);
void SetClip(int x1, int y1, int x2, int y2);

void PlotDot(int x, int y);
void WriteText(int x, int y, const char* Str);

void SaveState(SAVEDSTATE* pState);
void RestoreState(const SAVEDSTATE* pState);

// The compound-operation bracket: drawing between the two runs with the
// services' state as it comes; when the outermost operation ends, the
// recorded state is sent to the services again.
void BeginCompound();
void EndCompound();

// The bracket for one scope.
struct CompoundOp {
    CompoundOp() { BeginCompound(); }
    ~CompoundOp() { EndCompound(); }
    CompoundOp(const CompoundOp&) = delete;
    CompoundOp& operator=(const CompoundOp&) = delete;
};

// A monochrome image: this header, then Depth rows of (Width + 7) / 8
// bytes, the leftmost pixel in the top bit of a row's first byte.
struct IMGHDR {
    int16_t Planes;
    int16_t Bits;
    int16_t Width;
    int16_t Depth;
};
static_assert(sizeof(IMGHDR) == 8);

// The screen rectangle as an image, in Bitmap or, when it is null, in a new
// block from PalMalloc (null when none can be had).
IMGHDR* GetImg(int x1, int y1, int x2, int y2, IMGHDR* Bitmap);
// Draws the image with its top left pixel at (x, y), combined by Rule.
void PutImg(int x, int y, int Rule, const IMGHDR* Bitmap);
