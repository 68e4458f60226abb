// Runs the link model with every choice taken from the input: a run that breaks one of the
// model's properties aborts with the run and the property it broke.
#include "LinkModel.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    linkmodel::ByteChoices choices(data, size);
    const linkmodel::Result result = linkmodel::RunOnce(choices, 45);
    if (!result.violation.empty()) {
        std::fprintf(stderr, "%s: %s\n", result.run.c_str(), result.violation.c_str());
        std::abort();
    }
    return 0;
}
