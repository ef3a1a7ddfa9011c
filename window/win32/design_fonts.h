// The window's fonts: the design's face, Arial with a character height of
// 13 pixels at 96 pixels per inch, scaled to the screen's density, in the
// regular weight and in bold (for the browse buttons' "...").
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace rutmire::window::win32 {

class DesignFonts {
public:
    DesignFonts() = default;
    explicit DesignFonts(int dpi);
    ~DesignFonts();
    DesignFonts(DesignFonts&& other) noexcept;
    // The fonts held before are released once the new ones are held, so
    // that controls may be handed the new ones first.
    DesignFonts& operator=(DesignFonts&& other) noexcept;

    HFONT regular() const { return m_regular; }
    HFONT bold() const { return m_bold; }

private:
    void release();

    HFONT m_regular = nullptr;
    HFONT m_bold = nullptr;
};

} // namespace rutmire::window::win32
