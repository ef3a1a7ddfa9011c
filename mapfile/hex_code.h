// Section type 29: one unsigned hex code byte per hex, in hex index order.
#pragma once

#include <cstdint>

namespace rutmire::mapfile {

class HexCodeLayer {
public:
    explicit HexCodeLayer(uint8_t* payload) : m_bytes(payload) {}
    uint8_t code(int hex) const { return m_bytes[hex]; }
    void setCode(int hex, uint8_t value) { m_bytes[hex] = value; }

private:
    uint8_t* m_bytes;
};

} // namespace rutmire::mapfile
