#pragma once

// A one-line text field of a device page: Enter hands the keyboard focus to the parent, and
// losing the focus reports WhenLostFocus, so the entry is committed either way. The field
// remembers the text it last showed, so that a commit can tell the user's entry from it. Its
// look (colours and edge images of its states) is the one the numeric fields have; a text is
// never invalid.
// GUI thread only.

#include "guiobj/EditLook.h"

#include <QLineEdit>

#include <functional>

namespace guiobj {

class TextLineEdit : public QLineEdit {
public:
    explicit TextLineEdit(QWidget* parent = nullptr) : QLineEdit(parent) {}

    // Shows a text that is not the user's entry.
    void ShowText(const QString& text);
    // True when the user has changed the text since a text was last shown.
    bool IsEditedByUser() const { return isModified() && text() != shownText; }

    void SetLook(const EditLook& look);
    const EditLook& GetLook() const { return look; }

    std::function<void()> WhenLostFocus;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString shownText;
    EditLook look;
};

} // namespace guiobj
