// The preview: what Process would change on the current input with the
// current task, options and seed, made by the run itself in memory and shown
// as a comparison picture's plan and the run's summary, before anything is
// written. No toolkit here: the presenter asks for previews, a runner makes
// them in the background with a workspace of its own, and each window draws
// the plan its own way.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "changes/change_summary.h"
#include "render/picture_plan.h"
#include "run/input_digest.h"
#include "run/memory_files.h"
#include "run/workspace.h"
#include "tasks/survey_state.h"
#include "tasks/task_kind.h"

namespace rutmire::window {

// One preview to make: everything a run would take, as it stood when asked.
struct PreviewJob {
    // Goes up with every change the presenter asks a preview for; a result
    // of an older job never replaces a newer one.
    uint64_t generation = 0;
    std::string inputName; // UTF-8, as the input field holds it
    tasks::TaskKind task = tasks::TaskKind::Axlebreaker;
    tasks::TaskOptions options;
    uint64_t seed = 0;
    // What the window's own runs learnt that a run does not preset (the
    // climate kept for a map without a base layer), so that the preview's
    // run starts where the next Process starts.
    std::shared_ptr<const tasks::SharedSurvey> shared;
    // Input bytes a run found out of date, though the file may still have
    // the name, size and time stamp it had when they were read: kept bytes
    // with this digest are read again.
    std::optional<run::InputDigest> staleInput;
};

struct Preview {
    uint64_t generation = 0;
    uint64_t seed = 0;
    tasks::TaskKind task = tasks::TaskKind::Axlebreaker;
    // The input as the job named it, and its bytes' digest once they were
    // read: a Process that means to write this preview's map asks the run to
    // check that it reads the same bytes.
    std::string inputName;
    std::optional<run::InputDigest> inputDigest;
    // Set when no preview could be made: why (the input cannot be read, it
    // is damaged, the run refused its name).
    std::optional<std::string> failure;
    // The new map faded, each hex that would change in the colour of its
    // kind of change; its legend is not shown, the summary says it.
    render::PicturePlan plan;
    changes::ChangeSummary summary;
    // The new map's bytes, as Process writes them with the same seed.
    std::shared_ptr<const run::Bytes> map;
    // The plan's map drawn, where the window draws it on the runner's thread
    // (PresenterHooks::drawPreview); empty otherwise.
    std::optional<render::Rgb32Image> picture;
};

// The input as read for previews, kept while the file stays as it was (the
// same name, size and modification time, and not bytes a run found out of
// date), so that a change of an option does not read it again.
class PreviewInput {
public:
    // The input's bytes, read again unless the kept ones are of this name
    // and file and not of the digest `stale`; read through once, so that a
    // damaged map is named before any run. Throws std::runtime_error naming
    // the file when it cannot be read or is damaged.
    void load(const std::string& inputName, const std::optional<run::InputDigest>& stale = std::nullopt);

    const std::shared_ptr<const run::Bytes>& bytes() const { return m_bytes; }
    const run::InputDigest& digest() const { return m_digest; }
    // How many times a file was read, for the tests of the keeping.
    int reads() const { return m_reads; }

private:
    std::string m_name;
    uintmax_t m_size = 0;
    std::filesystem::file_time_type m_modified;
    std::shared_ptr<const run::Bytes> m_bytes;
    run::InputDigest m_digest;
    int m_reads = 0;
};

// Makes the job's preview with `workspace` (never the window's own): the run
// in memory, its new map compared with the input. Never throws; a failure is
// in Preview::failure.
Preview makePreview(run::Workspace& workspace, PreviewInput& input, const PreviewJob& job);

// Makes previews in the background and hands each finished one to
// `finished`, on the runner's own thread.
class PreviewRunner {
public:
    using Finished = std::function<void(Preview)>;
    virtual ~PreviewRunner() = default;
    // Asks for the job's preview. A job not yet started when a newer one is
    // asked for is dropped: only the newest waits.
    virtual void submit(PreviewJob job) = 0;
};

// One thread, its own workspace and kept input; the newest job supersedes
// any that waits. Destroying it waits for the preview being made.
class ThreadedPreviewRunner final : public PreviewRunner {
public:
    explicit ThreadedPreviewRunner(Finished finished);
    ~ThreadedPreviewRunner() override;
    void submit(PreviewJob job) override;

private:
    void work();

    Finished m_finished;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::optional<PreviewJob> m_waiting;
    bool m_stopping = false;
    std::unique_ptr<run::Workspace> m_workspace;
    PreviewInput m_input;
    std::thread m_thread;
};

} // namespace rutmire::window
