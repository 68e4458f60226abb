/*
 * Builds a read-only form of caption and value rows from two constant tables, then fills it by
 * looking widgets up by object name. The constructor creates the widgets; SetTexts, SetDeviceFlags
 * and SetDaisyChain find them again with findChild and keep no pointers of their own. The names in
 * the tables are therefore the contract between this dialog and the code that supplies the texts.
 */
#include "app/DeviceInfoDialog.h"

#include "app/DialogParts.h"
#include "app/Tr.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace app {

namespace {

// caption is what the user reads; name is the key that SetTexts and FieldText search for, so
// renaming one here cuts the row off from its text.
struct FieldRow {
    const char* caption;
    const char* name;
};

// Identity and versions on the left, connection and group state on the right.
constexpr FieldRow kLeft[] = {
    {"DeviceType\n", "devtypename"}, {"Manu. Name", "nvaname"},  {"UserName", "username"}, {"Serial", "serial"},
    {"Kennung", "kennung"},          {"Type", "type"},           {"devid", "devid"},       {"Date", "date"},
    {"HWVersion", "hwversion"},      {"SWVersion", "swversion"},
};
constexpr FieldRow kRight[] = {
    {"Connection", "conname"},         {"Address", "address"},   {"LibraryName", "libname"},
    {"SpkLib", "spklib"},              {"Errors", "errors"},     {"Max Group Level", "maxgrouplevel"},
    {"Act Group Level", "actgrouplevel"},
};

void addFields(QWidget* parent, QGridLayout& grid, const FieldRow* begin, const FieldRow* end)
{
    int row = 0;
    for (const FieldRow* field = begin; field != end; ++field, ++row) {
        grid.addWidget(CaptionLabel(parent, field->caption), row, 0);
        grid.addWidget(FramedText(parent, field->name), row, 1);
    }
    grid.setColumnStretch(1, 1);
}

} // namespace

DeviceInfoDialog::DeviceInfoDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName("DeviceInfo");
    setWindowTitle(T("ShowInfo"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(DialogHeading(this, "Device Info"), 0, 0, 1, 2);
    // The left group spans grid rows 1 and 2, so that the connection group and the state group can
    // stack beside it.
    addFields(this, *FramedGrid(this, *grid, 1, 0, 2, 1), std::begin(kLeft), std::end(kLeft));
    addFields(this, *FramedGrid(this, *grid, 1, 1), std::begin(kRight), std::end(kRight));

    QGridLayout* state = FramedGrid(this, *grid, 2, 1);
    for (const auto& [name, caption] : {std::pair{"ISREAL", "IsPhysical"}, std::pair{"ISINSYSTEM", "IsInSys"}}) {
        QCheckBox* box = NamedCheckBox(this, name, caption);
        box->setEnabled(false);
        // rowCount() is read before the widget is added, so each box, and later the combo box,
        // lands in a new row below the previous one.
        state->addWidget(box, state->rowCount(), 0);
    }
    auto* chain = new QComboBox(this);
    chain->setObjectName("hierarchi");
    state->addWidget(chain, state->rowCount(), 0);

    auto* ok = NamedButton(this, "ok", "Close");
    grid->addWidget(ok, 3, 1, Qt::AlignRight);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    SetDialogSize(*this, kWidth, kHeight);
}

void DeviceInfoDialog::SetTexts(const std::vector<std::pair<std::string, std::string>>& texts)
{
    // A pair whose name matches no label is skipped, so callers may pass more fields than the form
    // shows.
    for (const auto& [name, text] : texts)
        if (auto* field = findChild<QLabel*>(QString::fromStdString(name)))
            field->setText(QString::fromStdString(text));
}

void DeviceInfoDialog::SetDeviceFlags(bool physical, bool placedInRack)
{
    // Used without a null check: both boxes must keep the names the constructor gives them.
    findChild<QCheckBox*>("ISREAL")->setChecked(physical);
    findChild<QCheckBox*>("ISINSYSTEM")->setChecked(placedInRack);
}

void DeviceInfoDialog::SetDaisyChain(const std::vector<std::string>& entries)
{
    auto* chain = findChild<QComboBox*>("hierarchi");
    chain->clear();
    for (int position = 0; position < static_cast<int>(entries.size()); ++position)
        chain->addItem(QString::fromStdString(entries[static_cast<std::size_t>(position)]), position);
}

QString DeviceInfoDialog::FieldText(const char* name) const
{
    const auto* field = findChild<QLabel*>(name);
    // A missing field gives a null QString, while an existing but blank one gives its empty text;
    // isEmpty() is true for both.
    return field ? field->text() : QString();
}

} // namespace app
