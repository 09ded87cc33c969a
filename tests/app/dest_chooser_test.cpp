#include "app/dest_chooser.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTest>
#include <QTimer>
#include <optional>

#include "app/state.h"
#include "support/save_dialog_stub.h"

namespace pelloran {
namespace {

struct Row {
    const char* name;
    DestChooser::Variant variant;
    QString answer;  // what the dialog gives; "" is a cancelled dialog
    bool enabledAfter;
};

void PrintTo(const Row& row, std::ostream* os) {
    *os << row.name;
}

class GetDest : public testing::TestWithParam<Row> {
  protected:
    void SetUp() override { filename.clear(); }
};

// The field is cleared before the dialog opens, is enabled while it is open (the user page's
// only moment), and shows exactly the dialog's result afterwards; `filename` and the names
// list hold that result, a cancelled dialog's "" included.
TEST_P(GetDest, ClearsAsksAndStoresTheResult) {
    const Row row = GetParam();
    DestChooser chooser(row.variant, "Job");
    chooser.destText()->setEnabled(true);
    chooser.destText()->setText("earlier name");
    chooser.destText()->setEnabled(row.enabledAfter);

    QString duringText = "not asked";
    bool duringEnabled = false;
    bool duringListEmpty = false;
    test::SaveDialogStub dialog([&] {
        duringText = chooser.destText()->text();
        duringEnabled = chooser.destText()->isEnabled();
        duringListEmpty = chooser.destName().isEmpty();
        return row.answer;
    });
    QTest::mouseClick(chooser.button(), Qt::LeftButton);

    EXPECT_EQ(dialog.calls(), 1);
    EXPECT_EQ(duringText, "");
    EXPECT_TRUE(duringEnabled);
    EXPECT_TRUE(duringListEmpty);
    EXPECT_EQ(chooser.destText()->text(), row.answer);
    EXPECT_EQ(chooser.destText()->isEnabled(), row.enabledAfter);
    EXPECT_EQ(chooser.destName(), QStringList{row.answer});
    EXPECT_EQ(filename.get(), std::optional<std::string>(row.answer.toStdString()));
}

INSTANTIATE_TEST_SUITE_P(
    Variants, GetDest,
    testing::Values(Row{"StreamChosen", DestChooser::Variant::Editable, "/tmp/out/x.txt", true},
                    Row{"StreamCancelled", DestChooser::Variant::Editable, "", true},
                    Row{"UserChosen", DestChooser::Variant::DialogFilled, "/tmp/out/y", false},
                    Row{"UserCancelled", DestChooser::Variant::DialogFilled, "", false}),
    [](const testing::TestParamInfo<Row>& p) { return std::string(p.param.name); });

// The real dialog: the platform's save dialog with its defaults, modal over the given window,
// asking before it takes an existing name; cancelling it gives "".
TEST(DestChooser, DefaultDialogIsAPlainSaveDialog) {
    QWidget window;
    window.show();
    std::optional<QFileDialog::AcceptMode> mode;
    bool confirmsOverwrite = false, modal = false, sameParent = false;
    QString directoryShown = "not seen";
    QStringList filters;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible()) {
            return;
        }
        poll.stop();
        mode = dialog->acceptMode();
        confirmsOverwrite = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
        modal = dialog->isModal();
        sameParent = dialog->parentWidget() == &window;
        filters = dialog->nameFilters();
        directoryShown = dialog->directory().absolutePath();
        dialog->reject();
    });
    poll.start();
    const QString result = Seams::real().saveDialog(&window);

    EXPECT_EQ(result, "");
    ASSERT_TRUE(mode.has_value());
    EXPECT_EQ(*mode, QFileDialog::AcceptSave);
    EXPECT_TRUE(confirmsOverwrite);
    EXPECT_TRUE(modal);
    EXPECT_TRUE(sameParent);
    EXPECT_TRUE(filters.isEmpty() || filters == QStringList{QFileDialog::tr("All Files (*)")})
        << filters.join(";").toStdString();
    EXPECT_EQ(directoryShown, QDir::currentPath());
}

TEST(DestChooser, FieldLookAndTheUserPageFieldTakesNoInput) {
    DestChooser stream(DestChooser::Variant::Editable, "Tweet Stream");
    DestChooser user(DestChooser::Variant::DialogFilled, "Get User Tweets");
    EXPECT_EQ(stream.destText()->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    EXPECT_EQ(stream.destText()->palette().color(QPalette::Active, QPalette::Base),
              QColor(255, 255, 0));
    EXPECT_EQ(stream.button()->text(), "Click to create a new file");
    EXPECT_GT(stream.destText()->width(),
              40 * stream.destText()->fontMetrics().horizontalAdvance('0'));

    user.show();
    user.destText()->setFocus();
    QTest::keyClicks(user.destText(), "typed");
    EXPECT_FALSE(user.destText()->hasFocus());
    EXPECT_EQ(user.destText()->text(), "");
    EXPECT_TRUE(stream.destText()->isEnabled());
}

// Both pages write the one shared name; each field keeps showing its own page's choice.
TEST(DestChooser, TheLatestChoiceOnEitherPageNamesTheFiles) {
    DestChooser stream(DestChooser::Variant::Editable, "Tweet Stream");
    DestChooser user(DestChooser::Variant::DialogFilled, "Get User Tweets");
    {
        test::SaveDialogStub dialog(QStringLiteral("first"));
        stream.getDest();
    }
    {
        test::SaveDialogStub dialog(QStringLiteral("second"));
        user.getDest();
    }
    EXPECT_EQ(stream.destText()->text(), "first");
    EXPECT_EQ(user.destText()->text(), "second");
    EXPECT_EQ(filename.get(), std::optional<std::string>("second"));

    // Typing into the stream page's field changes no name.
    stream.destText()->setText("typed");
    EXPECT_EQ(filename.get(), std::optional<std::string>("second"));
    EXPECT_EQ(stream.destName(), QStringList{"first"});
}

}  // namespace
}  // namespace pelloran
