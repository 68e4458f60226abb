#pragma once

// The texts a user sees in a window: every window and pane title, label, button, group box, tab,
// table or tree header (and, when asked, table cell), action text and status tip, each looked at
// by a check. The check of a run in Russian: a text in Latin letters without a Cyrillic one has
// reached the user untranslated, unless it is a name or token that stays the same in every
// language (IP, device names, units), the table itself gives it unchanged, or it names the
// columns of a table that keeps them in English.

#include "app/Tr.h"
#include "guiobj/CObjectBase.h"
#include "shell/Translation.h"

#include <QAbstractButton>
#include <QAction>
#include <QDockWidget>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QTabBar>
#include <QTableWidget>
#include <QTextDocument>
#include <QTreeWidget>
#include <QWidget>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>

class ShownTexts {
public:
    // Whether a text is shown wrong.
    using Check = std::function<bool(const QString& text)>;

    // pages: whether the texts of device pages are looked at too; cells: those of table cells.
    explicit ShownTexts(Check check = UntranslatedInRussian, bool pages = false, bool cells = false)
        : check_(std::move(check)), pages_(pages), cells_(cells)
    {
    }

    // Every text of the window and its children, with the window's name for the report.
    void Collect(const QWidget& window)
    {
        const QString where = window.objectName().isEmpty() ? window.windowTitle() : window.objectName();
        if (window.isWindow())
            take(window.windowTitle(), where);
        collectWidget(window, where);
        for (const QWidget* child : window.findChildren<QWidget*>())
            if ((!child->isWindow() || qobject_cast<const QMenu*>(child)) && (pages_ || !onDevicePage(*child)))
                collectWidget(*child, where + placeOf(*child, window));
    }

    void CollectAction(const QAction& action, const QString& where)
    {
        if (action.isSeparator())
            return;
        take(action.text(), where);
        take(action.statusTip(), where);
        take(action.toolTip() == QString(action.text()).remove('&') ? QString() : action.toolTip(), where);
    }

    // The texts the check found wrong, each with the first window it was seen in.
    std::map<std::string, std::string> Flagged() const { return flagged_; }
    std::size_t Count() const { return seen_.size(); }

    static bool UntranslatedInRussian(const QString& text)
    {
        static const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
        static const QRegularExpression latinWord(QStringLiteral("[A-Za-z]{2,}"));
        if (text.contains(cyrillic))
            return false;
        // Names, units and tokens that read the same in every language.
        static const std::set<QString> kept{"IP", "DSP", "UDP", "TCP", "MAC", "USB", "COM", "NVA", "dB", "ms", "Hz",
                                             "kHz", "ID", "FIR", "IIR", "GUI", "PC", "CH", "XML", "NV", "P24L", "P44"};
        bool latin = false;
        auto words = latinWord.globalMatch(text);
        while (words.hasNext())
            if (!kept.count(words.next().captured()))
                latin = true;
        if (!latin)
            return false;
        // A row that keeps the English text as it is.
        return shell::Translate(text.toStdString(), shell::Language::Russian) != text.toStdString()
               || !shell::HasTranslation(text.toStdString(), shell::Language::Russian);
    }

private:
    void collectWidget(const QWidget& widget, const QString& where)
    {
        if (const auto* label = qobject_cast<const QLabel*>(&widget))
            take(label->textFormat() == Qt::PlainText ? label->text() : plain(label->text()), where);
        if (const auto* button = qobject_cast<const QAbstractButton*>(&widget))
            take(button->text(), where);
        if (const auto* box = qobject_cast<const QGroupBox*>(&widget))
            take(box->title(), where);
        if (const auto* pane = qobject_cast<const QDockWidget*>(&widget))
            take(pane->windowTitle(), where);
        if (const auto* tabs = qobject_cast<const QTabBar*>(&widget))
            for (int i = 0; i < tabs->count(); ++i)
                take(tabs->tabText(i), where);
        if (const auto* table = qobject_cast<const QTableWidget*>(&widget);
            table && !table->horizontalHeader()->isHidden() && !table->property(app::kHeadersKeptInEnglish).toBool())
            for (int column = 0; column < table->columnCount(); ++column)
                if (const QTableWidgetItem* item = table->horizontalHeaderItem(column); item && !table->isColumnHidden(column))
                    take(item->text(), where);
        if (const auto* table = qobject_cast<const QTableWidget*>(&widget); table && cells_ && !showsGivenNames(*table))
            for (int row = 0; row < table->rowCount(); ++row)
                for (int column = 0; column < table->columnCount(); ++column)
                    if (const QTableWidgetItem* item = table->item(row, column))
                        take(item->text(), where);
        if (const auto* tree = qobject_cast<const QTreeWidget*>(&widget); tree && !tree->isHeaderHidden())
            for (int column = 0; column < tree->columnCount(); ++column)
                take(tree->headerItem()->text(column), where);
        if (widget.isVisible() || widget.isWindow())
            for (const QAction* action : widget.actions())
                CollectAction(*action, where);
    }

    // Where a child lies in its window: the names of the named widgets on the way to it.
    static QString placeOf(const QWidget& child, const QWidget& window)
    {
        QStringList names;
        for (const QWidget* at = &child; at && at != &window; at = at->parentWidget())
            if (!at->objectName().isEmpty() && !at->objectName().startsWith("qt_"))
                names.prepend(at->objectName());
        return names.isEmpty() ? QString() : " > " + names.join('/');
    }

    // A device page shows the texts its description file gives; the table has words for a few.
    static bool onDevicePage(const QWidget& widget)
    {
        for (const QWidget* at = &widget; at; at = at->parentWidget())
            if (dynamic_cast<const guiobj::CObjectBase0*>(at))
                return true;
        return false;
    }

    // Cells that show names as a device or a library file gives them: the object list editor's
    // objects and the library overview's library titles.
    static bool showsGivenNames(const QTableWidget& table)
    {
        static const std::set<std::pair<QString, QString>> given{{"EditObjectlist", "table"}, {"LibraryInfo", "tab"}};
        return given.count({table.window()->objectName(), table.objectName()}) > 0;
    }

    static QString plain(const QString& rich)
    {
        QTextDocument document;
        document.setHtml(rich);
        return document.toPlainText();
    }

    void take(QString text, const QString& where)
    {
        text.remove('&');
        if (text.trimmed().isEmpty() || isKeptInEnglish(text) || !seen_.insert(text.toStdString()).second)
            return;
        if (check_(text))
            flagged_.emplace(text.toStdString(), where.toStdString());
    }

    // Texts shown as they stand in every language: the tile menu's "Remove Device", the window
    // title (program name and mode), the version lines, and the names and connection texts of
    // devices.
    static bool isKeptInEnglish(const QString& text)
    {
        static const QRegularExpression kept(QStringLiteral(
            "^(Remove Device|sonvard( - MANUF)?( - DEBUG)?( - LITE)?|[0-9.]+\\(Beta\\) Version build [0-9]+"
            "|Manufacturer=[0-9]+ .*|ETHER:[0-9.]+|Con not set|DEVICE[0-9]+)$"));
        return kept.match(text).hasMatch();
    }

    Check check_;
    bool pages_;
    bool cells_;
    std::set<std::string> seen_;
    std::map<std::string, std::string> flagged_;
};
