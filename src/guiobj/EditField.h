#pragma once

// A text field that shows a value through a converter: SetData formats, GetData scans, and
// typed or pasted characters pass the converter's filter (which may also change them).
// GUI thread only.

#include "guiobj/Convert.h"

#include <QLineEdit>
#include <QVariant>

namespace guiobj {

class EditField : public QLineEdit {
public:
    explicit EditField(QWidget* parent = nullptr);
    ~EditField() override;

    // The converter is not owned and must outlive the field's use of it.
    void SetConvert(const Convert& convert);
    const Convert& GetConvert() const { return *convert; }
    void SetData(const QVariant& value);
    QVariant GetData() const;

private:
    const Convert* convert;
};

} // namespace guiobj
