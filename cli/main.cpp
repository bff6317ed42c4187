#include <iostream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "io/output.h"

int main(int argc, char** argv) {
    kelv::io::CheckStandardStreamsAtExit("kelvctl");
    std::vector<std::string> args(argv + 1, argv + argc);
    return kelv::cli::Run(args, std::cout, std::cerr);
}
