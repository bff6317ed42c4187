// kelvctl set: the group of the commands that change one setting of the mouse. Each one is a
// file of its own registering "set <what>".
#include "cli/cli.h"

namespace kelv::cli {
namespace {

const CommandRegistrar kSet({"set", "change one setting of the mouse"});

}  // namespace
}  // namespace kelv::cli
