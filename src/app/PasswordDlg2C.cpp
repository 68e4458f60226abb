/*
 * Loads the stored login state at program start, hands control to the mode rules in state_ and
 * supplies the windows those rules can ask for. Start and ChangeUserMode pass this object as the
 * ModeDialogUi, and RunModeDialog and AskPassword return an empty optional when the user cancels.
 * Going the other way, Write encodes the state and stores it, and Save adds the message to the
 * user. Neither Start nor ChangeUserMode writes the file, so storing a changed state is up to the
 * caller.
 */
#include "app/PasswordDlg2C.h"

#include "app/Prompter.h"
#include "app/SettingsNotStoredBox.h"
#include "app/Sonvard2Img.h"
#include "app/Tr.h"
#include "base/Log.h"
#include "model/BoundedFile.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <thread>

namespace app {

namespace {

constexpr int kCtrlPolls = 10;
constexpr auto kCtrlPollPause = std::chrono::milliseconds(100);
constexpr int kUserModeIcon = 100;

// The loop does not stop at the first hit: 10 polls of 100 ms block the calling thread for about
// one second whatever the result. The keyboard is queried directly because no key event has to
// have been processed for that, and one poll with Ctrl down is enough.
bool ctrlHeldAtStart()
{
    bool held = false;
    for (int i = 0; i < kCtrlPolls; ++i) {
        held = held || (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier);
        std::this_thread::sleep_for(kCtrlPollPause);
    }
    return held;
}

} // namespace

PasswordDlg2C::PasswordDlg2C(shell::LoginAccessCodes codes, std::string loginFile, const Prompter& prompter)
    : state_(std::move(codes)), loginFile_(std::move(loginFile)), prompter_(prompter)
{
}

bool PasswordDlg2C::Start(bool modeDialogSwitch, shell::ManufacturerIdentity& identity)
{
    std::string bytes;
    model::RefusedFile refused;
    // Only a complete read reaches the state. A refused file is reported and any other outcome
    // passes silently; in both cases the start goes on with the state as constructed.
    switch (model::ReadBoundedFile(loginFile_, shell::kMaxLoginFileBytes, model::FilePlace::User, bytes, refused)) {
    case model::BoundedRead::Read: state_.Decode(bytes); break;
    case model::BoundedRead::Refused: prompter_.Exclamation(nullptr, T(refused.Message())); break;
    default: break;
    }
    // The poll stands on the left of ||, so its second passes even when the switch is given.
    const bool asked = ctrlHeldAtStart() || modeDialogSwitch;
    return state_.Start(asked, *this, identity);
}

void PasswordDlg2C::ChangeUserMode(shell::ManufacturerIdentity& identity)
{
    if (state_.ChangeUserMode(*this, identity))
        prompter_.Information(nullptr, T("Please Restart Software"));
}

bool PasswordDlg2C::Save()
{
    model::NotWritten failure;
    if (Write(failure))
        return true;
    TellSettingsNotStored(prompter_, nullptr, {failure});
    return false;
}

bool PasswordDlg2C::Write(model::NotWritten& failure)
{
    // Without a file name there is nothing to fail, so this counts as success.
    if (loginFile_.empty())
        return true;
    if (model::WriteBoundedFile(loginFile_, state_.Encode(), shell::kMaxLoginFileBytes, failure,
                                platform::FileAccess::OwnerOnly))
        return true;
    SV_LOG(base::LogNone, "PasswordDlg2C::Save: ERROR writing ", failure.LogText());
    return false;
}

std::optional<shell::ModeDialogAnswer> PasswordDlg2C::RunModeDialog(const shell::ModeDialogSetup& setup)
{
    QDialog dialog;
    dialog.setObjectName("ModeDlg3");
    dialog.setWindowTitle(T("User Mode"));
    dialog.setWindowIcon(QIcon(QPixmap::fromImage(Sonvard2Img::Get(kUserModeIcon))));
    dialog.setMinimumSize(188, 152);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(T("User Mode"), &dialog));
    auto* mode = new QButtonGroup(&dialog);
    const char* const levels[] = {"User", "Manufacturer", "SuperUser"};
    // A level is at once the index into levels and the button's id, so the entry that may be left
    // out has to stay last.
    const int offered = setup.offerSuperUser ? 3 : 2;
    for (int level = 0; level < offered; ++level) {
        auto* button = new QRadioButton(T(levels[level]), &dialog);
        button->setObjectName(QString("mode%1").arg(level));
        button->setChecked(level == setup.preselectedLevel);
        mode->addButton(button, level);
        layout->addWidget(button);
    }
    auto* debug = new QCheckBox(T("Debug Mode"), &dialog);
    debug->setObjectName("debugmode");
    debug->setChecked(setup.debugChecked);
    layout->addWidget(debug);
    auto* manid = new QComboBox(&dialog);
    manid->setObjectName("manid");
    for (const auto& [id, name] : setup.manufacturers) {
        // The id travels as item data, so the answer does not depend on the order of names. When
        // no id matches, the first entry stays chosen, as QComboBox selects the first item it
        // receives.
        manid->addItem(QString::fromStdString(name), id);
        if (id == setup.selectedManufacturer)
            manid->setCurrentIndex(manid->count() - 1);
    }
    manid->setEnabled(setup.manufacturerListEnabled);
    layout->addWidget(manid);
    auto* buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(T("OK"), QDialogButtonBox::AcceptRole)->setObjectName("ok");
    buttons->addButton(T("Cancel"), QDialogButtonBox::RejectRole)->setObjectName("cancel");
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    shell::ModeDialogAnswer answer;
    // checkedId() is -1 when no button is checked, as when level 2 is preselected but only 0 and 1
    // are offered; the lowest choice, User, then applies.
    answer.level = mode->checkedId() < 0 ? shell::LevelUser : mode->checkedId();
    answer.debug = debug->isChecked();
    if (manid->isEnabled() && manid->currentIndex() >= 0)
        answer.manufacturerId = manid->currentData().toInt();
    return answer;
}

std::optional<std::string> PasswordDlg2C::AskPassword(const std::string& title)
{
    // ok tells a cancelled prompt from an empty password: the first gives nullopt, the second an
    // empty string.
    bool ok = false;
    const QString text = QInputDialog::getText(nullptr, T(title), T("Password:"), QLineEdit::Password, QString(), &ok);
    if (!ok)
        return std::nullopt;
    return text.toStdString();
}

void PasswordDlg2C::ShowMessage(const std::string& text) { prompter_.Information(nullptr, T(text)); }

} // namespace app
