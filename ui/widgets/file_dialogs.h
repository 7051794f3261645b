#pragma once

// Choosing a file to save to or to open, with Qt's own file dialog, leaving
// no trace behind.
//
// Qt's file dialog keeps its state (the last folder visited, the folders
// typed, the sidebar, the view) in the user's "QtProject.conf" whenever one
// is destroyed, whether it was accepted or cancelled, and has no switch to
// turn that off. This program keeps no settings files, so these helpers
// first point Qt's user-scope settings at a place where nothing can be read
// or written ("/dev/null" taken as a folder); the dialog then neither
// restores nor saves any state. Settings of the program itself never go
// through QSettings.

#include <QString>

class QWidget;

namespace tinkvell::ui {

struct FileDialogRequest final {
    QString title;
    QString proposed;      // the file name proposed (save) or the folder opened (open)
    QString filter;        // e.g. "WAV 声音文件 (*.wav)"
    QString defaultSuffix; // added to a saved name without one, e.g. "wav"
    QString objectName;    // the dialog's, for tests
};

// The file the user chose to save to (asked before replacing one), or an
// empty string when cancelled. Modal for the whole program.
[[nodiscard]] QString saveFileName(QWidget* parent, const FileDialogRequest& request);

// An existing file the user chose to open, or an empty string when cancelled.
[[nodiscard]] QString openFileName(QWidget* parent, const FileDialogRequest& request);

// Points Qt's user-scope settings where nothing is kept; the helpers above
// call it, and it may be called at any time again.
void keepNoDialogState();

} // namespace tinkvell::ui
