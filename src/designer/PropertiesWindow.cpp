/*
 * Shows the properties of the selected elements, or of the sheet when nothing is selected, as
 * table rows with an editor each, and writes edited values back. SetElements builds the rows; an
 * entry of rows_ belongs to the table row of the same index. The end of an edit leads to ApplyRow,
 * which changes the elements or sends the sheet a numbered request. While filling_ is set, changes
 * made by the code itself are not applied as edits. Elements are held by weak pointers, as they
 * may go while their rows show. A refused entry is told in a note below the table.
 */
#include "designer/PropertiesWindow.h"

#include "designer/BeschriftungCtrl.h"
#include "designer/DCtrl.h"
#include "designer/DGroup.h"
#include "designer/DParentCtrl.h"
#include "designer/DesignerCommands.h"
#include "designer/DeviceTile.h"
#include "designer/TypedField.h"
#include "rack/ElementXml.h"
#include "rack/LayoutBudget.h"
#include "shell/Translation.h"
#include "widgets/LayoutSize.h"
#include "widgets/PaneSight.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStandardPaths>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace designer {

namespace {

using namespace rack::Prop;

constexpr int kRowHeight = 26;
constexpr int kPlannedDevice = 4;
constexpr double kLeastSheet = 1.0;
constexpr double kMostSheet = 100.0;
// In the order of the table's columns; kColumns comes last and so gives their number, 6.
enum Column { kLabel, kValue, kTypeId, kCtrl, kDeleteCtrl, kCustom, kColumns };
// The property in which a colour button carries its colour. intOf reads it back, and takes its
// presence as the sign of a colour editor.
const char* const kColourProperty = "colour";

RealField* RealEditor(double value, double minimum, double maximum)
{
    auto* spin = new RealField;
    // AtLeastShown rounds to the same four decimals; the two must agree, or a least size could be
    // shown below what it stands for.
    spin->setDecimals(4);
    spin->setRange(minimum, maximum);
    spin->setSingleStep(0.1);
    spin->Show(value);
    return spin;
}

// The room the place rows of an element have: it stays on its sheet (or in its container).
struct Room {
    double low;
    double high;
};

// Gives the range for a position or size row, and nothing for another id. A position varies with
// the size kept, a size with the top left corner kept: in an area from 0 to 10 m, an element 2 m
// wide at 3 m may be placed from 0 to 8 m, or be made up to 7 m wide.
std::optional<Room> PlaceRoom(int id, const DCtrl& e)
{
    // An element that names no area of a parent is bounded by 0 and kMaxMetres both ways.
    const rack::MetreRect area = e.ParentMetres().value_or(rack::MetreRect{0, rack::kMaxMetres, 0, rack::kMaxMetres});
    const rack::MetreRect r = e.Rect();
    switch (id) {
    case Left:
        // For an element wider than its area the upper end would fall below the lower one; the
        // range then shrinks to the single value area.left. The other three cases guard their
        // ranges in the same way.
        return Room{area.left, std::max(area.left, area.right - r.Width())};
    case Top:
        return Room{area.top, std::max(area.top, area.bottom - r.Height())};
    case Width:
        return Room{rack::kMinElementSize, std::max(rack::kMinElementSize, area.right - r.left)};
    case Height:
        return Room{rack::kMinElementSize, std::max(rack::kMinElementSize, area.bottom - r.top)};
    default:
        return std::nullopt;
    }
}

// An id other than the first three gives the height, so callers pass only ids for which PlaceRoom
// has a range.
double PlaceValue(int id, const rack::MetreRect& r)
{
    switch (id) {
    case Left:
        return r.left;
    case Top:
        return r.top;
    case Width:
        return r.Width();
    default:
        return r.Height();
    }
}

// The least size a spin box of four decimals shows that is no smaller than metres.
double AtLeastShown(double metres)
{
    // 1.23456 rounds up to 1.2346 and is enough; 1.23452 rounds down to 1.2345, which is too
    // small, and becomes 1.2346.
    const double shown = std::round(metres * 1e4) / 1e4;
    return shown < metres ? shown + 1e-4 : shown;
}

WholeField* IntEditor(int value, int minimum, int maximum)
{
    auto* spin = new WholeField;
    spin->setRange(minimum, maximum);
    spin->Show(value);
    return spin;
}

// The button only holds and shows the colour; addRow connects the click that opens the colour
// dialog.
QToolButton* ColourEditor(rack::Colour colour)
{
    auto* button = new QToolButton;
    button->setProperty(kColourProperty, static_cast<int>(colour));
    QPixmap swatch(40, 14);
    swatch.fill(ToQColor(colour));
    button->setIcon(QIcon(swatch));
    button->setIconSize(swatch.size());
    return button;
}

// Property and swatch change together: ApplyRow reads the one, the user sees the other.
void SetColour(QToolButton& button, rack::Colour colour)
{
    button.setProperty(kColourProperty, static_cast<int>(colour));
    QPixmap swatch(40, 14);
    swatch.fill(ToQColor(colour));
    button.setIcon(QIcon(swatch));
}

// What was typed as a note quotes it: a long entry by its first and last characters, so that the
// note reads within the pane.
QString QuotedShort(const QString& typed)
{
    // Counted in UTF-16 units: an entry of 32 is quoted whole, one of 33 or more as 12, an
    // ellipsis and 12, at most 25 in all.
    constexpr qsizetype kLongest = 32;
    constexpr qsizetype kEnd = 12;
    if (typed.size() <= kLongest)
        return typed;
    qsizetype head = kEnd;
    // A character outside the basic plane takes two units. Where the cut would fall between them,
    // the whole character is left out, here and at the tail, so that no half of it is shown.
    if (typed[head - 1].isHighSurrogate())
        --head;
    qsizetype tail = typed.size() - kEnd;
    if (typed[tail].isLowSurrogate())
        ++tail;
    return typed.left(head) + QChar(0x2026) + typed.mid(tail);
}

QComboBox* ChoiceEditor(const std::vector<std::pair<int, QString>>& choices, int value)
{
    auto* combo = new QComboBox;
    for (const auto& [key, text] : choices)
        combo->addItem(text, key);
    // findData gives -1 for a value that is not among the choices; the first choice is shown then.
    combo->setCurrentIndex(std::max(0, combo->findData(value)));
    return combo;
}

} // namespace

PropertiesWindow::PropertiesWindow(QWidget* parent, std::function<QString(std::string_view)> translate)
    : QWidget(parent), translate_(std::move(translate))
{
    grid_ = new QTableWidget(0, kColumns, this);
    grid_->setObjectName("PropertyGrid");
    grid_->setHorizontalHeaderLabels({"Type", "Value", "TypeId", "pCtrl", "Delete Ctrl", "custom"});
    // These columns carry the row's data as text without being shown; ApplyRow works from rows_
    // instead.
    for (int hidden : {kTypeId, kCtrl, kDeleteCtrl, kCustom})
        grid_->setColumnHidden(hidden, true);
    grid_->horizontalHeader()->hide();
    grid_->horizontalHeader()->setStretchLastSection(false);
    // The labels show whole; the values take the rest.
    grid_->horizontalHeader()->setSectionResizeMode(kLabel, QHeaderView::ResizeToContents);
    grid_->horizontalHeader()->setSectionResizeMode(kValue, QHeaderView::Stretch);
    grid_->verticalHeader()->hide();
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    fitRowHeight();
    note_ = new QLabel(this);
    note_->setObjectName("PropertyNote");
    note_->setWordWrap(true);
    // The note wraps within the pane and never widens it.
    QSizePolicy notePolicy = note_->sizePolicy();
    notePolicy.setHorizontalPolicy(QSizePolicy::Ignored);
    note_->setSizePolicy(notePolicy);
    note_->hide();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid_);
    layout->addWidget(note_);
    // The window starts as it looks with nothing selected.
    addSheetRows();
    new widgets::PaneSight(*this, [this](bool inSight) {
        if (!inSight)
            leaveSight();
    });
}

// Clears the rows while the members still live and filling_ can be set, so that an editor losing
// its focus as it is deleted does not apply its row to a window half destroyed.
PropertiesWindow::~PropertiesWindow() { clearRows(); }

// The rows' height is given at the standard font's height; a larger font (the user's screen
// scale) makes them higher, so that the editors in them keep their text.
void PropertiesWindow::fitRowHeight()
{
    const int height = static_cast<int>(std::lround(kRowHeight * widgets::LayoutZoom(font())));
    grid_->verticalHeader()->setDefaultSectionSize(height);
    for (int row = 0; row < grid_->rowCount(); ++row)
        grid_->setRowHeight(row, height);
}

void PropertiesWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // Both the row heights and the least width are measured from the font, so both are worked
        // out anew.
        fitRowHeight();
        fitWidth();
    }
    // The rows' names follow a language chosen while they show.
    if (event->type() == QEvent::LanguageChange) {
        // A list of its own, without the elements that have gone: SetElements empties elements_
        // before it reads what it is given. If none is left, the sheet's rows show.
        std::vector<DCtrl*> shown;
        for (const QPointer<DCtrl>& element : elements_)
            if (element)
                shown.push_back(element);
        SetElements(shown);
    }
}

// At least as wide as the labels and the widest value with its editor need, so that no value
// shows cut.
void PropertiesWindow::fitWidth()
{
    // The space a cell keeps beside its text: the style's focus margin and one pixel, on both
    // sides. A margin of 2 gives 6 pixels.
    const int margin = 2 * (grid_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid_) + 1);
    int label = 0;
    int value = 0;
    for (int row = 0; row < grid_->rowCount(); ++row) {
        if (const QTableWidgetItem* item = grid_->item(row, kLabel))
            label = std::max(label, grid_->fontMetrics().horizontalAdvance(item->text()) + margin);
        // A cell with an editor has no text of its own, so the width its editor asks for counts
        // instead.
        if (const QWidget* editor = grid_->cellWidget(row, kValue))
            value = std::max(value, editor->sizeHint().width());
        else if (const QTableWidgetItem* item = grid_->item(row, kValue))
            value = std::max(value, grid_->fontMetrics().horizontalAdvance(item->text()) + margin);
    }
    const int gridLines = grid_->showGrid() ? 2 : 0;
    const int needed = label + value + gridLines + 2 * grid_->frameWidth()
                       + grid_->verticalScrollBar()->sizeHint().width();
    // The least width only grows: a selection with narrower rows leaves it as it is, and the pane
    // does not change its width back and forth.
    if (needed > minimumWidth())
        setMinimumWidth(needed);
}

// Hides QObject's tr within this class. The translation given to the constructor goes before the
// program's own.
QString PropertiesWindow::tr(std::string_view key) const
{
    return translate_ ? translate_(key) : QString::fromStdString(shell::Translate(key));
}

void PropertiesWindow::clearRows()
{
    // An editor may report the end of its edit while it is deleted; with the flag set, that is not
    // applied.
    filling_ = true;
    // The grid deletes the editors with their rows.
    grid_->setRowCount(0);
    rows_.clear();
    filling_ = false;
}

// Replaces all rows. The steps depend on their order: the open edit ends first, then the old
// elements and rows go, then the properties of the new elements are collected, and only then are
// rows built from them. An empty list gives the sheet's rows.
void PropertiesWindow::SetElements(const std::vector<DCtrl*>& elements)
{
    // An edit applied as it ends may make the designer ask for the rows anew: this call makes them.
    if (endingForSelection_)
        return;
    // Done while the old rows and elements_ still stand, so that what was typed goes to the
    // elements it was typed for.
    endOpenEdit(true);
    // The flag spares the note for one change of selection: reading it also clears it, so the next
    // change hides the note.
    if (!std::exchange(noteOutlivesSelection_, false))
        note_->hide();
    elements_.clear();
    clearRows();
    candidates_.clear();
    filling_ = true;
    if (elements.empty()) {
        addSheetRows();
        filling_ = false;
        fitWidth();
        return;
    }
    for (DCtrl* element : elements) {
        elements_.emplace_back(element);
        // candidates_ is handed from element to element, and read only after the last one.
        rack::CollectProperties(candidates_, element->Properties(), elements.size() > 1);
    }
    // With several elements selected, the rows show the values of the first: of two elements 2 m
    // and 3 m wide, the Width row shows 2, until an edit gives both the same width.
    DCtrl* first = elements.front();
    for (const rack::PropertyEntry& candidate : candidates_)
        addPropertyRow(candidate.id, first);
    filling_ = false;
    fitWidth();
}

// A click on the sheet or an element takes the focus before it changes the selection, and so ends
// the edit; a selection changed otherwise would take the field away with what was typed in it.
// The pane leaving the user's sight ends it too, the rows staying.
void PropertiesWindow::endOpenEdit(bool selectionFollows)
{
    // While this is set, SetElements returns at once, and the note of an entry refused meanwhile
    // is marked to outlive the change of selection that follows.
    endingForSelection_ = selectionFollows;
    for (int row = 0; row < grid_->rowCount(); ++row) {
        QWidget* editor = grid_->cellWidget(row, kValue);
        if (auto* real = dynamic_cast<RealField*>(editor))
            real->EndEdit();
        else if (auto* whole = dynamic_cast<WholeField*>(editor))
            whole->EndEdit();
    }
    endingForSelection_ = false;
}

// The pane's page went (its tab turned away, the pane closed), leaving the pane shown where the
// user cannot see it: an entry under way ends, as a change of the selection ends it, and a
// refusal's note stands until the selection changes.
void PropertiesWindow::leaveSight()
{
    endOpenEdit(false);
    // A refusal told while the edit ended may have set the flag. No selection change is under way
    // here, so the next one is to hide the note.
    noteOutlivesSelection_ = false;
}

// Brings the position and size rows up to date with the first element. All of them are redone,
// since a new position also changes the room for the size: moved from 3 m to 5 m on a sheet of 10
// m, an element may be 5 m wide where it could be 7 before.
void PropertiesWindow::ShowPlaces()
{
    const DCtrl* element = elements_.empty() ? nullptr : elements_.front().data();
    if (!element)
        return;
    // Showing new ranges and values here must not count as an edit of the rows.
    filling_ = true;
    for (size_t row = 0; row < rows_.size(); ++row) {
        const auto room = PlaceRoom(rows_[row].id, *element);
        if (!room)
            continue;
        const double value = PlaceValue(rows_[row].id, element->Rect());
        const int at = static_cast<int>(row);
        grid_->item(at, kValue)->setData(Qt::UserRole, value);
        if (auto* spin = dynamic_cast<RealField*>(grid_->cellWidget(at, kValue)))
            showRoom(*spin, room->low, room->high, value);
    }
    filling_ = false;
}

// The room a place row has, and why it ends where it does: the element stays on the sheet.
void PropertiesWindow::showRoom(RealField& spin, double low, double high, double value) const
{
    // The range goes first, so that the value is shown under the limits that belong to it.
    spin.setRange(low, high);
    spin.Show(value);
    // The ends are asked back from the field, so that the tip gives them rounded as the field has
    // them.
    spin.setToolTip(tr("%1 to %2 m: the element stays on the sheet.")
                        .arg(spin.textFromValue(spin.minimum()), spin.textFromValue(spin.maximum())));
}

// The element is compared as well as the id, so that news of a bitmap whose rows no longer show
// changes nothing. Setting the text of a line edit does not report an edit as finished, so the row
// is not applied again.
void PropertiesWindow::ShowFilename(const DCtrl& element)
{
    for (size_t row = 0; row < rows_.size(); ++row)
        if (rows_[row].id == Filename && rows_[row].element == &element)
            if (auto* file = grid_->cellWidget(static_cast<int>(row), kValue)->findChild<QLineEdit*>("file"))
                file->setText(QString::fromStdString(element.GetFilename()));
}

std::vector<QString> PropertiesWindow::RowLabels() const
{
    std::vector<QString> labels;
    for (int row = 0; row < grid_->rowCount(); ++row)
        labels.push_back(grid_->item(row, kLabel)->text());
    return labels;
}

// Gives the first row of that id, or -1 if there is none. The rows of the group channels share one
// id, and only the first of them is found.
int PropertiesWindow::RowOf(int id) const
{
    for (size_t row = 0; row < rows_.size(); ++row)
        if (rows_[row].id == id)
            return static_cast<int>(row);
    return -1;
}

// Appends one row to the table and one entry to rows_, and connects the editor to ApplyRow.
// Without an editor the row only shows its value. The element is null for the rows of the sheet,
// and the channel tells apart the rows of the group channels.
void PropertiesWindow::addRow(int id, const QString& label, const QVariant& shown, QWidget* editor, DCtrl* element,
                              bool own, int channel)
{
    const int row = grid_->rowCount();
    grid_->insertRow(row);
    auto* labelItem = new QTableWidgetItem(label);
    labelItem->setFlags(labelItem->flags() & ~Qt::ItemIsEditable);
    grid_->setItem(row, kLabel, labelItem);
    // The value is kept in the cell; it is shown only where no editor covers the cell.
    auto* valueItem = new QTableWidgetItem(editor ? QString() : shown.toString());
    valueItem->setData(Qt::UserRole, shown);
    valueItem->setFlags(valueItem->flags() & ~Qt::ItemIsEditable);
    grid_->setItem(row, kValue, valueItem);
    grid_->setItem(row, kTypeId, new QTableWidgetItem(QString::number(id)));
    grid_->setItem(row, kCtrl, new QTableWidgetItem(QString::number(reinterpret_cast<quintptr>(element))));
    grid_->setItem(row, kDeleteCtrl, new QTableWidgetItem(own ? "1" : "0"));
    grid_->setItem(row, kCustom, new QTableWidgetItem(QString::number(channel)));
    rows_.push_back({id, element, own, channel});
    if (!editor)
        return;
    // The table owns the editor from here on and deletes it with its row.
    grid_->setCellWidget(row, kValue, editor);
    editor->show();
    // The row number can be captured for good: rows are only appended, or all removed together, so
    // an editor keeps its number as long as it lives.
    const auto apply = [this, row] {
        if (!filling_)
            ApplyRow(row);
    };
    // The kind of editor decides which signal ends an edit. The editor of the Filename row is a
    // plain widget that matches none of the types, so it is recognised last, by the line edit
    // named "file" inside it.
    if (auto* real = dynamic_cast<RealField*>(editor))
        takeTyped(*real, row, apply, QStringLiteral(" m"));
    else if (auto* whole = dynamic_cast<WholeField*>(editor))
        takeTyped(*whole, row, apply, QString());
    else if (auto* edit = qobject_cast<QLineEdit*>(editor))
        connect(edit, &QLineEdit::editingFinished, this, apply);
    else if (auto* check = qobject_cast<QCheckBox*>(editor))
        connect(check, &QCheckBox::toggled, this, apply);
    else if (auto* combo = qobject_cast<QComboBox*>(editor))
        connect(combo, &QComboBox::currentIndexChanged, this, apply);
    else if (auto* colour = qobject_cast<QToolButton*>(editor))
        connect(colour, &QToolButton::clicked, this, [this, colour, apply] {
            const QColor chosen = QColorDialog::getColor(ToQColor(static_cast<rack::Colour>(colour->property(kColourProperty).toInt())), this);
            // The dialog gives an invalid colour when it is cancelled; the row then stays as it
            // was.
            if (!chosen.isValid())
                return;
            // The button takes the colour before the row is applied, because ApplyRow reads it
            // from there.
            SetColour(*colour, FromQColor(chosen));
            apply();
        });
    else if (auto* button = qobject_cast<QPushButton*>(editor))
        connect(button, &QPushButton::clicked, this, apply);
    else if (auto* file = editor->findChild<QLineEdit*>("file"))
        connect(file, &QLineEdit::editingFinished, this, apply);
}

// A number field takes what is typed when the edit ends, or refuses it and the row tells why.
template <typename Field>
void PropertiesWindow::takeTyped(Field& field, int row, const std::function<void()>& apply, const QString& unit)
{
    // The value handed over is not used: ApplyRow reads it from the field by the row number.
    field.WhenTaken = [apply](auto) { apply(); };
    // The reference to the field lies in a function that the field itself holds, and so is not
    // used after the field has gone.
    field.WhenRefused = [this, &field, row, unit](const QString& typed) {
        if (filling_)
            return;
        tellRefused(row, Field::kWhole, field.TextOf(field.minimum()), field.TextOf(field.maximum()) + unit, typed);
        // A press elsewhere took the focus: the click may change the selection next, which the
        // note outlives. Return, Tab or another window leave the selection as it is.
        noteOutlivesSelection_ =
            endingForSelection_ || (!field.hasFocus() && QGuiApplication::mouseButtons() != Qt::NoButton);
    };
}

void PropertiesWindow::tellRefused(int row, bool whole, const QString& least, const QString& most, const QString& typed)
{
    const QTableWidgetItem* label = grid_->item(row, kLabel);
    const QString note = whole ? tr("%1 takes a whole number from %2 to %3: \"%4\" was not taken.")
                               : tr("%1 takes a number from %2 to %3: \"%4\" was not taken.");
    // The four texts are put in with a single call, so that a typed "%2" is quoted as it stands
    // and not taken for a place to fill.
    note_->setText(note.arg(label ? label->text() : QString(), least, most, QuotedShort(typed)));
    note_->show();
}

// Adds the row of one property with the value this element has. An id without a case here, or one
// whose condition the element does not meet, adds no row. Editors get their value before addRow
// connects them, so filling them in does not apply it.
void PropertiesWindow::addPropertyRow(int id, DCtrl* e)
{
    const auto button = [this](const char* text) { return new QPushButton(tr(text)); };
    switch (id) {
    case Type:
        addRow(id, tr("Type"), QString::fromStdString(e->GetTypeText()), nullptr, e, false);
        return;
    case TypeName:
        addRow(id, tr("TypeName"), QString::fromStdString(e->GetTypeName()), nullptr, e, false);
        return;
    case Left:
    case Top:
    case Width:
    case Height:
        addPlaceRow(id, *e);
        return;
    case Name: {
        auto* edit = new QLineEdit(QString::fromStdString(e->GetName()));
        addRow(id, tr("Name"), edit->text(), edit, e, true);
        return;
    }
    case Lock:
        // Kept in a member, since ApplyRow asks this box directly and not through the row. The
        // boxes for Transparent and Show Grid are kept the same way.
        lock_ = new QCheckBox;
        lock_->setChecked(e->IsLocked());
        addRow(id, tr("Lock"), e->IsLocked(), lock_, e, false);
        return;
    case ShowName: {
        auto* check = new QCheckBox;
        check->setChecked(e->GetShowName());
        addRow(id, tr("Show Name"), e->GetShowName(), check, e, true);
        return;
    }
    case Filename: {
        auto* box = new QWidget;
        auto* layout = new QHBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* edit = new QLineEdit(QString::fromStdString(e->GetFilename()), box);
        // addRow, ShowFilename and ApplyRow find the line edit by this name; they must be changed
        // together.
        edit->setObjectName("file");
        auto* choose = new QToolButton(box);
        choose->setText("...");
        layout->addWidget(edit);
        layout->addWidget(choose);
        connect(choose, &QToolButton::clicked, box, [this, edit] {
            const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
            const QString chosen = QFileDialog::getOpenFileName(
                this, QString(), desktop, tr("Image files") + " (*.png *.jpg *.jpeg *.tif* *.bmp *.gif);;" + tr("All files") + " (*)");
            if (chosen.isEmpty())
                return;
            edit->setText(chosen);
            // Setting the text does not report an edit as finished, which is what addRow listens
            // for; so it is reported here, and a chosen file is applied like a typed one.
            emit edit->editingFinished();
        });
        addRow(id, tr("Filename"), edit->text(), box, e, true);
        return;
    }
    case FrameSize:
        addWholeRow(id, tr("Frame Size"), e->GetFrameSize(), *e);
        return;
    case FrameColor:
        addRow(id, tr("Frame Color"), int(e->GetFrameColor()), ColourEditor(e->GetFrameColor()), e, true);
        return;
    case MergeDevice: {
        // The value that stands if the query writes none: 12 has the bit 4 set, so the Merge
        // Device row shows then.
        int flags = 12;
        QueryDeviceFlags(e->GetDevice(), flags);
        if (flags & kPlannedDevice)
            addRow(id, tr("Merge Device"), 0, button("Merge Device"), e, true);
        return;
    }
    case Edit:
        addRow(id, tr("Edit"), 0, button("Edit"), e, true);
        return;
    case TextSize:
        addWholeRow(id, tr("Text Size"), e->GetTextSize(), *e);
        return;
    case TextColor:
        addRow(id, tr("Text Color"), int(e->GetTextColor()), ColourEditor(e->GetTextColor()), e, true);
        return;
    case BackColor:
        addRow(id, tr("Back Color"), int(e->GetBackColor()), ColourEditor(e->GetBackColor()), e, true);
        return;
    case Transparent:
        transparent_ = new QCheckBox;
        transparent_->setChecked(e->IsTransparent());
        addRow(id, tr("Transparent"), e->IsTransparent(), transparent_, e, false);
        return;
    case AlignH:
    case AlignV: {
        auto* text = dynamic_cast<BeschriftungCtrl*>(e);
        // The type is checked besides the class, so that a BeschriftungCtrl of another type gets
        // no alignment rows; ApplyRow makes the same check.
        if (!text || e->GetTypeText() != rack::kTextType)
            return;
        const bool h = id == AlignH;
        const int value = h ? text->GetAlignH() : text->GetAlignV();
        // The list is in the order the user expects, the numbers are not: centre is 3 and stands
        // between 1 and 2. Each entry carries its number, which intOf reads in place of the
        // position in the list.
        auto* choice = ChoiceEditor(h ? std::vector<std::pair<int, QString>>{{1, tr("Left")}, {3, tr("Center")}, {2, tr("Right")}}
                                      : std::vector<std::pair<int, QString>>{{1, tr("Top")}, {3, tr("Center")}, {2, tr("Bottom")}},
                                    value);
        addRow(id, tr(h ? "Align H" : "Align V"), value, choice, e, true);
        return;
    }
    case ClearGroup:
        addRow(id, tr("Clear Group"), 0, button("Clear Group"), e, true);
        return;
    case AddGroupChannel:
        addChannelRows(e);
        return;
    case Biquads: {
        auto* group = dynamic_cast<DGroup*>(e);
        const int bands = group ? group->GetEqBandCount() : 0;
        std::vector<int> members;
        GroupCmdGetDevices(e->GetDevice(), members);
        // The number can be edited only while the group has no members; otherwise, and for an
        // element that is no group, it is shown without an editor.
        if (group && members.empty())
            addWholeRow(id, tr("Number of biquads"), bands, *e);
        else
            addRow(id, tr("Number of biquads"), bands, nullptr, e, true);
        return;
    }
    case Signaling:
        addRow(id, tr("Signaling"), 0, button("Signaling"), e, true);
        return;
    default:
        return;
    }
}

void PropertiesWindow::addWholeRow(int id, const QString& label, int value, DCtrl& element)
{
    // The element itself tells the range for the property, which also stands in the note when an
    // entry is refused.
    const rack::WholeRange takes = element.WholeRangeOf(id);
    addRow(id, label, value, IntEditor(value, takes.least, takes.most), &element, true);
}

void PropertiesWindow::addPlaceRow(int id, DCtrl& e)
{
    // Taken without a check: the id must be Left, Top, Width or Height, the ones PlaceRoom has a
    // range for.
    const Room room = *PlaceRoom(id, e);
    const double value = PlaceValue(id, e.Rect());
    auto* spin = RealEditor(value, room.low, room.high);
    showRoom(*spin, room.low, room.high, value);
    const QString label = id == Left ? tr("Left") : id == Top ? tr("Top") : id == Width ? tr("Width") : tr("Height");
    addRow(id, label, value, spin, &e, true);
}

void PropertiesWindow::addChannelRows(DCtrl*)
{
    // Channel rows are shown only during grouping; ApplyRow checks the same flag before it changes
    // a group.
    if (!grouping_)
        return;
    const rack::GroupDescription group = GetGroupTemplate();
    std::vector<DCtrl*> tiles;
    for (const QPointer<DCtrl>& element : elements_)
        if (element)
            tiles.push_back(element);
    // Worked out over all selected elements still there, not just the first, which is why the
    // parameter has no name.
    const CommonTileStates common = CommonGroupStates(tiles, rack::ToGroupInfoGui(group));
    for (int channel : common.channels) {
        // The states are indexed by the channel's number, not by its position among the common
        // channels.
        const int state = common.states[static_cast<size_t>(channel)];
        // Only the state 2 shows as On; every other state shows as Off.
        auto* choice = ChoiceEditor({{1, tr("Off")}, {2, tr("On")}}, state == 2 ? 2 : 1);
        addRow(AddGroupChannel, tr("Add Group CH") + QString::number(channel), state, choice, elements_.front(), true,
               channel);
        // When the count in the group's mode is above 1, a single channel row stands for the
        // group.
        if ((group.mode & rack::GroupMode::CountMask) > 1)
            break;
    }
}

// Asks for the sheet's values with even codes; the code one lower sets the same value, so 2 asks
// for the width and 1 sets it. An answer is written through the pointer. Where none comes, the
// starting value stays, and 0 or -1 leaves the row out.
void PropertiesWindow::addSheetRows()
{
    const bool hooked = static_cast<bool>(WhenRequest);
    double width = 0, height = 0;
    int shown = -1;
    float pitchX = -1.0f, pitchY = -1.0f;
    int gridColour = 0, backColour = 0xFFFFFF;
    // The variable behind the pointer must have the type the code writes: double for the two
    // sizes, int for the grid's visibility and the colours, float for the two pitches.
    request(2, 0, 0, &width);
    request(4, 0, 0, &height);
    request(6, 0, 0, &shown);
    request(8, 0, 0, &gridColour);
    request(10, 0, 0, &backColour);
    request(12, 0, 0, &pitchX);
    request(14, 0, 0, &pitchY);
    const rack::MetrePoint reach = SheetReach ? SheetReach() : rack::MetrePoint{};
    if (hooked && width > 0)
        addRow(SheetWidth, tr("Sheet Width"), width, sheetSizeEditor(width, reach.x), nullptr, true);
    if (hooked && height > 0)
        addRow(SheetHeight, tr("Sheet Height"), height, sheetSizeEditor(height, reach.y), nullptr, true);
    if (hooked && shown != -1) {
        showGrid_ = new QCheckBox;
        showGrid_->setChecked(shown != 0);
        addRow(ShowGrid, tr("Show Grid"), shown != 0, showGrid_, nullptr, false);
    }
    // The two colour rows do not depend on an answer; without one they show 0 and 0xFFFFFF.
    addRow(GridColor, tr("Grid Color"), gridColour, ColourEditor(static_cast<rack::Colour>(gridColour)), nullptr, true);
    addRow(SheetBackColor, tr("Back Color"), backColour, ColourEditor(static_cast<rack::Colour>(backColour)), nullptr, true);
    if (hooked && pitchX != -1.0f)
        addRow(GridX, tr("Grid-X"), pitchX, RealEditor(pitchX, 0.1, 10.0), nullptr, true);
    if (hooked && pitchY != -1.0f)
        addRow(GridY, tr("Grid-Y"), pitchY, RealEditor(pitchY, 0.1, 10.0), nullptr, true);
}

// A sheet takes 1 to 100 m, and no size smaller than its elements reach: the row says so.
QWidget* PropertiesWindow::sheetSizeEditor(double size, float reach) const
{
    const double least = std::max(kLeastSheet, AtLeastShown(reach));
    // Elements reaching 12.34567 m make 12.3457 the least size. The upper end gives way to a sheet
    // already larger than 100 m, so that one of 120 m shows its true size.
    auto* spin = RealEditor(size, least, std::max({kMostSheet, least, size}));
    if (least > kLeastSheet)
        spin->setToolTip(tr("At least %1 m: the elements on the sheet reach that far.").arg(spin->textFromValue(least)));
    return spin;
}

// The size the sheet took, which the row shows.
void PropertiesWindow::showSheetSize(int row, int code)
{
    // Asks for the size after it was set, as the sheet may have taken another than the one typed.
    // Without an answer it stays 0, and the row is left alone.
    double size = 0;
    request(code, 0, 0, &size);
    auto* spin = dynamic_cast<RealField*>(grid_->cellWidget(row, kValue));
    if (!spin || size <= 0)
        return;
    filling_ = true;
    grid_->item(row, kValue)->setData(Qt::UserRole, size);
    spin->Show(size);
    filling_ = false;
}

// Without a receiver nothing happens and the variable behind out keeps its value; callers set it
// beforehand to what should hold then.
void PropertiesWindow::request(int code, int value, double real, void* out) const
{
    if (WhenRequest)
        WhenRequest(code, value, real, out);
}

// Elements deleted since the selection was made are passed over.
void PropertiesWindow::forEach(const std::function<void(DCtrl&)>& apply) const
{
    for (const QPointer<DCtrl>& element : elements_)
        if (element)
            apply(*element);
}

// Gives 0 for a row whose editor is no number field.
double PropertiesWindow::realOf(int row) const
{
    auto* spin = dynamic_cast<RealField*>(grid_->cellWidget(row, kValue));
    return spin ? spin->Typed() : 0.0;
}

// Reads a whole number from the kinds of editor that hold one: a spin box its value, a list the
// number of the chosen entry, a colour button its colour. Other editors give 0.
int PropertiesWindow::intOf(int row) const
{
    QWidget* editor = grid_->cellWidget(row, kValue);
    if (auto* spin = qobject_cast<QSpinBox*>(editor))
        return spin->value();
    if (auto* combo = qobject_cast<QComboBox*>(editor))
        return combo->currentData().toInt();
    if (editor && editor->property(kColourProperty).isValid())
        return editor->property(kColourProperty).toInt();
    return 0;
}

bool PropertiesWindow::checkedOf(int row) const
{
    auto* check = qobject_cast<QCheckBox*>(grid_->cellWidget(row, kValue));
    return check && check->isChecked();
}

// Takes the value from the row's editor and applies it by the row's id. Most properties go to all
// selected elements; Filename, Merge Device, Edit and the number of biquads concern the row's own
// element, and the sheet's rows become requests.
void PropertiesWindow::ApplyRow(int row)
{
    if (row < 0 || row >= static_cast<int>(rows_.size()))
        return;
    // An applied edit settles an earlier refusal, so its note goes.
    note_->hide();
    noteOutlivesSelection_ = false;
    const Row& at = rows_[static_cast<size_t>(row)];
    DCtrl* rowElement = at.element;
    const auto colour = [this, row] { return static_cast<rack::Colour>(intOf(row)); };
    switch (at.id) {
    case Left:
        // Each element keeps its own top: with tops of 1 m and 4 m, a Left of 2 puts them at 2, 1
        // and 2, 4.
        forEach([&](DCtrl& e) { e.SetPos(static_cast<float>(realOf(row)), e.Rect().top); });
        // The elements may have taken other values than those typed, and the room of the other
        // place rows may have changed.
        ShowPlaces();
        break;
    case Top:
        forEach([&](DCtrl& e) { e.SetPos(e.Rect().left, static_cast<float>(realOf(row))); });
        ShowPlaces();
        break;
    case Name: {
        auto* edit = qobject_cast<QLineEdit*>(grid_->cellWidget(row, kValue));
        // The text becomes UTF-8, so the length compared below counts bytes, not characters: an
        // "ä" counts as two.
        const std::string name = edit ? edit->text().toStdString() : std::string();
        forEach([&](DCtrl& e) { e.SetName(name); });
        // A text longer than the layout keeps was cut: the field shows what is kept, and why.
        if (edit && rowElement && rack::IsLayoutElement(rowElement->GetTypeText()) &&
            name.size() > rack::kMaxElementTextBytes) {
            edit->setText(QString::fromStdString(rowElement->GetName()));
            TellTextCut(name.size());
        }
        break;
    }
    case Width:
        if (rowElement) {
            // Read once, before the elements change. All selected elements get this height too:
            // elements of 2 x 1 m and 3 x 4 m given a width of 5 both become 5 x 1 m. The Height
            // row treats the width likewise.
            const float height = rowElement->Rect().Height();
            forEach([&](DCtrl& e) { e.SetSize(static_cast<float>(realOf(row)), height); });
            ShowPlaces();
        }
        break;
    case Height:
        if (rowElement) {
            const float width = rowElement->Rect().Width();
            forEach([&](DCtrl& e) { e.SetSize(width, static_cast<float>(realOf(row))); });
            ShowPlaces();
        }
        break;
    case Lock:
        forEach([&](DCtrl& e) { e.SetLocked(lock_->isChecked()); });
        break;
    case ShowName:
        forEach([&](DCtrl& e) { e.SetShowName(checkedOf(row)); });
        break;
    case Filename:
        // The field shows the file chosen while it is taken in; then the file the bitmap has
        // (ShowFilename), the old one when the picture was refused.
        if (rowElement)
            if (auto* file = grid_->cellWidget(row, kValue)->findChild<QLineEdit*>("file"); file && !file->text().isEmpty())
                rowElement->SetFilename(file->text().toStdString());
        break;
    case FrameSize:
        forEach([&](DCtrl& e) { e.SetFrameSize(intOf(row)); });
        break;
    case FrameColor:
        forEach([&](DCtrl& e) { e.SetFrameColor(colour()); });
        break;
    case MergeDevice:
        if (rowElement && !elements_.empty())
            request(17, rowElement->GetDevice(), 0, nullptr);
        break;
    case Edit:
        if (rowElement)
            request(18, rowElement->GetDevice(), 0, nullptr);
        break;
    case TextSize:
        forEach([&](DCtrl& e) { e.SetTextSize(intOf(row)); });
        break;
    case TextColor:
        forEach([&](DCtrl& e) { e.SetTextColor(colour()); });
        break;
    case BackColor:
        forEach([&](DCtrl& e) { e.SetBackColor(colour()); });
        break;
    case Transparent:
        forEach([&](DCtrl& e) { e.SetTransparent(transparent_->isChecked()); });
        break;
    case AlignH:
    case AlignV:
        forEach([&](DCtrl& e) {
            // The selection may hold other elements besides texts; those are passed over.
            if (auto* text = dynamic_cast<BeschriftungCtrl*>(&e); text && e.GetTypeText() == rack::kTextType)
                at.id == AlignH ? text->SetAlignH(intOf(row)) : text->SetAlignV(intOf(row));
        });
        break;
    case ClearGroup:
        forEach([&](DCtrl& e) { e.ClearGroup(true); });
        break;
    case AddGroupChannel: {
        if (!grouping_)
            break;
        const device::_GroupInfoGui group = rack::ToGroupInfoGui(GetGroupTemplate());
        // Read once before the loop, so that all selected elements get the same state: 2 adds the
        // device to the group at the row's channel, 1 removes it.
        const int state = intOf(row);
        forEach([&](DCtrl& e) {
            if (state == 2)
                GroupCmdAddDevice(e.GetDevice(), group, at.channel);
            else if (state == 1)
                GroupCmdRemoveDevice(e.GetDevice(), group, at.channel);
            if (auto* tile = dynamic_cast<DeviceTile*>(&e))
                tile->RefreshOptions();
        });
        break;
    }
    case Biquads:
        if (auto* group = dynamic_cast<DGroup*>(rowElement))
            group->SetEqBandCount(intOf(row));
        break;
    case SheetWidth:
        request(1, 0, realOf(row), nullptr);
        // The request gives no answer of its own, so the size is asked for afterwards and shown.
        showSheetSize(row, 2);
        break;
    case SheetHeight:
        request(3, 0, realOf(row), nullptr);
        showSheetSize(row, 4);
        break;
    case ShowGrid:
        request(5, showGrid_->isChecked() ? 1 : 0, 0, nullptr);
        break;
    case GridX:
        request(11, 0, static_cast<float>(realOf(row)), nullptr);
        break;
    case GridY:
        request(13, 0, static_cast<float>(realOf(row)), nullptr);
        break;
    case SheetBackColor: {
        // These two requests take the new colour through the pointer that others use for their
        // answer, so a variable is needed to point to.
        int value = intOf(row);
        request(9, 0, 0, &value);
        break;
    }
    case GridColor: {
        int value = intOf(row);
        request(7, 0, 0, &value);
        break;
    }
    case Signaling:
        forEach([](DCtrl& e) { e.Signal(); });
        break;
    default:
        break;
    }
    // Called after every row in range, even when its case changed nothing.
    if (WhenApplied)
        WhenApplied();
}

} // namespace designer
