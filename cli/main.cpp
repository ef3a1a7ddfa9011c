#include <iostream>

#include "cli.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/process_memory.h"

int main(int argc, char** argv)
{
    // Before the run allocates its buffers, which then take a few large pages.
    rutmire::platform::keepHeapInLargePages();
    // Ctrl+C during a run leaves no temporary map, title file or picture
    // behind.
    rutmire::platform::installTemporaryFileCleanup();
    // The arguments as UTF-8, the form the run takes names in, on Windows too.
    return rutmire::cli::runCli(rutmire::platform::commandLineArguments(argc, argv), std::cout, std::cerr);
}
