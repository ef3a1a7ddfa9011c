// `rutmire-cli render MAP PICTURE [--compare BEFORE] [--scale N]`: a PNG
// picture of a map, or of the hexes where MAP differs from an earlier map
// BEFORE, marked by the kind of change and counted in the legend. Nothing is
// written but the picture.
#include <filesystem>
#include <memory>
#include <string>

#include "cli.h"
#include "command.h"
#include "platform/paths.h"
#include "render/picture.h"

namespace rutmire::cli {

namespace {

struct RenderArguments {
    std::string map;
    std::string picture;
    std::string compare;
    int scale = render::DefaultScale;
    CLI::Option* compareOption = nullptr;
};

std::string fileName(const std::string& name) { return platform::utf8FromPath(platform::pathFromUtf8(name).filename()); }

int renderPicture(const RenderArguments& args, std::ostream& out, std::ostream& err)
{
    render::PictureOptions options;
    options.scale = args.scale;
    try {
        if (args.compareOption->count() > 0) {
            options.title = fileName(args.compare) + " -> " + fileName(args.map);
            const render::MapComparison comparison =
                render::SaveComparisonPicture(platform::pathFromUtf8(args.compare), platform::pathFromUtf8(args.map),
                                              platform::pathFromUtf8(args.picture), options);
            out << args.picture << ": changes from " << args.compare << " to " << args.map << "\n"
                << render::describeComparison(comparison);
        } else {
            options.title = fileName(args.map);
            render::SaveMapPicture(platform::pathFromUtf8(args.map), platform::pathFromUtf8(args.picture), options);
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
    auto args = std::make_shared<RenderArguments>();
    CLI::App* render = app.add_subcommand("render", "Draw a map, or what differs from an earlier map, as a PNG picture");
    render->add_option("map", args->map, "The map to draw (.dat)")->required();
    render->add_option("picture", args->picture, "The PNG file to write")->required();
    args->compareOption = render->add_option(
        "--compare", args->compare, "An earlier map (say, a run's input): mark each hex where MAP differs from it");
    render->add_option("--scale", args->scale, "Pixels per hex column (" + std::to_string(render::MinScale) + ".." +
                                                   std::to_string(render::MaxScale) + ", default " +
                                                   std::to_string(render::DefaultScale) + ")")
        ->transform(decimalIn(render::MinScale, render::MaxScale));

    Command command;
    command.subcommand = render;
    command.run = [args](std::ostream& out, std::ostream& err) { return renderPicture(*args, out, err); };
    return command;
}

} // namespace rutmire::cli
