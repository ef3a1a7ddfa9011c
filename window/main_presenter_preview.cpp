// The seed Process and the previews run with, and the preview: asked for
// after each change to what Process would write, made in the background,
// and taken on the window's thread.
#include "main_presenter.h"

#include <memory>
#include <stdexcept>
#include <utility>

#include "changes/change_summary.h"
#include "platform/decimal.h"
#include "run/workspace.h"
#include "window/dialogs.h"
#include "window/unsaved_settings.h"
#include "window/window_texts.h"

namespace rutmire::window {

using namespace rutmire::run;

// ---- The seed and the preview ---------------------------------------------------------

void MainPresenter::setSeedText(std::string text)
{
    m_seedText = std::move(text);
    // Decimal digits alone, as the command line's --seed takes them.
    m_seed = platform::parseDecimal(m_seedText);
    requestPreview();
}

void MainPresenter::btnNewSeedClick()
{
    if (m_running)
        return;
    m_seed = m_workspace->random.next64();
    m_seedText = std::to_string(*m_seed);
    requestPreview();
}

void MainPresenter::chkPreviewClick(bool shown)
{
    if (shown == m_previewShown)
        return;
    m_previewShown = shown;
    if (m_settings) {
        try {
            // With no home folder the panel is not remembered; Process says
            // why the settings are not saved.
            const SettingsSave save = m_settings->writeBool(GeneralSection, ShowPreviewKey, shown);
            if (save.outcome == SettingsSave::Outcome::TooLarge)
                m_dialogs.showWarning(unsavedSettings(save, *m_settings).front());
        } catch (const SettingsWriteError& e) {
            m_dialogs.showWarning(e.what());
        }
    }
    requestPreview();
}

void MainPresenter::requestPreview()
{
    if (m_holdPreviews || !m_previewShown || !m_task || !m_seed || !m_previewRunner || !m_settings)
        return;
    PreviewJob job;
    job.inputName = m_inputName;
    job.task = *m_task;
    job.options = m_options;
    job.seed = *m_seed;
    job.shared = std::make_shared<const tasks::SharedSurvey>(m_workspace->shared);
    job.staleInput = m_staleInput;
    // The same request again (a field echoing its text, a task switch to the
    // task shown) makes no new preview. Of what the window's runs keep, only
    // the climate can change what a run makes.
    const auto climate = [](const PreviewJob& j) { return j.shared->theatre.theatre; };
    if (m_lastJob && m_lastJob->inputName == job.inputName && m_lastJob->task == job.task &&
        m_lastJob->options == job.options && m_lastJob->seed == job.seed && climate(*m_lastJob) == climate(job))
        return;
    job.generation = ++m_previewGeneration;
    m_lastJob = job;
    m_askWhenPreviewed.reset();
    m_previewRunner->submit(std::move(job));
}

void MainPresenter::previewFinished(Preview preview)
{
    if (m_hooks.drawPreview && !preview.failure) {
        try {
            m_hooks.drawPreview(preview);
        } catch (const std::runtime_error& e) {
            preview.failure = e.what();
        }
    }
    {
        const std::lock_guard lock(m_finishedMutex);
        if (m_finished && m_finished->generation > preview.generation)
            return;
        m_finished = std::move(preview);
    }
    if (m_hooks.previewReady)
        m_hooks.previewReady();
}

bool MainPresenter::takePreview()
{
    std::optional<Preview> finished;
    {
        const std::lock_guard lock(m_finishedMutex);
        finished.swap(m_finished);
    }
    if (!finished || (m_preview && m_preview->generation >= finished->generation))
        return false;
    m_preview = std::move(finished);
    // Once a preview has read other bytes, none keeps the stale ones.
    if (m_staleInput && m_preview->inputDigest != m_staleInput)
        m_staleInput.reset();
    if (m_askWhenPreviewed && m_preview->generation == *m_askWhenPreviewed) {
        m_askWhenPreviewed.reset();
        askToProcessChangedInput();
    }
    return true;
}

void MainPresenter::stopPreviews() { m_previewRunner.reset(); }

bool MainPresenter::previewCurrent() const
{
    return m_preview && m_lastJob && m_preview->generation == m_lastJob->generation;
}

std::string MainPresenter::previewText() const
{
    if (!m_task)
        return {};
    if (!m_seed)
        return std::string(InvalidSeedMessage);
    if (!m_preview)
        return std::string(PreviewPendingText);
    if (m_preview->failure)
        return *m_preview->failure;
    std::string text;
    for (const std::string& line : m_preview->summary.lines())
        text += (text.empty() ? "" : "\n") + line;
    return text;
}

} // namespace rutmire::window
