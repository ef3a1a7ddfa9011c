// Terrain image codes: a 16-bit code, low byte first, numbering the images in
// pages of 250. The page is kept to one byte, so codes from 64000 wrap to
// pages 0 to 6; a code with either byte 255 holds no image.
#pragma once

#include <cstdint>

namespace rutmire::mapfile {

struct ImageCode {
    uint8_t low = 0;
    uint8_t high = 0;

    constexpr uint16_t value() const { return static_cast<uint16_t>(low | (high << 8)); }
    friend constexpr bool operator==(ImageCode, ImageCode) = default;
};

// The written form of "no image": 255 in both bytes.
constexpr ImageCode NoImage{255, 255};

// A code holds no image when either of its bytes is 255 (0x00FF, 0x01FF, ...
// and 0xFF00 to 0xFFFF all count).
constexpr bool isNoImage(ImageCode code) { return code.low == 255 || code.high == 255; }

// code div 250, reduced to one byte; computed as (low + 6*high) + 250*high.
constexpr uint8_t ImagePage(ImageCode code)
{
    const int s = code.low + 6 * code.high;
    return static_cast<uint8_t>((s / 250 + code.high) % 256);
}

// code mod 250.
constexpr int ImageIndex(ImageCode code) { return (code.low + 6 * code.high) % 250; }

// The code of image `index` (0..249) on `page` (0..255): 250*page + index,
// kept to 16 bits.
constexpr ImageCode makeImageCode(int page, int index)
{
    int a = index - 6 * page;
    int high = page;
    while (a < 0) {
        a += 256;
        high -= 1;
    }
    return ImageCode{static_cast<uint8_t>(a), static_cast<uint8_t>(high)};
}

// One image code per hex at bytes 2i and 2i+1: section types 2 to 7.
class ImageLayer {
public:
    explicit ImageLayer(uint8_t* payload) : m_bytes(payload) {}

    ImageCode code(int hex) const { return ImageCode{m_bytes[2 * hex], m_bytes[2 * hex + 1]}; }
    void setCode(int hex, ImageCode code)
    {
        m_bytes[2 * hex] = code.low;
        m_bytes[2 * hex + 1] = code.high;
    }
    bool hasImage(int hex) const { return !isNoImage(code(hex)); }
    uint8_t page(int hex) const { return ImagePage(code(hex)); }
    int index(int hex) const { return ImageIndex(code(hex)); }
    void setNoImage(int hex) { setCode(hex, NoImage); }

private:
    uint8_t* m_bytes;
};

} // namespace rutmire::mapfile
