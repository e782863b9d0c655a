// The compression dialog of a video being written: the encoder, its quality,
// and where allowed a key-frame interval and a data rate.
#pragma once

#include <QDialog>
#include <QList>

#include "platform/ui/orvo_ui_services.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QSlider;
class QSpinBox;

class TVideoCompressionDialog : public QDialog {
    Q_OBJECT

public:
    TVideoCompressionDialog(const QList<TVideoEncoderEntry>& encoders, bool choose_key_frames,
        bool choose_data_rate, const TVideoCompressionChoice& initial, QWidget* parent = nullptr);

    // What the controls say now.
    TVideoCompressionChoice Choice() const;

private:
    void UpdateControls();

    QList<TVideoEncoderEntry> encoders_;
    QComboBox* encoder_;
    QSlider* quality_;
    QLabel* quality_value_;
    QCheckBox* key_frames_;
    QSpinBox* key_frame_every_;
    QCheckBox* data_rate_;
    QSpinBox* kilobytes_;
};
