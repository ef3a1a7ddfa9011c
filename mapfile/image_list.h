// Section type 28: a 14-byte image list per hex. Byte 0 is the number of
// entries in use; entry k (1..6) is an image code at bytes 2k and 2k+1.
#pragma once

#include <algorithm>
#include <cstdint>

#include "image_code.h"
#include "section_types.h"

namespace rutmire::mapfile {

constexpr int ImageListMaxEntries = 6;

class ImageListRecord {
public:
    explicit ImageListRecord(const uint8_t* bytes) : m_bytes(bytes) {}

    // The count as stored; may exceed 6 in a damaged map.
    int storedCount() const { return m_bytes[0]; }
    // The entries that may be read: a count above 6 reads no further than
    // entry 6 of its own record.
    int usableCount() const { return std::min<int>(m_bytes[0], ImageListMaxEntries); }
    // k = 1..6
    ImageCode entry(int k) const { return ImageCode{m_bytes[2 * k], m_bytes[2 * k + 1]}; }

private:
    const uint8_t* m_bytes;
};

class ImageListLayer {
public:
    explicit ImageListLayer(const uint8_t* payload) : m_bytes(payload) {}
    ImageListRecord record(int hex) const { return ImageListRecord(m_bytes + ImageListRecordBytes * hex); }

private:
    const uint8_t* m_bytes;
};

} // namespace rutmire::mapfile
