#include "batch_run.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "cli.h"
#include "command.h"
#include "run_report.h"
#include "single_run.h"
#include "hexgrid/random_source.h"
#include "mapfile/title_file.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/terminal.h"

namespace rutmire::cli {

namespace {

// The bar only where a designer watches: on the process's own output, when
// that is a terminal.
bool isTerminal(const std::ostream& out) { return &out == &std::cout && platform::standardOutputIsTerminal(); }

// The width the batch's lines fit in: the terminal's, or 80 columns where
// the output goes to a file or a pipe (or the terminal does not tell).
size_t lineWidth(const std::ostream& out)
{
    constexpr size_t Default = 80;
    if (!isTerminal(out))
        return Default;
    return static_cast<size_t>(platform::terminalColumns().value_or(static_cast<int>(Default)));
}

// Columns of UTF-8 text, one a character (names are rarely wider).
size_t columnsOf(std::string_view text)
{
    return static_cast<size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The byte where the character `column` characters into `text` starts.
size_t byteAtColumn(std::string_view text, size_t column)
{
    size_t at = 0;
    for (size_t seen = 0; at < text.size(); ++at)
        if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80 && seen++ == column)
            break;
    return at;
}

// `text` in at most `columns` columns: its start and its end, where a name
// tells itself apart ("pzmap-normandy-...-v2.dat"), with "..." between.
std::string elidedInTheMiddle(std::string_view text, size_t columns)
{
    const size_t length = columnsOf(text);
    if (length <= columns)
        return std::string(text);
    if (columns <= 3)
        return std::string(columns, '.');
    const size_t tail = (columns - 3) / 2;
    const size_t head = columns - 3 - tail;
    return std::string(text.substr(0, byteAtColumn(text, head))) + "..." +
           std::string(text.substr(byteAtColumn(text, length - tail)));
}

// `text` cut to `columns` columns, "..." at its end where cut.
std::string cutToWidth(std::string_view text, size_t columns)
{
    if (columnsOf(text) <= columns)
        return std::string(text);
    if (columns <= 3)
        return std::string(columns, '.');
    return std::string(text.substr(0, byteAtColumn(text, columns - 3))) + "...";
}

// `text` in lines of at most `columns` columns, broken at its spaces; a word
// wider than a line is cut.
std::vector<std::string> wrapped(std::string_view text, size_t columns)
{
    std::vector<std::string> lines;
    std::string line;
    for (size_t at = 0; at <= text.size();) {
        const size_t space = std::min(text.find(' ', at), text.size());
        const std::string_view word = text.substr(at, space - at);
        if (!line.empty() && columnsOf(line) + 1 + columnsOf(word) > columns) {
            lines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + cutToWidth(word, columns);
        at = space + 1;
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

// One map's line: "[ 3/20] done    pzmap003.dat  seed 42  changed ...",
// within `width`. The name gives way first, in its middle, down to a few
// columns; what follows the seed then goes on lines of its own, indented
// under the name, so that none of it is lost.
std::string batchLine(const std::string& lead, const std::string& name, const std::string& seed,
                      const std::string& rest, size_t width)
{
    constexpr size_t FewestNameColumns = 16;
    const size_t fixed = columnsOf(lead) + columnsOf(seed);
    const size_t restColumns = rest.empty() ? 0 : 2 + columnsOf(rest);
    const size_t nameRoom = width > fixed + restColumns ? width - fixed - restColumns : 0;
    if (columnsOf(name) <= nameRoom || nameRoom >= FewestNameColumns)
        return lead + elidedInTheMiddle(name, nameRoom) + seed + (rest.empty() ? "" : "  " + rest);
    std::string line =
        lead + elidedInTheMiddle(name, std::max(FewestNameColumns, width > fixed ? width - fixed : 0)) + seed;
    const std::string indent(columnsOf(lead), ' ');
    for (const std::string& part : wrapped(rest, width > indent.size() + 16 ? width - indent.size() : 16))
        line += "\n" + indent + part;
    return line;
}

// The closing line, naming the failed maps as far as the width allows,
// each name in at most 24 columns: "197 done, 3 failed: a.dat, b.dat and 1
// more". Each failed map's line says which it is in full.
std::string closingLine(size_t done, const std::vector<std::string>& failedNames, size_t width)
{
    constexpr size_t NameColumns = 24;
    std::string line = std::to_string(done) + " done, " + std::to_string(failedNames.size()) + " failed";
    for (size_t i = 0; i < failedNames.size(); ++i) {
        const std::string next = line + (i == 0 ? ": " : ", ") + elidedInTheMiddle(failedNames[i], NameColumns);
        const size_t after = failedNames.size() - i - 1;
        const std::string more = after == 0 ? "" : " and " + std::to_string(after) + " more";
        // The first name always, as the line has room for it at 80 columns.
        if (i > 0 && columnsOf(next + more) > width)
            return line + " and " + std::to_string(failedNames.size() - i) + " more";
        line = next;
    }
    return line;
}

// A bar of `width` cells, "[#####.....]  17/200", redrawn in place.
class ProgressBar {
public:
    ProgressBar(std::ostream& out, bool shown, size_t total)
        : m_out(out)
        , m_shown(shown)
        , m_total(total)
    {
    }
    void draw(size_t done)
    {
        if (!m_shown)
            return;
        constexpr size_t Width = 30;
        const size_t filled = m_total == 0 ? Width : done * Width / m_total;
        m_out << "\r[" << std::string(filled, '#') << std::string(Width - filled, '.') << "] " << done << "/"
              << m_total << std::flush;
    }
    // Clears the bar's line before a line of text is printed.
    void clear()
    {
        if (m_shown)
            m_out << "\r\033[K";
    }

private:
    std::ostream& m_out;
    bool m_shown;
    size_t m_total;
};

// The files the maps of a batch write, so that no two maps write one file:
// two inputs of one name from different folders, or "a.dat" and "a.v2",
// which both have the title file a.cmt.
class BatchNames {
public:
    struct Writer {
        size_t map = 0;       // 1 for the first map of the batch; 0 for none
        bool asMap = false;   // the name is that map's output, not its title file
    };
    Writer writer(const std::string& name) const
    {
        const auto at = m_writers.find(key(name));
        return at == m_writers.end() ? Writer{} : at->second;
    }
    void claim(const std::string& name, Writer writer) { m_writers.emplace(key(name), writer); }

private:
    // Where letter case does not tell files apart, "A.DAT" and "a.dat" are one.
    static std::string key(const std::string& name) { return platform::FileSystemIgnoresCase ? lowered(name) : name; }

    std::map<std::string, Writer> m_writers;
};

// Why a map of a batch is not run at all, or nullopt.
std::optional<std::string> batchRefusal(const run::RunRequest& request, const std::filesystem::path& name,
                                        const BatchNames& names)
{
    const std::string& input = request.inputName.text();
    if (platform::nameKind(platform::pathFromUtf8(input)) == platform::NameKind::Folder)
        return input + " is a folder, not a map file";
    if (name.empty())
        return input + " names no file";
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

// What one map of a batch prints: its line (or JSON object) on the output,
// its notes and the reason it failed on the error stream.
struct MapOutcome {
    std::string line;
    std::string errors;
    std::string shownName;
    bool done = false;
    // Set instead of the rest when the map's run threw.
    std::exception_ptr failure;
};

// The jobs of a batch when --jobs does not say: one per core.
size_t defaultJobs() { return std::max(1u, std::thread::hardware_concurrency()); }

// Which earlier maps each map of a batch must wait for when maps run at
// once: those that write a file it reads (its input, its title file, or
// where a link among them leads) or writes, and those that read a file it
// writes. Files are told apart by their full names with every link in the
// folders resolved, as the system finds them.
struct BatchOrder {
    std::vector<std::vector<size_t>> waitsFor;
};

class FileKeys {
public:
    // The name's key: its folder resolved (once per folder) and its own name.
    std::string key(const std::filesystem::path& name)
    {
        const std::filesystem::path file = name.filename();
        if (file.empty() || file == "." || file == "..")
            return fullKey(name);
        const std::string folder = platform::utf8FromPath(name.parent_path());
        auto known = m_folders.find(folder);
        if (known == m_folders.end())
            known = m_folders.emplace(folder, fullKey(name.parent_path().empty() ? "." : name.parent_path())).first;
        return known->second + "/" + keyText(platform::utf8FromPath(file));
    }

private:
    static std::string keyText(const std::string& text) { return platform::FileSystemIgnoresCase ? lowered(text) : text; }
    static std::string fullKey(const std::filesystem::path& name)
    {
        std::error_code error;
        std::filesystem::path full = std::filesystem::weakly_canonical(std::filesystem::absolute(name, error), error);
        if (error)
            full = std::filesystem::absolute(name, error).lexically_normal();
        return keyText(platform::utf8FromPath(full));
    }

    std::map<std::string, std::string> m_folders;
};

BatchOrder batchOrder(const std::vector<std::string>& inputs, const std::filesystem::path& folder)
{
    BatchOrder order;
    order.waitsFor.resize(inputs.size());
    FileKeys keys;
    std::map<std::string, size_t> lastWriter;
    std::map<std::string, std::vector<size_t>> readersSinceWrite;
    for (size_t i = 0; i < inputs.size(); ++i) {
        std::vector<std::string> reads;
        const platform::MapName input(inputs[i]);
        for (const std::string& name : {input.text(), input.titleText()})
            for (const std::string& leadsTo : namesLeadingOn(name))
                reads.push_back(keys.key(platform::pathFromUtf8(leadsTo)));
        std::vector<std::string> writes;
        const std::filesystem::path file = platform::pathFromUtf8(inputs[i]).filename();
        if (!file.empty()) {
            const platform::MapName output(platform::utf8FromPath(folder / file));
            writes = {keys.key(output.path()), keys.key(output.titlePath())};
        }
        std::vector<size_t>& waits = order.waitsFor[i];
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
        for (const std::string& key : reads)
            readersSinceWrite[key].push_back(i);
        for (const std::string& key : writes) {
            lastWriter[key] = i;
            readersSinceWrite.erase(key);
        }
    }
    return order;
}

} // namespace

int runBatch(const RunArguments& args, const RunPlan& plan, std::ostream& out, std::ostream& err)
{
    if (args.pictureOption && args.pictureOption->count() > 0) {
        err << "run: --picture names one picture and cannot be used with --output-dir; use the render verb on "
               "the maps of a batch\n";
        return ExitUsage;
    }
    const std::filesystem::path folder = platform::pathFromUtf8(args.outputDir);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (!std::filesystem::is_directory(folder, error)) {
        err << "run: cannot make the output folder " << args.outputDir
            << (error ? ": " + error.message() : std::string()) << "\n";
        return ExitFailed;
    }

    const size_t total = args.maps.size();
    const size_t width = lineWidth(out);
    if (!args.json) {
        const std::string head = std::string(tasks::taskName(plan.kind)) + ": " + std::to_string(total) +
                                 (total == 1 ? " map" : " maps") + " into ";
        const std::string tail = ", seed " + std::to_string(plan.seed);
        const size_t fixed = columnsOf(head) + columnsOf(tail);
        out << head << elidedInTheMiddle(args.outputDir, std::max<size_t>(16, width > fixed ? width - fixed : 0))
            << tail << "\n";
    }
    ProgressBar bar(out, isTerminal(out), total);
    bar.draw(0);

    const BatchOrder order = batchOrder(args.maps, folder);
    const int numberWidth = static_cast<int>(std::to_string(total).size());
    BatchNames names;
    std::mutex namesMutex;
    // One map: its run in the job's workspace, then its line and its notes
    // as they will be printed.
    const auto runMap = [&](size_t i, run::Workspace& workspace, RunLayers& layers) {
        MapOutcome outcome;
        const std::string& input = args.maps[i];
        const std::filesystem::path name = platform::pathFromUtf8(input).filename();
        const PreparedRun prepared =
            prepareRun(args, plan, input, platform::utf8FromPath(folder / name), hexgrid::batchSeed(plan.seed, i));
        const run::RunRequest& request = prepared.request;
        run::RunResult result;
        std::optional<std::string> refusal;
        {
            const std::lock_guard lock(namesMutex);
            refusal = batchRefusal(request, name, names);
        }
        if (refusal) {
            result.status = run::RunStatus::Refused;
            result.message = *refusal;
        } else {
            run::RunCallbacks callbacks;
            callbacks.confirmReplace = [&](const std::vector<std::string>&) { return args.force; };
            callbacks.sections = &layers;
            // Each map forgets what the maps before it left in the workspace
            // (the climate of a map without a base layer), so that it comes
            // out as it does alone.
            workspace.forgetEarlierMaps();
            layers.clear();
            result = run::ProcessRun(workspace, request, callbacks);
            // A map whose names were refused writes nothing, and takes no
            // name from the maps after it.
            if (result.status != run::RunStatus::Refused) {
                const std::lock_guard lock(namesMutex);
                names.claim(request.outputName.text(), {i + 1, true});
                names.claim(request.outputName.titleText(), {i + 1, false});
            }
        }
        std::vector<std::string> notes = allNotes(prepared.notes, result);
        // A name without a file name ("maps/") shows as given.
        outcome.shownName = name.empty() ? input : platform::utf8FromPath(name);
        outcome.done = result.status == run::RunStatus::Done;
        std::optional<changes::ChangeSummary> summary;
        if (outcome.done)
            summary = summarizeRun(request, layers);
        std::ostringstream line;
        if (args.json) {
            run::RunResult reported = result;
            reported.message = outcome.done ? "" : failureMessage(request, result);
            printJson(line, plan.kind, request, reported, notes, nullptr, summary ? &*summary : nullptr);
        } else {
            // The file's name: the folder it came from is the designer's
            // own, and the output's is named above.
            char number[32];
            std::snprintf(number, sizeof number, "[%*zu/%zu] ", numberWidth, i + 1, total);
            line << batchLine(std::string(number) + (outcome.done ? "done    " : "failed  "), outcome.shownName,
                              "  seed " + std::to_string(*request.seed),
                              outcome.done ? (summary ? summary->shortForm() : "not compared") : "", width)
                 << "\n";
        }
        outcome.line = line.str();
        for (const std::string& note : notes)
            outcome.errors += "note: " + input + ": " + note + "\n";
        // Why a map failed, once and in full, with its name as given; its
        // line says only that it did, and fits the width.
        if (!outcome.done)
            outcome.errors += "run: " + input + ": " + failureMessage(request, result) + "\n";
        return outcome;
    };

    std::vector<std::string> failedNames;
    const auto print = [&](const MapOutcome& outcome, size_t i) {
        bar.clear();
        out << outcome.line;
        err << outcome.errors;
        if (!outcome.done)
            failedNames.push_back(outcome.shownName);
        bar.draw(i + 1);
    };

    const size_t jobs = std::min(args.jobs > 0 ? static_cast<size_t>(args.jobs) : defaultJobs(), total);
    if (jobs <= 1) {
        // One job: the maps one after the other, each printed as it ends.
        auto workspace = std::make_unique<run::Workspace>();
        auto layers = std::make_unique<RunLayers>(plan.kind, RunLayers::Keep::ForSummary);
        for (size_t i = 0; i < total; ++i)
            print(runMap(i, *workspace, *layers), i);
    } else {
        // Several: each job takes the next map not yet taken, in input order,
        // in a workspace of its own; a map that reads or writes a file that
        // an earlier map writes (or reads what it writes) waits for that map
        // first, so every file is as it would be one map at a time. The lines
        // are printed in input order as the maps end.
        std::vector<std::optional<MapOutcome>> outcomes(total);
        std::mutex mutex;
        std::condition_variable ended;
        std::atomic<size_t> next{0};
        const auto job = [&] {
            auto workspace = std::make_unique<run::Workspace>();
            auto layers = std::make_unique<RunLayers>(plan.kind, RunLayers::Keep::ForSummary);
            for (size_t i = next++; i < total; i = next++) {
                {
                    std::unique_lock lock(mutex);
                    ended.wait(lock, [&] {
                        return std::all_of(order.waitsFor[i].begin(), order.waitsFor[i].end(),
                                           [&](size_t earlier) { return outcomes[earlier].has_value(); });
                    });
                }
                // What one job cannot handle (no memory left) ends the batch
                // at that map, as it does one map at a time: it is passed on
                // when the map's turn to print comes.
                MapOutcome outcome;
                try {
                    outcome = runMap(i, *workspace, *layers);
                } catch (...) {
                    outcome.failure = std::current_exception();
                }
                {
                    const std::lock_guard lock(mutex);
                    outcomes[i] = std::move(outcome);
                }
                ended.notify_all();
            }
        };
        std::vector<std::thread> threads;
        for (size_t j = 0; j < jobs; ++j)
            threads.emplace_back(job);
        const auto joinJobs = [&] {
            for (std::thread& thread : threads)
                thread.join();
        };
        for (size_t i = 0; i < total; ++i) {
            std::unique_lock lock(mutex);
            ended.wait(lock, [&] { return outcomes[i].has_value(); });
            const MapOutcome outcome = std::move(*outcomes[i]);
            lock.unlock();
            if (outcome.failure) {
                next = total; // no job takes another map
                joinJobs();
                std::rethrow_exception(outcome.failure);
            }
            print(outcome, i);
        }
        joinJobs();
    }
    bar.clear();
    if (!args.json)
        out << closingLine(total - failedNames.size(), failedNames, width) << "\n";
    return failedNames.empty() ? ExitDone : ExitFailed;
}

} // namespace rutmire::cli
