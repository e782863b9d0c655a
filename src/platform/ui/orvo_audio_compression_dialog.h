// The format chooser of audio being written: a format, then its attributes
// (bit rate, sample rate, bits, channels) among those offered for it.
#pragma once

#include <QDialog>
#include <QList>

#include "platform/ui/orvo_ui_services.h"

class QComboBox;

class TAudioCompressionDialog : public QDialog {
    Q_OBJECT

public:
    TAudioCompressionDialog(const QList<TAudioFormatEntry>& formats, int initial, QWidget* parent = nullptr);

    // The index of the chosen entry among those offered.
    int Choice() const;

private:
    void FillAttributes(int select);

    QList<TAudioFormatEntry> formats_;
    QComboBox* format_;
    QComboBox* attributes_;
};
