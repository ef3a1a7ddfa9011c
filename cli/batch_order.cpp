/*
 * Settles which maps of a batch are refused and which must wait for others. inputsWritten and
 * batchOrder each walk the whole input list before the first run, taking a map's output to be the
 * input's file name in the output folder; one records refusals, the other waits. batchRefusal is
 * asked as each map comes up, and joins the refusal recorded for it with the claims BatchNames
 * holds from maps already run. An earlier writer is found there only once it has ended and claimed
 * its names, so the check relies on the waits from batchOrder being kept.
 */
#include "batch_order.h"

#include <algorithm>

#include "named_files.h"
#include "printable.h"
#include "platform/ascii_case.h"
#include "platform/files.h"
#include "platform/map_name.h"
#include "platform/paths.h"

namespace rutmire::cli {

std::string BatchNames::key(const std::string& name) const
{
    // Claims and lookups both pass through here, so in a folder that ignores case "A.DAT" finds
    // the claim made for "a.dat".
    return m_ignoresCase ? platform::asciiLowered(name) : name;
}

std::vector<std::optional<std::string>> inputsWritten(const std::vector<std::string>& inputs,
                                                      const std::filesystem::path& folder, platform::FolderCase& names)
{
    struct Reader {
        size_t map = 0; // from 0
        bool title = false;
    };
    // A file with an identity is entered in both maps, one without only under its names. The
    // lookup below joins the two lists; a reader found twice does no harm, as one is picked.
    std::map<platform::FileIdentity, std::vector<Reader>> byIdentity;
    std::map<std::string, std::vector<Reader>> byName;
    for (size_t i = 0; i < inputs.size(); ++i) {
        const platform::MapName input(inputs[i]);
        for (const bool title : {false, true}) {
            const std::string& name = title ? input.titleText() : input.text();
            if (name.empty())
                continue;
            if (const auto identity = platform::fileIdentity(platform::pathFromUtf8(name)))
                byIdentity[*identity].push_back({i, title});
            for (const std::string& leadsTo : namesLeadingOn(name))
                byName[names.nameKey(platform::pathFromUtf8(leadsTo))].push_back({i, title});
        }
    }
    std::vector<std::optional<std::string>> refusals(inputs.size());
    for (size_t i = 0; i < inputs.size(); ++i) {
        const std::filesystem::path file = platform::pathFromUtf8(inputs[i]).filename();
        // An input such as "maps/" has no file name and so no output to check here; batchRefusal
        // turns it away.
        if (file.empty())
            continue;
        const platform::MapName output(platform::utf8FromPath(folder / file));
        for (const std::string& written : {output.text(), output.titleText()}) {
            std::vector<Reader> readers;
            const std::filesystem::path path = platform::pathFromUtf8(written);
            if (const auto identity = platform::fileIdentity(path))
                if (const auto found = byIdentity.find(*identity); found != byIdentity.end())
                    readers = found->second;
            if (const auto found = byName.find(names.nameKey(path)); found != byName.end())
                readers.insert(readers.end(), found->second.begin(), found->second.end());
            // A map's own input is the single run's to refuse, in its words.
            std::optional<Reader> first;
            // The lowest map is named: if maps 1 and 3 read what map 2 would write, the message
            // tells of map 1.
            for (const Reader& reader : readers)
                if (reader.map != i && (!first || reader.map < first->map))
                    first = reader;
            // The output is tried before its title file, and the first refusal found stays.
            if (first && !refusals[i])
                refusals[i] = written + " is " + (first->title ? "the title file of the input" : "the input") +
                              " of map " + std::to_string(first->map + 1) +
                              " of the batch; a batch never writes its own inputs";
        }
    }
    return refusals;
}

// Why a map of a batch is not run at all, or nullopt.
std::optional<std::string> batchRefusal(const run::RunRequest& request, const std::filesystem::path& name,
                                        const BatchNames& names, const std::optional<std::string>& writesAnInput)
{
    const std::string& input = request.inputName.text();
    // Asked before the empty name, so that an existing folder given as "maps/" is called a folder.
    if (platform::nameKind(platform::pathFromUtf8(input)) == platform::NameKind::Folder)
        return input + " is a folder, not a map file";
    if (name.empty())
        return input + " names no file";
    if (writesAnInput)
        return writesAnInput;
    // The claims are shared between jobs, so the caller holds its lock during this call. A name
    // claimed only as a title file passes on to the loop below: after a.dat, the output a.v2 is
    // free, but the map is refused for a.cmt, which map 1 claimed.
    const BatchNames::Writer map = names.writer(request.outputName.text());
    if (map.map != 0 && map.asMap)
        return "map " + std::to_string(map.map) + " of the batch has the same name; " + request.outputName.text() +
               " is written once only";
    for (const std::string& written : {request.outputName.text(), request.outputName.titleText()})
        if (const BatchNames::Writer earlier = names.writer(written); earlier.map != 0)
            return "map " + std::to_string(earlier.map) + " of the batch writes " + written +
                   " too; it is written once only";
    return std::nullopt;
}

// One pass in input order keeps, for each file key, its last writer and the maps that read it
// since. If maps 0 to 3 in turn read, write, read and write one file, map 1 waits for 0, map 2 for
// 1, and map 3 for 1 and 2.
BatchOrder batchOrder(const std::vector<std::string>& inputs, const std::filesystem::path& folder,
                      platform::FolderCase& names)
{
    BatchOrder order;
    order.waitsFor.resize(inputs.size());
    std::map<std::string, size_t> lastWriter;
    std::map<std::string, std::vector<size_t>> readersSinceWrite;
    for (size_t i = 0; i < inputs.size(); ++i) {
        std::vector<std::string> reads;
        const platform::MapName input(inputs[i]);
        for (const std::string& name : {input.text(), input.titleText()})
            for (const std::string& leadsTo : namesLeadingOn(name))
                reads.push_back(names.nameKey(platform::pathFromUtf8(leadsTo)));
        std::vector<std::string> writes;
        const std::filesystem::path file = platform::pathFromUtf8(inputs[i]).filename();
        if (!file.empty()) {
            const platform::MapName output(platform::utf8FromPath(folder / file));
            writes = {names.nameKey(output.path()), names.nameKey(output.titlePath())};
        }
        std::vector<size_t>& waits = order.waitsFor[i];
        // Maps that only read a file do not wait for each other, just for its last writer.
        for (const std::string& key : reads)
            if (const auto writer = lastWriter.find(key); writer != lastWriter.end())
                waits.push_back(writer->second);
        for (const std::string& key : writes) {
            if (const auto writer = lastWriter.find(key); writer != lastWriter.end())
                waits.push_back(writer->second);
            if (const auto readers = readersSinceWrite.find(key); readers != readersSinceWrite.end())
                waits.insert(waits.end(), readers->second.begin(), readers->second.end());
        }
        std::erase(waits, i);
        // Recorded after the waits are worked out, so that a map does not find itself. Reads go in
        // before writes: a write drops the file's readers, since later maps wait for this writer,
        // which has waited for them.
        for (const std::string& key : reads)
            readersSinceWrite[key].push_back(i);
        for (const std::string& key : writes) {
            lastWriter[key] = i;
            readersSinceWrite.erase(key);
        }
    }
    return order;
}

} // namespace rutmire::cli
