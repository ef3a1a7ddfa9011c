/*
 * Runs ProcessRun over a file table that starts with only the input, and hands back the new map's
 * bytes.
 */
#include "memory_run.h"

#include <utility>

namespace rutmire::run {

MemoryRunOutcome ProcessRunInMemory(Workspace& workspace, const RunRequest& request, std::shared_ptr<const Bytes> input,
                                    const RunCallbacks& callbacks)
{
    MemoryFiles files;
    const std::string inputName = request.inputName.path().string();
    const std::string outputName = request.outputName.path().string();
    files.put(inputName, std::move(input));
    // confirmReplace stays unset, so nobody is asked.
    RunCallbacks inMemory;
    inMemory.processMessages = callbacks.processMessages;
    inMemory.sections = callbacks.sections;
    MemoryRunOutcome outcome;
    outcome.result = ProcessRun(workspace, request, inMemory, files);
    // The shared pointer keeps the bytes alive after `files` is destroyed on return.
    if (outcome.result.status == RunStatus::Done)
        outcome.map = files.share(outputName);
    return outcome;
}

} // namespace rutmire::run
