/*
 * Builds a Qt dialog from a list of encoders and an initial choice, and reads the controls back
 * out as a TVideoCompressionChoice. The constructor fills and arranges the widgets, then connects
 * every control whose change affects another to UpdateControls. UpdateControls enables the quality
 * slider, the data rate and the key-frame interval according to whether the chosen encoder is
 * lossy and which boxes are ticked. Choice() scales the slider back up by 100. It reports 0 for a
 * key-frame interval or data rate that is unticked or hidden, and also for a data rate that is
 * disabled.
 */
#include "platform/ui/orvo_video_compression_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QSpinBox>

TVideoCompressionDialog::TVideoCompressionDialog(const QList<TVideoEncoderEntry>& encoders,
    bool choose_key_frames, bool choose_data_rate, const TVideoCompressionChoice& initial, QWidget* parent)
    : QDialog(parent),
      encoders_(encoders),
      encoder_(new QComboBox(this)),
      quality_(new QSlider(Qt::Horizontal, this)),
      quality_value_(new QLabel(this)),
      key_frames_(new QCheckBox(tr("&Key Frame Every"), this)),
      key_frame_every_(new QSpinBox(this)),
      data_rate_(new QCheckBox(tr("&Data Rate"), this)),
      kilobytes_(new QSpinBox(this))
{
    setWindowTitle(tr("Video Compression"));
    encoder_->setObjectName(QStringLiteral("encoder"));
    for (const TVideoEncoderEntry& e : encoders_)
        encoder_->addItem(
            e.fourcc.isEmpty() ? e.description : QStringLiteral("%1 (%2)").arg(e.description, e.fourcc));
    // The initial index is clamped into the list. For example, with 3 encoders an initial.encoder
    // of 7 selects 2 and -4 selects 0.
    encoder_->setCurrentIndex(qBound(0, initial.encoder, qMax(0, static_cast<int>(encoders_.size()) - 1)));

    quality_->setObjectName(QStringLiteral("quality"));
    quality_->setRange(0, 100);
    // The choice holds quality at 100 times the slider's scale, and integer division drops the
    // remainder. So 7550 shows as 75 and comes back from Choice() as 7500.
    quality_->setValue(qBound(0, initial.quality / 100, 100));
    key_frames_->setObjectName(QStringLiteral("key_frames"));
    key_frame_every_->setObjectName(QStringLiteral("key_frame_every"));
    key_frame_every_->setRange(1, 100000);
    // A non-positive interval means none: the box stays unticked, and the spin box still gets a
    // usable 100 for when it is ticked.
    key_frame_every_->setValue(initial.key_frame_every > 0 ? initial.key_frame_every : 100);
    key_frame_every_->setSuffix(tr(" frames"));
    key_frames_->setChecked(initial.key_frame_every > 0);
    data_rate_->setObjectName(QStringLiteral("data_rate"));
    kilobytes_->setObjectName(QStringLiteral("kilobytes_per_second"));
    kilobytes_->setRange(1, 1000000);
    // As with the key-frame interval, a non-positive rate leaves the box unticked, with 1000 ready
    // in the spin box.
    kilobytes_->setValue(initial.kilobytes_per_second > 0 ? initial.kilobytes_per_second : 1000);
    kilobytes_->setSuffix(tr(" KB/sec"));
    data_rate_->setChecked(initial.kilobytes_per_second > 0);
    // Choice() turns a hidden control into 0, so these flags decide whether either value can ever
    // be reported.
    key_frames_->setVisible(choose_key_frames);
    key_frame_every_->setVisible(choose_key_frames);
    data_rate_->setVisible(choose_data_rate);
    kilobytes_->setVisible(choose_data_rate);

    auto* form = new QFormLayout(this);
    form->addRow(tr("&Compressor:"), encoder_);
    auto* quality_row = new QHBoxLayout;
    quality_row->addWidget(quality_);
    quality_row->addWidget(quality_value_);
    form->addRow(tr("Compression &Quality:"), quality_row);
    form->addRow(key_frames_, key_frame_every_);
    form->addRow(data_rate_, kilobytes_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(encoder_, &QComboBox::currentIndexChanged, this, &TVideoCompressionDialog::UpdateControls);
    connect(quality_, &QSlider::valueChanged, this, &TVideoCompressionDialog::UpdateControls);
    connect(key_frames_, &QCheckBox::toggled, this, &TVideoCompressionDialog::UpdateControls);
    connect(data_rate_, &QCheckBox::toggled, this, &TVideoCompressionDialog::UpdateControls);
    // Called once here so that the enabled states and the quality label match the initial values
    // before any signal fires.
    UpdateControls();
}

void TVideoCompressionDialog::UpdateControls()
{
    // A lossless encoder keeps every pixel: there is no quality or rate to set.
    const int index = encoder_->currentIndex();
    // The bounds check covers the -1 of an empty combo box. Any index outside the list counts as
    // not lossy, which disables quality and data rate.
    const bool lossy = index >= 0 && index < encoders_.size() && !encoders_[index].lossless;
    // isHidden is true only for an explicit hide. Unlike isVisible, it answers correctly before
    // the dialog is shown.
    const bool by_rate = lossy && !data_rate_->isHidden() && data_rate_->isChecked();
    // Quality and data rate exclude each other: ticking Data Rate with a lossy encoder greys out
    // the slider.
    quality_->setEnabled(lossy && !by_rate);
    quality_value_->setText(QString::number(quality_->value()));
    data_rate_->setEnabled(lossy);
    kilobytes_->setEnabled(by_rate);
    // The key-frame interval depends only on its box, whatever the encoder.
    key_frame_every_->setEnabled(key_frames_->isChecked());
}

TVideoCompressionChoice TVideoCompressionDialog::Choice() const
{
    TVideoCompressionChoice choice;
    choice.encoder = encoder_->currentIndex();
    // Slider 0..100 becomes 0..10000, the scale the constructor divided by.
    choice.quality = quality_->value() * 100;
    choice.key_frame_every =
        key_frames_->isChecked() && !key_frames_->isHidden() ? key_frame_every_->value() : 0;
    // The isEnabled test drops a rate left ticked after switching to a lossless encoder.
    choice.kilobytes_per_second =
        data_rate_->isChecked() && data_rate_->isEnabled() && !data_rate_->isHidden() ? kilobytes_->value()
                                                                                      : 0;
    return choice;
}
