/*
 * Creates and owns the two GDI fonts for one density; a move leaves null handles behind, so each
 * font is deleted by one owner.
 */
#include "design_fonts.h"

#include <utility>

#include "window/win32/dpi_scale.h"

namespace rutmire::window::win32 {

namespace {

constexpr const wchar_t* FontFace = L"Arial";
constexpr int FontPixelHeight = 13;

HFONT createFont(int dpi, bool bold)
{
    // A negative height asks for the character height rather than the cell height; at 144 dpi, 13
    // scales to 20 and is passed as -20.
    return CreateFontW(-scaled(FontPixelHeight, dpi), 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                       ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                       DEFAULT_PITCH | FF_SWISS, FontFace);
}

} // namespace

DesignFonts::DesignFonts(int dpi) : m_regular(createFont(dpi, false)), m_bold(createFont(dpi, true)) {}

DesignFonts::~DesignFonts() { release(); }

DesignFonts::DesignFonts(DesignFonts&& other) noexcept
    : m_regular(std::exchange(other.m_regular, nullptr))
    , m_bold(std::exchange(other.m_bold, nullptr))
{}

DesignFonts& DesignFonts::operator=(DesignFonts&& other) noexcept
{
    if (this != &other) {
        release();
        m_regular = std::exchange(other.m_regular, nullptr);
        m_bold = std::exchange(other.m_bold, nullptr);
    }
    return *this;
}

// The members keep their old values, so new ones or the object's end must follow.
void DesignFonts::release()
{
    if (m_regular)
        DeleteObject(m_regular);
    if (m_bold)
        DeleteObject(m_bold);
}

} // namespace rutmire::window::win32
