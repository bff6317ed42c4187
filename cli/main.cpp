#include <iostream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "io/output.h"
#include "kelv/version.h"

int main(int argc, char** argv) {
    kelv::io::CheckStandardStreamsAtExit("kelvctl");
    std::vector<std::string> args(argv + 1, argv + argc);
    // Scripts and package checks ask for the version alone: answered without building the
    // command table (the same line as the parser's).
    if (args.size() == 1 && args[0] == "--version") {
        std::cout << "kelvctl " << kelv::kVersion << "\n";
        return 0;
    }
    return kelv::cli::Run(args, std::cout, std::cerr);
}
