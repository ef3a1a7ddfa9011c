/*
 * Holds a run's written map whole, plus the old bytes of just the entries that changed. Each
 * per-hex section arrives twice, first as read and then as written: the first call fills
 * m_written, and the second overwrites the differing entries there after saving the old ones in
 * m_replaced. m_seen enforces that order per section type. readMap goes the other way, laying the
 * saved entries over a copy of the written map.
 */
#include "edited_map.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>

namespace rutmire::changes {

namespace {

// Rounded up, so 130 hexes would take (130 + 63) / 64 = 3 words.
constexpr size_t HexWords = (static_cast<size_t>(hexgrid::HexCount) + 63) / 64;

// Keeps in `replaced` each entry of `kept` (Size bytes a hex) that differs
// from `written`, and writes `written` over it. The differing hexes are found
// first, a word of the bitmap at a time, so that the list of entries is made
// once at its size and only those hexes are visited again.
template <size_t Size>
void replaceEntries(uint8_t* kept, const uint8_t* written, EditedMap::ReplacedEntries& replaced)
{
    constexpr auto hexes = static_cast<size_t>(hexgrid::HexCount);
    replaced.hexes.resize(HexWords);
    size_t differing = 0;
    for (size_t word = 0; word < HexWords; ++word) {
        const size_t first = 64 * word;
        // The last word may cover fewer than 64 hexes; its spare bits stay 0, so the second pass
        // never goes beyond the map.
        const size_t end = std::min(first + 64, hexes);
        uint64_t bits = 0;
        for (size_t hex = first; hex < end; ++hex)
            bits |= uint64_t{std::memcmp(kept + Size * hex, written + Size * hex, Size) != 0} << (hex - first);
        replaced.hexes[word] = bits;
        differing += static_cast<size_t>(std::popcount(bits));
    }
    replaced.entries.resize(Size * differing);
    uint8_t* next = replaced.entries.data();
    for (size_t word = 0; word < HexWords; ++word) {
        // Takes the lowest set bit and clears it, so entries are saved in rising hex order, which
        // readers of the list rely on. In word 1, bits 3 and 5 give hexes 67 and 69.
        for (uint64_t bits = replaced.hexes[word]; bits != 0; bits &= bits - 1) {
            const size_t hex = 64 * word + static_cast<size_t>(std::countr_zero(bits));
            // The old entry must be saved before the second copy overwrites it.
            std::memcpy(next, kept + Size * hex, Size);
            next += Size;
            std::memcpy(kept + Size * hex, written + Size * hex, Size);
        }
    }
}

} // namespace

void EditedMap::sectionRead(int32_t sectionType, std::span<const uint8_t> payload)
{
    if (!isPerHexSectionType(sectionType))
        return;
    const size_t i = MapLayers::slot(sectionType);
    if (m_seen[i] != Seen::No)
        return;
    m_seen[i] = Seen::Read;
    m_written.takeSection(sectionType, payload);
}

void EditedMap::sectionWritten(int32_t sectionType, std::span<const uint8_t> payload)
{
    if (!isPerHexSectionType(sectionType))
        return;
    const size_t i = MapLayers::slot(sectionType);
    // Without a section read first there are no old bytes to compare with, and a second written
    // section of the type is ignored.
    if (m_seen[i] != Seen::Read)
        return;
    m_seen[i] = Seen::Written;
    const size_t size = MapLayers::layoutSize(sectionType);
    // At this point the layer still holds the bytes as read; it is edited in place.
    uint8_t* const kept = m_written.m_layers[i].get();
    // A section shorter than its layout is kept as MapLayers keeps it.
    MapLayers padded;
    // `payload` then points into `padded`, which is therefore declared outside this block to
    // outlive it.
    if (payload.size() < size) {
        padded.takeSection(sectionType, payload);
        payload = padded.layer(sectionType);
    }
    const uint8_t* const written = payload.data();
    // The replaced list stays empty, which means that no entry differs.
    if (std::memcmp(kept, written, size) == 0)
        return;
    switch (entryBytes(sectionType)) {
    case 1: replaceEntries<1>(kept, written, m_replaced[i]); break;
    case 2: replaceEntries<2>(kept, written, m_replaced[i]); break;
    case 14: replaceEntries<14>(kept, written, m_replaced[i]); break;
    case 20: replaceEntries<20>(kept, written, m_replaced[i]); break;
    default: assert(!"a per-hex layout of another size");
    }
}

void EditedMap::clear()
{
    m_written.clear();
    for (ReplacedEntries& replaced : m_replaced) {
        replaced.hexes.clear();
        replaced.entries.clear();
    }
    m_seen.fill(Seen::No);
}

MapLayers EditedMap::takeWrittenMap()
{
    // The clear after the move also resets m_seen and the replaced lists, so the next run's
    // sections are accepted.
    MapLayers map = std::move(m_written);
    clear();
    return map;
}

MapLayers EditedMap::readMap() const
{
    MapLayers map;
    for (size_t i = 0; i < PerHexSectionTypes.size(); ++i) {
        const int32_t type = PerHexSectionTypes[i];
        if (!m_written.hasSection(type))
            continue;
        const std::span<const uint8_t> written = m_written.layer(type);
        std::vector<uint8_t> bytes(written.begin(), written.end());
        const ReplacedEntries& replaced = m_replaced[i];
        const auto size = static_cast<size_t>(entryBytes(type));
        // Counts saved entries, not hexes: it moves on only at a replaced hex. With 2-byte entries
        // and hexes 67 and 69 replaced, saved bytes 0-1 go to offset 134 and bytes 2-3 to offset
        // 138.
        size_t next = 0;
        for (hexgrid::HexIndex hex = 0; hex < hexgrid::HexCount; ++hex)
            if (replaced.replaced(hex))
                std::copy_n(replaced.entries.begin() + static_cast<std::ptrdiff_t>(size * next++), size,
                            bytes.begin() + static_cast<std::ptrdiff_t>(size * static_cast<size_t>(hex)));
        map.takeSection(type, bytes);
    }
    return map;
}

const EditedMap::ReplacedEntries& EditedMap::replaced(int32_t sectionType) const
{
    return m_replaced[MapLayers::slot(sectionType)];
}

} // namespace rutmire::changes
