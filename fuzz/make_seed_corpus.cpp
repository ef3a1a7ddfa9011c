// rutmire-fuzz-corpus FOLDER: writes the fuzzer's seed corpus, made by our own
// map generator, into FOLDER. Each file is a fuzz input (fuzz_run_input.h):
// the option bytes, then a map:
//  - whole generated maps of every climate, as stored and with every section
//    packed (smaller, so the fuzzer runs them faster);
//  - small maps of blank packed layers holding every section type a task
//    reads, once per task;
//  - those maps cut short (inside the file header, a section header, a
//    payload, before the last byte) or with trailing bytes;
//  - maps with damaged lengths and damaged packing;
//  - sections shorter than their layouts.
#include <array>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "fuzz_run_input.h"
#include "mapfile/section_types.h"
#include "mapgen/map_generator.h"
#include "run/task_options.h"

namespace {

using namespace rutmire;
using tasks::TaskKind;
using Bytes = std::vector<uint8_t>;

class CorpusWriter {
public:
    explicit CorpusWriter(std::filesystem::path folder) : m_folder(std::move(folder))
    {
        std::filesystem::create_directories(m_folder);
    }

    void add(const std::string& name, TaskKind task, const Bytes& map, int variant = 0)
    {
        fuzz::FuzzRun run;
        run.task = task;
        run.options = optionsFor(variant, task);
        run.seed = static_cast<uint8_t>(variant * 37 + static_cast<int>(task));
        run.outputExists = variant % 2 == 1;
        run.checkAgainstFresh = variant % 3 != 1;
        run.title = variant % 3 == 0 ? "Seed map" : "Caf\xC3\xA9 \xE2\x82\xAC";
        run.map = map;
        mapgen::writeFileSafely(m_folder / (name + ".in"), fuzz::encodeFuzzInput(run));
        ++m_count;
        m_bytes += map.size();
    }

    int count() const { return m_count; }
    size_t bytes() const { return m_bytes; }

private:
    // A few spreads of the options: the task's defaults, a low Chance with
    // Strict, every check box at a middling Chance, none at Chance 100.
    static tasks::TaskOptions optionsFor(int variant, TaskKind task)
    {
        tasks::TaskOptions options = run::defaultTaskOptions(task);
        switch (variant % 4) {
        case 1:
            options.chance = 20;
            options.grouping = 2;
            options.strict = true;
            options.density = 60;
            options.wind = 3;
            options.prefer = 0;
            break;
        case 2:
            options.chance = 55;
            options.grouping = 3;
            options.density = 100;
            options.wind = -1;
            options.prefer = 1;
            for (bool* box : checkBoxes(options))
                *box = true;
            break;
        case 3:
            options.chance = 100;
            options.grouping = 1;
            options.density = 0;
            options.prefer = -1;
            for (bool* box : checkBoxes(options))
                *box = false;
            break;
        default: break;
        }
        return options;
    }

    static std::array<bool*, 14> checkBoxes(tasks::TaskOptions& o)
    {
        return {&o.mudroadMud,  &o.mudroadTrail, &o.mudroadRough, &o.mountWater, &o.mudAdd,
                &o.mudRemove,   &o.hazardous,    &o.impassable,   &o.smokeAdd,   &o.smokeExtra,
                &o.smokeRemove, &o.treeAdd,      &o.treeRemove,   &o.treeDensity};
    }

    std::filesystem::path m_folder;
    int m_count = 0;
    size_t m_bytes = 0;
};

// Blank packed layers of every type a task reads, and two no task reads.
Bytes everySectionMap(uint8_t wind)
{
    mapgen::MapBuilder builder;
    builder.addSection(1, Bytes(64, 1), 0);
    // Codes with both bytes alike pack into runs, which keeps these maps small.
    const auto base = static_cast<uint8_t>(wind + 1);
    builder.addSection(2, mapgen::blankImageLayer(mapfile::ImageCode{base, base}), 1);
    for (const int32_t type : {3, 4, 5, 6, 7})
        builder.addSection(type, mapgen::blankImageLayer(mapfile::NoImage), 1);
    builder.addSection(8, mapgen::blankAttributeLayer(), 1);
    builder.addSection(28, mapgen::blankImageListLayer(), 1);
    builder.addSection(29, mapgen::blankHexCodeLayer(2), 3);
    builder.addSection(37, mapgen::scenarioSection(wind), 0);
    builder.addSection(40, Bytes(100, 7), 1);
    return builder.bytes();
}

Bytes cut(const Bytes& map, size_t length) { return Bytes(map.begin(), map.begin() + std::min(length, map.size())); }

Bytes withTrailing(Bytes map, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        map.push_back(static_cast<uint8_t>(0xA0 + i));
    return map;
}

// A map of one blank base layer followed by a raw section built as given.
Bytes mapWithRawSection(int32_t type, int32_t storedLength, uint32_t packingFlag, const Bytes& bytes)
{
    mapgen::MapBuilder builder;
    builder.addSection(2, mapgen::blankImageLayer(), 1);
    builder.addRawSection(type, storedLength, packingFlag, bytes);
    return builder.bytes();
}

Bytes oneSection(int32_t type, Bytes payload, uint32_t packingFlag = 0)
{
    mapgen::MapBuilder builder;
    builder.addSection(type, std::move(payload), packingFlag);
    return builder.bytes();
}

// One map of every climate with its task's defaults, as stored; and for each
// task one of them with every section packed and every check box on.
void addWholeMaps(CorpusWriter& corpus)
{
    const mapgen::Climate climates[] = {mapgen::Climate::Summer, mapgen::Climate::Winter, mapgen::Climate::Desert,
                                        mapgen::Climate::Jungle, mapgen::Climate::Rough};
    std::vector<mapgen::GeneratedMap> maps;
    for (size_t n = 0; n < std::size(climates); ++n) {
        mapgen::MapGenOptions options;
        options.seed = 100 + n;
        options.climate = climates[n];
        options.scenario = n % 2 == 0;
        options.trailingBytes = n % 3 == 0 ? 0 : 4;
        maps.push_back(mapgen::GenerateMapSections(options));
        corpus.add("whole-" + std::string(mapgen::climateName(climates[n])), tasks::AllTaskKinds[n],
                   maps.back().fileBytes(), 0);
    }
    for (mapgen::GeneratedMap& map : maps)
        for (mapgen::GeneratedSection& section : map.sections)
            section.packingFlag |= 1u;
    for (const TaskKind task : tasks::AllTaskKinds) {
        const size_t n = static_cast<size_t>(task) % maps.size();
        corpus.add("packed-" + std::string(mapgen::climateName(climates[n])) + "-" + std::string(tasks::taskName(task)),
                   task, maps[n].fileBytes(), 2);
    }
}

void addSmallMaps(CorpusWriter& corpus)
{
    for (const TaskKind task : tasks::AllTaskKinds) {
        const int t = static_cast<int>(task);
        corpus.add("small-" + std::string(tasks::taskName(task)), task, everySectionMap(static_cast<uint8_t>(t % 6)),
                   t);
    }

    const Bytes map = everySectionMap(2);
    struct Cut {
        const char* name;
        size_t length;
    };
    const Cut cuts[] = {
        {"cut-in-file-header", 10},
        {"cut-after-file-header", mapfile::FileHeaderSize},
        {"cut-at-30-bytes", 30},
        {"cut-in-section-header", mapfile::FileHeaderSize + 6},
        {"cut-after-section-header", mapfile::FileHeaderSize + mapfile::SectionHeaderSize},
        {"cut-in-payload", mapfile::FileHeaderSize + mapfile::SectionHeaderSize + 40},
        {"cut-in-packed-payload", 200},
        {"cut-in-middle", map.size() / 2},
        {"cut-before-last-byte", map.size() - 1},
    };
    int variant = 0;
    for (const Cut& c : cuts)
        for (const TaskKind task : {TaskKind::Cragheaver, TaskKind::Hazemaker})
            corpus.add(std::string(c.name) + "-" + std::string(tasks::taskName(task)), task, cut(map, c.length),
                       variant++);
    corpus.add("trailing-10-bytes", TaskKind::Flintscar, withTrailing(map, 10), 1);
    corpus.add("trailing-11-bytes", TaskKind::Sylvanwright, withTrailing(map, 11), 2);
    corpus.add("trailing-40-bytes", TaskKind::Morassifier, withTrailing(map, 40), 3);
}

void addDamagedLengths(CorpusWriter& corpus)
{
    const Bytes some(64, 0x11);
    struct Damage {
        const char* name;
        int32_t type;
        int32_t storedLength;
        uint32_t packingFlag;
        Bytes bytes;
    };
    const Damage damages[] = {
        {"negative-length", 8, -1, 0, some},
        {"most-negative-length", 8, INT32_MIN, 1, some},
        {"length-past-the-end", 8, 65, 0, some},
        {"length-far-past-the-end", 6, 0x7FFFFFFF, 1, some},
        {"length-one-over-the-buffer", 8, mapfile::BufferSize + 1, 0, some},
        {"packed-length-zero", 8, 0, 1, {}},
        {"packed-literal-past-its-length", 7, 4, 1, {0x05, 1, 2, 3}},
        {"packed-repeat-without-value", 7, 3, 1, {0x01, 9, 0x83}},
        {"packed-zero-literal-short", 3, 10, 1, {0x00, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        // 2600 repeats of 256 bytes unpack to more than the buffer holds.
        {"unpacks-past-the-buffer", 8, 5200, 1,
         [] {
             Bytes b;
             for (int i = 0; i < 2600; ++i) {
                 b.push_back(0x80);
                 b.push_back(0);
             }
             return b;
         }()},
        {"packing-word-2", 8, 64, 2, some},
        {"packing-word-all-ones", 29, 64, 0xFFFFFFFF, some},
    };
    int variant = 0;
    for (const Damage& d : damages) {
        corpus.add(std::string("damaged-") + d.name, tasks::AllTaskKinds[static_cast<size_t>(variant % 7)],
                   mapWithRawSection(d.type, d.storedLength, d.packingFlag, d.bytes), variant);
        ++variant;
    }
}

void addShortSections(CorpusWriter& corpus)
{
    using namespace mapfile::SectionType;
    struct Short {
        int32_t type;
        int32_t length;
        TaskKind task;
    };
    const Short shorts[] = {
        {BaseLayer, 100, TaskKind::Cragheaver},     {BaseLayer, 47999, TaskKind::Sylvanwright},
        {Layer3, 2, TaskKind::Flintscar},           {Layer5, 1, TaskKind::Cragheaver},
        {TreeLayer, 3, TaskKind::Morassifier},      {SmokeLayer, 10, TaskKind::Hazemaker},
        {AttributeRecords, 19, TaskKind::Daubster}, {AttributeRecords, 479999, TaskKind::Axlebreaker},
        {AttributeRecords, 0, TaskKind::Flintscar}, {ImageLists, 13, TaskKind::Cragheaver},
        {HexCodes, 23999, TaskKind::Cragheaver},    {Scenario, 103, TaskKind::Hazemaker},
        {Scenario, 0, TaskKind::Hazemaker},
    };
    int variant = 0;
    for (const Short& s : shorts) {
        Bytes payload(static_cast<size_t>(s.length), 0);
        // One set bit in every twenty bytes: packs small, and sets a flag in
        // each attribute record.
        for (size_t i = 1; i < payload.size(); i += 20)
            payload[i] = 0x04;
        corpus.add("short-type-" + std::to_string(s.type) + "-" + std::to_string(s.length), s.task,
                   oneSection(s.type, std::move(payload), s.length > 0 ? 1u : 0u), variant);
        ++variant;
    }
    // A scenario longer than its layout, and one section of every task type at
    // full length and nothing else.
    corpus.add("long-scenario", TaskKind::Hazemaker, oneSection(Scenario, mapgen::scenarioSection(4, 2000)), 2);
    corpus.add("attributes-only", TaskKind::Sylvanwright,
               oneSection(AttributeRecords, mapgen::blankAttributeLayer(), 1), 2);
    corpus.add("empty-map", TaskKind::Daubster, Bytes(mapfile::FileHeaderSize, 0), 0);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: rutmire-fuzz-corpus FOLDER\n";
        return 2;
    }
    try {
        CorpusWriter corpus(argv[1]);
        addWholeMaps(corpus);
        addSmallMaps(corpus);
        addDamagedLengths(corpus);
        addShortSections(corpus);
        std::cout << "wrote " << corpus.count() << " seed inputs (" << corpus.bytes() / 1024 << " KiB of maps) to "
                  << argv[1] << "\n";
    } catch (const std::exception& e) {
        std::cerr << "rutmire-fuzz-corpus: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
