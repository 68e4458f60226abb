/*
 * Builds the three dialogs and keeps what the user enters in them; none of them changes a device.
 * The caller prepares a dialog, runs it and, once it is accepted, reads the answer from NewIp or
 * from Prefix and StartHost. The expert dialog has a model behind it: adapters_ holds the rows,
 * grid_ displays them, and prefix_ is the subnet of the chosen row. A click or an edit in the grid
 * goes to adapters_ first, then the grid is refreshed from there, and ShowPrefix brings the start
 * address in line.
 */
#include "tools/IpChangeDialogs.h"

#include "netscan/ExpertAdapters.h"
#include "netscan/NetscanConstants.h"
#include "tools/AdapterGrid.h"
#include "tools/ToolText.h"
#include "widgets/LayoutSize.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tools {

namespace {

constexpr QSize kChangeIpSize{208, 224};
constexpr QSize kAutoSize{312, 200};
constexpr QSize kExpertSize{564, 372};
constexpr const char* kNoAdaptor = "No Adaptor";

// The dialog's size and title; OK accepts, CANCEL rejects, and there is no close box.
void SetUpDialog(QDialog& dialog, const char* title, QSize size)
{
    Kept(&dialog, title);
    widgets::SetLayoutSize(dialog, size);
    // Escape still rejects the dialog, because QDialog handles that key itself.
    dialog.setWindowFlag(Qt::WindowCloseButtonHint, false);
    dialog.setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

QWidget* OkCancel(QDialog& dialog)
{
    auto* buttons = new QDialogButtonBox(&dialog);
    // The role decides which signal a click raises, so the text can be translated freely. As the
    // default button, OK also answers the Enter key.
    QPushButton* ok = Kept(buttons->addButton(QString(), QDialogButtonBox::AcceptRole), "OK");
    ok->setObjectName("ok");
    ok->setDefault(true);
    QPushButton* cancel = Kept(buttons->addButton(QString(), QDialogButtonBox::RejectRole), "CANCEL");
    cancel->setObjectName("cancel");
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    return buttons;
}

QLabel* Explanation(const char* text, QWidget* parent)
{
    auto* label = Kept(new QLabel(parent), text);
    // Word wrap lets a long translation grow downwards instead of widening the dialog.
    label->setWordWrap(true);
    return label;
}

} // namespace

IpChangeDialog::IpChangeDialog(QWidget* parent) : QDialog(parent)
{
    SetUpDialog(*this, "Change IP", kChangeIpSize);
    currentIp_ = new QLabel(this);
    currentIp_->setObjectName("currentIP");
    newIp_ = new QLineEdit(this);
    newIp_->setObjectName("newIP");
    auto* form = new QFormLayout;
    // Labels go above their fields, which leaves the full width of this narrow dialog for the
    // address.
    form->setRowWrapPolicy(QFormLayout::WrapAllRows);
    form->addRow(Kept(new QLabel(this), "Current IP"), currentIp_);
    form->addRow(Kept(new QLabel(this), "Enter The New IP"), newIp_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch(1);
    layout->addWidget(OkCancel(*this));
}

void IpChangeDialog::Prepare(const std::string& currentIp)
{
    const QString text = QString::fromStdString(currentIp);
    currentIp_->setText(text);
    newIp_->setText(text);
    // The whole address is selected, so typing replaces it at once. Accepting without an edit
    // returns the current address from NewIp.
    newIp_->selectAll();
    newIp_->setFocus();
}

// Returns the text exactly as typed; IpChanges::ChangeSingleIp checks its format afterwards.
std::string IpChangeDialog::NewIp() const { return newIp_->text().toStdString(); }

AutoIpChangeDialog::AutoIpChangeDialog(QWidget* parent) : QDialog(parent)
{
    SetUpDialog(*this, "Change Auto-IP", kAutoSize);
    auto* frame = Kept(new QGroupBox(this), "Auto IP Change");
    ipRange_ = new QLabel(frame);
    ipRange_->setObjectName("ipRange");
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->addWidget(ipRange_);
    frameLayout->addWidget(Explanation("Invalid IP address:\nIP address out of valid range\nDuplicate IP address", frame));
    frameLayout->addWidget(Explanation("Changes all Invalid Ip addresses automatically ", frame));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addWidget(OkCancel(*this));
}

// The text is for display. IpChanges keeps the range itself and does not read it back from here.
void AutoIpChangeDialog::SetRange(const std::string& range) { ipRange_->setText(QString::fromStdString(range)); }

QString AutoIpChangeDialog::Range() const { return ipRange_->text(); }

ExpertIpChangeDialog::ExpertIpChangeDialog(QWidget* parent) : QDialog(parent)
{
    SetUpDialog(*this, "Expert Change Auto-IP", kExpertSize);
    auto* frame = Kept(new QGroupBox(this), "Change Auto-IP");

    auto* adapters = Kept(new QGroupBox(frame), "Select Network adaptor and range");
    grid_ = new QTableWidget(0, AdapterColumns, adapters);
    grid_->setObjectName("autoConnectors");
    SetUpAdapterGrid(*grid_, "IP Range");
    // There must be one width for each of the AdapterColumns columns, in column order, or the loop
    // below reads past the end of the array.
    const int widths[] = {29, 50, 120, 100, 150, 40, 45, 45, 40, 120, 60};
    for (int column = 0; column < AdapterColumns; ++column)
        grid_->setColumnWidth(column, widths[column]);
    // Hidden columns keep their index, so the column numbers passed to OnEdit are the same as with
    // all columns visible.
    for (int column : {AdIndex, AdMask, AdType})
        grid_->setColumnHidden(column, true);
    auto* adaptersLayout = new QVBoxLayout(adapters);
    adaptersLayout->addWidget(grid_);

    auto* start = Kept(new QGroupBox(frame), "Set the start IP address");
    startIpFirst_ = new QLabel(start);
    startIpFirst_->setObjectName("startIPFirst");
    startIp_ = new QSpinBox(start);
    startIp_->setObjectName("startIP");
    // The lower bound is also the number ShowPrefix resets the box to.
    startIp_->setRange(netscan::kFirstPlannedHost, 255);
    auto* startLayout = new QHBoxLayout(start);
    startLayout->addWidget(startIpFirst_);
    startLayout->addWidget(startIp_);
    startLayout->addStretch(1);

    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->addWidget(adapters, 1);
    frameLayout->addWidget(start);
    frameLayout->addWidget(Explanation("Changes the IP address of selected devices.", frame));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addWidget(OkCancel(*this));
}

void ExpertIpChangeDialog::Prepare(const std::vector<std::string>& adapterLines)
{
    adapters_.Fill(adapterLines, netscan::AdapterTable::Kind::Expert);
    // The adapter is picked before the grid is rendered, so the first display already shows the
    // choice. The returned prefix goes to ShowPrefix last.
    const std::string prefix = netscan::PrepareExpertAdapters(adapters_);
    // The callbacks hold this; the grid is a descendant of the dialog and is destroyed along with
    // it.
    RenderAdapterGrid(*grid_, adapters_.Rows(),
                      {[this](int row, bool checked) { OnSelect(row, checked); },
                       [this](int row, int column, int value) { OnEdit(row, column, value); }});
    ShowPrefix(prefix);
}

// Empties the rows and the grid but leaves prefix_ and the start number as they are; the next
// Prepare sets both anew.
void ExpertIpChangeDialog::Clear()
{
    adapters_.Fill({}, netscan::AdapterTable::Kind::Expert);
    grid_->clearContents();
    grid_->setRowCount(0);
}

int ExpertIpChangeDialog::StartHost() const { return startIp_->value(); }

QString ExpertIpChangeDialog::StartIpFirst() const { return startIpFirst_->text(); }

// Changes prefix_, the label and the spin box together, so they cannot disagree. "192.168.1." is
// shown in front of an enabled box; an empty prefix shows "No Adaptor" and a disabled, blank one.
void ExpertIpChangeDialog::ShowPrefix(const std::string& prefix)
{
    prefix_ = prefix;
    const bool chosen = !prefix.empty();
    startIpFirst_->setText(chosen ? QString::fromStdString(prefix) : Tr(kNoAdaptor));
    startIp_->setEnabled(chosen);
    // Each call starts again from the first planned host, so a start number entered for one
    // adapter is not carried over to another.
    startIp_->setValue(netscan::kFirstPlannedHost);
    // clear() blanks the text but not the value: StartHost still returns the first planned host.
    if (!chosen)
        startIp_->clear();
}

void ExpertIpChangeDialog::OnSelect(int row, bool checked)
{
    // The model decides what a click leads to. The grid is then updated from all its rows rather
    // than from the one box that was clicked.
    const std::string prefix = netscan::SelectExpertAdapter(adapters_, static_cast<std::size_t>(row), checked);
    ShowAdapterChoices(*grid_, adapters_.Rows());
    ShowPrefix(prefix);
}

void ExpertIpChangeDialog::OnEdit(int row, int column, int value)
{
    EditAdapterRange(adapters_, row, column, value);
    const auto index = static_cast<std::size_t>(row);
    // The rows are fetched after the edit, so the check below sees the edited state.
    const std::vector<netscan::AdapterRow> rows = adapters_.Rows();
    ShowAdapterChoices(*grid_, rows);
    // The prefix may depend on the edited value, so a chosen row is selected again to work it out
    // anew; this also resets the start number. Editing the second row while the first is chosen
    // leaves prefix_ alone.
    if (index < rows.size() && rows[index].selected)
        OnSelect(row, true);
}

} // namespace tools
