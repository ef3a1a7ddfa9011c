/*
 * Turns a save's outcome into display text: every outcome but Saved returns at once with a single
 * note and leaves the list of unstored keys unread.
 */
#include "unsaved_settings.h"

#include "platform/paths.h"
#include "window/window_texts.h"

namespace rutmire::window {

using namespace rutmire::run;

std::vector<std::string> unsavedSettings(const SettingsSave& save, const SettingsFile& settings)
{
    switch (save.outcome) {
    case SettingsSave::Outcome::NoPlace: return {std::string(SettingsNoHomeNote)};
    case SettingsSave::Outcome::TooLarge:
        return {std::string(SettingsTooLargePrefix) + platform::utf8FromPath(settings.path()) +
                std::string(SettingsTooLargeSuffix)};
    case SettingsSave::Outcome::Saved: break;
    }
    // Stays empty when no key was left out, so an empty result means nothing to tell.
    std::vector<std::string> notes;
    for (const SettingsKey& key : save.notStored)
        notes.push_back(std::string(SettingNotSavedPrefix) + key.key + std::string(SettingNotSavedSuffix));
    return notes;
}

} // namespace rutmire::window
