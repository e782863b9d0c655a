/*
 * Offers a flat list of audio format entries in two steps. The first box shows each distinct
 * format name once. The second shows the attribute strings of every entry with that name, each
 * item carrying its index in the full list. Changing the format refills the attributes, and Choice
 * reads the chosen index back from the attribute box's item data.
 */
#include "platform/ui/orvo_audio_compression_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>

TAudioCompressionDialog::TAudioCompressionDialog(
    const QList<TAudioFormatEntry>& formats, int initial, QWidget* parent)
    : QDialog(parent), formats_(formats), format_(new QComboBox(this)), attributes_(new QComboBox(this))
{
    setWindowTitle(tr("Sound Selection"));
    format_->setObjectName(QStringLiteral("format"));
    attributes_->setObjectName(QStringLiteral("attributes"));
    for (const TAudioFormatEntry& f : formats_)
        if (format_->findText(f.name) < 0) format_->addItem(f.name);
    // An out-of-range initial index falls back to the first entry.
    const int start = initial >= 0 && initial < formats_.size() ? initial : 0;
    if (!formats_.isEmpty()) format_->setCurrentIndex(format_->findText(formats_[start].name));
    FillAttributes(start);

    auto* form = new QFormLayout(this);
    form->addRow(tr("&Format:"), format_);
    form->addRow(tr("&Attributes:"), attributes_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // With -1 no entry matches, so the attribute box keeps the first item added to it.
    connect(format_, &QComboBox::currentIndexChanged, this, [this] { FillAttributes(-1); });
}

void TAudioCompressionDialog::FillAttributes(int select)
{
    // The entries of the current format, each with its index among all.
    attributes_->clear();
    for (qsizetype i = 0; i < formats_.size(); ++i) {
        if (formats_[i].name != format_->currentText()) continue;
        attributes_->addItem(formats_[i].attributes, static_cast<int>(i));
        // Selects the entry asked for when it has the current format.
        if (i == select) attributes_->setCurrentIndex(attributes_->count() - 1);
    }
}

int TAudioCompressionDialog::Choice() const
{
    const QVariant index = attributes_->currentData();
    // With no attributes listed, the first entry is reported.
    return index.isValid() ? index.toInt() : 0;
}
