#pragma once

// A text field that shows a value through a converter: SetData formats, GetData scans, and
// typed or pasted characters pass the converter's filter (which may also change them). Enter
// hands the focus to the parent. The field remembers the text it last showed, so that a commit
// can tell a text the user changed from one that is only shown (and rounded on the way).
// GUI thread only.

#include "guiobj/Convert.h"

#include <QLineEdit>
#include <QVariant>

namespace guiobj {

// Enter in a page's field hands the keyboard focus to the field's parent, so the field commits
// its entry as when it is left. True when the key was Enter and the focus moved.
bool PassFocusOnEnter(QWidget& field, const QKeyEvent& event);

class EditField : public QLineEdit {
public:
    explicit EditField(QWidget* parent = nullptr);
    ~EditField() override;

    // The converter is not owned and must outlive the field's use of it.
    void SetConvert(const Convert& convert);
    const Convert& GetConvert() const { return *convert; }
    void SetData(const QVariant& value);
    QVariant GetData() const;
    // True when the user has changed the text since a value was last shown.
    bool IsEditedByUser() const { return isModified() && text() != shownText; }
    // Shows the text of the value last shown again, dropping the user's entry.
    void RestoreShown() { setText(shownText); }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    const Convert* convert;
    QString shownText;
};

} // namespace guiobj
