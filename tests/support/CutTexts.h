#pragma once

// The texts a window shows cut at the size it has: a button or a one-line label narrower than
// its text at its font, or a table column narrower than its header. A cut "Lautsprecher" reads
// "Lautspreche", a cut "Seriennummer" "eriennumm".

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFontInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTableWidget>
#include <QTextDocument>
#include <QWidget>

#include <algorithm>
#include <cmath>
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

// The cells of a table cut at the widths of its shown columns: a text wider than its cell's text
// room at the table's font (its glyphs' fractions of a pixel counted, as the table elides them),
// or a control put in a cell that needs more than the column gives. A cut "192." reads "19" or
// "1…", a cut "1:255" wraps to "1:" over "255".
inline std::vector<std::string> CutCells(const QTableWidget& table)
{
    std::vector<std::string> cut;
    const int margin = table.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &table) + 1;
    const int gridLine = table.showGrid() ? 1 : 0;
    for (int column = 0; column < table.columnCount(); ++column) {
        if (table.isColumnHidden(column))
            continue;
        const int have = table.columnWidth(column) - gridLine;
        for (int row = 0; row < table.rowCount(); ++row) {
            int need = 0;
            std::string what;
            if (const QWidget* control = table.cellWidget(row, column)) {
                need = control->sizeHint().width();
                what = control->metaObject()->className();
            } else if (const QTableWidgetItem* item = table.item(row, column); item && !item->text().isEmpty()) {
                need = table.fontMetrics().horizontalAdvance(item->text()) + 2 * margin;
                if (table.fontMetrics().elidedText(item->text(), Qt::ElideRight, have - 2 * margin) != item->text())
                    need = std::max(need, have + 1);
                what = item->text().toStdString();
            }
            if (need > have)
                cut.push_back(what + " in column " + std::to_string(column) + " (" + std::to_string(need) + " > "
                              + std::to_string(have) + ")");
        }
    }
    return cut;
}

// The rows of a table lower than what they show: a line of text at the table's font, or a
// control put in one of their cells (a multi-line text its first line). A row lower than its
// text shows "192.168" without the lower half of its digits.
inline std::vector<std::string> LowRows(const QTableWidget& table)
{
    std::vector<std::string> low;
    const int gridLine = table.showGrid() ? 1 : 0;
    for (int row = 0; row < table.rowCount(); ++row) {
        int need = table.fontMetrics().height();
        for (int column = 0; column < table.columnCount(); ++column) {
            const QWidget* control = table.cellWidget(row, column);
            if (!control || table.isColumnHidden(column))
                continue;
            if (const auto* text = qobject_cast<const QPlainTextEdit*>(control))
                need = std::max(need, text->fontMetrics().lineSpacing() + 2 * text->frameWidth()
                                          + 2 * static_cast<int>(std::ceil(text->document()->documentMargin())));
            else
                need = std::max(need, control->minimumSizeHint().height());
        }
        if (table.rowHeight(row) - gridLine < need)
            low.push_back(table.objectName().toStdString() + " row " + std::to_string(row) + " ("
                          + std::to_string(need) + " > " + std::to_string(table.rowHeight(row) - gridLine) + ")");
    }
    return low;
}

// The widgets of a window that show their texts at another size than the standard font though
// they take no size of their own (a heading does): a text, a title or a header left at the size
// of another screen scale reads whole but small.
inline std::vector<std::string> OffStandardFont(const QWidget& window)
{
    std::vector<std::string> off;
    const int standard = QFontInfo(QApplication::font()).pixelSize();
    for (const QWidget* widget : window.findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(&window) || (widget->font().resolveMask() & QFont::SizeResolved))
            continue;
        if (const int shown = QFontInfo(widget->font()).pixelSize(); shown != standard)
            off.push_back(std::string(widget->metaObject()->className()) + " " + widget->objectName().toStdString()
                          + " at " + std::to_string(shown) + " pixels");
    }
    return off;
}

// The width a list with the entries and font of list needs to show each entry whole, worked out
// by a list of its own: a list keeps size hints of an earlier font. A cut "ms" reads "m:".
inline int ListWidthNeeded(const QComboBox& list)
{
    QComboBox fresh;
    fresh.setFont(list.font());
    for (int i = 0; i < list.count(); ++i)
        fresh.addItem(list.itemText(i));
    return fresh.minimumSizeHint().width();
}
