// The System Manager's clipboard shared with the host's: the palmtop's text
// representation "TEXT" (code page 437, CR LF) against the host's UTF-8.
// It talks to the System Manager through its service entry, as a palmtop
// program would, so it waits its turn while a program has the clipboard
// open. Needs machine::Current() to be the image it bridges.
#pragma once

#include "platform/machine/image.h"

#include <cstdint>
#include <optional>
#include <string>

namespace front {

class ClipboardBridge {
  public:
    explicit ClipboardBridge(machine::Image& image);

    // The text the palmtop put on its clipboard since the last look, for
    // the host; nothing when it is unchanged, busy or holds no text.
    std::optional<std::string> TakePalmtopText();

    // Makes host text the palmtop's clipboard contents, unless the palmtop
    // already holds it. A single line loses its line end, so it pastes into
    // a one-line field as the line. While a program has the clipboard open
    // nothing changes, and the next offer tries again.
    void OfferHostText(const std::string& utf8);

  private:
    machine::Image& image_;
    uint32_t seen_serial_;
    std::string exchanged_; // the text last moved either way, code page 437
};

} // namespace front
