#include <iostream>

#include "cli.h"
#include "platform/paths.h"

int main(int argc, char** argv)
{
    // The arguments as UTF-8, the form the run takes names in, on Windows too.
    return rutmire::cli::runCli(rutmire::platform::commandLineArguments(argc, argv), std::cout, std::cerr);
}
