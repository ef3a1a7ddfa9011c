// The main window on the Windows API. TfrmMain builds one control per row
// of the layout table (each scaled to the screen's density), turns each
// control's notifications into the presenter's events, and after each one
// applies every control's state as the presenter publishes it. What the
// window does is the presenter's; what is left here is how Windows shows
// it: the wait cursor, where the focus goes, the keyboard's dialog keys,
// tool tips, the close button, and the preview's map, drawn with GDI on the
// preview runner's thread and handed to the window's thread by a posted
// message.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <shellapi.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "render/picture_plan.h"
#include "window/main_presenter.h"
#include "window/win32/design_fonts.h"

namespace rutmire::window::win32 {

class Win32Dialogs;

class TfrmMain {
public:
    // Creates the window and its controls and runs the start-up
    // (FormCreate); the window is not shown yet. `dialogs` must outlive it.
    TfrmMain(HINSTANCE instance, WindowStart start, Dialogs& dialogs);
    // The same with Windows' message boxes and file dialogs.
    TfrmMain(HINSTANCE instance, WindowStart start);
    ~TfrmMain();
    TfrmMain(const TfrmMain&) = delete;
    TfrmMain& operator=(const TfrmMain&) = delete;

    // The window, or null once it is gone.
    HWND handle() const { return m_window; }
    // The control of that objectName, or null.
    HWND control(std::string_view name) const;
    const MainPresenter& presenter() const { return m_presenter; }
    // The screen density the controls are laid out for.
    int dpi() const { return m_dpi; }
    // The preview's map as the picture shows it; empty while there is none.
    const render::Rgb32Image& previewImage() const { return m_previewImage; }

    // Ends the message loop (posts WM_QUIT) once the window is gone.
    void quitWhenClosed() { m_quitWhenClosed = true; }

    // The dialog keys of the window: Tab and the arrows between controls,
    // Enter for the default button, Alt and a caption's marked letter.
    // True when `message` was handled and must not be dispatched.
    bool translate(MSG& message);

    // The window class's name.
    static constexpr const wchar_t* ClassName = L"TfrmMain";

private:
    struct BoundControl {
        const ControlLayout* layout;
        HWND handle;
        int id;
        int shownRenewal = 0;
        std::wstring shownHint;
    };

    TfrmMain(HINSTANCE instance, WindowStart start, Dialogs* dialogs);

    static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK inputFieldProcedure(HWND field, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                                DWORD_PTR data);
    static LRESULT CALLBACK memoProcedure(HWND memo, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                          DWORD_PTR data);
    static LRESULT CALLBACK browseButtonProcedure(HWND button, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                                  DWORD_PTR data);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);

    void createWindow(HINSTANCE instance);
    void createControls(HINSTANCE instance);
    void createToolTips(HINSTANCE instance);
    void applyDpi(int dpi);
    void placeWindow();
    int clientWidth() const;
    void fitToPreviewPanel();
    void showPreview();
    void setTabOrder();

    void command(const BoundControl& control, int notification);
    void sliderMoved(HWND slider);
    void pressEnter();
    void pumpMessages();
    void refresh();
    void route(const std::function<void()>& event, bool echo = false);
    void apply(BoundControl& control, const ControlState& state);
    void dropped(HDROP drop);
    void closeWindow();

    const BoundControl* bound(HWND handle) const;
    const BoundControl* bound(int id) const;
    const BoundControl* bound(std::string_view name) const;

    std::unique_ptr<Win32Dialogs> m_ownDialogs;
    MainPresenter m_presenter;
    HWND m_window = nullptr;
    HWND m_toolTips = nullptr;
    std::vector<BoundControl> m_controls;
    int m_dpi = 96;
    DesignFonts m_fonts;
    bool m_reflecting = false;
    bool m_quitWhenClosed = false;
    bool m_shownBusy = false;
    HWND m_focusBeforeRun = nullptr;
    // Where the focus was when a browse button took it with a click.
    HWND m_focusBeforeBrowse = nullptr;
    uint64_t m_shownPreviewGeneration = 0;
    render::Rgb32Image m_previewImage;
    // What the preview runner's thread reads: where it posts a finished
    // preview, and the density it draws the map for.
    std::atomic<HWND> m_previewTarget{nullptr};
    std::atomic<int> m_previewDpi{96};
};

} // namespace rutmire::window::win32
