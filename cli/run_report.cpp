/*
 * Turns the result of one run into either a JSON object or lines of text, and words its notes and
 * failures. The functions keep no state between calls: they read the request and result and write
 * to the streams they are given. Notes are merged by allNotes first and then handed to one of the
 * two printers. The picture report and the change summary come as pointers, null when there is
 * none, and their part of the output is then left out.
 */
#include "run_report.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "json_text.h"
#include "printable.h"
#include "platform/ascii_case.h"

namespace rutmire::cli {

namespace {

// The switch has no default, so a compiler can warn when a new status is not handled here.
const char* statusName(run::RunStatus status)
{
    switch (status) {
    case run::RunStatus::Done: return "done";
    case run::RunStatus::Refused: return "refused";
    case run::RunStatus::Cancelled: return "cancelled";
    case run::RunStatus::Failed: return "failed";
    // The command line asks for no input digest, so never hears this.
    case run::RunStatus::InputChanged: return "input changed";
    }
    // Reached only by a value outside the cases above.
    return "failed";
}

// How many of the sections a run wrote its report leaves out, and how many
// of those it changed and passed through for being too short.
struct UnlistedSections {
    int64_t count = 0;
    int64_t changed = 0;
    int64_t tooShort = 0;
};

// Starts from the totals over all sections and takes away the listed ones. With 10 sections of
// which 3 changed, and 8 listed of which 2 changed, it gives a count of 2 and 1 changed.
UnlistedSections unlistedSections(const run::RunResult& result)
{
    UnlistedSections rest;
    rest.count = result.sectionCount - static_cast<int64_t>(result.sections.size());
    rest.changed = result.changedSectionCount;
    rest.tooShort = result.tooShortSectionCount;
    for (const run::SectionReport& s : result.sections) {
        rest.changed -= s.changed ? 1 : 0;
        rest.tooShort -= s.tooShort ? 1 : 0;
    }
    return rest;
}

} // namespace

std::vector<std::string> allNotes(const std::vector<std::string>& before, const run::RunResult& result)
{
    std::vector<std::string> notes = before;
    notes.insert(notes.end(), result.notes.begin(), result.notes.end());
    return notes;
}

// Meant for a run that is not Done. Names of existing files win over the result's own message, and
// so does a cancelled run even without names.
std::string failureMessage(const run::RunRequest& request, const run::RunResult& result)
{
    // Refused by the replace prompt, or by the rename for a file that
    // appeared meanwhile: the same words.
    if (result.status != run::RunStatus::Cancelled && result.existingNames.empty())
        return result.message;
    const std::vector<std::string>& names = result.existingNames;
    // Names after the second are not mentioned.
    if (names.size() >= 2)
        return names[0] + " and " + names[1] + " already exist; use --force to replace them";
    // `names` can be empty here only for a cancelled run, which then names the output that was
    // asked for.
    return (names.empty() ? request.outputName.text() : names[0]) + " already exists; use --force to replace it";
}

// The request must hold a seed, since it is dereferenced unchecked. Notes go into the object only;
// runOneMap also prints them on its error stream.
void printJson(std::ostream& out, tasks::TaskKind kind, const run::RunRequest& request, const run::RunResult& result,
               const std::vector<std::string>& notes, const PictureReport* picture,
               const changes::ChangeSummary* summary)
{
    Json json{{"task", platform::asciiLowered(tasks::taskName(kind))},
              {"input", request.inputName.text()},
              {"output", request.outputName.text()},
              {"seed", *request.seed},
              // Seeds above 2^53 lose digits as JavaScript numbers.
              {"seedText", std::to_string(*request.seed)},
              {"status", statusName(result.status)}};
    // The key is missing when there is no message. runOneMap clears it for a Done run and
    // otherwise fills it from failureMessage.
    if (!result.message.empty())
        json["message"] = result.message;
    // The key is there even when the theatre is unknown, with null as its value.
    json["theatre"] = result.theatre.empty() ? Json(nullptr) : Json(result.theatre);
    json["titleWritten"] = result.titleWritten;
    Json sections = Json::array();
    for (const run::SectionReport& s : result.sections)
        sections.push_back(Json{{"number", s.number},
                                {"type", s.sectionType},
                                {"storedLength", s.storedLength},
                                {"changed", s.changed},
                                {"tooShort", s.tooShort}});
    json["sections"] = std::move(sections);
    // "sections" lists the first run::MaxSectionReports of them.
    json["sectionCount"] = result.sectionCount;
    json["changedSectionCount"] = result.changedSectionCount;
    json["tooShortSectionCount"] = result.tooShortSectionCount;
    Json noteList = Json::array();
    // Names that are not valid UTF-8 get a note of their own, ahead of the run's notes. Without a
    // picture its entry is null and skipped. These notes are not added to `notes`, so they appear
    // only in the JSON.
    for (const auto& [what, name] : {std::pair<const char*, const std::string*>{"input", &request.inputName.text()},
                                     {"output", &request.outputName.text()},
                                     {"picture", picture ? &picture->file : nullptr}})
        if (name && !isUtf8(*name))
            noteList.push_back(notUtf8Note(what));
    for (const std::string& note : notes)
        noteList.push_back(note);
    json["notes"] = std::move(noteList);
    if (summary) {
        // Every key, 0 for a kind not found, so that a script never looks
        // for a key that is missing.
        Json counts{{changes::HexesChangedKey, summary->hexesChanged}};
        // The cast relies on the kinds being numbered from 0 to ChangeKinds - 1 without gaps.
        for (int k = 0; k < changes::ChangeKinds; ++k)
            counts[std::string(changes::changeKey(changes::Change(k)))] = summary->count(changes::Change(k));
        json["changes"] = std::move(counts);
    }
    if (picture) {
        Json report{{"file", picture->file}};
        // A picture that was written carries its counts, one that failed its error, never both;
        // "file" is there either way.
        if (picture->written) {
            report["hexesChanged"] = picture->changedHexes;
            Json changes = Json::object();
            // Holds just the kinds the report lists. drawRunPicture leaves out those with a count
            // of 0, unlike the top-level "changes", which has every key.
            for (const auto& [change, count] : picture->changes)
                changes[change] = count;
            report["changes"] = std::move(changes);
        } else {
            report["error"] = picture->error;
        }
        json["picture"] = std::move(report);
    }
    out << jsonText(json) << "\n";
}

// Prints no reason for a failed run or picture: runOneMap adds that on `err` afterwards. The seed
// must be set, as in printJson.
void printSummary(std::ostream& out, std::ostream& err, tasks::TaskKind kind, const run::RunRequest& request,
                  const run::RunResult& result, const std::vector<std::string>& notes, const PictureReport* picture,
                  const changes::ChangeSummary* summary, bool sections)
{
    // The names as given, with a line break or an escape in them written out.
    out << tasks::taskName(kind) << ": " << printable(request.inputName.text()) << " -> "
        << printable(request.outputName.text()) << "\n";
    out << "seed: " << *request.seed << "\n";
    if (!result.theatre.empty())
        out << "theatre: " << result.theatre << "\n";
    if (summary)
        for (const std::string& line : summary->lines())
            out << line << "\n";
    if (sections && !result.sections.empty()) {
        out << "section  type  stored bytes  result\n";
        for (const run::SectionReport& s : result.sections) {
            // The longest line, with numbers of 11 characters and "too short, copied", takes 58
            // characters, so 96 leave room to spare.
            char line[96];
            std::snprintf(line, sizeof line, "%7d  %4d  %12d  %s\n", s.number, s.sectionType, s.storedLength,
                          s.changed ? "changed" : (s.tooShort ? "too short, copied" : "copied"));
            out << line;
        }
        // The rest is split three ways by subtraction: 5 unlisted sections, 2 changed and 1 too
        // short, leave 2 copied. This counts on no section being both changed and too short, which
        // would be taken off twice.
        if (const UnlistedSections rest = unlistedSections(result); rest.count > 0)
            out << "... and " << rest.count << " more sections: " << rest.changed << " changed, " << rest.tooShort
                << " too short and copied, " << rest.count - rest.changed - rest.tooShort << " copied\n";
    }
    for (const std::string& note : notes)
        err << "note: " << printable(note) << "\n";
    // Any other status ends without "done", so the word can be taken as the sign of a finished
    // run.
    if (result.status == run::RunStatus::Done)
        out << (result.titleWritten ? "title file written\n" : "") << "done\n";
    if (picture && picture->written)
        out << "picture: " << printable(picture->file) << "\n" << picture->description;
}

} // namespace rutmire::cli
