#pragma once

// The encryption dialog: enciphers or deciphers chosen files into a chosen folder with the
// GUI-files key, or in Debug mode with the system key. GUI thread only.

#include <QDialog>

#include <string>

class QCheckBox;
class QPlainTextEdit;

namespace shell {
struct ManufacturerIdentity;
}

namespace app {

class Prompter;

class DeEncrypter : public QDialog {
    Q_OBJECT
public:
    DeEncrypter(QWidget* parent, std::string programDir, const shell::ManufacturerIdentity& identity,
                const Prompter& prompter);

    void CryptFiles(bool encipher);
    void CryptFilesSpecial(bool encipher);
    void AddInfo(const QString& text);
    void Clear();

    // One run over chosen files into folder with key; what the selectors would give.
    void Run(const QStringList& files, const QString& folder, const std::string& key, bool encipher);
    QString InfoText() const;
    void SetKeepFileName(bool keep);

private:
    void chooseAndRun(const std::string& key, bool encipher);

    std::string programDir_;
    const shell::ManufacturerIdentity& identity_;
    const Prompter& prompter_;
    QPlainTextEdit* info_;
    QCheckBox* keepfname_;
};

} // namespace app
