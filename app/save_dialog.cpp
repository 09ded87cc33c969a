// SPDX-License-Identifier: Apache-2.0
#include "app/save_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QSettings>
#include <mutex>

namespace pelloran {
namespace {

// QFileDialog keeps its history, last folder and layout in the user's settings under
// "QtProject". The program keeps nothing between runs, so that store is sent where nothing can
// be written or read: a folder below /dev/null cannot exist. The program has no settings of its
// own that this could touch.
void keepNoDialogState() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
            QSettings::setPath(format, QSettings::UserScope, QStringLiteral("/dev/null"));
        }
    });
}

class SaveDialog : public QFileDialog {
  public:
    explicit SaveDialog(QWidget* parent) : QFileDialog(parent) {
        // Qt's own dialog: a platform's native one keeps state of its own, out of our reach, and
        // has no line of typed text to take whole.
        setOption(QFileDialog::DontUseNativeDialog);
        setAcceptMode(QFileDialog::AcceptSave);
        setFileMode(QFileDialog::AnyFile);
    }

    QString chosen() const {
        return typedWhole_.isEmpty() ? selectedFiles().value(0) : typedWhole_;
    }

    void accept() override {
        const auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        const QString typed = edit != nullptr ? edit->text() : QString();
        if (!typed.contains(QLatin1Char('"'))) {
            QFileDialog::accept();
            return;
        }
        QString name = typed;
        if (name == QLatin1String("~") || name.startsWith(QLatin1String("~/"))) {
            name.replace(0, 1, QDir::homePath());
        }
        const QFileInfo info(directory().absoluteFilePath(name));
        if (info.isDir()) {
            setDirectory(info.absoluteFilePath());
            return;
        }
        // The same question as the dialog's own.
        if (info.exists() &&
            QMessageBox::warning(this, windowTitle(),
                                 QFileDialog::tr("%1 already exists.\nDo you want to replace it?")
                                     .arg(info.fileName()),
                                 QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) != QMessageBox::Yes) {
            return;
        }
        typedWhole_ = info.absoluteFilePath();
        // QFileDialog's own accept would split the quoted name again; its checks are made above.
        QDialog::accept();  // NOLINT(bugprone-parent-virtual-call)
    }

  private:
    QString typedWhole_;
};

}  // namespace

QString askSaveName(QWidget* parent) {
    keepNoDialogState();
    SaveDialog dialog(parent);
    return dialog.exec() == QDialog::Accepted ? dialog.chosen() : QString();
}

}  // namespace pelloran
