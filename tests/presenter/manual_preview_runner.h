// A preview runner that makes each preview only when the test says, in the
// order the test chooses, on the test's own thread: what the presenter asks
// for can be seen, and previews can be handed back late or out of order.
#pragma once

#include <deque>
#include <memory>
#include <utility>

#include "run/workspace.h"
#include "window/preview.h"

namespace rutmire::window::testing {

class ManualPreviewRunner final : public PreviewRunner {
public:
    explicit ManualPreviewRunner(Finished finished) : m_finished(std::move(finished)) {}

    void submit(PreviewJob job) override { jobs.push_back(std::move(job)); }

    // Makes the preview of the job at `index` among those waiting and hands
    // it back; the job is then gone.
    void finish(size_t index = 0)
    {
        PreviewJob job = std::move(jobs.at(index));
        jobs.erase(jobs.begin() + static_cast<std::ptrdiff_t>(index));
        m_finished(makePreview(workspace, input, job));
    }
    void finishAll()
    {
        while (!jobs.empty())
            finish();
    }

    std::deque<PreviewJob> jobs;
    run::Workspace workspace;
    PreviewInput input;

private:
    Finished m_finished;
};

} // namespace rutmire::window::testing
