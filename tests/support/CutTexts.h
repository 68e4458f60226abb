#pragma once

// The texts a window shows cut at the size it has: a button or a one-line label narrower than
// its text at its font, or a table column narrower than its header. A cut "Lautsprecher" reads
// "Lautspreche", a cut "Seriennummer" "eriennumm".

#include <QAbstractButton>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QWidget>

#include <string>
#include <vector>

inline std::vector<std::string> CutTexts(const QWidget& window)
{
    std::vector<std::string> cut;
    const auto note = [&cut](const QString& text, int need, int have) {
        cut.push_back(text.toStdString() + " (" + std::to_string(need) + " > " + std::to_string(have) + ")");
    };
    for (const QWidget* widget : window.findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(&window))
            continue;
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
            if (!button->text().isEmpty() && button->sizeHint().width() > button->width())
                note(button->text(), button->sizeHint().width(), button->width());
        } else if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            const int need = label->fontMetrics().horizontalAdvance(label->text());
            if (!label->wordWrap() && !label->text().contains('\n') && label->textFormat() != Qt::RichText
                && need > label->contentsRect().width())
                note(label->text(), need, label->contentsRect().width());
        } else if (const auto* table = qobject_cast<const QTableWidget*>(widget)) {
            const QHeaderView& header = *table->horizontalHeader();
            for (int column = 0; column < table->columnCount(); ++column) {
                const QTableWidgetItem* item = table->horizontalHeaderItem(column);
                if (item && !table->isColumnHidden(column) && !header.isHidden()
                    && header.sectionSizeHint(column) > header.sectionSize(column)
                    && !(header.stretchLastSection() && column == table->columnCount() - 1))
                    note(item->text(), header.sectionSizeHint(column), header.sectionSize(column));
            }
        }
    }
    return cut;
}
