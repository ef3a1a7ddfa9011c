// The map file container: unpacking, writing sections back, the end rule and
// damaged files. Fixtures are built byte by byte here, since these tests are
// about exact bytes.
#include "mapfile/container.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <numeric>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

namespace rutmire::mapfile {
namespace {

using Bytes = std::vector<uint8_t>;

// The parentheses matter: they pick the constructor that fills with count copies, while braces
// would pick the one that takes a list of elements.
Bytes repeated(size_t count, uint8_t value) { return Bytes(count, value); }

// Joins the parts in the order given; an empty part adds nothing. The callers use it to put
// expected files together from a file header and separate sections.
Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// A map file put together byte by byte: a recognisable 20-byte file header,
// then whatever sections and loose bytes a test asks for.
class MapBytes {
public:
    // The header bytes run from 0xA0 to 0xB3, all different, so a pass that dropped, shifted or
    // repeated one of them would not compare equal.
    MapBytes()
    {
        for (int i = 0; i < FileHeaderSize; ++i)
            m_bytes.push_back(static_cast<uint8_t>(0xA0 + i));
    }

    // A section whose header tells the truth about its stored bytes.
    MapBytes& section(int32_t type, uint32_t packingFlag, const Bytes& stored)
    {
        // The claimed length is taken from the stored bytes as given, that is, the packed size
        // when bit 0 of the flag is set, not the size after unpacking.
        return sectionClaiming(type, static_cast<int32_t>(stored.size()), packingFlag, stored);
    }

    // A section header claiming `storedLength`, followed by `stored` (which
    // may be shorter or longer than the claim).
    MapBytes& sectionClaiming(int32_t type, int32_t storedLength, uint32_t packingFlag, const Bytes& stored)
    {
        // A header is three 4-byte fields: the type at byte 0, the stored length at byte 4 and the
        // packing word at byte 8. The tests rely on this 12-byte size for their offsets.
        uint8_t header[SectionHeaderSize];
        writeInt32(header, type);
        writeInt32(header + 4, storedLength);
        writeInt32(header + 8, static_cast<int32_t>(packingFlag));
        m_bytes.insert(m_bytes.end(), header, header + SectionHeaderSize);
        return loose(stored);
    }

    // Adds bytes with no header in front of them. It serves both as the tail of sectionClaiming
    // and as the way to put stray bytes at the end of a file.
    MapBytes& loose(const Bytes& bytes)
    {
        m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
        // Returning the object itself lets calls be chained. On a temporary, the result is good
        // only until the end of the full expression, so callers copy it or use it at once.
        return *this;
    }

    // Until more is added, this is also the offset at which the next section's header will start.
    int64_t size() const { return static_cast<int64_t>(m_bytes.size()); }
    const Bytes& bytes() const { return m_bytes; }

private:
    Bytes m_bytes;
};

std::string asString(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }
Bytes asBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Holds copies of what the buffers contained for one section. Pointers into the buffers would not
// do, because the next section is read into the same memory.
struct SectionSeen {
    SectionHeader header;
    int number = 0;
    int64_t offset = 0;
    Bytes raw;
    Bytes payload;
};

// Decides per section whether the "task" changed it; it may edit the payload.
using TaskStep = std::function<bool(const SectionHeader&, SectionBuffers&)>;

// One rewrite pass as a run makes it: the file header is copied, then while
// MoreSections holds, each section is read, offered to the task and written.
Bytes rewrite(const Bytes& input, const TaskStep& task = {}, std::vector<SectionSeen>* seen = nullptr)
{
    // The whole file is held in memory streams, opened as binary so that no byte is treated as
    // text. Errors raised while reading pass straight through to the caller, which then gets no
    // output at all.
    std::istringstream in(asString(input), std::ios::binary);
    std::ostringstream out(std::ios::binary);
    SectionBuffers buffers;
    MapReader reader(in);
    // The raw buffer doubles as room for the file header, so the header must be written out before
    // the first section is read over it.
    reader.readFileHeader(buffers.raw());
    out.write(reinterpret_cast<const char*>(buffers.raw()), FileHeaderSize);
    while (MoreSections(reader)) {
        const SectionHeader header = reader.readSectionHeader();
        ReadSectionPayload(reader, header, buffers);
        // The record is taken before the task runs, so it shows the section as read and not as
        // edited.
        if (seen) {
            SectionSeen s;
            s.header = header;
            s.number = reader.sectionNumber();
            s.offset = reader.sectionOffset();
            // The two buffers have different lengths for a packed section: raw holds storedLength
            // bytes, payload holds payloadLength bytes after unpacking.
            s.raw.assign(buffers.raw(), buffers.raw() + header.storedLength);
            s.payload.assign(buffers.payload(), buffers.payload() + buffers.payloadLength);
            seen->push_back(std::move(s));
        }
        // An empty task has to be tested for first, since calling an empty std::function throws.
        // Without a task each section counts as unchanged.
        const bool changed = task ? task(header, buffers) : false;
        WriteSection(out, header, changed, buffers);
    }
    return asBytes(out.str());
}

// Builds the section through MapBytes and then cuts off the 20-byte file header, so expected bytes
// and input bytes come from the same header code. The claimed length may differ from the stored
// bytes, as the damaged cases need.
Bytes sectionBytes(int32_t type, int32_t storedLength, uint32_t packingFlag, const Bytes& stored)
{
    MapBytes m;
    m.sectionClaiming(type, storedLength, packingFlag, stored);
    return Bytes(m.bytes().begin() + FileHeaderSize, m.bytes().end());
}

// ---------------------------------------------------------------------------
// Unpacking

struct UnpackCase {
    const char* name;
    Bytes packed;
    Bytes unpacked;
};

// Each group starts with a control byte. With bit 7 set, the low seven bits say how often the one
// following value is repeated; with bit 7 clear, they say how many bytes follow as they are. For
// example, 02 01 02 84 FF gives 01 02 and then FF four times. Seven bits reach only 127, and a
// count of 0 means 256.
std::vector<UnpackCase> unpackCases()
{
    Bytes literal256(256);
    // Counting from 0 to 255 makes each byte of the long literal different, so a skipped, doubled
    // or shifted byte shows up in the comparison.
    std::iota(literal256.begin(), literal256.end(), uint8_t{0});
    return {
        {"literal of three", {0x03, 0x41, 0x42, 0x43}, {0x41, 0x42, 0x43}},
        {"repeat of three", {0x83, 0x5A}, {0x5A, 0x5A, 0x5A}},
        {"repeat of one", {0x81, 0x5A}, {0x5A}},
        {"literal then repeat", {0x02, 0x01, 0x02, 0x84, 0xFF}, {0x01, 0x02, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"repeat count 0 stands for 256", {0x80, 0x5A}, repeated(256, 0x5A)},
        {"literal count 0 stands for 256", concat({{0x00}, literal256}), literal256},
        {"literal of 127 and repeat of 127", concat({{0x7F}, repeated(127, 0x11), {0xFF, 0x22}}),
         concat({repeated(127, 0x11), repeated(127, 0x22)})},
    };
}

TEST(UnpackRunsTest, DecodesEveryKindOfGroupFromPlainMemory)
{
    for (const UnpackCase& c : unpackCases()) {
        SCOPED_TRACE(c.name);
        // Exactly as much room as the result needs: anything more written or
        // read would land outside these vectors.
        Bytes out(c.unpacked.size());
        std::string fault;
        // The capacity passed equals the expected length, so this also checks that filling the
        // room to its last byte is allowed and leaves the fault text empty.
        const int32_t produced = UnpackRuns(c.packed.data(), static_cast<int32_t>(c.packed.size()), out.data(),
                                            static_cast<int32_t>(out.size()), &fault);
        EXPECT_EQ(produced, static_cast<int32_t>(c.unpacked.size()));
        EXPECT_EQ(out, c.unpacked);
        EXPECT_EQ(fault, "");
    }
}

// The same cases go through the whole container here: the section reader has to take the packed
// form from the stream and keep it next to the unpacked one.
TEST(UnpackRunsTest, PackedSectionLeavesStoredBytesRawAndPayloadUnpacked)
{
    for (const UnpackCase& c : unpackCases()) {
        SCOPED_TRACE(c.name);
        std::vector<SectionSeen> seen;
        rewrite(MapBytes().section(8, 1, c.packed).bytes(), {}, &seen);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].raw, c.packed);
        EXPECT_EQ(seen[0].payload, c.unpacked);
    }
}

TEST(UnpackRunsTest, OnlyBitZeroOfThePackingWordMeansPacked)
{
    // Read as packed, these two bytes mean three times 5A; read as stored, they are just
    // themselves. The two readings differ in length and content, so the payload shows which one
    // was chosen.
    const Bytes stored{0x83, 0x5A};
    struct Case {
        uint32_t flag;
        Bytes payload;
    } cases[] = {
        {0, stored},           {1, {0x5A, 0x5A, 0x5A}},           {2, stored}, {3, {0x5A, 0x5A, 0x5A}},
        {0xFFFFFFFEu, stored}, {0xFFFFFFFFu, {0x5A, 0x5A, 0x5A}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "packing flag " << c.flag);
        std::vector<SectionSeen> seen;
        rewrite(MapBytes().section(5, c.flag, stored).bytes(), {}, &seen);
        ASSERT_EQ(seen.size(), 1u);
        // The whole packing word must survive reading, not just bit 0, because an unchanged
        // section is written back with the word it came with.
        EXPECT_EQ(seen[0].header.packingFlag, c.flag);
        EXPECT_EQ(seen[0].payload, c.payload);
        EXPECT_EQ(seen[0].raw, stored);
    }
}

TEST(UnpackRunsTest, UnpackedSectionFillsBothBuffersAlike)
{
    const Bytes stored{1, 2, 3, 4, 5, 6, 7};
    std::istringstream in(asString(MapBytes().section(2, 0, stored).bytes()), std::ios::binary);
    SectionBuffers buffers;
    // Leftovers of an earlier, longer section stay beyond the payload length.
    std::fill_n(buffers.payload(), 16, uint8_t{0xEE});
    MapReader reader(in);
    reader.readFileHeader(buffers.raw());
    ReadSectionPayload(reader, reader.readSectionHeader(), buffers);
    EXPECT_EQ(buffers.payloadLength, 7);
    EXPECT_EQ(Bytes(buffers.payload(), buffers.payload() + 7), stored);
    EXPECT_EQ(Bytes(buffers.raw(), buffers.raw() + 7), stored);
    // Byte 7 is the first one past the payload and still holds the filler. Code that uses the
    // payload must therefore stop at payloadLength and not expect zeros after it.
    EXPECT_EQ(buffers.payload()[7], 0xEE);
}

// ---------------------------------------------------------------------------
// Writing sections back

TEST(WriteSectionTest, UnchangedSectionsAreCopiedByteForByte)
{
    // The sections mix packed and unpacked contents, extra bits in the packing word, a negative
    // type and an empty section. The empty one has bit 0 clear, which matters: a packed section
    // with stored length 0 is an error. Initialising map by value copies the chain's result before
    // the temporary ends.
    const MapBytes map = MapBytes()
                             .section(2, 1, {0x02, 0x01, 0x02, 0x84, 0xFF})
                             .section(8, 0, {9, 8, 7, 6, 5})
                             .section(99, 2, {0x83, 0x5A})
                             .section(29, 1, {0x80, 0x00, 0x80, 0x01})
                             .section(-4, 0x12345670u, {})
                             .section(37, 0xFFFFFFFFu, {0x81, 0x07});
    EXPECT_EQ(rewrite(map.bytes()), map.bytes());
}

TEST(WriteSectionTest, ChangedSectionIsWrittenUnpackedWithPackingWordZero)
{
    // The edit inverts the first payload byte, so 41 becomes BE, 10 becomes EF and 83 becomes 7C.
    // In the last case 83 is plain data, since bit 0 of the flag is clear, and it is not expanded.
    struct Case {
        const char* name;
        uint32_t flag;
        Bytes stored;
        Bytes written; // payload after the task's edit
    } cases[] = {
        // Stored length 5, unpacked length 3.
        {"packed", 1, {0x02, 0x41, 0x42, 0x81, 0x43}, {0xBE, 0x42, 0x43}},
        {"packed with other bits", 0x80000001u, {0x83, 0x10}, {0xEF, 0x10, 0x10}},
        {"not packed, flag 2", 2, {0x41, 0x42}, {0xBE, 0x42}},
        {"not packed", 0, {0x83, 0x5A}, {0x7C, 0x5A}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MapBytes map = MapBytes().section(8, c.flag, c.stored);
        const Bytes out = rewrite(map.bytes(), [](const SectionHeader&, SectionBuffers& buffers) {
            // Inverting all bits changes the byte whatever its value was, so the edit can't happen
            // to leave the section as it was.
            buffers.payload()[0] = static_cast<uint8_t>(~buffers.payload()[0]);
            return true;
        });
        // The header has to follow the new contents: in the first case the stored length goes from
        // 5 to 3 and the packing word from 1 to 0, while the type stays 8.
        const Bytes expected = concat({Bytes(map.bytes().begin(), map.bytes().begin() + FileHeaderSize),
                                       sectionBytes(8, static_cast<int32_t>(c.written.size()), 0, c.written)});
        EXPECT_EQ(out, expected);
    }
}

TEST(WriteSectionTest, ChangedFlagAloneMakesTheSectionUnpacked)
{
    // A task that writes a byte with the value it already had still marks the
    // section changed: it goes out unpacked even though nothing differs.
    const MapBytes map = MapBytes().section(7, 1, {0x84, 0x00}).section(6, 2, {0x01, 0x02});
    // The answer true is given without touching the payload, so the output depends on the flag
    // alone. The packed section grows from 2 stored bytes to 4, and the other one keeps its bytes
    // but loses its packing word 2.
    const Bytes out = rewrite(map.bytes(), [](const SectionHeader&, SectionBuffers&) { return true; });
    const Bytes expected = concat({Bytes(map.bytes().begin(), map.bytes().begin() + FileHeaderSize),
                                   sectionBytes(7, 4, 0, {0, 0, 0, 0}), sectionBytes(6, 2, 0, {0x01, 0x02})});
    EXPECT_EQ(out, expected);
}

TEST(WriteSectionTest, OnlyTheChangedSectionsLoseTheirPacking)
{
    const MapBytes map =
        MapBytes().section(2, 1, {0x83, 0x01}).section(8, 1, {0x83, 0x02}).section(29, 2, {0x83, 0x03});
    // Only type 8 is reported as changed. Its neighbours must keep their packed bytes and their
    // own packing words, 1 and 2, which shows that the decision does not carry over from one
    // section to the next.
    const Bytes out =
        rewrite(map.bytes(), [](const SectionHeader& header, SectionBuffers&) { return header.sectionType == 8; });
    const Bytes expected =
        concat({Bytes(map.bytes().begin(), map.bytes().begin() + FileHeaderSize), sectionBytes(2, 2, 1, {0x83, 0x01}),
                sectionBytes(8, 3, 0, {2, 2, 2}), sectionBytes(29, 2, 2, {0x83, 0x03})});
    EXPECT_EQ(out, expected);
}

// A stream buffer that accepts `limit` bytes and then refuses every write.
class FailingAfter : public std::streambuf {
public:
    explicit FailingAfter(size_t limit) : m_limit(limit) {}
    size_t written() const { return m_written; }

protected:
    // No put area is set up, so single characters written to the stream arrive here one by one,
    // while blocks go to xsputn. Both count towards the same limit.
    int_type overflow(int_type ch) override
    {
        // A call with eof carries no character to store, so it is answered with success and not
        // counted.
        if (traits_type::eq_int_type(ch, traits_type::eof()))
            return traits_type::not_eof(ch);
        if (m_written >= m_limit)
            return traits_type::eof();
        ++m_written;
        return ch;
    }
    std::streamsize xsputn(const char*, std::streamsize count) override
    {
        // This can't wrap below zero, because neither write path lets m_written pass m_limit.
        const auto room = static_cast<std::streamsize>(m_limit - m_written);
        const std::streamsize taken = std::min(count, room);
        m_written += static_cast<size_t>(taken);
        // Taking fewer bytes than offered is how a stream buffer reports failure for a block;
        // std::ostream::write then sets badbit.
        return taken;
    }

private:
    size_t m_limit;
    size_t m_written = 0;
};

TEST(WriteSectionTest, FailingStreamRaisesAnError)
{
    SectionBuffers buffers;
    buffers.payloadLength = 100;
    const SectionHeader header{8, 100, 0};
    // A section with 100 payload bytes takes 112 bytes in all. The limits fail it at the very
    // first byte, inside the header, just after the 12-byte header and one byte before the end.
    for (const size_t limit : {size_t{0}, size_t{5}, size_t{12}, size_t{111}}) {
        for (const bool changed : {false, true}) {
            SCOPED_TRACE(testing::Message() << "limit " << limit << (changed ? " changed" : " unchanged"));
            FailingAfter sink(limit);
            // A std::ostream throws nothing by default and only records the failure in its state,
            // so the exception expected below depends on WriteSection acting on it.
            std::ostream out(&sink);
            EXPECT_THROW(WriteSection(out, header, changed, buffers), std::ios_base::failure);
        }
    }
    // With room for exactly 112 bytes the same section must go through, which proves that the
    // failures above come from the limit and not from the section itself.
    FailingAfter sink(112);
    std::ostream out(&sink);
    EXPECT_NO_THROW(WriteSection(out, header, false, buffers));
    EXPECT_EQ(sink.written(), 112u);
}

// ---------------------------------------------------------------------------
// The end rule

TEST(EndRuleTest, UpToTenTrailingBytesAreNeitherReadNorCopied)
{
    const MapBytes sections = MapBytes().section(2, 1, {0x83, 0x01}).section(8, 0, {1, 2, 3});
    // Ten is the largest tail that is dropped. With 11 bytes left the reader tries to read another
    // section and fails, which the damaged cases below check.
    for (const size_t trailing : {0, 1, 2, 9, 10}) {
        SCOPED_TRACE(testing::Message() << trailing << " trailing bytes");
        MapBytes map = sections;
        map.loose(repeated(trailing, 0xCC));
        std::vector<SectionSeen> seen;
        EXPECT_EQ(rewrite(map.bytes(), {}, &seen), sections.bytes());
        EXPECT_EQ(seen.size(), 2u);
    }
}

TEST(EndRuleTest, TrailingBytesThatFormAWholeSectionAreASection)
{
    // Twelve bytes after the last section are a header claiming 0 stored bytes.
    const MapBytes map = MapBytes().section(2, 0, {1, 2}).section(0, 0, {});
    std::vector<SectionSeen> seen;
    EXPECT_EQ(rewrite(map.bytes(), {}, &seen), map.bytes());
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].number, 2);
    // The second header starts after the 20-byte file header, the first section's 12-byte header
    // and its 2 stored bytes: 20 + 12 + 2 = 34.
    EXPECT_EQ(seen[1].offset, 34);
}

TEST(EndRuleTest, FilesOfThirtyBytesOrFewerHoldNoSection)
{
    // The sizes run from 20 to 30 bytes, so up to 10 bytes follow the file header, and the end
    // rule stops the loop before its first turn.
    for (const size_t extra : {0, 1, 5, 10}) {
        SCOPED_TRACE(testing::Message() << "file of " << 20 + extra << " bytes");
        MapBytes map;
        // Even bytes that would make a valid header are not looked at.
        const Bytes lookalike{2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        map.loose(Bytes(lookalike.begin(), lookalike.begin() + static_cast<long>(extra)));
        std::vector<SectionSeen> seen;
        const Bytes out = rewrite(map.bytes(), {}, &seen);
        EXPECT_EQ(out, Bytes(map.bytes().begin(), map.bytes().begin() + FileHeaderSize));
        EXPECT_TRUE(seen.empty());
    }
}

// The rule is position < size - 10, worked out with signed numbers. Size 30 at position 20 gives
// 20 < 20, so no section; size 31 gives 20 < 21, so there is one. For an empty file the right side
// is -10, which an unsigned subtraction would turn into a huge number.
TEST(EndRuleTest, MoreSectionsComparesThePositionWithTheSizeLessTen)
{
    struct Case {
        size_t size;
        int64_t position;
        bool more;
    } cases[] = {
        {0, 0, false},  {10, 0, false},  {11, 0, true},   {30, 20, false},
        {31, 20, true}, {31, 21, false}, {100, 89, true}, {100, 90, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "size " << c.size << " position " << c.position);
        std::istringstream in(std::string(c.size, 'x'), std::ios::binary);
        // The stream is moved before the reader is made, so the reader must report the stream's
        // own position and not assume that it starts at 0.
        in.seekg(c.position);
        const MapReader reader(in);
        EXPECT_EQ(reader.position(), c.position);
        EXPECT_EQ(MoreSections(reader), c.more);
    }
}

TEST(EndRuleTest, SectionsAreNumberedFromOneWithTheirHeaderOffsets)
{
    const MapBytes map = MapBytes().section(2, 0, {1, 2, 3}).section(3, 1, {0x81, 0}).section(4, 0, {});
    std::vector<SectionSeen> seen;
    rewrite(map.bytes(), {}, &seen);
    ASSERT_EQ(seen.size(), 3u);
    // Each offset is the one before plus 12 and the stored length, not the unpacked one: 20 + 12 +
    // 3 = 35, then 35 + 12 + 2 = 49.
    EXPECT_EQ(seen[0].number, 1);
    EXPECT_EQ(seen[0].offset, 20);
    EXPECT_EQ(seen[1].number, 2);
    EXPECT_EQ(seen[1].offset, 35);
    EXPECT_EQ(seen[2].number, 3);
    EXPECT_EQ(seen[2].offset, 49);
}

TEST(EndRuleTest, FullBuffersAreAllowed)
{
    // 655360 bytes stored, and 655360 bytes unpacked from 2560 repeats of 256.
    Bytes packed;
    // 2560 groups of two bytes make 5120 stored bytes. The value byte is the group number cut to 8
    // bits, so neighbouring groups differ and a lost group would show.
    for (int i = 0; i < BufferSize / 256; ++i) {
        packed.push_back(0x80);
        packed.push_back(static_cast<uint8_t>(i));
    }
    const MapBytes map = MapBytes().section(8, 0, repeated(BufferSize, 0x33)).section(28, 1, packed);
    std::vector<SectionSeen> seen;
    EXPECT_EQ(rewrite(map.bytes(), {}, &seen), map.bytes());
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].payload.size(), static_cast<size_t>(BufferSize));
    ASSERT_EQ(seen[1].payload.size(), static_cast<size_t>(BufferSize));
    // The last byte comes from group 2559, whose value is 2559 % 256 = 255. It shows that
    // unpacking reached the very end of the buffer.
    EXPECT_EQ(seen[1].payload[BufferSize - 1], 2559 % 256);
}

// ---------------------------------------------------------------------------
// Damaged files

struct DamagedCase {
    const char* name;
    Bytes file;
    std::string messageStart; // "section N at offset X: "
    // A piece of text that must occur somewhere in the message, whereas messageStart has to match
    // from the first character.
    std::string fault;
};

std::vector<DamagedCase> damagedCases()
{
    // The sound section takes 12 + 4 bytes after the 20-byte file header, so damage appended by
    // after() always belongs to section 2 at offset 36.
    const Bytes good = MapBytes().section(2, 0, {1, 2, 3, 4}).bytes(); // ends at offset 36
    auto after = [&](const Bytes& more) { return concat({good, more}); };
    Bytes overfull; // 2561 repeats of 256: one group more than the buffer holds
    for (int i = 0; i <= BufferSize / 256; ++i)
        overfull.insert(overfull.end(), {0x80, 0x01});
    // Where bytes follow the damaged section, as in the cut-off groups, the file holds enough data
    // to complete the group; the error must come from the stored length and not from the end of
    // the file. The two lengths above the buffer differ: 900000 has just 20 bytes behind it, so
    // the length has to be checked before the payload is read, while 655361 has all its bytes
    // present.
    return {
        {"file ends inside a section header", after(repeated(11, 0)),
         "section 2 at offset 36: ", "ends inside the section header"},
        {"trailing stretch of 11 bytes", MapBytes().loose(repeated(11, 7)).bytes(),
         "section 1 at offset 20: ", "ends inside the section header"},
        {"file ends inside a payload", after(sectionBytes(8, 100, 0, repeated(60, 9))),
         "section 2 at offset 36: ", "ends inside the payload"},
        {"file ends inside a packed payload", after(sectionBytes(8, 100, 1, repeated(60, 0x81))),
         "section 2 at offset 36: ", "ends inside the payload"},
        {"header claiming one byte more than is left", after(sectionBytes(3, 11, 0, repeated(10, 0))),
         "section 2 at offset 36: ", "ends inside the payload"},
        {"negative stored length", after(sectionBytes(8, -1, 0, repeated(20, 0))),
         "section 2 at offset 36: ", "stored length -1 is negative"},
        {"most negative stored length", after(sectionBytes(8, INT32_MIN, 1, repeated(20, 0))),
         "section 2 at offset 36: ", "stored length -2147483648 is negative"},
        {"stored length above the buffer", after(sectionBytes(8, 900000, 0, repeated(20, 0))),
         "section 2 at offset 36: ", "stored length 900000 is more than 655360"},
        {"stored length one above the buffer", after(sectionBytes(8, BufferSize + 1, 0, repeated(BufferSize + 1, 0))),
         "section 2 at offset 36: ", "stored length 655361 is more than 655360"},
        {"unpacked length above the buffer", after(sectionBytes(8, static_cast<int32_t>(overfull.size()), 1, overfull)),
         "section 2 at offset 36: ", "unpacked length is more than 655360"},
        {"literal group reads past the stored bytes",
         after(concat({sectionBytes(8, 3, 1, {0x05, 0x41, 0x42}), sectionBytes(2, 0, 0, {})})),
         "section 2 at offset 36: ", "literal group at byte 0 reads past the stored length 3"},
        {"literal of 256 short by one",
         after(concat({sectionBytes(8, 256, 1, concat({{0x00}, repeated(255, 1)})), repeated(12, 0)})),
         "section 2 at offset 36: ", "reads past the stored length 256"},
        {"repeat group without its value byte",
         after(concat({sectionBytes(8, 3, 1, {0x01, 0x41, 0x83}), repeated(12, 0x5A)})),
         "section 2 at offset 36: ", "repeat group at byte 2 reads past the stored length 3"},
        {"packed section with stored length 0", after(concat({sectionBytes(8, 0, 1, {}), repeated(12, 0)})),
         "section 2 at offset 36: ", "stored length 0"},
    };
}

TEST(DamagedFileTest, EachFaultRaisesOneErrorNamingSectionOffsetAndFault)
{
    for (const DamagedCase& c : damagedCases()) {
        SCOPED_TRACE(c.name);
        // Counting the errors catches the case where nothing is thrown, which would otherwise pass
        // without a single check. An exception of another type is not caught here and fails the
        // test by itself.
        int errors = 0;
        try {
            rewrite(c.file);
        } catch (const MapFileError& e) {
            ++errors;
            const std::string message = e.what();
            EXPECT_EQ(message.substr(0, c.messageStart.size()), c.messageStart) << message;
            EXPECT_NE(message.find(c.fault), std::string::npos) << message;
        }
        EXPECT_EQ(errors, 1);
    }
}

// Every section of `file` read as a pass reads those it does not look into,
// each written back as stored; the error's message, or "" when none.
std::string readingStoredOnly(const Bytes& file, Bytes* out = nullptr, std::vector<int32_t>* lengths = nullptr)
{
    std::istringstream in(asString(file), std::ios::binary);
    std::ostringstream written(std::ios::binary);
    SectionBuffers buffers;
    try {
        MapReader reader(in);
        reader.readFileHeader(buffers.raw());
        written.write(reinterpret_cast<const char*>(buffers.raw()), FileHeaderSize);
        while (MoreSections(reader)) {
            const SectionHeader header = reader.readSectionHeader();
            // The length reported for a packed section is still its unpacked length, so the groups
            // have to be walked through even though the payload is not asked for.
            ReadSectionStored(reader, header, buffers);
            if (lengths)
                lengths->push_back(buffers.payloadLength);
            // The section must be passed as unchanged: a changed one is written from the unpacked
            // payload, which this way of reading does not promise.
            WriteSection(written, header, false, buffers);
        }
    } catch (const MapFileError& e) {
        return e.what();
    }
    // The output is handed over only when the whole file was read. After an error *out stays as it
    // was, while lengths keeps the entries of the sections read before it.
    if (out)
        *out = asBytes(written.str());
    return "";
}

TEST(DamagedFileTest, ASectionCheckedWithoutUnpackingFailsWithTheSameError)
{
    for (const DamagedCase& c : damagedCases()) {
        SCOPED_TRACE(c.name);
        std::string unpacking;
        try {
            rewrite(c.file);
        } catch (const MapFileError& e) {
            unpacking = e.what();
        }
        // Without this check, a damaged file that neither way of reading noticed would compare ""
        // with "" and pass.
        ASSERT_FALSE(unpacking.empty());
        EXPECT_EQ(readingStoredOnly(c.file), unpacking);
    }
}

TEST(WriteSectionTest, ASectionCopiedWithoutUnpackingIsCopiedAsStoredWithItsUnpackedLength)
{
    MapBytes map;
    for (const UnpackCase& c : unpackCases())
        map.section(7, 1, c.packed);
    // Two sections that are not packed follow the packed ones. The first looks like a repeat of
    // three but has bit 0 clear, so its length is 2 and not 3; the second is empty and has length
    // 0.
    map.section(8, 2, {0x83, 0x03}).section(29, 0, {});
    Bytes out;
    std::vector<int32_t> lengths;
    ASSERT_EQ(readingStoredOnly(map.bytes(), &out, &lengths), "");
    // Both ways of reading must produce the same file when nothing is changed.
    EXPECT_EQ(out, rewrite(map.bytes()));
    std::vector<int32_t> expected;
    for (const UnpackCase& c : unpackCases())
        expected.push_back(static_cast<int32_t>(c.unpacked.size()));
    expected.insert(expected.end(), {2, 0});
    EXPECT_EQ(lengths, expected);
}

TEST(DamagedFileTest, MessageNamesSectionOffsetAndFaultInFull)
{
    // Six sections, the first a full attribute layer, put section 7 at offset
    // 482110.
    MapBytes map;
    map.section(8, 0, repeated(480000, 0));
    for (const size_t length : {400, 400, 400, 400, 418})
        map.section(99, 0, repeated(length, 1));
    // 20 + 12 + 480000 gives 480032, and five more headers with 2018 stored bytes add 2078, which
    // makes 482110. The test stops here if the sum is off, since the message below contains this
    // number.
    ASSERT_EQ(map.size(), 482110);
    map.sectionClaiming(8, 900000, 0, repeated(100, 0));
    try {
        rewrite(map.bytes());
        FAIL() << "no error raised";
    } catch (const MapFileError& e) {
        // The full text is compared here, so any change to the wording, the numbering or the
        // punctuation of the message breaks this test.
        EXPECT_STREQ(e.what(), "section 7 at offset 482110: stored length 900000 is more than 655360");
    }
}

TEST(DamagedFileTest, FileShorterThanItsHeaderIsAnError)
{
    // 19 is one byte short of a whole file header. The message must give the number of bytes the
    // file really holds.
    for (const size_t size : {0, 1, 19}) {
        SCOPED_TRACE(testing::Message() << size << " bytes");
        std::istringstream in(std::string(size, 'h'), std::ios::binary);
        SectionBuffers buffers;
        MapReader reader(in);
        try {
            reader.readFileHeader(buffers.raw());
            FAIL() << "no error raised";
        } catch (const MapFileError& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find("file header at offset 0"), std::string::npos) << message;
            EXPECT_NE(message.find("holds " + std::to_string(size) + " bytes"), std::string::npos) << message;
        }
    }
}

TEST(DamagedFileTest, SectionsBeforeTheDamageAreWrittenFirst)
{
    // The first section ends at 20 + 12 + 2 = 34. The second claims 50 bytes and has 20, which is
    // more than the 10 the end rule ignores, so the loop does go on to read it.
    const MapBytes map = MapBytes().section(2, 1, {0x83, 0x01}).sectionClaiming(8, 50, 0, repeated(20, 0));
    std::istringstream in(asString(map.bytes()), std::ios::binary);
    std::ostringstream out(std::ios::binary);
    SectionBuffers buffers;
    MapReader reader(in);
    reader.readFileHeader(buffers.raw());
    out.write(reinterpret_cast<const char*>(buffers.raw()), FileHeaderSize);
    int written = 0;
    EXPECT_THROW(
        while (MoreSections(reader)) {
            const SectionHeader header = reader.readSectionHeader();
            ReadSectionPayload(reader, header, buffers);
            WriteSection(out, header, false, buffers);
            ++written;
        },
        MapFileError);
    EXPECT_EQ(written, 1);
    // The output stops at byte 34, so not even the header of the damaged section may be written.
    // That holds because a section is read in full before any of it goes out.
    EXPECT_EQ(asBytes(out.str()), Bytes(map.bytes().begin(), map.bytes().begin() + 34));
}

TEST(DamagedFileTest, UnpackingStaysInsideStoredBytesAndOutputRoom)
{
    // Stored length and room are given apart from the size of the memory, so each limit can be
    // tested alone. For example, 84 5A asks for four bytes with room for three, and 82 01 82 02
    // fits its first group but not its second.
    struct Case {
        const char* name;
        Bytes memory; // what lies in memory; only the first `stored` bytes are the section's
        int32_t stored;
        int32_t capacity;
    } cases[] = {
        // The bytes after the stored length would complete the group; they
        // must not be used.
        {"literal cut by the stored length", {0x05, 0x41, 0x42, 0x43, 0x44, 0x45}, 3, 16},
        {"repeat cut by the stored length", {0x01, 0x41, 0x83, 0x5A}, 3, 16},
        {"repeat cut right after its control byte", {0x80, 0x5A}, 1, 512},
        {"no stored bytes", {0x83, 0x5A}, 0, 16},
        {"negative stored length", {0x83, 0x5A}, -5, 16},
        {"literal larger than the room", {0x03, 0x41, 0x42, 0x43}, 4, 2},
        {"repeat larger than the room", {0x84, 0x5A}, 2, 3},
        {"second group larger than the room", {0x82, 0x01, 0x82, 0x02}, 4, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        constexpr size_t guard = 64;
        // The guard bytes lie directly behind the allowed room, inside the same vector, so a write
        // that goes too far is seen as a changed byte and not as undefined behaviour, as long as
        // it stays within 64 bytes.
        Bytes out(static_cast<size_t>(c.capacity) + guard, 0xEE);
        std::string fault;
        EXPECT_EQ(UnpackRuns(c.memory.data(), c.stored, out.data(), c.capacity, &fault), -1);
        EXPECT_FALSE(fault.empty());
        // The check starts at the capacity. What a failed call leaves inside the room is not fixed
        // by this test, so callers should not rely on it.
        for (size_t i = static_cast<size_t>(c.capacity); i < out.size(); ++i)
            ASSERT_EQ(out[i], 0xEE) << "byte " << i << " written beyond the room";
    }
}

} // namespace
} // namespace rutmire::mapfile
