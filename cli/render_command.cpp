// `rutmire-cli render MAP PICTURE [--compare BEFORE] [--scale N] [--force]`:
// a PNG picture of a map, or of the hexes where MAP differs from an earlier
// map BEFORE, marked by the kind of change and counted in the legend.
// Nothing is written but the picture, and never over a map or a title file
// the command reads, nor over an existing picture without --force.
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "cli.h"
#include "command.h"
#include "decimal_option.h"
#include "named_files.h"
#include "changes/map_comparison.h"
#include "changes/map_layers.h"
#include "mapfile/title_file.h"
#include "platform/paths.h"
#include "render/picture_code.h"

namespace rutmire::cli {

namespace {

// Filled by CLI11 during parsing, through references to these members, so the object has to
// outlive addRenderCommand, which registers them.
struct RenderArguments {
    std::string map;
    std::string picture;
    std::string compare;
    int scale = render::DefaultScale;
    bool force = false;
    // Null until addRenderCommand sets it; renderPicture dereferences it unchecked. Its count, not
    // an empty `compare`, tells whether --compare was given.
    CLI::Option* compareOption = nullptr;
};

// The last part of a UTF-8 path, for the picture's title: "maps/a.dat" gives "a.dat".
std::string fileName(const std::string& name)
{
    return platform::utf8FromPath(platform::pathFromUtf8(name).filename());
}

// Checks the names first, then loads the picture code, then reads maps, so that a refusal comes
// before any drawing. A picture not named *.png ends in ExitUsage; a refused target or an
// exception from the drawing ends in ExitFailed.
int renderPicture(const RenderArguments& args, std::ostream& out, std::ostream& err)
{
    const bool comparing = args.compareOption->count() > 0;
    if (!isPngName(args.picture)) {
        err << "render: the picture " << args.picture << " must be named *.png\n";
        return ExitUsage;
    }
    // The files the picture must not replace, each with the label pictureRefusal gets for it. The
    // title files are derived from the map names.
    std::vector<NamedFile> read{{"map", args.map}, {"title file of the map", mapfile::TitleFileName(args.map)}};
    if (comparing) {
        read.push_back({"earlier map", args.compare});
        read.push_back({"title file of the earlier map", mapfile::TitleFileName(args.compare)});
    }
    if (const auto refusal = pictureRefusal(args.picture, read, args.force)) {
        err << "render: " << *refusal << "\n";
        return ExitFailed;
    }

    render::PictureOptions options;
    options.replaceExisting = args.force;
    options.scale = args.scale;
    try {
        std::string why;
        const render::PictureCode* code = render::loadPictureCode(why);
        // Null means no picture code, with the reason in `why`. Thrown, so that it is reported by
        // the same catch as a map that cannot be read or a picture that cannot be saved.
        if (!code)
            throw std::runtime_error("pictures cannot be drawn: " + why);
        if (comparing) {
            options.title = fileName(args.compare) + " -> " + fileName(args.map);
            // Kept in a variable because it serves twice: as the later side of the comparison and
            // as the map the changes are drawn on.
            const changes::MapLayers after = changes::ReadMapLayers(platform::pathFromUtf8(args.map));
            const render::MapComparison comparison =
                changes::compareMaps(changes::ReadMapLayers(platform::pathFromUtf8(args.compare)), after);
            render::saveComparisonPictureWith(*code, after, comparison, options, platform::pathFromUtf8(args.picture));
            // Reached only once the save has returned, so a failed save leaves `out` without a
            // line claiming a picture.
            out << args.picture << ": changes from " << args.compare << " to " << args.map << "\n"
                << render::describeComparison(comparison);
        } else {
            options.title = fileName(args.map);
            render::saveMapPictureWith(*code, changes::ReadMapLayers(platform::pathFromUtf8(args.map)), options,
                                       platform::pathFromUtf8(args.picture));
            out << args.picture << ": " << args.map << "\n";
        }
    } catch (const std::exception& e) {
        // The messages name the file: "a.dat is damaged: ...", "cannot write b.png: ...".
        err << "render: " << e.what() << "\n";
        return ExitFailed;
    }
    return ExitDone;
}

} // namespace

Command addRenderCommand(CLI::App& app)
{
    // Shared with the lambda in `command.run`, which keeps the arguments alive after this function
    // returns. The returned Command must therefore be kept until parsing and running are over, or
    // CLI11 would write into freed members.
    auto args = std::make_shared<RenderArguments>();
    CLI::App* render =
        app.add_subcommand("render", "Draw a map, or what differs from an earlier map, as a PNG picture");
    render->add_option("map", args->map, "The map to draw (.dat)")->required();
    render->add_option("picture", args->picture, "The PNG file to write (*.png)")->required();
    args->compareOption = render->add_option(
        "--compare", args->compare, "An earlier map (say, a run's input): mark each hex where MAP differs from it");
    // Without the option, `scale` keeps the default set in RenderArguments.
    render
        ->add_option("--scale", args->scale,
                     "Pixels per hex column (" + std::to_string(render::MinScale) + ".." +
                         std::to_string(render::MaxScale) + ", default " + std::to_string(render::DefaultScale) + ")")
        ->transform(decimalIn(render::MinScale, render::MaxScale));
    render->add_flag("--force", args->force, "Replace an existing picture");

    Command command;
    command.subcommand = render;
    command.run = [args](std::ostream& out, std::ostream& err) { return renderPicture(*args, out, err); };
    return command;
}

} // namespace rutmire::cli
