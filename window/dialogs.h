// Every message box and file dialog of the window goes through Dialogs, so
// that tests can answer them without a person (and without timers racing the
// boxes). Texts and names are UTF-8 and no toolkit's types appear; where the
// boxes stand is the implementation's business (WidgetDialogs in
// widget_dialogs.h shows Qt's over the window).
#pragma once

#include <optional>
#include <string>

namespace rutmire::window {

class Dialogs {
public:
    virtual ~Dialogs() = default;

    // A warning box with an OK button.
    virtual void showWarning(const std::string& text) = 0;
    // A confirmation box with Yes and No buttons; true only for Yes (closing
    // the box without an answer is No).
    virtual bool askYesNo(const std::string& text) = 0;
    // An information box with an OK button.
    virtual void showInformation(const std::string& text) = 0;

    // The open dialog for the input map: starts at `fileName`; the chosen
    // file and its folder must exist. Empty on Cancel.
    virtual std::optional<std::string> chooseInputMap(const std::string& fileName) = 0;
    // The save dialog for the output map: starts at `fileName`; the folder
    // must exist. Empty on Cancel.
    virtual std::optional<std::string> chooseOutputMap(const std::string& fileName) = 0;
};

} // namespace rutmire::window
