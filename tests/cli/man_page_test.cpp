// The manual page made from the help texts at build time: it is there and
// describes every verb the help lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"

namespace rutmire::cli {
namespace {

// The verbs under "Subcommands:" in the tool's help.
[[maybe_unused]] std::vector<std::string> verbsOfTheHelp()
{
    std::ostringstream out;
    std::ostringstream err;
    runCli({"--help"}, out, err);
    std::istringstream lines(out.str());
    std::vector<std::string> verbs;
    bool inList = false;
    for (std::string line; std::getline(lines, line);) {
        if (line == "Subcommands:") {
            inList = true;
        } else if (inList && line.starts_with("  ")) {
            std::istringstream words(line);
            std::string verb;
            words >> verb;
            verbs.push_back(verb);
        } else if (inList) {
            break;
        }
    }
    return verbs;
}

TEST(ManPage, IsMadeAndNamesEveryVerb)
{
#ifndef RUTMIRE_MAN_PAGE
    GTEST_SKIP() << "no manual page in this build (help2man missing, or a cross build)";
#else
    std::ifstream in(RUTMIRE_MAN_PAGE);
    ASSERT_TRUE(in) << RUTMIRE_MAN_PAGE;
    const std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(page.find(".TH RUTMIRE-CLI \"1\""), std::string::npos) << page.substr(0, 400);
    const std::vector<std::string> verbs = verbsOfTheHelp();
    EXPECT_GE(verbs.size(), 2u);
    EXPECT_NE(std::find(verbs.begin(), verbs.end(), "run"), verbs.end());
    EXPECT_NE(std::find(verbs.begin(), verbs.end(), "inspect"), verbs.end());
    for (const std::string& verb : verbs) {
        SCOPED_TRACE(verb);
        EXPECT_NE(page.find("\n" + verb + "\n"), std::string::npos) << "the verb's own section";
    }
    // Each task option, described as the help describes it.
    EXPECT_NE(page.find("Add mud [axlebreaker: on]"), std::string::npos);
#endif
}

} // namespace
} // namespace rutmire::cli
