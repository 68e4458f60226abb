// Build tool: writes the manufacturer identity pair of the program folder: "ident.dat" naming
// one manufacturer by its key, and "idents.dat$", the enciphered table of all manufacturers,
// under the keys of the settings file (or the built-in defaults).
// Usage: sv_make_identity <manufacturers file> <ident key> <ident.dat> <idents.dat$> [settings.ini]
// The manufacturers file holds one "key;id;name;password" line per manufacturer; lines starting
// with '#' are comments.

#include "base/IniSettings.h"
#include "model/DescriptionFiles.h"
#include "platform/AtomicFile.h"
#include "shell/ManufacturerIdentity.h"

#include <cstdio>
#include <sstream>
#include <string>

namespace {

bool parseLine(const std::string& line, shell::ManufacturerEntry& entry)
{
    std::istringstream in(line);
    std::string id;
    if (!std::getline(in, entry.key, ';') || !std::getline(in, id, ';') || !std::getline(in, entry.record.Name, ';')
        || !std::getline(in, entry.record.Password))
        return false;
    try {
        entry.record.Id = std::stoi(id);
    } catch (...) {
        return false;
    }
    return true;
}

bool write(const char* path, const std::string& bytes)
{
    std::string error;
    if (platform::WriteFileAtomically(path, bytes, error))
        return true;
    std::fprintf(stderr, "cannot write %s: %s\n", path, error.c_str());
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 5 || argc > 6) {
        std::fprintf(stderr, "usage: %s <manufacturers file> <ident key> <ident.dat> <idents.dat$> [settings.ini]\n", argv[0]);
        return 2;
    }
    std::string text;
    if (!model::ReadFileBytes(argv[1], text)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    shell::ManufacturerTable table;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        shell::ManufacturerEntry entry;
        if (!parseLine(line, entry)) {
            std::fprintf(stderr, "%s: malformed line: %s\n", argv[1], line.c_str());
            return 1;
        }
        table.push_back(std::move(entry));
    }
    const auto settings = argc == 6 ? base::IniSettings::FromFile(argv[5]) : base::IniSettings{};
    const auto keys = model::CipherKeys::FromSettings(settings);
    const std::string enciphered = shell::EncipherManufacturerTable(table, keys);
    if (enciphered.empty()) {
        std::fprintf(stderr, "the system key is too short\n");
        return 1;
    }
    return write(argv[3], shell::EncodeIdentFile(argv[2])) && write(argv[4], enciphered) ? 0 : 1;
}
