// SPDX-License-Identifier: Apache-2.0
#include "app/dest_chooser.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <optional>

#include "app/state.h"
#include "tests/support/message_box_catcher.h"
#include "tests/support/save_dialog_stub.h"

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

// Runs the real dialog over `window`, opened in `folder`; `use` does what the user does with it
// (type, accept), and the dialog is rejected afterwards if it is still open.
QString withRealDialog(QWidget& window, const QString& folder,
                       const std::function<void(QFileDialog&)>& use) {
    QTimer poll;
    poll.setInterval(5);
    bool used = false;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            box->reject();  // a question `use` did not answer: no
            return;
        }
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible()) {
            return;
        }
        if (used) {
            dialog->reject();  // still open after `use`: cancelled
            return;
        }
        used = true;
        dialog->setDirectory(folder);
        use(*dialog);
    });
    poll.start();
    return Seams::real().saveDialog(&window);
}

// Types into the file name field as a user does, with the focus in it (without the focus, the
// dialog rewrites the field to the files it selects).
void typeName(QFileDialog& dialog, const QString& name) {
    auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(edit, nullptr);
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    edit->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(edit->hasFocus());
    edit->clear();
    edit->insert(name);  // as typed or pasted (QTest's key clicks know ASCII only)
    QApplication::processEvents();
    ASSERT_EQ(edit->text(), name);
}

// What the dialog's Save button does.
void pressSave(QFileDialog& dialog) {
    QMetaObject::invokeMethod(&dialog, "accept", Qt::DirectConnection);
}

// Folders visited and the name chosen leave no trace in the user's configuration, where Qt's
// dialog keeps its history and last folder.
TEST(DestChooser, TheDialogLeavesNothingInTheUsersConfiguration) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir(dir.path()).mkdir(QStringLiteral("inner"));
    QWidget window;
    window.show();
    const QString result = withRealDialog(window, dir.path(), [&](QFileDialog& dialog) {
        dialog.setDirectory(dir.filePath(QStringLiteral("inner")));
        typeName(dialog, QStringLiteral("out"));
        pressSave(dialog);
    });
    EXPECT_EQ(result, dir.filePath(QStringLiteral("inner/out")));

    QSettings kept(QSettings::UserScope, QStringLiteral("QtProject"));
    EXPECT_TRUE(kept.allKeys().isEmpty()) << kept.allKeys().join(", ").toStdString();
    EXPECT_FALSE(QFileInfo::exists(kept.fileName())) << kept.fileName().toStdString();
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());  // the dialog made no file
}

struct TypedName {
    const char* name;
    QString typed;
    QString chosen;  // relative to the folder the dialog shows
};

void PrintTo(const TypedName& row, std::ostream* os) {
    *os << row.name;
}

class TypedInTheDialog : public testing::TestWithParam<TypedName> {};

// A name is used as typed, quotes and all, even where another name it might be read as exists.
TEST_P(TypedInTheDialog, IsTheNameChosen) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* existing : {"dest", "a", "b"}) {
        QFile file(dir.filePath(QString::fromLatin1(existing)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QWidget window;
    window.show();
    const QString result = withRealDialog(window, dir.path(), [&](QFileDialog& dialog) {
        typeName(dialog, GetParam().typed);
        pressSave(dialog);
    });
    EXPECT_EQ(result, dir.filePath(GetParam().chosen));
}

INSTANTIATE_TEST_SUITE_P(
    Names, TypedInTheDialog,
    testing::Values(TypedName{"Plain", "tweets", "tweets"},
                    TypedName{"QuotesInside", R"(my "dest" x)", R"(my "dest" x)"},
                    TypedName{"QuotedLikeAList", R"("a" "b")", R"("a" "b")"},
                    TypedName{"OneQuote", R"(it"s)", R"(it"s)"},
                    TypedName{"SpacesAndLetters", "caf\u00e9 r\u00e9sum\u00e9 2024",
                              "caf\u00e9 r\u00e9sum\u00e9 2024"}),
    [](const testing::TestParamInfo<TypedName>& p) { return std::string(p.param.name); });

// A quoted name that exists is asked about, as any existing name is; answering no keeps the
// dialog open.
TEST(DestChooser, AnExistingQuotedNameIsAskedAbout) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath(QStringLiteral(R"(my "dest" x)")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QWidget window;
    window.show();
    std::optional<test::MessageBoxCatcher::Seen> asked;
    const QString result = withRealDialog(window, dir.path(), [&](QFileDialog& dialog) {
        typeName(dialog, QStringLiteral(R"(my "dest" x)"));
        test::MessageBoxCatcher catcher;  // answers the question with No
        pressSave(dialog);
        asked = catcher.seen();
    });
    EXPECT_EQ(result, "");
    ASSERT_TRUE(asked.has_value());
    EXPECT_TRUE(asked->text.contains(QStringLiteral("already exists")))
        << asked->text.toStdString();
    EXPECT_TRUE(asked->text.contains(QStringLiteral(R"(my "dest" x)")));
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
