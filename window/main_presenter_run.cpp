// Process hands the names, the title and a snapshot of the options to the
// run; while the run goes on the window stays live (the run lets it process
// its messages once per section) but cannot start a second run, change what
// the run uses, or close. The Done box says what the run changed.
#include "main_presenter.h"

#include <exception>
#include <utility>

#include "changes/change_summary.h"
#include "mapfile/title_file.h"
#include "run/run.h"
#include "run/run_changes.h"
#include "run/workspace.h"
#include "window/dialogs.h"
#include "window/unsaved_settings.h"
#include "window/window_texts.h"

namespace rutmire::window {

using namespace rutmire::run;

namespace {

// The replace prompt. When the output's title file would be replaced too (or
// alone), it names every file it will replace.
std::string replaceQuestion(const std::vector<std::string>& names)
{
    std::string text = ReplaceQuestion;
    if (names.size() == 1 && mapfile::TitleFileName(names[0]) != names[0])
        return text;
    text += ReplacedFilesHeading;
    for (const std::string& name : names)
        text += '\r' + name;
    return text;
}

// "Done!", and below it what the run changed (from the sections it read and
// wrote, never the files again: by now either may be another program's), the
// seed that repeats it, and what the designer should know of the run: a
// title file not written, sections passed through.
std::string doneText(const RunRequest& request, const RunResult& result, const RunChanges& runChanges)
{
    std::string text = DoneMessage;
    std::vector<std::string> notes = result.notes;
    try {
        const changes::ChangeSummary summary = runChanges.summary(request);
        const std::vector<std::string> lines = summary.lines();
        for (size_t i = 0; i < lines.size(); ++i)
            text += (i == 0 ? "\r\r" : "\r") + lines[i];
    } catch (const std::exception& e) {
        notes.insert(notes.begin(), std::string(NotComparedPrefix) + e.what());
    }
    text += "\r\r" + std::string(DoneSeedLabel) + std::to_string(*request.seed);
    for (size_t i = 0; i < notes.size(); ++i)
        text += (i == 0 ? "\r\r" : "\r") + notes[i];
    return text;
}

} // namespace

// ---- The run ------------------------------------------------------------------------

void MainPresenter::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    if (m_hooks.stateChanged)
        m_hooks.stateChanged();
}

void MainPresenter::btnProcessClick()
{
    if (m_running || !m_task)
        return;
    if (!m_seed) {
        m_dialogs.showWarning(std::string(InvalidSeedMessage));
        m_focusRequest = "edtSeed";
        return;
    }

    RunRequest request;
    request.inputName = m_inputName;
    request.outputName = m_outputName;
    request.title = m_title;
    request.task = *m_task;
    request.options = m_options;
    // The seed the window shows, which the preview was made with: Process
    // writes the map previewed, the Done box names the seed and the command
    // line repeats the run with it.
    request.seed = *m_seed;
    // And over the bytes the preview shown was made from: the run checks that
    // it reads those, so that a map saved over the input since is not
    // written unseen.
    request.expectedInput = previewedInput();
    const int taskPosition = m_taskPosition;

    m_running = true;
    m_runTaskPosition = taskPosition;
    // The busy state starts with the run proper, after the name check and the
    // replace prompt: a refused or cancelled click never shows the wait cursor.
    RunCallbacks callbacks;
    callbacks.processMessages = [this] {
        setBusy(true);
        if (m_hooks.processMessages)
            m_hooks.processMessages();
    };
    callbacks.confirmReplace = [this](const std::vector<std::string>& names) {
        return m_dialogs.askYesNo(replaceQuestion(names));
    };
    // What the Done box says the run changed.
    RunChanges runChanges(request.task, RunChanges::Keep::ForSummary);
    callbacks.sections = &runChanges;

    RunResult result;
    try {
        result = ProcessRun(*m_workspace, request, callbacks);
    } catch (const std::exception& e) {
        result.status = RunStatus::Failed;
        result.message = std::string(RunFailedPrefix) + e.what();
    }

    switch (result.status) {
    case RunStatus::Refused:
        setBusy(false);
        m_dialogs.showWarning(result.message);
        m_focusRequest = "edtOutput";
        break;
    case RunStatus::Cancelled:
    case RunStatus::InputChanged: setBusy(false); break;
    case RunStatus::Done:
    case RunStatus::Failed: {
        std::optional<std::string> settingsError;
        std::vector<std::string> settingsNotes;
        if (m_settings) {
            try {
                settingsNotes =
                    unsavedSettings(SaveRunSettings(*m_settings, taskPosition, request.inputName.text(),
                                                    request.outputName.text(), request.task, request.options),
                                    *m_settings);
            } catch (const SettingsWriteError& e) {
                settingsError = e.what();
            }
        }
        setBusy(false);
        if (result.status == RunStatus::Failed) {
            std::string text = result.message;
            for (size_t i = 0; i < settingsNotes.size(); ++i)
                text += (i == 0 ? "\r\r" : "\r") + settingsNotes[i];
            m_dialogs.showWarning(text);
        }
        if (settingsError)
            m_dialogs.showWarning(*settingsError);
        if (result.status == RunStatus::Done && !settingsError) {
            result.notes.insert(result.notes.end(), settingsNotes.begin(), settingsNotes.end());
            m_dialogs.showInformation(doneText(request, result, runChanges));
        }
        break;
    }
    }

    m_running = false;
    m_runTaskPosition = -1;
    if (result.status == RunStatus::InputChanged) {
        previewChangedInput(*request.expectedInput);
        return;
    }
    // A run may have learnt the climate of a map without a base layer, which
    // the next run starts from.
    requestPreview();
}

std::optional<run::InputDigest> MainPresenter::previewedInput() const
{
    if (!m_previewShown || !m_preview || m_preview->failure || m_preview->inputName != m_inputName)
        return std::nullopt;
    return m_preview->inputDigest;
}

void MainPresenter::previewChangedInput(const run::InputDigest& stale)
{
    m_staleInput = stale;
    // The same request as the preview shown, asked for again all the same.
    m_lastJob.reset();
    requestPreview();
    if (m_lastJob)
        m_askWhenPreviewed = m_lastJob->generation;
}

void MainPresenter::askToProcessChangedInput()
{
    // Nothing to ask about an input that can no longer be read: the failure
    // the preview shows is what Process would meet.
    if (m_preview->failure) {
        m_dialogs.showWarning(*m_preview->failure);
        return;
    }
    // The new preview is shown behind the question.
    if (m_hooks.stateChanged)
        m_hooks.stateChanged();
    if (m_dialogs.askYesNo(std::string(InputChangedQuestion)))
        btnProcessClick();
}

} // namespace rutmire::window
