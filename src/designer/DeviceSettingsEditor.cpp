/*
 * Shows a device's settings as a two-column table in a modal dialog and writes them back only on
 * OK. Edit drives it: the record becomes plain rows, fillRows builds one editor widget per row,
 * Run shows the dialog, and on a result of 1 Rows reads the widgets back for the record. The row
 * enum ties filling and reading together, so both must use the same widget kind for a row. Sizes
 * are in layout units and scale with the font.
 */
#include "designer/DeviceSettingsEditor.h"

#include "shell/Translation.h"
#include "widgets/ColumnWidths.h"
#include "widgets/LayoutSize.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace designer {

namespace {

// These values are the table's row numbers and index the labels in fillRows, so a new row goes
// before kRowCount and needs its label, its editor and its line in Rows.
enum Row { kLogicX, kLogicY, kControlType, kImage, kSpeakerTyp, kCategory, kSeries, kManufacturer, kRowCount };

// In layout units: the editor grows with the standard font.
constexpr QSize kLayoutSize{600, 408};
constexpr int kPropertyLayoutWidth = 220;
constexpr int kRowLayoutHeight = 24;
constexpr int kButtonGap = 20;

QLineEdit* TextEditor(const std::string& text, const QString& hint)
{
    auto* edit = new QLineEdit(QString::fromStdString(text));
    edit->setPlaceholderText(hint);
    return edit;
}

QDoubleSpinBox* SizeEditor(double value)
{
    auto* spin = new QDoubleSpinBox;
    // Decimals and range come before the value: with Qt's default of two decimals 0.1234 would be
    // rounded to 0.12, and a value is clamped to the range in force. A value outside the logic
    // limits is thus shown, and read back, as the nearest limit.
    spin->setDecimals(4);
    spin->setRange(rack::kMinLogicDimension, rack::kMaxLogicDimension);
    spin->setSingleStep(0.01);
    spin->setValue(value);
    return spin;
}

// A file name with a button that opens the file selector.
QWidget* FileEditor(const std::string& path)
{
    auto* box = new QWidget;
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* edit = new QLineEdit(QString::fromStdString(path), box);
    // TextOf finds the line inside the box by this name; without it the image row would read as
    // empty.
    edit->setObjectName("file");
    auto* choose = new QToolButton(box);
    choose->setText(QStringLiteral("..."));
    layout->addWidget(edit);
    layout->addWidget(choose);
    // The box is the context of the connection, so the connection ends with it and the captured
    // pointers are not used after that.
    QObject::connect(choose, &QToolButton::clicked, box, [edit, box] {
        const QString chosen = QFileDialog::getOpenFileName(box, QString(), edit->text());
        // A cancelled selector returns an empty string, and the old path then stays.
        if (!chosen.isEmpty())
            edit->setText(chosen);
    });
    return box;
}

// Takes a bare line edit or a box that holds one named file; a missing or other widget gives an
// empty text.
std::string TextOf(QWidget* editor)
{
    if (auto* edit = qobject_cast<QLineEdit*>(editor))
        return edit->text().toStdString();
    if (editor)
        if (auto* edit = editor->findChild<QLineEdit*>("file"))
            return edit->text().toStdString();
    return {};
}

} // namespace

DeviceSettingsEditor::DeviceSettingsEditor(QWidget* parent, std::function<QString(std::string_view)> translate)
    : QDialog(parent), translate_(std::move(translate))
{
    setWindowTitle(tr("Device Settings"));
    auto* units = new QLabel(tr("Number of units"), this);
    units->setObjectName("dv___0");
    grid_ = new QTableWidget(0, 2, this);
    grid_->setObjectName("grid");
    grid_->setHorizontalHeaderLabels({tr("Property"), tr("Value")});
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->verticalHeader()->hide();
    // The grid has no rows yet, so fillRows calls fitGrid again once they are in.
    widgets::FitWithFont(*grid_, [this] { fitGrid(); });
    auto* cancel = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), tr("CANCEL"), this);
    cancel->setObjectName("cancel");
    auto* ok = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), tr("OK"), this);
    ok->setObjectName("ok");
    ok->setDefault(true);
    // OK ends with 1 and CANCEL with 2, while Escape gives Qt's 0; Edit tests for 1, so each of
    // the others discards the input.
    connect(ok, &QPushButton::clicked, this, [this] { done(1); });
    connect(cancel, &QPushButton::clicked, this, [this] { done(2); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addSpacing(kButtonGap);
    buttons->addWidget(ok);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(units, 0, Qt::AlignHCenter);
    layout->addWidget(grid_, 1);
    layout->addLayout(buttons);
    widgets::SetLayoutSize(*this, kLayoutSize, widgets::LayoutSizing::Fixed);
    // Edit shows the dialog through this member and takes what it returns as the dialog's result,
    // so a replacement must return 1 to have the rows applied.
    Run = [](DeviceSettingsEditor& editor) { return editor.exec(); };
}

// The property texts and the values' editors whole at the grid's font.
void DeviceSettingsEditor::fitGrid()
{
    widgets::FitRowsToFont(*grid_, kRowLayoutHeight);
    // The property column starts at its layout width times the font's zoom, 220 x 1.25 = 275
    // pixels for example, before the columns are fitted to their contents.
    grid_->setColumnWidth(0, static_cast<int>(std::lround(kPropertyLayoutWidth * widgets::LayoutZoom(grid_->font()))));
    widgets::FitColumnsToContents(*grid_);
}

// Hides QObject's tr, so the texts of this dialog go through the given translator, or the
// program's own when none was given.
QString DeviceSettingsEditor::tr(std::string_view key) const
{
    return translate_ ? translate_(key) : QString::fromStdString(shell::Translate(key));
}

// Can run again for another record: the table owns its cell widgets and deletes the old one when a
// cell gets a new one.
void DeviceSettingsEditor::fillRows(const rack::DeviceSettingsRows& rows)
{
    grid_->clearContents();
    grid_->setRowCount(kRowCount);
    // These are translation keys as well as labels, so the spaces at the end of two of them belong
    // to the key.
    const char* labels[kRowCount] = {"LogicDimension x (meter)", "LogicDimension y (meter)", "ControlType", "Image",
                                     "SpeakerTyp", "Category ", "Series ", "ManufacturerName"};
    for (int row = 0; row < kRowCount; ++row) {
        auto* label = new QTableWidgetItem(tr(labels[row]));
        label->setFlags(label->flags() & ~Qt::ItemIsEditable);
        grid_->setItem(row, 0, label);
    }
    grid_->setCellWidget(kLogicX, 1, SizeEditor(rows.logicX));
    grid_->setCellWidget(kLogicY, 1, SizeEditor(rows.logicY));
    auto* kinds = new QComboBox;
    // A string view need not end in a zero byte, so its length is passed along.
    for (std::string_view kind : rack::kControlTypeChoices)
        kinds->addItem(QString::fromUtf8(kind.data(), static_cast<int>(kind.size())));
    // An index outside the choices leaves nothing selected; Rows then reads -1 and turns it into
    // 0, the first choice.
    kinds->setCurrentIndex(rows.controlType);
    grid_->setCellWidget(kControlType, 1, kinds);
    grid_->setCellWidget(kImage, 1, FileEditor(rows.imageName));
    grid_->setCellWidget(kSpeakerTyp, 1, TextEditor(rows.speakerTyp, tr("(e.g. Top,Sub)")));
    grid_->setCellWidget(kCategory, 1, TextEditor(rows.category, tr("(e.g. LineArray,StageMonitors)")));
    grid_->setCellWidget(kSeries, 1, TextEditor(rows.series, tr("e.g. SerieA SerieB")));
    grid_->setCellWidget(kManufacturer, 1, TextEditor(rows.manufacturerName, tr("Name of Manufacturer or Brand")));
    fitGrid();
}

// A number whose widget is missing or of another kind keeps the default of the rows record, and a
// text comes back empty.
rack::DeviceSettingsRows DeviceSettingsEditor::Rows() const
{
    rack::DeviceSettingsRows rows;
    if (auto* x = qobject_cast<QDoubleSpinBox*>(grid_->cellWidget(kLogicX, 1)))
        rows.logicX = x->value();
    if (auto* y = qobject_cast<QDoubleSpinBox*>(grid_->cellWidget(kLogicY, 1)))
        rows.logicY = y->value();
    if (auto* kinds = qobject_cast<QComboBox*>(grid_->cellWidget(kControlType, 1)))
        rows.controlType = std::max(0, kinds->currentIndex());
    rows.imageName = TextOf(grid_->cellWidget(kImage, 1));
    rows.speakerTyp = TextOf(grid_->cellWidget(kSpeakerTyp, 1));
    rows.category = TextOf(grid_->cellWidget(kCategory, 1));
    rows.series = TextOf(grid_->cellWidget(kSeries, 1));
    rows.manufacturerName = TextOf(grid_->cellWidget(kManufacturer, 1));
    return rows;
}

// Run normally blocks in a nested event loop, so the record must stay alive until it returns.
// Nothing is written to it before OK.
void DeviceSettingsEditor::Edit(shell::CustomDeviceData* data)
{
    if (!data)
        return;
    fillRows(rack::ToRows(*data));
    if (Run(*this) == 1)
        rack::ApplyRows(Rows(), *data);
}

} // namespace designer
