// The UI services over Qt's own dialogs.
#pragma once

#include <QPointer>
#include <QWidget>

#include "platform/ui/orvo_ui_services.h"

// Keeps only a fallback parent; each dialog is made on the stack for one call and parented by
// Owner.
class TQtUiServices : public TUiServices {
public:
    explicit TQtUiServices(QWidget* parent = nullptr) : parent_(parent) { }
    // Lets a window be attached after construction. The QPointer turns null when that widget is
    // destroyed, and Owner can then return null.
    void SetParent(QWidget* parent) { parent_ = parent; }

    bool OpenFile(const QString& title, const QString& filter, int* filter_index, QString* file) override;
    bool SaveFile(const QString& title, const QString& filter, int* filter_index, QString* file) override;
    bool ChooseFolder(const QString& title, QString* folder) override;
    bool InputQuery(const QString& caption, const QString& prompt, QString* value) override;
    void ShowMessage(const QString& caption, const QString& text) override;
    int Choose(const QString& caption, const QString& text, const QStringList& choices) override;
    void ShowException(const QString& message) override;
    bool ChooseVideoCompression(const QList<TVideoEncoderEntry>& encoders, bool choose_key_frames,
        bool choose_data_rate, TVideoCompressionChoice* choice) override;
    bool ChooseAudioCompression(const QList<TAudioFormatEntry>& formats, int* choice) override;

private:
    // Shared by OpenFile and SaveFile: save selects AcceptSave and AnyFile, open selects
    // AcceptOpen and ExistingFile.
    bool RunFileDialog(
        bool save, const QString& title, const QString& filter, int* filter_index, QString* file);
    QWidget* Owner() const;
    QPointer<QWidget> parent_;
};
