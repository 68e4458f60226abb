#pragma once

// The folder the program's file dialogs start in: the one of the last file chosen, kept in
// "config.bin" with the system file selector's state; the user's documents folder the first
// time or when the kept one is gone. Never the program folder, which is read-only once
// installed. GUI thread only.

#include <QString>

#include <string>

namespace shell {
struct FileSelectorState;
}

namespace app {

class FileDialogFolder {
public:
    explicit FileDialogFolder(shell::FileSelectorState& kept) : kept_(kept) {}

    QString Current() const;
    // The folder of a chosen file becomes the next start folder.
    void Remember(const QString& chosenFile);

private:
    shell::FileSelectorState& kept_;
};

} // namespace app
