// The replay program of a fuzz target in the ordinary build: feeds the target each file named on
// the command line, or each file of each folder named there (a missing folder holds nothing), so
// an input that once made a decoder fail keeps being tried without the fuzzing compiler.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) __attribute__((weak));

namespace {

std::vector<std::filesystem::path> Inputs(int argc, char** argv, bool& missingRequired) {
    std::vector<std::filesystem::path> files;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // "--required=<folder>": a folder that must hold at least one input (the seeds).
        const bool required = arg.rfind("--required=", 0) == 0;
        if (required) arg = arg.substr(11);
        std::error_code ec;
        std::vector<std::filesystem::path> found;
        if (std::filesystem::is_directory(arg, ec)) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(arg, ec))
                if (entry.is_regular_file()) found.push_back(entry.path());
        } else if (std::filesystem::is_regular_file(arg, ec)) {
            found.push_back(arg);
        }
        if (required && found.empty()) missingRequired = true;
        std::sort(found.begin(), found.end());
        files.insert(files.end(), found.begin(), found.end());
    }
    return files;
}

}  // namespace

int main(int argc, char** argv) {
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    bool missingRequired = false;
    const auto files = Inputs(argc, argv, missingRequired);
    if (missingRequired) {
        std::fprintf(stderr, "a required input folder is empty or missing\n");
        return 1;
    }
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::fprintf(stderr, "replay %s (%zu bytes)\n", file.string().c_str(), bytes.size());
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    }
    std::fprintf(stderr, "replayed %zu inputs\n", files.size());
    return 0;
}
