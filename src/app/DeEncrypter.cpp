/*
 * Builds a dialog that runs chosen files through the cipher and writes the results into a chosen
 * folder. The buttons lead to CryptFiles or CryptFilesSpecial, which differ in the key they pass
 * to chooseAndRun. That asks for the files and the folder, then gives both to Run, which works
 * through the files one after the other. Progress and failures go to the read-only text field
 * through AddInfo, and a failed file does not end the run.
 */
#include "app/DeEncrypter.h"

#include "app/Prompter.h"
#include "app/Tr.h"
#include "model/CryptClass2.h"
#include "model/DescriptionFiles.h"
#include "platform/AtomicFile.h"
#include "shell/ManufacturerIdentity.h"
#include "shell/ProductTable.h"
#include "shell/UserModes.h"
#include "widgets/LayoutSize.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>

namespace app {

namespace {

// The object name lets the button be found by name among the dialog's children; the parent owns
// it, so callers need not delete it.
QPushButton* button(QWidget* parent, const char* name, const char* caption)
{
    auto* item = Kept(new QPushButton(parent), caption);
    item->setObjectName(name);
    return item;
}

} // namespace

DeEncrypter::DeEncrypter(QWidget* parent, std::string programDir, const shell::ManufacturerIdentity& identity,
                         const Prompter& prompter)
    : QDialog(parent), programDir_(std::move(programDir)), identity_(identity), prompter_(prompter)
{
    setObjectName("CryptDlg");
    Kept(this, "Encryption Dialog");
    auto* grid = new QGridLayout(this);
    auto* heading = Kept(new QLabel(this), "En-/ Decrypt Files");
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    grid->addWidget(heading, 0, 0, 1, 3);
    grid->addWidget(Kept(new QLabel(this), "Encrypt files for user mode or decrypt files to edit."), 1, 0, 1, 3);
    grid->addWidget(Kept(new QLabel(this), "OEM"), 2, 0);
    grid->addWidget(Kept(new QLabel(this), "Settings"), 2, 2);
    auto* encrypt = button(this, "encrypt", "Encrypt File(s)");
    auto* decrypt = button(this, "decrypt", "Decrypt File(s)");
    keepfname_ = Kept(new QCheckBox(this), "Keep Filename");
    keepfname_->setObjectName("keepfname");
    grid->addWidget(encrypt, 3, 0);
    grid->addWidget(decrypt, 3, 1);
    grid->addWidget(keepfname_, 3, 2);
    grid->addWidget(Kept(new QLabel(this), "Progress"), 4, 0);
    info_ = new QPlainTextEdit(this);
    info_->setObjectName("info");
    info_->setReadOnly(true);
    grid->addWidget(info_, 5, 0, 1, 3);
    auto* clear = button(this, "clear", "Clear");
    grid->addWidget(clear, 6, 2);
    auto* nva = Kept(new QLabel(this), "NVA");
    auto* nvaencrypt = button(this, "nvaencrypt", "Encrypt File(s)");
    auto* nvadecrypt = button(this, "nvadecrypt", "Decrypt File(s)");
    auto* exit = button(this, "exit", "Close");
    grid->addWidget(nva, 7, 0);
    grid->addWidget(nvaencrypt, 8, 0);
    grid->addWidget(nvadecrypt, 8, 1);
    grid->addWidget(exit, 8, 2);
    connect(encrypt, &QPushButton::clicked, this, [this] { CryptFiles(true); });
    connect(decrypt, &QPushButton::clicked, this, [this] { CryptFiles(false); });
    connect(clear, &QPushButton::clicked, this, &DeEncrypter::Clear);
    connect(exit, &QPushButton::clicked, this, &QDialog::accept);
    // Read once, when the dialog is built: a later change of the mode does not show or hide the
    // NVA row. CryptFilesSpecial therefore asks again on its own.
    const bool debug = shell::IsDebugMode();
    nva->setVisible(debug);
    nvaencrypt->setVisible(debug);
    nvadecrypt->setVisible(debug);
    if (debug) {
        connect(nvaencrypt, &QPushButton::clicked, this, [this] { CryptFilesSpecial(true); });
        connect(nvadecrypt, &QPushButton::clicked, this, [this] { CryptFilesSpecial(false); });
    }
    widgets::SetLayoutSize(*this, QSize(444, 456));
}

void DeEncrypter::CryptFiles(bool encipher) { chooseAndRun(identity_.FileKey, encipher); }

void DeEncrypter::CryptFilesSpecial(bool encipher)
{
    // The method is public and can be called without its buttons, so hiding them is not enough to
    // keep the system key to Debug mode.
    if (!shell::IsDebugMode()) {
        prompter_.Information(this, T("encrypt object list not allowed"));
        return;
    }
    chooseAndRun(identity_.keys.systemKey, encipher);
}

// Both selectors must be answered before anything is written; cancelling either one logs
// "Canceled" and leaves the files as they are. The direction only picks the wording here.
void DeEncrypter::chooseAndRun(const std::string& key, bool encipher)
{
    const QString word = T(encipher ? "Encrypt" : "Decrypt");
    const QString folder = QString::fromStdString(programDir_);
    const QStringList files = QFileDialog::getOpenFileNames(this, T("Select files to ") + word, folder);
    if (files.isEmpty()) {
        AddInfo(T("Canceled"));
        return;
    }
    const QString target = QFileDialog::getExistingDirectory(
        this, T(encipher ? "Select directory where to put Encrypted files (same file name used)"
                           : "Select directory where to put Decrypted files (same file name used)"),
        folder);
    if (target.isEmpty()) {
        AddInfo(T("Canceled"));
        return;
    }
    Run(files, target, key, encipher);
}

void DeEncrypter::Run(const QStringList& files, const QString& folder, const std::string& key, bool encipher)
{
    QProgressDialog progress(this);
    progress.setMinimumDuration(250);
    const QString action = T(encipher ? "Encrypting: " : "Decrypting: ");
    for (int i = 0; i < files.size(); ++i) {
        // Counts from 1 for the reader: the third of five files (i = 2) gives "(3/5) ".
        const QString counter = QString("(%1/%2) ").arg(i + 1).arg(files.size());
        const std::string source = files[i].toStdString();
        // The target is the chosen folder plus the source's file name. Whether the suffix is added
        // depends on the check box alone, not on the direction: with the box checked, "a.xml"
        // keeps its name.
        std::string target = folder.toStdString() + "/" + shell::FileNamePart(source);
        if (!keepfname_->isChecked())
            target += model::kEncipheredSuffix;
        info_->appendPlainText("\n\n" + T("Processing: ") + counter + files[i]);
        std::string bytes;
        // An empty file is treated like an unreadable one: it is reported and skipped, no target
        // is written, and the loop goes on with the next file.
        if (!model::ReadFileBytes(source, bytes) || bytes.empty()) {
            AddInfo(T("ERR: Could not source open file: ") + files[i]);
            continue;
        }
        AddInfo(T("File source opened: ") + files[i]);
        progress.setRange(0, 0);
        progress.setLabelText(action + counter + QString::fromStdString(shell::FileNamePart(source)));
        // Works in place, with the same call for both directions; encipher changes only the texts
        // shown. The source has been read whole by now, so the target may be the same path.
        model::CryptClass2().Crypt(bytes, bytes, key);
        std::string error;
        if (platform::WriteFileAtomically(target, bytes, error))
            AddInfo(T(">> dest saved to ") + QString::fromStdString(target));
        else
            AddInfo(T(">> dest save FAILED to ") + QString::fromStdString(target));
    }
}

void DeEncrypter::AddInfo(const QString& text)
{
    // Appending alone does not move the cursor; setting it to the end keeps the newest message in
    // view.
    info_->appendPlainText(text);
    info_->moveCursor(QTextCursor::End);
}

void DeEncrypter::Clear() { info_->clear(); }

QString DeEncrypter::InfoText() const { return info_->toPlainText(); }

void DeEncrypter::SetKeepFileName(bool keep) { keepfname_->setChecked(keep); }

} // namespace app
