// The Product Manager dialog over a temporary program folder: rows from the working copy, the
// buttons, the questions and the file it writes.

#include "app/ProductManagerDialog.h"
#include "app/Prompter.h"
#include "model/CryptClass2.h"
#include "model/DescriptionFiles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Dialog = app::ProductManagerDialog;

// Runs a real dialog and manager over an in-memory table with one product, Alpha, and a fresh
// temporary folder, so each test starts without a saved file. Buttons are clicked by object name,
// and the dialog's questions go to its ask hook, which each test replaces to record the text and
// return the answer member. What was written is checked by decrypting and parsing the file again,
// not by asking the dialog. Declaration order matters: manager takes its path from folder, and
// dialog takes manager and prompter, so those must be built first.
struct ProductManagerDialogTest : ::testing::Test {
    ProductManagerDialogTest()
    {
        shell::PRODUCTNAME product;
        product.ProductName = "Alpha";
        product.Type = 107;
        product.UserDevGUI.Name = "alpha_dev";
        loaded.products.push_back(product);
    }
    void Click(const char* name) { dialog.findChild<QPushButton*>(name)->click(); }
    QLineEdit* NameEdit(int row) const { return static_cast<QLineEdit*>(dialog.Grid()->cellWidget(row, Dialog::Name)); }
    // The key must stay the one given to manager below. A parse failure is only recorded and a
    // table is still returned, so callers assert its size before indexing.
    shell::PRODUCTNAMES Saved() const
    {
        std::string bytes, plain, error;
        model::ReadFileBytes(folder.path().toStdString() + "/productname2.xml$", bytes);
        model::CryptClass2().Crypt(plain, bytes, "Tk3#ProductKey");
        shell::PRODUCTNAMES table;
        EXPECT_TRUE(table.FromXml(plain, error)) << error;
        return table;
    }

    QTemporaryDir folder;
    shell::PRODUCTNAMES loaded;
    // Alpha's type 107 shows as NV-K3-4S in the Module box, while a row made by "add" is saved
    // with 99, the type of the first entry.
    shell::ProductManager manager{{folder.path().toStdString(), "Tk3#ProductKey"}, {{"NV-P24S", 99}, {"NV-K3-4S", 107}}};
    app::Prompter prompter{true};
    Dialog dialog{nullptr, manager, {{"DEVGUI", "alpha_dev", "user"}, {"MONGUI", "mon", "manufacturer"}}, prompter};
    std::vector<QString> questions;
    bool answer = true;
};

TEST_F(ProductManagerDialogTest, GridEditsAndSaveWriteTheTable)
{
    dialog.ask = [this](const QString& text, bool) {
        questions.push_back(text);
        return answer;
    };
    dialog.Prepare(loaded);
    QTableWidget* grid = dialog.Grid();
    ASSERT_EQ(grid->rowCount(), 1);
    EXPECT_TRUE(grid->isColumnHidden(Dialog::TypeIndex));
    EXPECT_EQ(static_cast<QComboBox*>(grid->cellWidget(0, Dialog::Module))->currentText(), "NV-K3-4S");
    EXPECT_EQ(static_cast<QComboBox*>(grid->cellWidget(0, Dialog::ManMonitor))->itemText(0), "mon@M");
    EXPECT_FALSE(manager.IsEdited());

    // Only the filter's characters reach a product name.
    QLineEdit* name = NameEdit(0);
    name->clear();
    // Sent as key events because a validator does not hold back setText. The slash and the space
    // are dropped, so eight keystrokes leave six characters.
    QTest::keyClicks(name, "Al/pha 2");
    EXPECT_EQ(name->text(), "Alpha2");
    EXPECT_TRUE(manager.IsEdited());
    // An empty name is refused: the editor brings back the last one.
    name->clear();
    // clear() does not emit editingFinished, so the end of editing is signalled by hand.
    emit name->editingFinished();
    EXPECT_EQ(name->text(), "Alpha2");

    // Duplicate needs a current row.
    Click("duplicate");
    EXPECT_EQ(grid->rowCount(), 1);
    grid->setCurrentCell(0, Dialog::Number);
    Click("duplicate");
    Click("add");
    ASSERT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(NameEdit(2)->text(), "editname");
    NameEdit(1)->setText("AlphaCopy");
    NameEdit(2)->setText("Beta");
    static_cast<QCheckBox*>(grid->cellWidget(2, Dialog::Enable))->setChecked(true);

    // "No" takes back the new rows; "Yes" writes the rest.
    answer = false;
    Click("close");
    // Three rows fall back to one, but the rename to Alpha2 made before them survives, as the
    // saved table shows.
    EXPECT_EQ(grid->rowCount(), 1);
    Click("add");
    NameEdit(1)->setText("Beta");
    answer = true;
    Click("close");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // One question for each of the two closes; adding and duplicating rows asked nothing.
    ASSERT_EQ(questions.size(), 2u);
    const shell::PRODUCTNAMES saved = Saved();
    ASSERT_EQ(saved.products.size(), 2u);
    EXPECT_EQ(saved.products[0].ProductName, "Alpha2");
    EXPECT_EQ(saved.products[0].Type, 107);
    EXPECT_EQ(saved.products[1].ProductName, "Beta");
    EXPECT_EQ(saved.products[1].Type, 99);
}

TEST_F(ProductManagerDialogTest, ExitAsksOnlyAfterEdits)
{
    dialog.ask = [this](const QString& text, bool okCancel) {
        EXPECT_TRUE(okCancel);
        questions.push_back(text);
        return answer;
    };
    dialog.Prepare(loaded);
    dialog.show();
    Click("exit");
    EXPECT_TRUE(questions.empty());
    EXPECT_FALSE(dialog.isVisible());

    dialog.show();
    Click("add");
    answer = false;
    Click("exit");
    EXPECT_EQ(questions.size(), 1u);
    EXPECT_TRUE(dialog.isVisible());
    answer = true;
    // QDialog also calls reject() on Escape, so this leaves without the exit button.
    dialog.reject();
    EXPECT_FALSE(dialog.isVisible());
    // The added row was never saved: leaving this way writes no file.
    EXPECT_FALSE(QFile::exists(folder.path() + "/productname2.xml$"));
}

} // namespace
