// The window's preview latency on the sample map: from a change of an option
// (the Chance slider moved one step) to the picture the window shows, made
// as the window makes it: the presenter asks its background runner, the run
// is made in memory with the runner's own workspace, the plan is drawn by
// the pictures' layer into the 32-bit pixels a window image wraps, still on
// the runner's thread, and the newest preview is taken on the asking thread.
// One case per task; the design budget is 100 ms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <unistd.h>

#include "render/hex_geometry.h"
#include "render/picture.h"
#include "window/dialogs.h"
#include "window/main_presenter.h"

namespace {

namespace fs = std::filesystem;
using namespace rutmire;

class SilentDialogs final : public window::Dialogs {
public:
    void showWarning(const std::string&) override {}
    bool askYesNo(const std::string&) override { return false; }
    void showInformation(const std::string&) override {}
    std::optional<std::string> chooseInputMap(const std::string&) override { return std::nullopt; }
    std::optional<std::string> chooseOutputMap(const std::string&) override { return std::nullopt; }
};

// Signalled by the runner's thread, waited for by the window's.
struct ReadySignal {
    std::mutex mutex;
    std::condition_variable changed;
    bool ready = false;

    void raise()
    {
        const std::lock_guard lock(mutex);
        ready = true;
        changed.notify_all();
    }
    void wait()
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return ready; });
        ready = false;
    }
};

void BM_PreviewFromAnOptionChangeToThePicture(benchmark::State& state)
{
    const fs::path folder = fs::temp_directory_path() / ("rutmire_preview_bench_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    window::WindowStart start;
    start.settings = {folder / "rutmire.cfg", folder / "rutmire.cfg"};
    start.install.windowsDrives = false;
    SilentDialogs dialogs;
    ReadySignal signal;
    window::PresenterHooks hooks;
    hooks.previewReady = [&] { signal.raise(); };
    hooks.drawPreview = [](window::Preview& preview) { preview.picture = render::drawMapImage(preview.plan.hexes, 2); };
    {
        window::MainPresenter presenter(std::move(start), dialogs, hooks);
        presenter.FormCreate();
        presenter.comboTaskClick(static_cast<int>(state.range(0)));
        presenter.setInputName((fs::path(RUTMIRE_SOURCE_DIR) / "samples" / "pzmap001.dat").string());
        const auto shownOnce = [&] {
            while (!presenter.previewCurrent()) {
                signal.wait();
                presenter.takePreview();
            }
            const window::Preview& preview = *presenter.preview();
            if (preview.failure) {
                state.SkipWithError(preview.failure->c_str());
                return false;
            }
            if (!preview.picture) {
                state.SkipWithError("no picture drawn");
                return false;
            }
            benchmark::DoNotOptimize(preview.picture->pixels.data());
            return true;
        };
        if (!shownOnce())
            return;
        int chance = presenter.optionValue(run::TaskOption::Chance);
        for (auto _ : state) {
            chance = chance >= 100 ? 1 : chance + 1;
            presenter.setOption(run::TaskOption::Chance, chance);
            if (!shownOnce())
                break;
        }
        state.SetLabel(std::string(tasks::TaskNames[state.range(0)]));
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}
BENCHMARK(BM_PreviewFromAnOptionChangeToThePicture)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);

// Of that, the preview's plan drawn into the picture's pixels (Axlebreaker's,
// seed 7).
void BM_PreviewPictureDrawn(benchmark::State& state)
{
    run::Workspace workspace;
    window::PreviewInput input;
    window::PreviewJob job;
    job.inputName = (fs::path(RUTMIRE_SOURCE_DIR) / "samples" / "pzmap001.dat").string();
    job.seed = 7;
    const window::Preview preview = window::makePreview(workspace, input, job);
    if (preview.failure) {
        state.SkipWithError(preview.failure->c_str());
        return;
    }
    for (auto _ : state) {
        const render::Rgb32Image image = render::drawMapImage(preview.plan.hexes, 2);
        benchmark::DoNotOptimize(image.pixels.data());
    }
}
BENCHMARK(BM_PreviewPictureDrawn)->Unit(benchmark::kMillisecond);

// And the part in the background: the run in memory, its map compared with
// the input and the plan made (the input kept from the first run).
void BM_PreviewMadeInTheBackground(benchmark::State& state)
{
    run::Workspace workspace;
    window::PreviewInput input;
    window::PreviewJob job;
    job.inputName = (fs::path(RUTMIRE_SOURCE_DIR) / "samples" / "pzmap001.dat").string();
    job.seed = 7;
    for (auto _ : state) {
        job.options.chance = job.options.chance >= 100 ? 1 : job.options.chance + 1;
        const window::Preview preview = window::makePreview(workspace, input, job);
        benchmark::DoNotOptimize(&preview);
    }
}
BENCHMARK(BM_PreviewMadeInTheBackground)->Unit(benchmark::kMillisecond);

} // namespace
