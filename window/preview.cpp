// A preview is a run in memory with the job's seed: the same ProcessRun the
// Process button makes, over the input's bytes as read once, so its new map
// is the map Process writes for the same seed. The comparison and summary
// are made as the Done box and the command line make theirs, from the
// sections the run read and wrote.
#include "preview.h"

#include <exception>
#include <system_error>
#include <utility>

#include "mapfile/container.h"
#include "platform/files.h"
#include "platform/map_name.h"
#include "platform/paths.h"
#include "run/memory_run.h"
#include "run/run_changes.h"
#include "run/task_options.h"

namespace rutmire::window {

void PreviewInput::load(const std::string& inputName, const std::optional<run::InputDigest>& stale)
{
    const std::filesystem::path path = platform::pathFromUtf8(inputName);
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(path, ec);
    const std::filesystem::file_time_type modified =
        ec ? std::filesystem::file_time_type{} : std::filesystem::last_write_time(path, ec);
    if (!ec && m_bytes && inputName == m_name && size == m_size && modified == m_modified && m_digest != stale)
        return;

    m_bytes.reset();
    ++m_reads;
    std::unique_ptr<std::istream> in;
    try {
        in = platform::openRegularFile(path);
    } catch (const std::exception& e) {
        throw std::runtime_error("Cannot open the input map \"" + inputName + "\": " + e.what());
    }
    // Read as the run reads it: whole, and no larger than any map can be.
    run::Bytes read;
    try {
        mapfile::ReadWholeMapFile(*in, read);
    } catch (const std::ios_base::failure&) {
        throw std::runtime_error("Cannot read the input map \"" + inputName + "\"");
    } catch (const mapfile::MapFileTooLarge& e) {
        throw std::runtime_error("The input \"" + inputName + "\" is too large to be a map: " + e.what());
    } catch (const mapfile::MapFileError& e) {
        throw std::runtime_error("Cannot read the input map \"" + inputName + "\": " + e.what());
    }
    auto bytes = std::make_shared<const run::Bytes>(std::move(read));
    m_digest = run::digestOf(*bytes);
    m_bytes = std::move(bytes);
    m_name = inputName;
    m_size = size;
    m_modified = modified;
}

Preview makePreview(run::Workspace& workspace, PreviewInput& input, const PreviewJob& job)
{
    Preview preview;
    preview.generation = job.generation;
    preview.seed = job.seed;
    preview.task = job.task;
    preview.inputName = job.inputName;
    if (job.inputName.empty()) {
        preview.failure = run::NoInputMessage;
        return preview;
    }
    try {
        input.load(job.inputName, job.staleInput);
        preview.inputDigest = input.digest();
        if (job.shared)
            workspace.shared = *job.shared;
        run::RunRequest request;
        request.inputName = job.inputName;
        // The new map goes nowhere; its name only has to differ from the
        // input's and its title file's.
        request.outputName = job.inputName + ".preview.dat";
        request.task = job.task;
        request.options = job.options;
        request.seed = job.seed;
        // Both maps as the run reads and writes them, every per-hex section:
        // the plan shows the whole new map.
        run::RunChanges runChanges(job.task, run::RunChanges::Keep::ForPicture);
        run::RunCallbacks callbacks;
        callbacks.sections = &runChanges;
        const run::MemoryRunOutcome outcome = run::ProcessRunInMemory(workspace, request, input.bytes(), callbacks);
        if (outcome.result.status != run::RunStatus::Done || !outcome.map) {
            preview.failure = outcome.result.message;
            return preview;
        }
        const changes::ComparedRun compared = runChanges.compare(request);
        preview.plan =
            render::planComparison(compared.after, compared.comparison, std::string(tasks::taskName(job.task)));
        preview.summary = compared.summary;
        preview.map = outcome.map;
    } catch (const std::exception& e) {
        preview.failure = e.what();
    }
    return preview;
}

ThreadedPreviewRunner::ThreadedPreviewRunner(Finished finished)
    : m_finished(std::move(finished))
    , m_workspace(std::make_unique<run::Workspace>())
    , m_thread([this] { work(); })
{}

ThreadedPreviewRunner::~ThreadedPreviewRunner()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_waiting.reset();
    }
    m_wake.notify_one();
    m_thread.join();
}

void ThreadedPreviewRunner::submit(PreviewJob job)
{
    {
        const std::lock_guard lock(m_mutex);
        m_waiting = std::move(job);
    }
    m_wake.notify_one();
}

void ThreadedPreviewRunner::work()
{
    for (;;) {
        PreviewJob job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || m_waiting.has_value(); });
            if (m_stopping)
                return;
            job = std::move(*m_waiting);
            m_waiting.reset();
        }
        Preview preview = makePreview(*m_workspace, m_input, job);
        if (m_finished)
            m_finished(std::move(preview));
    }
}

} // namespace rutmire::window
