#include "ui/widgets/file_dialogs.h"

#include <QFileDialog>
#include <QSettings>

using namespace Qt::StringLiterals;

namespace tinkvell::ui {

namespace {

// A file, never a folder: nothing can be created beneath it, even by root.
constexpr auto kNowhere = u"/dev/null";

QString chooseFile(QWidget* parent, const FileDialogRequest& request, bool save)
{
    keepNoDialogState();
    QString chosen;
    {
        QFileDialog dialog(parent, request.title, request.proposed, request.filter);
        dialog.setObjectName(request.objectName);
        dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        if (!request.defaultSuffix.isEmpty()) {
            dialog.setDefaultSuffix(request.defaultSuffix);
        }
        dialog.setWindowModality(Qt::ApplicationModal);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
            chosen = dialog.selectedFiles().constFirst();
        }
    } // the dialog saves its state here, into nowhere
    return chosen;
}

} // namespace

void keepNoDialogState()
{
    const QString nowhere = QString::fromUtf16(kNowhere);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, nowhere);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, nowhere);
}

QString saveFileName(QWidget* parent, const FileDialogRequest& request)
{
    return chooseFile(parent, request, true);
}

QString openFileName(QWidget* parent, const FileDialogRequest& request)
{
    return chooseFile(parent, request, false);
}

} // namespace tinkvell::ui
