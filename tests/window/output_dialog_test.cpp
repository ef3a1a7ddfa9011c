// The output map's save dialog takes a name only in a folder that exists, as
// the run needs it; the rule itself is the presenter library's, so that every
// window's dialog keeps it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <QDialog>
#include <QLineEdit>
#include <QTest>

#include "support/temp_folder.h"
#include "window/output_folder.h"
#include "window/widget_dialogs.h"

namespace rutmire::window {
namespace {

namespace fs = std::filesystem;

// One name to type and what must come of it. A row gives chosen only where the dialog alters the
// name; otherwise it copies typed, which must therefore stay declared before it. Refused rows
// never read chosen.
struct FolderCase {
    const char* what;
    std::string typed; // as typed in the dialog's name field, in the dialog's folder
    bool taken;
    std::string chosen = typed; // the name the dialog gives, where taken
};

// The rows rest on what the test creates: a folder "maps", a plain file "file.dat" and nothing
// called "missing". In "muddy.v2" the ".v2" counts as the extension, so no ".dat" is added.
const FolderCase Cases[] = {
    {"a name in the dialog's folder", "out.dat", true},
    {"a name in a folder below it", "maps/out.dat", true},
    {"a name without an extension takes the map's", "muddy", true, "muddy.dat"},
    {"a name with another extension keeps it", "muddy.v2", true, "muddy.v2"},
    {"a name in a missing folder", "missing/out.dat", false},
    {"two missing folders deep", "missing/deeper/out.dat", false},
    {"a file where the folder should be", "file.dat/out.dat", false},
};

TEST(OutputMapDialog, ANameInAMissingFolderIsNotTakenAndTheDialogStaysOpen)
{
    const rutmire::testing::TempFolder temp("rutmire-dialog");
    fs::create_directories(temp.path() / "maps");
    // The unnamed stream closes at the end of the statement, so the file is on disk before any
    // dialog looks at it.
    std::ofstream(temp.path() / "file.dat") << "a map";

    for (const FolderCase& c : Cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> refusals;
        OutputMapDialog dialog(nullptr, (temp.path() / "start.dat").string(),
                               [&](const std::string& message) { refusals.push_back(message); });
        // The name field is looked up below as a child widget, which only Qt's own dialog has.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(field, nullptr);
        field->setText(QString::fromStdString(c.typed));
        dialog.accept();

        // A dialog that was never accepted has the result Rejected, so a refused name reads as not
        // Accepted here.
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.taken);
        EXPECT_EQ(dialog.isVisible(), !c.taken);
        if (c.taken) {
            EXPECT_TRUE(refusals.empty());
            ASSERT_EQ(dialog.selectedFiles().size(), 1);
            // Compared as paths, so that Qt's forward slashes match Windows separators.
            EXPECT_EQ(fs::path(dialog.selectedFiles().first().toStdString()), temp.path() / c.chosen);
        } else {
            ASSERT_EQ(refusals.size(), 1u);
            const fs::path folder = (temp.path() / c.typed).parent_path();
            EXPECT_EQ(refusals[0], *missingFolderRefusal((temp.path() / c.typed).string()));
            // The direct parent must be named, even when a folder above it is missing too:
            // "missing/deeper/out.dat" gives ".../missing/deeper".
            EXPECT_NE(refusals[0].find(folder.string()), std::string::npos) << refusals[0];
        }
        dialog.close();
    }
}

TEST(OutputMapDialog, TheRuleTakesABareNameAndRefusesOnlyAMissingFolder)
{
    const rutmire::testing::TempFolder temp("rutmire-dialog");
    EXPECT_EQ(missingFolderRefusal("out.dat"), std::nullopt) << "the current folder";
    EXPECT_EQ(missingFolderRefusal((temp.path() / "out.dat").string()), std::nullopt);
    // The wording is spelled out here because the dialog's test only compares its message with the
    // rule's own.
    EXPECT_EQ(*missingFolderRefusal((temp.path() / "gone" / "out.dat").string()),
              "The folder \"" + (temp.path() / "gone").string() +
                  "\" does not exist. Please specify an output map in an existing folder.");
}

} // namespace
} // namespace rutmire::window
