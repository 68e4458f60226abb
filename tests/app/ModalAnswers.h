#pragma once

// Answers the modal dialogs a command opens, in turn: each answer gets the next modal widget
// that becomes active (message boxes and file dialogs run their own event loops, so the
// answers run from a timer inside them).

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <deque>
#include <functional>
#include <string>

class ModalAnswers {
public:
    ModalAnswers()
    {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
        started_.start();
    }

    // Clicks button in the next message box.
    ModalAnswers& Box(QMessageBox::StandardButton button)
    {
        return add([button](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (box)
                box->button(button)->click();
            return box != nullptr;
        });
    }

    // Picks path in the next file dialog.
    ModalAnswers& File(const std::string& path)
    {
        return add([path](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            if (dialog) {
                // The name typed in full and accepted as it stands: the dialog's own checks race
                // with the loading of its folder.
                if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit"))
                    name->setText(QFileInfo(QString::fromStdString(path)).absoluteFilePath());
                static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
            }
            return dialog != nullptr;
        });
    }

    bool AllAnswered() const { return answers_.empty() || (answers_.size() == 1 && answeredGone()); }
    // Modal widgets of an unexpected kind met while answers were left, or left open too long
    // (they are rejected, so that a test fails instead of hanging).
    int Unexpected() const { return unexpected_; }

private:
    static constexpr int kGiveUpMs = 20000;

    ModalAnswers& add(std::function<bool(QWidget*)> answer)
    {
        answers_.push_back(std::move(answer));
        timer_.start();
        return *this;
    }

    bool answeredGone() const { return answering_ && (!answered_ || !answered_->isVisible()); }

    void tick()
    {
        if (started_.elapsed() > kGiveUpMs) {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                ++unexpected_;
                dialog->reject();
            }
            return;
        }
        if (answering_ && !answeredGone()) {
            // Not taken yet (a dialog may still be settling): answer again.
            answers_.front()(answered_);
            return;
        }
        if (answeredGone()) {
            answers_.pop_front();
            answering_ = false;
            answered_ = nullptr;
            if (answers_.empty()) {
                timer_.stop(); // later dialogs belong to other answers
                return;
            }
        }
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (!answers_.front()(modal)) {
            ++unexpected_;
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            return;
        }
        answering_ = true;
        answered_ = modal;
    }

    QTimer timer_;
    QElapsedTimer started_;
    std::deque<std::function<bool(QWidget*)>> answers_;
    bool answering_ = false;   // the front answer was given to answered_
    QPointer<QWidget> answered_; // null once that dialog is gone
    int unexpected_ = 0;
};
