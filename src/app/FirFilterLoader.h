#pragma once

// "Load FIR-Filter" of a device page: asks for a FIR coefficient file with one selector that
// lives for the whole run (it opens first in the program folder, then wherever the user left
// it, on the format last chosen), reads it in the format chosen in the selector and sends it to
// the device's FIR channel, or says why not. GUI thread only.

#include <QString>

#include <functional>

class QWidget;

namespace model {
class CDispatchBase;
class CDispatchObject0;
}

namespace app {

class Prompter;

class FirFilterLoader {
public:
    // chooseFile stands for the selector in tests: it gets the filters and the start folder and
    // returns the chosen path and the index of the chosen filter (-1 when cancelled).
    using Chooser = std::function<std::pair<QString, int>(const QStringList& filters, const QString& folder)>;

    FirFilterLoader(QWidget* owner, model::CDispatchBase& hub, const Prompter& prompter, QString programFolder,
                    model::CDispatchObject0* sender);

    void LoadFirFilter(int devid, bool firstBank, int channel);
    void SetChooser(Chooser chooser) { chooser_ = std::move(chooser); }

private:
    std::pair<QString, int> choose(const QStringList& filters);

    QWidget* owner_;
    model::CDispatchBase& hub_;
    const Prompter& prompter_;
    model::CDispatchObject0* sender_;
    QString folder_;
    int lastFilter_ = 0;
    Chooser chooser_;
};

} // namespace app
