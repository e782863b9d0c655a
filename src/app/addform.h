// The "Add objects" dialog: reads one event file into a fresh set, shifts its
// IDs, interpolates it if asked and merges it into the target set.
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <optional>

#include "events/orvo_event_files.h"

struct orvoEventSet;
class orvoSetFiles;
class TUiServices;
class QCheckBox;
class QComboBox;
class QLabel;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// What the dialog needs of the window that shows it.
class TAddHost {
public:
    // The event type for the events of a text file, asked of the user (0 when
    // the question is cancelled); throws when the answer is no integer.
    virtual int32_t AskEventType() = 0;
    // Tells the user that a file is being read.
    virtual void ShowLoading() = 0;
    // A file was added to the target set; warnings are what its reader
    // noticed.
    virtual void FileAdded(const QString& path, const orvoWarnings& warnings) = 0;
    // A file has been read in full and is about to replace what the set
    // held: whatever points into the set lets go of it.
    virtual void ReplacingSet(const orvoEventSet* set) = 0;

protected:
    ~TAddHost() = default;
};

class TAdd_frm : public QDialog {
    Q_OBJECT

public:
    TAdd_frm(TAddHost& host, TUiServices& ui, QWidget* parent = nullptr);

    // Set by the commands before ShowModal.
    orvoEventSet* target_set = nullptr;
    // Load replaces the set by the file once the file has been read (a file
    // that cannot be read, or Cancel, leaves the set as it was); else the
    // file is added to it.
    bool replace_set = false;
    // Where the file dialog starts (may be empty).
    QString start_folder;
    // What the target set was filled from, when the window keeps it: the
    // file is added through it, so that it is recorded.
    orvoSetFiles* target_files = nullptr;
    QString file_title;
    QString file_filter;

    int ShowModal();
    // What Load does with the file the user picked, with the dialog's offset
    // and interpolation: reads it into the target set (or in its place, see
    // replace_set). `type` is given to the events of a text file; without
    // one it is asked for. Throws with the reason when the file cannot be
    // read; the set is then unchanged.
    void AddFile(const QString& file, std::optional<int32_t> type);

    void load_btClick();
    void cancel_btClick();

private:
    TAddHost& host_;
    TUiServices& ui_;
    QGroupBox* offset_gb;
    QLineEdit* offset_ed;
    QPlainTextEdit* offset_mm;
    QGroupBox* interpolation_gb;
    QCheckBox* interpolate_chb;
    QPlainTextEdit* interpolation_mm;
    QGroupBox* load_gb;
    QPushButton* load_bt;
    QPlainTextEdit* load_mm;
    QLabel* format_lbl;
    QComboBox* format_cb;
    QPushButton* cancel_bt;
};
