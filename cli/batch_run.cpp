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
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "cli.h"
#include "command.h"
#include "run_report.h"
#include "single_run.h"
#include "hexgrid/random_source.h"
#include "mapfile/title_file.h"
#include "platform/ascii_case.h"
#include "platform/files.h"
#include "platform/name_case.h"
#include "platform/paths.h"
#include "platform/terminal.h"
#include "run/run_changes.h"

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

    // Every name is one in the output folder: whether "A.DAT" and "a.dat"
    // are one file there is that folder's own.
    explicit BatchNames(bool folderIgnoresCase) : m_ignoresCase(folderIgnoresCase) {}

private:
    std::string key(const std::string& name) const { return m_ignoresCase ? platform::asciiLowered(name) : name; }

    bool m_ignoresCase;
    std::map<std::string, Writer> m_writers;
};

// Which input of the batch, or which input's title file, a map would write:
// every map's refusal, or nullopt, decided once before any map runs. A file
// is told by what it is where it is there (device and file number, so that
// links and other spellings of its name lead to it) and by its name where it
// is not (its folder's links resolved, letter case as the folder heeds it;
// a link to where nothing is yet by every name it leads on to).
std::vector<std::optional<std::string>> inputsWritten(const std::vector<std::string>& inputs,
                                                      const std::filesystem::path& folder, platform::FolderCase& names)
{
    struct Reader {
        size_t map = 0; // from 0
        bool title = false;
    };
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
            for (const Reader& reader : readers)
                if (reader.map != i && (!first || reader.map < first->map))
                    first = reader;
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
    if (platform::nameKind(platform::pathFromUtf8(input)) == platform::NameKind::Folder)
        return input + " is a folder, not a map file";
    if (name.empty())
        return input + " names no file";
    if (writesAnInput)
        return writesAnInput;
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

// The output folder made where it is not there yet, or why it cannot be:
// a file where it or a folder above it should be is named, since the
// system says only "File exists" or "Not a directory".
std::optional<std::string> outputFolderProblem(const std::filesystem::path& folder, const std::string& given)
{
    for (std::filesystem::path above = folder; !above.empty(); above = above.parent_path()) {
        const std::optional<platform::NameKind> kind = platform::nameKind(above);
        if (kind == platform::NameKind::Folder)
            break;
        if (kind)
            return "cannot make the output folder " + given + ": " +
                   (above == folder ? std::string("it") : platform::utf8FromPath(above)) + " is a file, not a folder";
        if (!above.has_relative_path())
            break;
    }
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (!std::filesystem::is_directory(folder, error))
        return "cannot make the output folder " + given + (error ? ": " + error.message() : std::string());
    return std::nullopt;
}

BatchSystem& batchSystem()
{
    static BatchSystem system{
        [](std::function<void()> job) { return std::thread(std::move(job)); },
        [] { return std::make_unique<run::Workspace>(); },
    };
    return system;
}

// What ended a batch early, for the designer.
std::string causeOf(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
        return "there is not enough memory";
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "it failed";
    }
}

} // namespace

ScopedBatchSystem::ScopedBatchSystem(BatchSystem system) : m_previous(std::move(batchSystem()))
{
    batchSystem() = std::move(system);
}

ScopedBatchSystem::~ScopedBatchSystem() { batchSystem() = std::move(m_previous); }

int runBatch(const RunArguments& args, const RunPlan& plan, std::ostream& out, std::ostream& err)
{
    if (args.pictureOption && args.pictureOption->count() > 0) {
        err << "run: --picture names one picture and cannot be used with --output-dir; use the render verb on "
               "the maps of a batch\n";
        return ExitUsage;
    }
    const std::filesystem::path folder = platform::pathFromUtf8(args.outputDir);
    if (const std::optional<std::string> problem = outputFolderProblem(folder, args.outputDir)) {
        err << "run: " << printable(*problem) << "\n";
        return ExitFailed;
    }

    // Before any map runs: whether the output folder heeds letter case (it
    // is about to be written into, so the probe may leave a file of its own
    // there for a moment), which maps wait for which, and which would write
    // an input of the batch.
    platform::FolderCase folderCase;
    std::error_code error;
    const std::filesystem::path resolvedFolder =
        std::filesystem::weakly_canonical(std::filesystem::absolute(folder), error);
    BatchNames names(folderCase.ignoresCase(error ? folder : resolvedFolder, platform::CaseProbe::MayCreate));
    const BatchOrder order = batchOrder(args.maps, folder, folderCase);
    const std::vector<std::optional<std::string>> writesAnInput = inputsWritten(args.maps, folder, folderCase);

    const size_t total = args.maps.size();
    const size_t width = lineWidth(out);
    if (!args.json) {
        const std::string head = std::string(tasks::taskName(plan.kind)) + ": " + std::to_string(total) +
                                 (total == 1 ? " map" : " maps") + " into ";
        const std::string tail = ", seed " + std::to_string(plan.seed);
        const size_t fixed = columnsOf(head) + columnsOf(tail);
        out << head
            << elidedInTheMiddle(printable(args.outputDir), std::max<size_t>(16, width > fixed ? width - fixed : 0))
            << tail << "\n";
    }
    ProgressBar bar(out, isTerminal(out), total);
    bar.draw(0);

    const int numberWidth = static_cast<int>(std::to_string(total).size());
    std::mutex namesMutex;
    // One map: its run in the job's workspace, then its line and its notes
    // as they will be printed.
    const auto runMap = [&](size_t i, run::Workspace& workspace, run::RunChanges& layers) {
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
            refusal = batchRefusal(request, name, names, writesAnInput[i]);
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
        // A name without a file name ("maps/") shows as given; a line break
        // or an escape in it, written out.
        outcome.shownName = printable(name.empty() ? input : platform::utf8FromPath(name));
        outcome.done = result.status == run::RunStatus::Done;
        std::optional<changes::ChangeSummary> summary;
        if (outcome.done)
            summary = layers.summary(request);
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
            outcome.errors += "note: " + printable(input) + ": " + printable(note) + "\n";
        // Why a map failed, once and in full, with its name as given; its
        // line says only that it did, and fits the width.
        if (!outcome.done)
            outcome.errors += "run: " + printable(input) + ": " + printable(failureMessage(request, result)) + "\n";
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

    // Each job takes the next map not yet taken, in input order, in a
    // workspace of its own; a map that reads or writes a file that an
    // earlier map writes (or reads what it writes) waits for that map first,
    // so every file is as it would be one map at a time. The lines are
    // printed in input order as the maps end. The jobs are as many as the
    // system lets start and gives memory to; where none is left (or one job
    // was asked for), the main thread runs the maps itself.
    const BatchSystem& system = batchSystem();
    const size_t jobs = std::min(args.jobs > 0 ? static_cast<size_t>(args.jobs) : defaultJobs(), total);
    std::vector<std::optional<MapOutcome>> outcomes(total);
    std::mutex mutex;
    std::condition_variable ended;
    std::atomic<size_t> next{0};
    size_t jobsLeft = 0;   // jobs started and not yet ended
    size_t jobsAtWork = 0; // jobs that had a workspace
    // The next map not yet taken, run once the maps it waits for have ended;
    // false when none is left. What a map cannot handle (no memory left)
    // ends the batch at that map, as it does one map at a time: it is passed
    // on when the map's turn to print comes.
    const auto runNext = [&](run::Workspace& workspace, run::RunChanges& layers) {
        const size_t i = next++;
        if (i >= total)
            return false;
        {
            std::unique_lock lock(mutex);
            ended.wait(lock, [&] {
                return std::all_of(order.waitsFor[i].begin(), order.waitsFor[i].end(),
                                   [&](size_t earlier) { return outcomes[earlier].has_value(); });
            });
        }
        MapOutcome outcome;
        try {
            outcome = runMap(i, workspace, layers);
        } catch (...) {
            outcome.failure = std::current_exception();
        }
        {
            const std::lock_guard lock(mutex);
            outcomes[i] = std::move(outcome);
        }
        ended.notify_all();
        return true;
    };
    const auto job = [&] {
        try {
            std::unique_ptr<run::Workspace> workspace;
            std::unique_ptr<run::RunChanges> layers;
            try {
                workspace = system.makeWorkspace();
                layers = std::make_unique<run::RunChanges>(plan.kind, run::RunChanges::Keep::ForSummary);
            } catch (const std::bad_alloc&) {
                // A job without memory for its workspace runs no map; the
                // others, or the main thread, run them.
            }
            if (workspace && layers) {
                {
                    const std::lock_guard lock(mutex);
                    ++jobsAtWork;
                }
                while (runNext(*workspace, *layers)) {
                }
            }
        } catch (...) {
            // Nothing else is thrown here; whatever it were, it must not end
            // the process.
        }
        {
            const std::lock_guard lock(mutex);
            --jobsLeft;
        }
        ended.notify_all();
    };

    std::vector<std::thread> threads;
    // Whatever way the batch ends, no job takes another map and every
    // thread is joined: a joinable thread destroyed would end the process.
    struct JoinedAtEnd {
        std::vector<std::thread>& threads;
        std::atomic<size_t>& next;
        size_t total;
        void now()
        {
            next = total;
            for (std::thread& thread : threads)
                if (thread.joinable())
                    thread.join();
        }
        ~JoinedAtEnd() { now(); }
    } joined{threads, next, total};
    if (jobs > 1) {
        try {
            // No room to hold the threads: none is started.
            threads.reserve(jobs);
            for (size_t j = 0; j < jobs; ++j) {
                {
                    const std::lock_guard lock(mutex);
                    ++jobsLeft;
                }
                try {
                    threads.push_back(system.startThread(job));
                } catch (...) {
                    // The system lets no more threads start (its limit on
                    // threads or on memory): the batch runs with those it has.
                    const std::lock_guard lock(mutex);
                    --jobsLeft;
                    break;
                }
            }
        } catch (const std::bad_alloc&) {
        }
    }

    std::unique_ptr<run::Workspace> ownWorkspace;
    std::unique_ptr<run::RunChanges> ownLayers;
    bool ranItself = false;
    for (size_t i = 0; i < total; ++i) {
        std::unique_lock lock(mutex);
        ended.wait(lock, [&] { return outcomes[i].has_value() || jobsLeft == 0; });
        if (!outcomes[i]) {
            // No job is left to run it, and every map before it has ended.
            lock.unlock();
            if (!ownWorkspace) {
                try {
                    ownWorkspace = system.makeWorkspace();
                    ownLayers = std::make_unique<run::RunChanges>(plan.kind, run::RunChanges::Keep::ForSummary);
                } catch (const std::bad_alloc&) {
                    bar.clear();
                    err << "run: " << printable(args.maps[i])
                        << ": there is not enough memory to run a map; the batch stops here\n";
                    return ExitFailed;
                }
            }
            ranItself = true;
            runNext(*ownWorkspace, *ownLayers);
            lock.lock();
            if (!outcomes[i]) {
                // Only if a job lost the map it took, which nothing here throws for.
                bar.clear();
                err << "run: " << printable(args.maps[i]) << ": the map was not run; the batch stops here\n";
                return ExitFailed;
            }
        }
        const MapOutcome outcome = std::move(*outcomes[i]);
        lock.unlock();
        if (outcome.failure) {
            joined.now();
            bar.clear();
            err << "run: " << printable(args.maps[i]) << ": " << printable(causeOf(outcome.failure))
                << "; the batch stops here\n";
            return ExitFailed;
        }
        print(outcome, i);
    }
    joined.now();
    bar.clear();
    // Fewer jobs than asked for: the system's limits on threads or memory.
    const size_t ran = jobsAtWork + (ranItself ? 1 : 0);
    if (jobs > 1 && ran < jobs)
        err << "note: " << jobs << " jobs were asked for and " << ran << (ran == 1 ? " job" : " jobs")
            << " could start (the system's limits on threads or memory); the maps ran in "
            << (ran == 1 ? "it" : "those") << "\n";
    if (!args.json)
        out << closingLine(total - failedNames.size(), failedNames, width) << "\n";
    return failedNames.empty() ? ExitDone : ExitFailed;
}

} // namespace rutmire::cli
