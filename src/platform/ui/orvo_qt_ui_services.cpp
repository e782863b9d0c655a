/*
 * Implements the UI services with modal Qt dialogs. Each dialog is parented by Owner, which
 * prefers the active modal widget, then the active window, then the stored parent. Open and save
 * share one QFileDialog routine. That routine turns the caller's filter string and 1-based filter
 * index into Qt name filters and back. The compression choosers pass their entries to their own
 * dialog classes and copy the choice back only when the user presses OK.
 */
#include "platform/ui/orvo_qt_ui_services.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

#include "platform/ui/orvo_audio_compression_dialog.h"
#include "platform/ui/orvo_video_compression_dialog.h"

// Dialogs asked for from inside a modal window (the "Add objects" dialog)
// belong to that window, so they come up over it.
QWidget* TQtUiServices::Owner() const
{
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    if (QWidget* active = QApplication::activeWindow()) return active;
    return parent_;
}

bool TQtUiServices::RunFileDialog(
    bool save, const QString& title, const QString& filter, int* filter_index, QString* file)
{
    QFileDialog dialog(Owner(), title);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The commands own the overwrite rules (a report replaces, a brief line
    // appends), so the dialog does not ask.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (!file->isEmpty()) {
        const QFileInfo start(*file);
        // A folder path starts the dialog inside it; a file path starts it in that file's folder.
        dialog.setDirectory(start.isDir() ? start.absoluteFilePath() : start.absolutePath());
    }
    // QtFileFilter's result is split on ";;", the separator between Qt name filters.
    const QStringList filters = QtFileFilter(filter).split(QStringLiteral(";;"), Qt::SkipEmptyParts);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // The index is 1-based, and a null pointer picks the first filter. With three filters,
        // index 2 selects filters[1]; 0 or 4 selects nothing.
        const int index = filter_index ? *filter_index : 1;
        if (index >= 1 && index <= filters.size()) dialog.selectNameFilter(filters[index - 1]);
    }
    // When the dialog is cancelled, *file and *filter_index are left as they were.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    *file = dialog.selectedFiles().first();
    if (filter_index) {
        // The filter at list position 0 reports 1; a selected filter not in the list reports 1.
        const qsizetype chosen = filters.indexOf(dialog.selectedNameFilter());
        *filter_index = chosen >= 0 ? static_cast<int>(chosen) + 1 : 1;
    }
    return true;
}

bool TQtUiServices::OpenFile(const QString& title, const QString& filter, int* filter_index, QString* file)
{
    return RunFileDialog(false, title, filter, filter_index, file);
}

bool TQtUiServices::SaveFile(const QString& title, const QString& filter, int* filter_index, QString* file)
{
    return RunFileDialog(true, title, filter, filter_index, file);
}

bool TQtUiServices::ChooseFolder(const QString& title, QString* folder)
{
    const QString chosen = QFileDialog::getExistingDirectory(Owner(), title, *folder);
    // Qt returns an empty string on cancel, and *folder then keeps its value.
    if (chosen.isEmpty()) return false;
    *folder = chosen;
    return true;
}

bool TQtUiServices::InputQuery(const QString& caption, const QString& prompt, QString* value)
{
    bool ok = false;
    const QString answer = QInputDialog::getText(Owner(), caption, prompt, QLineEdit::Normal, *value, &ok);
    if (ok) *value = answer;
    return ok;
}

void TQtUiServices::ShowMessage(const QString& caption, const QString& text)
{
    QMessageBox::warning(Owner(), caption, text, QMessageBox::Ok);
}

int TQtUiServices::Choose(const QString& caption, const QString& text, const QStringList& choices)
{
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::NoButton, Owner());
    QList<QAbstractButton*> buttons;
    for (const QString& choice : choices)
        buttons << box.addButton(choice, QMessageBox::AcceptRole);
    if (!buttons.isEmpty()) box.setDefaultButton(static_cast<QPushButton*>(buttons.first()));
    box.exec();
    // The position of the button pressed; -1 when the box closes without one of them, since
    // indexOf finds no match.
    return static_cast<int>(buttons.indexOf(box.clickedButton()));
}

void TQtUiServices::ShowException(const QString& message)
{
    QMessageBox::critical(Owner(), QApplication::applicationName(), message, QMessageBox::Ok);
}

bool TQtUiServices::ChooseVideoCompression(const QList<TVideoEncoderEntry>& encoders, bool choose_key_frames,
    bool choose_data_rate, TVideoCompressionChoice* choice)
{
    // With nothing to offer, no dialog is shown and the choice is left as it was.
    if (encoders.isEmpty()) return false;
    TVideoCompressionDialog dialog(encoders, choose_key_frames, choose_data_rate, *choice, Owner());
    if (dialog.exec() != QDialog::Accepted) return false;
    *choice = dialog.Choice();
    return true;
}

bool TQtUiServices::ChooseAudioCompression(const QList<TAudioFormatEntry>& formats, int* choice)
{
    if (formats.isEmpty()) return false;
    // *choice is the entry shown at first; it changes only on OK.
    TAudioCompressionDialog dialog(formats, *choice, Owner());
    if (dialog.exec() != QDialog::Accepted) return false;
    *choice = dialog.Choice();
    return true;
}
