#include "batch_run.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>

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
    if (!args.json)
        out << tasks::taskName(plan.kind) << ": " << total << (total == 1 ? " map" : " maps") << " into "
            << args.outputDir << ", seed " << plan.seed << "\n";
    ProgressBar bar(out, isTerminal(out), total);
    bar.draw(0);
    run::RunCallbacks callbacks;
    callbacks.confirmReplace = [&](const std::vector<std::string>&) { return args.force; };
    // One workspace for the whole batch, as the window keeps one for all its
    // runs; each map forgets what the maps before it left there (the climate
    // of a map without a base layer), so that it comes out as it does alone.
    auto workspace = std::make_unique<run::Workspace>();
    BatchNames names;
    const int numberWidth = static_cast<int>(std::to_string(total).size());
    size_t failed = 0;
    for (size_t i = 0; i < total; ++i) {
        const std::string& input = args.maps[i];
        const std::filesystem::path name = platform::pathFromUtf8(input).filename();
        const PreparedRun prepared =
            prepareRun(args, plan, input, platform::utf8FromPath(folder / name), hexgrid::batchSeed(plan.seed, i));
        const run::RunRequest& request = prepared.request;
        run::RunResult result;
        if (const auto refusal = batchRefusal(request, name, names)) {
            result.status = run::RunStatus::Refused;
            result.message = *refusal;
        } else {
            workspace->forgetEarlierMaps();
            result = run::ProcessRun(*workspace, request, callbacks);
            // A map whose names were refused writes nothing, and takes no
            // name from the maps after it.
            if (result.status != run::RunStatus::Refused) {
                names.claim(request.outputName.text(), {i + 1, true});
                names.claim(request.outputName.titleText(), {i + 1, false});
            }
        }
        std::vector<std::string> notes = allNotes(prepared.notes, result);
        const bool done = result.status == run::RunStatus::Done;
        std::optional<changes::ChangeSummary> summary;
        if (done)
            summary = summarizeRun(request, notes);
        bar.clear();
        if (args.json) {
            run::RunResult reported = result;
            reported.message = done ? "" : failureMessage(request, result);
            printJson(out, plan.kind, request, reported, notes, nullptr, summary ? &*summary : nullptr);
        } else {
            char number[32];
            std::snprintf(number, sizeof number, "[%*zu/%zu] ", numberWidth, i + 1, total);
            out << number << (done ? "done    " : "failed  ") << input;
            if (done)
                out << " -> " << request.outputName.text();
            out << "  seed " << *request.seed << "  ";
            if (done)
                out << (summary ? summary->shortForm() : "not compared") << "\n";
            else
                out << failureMessage(request, result) << "\n";
        }
        for (const std::string& note : notes)
            err << "note: " << input << ": " << note << "\n";
        if (!done) {
            ++failed;
            err << "run: " << input << ": " << failureMessage(request, result) << "\n";
        }
        bar.draw(i + 1);
    }
    bar.clear();
    if (!args.json)
        out << total - failed << " done, " << failed << " failed\n";
    return failed == 0 ? ExitDone : ExitFailed;
}

} // namespace rutmire::cli
