// rutmire-mapgen: writes a generated map and its title file.
//   rutmire-mapgen OUTPUT.dat --seed N --climate summer|winter|desert|jungle|rough
//                  [--title TEXT] [--no-scenario]

#include <iostream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "map_generator.h"
#include "mapfile/climate.h"
#include "mapfile/title_file.h"

// Parses the command line, builds the generator's options from it, makes the whole map in memory
// and only then writes the map file and its title file. It returns 0 on success or help, 2 for a
// command line that does not parse and 1 when generating or writing throws.
int main(int argc, char** argv)
{
    using namespace rutmire;

    CLI::App app{"Writes a generated 240 x 100 map and its title file", "rutmire-mapgen"};
    std::string output;
    uint64_t seed = 1;
    std::string climate = "summer";
    std::string title;
    bool noScenario = false;
    app.add_option("output", output, "map file to write (.dat); the title file goes beside it")->required();
    app.add_option("--seed", seed, "seed of the landscape")->required();
    std::vector<std::string> climateNames;
    for (const mapfile::Climate c : mapfile::AllClimates)
        climateNames.emplace_back(mapfile::climateName(c));
    std::string climateList;
    // Three names a, b and c come out as "a, b or c": the first gets no separator, the last gets "
    // or ".
    for (size_t i = 0; i < climateNames.size(); ++i)
        climateList += (i == 0 ? "" : i + 1 == climateNames.size() ? " or " : ", ") + climateNames[i];
    app.add_option("--climate", climate, climateList)->check(CLI::IsMember(climateNames));
    app.add_option("--title", title, "title written to the .cmt file");
    app.add_flag("--no-scenario", noScenario, "leave out the scenario section");
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        // CallForHelp derives from ParseError, so it has to be caught first, or asking for help
        // would end with 2.
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        return 2;
    }

    mapgen::MapGenOptions options;
    options.seed = seed;
    // The dereference needs a known name. IsMember checks only what the user typed, so the default
    // must itself stay a valid climate name.
    options.climate = *mapgen::climateFromName(climate);
    options.scenario = !noScenario;
    if (title.empty())
        title = "Generated " + climate + " map " + std::to_string(seed);

    try {
        const std::vector<uint8_t> map = mapgen::GenerateMap(options);
        // The map is written before the title is converted, so a failure from there on leaves the
        // new map on disk.
        mapgen::writeFileSafely(output, map);
        const mapfile::TitleBuffer titleBuffer = mapfile::makeTitleBuffer(mapfile::utf8ToTitleCodePage(title));
        mapgen::writeFileSafely(mapfile::TitleFileName(output), titleBuffer);
    } catch (const std::exception& e) {
        std::cerr << "rutmire-mapgen: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
