// Drives a libFuzzer entry point without libFuzzer: every file of the corpus folders given on the
// command line, then --runs=N inputs made from a fixed seed (random bytes and mutations of the
// corpus). Deterministic, so a failure in CI can be reproduced with the same build.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

std::vector<std::vector<uint8_t>> readCorpus(const std::filesystem::path& dir)
{
    std::vector<std::vector<uint8_t>> corpus;
    std::error_code ec;
    if (std::filesystem::is_regular_file(dir, ec)) {
        std::ifstream in(dir, std::ios::binary);
        corpus.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return corpus;
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir, ec)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        corpus.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return corpus;
}

std::vector<uint8_t> mutate(std::vector<uint8_t> input, std::mt19937& rng)
{
    const int edits = 1 + static_cast<int>(rng() % 8);
    for (int i = 0; i < edits; ++i) {
        switch (rng() % 4) {
        case 0: // flip a bit
            if (!input.empty())
                input[rng() % input.size()] ^= static_cast<uint8_t>(1u << (rng() % 8));
            break;
        case 1: // truncate
            if (!input.empty())
                input.resize(rng() % input.size());
            break;
        case 2: // insert a random byte
            input.insert(input.begin() + static_cast<std::ptrdiff_t>(input.empty() ? 0 : rng() % input.size()),
                         static_cast<uint8_t>(rng()));
            break;
        default: // overwrite with a random byte
            if (!input.empty())
                input[rng() % input.size()] = static_cast<uint8_t>(rng());
            break;
        }
    }
    return input;
}

} // namespace

int main(int argc, char** argv)
{
    long runs = 10000;
    std::vector<std::vector<uint8_t>> corpus;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--runs=", 7) == 0)
            runs = std::strtol(argv[i] + 7, nullptr, 10);
        else {
            auto more = readCorpus(argv[i]);
            corpus.insert(corpus.end(), more.begin(), more.end());
        }
    }
    for (const auto& input : corpus)
        LLVMFuzzerTestOneInput(input.data(), input.size());

    std::mt19937 rng(20261213);
    for (long run = 0; run < runs; ++run) {
        std::vector<uint8_t> input;
        if (!corpus.empty() && rng() % 4 != 0) {
            input = mutate(corpus[rng() % corpus.size()], rng);
        } else {
            input.resize(rng() % 512);
            for (auto& byte : input)
                byte = static_cast<uint8_t>(rng());
        }
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
    std::cout << corpus.size() << " corpus inputs and " << runs << " generated inputs passed\n";
    return 0;
}
